// byte_ops_test_io.h -- memory stand-ins for the source and target files of
// Menu Two's passes, and replace written plainly, for the tests and the fuzz
// target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "konva/bytes/byte_ops.h"

namespace konva::testing_io {

// Gives the bytes of `data`, at most `limit` a read.
struct MemorySource {
    std::string data;
    size_t limit = SIZE_MAX;
    size_t position = 0;

    static int32_t read(void* context, uint8_t* into, uint32_t count) {
        auto* self = static_cast<MemorySource*>(context);
        const size_t n = std::min({size_t{count}, self->limit, self->data.size() - self->position});
        std::copy_n(self->data.data() + self->position, n, into);
        self->position += n;
        return static_cast<int32_t>(n);
    }
    ByteSource source() { return {read, this}; }
};

// Takes at most `room` bytes in all, like a disk that fills up.
struct MemorySink {
    std::string data;
    size_t room = SIZE_MAX;
    int writes = 0;

    static int32_t write(void* context, const uint8_t* bytes, uint32_t count) {
        auto* self = static_cast<MemorySink*>(context);
        ++self->writes;
        const size_t n = std::min<size_t>(count, self->room - self->data.size());
        self->data.append(reinterpret_cast<const char*>(bytes), n);
        return static_cast<int32_t>(n);
    }
    ByteSink sink() { return {write, this}; }
};

// The rule written as plainly as it reads: at each position, the old
// sequence if it is there, else one byte.
inline std::string replace_reference(const std::string& source, const std::string& old_seq,
                                     const std::string& new_seq) {
    if (old_seq.empty()) return source;
    std::string out;
    size_t i = 0;
    while (i < source.size()) {
        if (source.compare(i, old_seq.size(), old_seq) == 0) {
            out += new_seq;
            i += old_seq.size();
        } else {
            out += source[i++];
        }
    }
    return out;
}

}  // namespace konva::testing_io
