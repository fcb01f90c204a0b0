// main.cpp -- filecaddy is not built yet.
#include <cstdio>

int main() {
    std::fputs("filecaddy is not built yet.\n", stderr);
    return 1;
}
