// main.cpp -- KONVA, the word-processor format converter.
#include "konva/menus/menu_one.h"
#include "platform/dos.h"

int main() {
    dos::startup();
    konva::run_konva();
}
