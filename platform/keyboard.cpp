// keyboard.cpp -- keys from standard input.
#include "platform/internal.h"
