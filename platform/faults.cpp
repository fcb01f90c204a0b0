// faults.cpp -- planned failures of file reads and writes, the seam through
// which tests make a disk fail as a real one does: the n-th read of a file
// comes back short or with an I/O error, the n-th write meets an I/O error,
// a full disk or the file-size limit, or either never answers.
//
// DOSFAULT holds the plan, read at start: comma-separated steps OP:N:KIND,
// OP `read` or `write` (a program's read or write of a file: while the plan
// has read steps the layer reads nothing ahead, and while it has write steps
// it gathers no writes), `flush` (the layer's write
// of bytes it gathered), `reserve` (its asking the host to set room aside
// for them), `beneath` (its asking the kernel to open a directory inside
// the drive's host directory, which falls back to resolving the path itself
// on `enosys`, `exdev`, `eloop` or `eperm`), `rename` (a command-line
// front's putting a whole output under its name) or `copy` (its copying
// bytes from one file to another inside the host, which stops on any
// failure and leaves the rest to the program's reads and writes; `short`
// copies half of what the source has left), N the host call of that
// kind counted from 1 since the start (0: every call), KIND `short` (half of
// what was asked), `eio`, `enospc`, `efbig`, `enosys`, `exdev`, `eloop`,
// `eperm`, `hang` (the call waits until a signal ends the program: a test
// can end it part-way) or `term` (the call is made, and SIGTERM comes as it
// returns: a test can end the program just after it).
// Examples: DOSFAULT=read:2:short,read:3:eio; DOSFAULT=beneath:0:enosys.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/fs_state.h"

namespace dos::detail::fs {
namespace {

enum class Kind : uint8_t {
    kShort,
    kIo,
    kNoSpace,
    kTooBig,
    kNoSys,
    kCrossDevice,
    kLoop,
    kNotPermitted,
    kHang,
    kTerminate
};
enum class Op : uint8_t { kRead, kWrite, kFlush, kReserve, kBeneath, kRename, kCopy };
constexpr int kOpCount = 7;

struct Step {
    Op op;
    uint32_t call;
    Kind kind;
};

constexpr int kMaxSteps = 8;

struct FaultPlan {
    Step steps[kMaxSteps];
    int count = 0;
    bool writes_planned = false;
    bool reads_planned = false;
    bool data_planned = false;  // read, write, flush or reserve steps
    uint32_t calls[kOpCount] = {};
};
FaultPlan plan;

bool parse_kind(std::string_view text, Kind& kind) {
    struct Name {
        const char* text;
        Kind kind;
    };
    static constexpr Name kKinds[] = {{"short", Kind::kShort},    {"eio", Kind::kIo},
                                      {"enospc", Kind::kNoSpace}, {"efbig", Kind::kTooBig},
                                      {"enosys", Kind::kNoSys},   {"exdev", Kind::kCrossDevice},
                                      {"eloop", Kind::kLoop},     {"eperm", Kind::kNotPermitted},
                                      {"hang", Kind::kHang},      {"term", Kind::kTerminate}};
    for (const Name& name : kKinds) {
        if (text == name.text) {
            kind = name.kind;
            return true;
        }
    }
    return false;
}

// One step "OP:N:KIND"; false when it is not one.
bool parse_step(std::string_view text, Step& step) {
    size_t first = text.find(':');
    size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    static constexpr const char* kOps[kOpCount] = {"read",    "write",  "flush", "reserve",
                                                   "beneath", "rename", "copy"};
    std::string_view op = text.substr(0, first);
    int found = 0;
    while (found < kOpCount && op != kOps[found])
        ++found;
    if (found == kOpCount) return false;
    step.op = static_cast<Op>(found);
    step.call = 0;
    std::string_view number = text.substr(first + 1, second - first - 1);
    if (number.empty() || number.size() > 9) return false;
    for (char c : number) {
        if (c < '0' || c > '9') return false;
        step.call = step.call * 10 + static_cast<uint32_t>(c - '0');
    }
    return parse_kind(text.substr(second + 1), step.kind);
}

// The planned fault of this call, if any: true with `kind` set.
bool planned(Op op, Kind& kind) {
    if (plan.count == 0) return false;
    uint32_t call = ++plan.calls[static_cast<int>(op)];
    for (int i = 0; i < plan.count; ++i) {
        const Step& step = plan.steps[i];
        if (step.op == op && (step.call == call || step.call == 0)) {
            kind = step.kind;
            return true;
        }
    }
    return false;
}

[[noreturn]] void hang() {
    for (;;)
        pause();
}

// What the host call gave, with SIGTERM sent after it (the call's errno
// kept for its caller).
template <typename Result>
Result then_terminate(Result result) {
    const int error_number = errno;
    raise(SIGTERM);
    errno = error_number;
    return result;
}

int error_of(Kind kind) {
    switch (kind) {
        case Kind::kNoSpace:
            return ENOSPC;
        case Kind::kTooBig:
            return EFBIG;
        case Kind::kNoSys:
            return ENOSYS;
        case Kind::kCrossDevice:
            return EXDEV;
        case Kind::kLoop:
            return ELOOP;
        case Kind::kNotPermitted:
            return EPERM;
        default:
            return EIO;
    }
}

}  // namespace

void init_faults() {
    plan = FaultPlan{};
    const char* setting = std::getenv("DOSFAULT");
    if (setting == nullptr) return;
    std::string_view text(setting);
    while (!text.empty() && plan.count < kMaxSteps) {
        size_t comma = text.find(',');
        Step step;
        if (parse_step(text.substr(0, comma), step)) {
            plan.steps[plan.count++] = step;
            plan.writes_planned = plan.writes_planned || step.op == Op::kWrite;
            plan.reads_planned = plan.reads_planned || step.op == Op::kRead;
            plan.data_planned = plan.data_planned || step.op == Op::kRead ||
                                step.op == Op::kWrite || step.op == Op::kFlush ||
                                step.op == Op::kReserve;
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
}

ssize_t file_read(int fd, void* buffer, size_t count) {
    Kind kind;
    if (!planned(Op::kRead, kind)) return ::read(fd, buffer, count);
    if (kind == Kind::kHang) hang();
    if (kind == Kind::kTerminate) return then_terminate(::read(fd, buffer, count));
    if (kind == Kind::kShort) return ::read(fd, buffer, count > 1 ? count / 2 : count);
    errno = error_of(kind);
    return -1;
}

ssize_t file_write(int fd, const void* buffer, size_t count) {
    Kind kind;
    if (!planned(Op::kWrite, kind)) return ::write(fd, buffer, count);
    if (kind == Kind::kHang) hang();
    if (kind == Kind::kTerminate) return then_terminate(::write(fd, buffer, count));
    if (kind == Kind::kShort) return ::write(fd, buffer, count > 1 ? count / 2 : count);
    errno = error_of(kind);
    return -1;
}

ssize_t planned_flush(int fd, const void* buffer, size_t count, off_t offset) {
    Kind kind;
    if (!planned(Op::kFlush, kind)) return ::pwrite(fd, buffer, count, offset);
    if (kind == Kind::kHang) hang();
    if (kind == Kind::kTerminate) return then_terminate(::pwrite(fd, buffer, count, offset));
    if (kind == Kind::kShort) return ::pwrite(fd, buffer, count > 1 ? count / 2 : count, offset);
    errno = error_of(kind);
    return -1;
}

int planned_reserve(int fd, off_t offset, off_t length) {
    Kind kind;
    if (!planned(Op::kReserve, kind)) return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length);
    if (kind == Kind::kHang) hang();
    if (kind == Kind::kTerminate) {
        return then_terminate(::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length));
    }
    errno = kind == Kind::kShort ? ENOSPC : error_of(kind);
    return -1;
}

int planned_open_beneath(int root_fd, const char* path, int flags) {
    Kind kind;
    const bool fault = planned(Op::kBeneath, kind);
    if (fault && kind == Kind::kHang) hang();
    if (fault && kind != Kind::kTerminate) {
        errno = kind == Kind::kShort ? ENOSYS : error_of(kind);
        return -1;
    }
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const int fd = static_cast<int>(syscall(SYS_openat2, root_fd, path, &how, sizeof how));
    return fault ? then_terminate(fd) : fd;
}

int planned_rename(const char* from, const char* to, unsigned flags) {
    Kind kind;
    if (!planned(Op::kRename, kind)) return renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
    if (kind == Kind::kHang) hang();
    if (kind == Kind::kTerminate) {
        return then_terminate(renameat2(AT_FDCWD, from, AT_FDCWD, to, flags));
    }
    errno = kind == Kind::kShort ? EIO : error_of(kind);
    return -1;
}

ssize_t planned_copy_range(int from_fd, int to_fd, size_t count) {
    Kind kind;
    if (!planned(Op::kCopy, kind)) {
        return ::copy_file_range(from_fd, nullptr, to_fd, nullptr, count, 0);
    }
    if (kind == Kind::kHang) hang();
    if (kind == Kind::kTerminate) {
        return then_terminate(::copy_file_range(from_fd, nullptr, to_fd, nullptr, count, 0));
    }
    if (kind == Kind::kShort) {
        // Half of what the source has left: what is asked is often far more.
        struct stat st;
        const off_t here = lseek(from_fd, 0, SEEK_CUR);
        if (fstat(from_fd, &st) == 0 && here >= 0 && st.st_size > here) {
            count = std::min<size_t>(count, static_cast<size_t>(st.st_size - here + 1) / 2);
        }
        return ::copy_file_range(from_fd, nullptr, to_fd, nullptr, count, 0);
    }
    errno = error_of(kind);
    return -1;
}

bool data_faults_planned() {
    return plan.data_planned;
}

bool write_faults_planned() {
    return plan.writes_planned;
}

bool read_faults_planned() {
    return plan.reads_planned;
}

}  // namespace dos::detail::fs
