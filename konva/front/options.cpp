// options.cpp -- the arguments of KONVA's command-line front read with
// getopt_long: --name VALUE, --name=VALUE and any unique abbreviation of a
// name; files among the options in the order given, and after "--" only
// files.  The messages are the front's own.
#include <getopt.h>

#include <cstring>
#include <iterator>

#include "konva/front/front.h"

namespace konva::front {
namespace {

// The options with their values in `Arguments`; getopt_long gives back the
// index in this table (past the two without a value).
struct ValueOption {
    const char* name;
    const char* Arguments::*value;
};

constexpr ValueOption kValueOptions[] = {
    {"from", &Arguments::from},
    {"to", &Arguments::to},
    {"dot", &Arguments::dot},
    {"tab", &Arguments::tab},
    {"op", &Arguments::op},
    {"value", &Arguments::value},
    {"count", &Arguments::count},
    {"old", &Arguments::old_hex},
    {"old-file", &Arguments::old_file},
    {"new", &Arguments::new_hex},
    {"new-file", &Arguments::new_file},
};
constexpr int kValueOptionCount = static_cast<int>(std::size(kValueOptions));

enum : int { kHelp = kValueOptionCount, kVersion, kForce, kKeepLines };

struct LongOptions {
    option table[kValueOptionCount + 6];
    constexpr LongOptions() : table{} {
        for (int i = 0; i < kValueOptionCount; ++i) {
            table[i] = {kValueOptions[i].name, required_argument, nullptr, i};
        }
        table[kHelp] = {"help", no_argument, nullptr, kHelp};
        table[kVersion] = {"version", no_argument, nullptr, kVersion};
        table[kForce] = {"force", no_argument, nullptr, kForce};
        table[kKeepLines] = {"keep-lines", no_argument, nullptr, kKeepLines};
        // The long form of -o, as FILECADDY's front has it.
        table[kKeepLines + 1] = {"output", required_argument, nullptr, 'o'};
        table[kKeepLines + 2] = {nullptr, 0, nullptr, 0};
    }
};
constexpr LongOptions kLongOptions;

// '+': stop at the first file rather than move the files behind the options;
// ':': a missing value comes back as ':', not as an unknown option; -o DIR,
// the directory of the targets of many sources.
constexpr char kShortOptions[] = "+:o:";

}  // namespace

int parse_arguments(int argument_count, char** arguments, Arguments& args) {
    opterr = 0;
    optind = 0;  // getopt_long starts afresh on these arguments
    for (;;) {
        const int at = optind == 0 ? 1 : optind;  // the argument being read
        const int found =
            getopt_long(argument_count, arguments, kShortOptions, kLongOptions.table, nullptr);
        if (found == -1) {
            if (optind >= argument_count) return 0;
            // After "--" (which getopt_long has passed over) every argument is
            // a file, and getopt_long is not asked again; otherwise one file
            // stands among the options.
            const bool options_end = optind > at && std::strcmp(arguments[optind - 1], "--") == 0;
            const int last = options_end ? argument_count : optind + 1;
            for (; optind < last; ++optind) {
                args.files.push_back(arguments[optind]);
                ++args.file_count;
            }
            if (options_end) return 0;
            continue;
        }
        if (found == '?') return usage_error("unknown option %s", arguments[at]);
        if (found == ':') {
            if (optopt == 'o') return usage_error("%s", "-o needs a directory");
            return usage_error("--%s needs a value", kLongOptions.table[optopt].name);
        }
        if (found == kHelp) {
            args.help = true;
        } else if (found == kVersion) {
            args.version = true;
        } else if (found == kForce) {
            args.force = true;
        } else if (found == kKeepLines) {
            args.keep_lines = true;
        } else if (found == 'o') {
            if (args.output_dir != nullptr) return usage_error("%s", "-o given twice");
            args.output_dir = optarg;
        } else {
            const ValueOption& entry = kValueOptions[found];
            if (args.*(entry.value) != nullptr) return usage_error("--%s given twice", entry.name);
            args.*(entry.value) = optarg;
        }
    }
}

}  // namespace konva::front
