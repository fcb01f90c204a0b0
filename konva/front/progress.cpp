// progress.cpp -- the messages of KONVA's command-line front on standard
// error, and how far the source has been read, shown there when it is a
// terminal and the work has taken more than a second.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "konva/front/front.h"
#include "platform/dos.h"
#include "platform/elapsed.h"
#include "platform/host.h"

namespace konva::front {
namespace {

struct ProgressState {
    bool terminal = false;
    bool shown = false;
    uint32_t started = 0;
    uint32_t last_shown = 0;
    uint64_t total = 0;  // the source's size; 0 when unknown (a pipe)
    uint64_t done = 0;
};
ProgressState progress;

constexpr uint32_t kQuietHundredths = 100;
constexpr uint32_t kRefreshHundredths = 20;

void note_read(uint32_t bytes) {
    progress.done += bytes;
    if (dos::hundredths_since(progress.started) < kQuietHundredths) return;
    if (progress.shown && dos::hundredths_since(progress.last_shown) < kRefreshHundredths) return;
    if (progress.total > 0) {
        say("\rkonva: %3u%%",
            static_cast<unsigned>(std::min<uint64_t>(100, progress.done * 100 / progress.total)));
    } else {
        say("\rkonva: %llu MiB", static_cast<unsigned long long>(progress.done >> 20));
    }
    progress.shown = true;
    progress.last_shown = dos::clock_hundredths();
}

}  // namespace

void watch_source() {
    progress.terminal = dos::host_is_terminal(state.error_handle);
    if (!progress.terminal) return;
    int64_t size = dos::seek(state.source_handle, 0, dos::kFromEnd);
    if (size >= 0 && dos::seek(state.source_handle, 0, dos::kFromStart) == 0) {
        progress.total = static_cast<uint64_t>(size);
    }
    progress.started = dos::clock_hundredths();
    dos::host_observe_reads(state.source_handle, note_read);
}

void say(const char* format, ...) {
    // A message takes the place of the progress line.
    if (progress.shown) {
        progress.shown = false;
        say("\r\033[K");
    }
    va_list list;
    va_start(list, format);
    int length = std::vsnprintf(state.message, sizeof state.message, format, list);
    va_end(list);
    // A write of nothing would set the size of a file behind the handle.
    if (length <= 0) return;
    size_t size = std::min<size_t>(static_cast<size_t>(length), sizeof state.message - 1);
    if (state.error_handle >= 0) dos::write(state.error_handle, state.message, size);
}

int finish_progress(int status) {
    if (progress.shown) say("%s", "");
    return status;
}

}  // namespace konva::front
