// conversions.cpp -- one conversion of Menu One from the command line, or
// many into a directory: the formats and the options of the pair checked as
// the menu checks them, then the converter of the conversion table run on
// the files; today's targets, and the pairs the table refuses, through the
// document readers and writers.
#include <cstring>
#include <set>
#include <string>

#include "konva/convert/engine/conversion_table.h"
#include "konva/convert/engine/engine.h"
#include "konva/document/convert_document.h"
#include "konva/document/source_detect.h"
#include "konva/front/front.h"
#include "platform/dos.h"
#include "platform/host.h"

namespace konva::front {
namespace {

Format format_named(const char* text, bool as_source) {
    if (text == nullptr || std::strlen(text) != 1) return Format::kNone;
    return format_of_key(static_cast<uint8_t>(text[0]), as_source);
}

// ---- what a pair of formats runs

// Today's targets, written by the document writers only.
struct TodayTarget {
    const char* name;
    document::Target target;
    const char* extension;
};
constexpr TodayTarget kTodayTargets[] = {
    {"text", document::Target::kText, ".txt"},
    {"html", document::Target::kHtml, ".html"},
    {"rtf", document::Target::kRtf, ".rtf"},
};

// The extension a target of -o is given.
const char* extension_of(Format target) {
    switch (target) {
        case Format::kWordStar:
            return ".ws";
        case Format::kAscii:
            return ".txt";
        case Format::kSidekick:
            return ".sk";
        case Format::kWs2000:
            return ".ws2";
        case Format::kMultimate:
            return ".doc";
        case Format::kXywrite:
            return ".xy";
        default:
            return "";
    }
}

enum class Route { kRefuse, kConverter, kCopy, kDocument };
struct RouteOf {
    Route route;
    Converter converter = nullptr;
    PairQuestion question = PairQuestion::kNone;
    document::Target target = document::Target::kText;
    const char* refusal = nullptr;
};

// How the pair runs: the table's converter, or the pairs the table refuses
// as the document readers and writers make them.  Sidekick is read as what
// the WordStar to Sidekick converter writes, which is WordStar: the
// WordStar converters serve it, and to WordStar it is copied.
RouteOf route_of(Format from, Format to) {
    if (from == Format::kReduceSpaces) {
        return {Route::kConverter, reduce_spaces_conversion().converter};
    }
    const Conversion& c = conversion_for(from, to);
    if (c.kind == PairKind::kConvert) return {Route::kConverter, c.converter, c.question};
    if (c.kind == PairKind::kSame) return {Route::kRefuse, nullptr, {}, {}, kSame};
    if (from == Format::kSidekick) {
        if (to == Format::kWordStar) return {Route::kCopy};
        const Conversion& w = conversion_for(Format::kWordStar, to);
        return {Route::kConverter, w.converter, w.question};
    }
    if (to == Format::kSidekick && from != Format::kMultimate) {
        return {Route::kDocument, nullptr, {}, document::Target::kSidekick};
    }
    if (from == Format::kXywrite && to == Format::kWs2000) {
        return {Route::kDocument, nullptr, {}, document::Target::kWs2000};
    }
    if (from == Format::kXywrite && to == Format::kMultimate) {
        return {Route::kDocument, nullptr, {}, document::Target::kMultimate};
    }
    return {Route::kRefuse, nullptr, {}, {}, kNotAvailable};
}

// What every conversion of the run does.
struct Plan {
    Format source = Format::kNone;  // kNone: recognised from each source
    Format target = Format::kNone;  // kNone for today's targets and P
    const TodayTarget* today = nullptr;
    const char* dot = nullptr;
    uint8_t tab_width = 5;
    bool tab_given = false;
    bool keep_lines = false;
};

// The format of a source file from its first bytes; kNone when it cannot
// be read (the conversion then says why).
Format detect_file(const char* path) {
    if (dos::host_kind(path) != dos::HostKind::kFile) return Format::kNone;
    const int handle = dos::host_open(path);
    if (handle < 0) return Format::kNone;
    static uint8_t head[document::kDetectBytes];
    uint32_t got = 0;
    while (got < sizeof head) {
        const int32_t part =
            dos::read(handle, head + got, static_cast<uint32_t>(sizeof head - got));
        if (part <= 0) break;
        got += static_cast<uint32_t>(part);
    }
    dos::close(handle);
    return document::detect_source(head, got);
}

// The source copied as it is.
ConvertResult copy_source(int source_handle, int target_handle) {
    static uint8_t block[65536];
    ConvertResult result = ConvertResult::kDone;
    for (;;) {
        const int32_t got = dos::read(source_handle, block, sizeof block);
        if (got < 0) result = ConvertResult::kReadFailed;
        if (got <= 0) break;
        if (dos::write(target_handle, block, static_cast<uint32_t>(got)) != got) {
            result = ConvertResult::kWriteFailed;
            break;
        }
    }
    dos::close(source_handle);
    dos::close(target_handle);
    return result;
}

const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// One conversion of `source` into `target`: 0 or the exit status (reported).
int convert_one(const Plan& plan, const char* source, const char* target, bool replace) {
    Format from = plan.source;
    if (from == Format::kNone && !is_standard(source)) {
        from = detect_file(source);
        if (from != Format::kNone)
            say("konva: %s: read as %s\n", visible(source), format_name(from));
    }
    RouteOf route{
        Route::kDocument, nullptr, {}, plan.today ? plan.today->target : document::Target::kText};
    if (plan.today == nullptr) {
        if (from == Format::kNone && plan.source == Format::kNone && is_standard(source)) {
            say("konva: %s\n", "--from auto reads a file, not a pipe, for this target");
            return kExitRefused;
        }
        route = route_of(from == Format::kNone ? Format::kAscii : from, plan.target);
    }
    if (route.route == Route::kRefuse) {
        say("konva: %s\n", route.refusal);
        return kExitRefused;
    }
    ConvertOptions options;
    options.tab_width = plan.tab_width;
    options.delete_dot_commands = plan.dot != nullptr && std::strcmp(plan.dot, "delete") == 0;
    if (int status = open_files(source, target, replace); status != 0) return status;
    // A WordStar 2000 converter moves back over the header it has read, and
    // a Multimate writer back to the blocks it links: a pipe cannot do either.
    const char* unseekable = nullptr;
    if (route.route == Route::kConverter && from == Format::kWs2000 &&
        !can_seek(state.source_handle)) {
        unseekable = "a WordStar 2000 source must be a file, not a pipe";
    } else if (plan.target == Format::kMultimate && !can_seek(state.target_handle)) {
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
    options.target_name = document_name(target);
    watch_source();
    ConvertResult result = ConvertResult::kDone;
    switch (route.route) {
        case Route::kConverter:
            result = route.converter(state.source_handle, state.target_handle, options);
            break;
        case Route::kCopy:
            result = copy_source(state.source_handle, state.target_handle);
            break;
        default: {
            document::DocumentJob job;
            job.source = from;
            job.target = route.target;
            job.flow.keep_dots = plan.dot != nullptr && std::strcmp(plan.dot, "preserve") == 0;
            job.flow.keep_lines = plan.keep_lines;
            job.title = is_standard(source) ? "standard input" : base_name(source);
            job.document_name = options.target_name;
            result = document::convert_document(job, state.source_handle, state.target_handle);
            if (from == Format::kNone) {
                say("konva: standard input: read as %s\n", format_name(job.source));
            }
            break;
        }
    }
    int status = kExitDone;
    switch (result) {
        case ConvertResult::kDone:
            break;
        case ConvertResult::kTargetFull:
            say("konva: %s\n", kDocumentFull);
            status = kExitRefused;
            break;
        case ConvertResult::kWriteFailed:
            report_failed_write(target);
            status = kExitWriteFailed;
            break;
        case ConvertResult::kReadFailed:
            say("%s\n", kCannotRead);
            // Only a part of the source: the target goes.
            if (state.target_is_file) dos::host_drop_output(state.target_handle);
            return kExitRefused;
    }
    return settle_target(status, target);
}

// The name of the target of `source` in `dir`: its own name with the
// target's extension in place of its last one.
std::string target_in(const char* dir, const char* source, const char* extension) {
    std::string name = base_name(source);
    const size_t dot = name.rfind('.');
    if (*extension != '\0' && dot != std::string::npos && dot > 0) name.erase(dot);
    name += extension;
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}

}  // namespace

bool converts_pair(Format source, Format target) {
    return route_of(source, target).route != Route::kRefuse;
}

int run_conversion(const Arguments& args) {
    Plan plan;
    const bool automatic = args.from != nullptr && std::strcmp(args.from, "auto") == 0;
    Format source = automatic ? Format::kNone : format_named(args.from, true);
    if (source == Format::kNone && !automatic) {
        return usage_error("not a source format: %s", args.from);
    }
    plan.source = source;
    if (source == Format::kReduceSpaces) {
        if (args.to != nullptr) return usage_error("%s", "--from P takes no --to");
    } else {
        if (args.to == nullptr) return usage_error("%s", "--to is missing");
        for (const TodayTarget& today : kTodayTargets) {
            if (std::strcmp(args.to, today.name) == 0) plan.today = &today;
        }
        if (plan.today == nullptr) {
            plan.target = format_named(args.to, false);
            if (plan.target == Format::kNone)
                return usage_error("not a target format: %s", args.to);
        }
    }
    // The questions of the pair, when the pair is known before the sources
    // are read: --dot and --tab are for the pairs that ask them.
    RouteOf route{Route::kDocument};
    if (plan.today != nullptr && source == Format::kMultimate) {
        route = {Route::kRefuse, nullptr, {}, {}, kNotAvailable};
    } else if (plan.today == nullptr && !automatic) {
        route = route_of(source, plan.target);
    }
    if (args.dot != nullptr) {
        if (plan.today == nullptr && !automatic && route.question != PairQuestion::kDotCommands) {
            return usage_error("%s", "--dot is for WordStar to ASCII, text, html and rtf only");
        }
        if (std::strcmp(args.dot, "delete") != 0 && std::strcmp(args.dot, "preserve") != 0) {
            return usage_error("--dot takes delete or preserve, not %s", args.dot);
        }
        plan.dot = args.dot;
    }
    if (args.tab != nullptr) {
        if (plan.today != nullptr || (!automatic && route.question != PairQuestion::kTabWidth)) {
            return usage_error("%s", "--tab is for WordStar to Xywrite only");
        }
        int width = 0;
        // As the menu asks it: a width of 0 would make no tab stops at all.
        if (!parse_number(args.tab, 1, 9, width)) {
            return usage_error("--tab takes 1 to 9, not %s", args.tab);
        }
        plan.tab_width = static_cast<uint8_t>(width);
    }
    if (args.keep_lines && plan.today == nullptr) {
        return usage_error("%s", "--keep-lines is for text, html and rtf only");
    }
    plan.keep_lines = args.keep_lines;
    if (args.output_dir == nullptr) {
        if (args.file_count != 2) return usage_error("%s", "SOURCE and TARGET are needed");
        if (route.route == Route::kRefuse) {
            say("konva: %s\n", route.refusal);
            return kExitRefused;
        }
        return convert_one(plan, args.files[0], args.files[1], args.force);
    }
    // Many sources, each into a target of its own name in the directory.
    if (args.file_count == 0) return usage_error("%s", "-o DIR needs SOURCE files");
    for (const char* file : args.files) {
        if (is_standard(file)) return usage_error("%s", "with -o every source is a file");
    }
    if (route.route == Route::kRefuse) {
        say("konva: %s\n", route.refusal);
        return kExitRefused;
    }
    const char* extension =
        plan.today != nullptr ? plan.today->extension : extension_of(plan.target);
    std::set<std::string> made;
    int status = kExitDone;
    for (const char* file : args.files) {
        const std::string target = target_in(args.output_dir, file, extension);
        int done;
        if (!made.insert(target).second) {
            say("%s %s\n", kMadeThisRun, visible(target.c_str()));
            done = kExitRefused;
        } else if (dos::host_same_file(file, target.c_str())) {
            say("%s %s\n", kOwnSource, visible(target.c_str()));
            done = kExitRefused;
        } else {
            done = convert_one(plan, file, target.c_str(), args.force);
        }
        if (done == kExitWriteFailed || (done != kExitDone && status == kExitDone)) status = done;
    }
    return status;
}

}  // namespace konva::front
