// main.cpp -- FILECADDY, the directory and file manager.
#include "filecaddy/shell/command_loop.h"

int main(int argc, char** argv) {
    filecaddy::run_filecaddy(argc, argv);
}
