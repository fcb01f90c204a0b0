// squeeze.cpp -- the Q command: squeeze, unsqueeze or reverse the
// file at the pointer or every tagged or untagged file, into an output
// directory.
//
// The codec works on the two halves of the work area; the files it reads and
// writes are held in the squeeze slots of the shared file slots while they
// are open, so that a critical error can close them.  An output over an
// existing file is written beside it and takes its place only when whole: a
// failure part-way leaves the old file as it was.
#include <cstring>

#include "filecaddy/codecs/expand.h"
#include "filecaddy/codecs/squeeze/encoder.h"
#include "filecaddy/codecs/squeeze/squeezed_name.h"
#include "filecaddy/commands/commands.h"
#include "filecaddy/core/console.h"
#include "filecaddy/core/file_table.h"
#include "filecaddy/core/output_file.h"
#include "filecaddy/core/program.h"
#include "filecaddy/core/tagging.h"
#include "platform/dos.h"

namespace filecaddy {
namespace {

using codecs::BlockReader;
using codecs::BlockWriter;

constexpr int kPrefixChars = 60;
// The prefix with its backslash, and a stored name of up to 63 characters.
constexpr size_t kOutputPathBytes = kPrefixChars + 1 + codecs::kUsableNameBytes;

constexpr int kFailed = -1;

struct SqueezeCommandState {
    // The output directory as typed, with a backslash appended.
    char prefix[kPrefixChars + 2];
    char output_path[kOutputPathBytes];
    // The logged directory and the file's name.
    char input_path[kCurrentDirBytes + 1 + kFileSpecBytes];
    char squeezed_name[squeeze::kSqueezedNameBytes];
    OutputFile output_file;  // the file in the output slot
    squeeze::EncoderState encoder;
    codecs::ExpandWork expand;
};
SqueezeCommandState squeeze_state;

// A squeeze slot seen as the codec's input or output.
class SlotInput final : public codecs::ByteInput {
  public:
    explicit SlotInput(const int& slot) : slot_(slot) {}
    int32_t read(uint8_t* buffer, uint32_t count) override {
        return dos::read(slot_, buffer, count);
    }
    bool rewind() override { return dos::seek(slot_, 0, dos::kFromStart) == 0; }

  private:
    const int& slot_;
};

class SlotOutput final : public codecs::ByteOutput {
  public:
    explicit SlotOutput(const int& slot) : slot_(slot) {}
    int32_t write(const uint8_t* buffer, uint32_t count) override {
        return dos::write(slot_, buffer, count);
    }

  private:
    const int& slot_;
};

codecs::Buffers work_buffers() {
    return {work_area->squeeze.input, work_area->squeeze.output};
}

void close_slot(int& slot) {
    if (slot == 0) return;
    dos::close(slot);
    slot = 0;
}

// Closes the input file.
void close_input() {
    close_slot(file_slots.squeeze_input);
}

// The whole output takes its name: false when it cannot.
bool finish_squeeze_output() {
    file_slots.squeeze_output = 0;
    return finish_output(squeeze_state.output_file) == 0;
}

// Opens `name` (a name of the list, at most 12 characters) of the logged
// directory into the input slot; false (after the recovery that reads the
// directory again) when it cannot be opened.
bool open_input(const char* name) {
    char* path = squeeze_state.input_path;
    const char* dir = directory.current_dir;
    size_t dir_length = std::strlen(dir);
    size_t name_length = std::strlen(name);
    bool separator = dir_length > 0 && dir[dir_length - 1] != '\\';
    std::memcpy(path, dir, dir_length);
    if (separator) path[dir_length] = '\\';
    std::memcpy(path + dir_length + separator, name, name_length);
    path[dir_length + separator + name_length] = '\0';

    int handle = dos::open(path, dos::kReadOnlyAccess);
    if (handle < 0) {
        diskette_changed();
        return false;
    }
    file_slots.squeeze_input = handle;
    return true;
}

// Whether the output path names the input file itself, which creating the
// output would empty before it is read.
bool output_is_input() {
    return dos::same_file(squeeze_state.input_path, squeeze_state.output_path);
}

// output_path = the prefix and `name`, cut to fit.
void set_output_path(const char* name) {
    char* out = squeeze_state.output_path;
    size_t prefix_length = std::strlen(squeeze_state.prefix);
    std::memcpy(out, squeeze_state.prefix, prefix_length);
    size_t name_length = std::strlen(name);
    if (name_length > kOutputPathBytes - 1 - prefix_length) {
        name_length = kOutputPathBytes - 1 - prefix_length;
    }
    std::memcpy(out + prefix_length, name, name_length);
    out[prefix_length + name_length] = '\0';
}

void show_progress(const char* text) {
    put_text(text);
}

// The output slot's file, cut short, goes (a file it was to replace stays
// as it was); the input is closed.
void abandon_both() {
    if (file_slots.squeeze_output != 0) {
        file_slots.squeeze_output = 0;
        drop_output(squeeze_state.output_file);
    }
    close_input();
}

// The encoder's failure: the output goes (when it was made), the whole
// command ends.
int squeeze_abort(const char* message) {
    show_alert(message);
    abandon_both();
    return kFailed;
}

// Opens the output file into the output slot, marked unfinished until it is
// whole: the handle, or the negative DOS error when it cannot be made.
int create_output() {
    const int handle = open_output(squeeze_state.output_path, squeeze_state.output_file);
    if (handle >= 0) file_slots.squeeze_output = handle;
    return handle;
}

constexpr const char* kCannotRead = "Cannot Read Source File.";

// Squeezes `name` of the logged directory into output_path.  -1 when the
// command must stop.
int squeeze_file(const char* name) {
    if (!open_input(name)) return kFailed;
    if (output_is_input()) {
        close_input();
        show_alert("Cannot Squeeze File Over Itself.");
        return 0;
    }
    if (create_output() < 0) return squeeze_abort("Create Or Write Error. Cannot Squeeze File.");

    const char* slash = std::strrchr(squeeze_state.output_path, '\\');
    put_format("\nSQ: %s  -->  %s, ", name,
               slash != nullptr ? slash + 1 : squeeze_state.output_path);
    SlotInput input(file_slots.squeeze_input);
    SlotOutput output(file_slots.squeeze_output);
    switch (squeeze::squeeze_stream(squeeze_state.encoder, input, output, name, work_buffers(),
                                    show_progress)) {
        case squeeze::SqueezeResult::kDone:
            close_input();
            if (!finish_squeeze_output()) {
                show_alert("Create Or Write Error. Cannot Squeeze File.");
                return kFailed;
            }
            return 0;
        case squeeze::SqueezeResult::kRewindFailed:
            // Nothing but an empty file was made: it goes, and the command
            // goes on with the next file.
            abandon_both();
            return 0;
        case squeeze::SqueezeResult::kWriteFailed:
            return squeeze_abort("Create Or Write Error. Cannot Squeeze File.");
        case squeeze::SqueezeResult::kReadFailed:
            return squeeze_abort(kCannotRead);
        case squeeze::SqueezeResult::kSourceChanged:
            return squeeze_abort("File Changed While Being Squeezed. Cannot Squeeze File.");
    }
    return kFailed;
}

// Unsqueezes `name` of the logged directory into the output directory under
// the name the file holds.  -1 when the command must stop.
int unsqueeze_file(const char* name) {
    if (!open_input(name)) return kFailed;
    codecs::ExpandWork& work = squeeze_state.expand;
    SlotInput input(file_slots.squeeze_input);
    BlockReader reader;
    reader.start(input, work_area->squeeze.input);
    codecs::HeaderStatus status = codecs::read_stream_header(work, reader);
    if (reader.failed) {
        close_input();
        show_alert(kCannotRead);
        return kFailed;
    }
    switch (status) {
        case codecs::HeaderStatus::kNotCompressed:
            show_alert_format("%s Is Not A Squeezed File.", name);
            close_input();
            return 0;
        case codecs::HeaderStatus::kNoUsableName:
            show_alert_format("%s Holds No Usable File Name.", name);
            close_input();
            return 0;
        case codecs::HeaderStatus::kBadHeader:
            show_alert("File Cannot Be Squeezed With This UTILITY. .");
            close_input();
            return 0;
        case codecs::HeaderStatus::kOk:
            break;
    }

    put_format("%s: %s  ->  %s", codecs::progress_word(work.header.format), name,
               work.header.output_name);
    set_output_path(work.header.output_name);
    if (output_is_input()) {
        close_input();
        show_alert("Cannot Unsqueeze File Over Itself.");
        return 0;
    }
    if (const int made = create_output(); made < 0) {
        // A file of that name that may not be replaced (read-only, or a link
        // that leads out of the drive) is named as such.
        const bool refused =
            made == -dos::kAccessDenied && dos::get_attributes(squeeze_state.output_path) >= 0;
        close_input();
        if (refused) {
            show_alert_format("%s Cannot Be Replaced. Cannot Unsqueeze File.",
                              squeeze_state.output_path);
        } else {
            show_alert("Directory Is Full. Cannot Unsqueeze File.");
        }
        return kFailed;
    }

    SlotOutput output(file_slots.squeeze_output);
    BlockWriter writer;
    writer.start(output, work_area->squeeze.output);
    codecs::ExpandResult result = codecs::expand_data(work, reader, writer);
    if (reader.failed) {
        show_alert(kCannotRead);
        abandon_both();
        return kFailed;
    }
    close_input();
    if (result.write_failed || !writer.flush()) {
        show_alert("Disk is Full.");
        if (squeeze_state.output_file.replacing) {
            // The file it was to replace is kept whole instead.
            abandon_both();
            put_format("%s Is Left As It Was.\n", squeeze_state.output_path);
        } else {
            // What was written stays, said to be only a part of the file.
            put_format("%s Holds Only The Part Of The File That Fitted.\n",
                       squeeze_state.output_path);
            finish_squeeze_output();
        }
        return kFailed;
    }
    if (!finish_squeeze_output()) {
        show_alert_format("%s Cannot Be Replaced. Cannot Unsqueeze File.",
                          squeeze_state.output_path);
        return kFailed;
    }
    if (!result.checksum_matches) {
        show_alert("There Was A CRC Error. The Unsqueezed File May Be Damaged.");
        return kFailed;
    }
    return 0;
}

// One file: its squeezed name, the operation Reverse comes to, and the work.
// -1 when the command must stop; any other value lets it go on.
int squeeze_target(const char* name, char operation) {
    char planned = squeeze::plan_squeeze_target(name, operation, squeeze_state.squeezed_name);
    if (planned == 0) {
        show_alert("File Is Already Squeezed Or The Filename Must Be Changed.");
        return 0;
    }
    set_output_path(squeeze_state.squeezed_name);
    return planned == 'S' ? squeeze_file(name) : unsqueeze_file(name);
}

struct Operation {
    char key;
    const char* verb;  // for the tagged-or-untagged question
};
constexpr Operation kOperations[] = {{'S', "SQUEEZE"}, {'U', "UNSQUEEZE"}, {'R', "REVERSE"}};

const Operation* operation_for(uint8_t key) {
    for (const Operation& operation : kOperations) {
        if (operation.key == key) return &operation;
    }
    return nullptr;
}

}  // namespace

void squeeze_command(uint8_t) {
    put_text("\n\nSqueeze, Unsqueeze, or Reverse file (S/U/R)? ");
    const Operation* operation = operation_for(read_key());
    if (operation == nullptr) return;
    put_char(operation->key);

    put_text("\nOutput file(s) to what drive\\dir: ");
    char* prefix = squeeze_state.prefix;
    int length = read_line(prefix, kPrefixChars);
    put_text("\n\n");
    if (length == 0) return;
    if (prefix[length - 1] != '\\') std::strcat(prefix, "\\");

    if (settings.mode == 'S') {
        squeeze_target(entry_at_pointer().name, operation->key);
        return;
    }
    char wanted = ask_tagged_or_untagged(operation->verb);
    if (wanted == 0) return;
    for (int i = 0; i < file_table.count; ++i) {
        FileEntry& entry = file_table.entries[i];
        // Directories are never squeezed: "." and ".." would otherwise end an
        // untagged walk at its first entry.
        if (entry.tag != wanted || is_directory(entry)) continue;
        if (squeeze_target(entry.name, operation->key) == kFailed) return;
        put_text("\n");
        mark_processed(entry);
    }
}

}  // namespace filecaddy
