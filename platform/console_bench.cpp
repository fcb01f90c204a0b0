// console_bench.cpp -- console output to a terminal: every byte through the
// code page 437 glyph translation and the output buffer, into a
// pseudo-terminal whose other side is drained by a thread.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/console_state.h"
#include "platform/dos.h"
#include "platform/internal.h"

namespace {

void BM_ConsoleWriteToTerminal(benchmark::State& state) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::atomic<bool> done{false};
    std::thread drain([&] {
        char buffer[65536];
        while (!done) {
            pollfd fd{master, POLLIN, 0};
            if (poll(&fd, 1, 20) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
        }
    });
    int saved_stdout = dup(STDOUT_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("LANG", "C.UTF-8", 1);
    dos::startup();

    std::vector<uint8_t> text(64 * 1024);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        dos::detail::console_write(text.data(), text.size());
        dos::detail::console::flush_output();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));

    dup2(saved_stdout, STDOUT_FILENO);
    close(saved_stdout);
    dos::startup();
    done = true;
    drain.join();
    close(slave);
    close(master);
}
BENCHMARK(BM_ConsoleWriteToTerminal)->UseRealTime();

}  // namespace
