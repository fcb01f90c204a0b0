// document_fuzz_check.h -- what the fuzz target of the document readers
// checks for one input, and what the test of its seeds and of every input
// that once failed checks again.
//
// The input is a source in each of the formats read (WordStar, ASCII,
// Xywrite, WordStar 2000).  For each:
//  - the events are the same fed whole and fed in pieces cut at places
//    drawn from the input: nothing that a reader keeps from one piece to the
//    next is lost, and sixteen-byte runs give what single bytes give;
//  - the text is UTF-8;
//  - the HTML holds no markup but the writer's own: every '<' begins one of
//    its elements, which nest, and every '&' one of its references;
//  - the RTF's groups balance and every '\' begins a control word or
//    symbol the writer writes.
// A failure comes back in words (an empty text when all is well).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "konva/document/characters.h"
#include "konva/testing/document_support.h"
#include "tests/support/fuzz_support.h"

namespace konva::fuzz {

inline std::string check_utf8(const std::string& text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    size_t left = text.size();
    while (left > 0) {
        const size_t length = document::utf8_character_length(p, left);
        if (length == 0) return "text: not UTF-8 at " + std::to_string(text.size() - left);
        p += length;
        left -= length;
    }
    return "";
}

inline std::string check_html(const std::string& html) {
    const size_t body = html.find("<body>\n");
    if (body == std::string::npos ||
        html.compare(html.size() - 16, 16, "</body>\n</html>\n") != 0) {
        return "html: not a whole page";
    }
    static const char* const kElements[] = {"p", "b", "u", "sup", "sub", "i", "s", "strong"};
    std::vector<std::string> open;
    const size_t end = html.size() - 16;
    for (size_t at = body + 7; at < end; ++at) {
        if (html[at] == '&') {
            bool known = false;
            for (const char* reference : {"&amp;", "&lt;", "&gt;", "&shy;", "&#9;"}) {
                known = known ||
                        html.compare(at, std::char_traits<char>::length(reference), reference) == 0;
            }
            if (!known) return "html: a '&' that is not a reference at " + std::to_string(at);
            continue;
        }
        if (html[at] != '<') continue;
        const size_t close = html.find('>', at);
        if (close == std::string::npos) return "html: a tag not closed";
        const std::string tag = html.substr(at + 1, close - at - 1);
        at = close;
        if (tag == "br" || tag == "span class=\"tab\"" || tag == "/span" ||
            tag == "div class=\"page-break\"" || tag == "/div") {
            continue;
        }
        const bool closing = !tag.empty() && tag[0] == '/';
        const std::string name = closing ? tag.substr(1) : tag;
        if (std::find(std::begin(kElements), std::end(kElements), name) == std::end(kElements)) {
            return "html: markup that is not the writer's: <" + tag + ">";
        }
        if (!closing) {
            if (name == "p" && !open.empty()) return "html: a paragraph inside another";
            open.push_back(name);
        } else {
            if (open.empty() || open.back() != name) return "html: </" + name + "> does not nest";
            open.pop_back();
        }
    }
    return open.empty() ? "" : "html: an element left open";
}

inline std::string check_rtf(const std::string& rtf) {
    int depth = 0;
    static const char* const kWords[] = {
        "rtf",   "ansi", "ansicpg", "deff", "uc",   "fonttbl", "f",      "froman", "info",
        "title", "pard", "plain",   "fs",   "b",    "ul",      "ulnone", "i",      "strike",
        "super", "sub",  "par",     "line", "page", "tab",     "u"};
    for (size_t at = 0; at < rtf.size(); ++at) {
        const char c = rtf[at];
        if (c == '{') ++depth;
        if (c == '}' && --depth < 0) return "rtf: a group closed that was not open";
        if (c != '\\') continue;
        const char next = at + 1 < rtf.size() ? rtf[at + 1] : '\0';
        if (next == '\\' || next == '{' || next == '}' || next == '-') {
            ++at;
            continue;
        }
        if (next == '\'') {
            at += 3;
            continue;
        }
        size_t word_end = at + 1;
        while (word_end < rtf.size() && rtf[word_end] >= 'a' && rtf[word_end] <= 'z')
            ++word_end;
        const std::string word = rtf.substr(at + 1, word_end - at - 1);
        if (std::find(std::begin(kWords), std::end(kWords), word) == std::end(kWords)) {
            return "rtf: a control word that is not the writer's: \\" + word;
        }
        at = word_end - 1;
    }
    if (depth != 0) return "rtf: the groups do not balance";
    return "";
}

inline std::string check_document_readers(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    test_support::InputRandom random(data, size);
    std::vector<size_t> cuts;
    for (size_t at = 1 + random.below(64); at < size; at += 1 + random.below(64))
        cuts.push_back(at);
    for (Format format : {Format::kWordStar, Format::kAscii, Format::kXywrite, Format::kWs2000}) {
        const std::string name(1, static_cast<char>(format));
        if (testing::events_of(format, source) != testing::events_of(format, source, cuts)) {
            return name + ": the events differ when the source is cut";
        }
        std::string failure =
            check_utf8(testing::render(format, document::Target::kText, source, {false, true}));
        if (failure.empty())
            failure = check_html(testing::render(format, document::Target::kHtml, source));
        if (failure.empty()) {
            failure =
                check_html(testing::render(format, document::Target::kHtml, source, {true, true}));
        }
        if (failure.empty())
            failure = check_rtf(testing::render(format, document::Target::kRtf, source));
        if (!failure.empty()) return name + ": " + failure;
    }
    return "";
}

}  // namespace konva::fuzz
