// files.cpp -- the host files of KONVA's command-line front: the source and
// the target opened and settled, and the byte-sequence files of a replace.
#include <cstring>

#include "konva/front/front.h"
#include "platform/dos.h"
#include "platform/host.h"

namespace konva::front {

bool is_standard(const char* name) {
    return std::strcmp(name, "-") == 0;
}

bool readable_kind(const char* path) {
    // Only kOther is refused, so a missing path passes here and its opening has to fail later.
    if (dos::host_kind(path) != dos::HostKind::kOther) return true;
    say("konva: %s: not a regular file\n", visible(path));
    return false;
}

bool read_sequence_option(const char* path, SequenceRecord& record) {
    if (!is_standard(path) && !readable_kind(path)) return false;
    // Standard input is not taken for a sequence: "-" gets handle -1 and so ends in the
    // cannot-read message below.
    int handle = is_standard(path) ? -1 : dos::host_open(path);
    if (handle < 0) {
        say("konva: %s: %s\n", visible(path),
            sequence_file_message(SequenceFileStatus::kCannotRead));
        return false;
    }
    SequenceFileStatus status = read_sequence_handle(handle, record);
    // Closed before the status is looked at, so a malformed file does not leave its handle open.
    dos::close(handle);
    if (status != SequenceFileStatus::kOk) {
        say("konva: %s: %s\n", visible(path), sequence_file_message(status));
        return false;
    }
    return true;
}

// Fills the handles and target_is_file in `state`, which settle_target and report_failed_write
// read later, so it has to run before them.
int open_files(const char* source, const char* target, bool replace) {
    if (is_standard(source)) {
        state.source_handle = dos::host_standard(0);
    } else {
        // Asked before readable_kind, which lets a missing file through; this way the message says
        // that the source cannot be found.
        if (dos::host_kind(source) == dos::HostKind::kMissing) {
            say("%s %s\n", kNoSource, visible(source));
            return kExitRefused;
        }
        if (!readable_kind(source)) return kExitRefused;
        state.source_handle = dos::host_open(source);
    }
    if (state.source_handle < 0) {
        say("%s %s\n", kCannotOpen, visible(source));
        return kExitRefused;
    }
    state.target_is_file = !is_standard(target);
    // The source is already open here, so each refusal from this point on closes it first.
    if (state.target_is_file && !replace && dos::host_exists(target)) {
        dos::close(state.source_handle);
        say("%s %s\n", kTargetExists, visible(target));
        return kExitRefused;
    }
    state.target_handle =
        state.target_is_file ? dos::host_begin_output(target, replace) : dos::host_standard(1);
    if (state.target_handle < 0) {
        dos::close(state.source_handle);
        // The name can still turn out to be taken after the check above, so the error code picks
        // the message.
        say("%s %s\n", dos::last_error() == dos::kFileExists ? kTargetExists : kCannotCreate,
            visible(target));
        return kExitRefused;
    }
    return 0;
}

int settle_target(int status, const char* target) {
    if (!state.target_is_file) return status;
    // A refusal is not dropped here: a full Multimate document ends with kExitRefused, and the
    // part that was converted is kept.
    if (status == kExitWriteFailed || status == kExitUsage) {
        dos::host_drop_output(state.target_handle);
        return status;
    }
    if (status == kExitRefused && state.target_handle < 0) return status;
    // A failure to finish overrides the status passed in: work that ended with 0 then returns 1.
    if (dos::host_finish_output(state.target_handle) < 0) {
        say("%s %s\n", dos::last_error() == dos::kFileExists ? kTargetExists : kCannotCreate,
            visible(target));
        return kExitRefused;
    }
    return status;
}

void report_failed_write(const char* target) {
    if (!state.target_is_file) {
        // Asked of standard output itself: a converter has closed the target.
        int out = dos::host_standard(1);
        bool gone = out >= 0 && dos::host_reader_gone(out);
        if (out >= 0) dos::close(out);
        // Only the message is left out when the reader has gone; convert_one still returns
        // kExitWriteFailed.
        if (!gone) say("%s\n", kCannotWrite);
        return;
    }
    // Named, as the other failures are: with -o it may be any of many.
    say("%s %s\n", kCannotWrite, visible(target));
}

const char* document_name(const char* target) {
    if (is_standard(target)) return "";
    const char* slash = std::strrchr(target, '/');
    return slash != nullptr ? slash + 1 : target;
}

bool can_seek(int handle) {
    // A move of 0 bytes from the current position tests the handle without disturbing where the
    // next read or write goes.
    return dos::seek(handle, 0, dos::kFromCurrent) >= 0;
}

}  // namespace konva::front
