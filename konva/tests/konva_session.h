// konva_session.h -- runs the built konva with keys on standard input and
// drives mapped to temporary directories, and reads the screen frames it
// writes when standard output is not a terminal.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace konva::testing {

// The closing question, after every conversion and on End.
constexpr char kAnother[] = "KONVA another?(Y/N)";

// The End key as a pipe gives it: 0 and the scan code.
inline std::string end_key() {
    return std::string("\0\x4F", 2);
}

struct Frame {
    std::vector<std::string> rows;  // 25 rows, trailing blanks cut

    // The text at (row, column), `length` characters (blanks past the end).
    std::string at(int row, int column, size_t length) const {
        std::string line = rows[static_cast<size_t>(row)];
        line.resize(80, ' ');
        return line.substr(static_cast<size_t>(column), length);
    }
    bool shows(int row, int column, const std::string& text) const {
        return at(row, column, text.size()) == text;
    }
    bool row_blank(int row) const { return rows[static_cast<size_t>(row)].empty(); }
    bool contains(const std::string& text) const {
        for (const auto& row : rows)
            if (row.find(text) != std::string::npos) return true;
        return false;
    }
};

struct Session {
    test_support::RunResult run;
    std::vector<Frame> frames;
    std::string trailing;  // output after the last frame

    const Frame& last() const { return frames.back(); }
    // The first frame from `from` on that shows `text` at (row, column); -1 when none.
    int find(int row, int column, const std::string& text, int from = 0) const {
        for (size_t i = static_cast<size_t>(from); i < frames.size(); ++i) {
            if (frames[i].shows(row, column, text)) return static_cast<int>(i);
        }
        return -1;
    }
    // Whether some frame shows `text` at (row, column).
    bool shows(int row, int column, const std::string& text) const {
        return find(row, column, text) >= 0;
    }
    bool any_contains(const std::string& text) const {
        for (const auto& f : frames)
            if (f.contains(text)) return true;
        return false;
    }
};

// Runs konva with drive C mapped to `drive` and the fast clock (a pause of
// seconds passes at once); `environment` adds drives and settings, or maps
// drive C with options of its own.
inline Session run_konva(const std::string& keys, const test_support::TempDir& drive,
                         std::map<std::string, std::string> environment = {}) {
    environment.emplace("DOSDRIVE_C", drive.path());
    environment.emplace("DOSCLOCK", "fast");
    test_support::RunOptions options;
    options.environment = environment;
    Session session;
    session.run = test_support::run_piped(test_support::program_path("konva"), keys, options);
    const std::string& out = session.run.output;
    size_t start = 0;
    for (size_t end; (end = out.find("\f\n", start)) != std::string::npos; start = end + 2) {
        Frame frame;
        size_t line_start = start;
        for (int r = 0; r < 25; ++r) {
            size_t line_end = out.find('\n', line_start);
            if (line_end == std::string::npos || line_end > end) line_end = end;
            frame.rows.push_back(out.substr(line_start, line_end - line_start));
            line_start = line_end < end ? line_end + 1 : end;
        }
        session.frames.push_back(frame);
    }
    session.trailing = out.substr(start);
    return session;
}

// The options for konva in a pseudo-terminal: drive C mapped to `drive`,
// UTF-8 output, `video` the DOSVIDEO setting when not empty, the real clock
// unless `fast_clock`.
inline test_support::PtyOptions pty_options(const test_support::TempDir& drive,
                                            const std::string& video = "",
                                            bool fast_clock = false) {
    test_support::PtyOptions options;
    options.environment = {{"DOSDRIVE_C", drive.path()}, {"LANG", "C.UTF-8"}};
    if (fast_clock) options.environment["DOSCLOCK"] = "fast";
    if (!video.empty()) options.environment["DOSVIDEO"] = video;
    options.term = "xterm";
    return options;
}

}  // namespace konva::testing
