// sequence_fuzz_check.h -- what the fuzz target of byte-sequence files
// checks for one input, and what the test of its seeds and of every input
// that once failed checks again.
//
// The input: one byte n, then a byte-sequence file of n mod 40 bytes (so
// that some are too large), one byte that chooses the new sequence, and the
// text the replace runs over.  The file is read as Menu Two reads it, from a
// temporary drive, and
//  - it is refused exactly when it is larger than 31 bytes or its count byte
//    is above 30, with the record left empty; otherwise the sequence is the
//    count byte's number of bytes that follow it, zeros where the file is
//    short;
//  - a sequence read is saved again as N + 1 bytes and reads back the same;
//  - replacing it in the text, read in units and pieces drawn from the
//    input, gives what the plain form of the rule gives.
// A failure comes back in words (an empty text when all is well).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "konva/bytes/byte_sequence_file.h"
#include "konva/bytes/replace.h"
#include "konva/testing/byte_ops_test_io.h"
#include "tests/support/fuzz_support.h"

namespace konva::fuzz {

inline std::string sequence_of(const SequenceRecord& record) {
    return std::string(record.text, record.length);
}

inline std::string check_sequence_file(const uint8_t* data, size_t size) {
    if (size == 0) return "";
    test_support::InputRandom random(data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string file = input.substr(1, data[0] % 40);
    const size_t rest = 1 + file.size();
    const uint8_t choice = rest < size ? data[rest] : 0;
    const std::string text = rest + 1 < size ? input.substr(rest + 1) : "";

    if (!test_support::write_dos_file("C:\\OLD.SEQ", file)) return "the file was not written";
    SequenceRecord record;
    const SequenceFileStatus status = read_sequence_file("C:\\OLD.SEQ", record);
    const uint8_t count = file.empty() ? 0 : static_cast<uint8_t>(file[0]);
    SequenceFileStatus expected = SequenceFileStatus::kOk;
    if (file.size() > kMaxSequenceFileBytes) {
        expected = SequenceFileStatus::kTooLarge;
    } else if (count > kMaxSequenceLength) {
        expected = SequenceFileStatus::kCountTooLarge;
    }
    if (status != expected)
        return "a file of " + std::to_string(file.size()) + " bytes read wrongly";
    if (status != SequenceFileStatus::kOk) {
        return record.length == 0 ? "" : "a refused file left a sequence behind";
    }
    std::string old_sequence = file.size() > 1 ? file.substr(1) : "";
    old_sequence.resize(count, '\0');
    if (sequence_of(record) != old_sequence) return "the sequence is not the file's";

    if (save_sequence_file("C:\\COPY.SEQ", record, "C:\\SOURCE", "C:\\TARGET") !=
        SequenceFileStatus::kOk) {
        return "the sequence was not saved";
    }
    if (test_support::read_dos_file("C:\\COPY.SEQ") != static_cast<char>(count) + old_sequence) {
        return "the saved file is not the count and the sequence";
    }
    SequenceRecord again;
    if (read_sequence_file("C:\\COPY.SEQ", again) != SequenceFileStatus::kOk ||
        sequence_of(again) != old_sequence) {
        return "the saved sequence does not read back";
    }

    // The new sequence: deleting, one byte, the old one reversed, or twice it
    // (as far as a sequence can be long).
    std::string new_sequence;
    switch (choice % 4) {
        case 1:
            new_sequence = "#";
            break;
        case 2:
            new_sequence.assign(old_sequence.rbegin(), old_sequence.rend());
            break;
        case 3:
            new_sequence = (old_sequence + old_sequence).substr(0, kMaxSequenceBytes);
            break;
    }
    testing_io::MemorySource source;
    source.data = text;
    source.limit = 1 + random.below(64);
    testing_io::MemorySink sink;
    const uint32_t unit = static_cast<uint32_t>(kMaxSequenceBytes + 1 + random.below(64));
    std::vector<uint8_t> block(unit);
    const auto* old_bytes = reinterpret_cast<const uint8_t*>(old_sequence.data());
    const auto* new_bytes = reinterpret_cast<const uint8_t*>(new_sequence.data());
    if (run_replace(old_bytes, old_sequence.size(), new_bytes, new_sequence.size(), source.source(),
                    sink.sink(), block.data(), unit) != StreamResult::kDone) {
        return "the replace did not end as done";
    }
    if (sink.data != testing_io::replace_reference(text, old_sequence, new_sequence)) {
        return "the replace gave other bytes than the rule";
    }
    return "";
}

}  // namespace konva::fuzz
