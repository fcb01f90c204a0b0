// devices.cpp -- the character devices PRN, LPT1, NUL and CON.
#include "platform/internal.h"

namespace dos::detail {
namespace {
class NullDevice : public Device {
  public:
    int32_t read(void*, uint32_t) override { return 0; }
    int32_t write(const void*, uint32_t count) override { return static_cast<int32_t>(count); }
};
}  // namespace

std::unique_ptr<Device> open_device(const char*) {
    return nullptr;
}

Device& standard_printer() {
    static NullDevice printer;
    return printer;
}
}  // namespace dos::detail
