// byte_operations.cpp -- one operation of Menu Two from the command line:
// AND, OR, XOR, NOT, the rotations or replace over the whole source, with
// the operand options checked first.
#include <cstring>

#include "konva/bytes/byte_ops.h"
#include "konva/bytes/byte_sequence_file.h"
#include "konva/bytes/replace.h"
#include "konva/front/front.h"
#include "platform/dos.h"
#include "platform/host.h"

namespace konva::front {
namespace {

struct OperationEntry {
    const char* name;
    ByteOp op;
    // When set, `op` plays no part in the work: run_operation goes to run_replace, and the kNot in
    // that row of the table only fills the field.
    bool replace;
};

constexpr OperationEntry kOperations[] = {
    {"and", ByteOp::kAnd, false},    {"or", ByteOp::kOr, false},   {"xor", ByteOp::kXor, false},
    {"not", ByteOp::kNot, false},    {"rol", ByteOp::kRol, false}, {"ror", ByteOp::kRor, false},
    {"replace", ByteOp::kNot, true},
};

// The block of the byte operations, as large as the menus use.
struct OperationBlock {
    alignas(4096) uint8_t bytes[kByteOperationUnitBytes];
};
// Both kinds of operation work in this one static block, which keeps it off the stack. Two
// operations running at once would overwrite each other's data.
OperationBlock operation_block;

// The context pointer is unused, as the handle comes from the front's `state`; open_files must
// have succeeded before this is called. The result of dos::read is passed on unchanged.
int32_t read_source(void*, uint8_t* into, uint32_t count) {
    return dos::read(state.source_handle, into, count);
}

int32_t write_target(void*, const uint8_t* bytes, uint32_t count) {
    return dos::write(state.target_handle, bytes, count);
}

// The operand options of one byte operation into the front's state: 0 or
// the exit status.
int read_operand(const OperationEntry& entry, const Arguments& args, uint8_t& operand) {
    bool takes_value =
        entry.op == ByteOp::kAnd || entry.op == ByteOp::kOr || entry.op == ByteOp::kXor;
    bool takes_count = entry.op == ByteOp::kRol || entry.op == ByteOp::kRor;
    if (entry.replace) takes_value = takes_count = false;
    // Comparing "given" with "wanted" catches both mistakes in one test: `and` without --value is
    // told it is needed, `not` with --value that it is for and, or and xor only.
    if ((args.value != nullptr) != takes_value) {
        return usage_error("--value is %s", takes_value ? "needed" : "for and, or and xor only");
    }
    if ((args.count != nullptr) != takes_count) {
        return usage_error("--count is %s", takes_count ? "needed" : "for rol and ror only");
    }
    bool any_sequence = args.old_hex != nullptr || args.old_file != nullptr ||
                        args.new_hex != nullptr || args.new_file != nullptr;
    if (!entry.replace && any_sequence) {
        return usage_error("%s", "--old and --new are for replace only");
    }
    if (takes_value && !parse_hex_byte(args.value, operand)) {
        return usage_error("--value takes a hex byte, not %s", args.value);
    }
    int rotation = 0;
    if (takes_count) {
        // A rotation by 0 or 8 would give back the same byte, so the range stops at 1 and 7. For
        // `not` neither option is read and the operand keeps the caller's 0.
        if (!parse_number(args.count, 1, 7, rotation)) {
            return usage_error("--count takes 1 to 7, not %s", args.count);
        }
        operand = static_cast<uint8_t>(rotation);
    }
    if (!entry.replace) return 0;
    // Two equal answers mean both options or neither, and either is refused.
    if ((args.old_hex != nullptr) == (args.old_file != nullptr)) {
        return usage_error("%s", "replace needs one of --old and --old-file");
    }
    // Only the pair is refused here. With neither option given, state.new_values is left as it
    // stands.
    if (args.new_hex != nullptr && args.new_file != nullptr) {
        return usage_error("%s", "--new and --new-file together");
    }
    if (args.old_hex != nullptr && !parse_hex_sequence(args.old_hex, state.old_values)) {
        return usage_error("--old takes 1 to 30 hex bytes, not %s", args.old_hex);
    }
    if (args.new_hex != nullptr && !parse_hex_sequence(args.new_hex, state.new_values)) {
        return usage_error("--new takes 0 to 30 hex bytes, not %s", args.new_hex);
    }
    // A sequence file that cannot be used ends with kExitRefused, while a malformed option on the
    // command line is a usage error.
    if (args.old_file != nullptr && !read_sequence_option(args.old_file, state.old_values)) {
        return kExitRefused;
    }
    if (args.new_file != nullptr && !read_sequence_option(args.new_file, state.new_values)) {
        return kExitRefused;
    }
    // Tested after both ways of filling the sequence, so that an empty one from a file is caught
    // too; there would be nothing to look for.
    if (state.old_values.length == 0) {
        say("konva: %s\n", "the old sequence is empty");
        return kExitRefused;
    }
    return 0;
}

}  // namespace

int run_operation(const Arguments& args) {
    const OperationEntry* entry = nullptr;
    for (const OperationEntry& candidate : kOperations) {
        // strcmp needs a real string, so args.op must not be null. The match is exact and
        // case-sensitive: "AND" is unknown.
        if (std::strcmp(args.op, candidate.name) == 0) entry = &candidate;
    }
    if (entry == nullptr) return usage_error("unknown operation %s", args.op);
    uint8_t operand = 0;
    // Options and the number of files are checked before open_files, so a mistake in them ends the
    // run with neither file opened.
    if (int status = read_operand(*entry, args, operand); status != 0) return status;
    if (args.file_count != 2) return usage_error("%s", "SOURCE and TARGET are needed");
    if (int status = open_files(args.files[0], args.files[1]); status != 0) return status;
    watch_source();
    const ByteSource source{read_source, nullptr};
    const ByteSink sink{write_target, nullptr};
    StreamResult result;
    if (entry->replace) {
        result = run_replace(sequence_bytes(state.old_values), state.old_values.length,
                             sequence_bytes(state.new_values), state.new_values.length, source,
                             sink, operation_block.bytes, kByteOperationUnitBytes);
    } else {
        result = run_byte_operation(make_byte_operation(entry->op, operand), source, sink,
                                    operation_block.bytes, kByteOperationUnitBytes);
    }
    // The source is closed whatever the result; the target's handle stays open for the cases
    // below, which settle or drop it.
    dos::close(state.source_handle);
    switch (result) {
        case StreamResult::kDone:
            return settle_target(kExitDone, args.files[1]);
        case StreamResult::kWriteFailed:
            // The failure is reported first, and the target is still settled, with the
            // write-failed status in place of kExitDone.
            report_failed_write(args.files[1]);
            return settle_target(kExitWriteFailed, args.files[1]);
        case StreamResult::kReadFailed:
            say("%s\n", kCannotRead);
            // After a failed read the output is incomplete, so it is dropped instead of settled.
            dos::host_drop_output(state.target_handle);
            return kExitRefused;
    }
    // Reached only if the result is none of the three values handled above.
    return kExitRefused;
}

}  // namespace konva::front
