// main.cpp -- FILECADDY, the directory and file manager; with options, its
// command-line front.
#include "filecaddy/front/front.h"
#include "filecaddy/shell/command_loop.h"

int main(int argc, char** argv) {
    if (filecaddy::front::wants_command_line(argc, argv)) {
        return filecaddy::front::run_command_line(argc, argv);
    }
    filecaddy::run_filecaddy(argc, argv);
}
