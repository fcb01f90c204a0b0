// reader_fuzz_check.h -- what the fuzz targets of the WordStar 2000 and
// Xywrite readers check for one input, and what the test of their seeds and
// of every input that once failed checks again.
//
// The input is a source file.  Every reader of its format converts it as the
// program does, through the engine between two files of a temporary drive,
// and
//  - the conversion ends as done (a Multimate document also as full), with
//    both files closed;
//  - the target holds what the same byte rules give for the source fed in
//    pieces cut at places drawn from the input: nothing that the rules keep
//    from one piece to the next is lost, and the sixteen-byte runs give what
//    single bytes give;
//  - a Multimate document is a whole one: a number of blocks, a page count
//    that is the number of entries of its page table, the last entry the
//    last block, and a block map that agrees with the pages.
// A failure comes back in words (an empty text when all is well).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "konva/convert/engine/converters.h"
#include "konva/convert/multimate/multimate_layout.h"
#include "konva/convert/ws2000/ws2000_format.h"
#include "konva/convert/ws2000/ws2000_reader_rules.h"
#include "konva/convert/ws2000/ws2000_source.h"
#include "konva/convert/xywrite/xywrite_rules.h"
#include "konva/testing/memory_out.h"
#include "platform/dos.h"
#include "tests/support/fuzz_support.h"

namespace konva::fuzz {

using test_support::InputRandom;

struct FileConversion {
    ConvertResult result = ConvertResult::kWriteFailed;
    std::string target;
    bool closed = false;  // neither handle could be closed again afterwards
};

// `source` converted from C:SOURCE to C:TARGET.DOC as the program does.
inline FileConversion convert_through_files(Converter converter, const std::string& source) {
    FileConversion run;
    dos::delete_file("C:\\TARGET.DOC");
    if (!test_support::write_dos_file("C:\\SOURCE", source)) return run;
    const int source_handle = dos::open("C:\\SOURCE", dos::kReadOnlyAccess);
    const int target_handle = dos::create("C:\\TARGET.DOC", 0);
    if (source_handle < 0 || target_handle < 0) return run;
    ConvertOptions options;
    options.target_name = "TARGET.DOC";
    run.result = converter(source_handle, target_handle, options);
    run.closed = dos::close(source_handle) < 0 && dos::close(target_handle) < 0;
    run.target = test_support::read_dos_file("C:\\TARGET.DOC");
    return run;
}

// The read units of `text` as the engine hands them to the rules: `first`
// bytes, then 19999 at a time, each cut at its first NUL.
inline std::vector<std::string> read_units(const std::string& text, size_t first) {
    std::vector<std::string> units;
    for (size_t at = 0, asked = first; at < text.size(); at += asked, asked = kReadUnitBytes) {
        std::string unit = text.substr(at, asked);
        units.push_back(unit.substr(0, unit.find('\0')));
    }
    return units;
}

// Feeds `unit` to `rules` in pieces; false once the rules say the source
// ended (an end-of-file byte).
template <class Rules, class Out>
bool feed_in_pieces(Rules& rules, const std::string& unit, InputRandom& cuts, Out& out) {
    const auto* p = reinterpret_cast<const uint8_t*>(unit.data());
    const uint8_t* end = p + unit.size();
    while (p < end) {
        const size_t piece = std::min<size_t>(1 + cuts.below(64), static_cast<size_t>(end - p));
        if constexpr (std::is_same_v<decltype(rules.feed(p, p + piece, out)), bool>) {
            if (!rules.feed(p, p + piece, out)) return false;
        } else {
            rules.feed(p, p + piece, out);
        }
        p += piece;
    }
    return true;
}

// What `rules` write for the units of `text`, fed in pieces.  With
// `whole_start`, the first piece of the first unit is as long as it gives.
template <class Rules>
std::string expected_text(Rules rules, const std::string& text, InputRandom cuts, bool eof_mark,
                          size_t (*whole_start)(const std::string& unit) = nullptr) {
    testing::MemoryOut out;
    std::vector<std::string> units = read_units(text, kReadUnitBytes);
    if (whole_start != nullptr && !units.empty()) {
        const size_t start = whole_start(units[0]);
        const auto* p = reinterpret_cast<const uint8_t*>(units[0].data());
        rules.feed(p, p + start, out);
        units[0].erase(0, start);
    }
    for (const std::string& unit : units) {
        if (!feed_in_pieces(rules, unit, cuts, out)) break;
    }
    if (eof_mark) out.put(kEndOfFileMark);
    return out.bytes;
}

// The ASCII reader looks for the end of the header in the first block it is
// given, and the engine gives it the whole first read unit: its first piece
// reaches to where the text starts, after the 'v' code and the format line
// that may follow it.
inline size_t ascii_text_start(const std::string& unit) {
    const size_t marker = unit.find("v\x7F");
    if (marker == std::string::npos) return 0;
    const size_t start = marker + 2;
    if (unit.compare(start, 2, "\x7F[") == 0) {
        const size_t bracket = unit.find('[', start + 2);
        if (bracket != std::string::npos) return std::min(bracket + 2, unit.size());
    }
    return start;
}

// Where the first difference is, for the failure message.
inline std::string difference(const char* what, const std::string& got,
                              const std::string& expected) {
    if (got == expected) return "";
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    return std::string(what) + ": target of " + std::to_string(got.size()) + " bytes, " +
           std::to_string(expected.size()) + " expected, first difference at " + std::to_string(at);
}

inline std::string check_ended(const char* what, const FileConversion& run, bool may_be_full) {
    if (!run.closed) return std::string(what) + ": a file was left open";
    if (run.result == ConvertResult::kDone) return "";
    if (run.result == ConvertResult::kTargetFull && may_be_full) return "";
    return std::string(what) + ": the conversion did not end as done";
}

// The consistency of a Multimate document, whatever its text.
inline std::string check_document(const std::string& file) {
    using namespace multimate;
    if (file.size() % kBlockBytes != 0 || file.size() < kFirstDataBlock * kBlockBytes) {
        return "Multimate: not a whole number of blocks";
    }
    const int last_block = static_cast<int>(file.size() / kBlockBytes);
    auto byte = [&](size_t offset) { return static_cast<uint8_t>(file[offset]); };
    std::vector<int> pages;
    for (int p = 0; p < kMaxPages && byte(kPageTableOffset + p) != 0; ++p)
        pages.push_back(byte(kPageTableOffset + p));
    if (static_cast<size_t>(byte(kPageCountOffset)) != pages.size()) {
        return "Multimate: the page count is not the number of pages in the table";
    }
    if (pages.empty() || pages.back() != last_block) {
        return "Multimate: the last page does not end at the last block";
    }
    for (size_t p = 1; p < pages.size(); ++p) {
        if (pages[p] <= pages[p - 1]) return "Multimate: the page table goes backwards";
    }
    for (int n = 1; n <= kLastBlock; ++n) {
        bool ends_page = n <= 2;
        for (int page : pages)
            ends_page = ends_page || page == n;
        const int expected = n > last_block ? 0 : ends_page ? 1 : n;
        if (byte(kBlockMapOffset + n - 1) != expected) {
            return "Multimate: the block map disagrees at block " + std::to_string(n);
        }
    }
    return "";
}

// What the Multimate writer gives for a WordStar 2000 source, worked out on
// memory: the text after the header in read units of 1280 bytes, then
// 19999, each unit ending a page, nothing more read once the document is
// full.
inline std::string expected_document(const std::string& text, InputRandom cuts, bool* full) {
    testing::MemoryOut out;
    multimate::Document<testing::MemoryOut> document;
    document.start("TARGET.DOC", multimate::kWs2000BlocksPerPage, out);
    ws2000::ToMultimate rules;
    rules.reset();
    for (const std::string& unit : read_units(text, 1280)) {
        feed_in_pieces(rules, unit, cuts, document);
        document.end_read_unit();
        if (document.full()) break;
    }
    document.finish();
    *full = document.full();
    return out.bytes;
}

inline std::string check_ws2000_readers(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    const InputRandom cuts(data, size);
    // The readers that pass over the header start where it ends.
    const size_t header = ws2000::text_offset(data, std::min<size_t>(size, ws2000::kHeaderBytes));
    const std::string text = header < size ? source.substr(header) : "";

    struct Reader {
        const char* name;
        Converter converter;
        std::string expected;
    };
    ws2000::ToAscii to_ascii;
    to_ascii.reset(true);
    const Reader readers[] = {
        {"ws2000_to_wordstar", ws2000_to_wordstar,
         expected_text(ws2000::ToWordStar{}, text, cuts, false)},
        {"ws2000_to_ascii", ws2000_to_ascii,
         expected_text(to_ascii, source, cuts, false, ascii_text_start)},
        {"ws2000_to_xywrite", ws2000_to_xywrite,
         expected_text(ws2000::ToXywrite{}, text, cuts, true)},
    };
    for (const Reader& r : readers) {
        const FileConversion run = convert_through_files(r.converter, source);
        std::string failure = check_ended(r.name, run, false);
        if (failure.empty()) failure = difference(r.name, run.target, r.expected);
        if (!failure.empty()) return failure;
    }

    const FileConversion run = convert_through_files(ws2000_to_multimate, source);
    bool full = false;
    const std::string expected = expected_document(text, cuts, &full);
    std::string failure = check_ended("ws2000_to_multimate", run, true);
    if (failure.empty() && (run.result == ConvertResult::kTargetFull) != full) {
        failure = "ws2000_to_multimate: a full document not reported, or one reported wrongly";
    }
    if (failure.empty()) failure = difference("ws2000_to_multimate", run.target, expected);
    if (failure.empty()) failure = check_document(run.target);
    return failure;
}

inline std::string check_xywrite_readers(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    const InputRandom cuts(data, size);
    struct Reader {
        const char* name;
        Converter converter;
        std::string expected;
    };
    const Reader readers[] = {
        {"xywrite_to_wordstar", xywrite_to_wordstar,
         expected_text(xywrite::XywriteToWordStar{}, source, cuts, false)},
        {"xywrite_to_ascii", xywrite_to_ascii,
         expected_text(xywrite::XywriteToAscii{}, source, cuts, true)},
    };
    for (const Reader& r : readers) {
        const FileConversion run = convert_through_files(r.converter, source);
        std::string failure = check_ended(r.name, run, false);
        if (failure.empty()) failure = difference(r.name, run.target, r.expected);
        if (!failure.empty()) return failure;
    }
    return "";
}

}  // namespace konva::fuzz
