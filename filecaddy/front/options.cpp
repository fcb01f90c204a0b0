// options.cpp -- the arguments of FILECADDY's command-line front read with
// getopt_long: --name VALUE, --name=VALUE, -o DIR and -oDIR, and any unique
// abbreviation of a name; files among the options in the order given, and
// after "--" only files.  The messages are the front's own.
#include <getopt.h>

#include <cstring>

#include "filecaddy/front/front.h"

namespace filecaddy::front {
namespace {

enum : int {
    kSqueezeOption = 1,
    kUnsqueezeOption,
    kExpandOption,
    kLibraryOption,
    kForceOption,
    kHelpOption,
    kVersionOption,
    kSlotsOption,
    kOutputOption = 'o',
};

constexpr option kLongOptions[] = {
    {"squeeze", no_argument, nullptr, kSqueezeOption},
    {"unsqueeze", no_argument, nullptr, kUnsqueezeOption},
    {"expand", no_argument, nullptr, kExpandOption},
    {"lbr", required_argument, nullptr, kLibraryOption},
    {"output", required_argument, nullptr, kOutputOption},
    {"force", no_argument, nullptr, kForceOption},
    {"slots", required_argument, nullptr, kSlotsOption},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};

// '+': stop at the first file rather than move the files behind the options;
// ':': a missing value comes back as ':', not as an unknown option.
constexpr char kShortOptions[] = "+:o:";

constexpr const char kSlotsWanted[] = "--slots needs a number of slots from 1 to 256";

// The number of --slots, 1 to 256 and nothing after its digits; 0 for any
// other text.
int slots_from(const char* text) {
    int slots = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9' && slots <= 256; ++p)
        slots = slots * 10 + (*p - '0');
    return *p == '\0' && p != text && slots >= 1 && slots <= 256 ? slots : 0;
}

}  // namespace

int parse_arguments(int argument_count, char** arguments, Arguments& args) {
    // The words that are not options are gathered at the front of the
    // arguments: a word is never written ahead of the one being read.
    args.words = arguments + 1;
    args.word_count = 0;
    auto choose = [&](Work chosen, const char* option) {
        if (args.work != Work::kNone) {
            return usage_error("%s: one kind of work at a time", option);
        }
        args.work = chosen;
        return 0;
    };
    opterr = 0;
    optind = 0;  // getopt_long starts afresh on these arguments
    for (;;) {
        const int at = optind == 0 ? 1 : optind;  // the argument being read
        const int found =
            getopt_long(argument_count, arguments, kShortOptions, kLongOptions, nullptr);
        int status = 0;
        switch (found) {
            case -1: {
                if (optind >= argument_count) return 0;
                // After "--" (which getopt_long has passed over) every
                // argument is a word, and getopt_long is not asked again;
                // otherwise one word stands among the options.
                const bool options_end =
                    optind > at && std::strcmp(arguments[optind - 1], "--") == 0;
                const int last = options_end ? argument_count : optind + 1;
                for (; optind < last; ++optind) {
                    args.words[args.word_count++] = arguments[optind];
                }
                if (options_end) return 0;
                break;
            }
            case '?':
                return usage_error("unknown option %s", arguments[at]);
            case ':':
                if (optopt == kLibraryOption) return usage_error("%s", "--lbr needs an action");
                if (optopt == kSlotsOption) return usage_error("%s", kSlotsWanted);
                return usage_error("%s needs a directory", arguments[at]);
            case kSqueezeOption:
                status = choose(Work::kSqueeze, arguments[at]);
                break;
            case kUnsqueezeOption:
                status = choose(Work::kUnsqueeze, arguments[at]);
                break;
            case kExpandOption:
                // With --lbr, extract expands what it takes out; alone it is
                // the work of --unsqueeze.
                if (args.work == Work::kLibrary) {
                    args.options.expand = true;
                } else {
                    status = choose(Work::kUnsqueeze, arguments[at]);
                    args.expand_alone = status == 0;
                }
                break;
            case kLibraryOption:
                if (args.expand_alone) {
                    args.work = Work::kNone;
                    args.expand_alone = false;
                    args.options.expand = true;
                }
                status = choose(Work::kLibrary, "--lbr");
                args.action = optarg;
                break;
            case kOutputOption:
                if (args.options.output_dir != nullptr) {
                    return usage_error("%s", "-o given twice");
                }
                args.options.output_dir = optarg;
                break;
            case kForceOption:
                args.options.force = true;
                break;
            case kSlotsOption:
                args.options.slots = slots_from(optarg);
                if (args.options.slots == 0) return usage_error("%s", kSlotsWanted);
                break;
            case kHelpOption:
                args.help = true;
                break;
            case kVersionOption:
                args.version = true;
                break;
        }
        if (status != 0) return status;
    }
}

}  // namespace filecaddy::front
