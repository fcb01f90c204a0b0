// pandoc_reading.h -- for the tests that read KONVA's HTML and RTF with the
// readers of today's documents: pandoc (its JSON shows the paragraphs and
// the emphasis) and unrtf.  The readers are Debian's programs, found on the
// PATH; a test skips without them, and fails under CI.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace konva::testing {

// The host path of `tool` on the PATH, "" when there is none.
inline std::string tool_path(const std::string& tool) {
    // Without a PATH in the environment, the usual two directories are searched.
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t from = 0;
    // The bound is "<=" because `from` moves to one past the colon: for "/usr/bin:/bin" (13
    // characters) the entries begin at 0 and 9, and the last step sets `from` to 14, which ends
    // the loop.
    while (from <= dirs.size()) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        const std::string candidate = dirs.substr(from, to - from) + "/" + tool;
        if (test_support::file_exists(candidate)) return candidate;
        from = to + 1;
    }
    return "";
}

// Skips the test when `tool` is missing; under CI the test fails instead.
#define SKIP_WITHOUT_TOOL(tool)                                                      \
    do {                                                                             \
        if (::konva::testing::tool_path(tool).empty()) {                             \
            if (std::getenv("CI") != nullptr) FAIL() << tool << " is not installed"; \
            GTEST_SKIP() << tool << " is not installed";                             \
        }                                                                            \
    } while (0)

// Runs `tool` on `document` (given as a file) and gives what it printed.
inline std::string run_tool(const std::string& tool, std::vector<std::string> arguments,
                            const std::string& document, const std::string& extension) {
    test_support::TempDir dir;
    const std::string file = dir / ("document" + extension);
    test_support::write_file(file, document);
    // The file goes after the caller's own arguments, which were taken by value and so can be
    // added to here.
    arguments.push_back(file);
    test_support::RunOptions options;
    options.arguments = arguments;
    // With HOME in the temporary directory, settings in the real home directory do not change what
    // the tool prints.
    options.environment["HOME"] = dir.path();
    options.timeout_ms = 60000;
    // tool_path gives "" when the tool is missing, so a test calls SKIP_WITHOUT_TOOL before it
    // comes here.
    const test_support::RunResult result = test_support::run_piped(tool_path(tool), "", options);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // After a failure the test goes on with whatever was printed.
    EXPECT_EQ(result.exit_code, 0) << tool << ": " << result.errors;
    return result.output;
}

// Characters with the formatting they show, one entry a character (a
// character beyond ASCII as '?'), white space left out.
struct Marked {
    // `modes[i]` holds the mode letters of `characters[i]`. add() is what keeps the two the same
    // length.
    std::string characters;
    std::vector<std::string> modes;

    void add(char c, const std::string& m) {
        characters += c;
        modes.push_back(m);
    }
    // The same, with only the modes in `kept`.
    Marked only(const std::string& kept) const {
        // No character is dropped, only letters of its modes, and those left keep their order:
        // "bu^" with `kept` "^b" gives "b^".
        Marked out;
        for (size_t i = 0; i < characters.size(); ++i) {
            std::string m;
            for (char c : modes[i]) {
                if (kept.find(c) != std::string::npos) m += c;
            }
            out.add(characters[i], m);
        }
        return out;
    }
    // The modes are compared as strings, so "bu" and "ub" would differ. Whatever fills a Marked
    // must therefore write the letters in one order: b u i s ^ v.
    bool operator==(const Marked&) const = default;
};
// Lets GoogleTest print a Marked when a comparison fails. A bracket is written only where the
// modes change: plain "ab" and then a bold "c" show as "[]ab[b]c".
inline std::ostream& operator<<(std::ostream& os, const Marked& m) {
    std::string shown;
    std::string last;
    for (size_t i = 0; i < m.characters.size(); ++i) {
        // The test for the first character is needed because `last` starts empty, and a plain
        // beginning would otherwise get no "[]".
        if (i == 0 || m.modes[i] != last) shown += "[" + m.modes[i] + "]";
        last = m.modes[i];
        shown += m.characters[i];
    }
    return os << shown;
}

// ---- pandoc's JSON, made into a short text

// A JSON value, as far as pandoc's document tree needs one.
struct Json {
    // kNull is the value found at the end of the input. The literals true, false and null all
    // become kOther, with their spelling in `text`.
    enum Kind { kNull, kString, kNumber, kArray, kObject, kOther } kind = kNull;
    std::string text;
    std::vector<Json> items;        // array items, or object values
    std::vector<std::string> keys;  // object keys
    // Finds the first entry with this key, or nullptr; a value that is not an object has no keys
    // and gives nullptr too. The pointer goes into `items`, so it lasts only as long as this Json
    // is kept unchanged.
    const Json* get(const std::string& key) const {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key) return &items[i];
        }
        return nullptr;
    }
};

// A recursive-descent reader whose methods share one cursor, `at_`. value() skips blanks, reads
// one value and leaves the cursor just after it; string_value() must be entered on the opening
// quote and leaves after the closing one. The grammar is not checked: the input is taken to be
// well-formed JSON, as pandoc writes it.
class JsonParser {
  public:
    explicit JsonParser(const std::string& s) : s_(s) {}
    Json parse() {
        Json v = value();
        return v;
    }

  private:
    void blanks() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
            ++at_;
    }
    static void append_utf8(std::string& out, unsigned c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    std::string string_value() {
        std::string out;
        ++at_;  // the opening quote
        while (at_ < s_.size() && s_[at_] != '"') {
            char c = s_[at_++];
            // Bytes beyond ASCII that stand unescaped in the JSON are copied here as they are, so
            // UTF-8 passes through unchanged.
            if (c != '\\') {
                out += c;
                continue;
            }
            char e = s_[at_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    unsigned c16 =
                        static_cast<unsigned>(std::stoul(s_.substr(at_, 4), nullptr, 16));
                    at_ += 4;
                    append_utf8(out, c16);
                    break;
                }
                // An escaped quote, backslash or slash stands for itself.
                default:
                    out += e;
                    break;
            }
        }
        ++at_;
        return out;
    }
    Json value() {
        blanks();
        Json v;
        if (at_ >= s_.size()) return v;
        const char c = s_[at_];
        if (c == '"') {
            v.kind = Json::kString;
            v.text = string_value();
        } else if (c == '[' || c == '{') {
            // Arrays and objects share the loop below. An object reads a key before each value, so
            // that `keys[i]` names `items[i]`.
            const bool object = c == '{';
            v.kind = object ? Json::kObject : Json::kArray;
            ++at_;
            blanks();
            while (at_ < s_.size() && s_[at_] != (object ? '}' : ']')) {
                if (object) {
                    blanks();
                    v.keys.push_back(string_value());
                    blanks();
                    ++at_;  // ':'
                }
                v.items.push_back(value());
                blanks();
                if (at_ < s_.size() && s_[at_] == ',') ++at_;
                blanks();
            }
            ++at_;
        } else {
            // The first character decides the kind. The text is kept as written, up to the next
            // comma or closing bracket, and no number is computed.
            v.kind = (c == '-' || (c >= '0' && c <= '9')) ? Json::kNumber : Json::kOther;
            while (at_ < s_.size() && s_[at_] != ',' && s_[at_] != ']' && s_[at_] != '}')
                v.text += s_[at_++];
        }
        return v;
    }

    // A reference, so the string must outlive the parser. The Json values hold copies and do not
    // depend on it.
    const std::string& s_;
    size_t at_ = 0;
};

// The paragraphs of a pandoc document as text, '|' between them; the
// letters in brackets before a run of characters are its formatting: b
// strong, u underline, i emphasis, s strike-out, ^ superscript, v subscript
// ("[]" plain).  White space is one blank and marks no run; soft hyphens
// (U+00AD), which show nothing, are left out.
class PandocText {
  public:
    // Every character of the document with its formatting.
    static Marked marked(const std::string& json) {
        const Json document = JsonParser(json).parse();
        PandocText t;
        // One walk fills both `marked_` and `paragraphs_`; this function and of() differ only in
        // which they give back. A document without "blocks" gives an empty result.
        if (const Json* blocks = document.get("blocks")) t.blocks(*blocks);
        return t.marked_;
    }
    static std::string of(const std::string& json) {
        const Json document = JsonParser(json).parse();
        PandocText t;
        if (const Json* blocks = document.get("blocks")) t.blocks(*blocks);
        std::string out;
        for (const std::string& p : t.paragraphs_) {
            if (!out.empty()) out += '|';
            out += p;
        }
        return out;
    }

  private:
    // Para and Plain blocks each make a paragraph, and a Div is entered for the blocks inside it.
    // Other kinds, such as headers, lists and tables, are passed over with their text.
    void blocks(const Json& list) {
        for (const Json& block : list.items) {
            const Json* type = block.get("t");
            const Json* content = block.get("c");
            if (type == nullptr) continue;
            if ((type->text == "Para" || type->text == "Plain") && content != nullptr) {
                current_.clear();
                modes_.clear();
                // "-" equals no bracketed mode string, so the first character of each paragraph
                // writes its brackets even when it is plain.
                shown_ = "-";
                pending_space_ = false;
                inlines(*content);
                // A paragraph that showed nothing, such as one of blanks or soft hyphens only,
                // leaves no entry and no '|'.
                if (!current_.empty()) paragraphs_.push_back(current_);
            } else if (type->text == "Div" && content != nullptr && content->items.size() == 2) {
                // A Div holds its attributes first and its blocks second.
                blocks(content->items[1]);
            }
        }
    }
    void inlines(const Json& list) {
        for (const Json& item : list.items) {
            const Json* type = item.get("t");
            const Json* content = item.get("c");
            if (type == nullptr) continue;
            const std::string& t = type->text;
            if (t == "Str" && content != nullptr) {
                characters(content->text);
            } else if (t == "Space" || t == "SoftBreak" || t == "LineBreak") {
                // The blank is only noted here and written before the next character. Several
                // blanks thus become one, and those at the beginning or end of a paragraph
                // disappear.
                pending_space_ = !current_.empty();
            } else if (content != nullptr) {
                const char* mode = t == "Strong"        ? "b"
                                   : t == "Underline"   ? "u"
                                   : t == "Emph"        ? "i"
                                   : t == "Strikeout"   ? "s"
                                   : t == "Superscript" ? "^"
                                   : t == "Subscript"   ? "v"
                                                        : nullptr;
                if (mode != nullptr) {
                    // Only the level that put the mode in takes it out again. With a Strong inside
                    // a Strong, the end of the inner one leaves the rest of the outer one bold.
                    const bool added = modes_.insert(mode[0]).second;
                    inlines(*content);
                    if (added) modes_.erase(mode[0]);
                } else if (t == "Span" && content->items.size() == 2) {
                    // The second item holds the inlines, the first the attributes. A Span adds no
                    // mode of its own.
                    inlines(content->items[1]);
                } else if (t == "Quoted" && content->items.size() == 2) {
                    // pandoc may turn quotation marks into a Quoted element. Single or double,
                    // each side is put back as one '"', in the modes in force around it.
                    characters("\"");
                    inlines(content->items[1]);
                    characters("\"");
                }
            }
        }
    }
    void characters(const std::string& text) {
        std::string s;
        for (size_t i = 0; i < text.size(); ++i) {
            // Steps over both bytes of a soft hyphen: one here, the other in the loop's own
            // increment.
            if (text.compare(i, 2, "\xC2\xAD") == 0) {
                ++i;
                continue;
            }
            if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n') {
                pending_space_ = !current_.empty();
                continue;
            }
            std::string modes = "[";
            // The letters follow kOrder, not the order of the set. The loop also meets the array's
            // closing zero byte, which is never in `modes_` and so adds nothing.
            for (char m : kOrder) {
                if (modes_.count(m) != 0) modes += m;
            }
            modes += "]";
            // The blank goes before the brackets of a new run, so it belongs to neither run: a
            // plain "a", a Space and a Strong "b" give "[]a [b]b".
            if (pending_space_) current_ += ' ';
            pending_space_ = false;
            if (modes != shown_) current_ += modes;
            shown_ = modes;
            current_ += text[i];
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                // `marked_` takes the modes without their brackets.
                marked_.add(text[i], modes.substr(1, modes.size() - 2));
            } else if ((c & 0xC0) != 0x80) {
                // Only the first byte of a UTF-8 character gets here, as later ones have the form
                // 10xxxxxx: C3 A9 counts as one '?'. `current_` keeps all the bytes.
                marked_.add('?', modes.substr(1, modes.size() - 2));
            }
        }
    }

    // marked_of_unrtf_html writes its letters in this same order; change both together, or equal
    // formatting will compare as different.
    static constexpr char kOrder[] = "buis^v";
    std::vector<std::string> paragraphs_;
    Marked marked_;
    std::string current_;
    std::set<char> modes_;
    std::string shown_;
    bool pending_space_ = false;
};

}  // namespace konva::testing

namespace konva::testing {

// From the text PandocText gives.
inline Marked marked_of_pandoc_text(const std::string& text) {
    // Undoes the form that PandocText::of gives: "[]a [b]b|[]c" becomes the characters "abc" with
    // the modes "", "b" and "". '[' and '|' are read as marks here, not as characters of the
    // document.
    Marked out;
    std::string modes;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '[') {
            const size_t close = text.find(']', i);
            modes = text.substr(i + 1, close - i - 1);
            // The loop's increment then steps past the ']'. `modes` stays in force until the next
            // bracket, across blanks as well.
            i = close;
        } else if (c == ' ' || c == '|') {
            continue;
        } else if (c >= 0x80) {
            if ((c & 0xC0) != 0x80) out.add('?', modes);
        } else {
            out.add(static_cast<char>(c), modes);
        }
    }
    return out;
}

// From the HTML unrtf writes of an RTF document.
inline Marked marked_of_unrtf_html(const std::string& html) {
    Marked out;
    // Searched without the '>', since the tag may carry attributes. What stands before the body,
    // such as the title, is not counted as text.
    size_t at = html.find("<body");
    if (at == std::string::npos) return out;
    at = html.find('>', at) + 1;
    // Counts rather than flags, so that with one <b> inside another the text stays bold until the
    // outer one closes.
    int bold = 0, underline = 0, italic = 0, strike = 0, up = 0, down = 0;
    for (; at < html.size(); ++at) {
        const char c = html[at];
        if (c == '<') {
            const size_t close = html.find('>', at);
            const std::string tag = html.substr(at + 1, close - at - 1);
            const bool end = !tag.empty() && tag[0] == '/';
            // The name ends at the first blank, so attributes are cut off. Without a blank, find
            // gives npos and substr takes the rest of the tag.
            const std::string name = tag.substr(end ? 1 : 0, tag.find(' '));
            int* count = name == "b"     ? &bold
                         : name == "u"   ? &underline
                         : name == "i"   ? &italic
                         : name == "s"   ? &strike
                         : name == "sup" ? &up
                         : name == "sub" ? &down
                                         : nullptr;
            if (count != nullptr) *count += end ? -1 : 1;
            at = close;
            continue;
        }
        // The modes are built anew for each character from the open elements, in the order of
        // PandocText::kOrder.
        std::string modes;
        if (bold > 0) modes += 'b';
        if (underline > 0) modes += 'u';
        if (italic > 0) modes += 'i';
        if (strike > 0) modes += 's';
        if (up > 0) modes += '^';
        if (down > 0) modes += 'v';
        if (c == '&') {
            const size_t close = html.find(';', at);
            const std::string entity = html.substr(at + 1, close - at - 1);
            // An entity counts as one character. Those not named here become '?', the same mark
            // that a character beyond ASCII gets.
            out.add(entity == "amp"    ? '&'
                    : entity == "lt"   ? '<'
                    : entity == "gt"   ? '>'
                    : entity == "quot" ? '"'
                                       : '?',
                    modes);
            at = close;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            // White space is left out, as in the other two makers of a Marked, so differences in
            // line breaks and spacing do not matter when they are compared.
            continue;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out.add('?', modes);
        } else {
            out.add(c, modes);
        }
    }
    return out;
}

}  // namespace konva::testing
