// main.cpp -- konva is not built yet.
#include <cstdio>

int main() {
    std::fputs("konva is not built yet.\n", stderr);
    return 1;
}
