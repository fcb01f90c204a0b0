// main.cpp -- BLANKER, the batch echo modifier.
#include "blanker/blanker.h"
#include "platform/dos.h"

int main() {
    dos::startup();
    blanker::run();
}
