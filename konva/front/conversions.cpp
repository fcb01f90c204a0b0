// conversions.cpp -- one conversion of Menu One from the command line: the
// formats and the options of the pair checked as the menu checks them, then
// the converter of the conversion table run on the two files.
#include <cstring>

#include "konva/convert/engine/conversion_table.h"
#include "konva/convert/engine/engine.h"
#include "konva/front/front.h"
#include "platform/dos.h"
#include "platform/host.h"

namespace konva::front {
namespace {

Format format_named(const char* text, bool as_source) {
    if (text == nullptr || std::strlen(text) != 1) return Format::kNone;
    return format_of_key(static_cast<uint8_t>(text[0]), as_source);
}

}  // namespace

int run_conversion(const Arguments& args) {
    Format source = format_named(args.from, true);
    if (source == Format::kNone) return usage_error("not a source format: %s", args.from);
    Format target = Format::kNone;
    if (source == Format::kReduceSpaces) {
        if (args.to != nullptr) return usage_error("%s", "--from P takes no --to");
    } else {
        if (args.to == nullptr) return usage_error("%s", "--to is missing");
        target = format_named(args.to, false);
        if (target == Format::kNone) return usage_error("not a target format: %s", args.to);
    }
    const Conversion& conversion = source == Format::kReduceSpaces ? reduce_spaces_conversion()
                                                                   : conversion_for(source, target);
    ConvertOptions options;
    if (args.dot != nullptr) {
        if (conversion.question != PairQuestion::kDotCommands) {
            return usage_error("%s", "--dot is for WordStar to ASCII only");
        }
        bool remove = std::strcmp(args.dot, "delete") == 0;
        if (!remove && std::strcmp(args.dot, "preserve") != 0) {
            return usage_error("--dot takes delete or preserve, not %s", args.dot);
        }
        options.delete_dot_commands = remove;
    }
    if (args.tab != nullptr) {
        if (conversion.question != PairQuestion::kTabWidth) {
            return usage_error("%s", "--tab is for WordStar to Xywrite only");
        }
        int width = 0;
        // As the menu asks it: a width of 0 would make no tab stops at all.
        if (!parse_number(args.tab, 1, 9, width)) {
            return usage_error("--tab takes 1 to 9, not %s", args.tab);
        }
        options.tab_width = static_cast<uint8_t>(width);
    }
    if (args.file_count != 2) return usage_error("%s", "SOURCE and TARGET are needed");
    if (conversion.kind == PairKind::kSame) {
        say("konva: %s\n", kSame);
        return kExitRefused;
    }
    if (conversion.kind == PairKind::kNotAvailable) {
        say("konva: %s\n", kNotAvailable);
        return kExitRefused;
    }
    if (int status = open_files(args.files[0], args.files[1]); status != 0) return status;
    // A WordStar 2000 reader moves back over the header it has read, and a
    // Multimate writer back to the blocks it links: a pipe cannot do either.
    const char* unseekable = nullptr;
    if (source == Format::kWs2000 && !can_seek(state.source_handle)) {
        unseekable = "a WordStar 2000 source must be a file, not a pipe";
    } else if (target == Format::kMultimate && !can_seek(state.target_handle)) {
        unseekable = "a Multimate target must be a file, not a pipe";
    }
    if (unseekable != nullptr) {
        dos::close(state.source_handle);
        if (state.target_is_file) {
            dos::host_drop_output(state.target_handle);
        } else {
            dos::close(state.target_handle);
        }
        say("konva: %s\n", unseekable);
        return kExitRefused;
    }
    options.target_name = document_name(args.files[1]);
    watch_source();
    int status = kExitDone;
    switch (conversion.converter(state.source_handle, state.target_handle, options)) {
        case ConvertResult::kDone:
            break;
        case ConvertResult::kTargetFull:
            say("konva: %s\n", kDocumentFull);
            status = kExitRefused;
            break;
        case ConvertResult::kWriteFailed:
            report_failed_write();
            status = kExitWriteFailed;
            break;
        case ConvertResult::kReadFailed:
            say("%s\n", kCannotRead);
            // Only a part of the source: the target goes.
            dos::host_drop_output(state.target_handle);
            return kExitRefused;
    }
    return settle_target(status, args.files[1]);
}

}  // namespace konva::front
