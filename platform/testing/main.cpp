// main.cpp -- console_probe, a small program on the console layer for the
// layer's own end-to-end tests (pipes and pseudo-terminals).
//
//   console_probe keys      shows each key as the BIOS gives it ("KEY 4800"),
//                           and as the DOS calls give it ("DOS 00 48"), until q
//   console_probe stops     the same after a prompt "key? " on each line,
//                           with Ctrl-Z let stop the program
//   console_probe dos       the same with the DOS calls only
//   console_probe modes     shows whether the terminal is raw, then waits for q
//   console_probe glyphs    writes the bytes of the command line's hex string
//   console_probe line N    reads a line with buffered input (capacity N)
//   console_probe peek      a read, key_waiting and direct_console_input, a read
//   console_probe exec P T  runs the DOS program P with the tail T, then
//                           shows its return code and the terminal's modes
//   console_probe crash     ends with a segmentation fault
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/internal.h"

namespace {

void say(const std::string& text) {
    dos::detail::console_write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string hex(int value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

void show_modes() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) {
        say("MODES none\r\n");
        return;
    }
    bool raw = (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (modes.c_iflag & IXON) == 0;
    say(raw ? "MODES raw\r\n" : "MODES cooked\r\n");
}

int break_count = 0;
void on_break() {
    ++break_count;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "keys";
    dos::startup();
    dos::set_break_handler(on_break);
    if (command == "keys") {
        say("ready\r\n");
        while (true) {
            uint16_t key = dos::bios_read_key();
            say("KEY " + hex(key, 4) + " BREAKS " + std::to_string(break_count) + "\r\n");
            if ((key & 0xFF) == 'q') dos::terminate(0);
        }
    }
    if (command == "stops") {
        dos::set_ctrl_z_stops(true);
        say("ready\r\nkey? ");
        while (true) {
            uint16_t key = dos::bios_read_key();
            say("KEY " + hex(key, 4) + "\r\nkey? ");
            if ((key & 0xFF) == 'q') dos::terminate(0);
        }
    }
    if (command == "dos") {
        say("ready\r\n");
        while (true) {
            int key = dos::read_key_no_echo();
            say("DOS " + hex(key, 2) + "\r\n");
            if (key == 'q') dos::terminate(0);
        }
    }
    if (command == "modes") {
        show_modes();
        while (dos::read_key_raw() != 'q') {
        }
        dos::terminate(0);
    }
    if (command == "glyphs" && argc > 2) {
        std::string bytes;
        for (const char* p = argv[2]; p[0] != '\0' && p[1] != '\0'; p += 2) {
            bytes += static_cast<char>(std::strtol(std::string(p, 2).c_str(), nullptr, 16));
        }
        say(bytes);
        dos::terminate(0);
    }
    if (command == "line" && argc > 2) {
        uint8_t record[258] = {static_cast<uint8_t>(std::atoi(argv[2]))};
        dos::buffered_input(record);
        say("\r\nCOUNT " + std::to_string(record[1]) + " TEXT " +
            std::string(reinterpret_cast<char*>(record + 2), record[1]) + " END " +
            hex(record[2 + record[1]], 2) + "\r\n");
        dos::terminate(0);
    }
    if (command == "peek") {
        say("FIRST " + hex(dos::read_key_raw(), 2) + "\r\n");
        say(std::string("WAITING ") + (dos::key_waiting() ? "yes" : "no") + "\r\n");
        say("PEEK " + std::to_string(dos::bios_peek_key()) + "\r\n");
        say("DIRECT " + std::to_string(dos::direct_console_input()) + "\r\n");
        say("DIRECT " + std::to_string(dos::direct_console_input()) + "\r\n");
        say("READ " + hex(dos::read_key_raw(), 2) + "\r\n");
        say("not reached\r\n");
        dos::terminate(0);
    }
    if (command == "exec" && argc > 3) {
        int result = dos::exec(argv[2], argv[3]);
        say("EXEC " + std::to_string(result) + " RETURN " + std::to_string(dos::get_return_code()) +
            "\r\n");
        show_modes();
        dos::terminate(0);
    }
    if (command == "crash") {
        say("crashing\r\n");
        raise(SIGSEGV);
    }
    return 2;
}
