// main.cpp -- blanker is not built yet.
#include <cstdio>

int main() {
    std::fputs("blanker is not built yet.\n", stderr);
    return 1;
}
