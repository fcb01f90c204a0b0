// files.cpp -- file handles: create, open, read, write, seek, close, delete, rename.
#include "platform/dos.h"
#include "platform/internal.h"

namespace dos {
namespace detail {
void close_all_files() {}
}  // namespace detail
int create(const char*, uint8_t) {
    return detail::fail(kPathNotFound);
}
int open(const char*, int) {
    return detail::fail(kFileNotFound);
}
int close(int) {
    return detail::fail(kInvalidHandle);
}
int32_t read(int, void*, uint32_t) {
    return detail::fail(kInvalidHandle);
}
int32_t write(int, const void*, uint32_t) {
    return detail::fail(kInvalidHandle);
}
int delete_file(const char*) {
    return detail::fail(kFileNotFound);
}
int64_t seek(int, int32_t, int) {
    return detail::fail(kInvalidHandle);
}
int rename(const char*, const char*) {
    return detail::fail(kFileNotFound);
}
}  // namespace dos
