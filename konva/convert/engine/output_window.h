// output_window.h -- room in the engine's output block that a converter
// fills through a pointer of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace konva {

// A window of room in the output that a converter fills through a pointer
// of its own while it scans one block, committed when the window ends: the
// engine's sink is called once every few thousand bytes instead of once for
// every code.  An output of short blocks of its own (the Multimate
// document) lends the room of its open block instead; to any other output
// the bytes go straight through.
template <class Out>
class OutputWindow {
  public:
    static constexpr bool kDirect = requires(Out & o, uint8_t* at) {
        o.reserve(size_t{1});
        o.commit(at);
    };
    static constexpr bool kLends = requires(Out & o, size_t* count) {
        o.room(count);
        o.advance(size_t{1});
    };

    explicit OutputWindow(Out& out) : out_(out) {
        if constexpr (kDirect) {
            at_ = out_.reserve(kWindowBytes);
            end_ = at_ + kWindowBytes;
        }
    }
    ~OutputWindow() {
        if constexpr (kDirect) out_.commit(at_);
    }
    OutputWindow(const OutputWindow&) = delete;
    OutputWindow& operator=(const OutputWindow&) = delete;

    void put(uint8_t b) {
        if constexpr (kDirect) {
            if (at_ == end_) renew();
            *at_++ = b;
        } else {
            out_.put(b);
        }
    }
    void put(const uint8_t* bytes, size_t count) {
        if constexpr (kDirect) {
            if (static_cast<size_t>(end_ - at_) < count) {
                if (count > kWindowBytes / 2) {
                    out_.commit(at_);
                    out_.put(bytes, count);
                    at_ = out_.reserve(kWindowBytes);
                    end_ = at_ + kWindowBytes;
                    return;
                }
                renew();
            }
            std::memcpy(at_, bytes, count);
            at_ += count;
        } else {
            out_.put(bytes, count);
        }
    }

    // Room for bytes to be stored through the pointer, then `advance` by
    // what was stored: asked for `*count` bytes (at most kMostRoom), it sets
    // `*count` to the room there is, at least one byte.
    static constexpr size_t kMostRoom = 2048;
    uint8_t* room(size_t* count) {
        if constexpr (kDirect) {
            if (static_cast<size_t>(end_ - at_) < *count) renew();
            return at_;
        } else if constexpr (kLends) {
            size_t lent = 0;
            uint8_t* at = out_.room(&lent);
            if (lent < *count) *count = lent;
            return at;
        } else {
            return staging_;
        }
    }
    void advance(size_t count) {
        if constexpr (kDirect) {
            at_ += count;
        } else if constexpr (kLends) {
            out_.advance(count);
        } else {
            out_.put(staging_, count);
        }
    }

  private:
    static constexpr size_t kWindowBytes = 8192;

    void renew() {
        out_.commit(at_);
        at_ = out_.reserve(kWindowBytes);
        end_ = at_ + kWindowBytes;
    }

    Out& out_;
    uint8_t* at_ = nullptr;
    uint8_t* end_ = nullptr;
    uint8_t staging_[kDirect || kLends ? 1 : kMostRoom];
};

}  // namespace konva
