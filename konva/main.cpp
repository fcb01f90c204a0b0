// main.cpp -- KONVA, the word-processor format converter: the menus, or
// with arguments one conversion from the command line.
#include "konva/front/command_line.h"
#include "konva/menus/menu_one.h"
#include "platform/dos.h"

int main(int argc, char** argv) {
    if (konva::wants_command_line(argc)) return konva::run_command_line(argc, argv);
    dos::startup();
    konva::run_konva();
}
