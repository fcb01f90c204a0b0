// main.cpp -- BLANKER, the batch echo modifier.
#include "blanker/blanker.h"
#include "blanker/command_line.h"
#include "platform/dos.h"

int main(int argc, char** argv) {
    if (argc > 1) return blanker::run_command_line(argc, argv);
    dos::startup();
    blanker::run();
}
