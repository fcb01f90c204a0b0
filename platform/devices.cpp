// devices.cpp -- the character devices PRN (and LPT1), NUL and CON.
//
// The printer goes where DOSPRN says: a host file that is appended to, or
// "|command", a command whose standard input receives the text.  Unset, it is
// "|lpr" when the host has an lpr, and otherwise a printer that is not ready.
// A printer that cannot take the text raises critical error 2, as DOS does;
// so does a command that fails, when the last handle of PRN is closed and
// the command has its whole text.
//
// A write of a whole block (64 KiB to 128 KiB) is copied and written by a
// thread of the printer's own while the caller makes the next one; a
// shorter write, and the close of the last handle, wait until every block
// before them is written.  A block that fails is answered at the next write
// or close as if that call had failed, and the answer applies to the block:
// Retry writes it and those behind it again, Fail and Abort drop it and all
// behind it.  So the printer gets the same bytes as it
// would a call at a time, and a text that ends with a short write has been
// printed, or its failure raised, when that write returns.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/console_state.h"
#include "platform/dos.h"
#include "platform/fs_state.h"
#include "platform/internal.h"

namespace dos::detail {
namespace {

// kLprIfAny: no DOSPRN, so the host's lpr if there is one on the PATH,
// looked for when the printer is first written (not at every start).
enum class PrinterKind { kNotReady, kFile, kPipe, kLprIfAny };

bool lpr_on_path() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string directories = path;
    size_t begin = 0;
    while (begin <= directories.size()) {
        size_t colon = directories.find(':', begin);
        if (colon == std::string::npos) colon = directories.size();
        std::string directory = directories.substr(begin, colon - begin);
        if (directory.empty()) directory = ".";
        if (::access((directory + "/lpr").c_str(), X_OK) == 0) return true;
        begin = colon + 1;
    }
    return false;
}

// How long a printer may take to open (a FIFO that nothing reads yet)
// before it is not ready, and how long a printer command may take to finish
// once its text has ended before it is left to finish on its own.
constexpr int kOpenWaitMs = 3000;
constexpr int kFinishWaitMs = 5000;
constexpr int kPollMs = 10;

void sleep_ms(int ms) {
    struct timespec delay {
        0, ms * 1'000'000L
    };
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

// Waits up to `wait_ms` for the child to end; true with its status when it did.
bool wait_child(pid_t pid, int wait_ms, int& status) {
    for (int waited = 0;; waited += kPollMs) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) {
            status = 0;
            return true;  // no such child: nothing is left to wait for
        }
        if (waited >= wait_ms) return false;
        sleep_ms(kPollMs);
    }
}

// Writes all of `count` bytes to `fd`; false when the host refuses (EPIPE,
// since SIGPIPE is ignored, a full disk, ...).
bool write_all(int fd, const uint8_t* bytes, uint32_t count) {
    uint32_t written = 0;
    while (written < count) {
        ssize_t n = ::write(fd, bytes + written, count - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<uint32_t>(n);
    }
    return true;
}

// Blocks written to a descriptor by a thread, in the order they were
// queued.  The writer stops at the first block that fails and keeps it and
// those behind it until the owner drops them or starts it again.  It is
// idle when nothing waits or a block has failed; only then may the owner
// close the descriptor or stop the thread.
class BlockWriter {
  public:
    static constexpr uint32_t kLeastBytes = 64 * 1024;  // the smallest write queued
    static constexpr uint32_t kBlockBytes = 128 * 1024;
    static constexpr uint32_t kBlocks = 4;

    ~BlockWriter() { stop(); }

    // Writes what waits, from a block that failed on, and what is queued
    // from now on, to `fd`.  False when no thread can be started: what
    // waits has then been written (or has failed) before it returns, and
    // nothing may be queued.
    bool start(int fd) {
        std::lock_guard lock(mutex_);
        fd_ = fd;
        failed_ = false;
        if (thread_.joinable() || start_thread()) {
            work_.notify_one();
            return true;
        }
        // No thread: what waits is written here and now.
        while (waiting_ > 0 && write_all(fd, blocks_[first_].bytes, blocks_[first_].count)) {
            first_ = (first_ + 1) % kBlocks;
            --waiting_;
        }
        failed_ = waiting_ > 0;
        return false;
    }

    // Ends the thread once it is idle (at once at the end of the program).
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_one();
        if (thread_.joinable()) thread_.join();
        stopping_ = false;
    }

    // Copies `count` bytes (kLeastBytes to kBlockBytes) into a free block,
    // waiting for one; false, with nothing queued, when a block has failed.
    bool queue(const uint8_t* bytes, uint32_t count) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return waiting_ < kBlocks || failed_; });
        if (failed_) return false;
        // The writer leaves a block alone until it is counted as waiting.
        Block& block = blocks_[(first_ + waiting_) % kBlocks];
        lock.unlock();
        std::memcpy(block.bytes, bytes, count);
        block.count = count;
        lock.lock();
        ++waiting_;
        work_.notify_one();
        return true;
    }

    // Waits until the writer is idle; false when a block has failed.
    bool wait_idle() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return waiting_ == 0 || failed_; });
        return !failed_;
    }

    // Blocks waiting, the one that failed among them (the writer is idle).
    uint32_t waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    void drop_all() {
        std::lock_guard lock(mutex_);
        first_ = waiting_ = 0;
        failed_ = false;
    }

  private:
    struct Block {
        uint32_t count;
        uint8_t bytes[kBlockBytes];
    };

    // The thread takes no signals: they reach the program's own thread,
    // whose handlers give the terminal back.
    bool start_thread() {
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        bool started = true;
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            started = false;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return started;
    }

    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            work_.wait(lock, [this] { return stopping_ || (waiting_ > 0 && !failed_); });
            if (stopping_) return;
            const Block& block = blocks_[first_];
            const int fd = fd_;
            lock.unlock();
            const bool written = write_all(fd, block.bytes, block.count);
            lock.lock();
            if (written) {
                first_ = (first_ + 1) % kBlocks;
                --waiting_;
            } else {
                failed_ = true;
            }
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;  // a block to write, or the end
    std::condition_variable done_;  // a block written or failed
    std::thread thread_;
    int fd_ = -1;
    uint32_t first_ = 0;    // the oldest block waiting
    uint32_t waiting_ = 0;  // blocks queued and not yet written
    bool failed_ = false;   // the first waiting block failed
    bool stopping_ = false;
    Block blocks_[kBlocks];
};

class Printer : public Device {
  public:
    // Forgets the printer of before and reads DOSPRN again.
    void configure() {
        writer_.wait_idle();
        writer_.drop_all();
        end_output();
        handles_ = 0;
        const char* setting = std::getenv("DOSPRN");
        target_.clear();
        kind_ = PrinterKind::kNotReady;
        if (setting == nullptr || *setting == '\0') {
            kind_ = PrinterKind::kLprIfAny;
        } else if (setting[0] == '|') {
            kind_ = PrinterKind::kPipe;
            target_ = setting + 1;
        } else {
            kind_ = PrinterKind::kFile;
            target_ = setting;
        }
    }

    int32_t read(void*, uint32_t) override { return 0; }

    int32_t write(const void* buffer, uint32_t count) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        const bool whole_block =
            count >= BlockWriter::kLeastBytes && count <= BlockWriter::kBlockBytes;
        while (true) {
            // The blocks written behind earlier calls go out (again, after
            // Retry) before this one.
            if (open_output()) {
                const bool behind = writer_.start(fd_) && whole_block;
                if (behind ? writer_.queue(bytes, count)
                           : writer_.wait_idle() && write_all(fd_, bytes, count)) {
                    return static_cast<int32_t>(count);
                }
            }
            // What failed is the first block waiting, or else this call.
            if (not_ready() == CriticalAction::kRetry) continue;
            writer_.drop_all();
            return fail(kFailedCriticalError);
        }
    }

    // PRN opened by name: the printer's text lasts while such a handle is
    // open, and ends when the last one is closed.  A command that then
    // fails (one that could not start is the shell's failure) is a printer
    // that was not ready.
    void attach() { ++handles_; }
    int detach() {
        if (handles_ > 0 && --handles_ > 0) return 0;
        if (!write_waiting_blocks()) {
            end_output();
            return fail(kFailedCriticalError);
        }
        if (end_output()) return 0;
        // The text has gone to the command: Retry cannot send it again, so
        // every answer but Abort fails the close.
        raise_critical(CriticalError{2, -1, true, "PRN"});
        return fail(kFailedCriticalError);
    }

  private:
    // Writes the blocks still waiting, answering a failure as a write
    // would; false when they were given up (Fail).
    bool write_waiting_blocks() {
        while (writer_.waiting() > 0) {
            if (open_output()) {
                writer_.start(fd_);
                if (writer_.wait_idle()) return true;
            }
            if (not_ready() == CriticalAction::kRetry) continue;
            writer_.drop_all();
            return false;
        }
        return true;
    }

    // The printer has failed: its output ends and critical error 2 is
    // raised.  What waits stays for the answer; a handler that leaves by
    // an exception gives it up.
    CriticalAction not_ready() {
        writer_.wait_idle();
        end_output();
        try {
            return raise_critical(CriticalError{2, -1, true, "PRN"});
        } catch (...) {
            writer_.drop_all();
            throw;
        }
    }

    bool open_output() {
        reap_lingering();
        if (kind_ == PrinterKind::kLprIfAny) {
            kind_ = lpr_on_path() ? PrinterKind::kPipe : PrinterKind::kNotReady;
            if (kind_ == PrinterKind::kPipe) target_ = "lpr";
        }
        if (fd_ >= 0) return kind_ != PrinterKind::kPipe || command_running();
        if (kind_ == PrinterKind::kFile) return open_file();
        if (kind_ == PrinterKind::kPipe) return start_command();
        return false;
    }

    // A FIFO opens for writing only once something reads it: it is tried
    // for a few seconds of the layer's wait clock, never waited for without
    // end.
    bool open_file() {
        const int64_t started = detail::wait_clock_ms();
        for (;;) {
            fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                         0666);
            if (fd_ >= 0) break;
            if (errno != ENXIO || detail::wait_clock_ms() - started >= kOpenWaitMs) return false;
            release_time_slice();
        }
        int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        return true;
    }

    // The command reads the printer's text; what it writes itself goes
    // nowhere, so that it never lands on the program's screen.
    bool start_command() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        pid_t pid = ::fork();
        if (pid < 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            return false;
        }
        if (pid == 0) {
            ::dup2(ends[0], STDIN_FILENO);
            int nowhere = ::open("/dev/null", O_WRONLY);
            if (nowhere >= 0) {
                ::dup2(nowhere, STDOUT_FILENO);
                ::dup2(nowhere, STDERR_FILENO);
            }
            ::signal(SIGPIPE, SIG_DFL);
            ::execl("/bin/sh", "sh", "-c", target_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[0]);
        fd_ = ends[1];
        child_ = pid;
        child_failed_ = false;
        return true;
    }

    // A command that has ended can take no more text.
    bool command_running() {
        int status = 0;
        if (child_ > 0 && ::waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            child_failed_ = !succeeded(status);
            return false;
        }
        return child_ > 0;
    }

    static bool succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

    // Ends the printer's text: a file is closed, a command gets the end of
    // its input and is waited for (a while; then it is left to finish).
    // False when the command failed.
    bool end_output() {
        writer_.stop();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        bool failed = child_failed_;
        child_failed_ = false;
        if (child_ > 0) {
            int status = 0;
            if (wait_child(child_, kFinishWaitMs, status)) {
                failed = !succeeded(status);
            } else {
                reap_lingering();
                lingering_ = child_;
            }
        }
        child_ = -1;
        return !failed;
    }

    void reap_lingering() {
        int status = 0;
        if (lingering_ > 0 && ::waitpid(lingering_, &status, WNOHANG) != 0) lingering_ = -1;
    }

    PrinterKind kind_ = PrinterKind::kNotReady;
    std::string target_;
    int fd_ = -1;
    pid_t child_ = -1;
    bool child_failed_ = false;  // the command ended with a failure before its text did
    pid_t lingering_ = -1;       // a command still finishing a text of before
    int handles_ = 0;
    BlockWriter writer_;
};

Printer printer;

class NullDevice : public Device {
  public:
    int32_t read(void*, uint32_t) override { return 0; }
    int32_t write(const void*, uint32_t count) override { return static_cast<int32_t>(count); }
};

// CON: reads a typed line (ended by CR LF, as DOS gives it), writes to the
// console.
class ConsoleDevice : public Device {
  public:
    int32_t read(void* buffer, uint32_t count) override {
        if (next_ == length_) {
            uint8_t record[2 + kLineBytes] = {kLineBytes - 1};
            buffered_input(record);
            std::memcpy(line_, record + 2, record[1]);
            line_[record[1]] = 13;
            line_[record[1] + 1] = 10;
            length_ = record[1] + 2u;
            next_ = 0;
            static const uint8_t kLineFeed = 10;
            console_write(&kLineFeed, 1);
        }
        uint32_t n = length_ - next_ < count ? length_ - next_ : count;
        std::memcpy(buffer, line_ + next_, n);
        next_ += n;
        return static_cast<int32_t>(n);
    }
    int32_t write(const void* buffer, uint32_t count) override {
        console_write(static_cast<const uint8_t*>(buffer), count);
        return static_cast<int32_t>(count);
    }

  private:
    static constexpr uint8_t kLineBytes = 128;
    uint8_t line_[kLineBytes + 1] = {};
    uint32_t length_ = 0;
    uint32_t next_ = 0;
};

// PRN and LPT1 opened by name share the one printer.
class PrinterHandle : public Device {
  public:
    PrinterHandle() { printer.attach(); }
    int32_t read(void* buffer, uint32_t count) override { return printer.read(buffer, count); }
    int32_t write(const void* buffer, uint32_t count) override {
        return printer.write(buffer, count);
    }
    int close() override { return printer.detach(); }
};

enum class DeviceKind { kNone, kPrinter, kNull, kConsole };

struct DeviceName {
    const char* name;
    DeviceKind kind;
};
constexpr DeviceName kDeviceNames[] = {
    {"PRN", DeviceKind::kPrinter},
    {"LPT1", DeviceKind::kPrinter},
    {"NUL", DeviceKind::kNull},
    {"CON", DeviceKind::kConsole},
};

// The kind of device a DOS name names (in any directory, with or without
// ':'; the rules are those of device_component).
DeviceKind device_kind(const char* dos_name) {
    std::string plain;
    if (!fs::device_component(dos_name, &plain)) return DeviceKind::kNone;
    for (const DeviceName& device : kDeviceNames) {
        if (plain == device.name) return device.kind;
    }
    return DeviceKind::kNone;
}

}  // namespace

bool is_device(std::string_view plain_name) {
    for (const DeviceName& device : kDeviceNames) {
        if (plain_name == device.name) return true;
    }
    return false;
}

namespace console {
void init_printer() {
    printer.configure();
}
}  // namespace console

std::unique_ptr<Device> open_device(const char* dos_name) {
    switch (device_kind(dos_name)) {
        case DeviceKind::kPrinter:
            return std::make_unique<PrinterHandle>();
        case DeviceKind::kNull:
            return std::make_unique<NullDevice>();
        case DeviceKind::kConsole:
            return std::make_unique<ConsoleDevice>();
        case DeviceKind::kNone:
            break;
    }
    return nullptr;
}

Device& standard_printer() {
    return printer;
}

}  // namespace dos::detail
