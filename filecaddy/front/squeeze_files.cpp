// squeeze_files.cpp -- the front's squeeze and unsqueeze: the codec of the
// Q command on host files, one after the other, each output made whole
// before it takes its name.
#include <algorithm>
#include <cstring>

#include "filecaddy/codecs/expand.h"
#include "filecaddy/codecs/squeeze/encoder.h"
#include "filecaddy/front/front.h"
#include "platform/host.h"

namespace filecaddy::front {
namespace {

using codecs::BlockReader;
using codecs::BlockWriter;

// The front reads and writes its files in units much larger than the
// codec's blocks: on the host every read and write is a system call.
constexpr uint32_t kUnitBytes = 1u << 20;
constexpr size_t kPathBytes = 4096 + 256;

struct SqueezeFront {
    uint8_t read_unit[kUnitBytes];
    uint8_t write_unit[kUnitBytes];
    uint8_t input_block[codecs::kBlockSize];
    uint8_t output_block[codecs::kBlockSize];
    squeeze::EncoderState encoder;
    codecs::ExpandWork expand;
    char target[kPathBytes];
    char name[kPathBytes];
};
SqueezeFront work;

// A host file seen as the codec's input, read a unit at a time.
// At most `limit` bytes of it are read (a member of a library).
class UnitInput final : public codecs::ByteInput {
  public:
    explicit UnitInput(int handle, uint32_t limit = UINT32_MAX) : handle_(handle), left_(limit) {}
    int32_t read(uint8_t* buffer, uint32_t count) override {
        if (position_ == length_) {
            // A read fills the unit unless the file ends: after a short one
            // there is nothing more to ask the host for.
            if (ended_ || left_ == 0) return 0;
            const uint32_t want = std::min(kUnitBytes, left_);
            int32_t got = dos::read(handle_, work.read_unit, want);
            if (got <= 0) return got;
            ended_ = static_cast<uint32_t>(got) < want;
            left_ -= static_cast<uint32_t>(got);
            position_ = 0;
            length_ = static_cast<uint32_t>(got);
            progress.advance(length_);
        }
        uint32_t n = std::min(count, length_ - position_);
        std::memcpy(buffer, work.read_unit + position_, n);
        position_ += n;
        return static_cast<int32_t>(n);
    }
    bool rewind() override {
        position_ = length_ = 0;
        ended_ = false;
        return dos::seek(handle_, 0, dos::kFromStart) == 0;
    }

  private:
    int handle_;
    uint32_t left_;
    uint32_t position_ = 0;
    uint32_t length_ = 0;
    bool ended_ = false;
};

// A host file seen as the codec's output, written a unit at a time.  A
// failed or short write fails this write and every later one.
class UnitOutput final : public codecs::ByteOutput {
  public:
    explicit UnitOutput(int handle) : handle_(handle) {}
    int32_t write(const uint8_t* buffer, uint32_t count) override {
        if (failed_) return -1;
        if (length_ + count > kUnitBytes && !flush()) return -1;
        std::memcpy(work.write_unit + length_, buffer, count);
        length_ += count;
        return static_cast<int32_t>(count);
    }
    bool flush() {
        if (failed_) return false;
        if (length_ == 0) return true;
        int32_t written = dos::write(handle_, work.write_unit, length_);
        failed_ = written < 0 || static_cast<uint32_t>(written) != length_;
        length_ = 0;
        return !failed_;
    }

  private:
    int handle_;
    uint32_t length_ = 0;
    bool failed_ = false;
};

const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool has_lower(const char* from, const char* to) {
    for (const char* p = from; p < to; ++p) {
        if (*p >= 'a' && *p <= 'z') return true;
    }
    return false;
}

bool has_upper(const char* from, const char* to) {
    for (const char* p = from; p < to; ++p) {
        if (*p >= 'A' && *p <= 'Z') return true;
    }
    return false;
}

// The squeezed name of a host name, by the rule of the Q command on the
// last extension: its second character becomes Q (appended when it has
// none).  The Q is small where the name is written in small letters.
// false when the name looks squeezed already.
bool squeezed_host_name(const char* name, char* out, size_t out_bytes) {
    size_t length = std::strlen(name);
    if (length + 4 >= out_bytes) return false;
    const char* dot = std::strrchr(name, '.');
    if (dot == name) dot = nullptr;  // a leading dot starts a hidden name
    const char* extension = dot != nullptr ? dot + 1 : name + length;
    size_t extension_length = std::strlen(extension);
    bool small = dot != nullptr && extension_length > 0
                     ? has_lower(extension, extension + extension_length) &&
                           !has_upper(extension, extension + extension_length)
                     : has_lower(name, name + length) && !has_upper(name, name + length);
    char q = small ? 'q' : 'Q';
    std::memcpy(out, name, length + 1);
    if (dot == nullptr || extension_length < 2) {
        const char* tail = dot == nullptr ? ".QQQ" : extension_length == 0 ? "QQQ" : "Q";
        char* end = out + length;
        for (const char* t = tail; *t != '\0'; ++t)
            *end++ = *t == '.' ? '.' : q;
        *end = '\0';
        return true;
    }
    if (extension[1] == 'Q' || extension[1] == 'q') return false;
    out[extension + 1 - name] = q;
    return true;
}

// Opens a source named on the command line: the handle, or -1 after the
// message.
int open_source(const char* path) {
    // Only a regular file is read: a FIFO or a device would wait for ever.
    if (dos::host_kind(path) == dos::HostKind::kOther) {
        say("filecaddy: %s: not a regular file\n", visible(path));
        return -1;
    }
    int handle = dos::host_open(path);
    if (handle >= 0) return handle;
    int error = dos::last_error();
    if (dos::host_kind(path) == dos::HostKind::kDirectory) {
        say("filecaddy: %s: is a directory\n", visible(path));
    } else {
        say("filecaddy: %s: %s\n", visible(path),
            error == dos::kFileNotFound ? "no such file" : "cannot be read");
    }
    return -1;
}

// Makes the output `work.target` for the source `path`: the handle, or -1
// after the message.
int begin_target(const Options& options, const char* path) {
    if (made_this_run(work.target)) return -1;
    // Without --force the file itself, existing, is refused as any other.
    if (options.force && dos::host_same_file(path, work.target)) {
        say("filecaddy: %s: the output would be the file itself\n", visible(path));
        return -1;
    }
    int handle = dos::host_begin_output(work.target, options.force);
    if (handle < 0) {
        say("filecaddy: %s: %s\n", visible(work.target),
            dos::last_error() == dos::kFileExists ? "exists (--force replaces it)"
                                                  : "cannot be created");
    }
    return handle;
}

// The size of the file on `handle`, for the progress only (0 when no
// progress can show).
uint64_t size_of(int handle) {
    if (!progress.can_show()) return 0;
    int64_t end = dos::seek(handle, 0, dos::kFromEnd);
    dos::seek(handle, 0, dos::kFromStart);
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

// Puts a finished output in place: false after the message.
bool finish_target(int handle) {
    if (dos::host_finish_output(handle) == 0) {
        note_made(work.target);
        return true;
    }
    say("filecaddy: %s: %s\n", visible(work.target),
        dos::last_error() == dos::kFileExists ? "was made meanwhile; left as it is"
                                              : "cannot be put in place");
    return false;
}

bool squeeze_one(const Options& options, const char* path) {
    // What the file is comes first: its name says nothing of a directory.
    int source = open_source(path);
    if (source < 0) return false;
    const char* name = base_name(path);
    if (!squeezed_host_name(name, work.name, sizeof work.name)) {
        dos::close(source);
        say("filecaddy: %s: already squeezed, or the name must be changed\n", visible(path));
        return false;
    }
    // The name stored in the file is the one FILECADDY's list shows.
    char stored[13];
    if (!dos::host_dos_name(path, stored)) {
        dos::close(source);
        say("filecaddy: %s: has no DOS name\n", visible(path));
        return false;
    }
    output_path(options, path, work.name, work.target, sizeof work.target);
    int target = begin_target(options, path);
    if (target < 0) {
        dos::close(source);
        return false;
    }
    progress.start(name, 2 * size_of(source));
    UnitInput input(source);
    UnitOutput output(target);
    squeeze::SqueezeResult result = squeeze::squeeze_stream(
        work.encoder, input, output, stored, {work.input_block, work.output_block}, nullptr);
    if (result == squeeze::SqueezeResult::kDone && !output.flush()) {
        result = squeeze::SqueezeResult::kWriteFailed;
    }
    dos::close(source);
    const char* problem = nullptr;
    switch (result) {
        case squeeze::SqueezeResult::kDone:
            return finish_target(target);
        case squeeze::SqueezeResult::kRewindFailed:
        case squeeze::SqueezeResult::kReadFailed:
            problem = "cannot be read";
            break;
        case squeeze::SqueezeResult::kWriteFailed:
            problem = "the output cannot be written (disk full?)";
            break;
        case squeeze::SqueezeResult::kSourceChanged:
            problem = "changed while being squeezed";
            break;
    }
    dos::host_drop_output(target);
    say("filecaddy: %s: %s; nothing written\n", visible(path), problem);
    return false;
}

const char* header_problem(codecs::HeaderStatus status, const codecs::ExpandWork& expand) {
    switch (status) {
        case codecs::HeaderStatus::kNotCompressed:
            return codecs::kNotCompressedText;
        case codecs::HeaderStatus::kNoUsableName:
            return "holds no usable file name";
        case codecs::HeaderStatus::kBadHeader:
            return expand.header.problem;
        case codecs::HeaderStatus::kOk:
            break;
    }
    return "";
}

}  // namespace

Expansion expand_from(const Options& options, const char* label, const char* beside, int source,
                      uint32_t limit) {
    UnitInput input(source, limit);
    BlockReader reader;
    reader.start(input, work.input_block);
    codecs::ExpandWork& expand = work.expand;
    codecs::HeaderStatus status = codecs::read_stream_header(expand, reader);
    if (!reader.failed && status == codecs::HeaderStatus::kNotCompressed) {
        return Expansion::kNotCompressed;
    }
    if (reader.failed || status != codecs::HeaderStatus::kOk) {
        say("filecaddy: %s: %s\n", visible(label),
            reader.failed ? "cannot be read" : header_problem(status, expand));
        return Expansion::kFailed;
    }
    // The stored name made a plain name: no directory, drive or device.
    output_path(options, beside, expand.header.output_name, work.target, sizeof work.target);
    int target = begin_target(options, beside);
    if (target < 0) return Expansion::kFailed;
    UnitOutput output(target);
    BlockWriter writer;
    writer.start(output, work.output_block);
    codecs::ExpandResult result = codecs::expand_data(expand, reader, writer);
    bool written = !result.write_failed && writer.flush() && output.flush();
    if (reader.failed || !written) {
        dos::host_drop_output(target);
        say("filecaddy: %s: %s; nothing written\n", visible(label),
            reader.failed ? "cannot be read" : "the output cannot be written (disk full?)");
        return Expansion::kFailed;
    }
    if (!finish_target(target)) return Expansion::kFailed;
    if (result.damaged) {
        say("filecaddy: %s: damaged: %s holds what decoded before the damage\n", visible(label),
            visible(work.target));
        return Expansion::kFailed;
    }
    if (!result.checksum_matches) {
        say("filecaddy: %s: checksum error: %s may be damaged\n", visible(label),
            visible(work.target));
        return Expansion::kFailed;
    }
    return Expansion::kDone;
}

namespace {

bool unsqueeze_one(const Options& options, const char* path) {
    int source = open_source(path);
    if (source < 0) return false;
    progress.start(base_name(path), size_of(source));
    Expansion expanded = expand_from(options, path, path, source, UINT32_MAX);
    dos::close(source);
    if (expanded == Expansion::kNotCompressed) {
        say("filecaddy: %s: %s\n", visible(path), codecs::kNotCompressedText);
    }
    return expanded == Expansion::kDone;
}

}  // namespace

int squeeze_files(const Options& options, char** files, int count) {
    int status = kExitDone;
    for (int i = 0; i < count; ++i) {
        if (!squeeze_one(options, files[i])) status = kExitFailed;
    }
    progress.finish();
    return status;
}

int unsqueeze_files(const Options& options, char** files, int count) {
    int status = kExitDone;
    for (int i = 0; i < count; ++i) {
        if (!unsqueeze_one(options, files[i])) status = kExitFailed;
    }
    progress.finish();
    return status;
}

}  // namespace filecaddy::front
