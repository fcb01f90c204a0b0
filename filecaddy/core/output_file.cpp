// output_file.cpp -- outputs that replace a file only once they are whole.
#include "filecaddy/core/output_file.h"

#include "platform/dos.h"

namespace filecaddy {
namespace {

// The names the new text of a replaced file is written under, beside it;
// the next is tried while one is taken.
constexpr const char* kTemporaryNames[] = {
    "FCTEMP.$$$", "FCTEMP.$$1", "FCTEMP.$$2", "FCTEMP.$$3", "FCTEMP.$$4",
    "FCTEMP.$$5", "FCTEMP.$$6", "FCTEMP.$$7", "FCTEMP.$$8", "FCTEMP.$$9",
};

}  // namespace

int open_output(const char* path, OutputFile& output) {
    output = OutputFile{};
    if (!dos::is_device_name(path)) {
        int result = 0;
        for (const char* temporary : kTemporaryNames) {
            result = dos::begin_replace(path, temporary);
            if (result >= 0) {
                output.handle = result;
                output.replacing = true;
                return result;
            }
            if (result != -dos::kFileExists) break;
        }
        // A file that is there but cannot be replaced is never written in
        // place: that is what a failure part-way would cost.  Anything else
        // (no such file, a directory, a missing path) is for create to
        // answer as it always has.
        const int attributes = dos::get_attributes(path);
        if (attributes >= 0 && (attributes & dos::kDirectory) == 0) return result;
    }
    const int handle = dos::create(path, 0);
    if (handle < 0) return handle;
    dos::mark_unfinished(handle);
    output.handle = handle;
    return handle;
}

int finish_output(OutputFile& output) {
    const int handle = output.handle;
    output.handle = 0;
    if (!output.replacing) return dos::close(handle) < 0 ? -dos::last_error() : 0;
    if (const int result = dos::commit_replace(handle); result < 0) {
        dos::abandon_replace(handle);
        return result;
    }
    return 0;
}

void drop_output(OutputFile& output) {
    const int handle = output.handle;
    output.handle = 0;
    if (handle == 0) return;
    if (output.replacing) {
        dos::abandon_replace(handle);
    } else {
        dos::abandon(handle);
    }
}

}  // namespace filecaddy
