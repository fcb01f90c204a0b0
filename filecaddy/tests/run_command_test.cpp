// run_command_test.cpp -- E and I through the real program: host scripts
// named as DOS programs record how they were run; the search order, the
// command processor for batch files, the command tail's limit, the refusals,
// real DOS programs in DOSBox (and what may never reach DOSBox's own
// commands), and a run in a pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "filecaddy/tests/core_support.h"

namespace filecaddy_test {
namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

// A host script at `path` that appends its own name and its arguments, each
// in brackets, to `log`; its directory is made when missing.
void write_recorder(const std::string& path, const std::string& log) {
    mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
    write_file(path, "#!/bin/sh\n{ printf '%s' \"${0##*/}\"; printf ' [%s]' \"$@\"; echo; } >> " +
                         log + "\n");
    chmod(path.c_str(), 0755);
}

class RunCommand : public ::testing::Test {
  protected:
    void make_program(const std::string& relative) { write_recorder(c_ / relative, log_ / "RAN"); }
    std::string ran() const { return read_file(log_ / "RAN"); }

    // FILECADDY started in `start` with PATH and the other variables given.
    std::string session(const std::string& keys, std::map<std::string, std::string> environment,
                        const std::string& start = "C:\\") {
        environment["DOSDRIVE_C"] = c_.path();
        if (environment.count("PATH") == 0) environment["PATH"] = "";
        return run_to_exit(keys, environment, start);
    }

    TempDir c_;
    TempDir log_;
};

TEST_F(RunCommand, InvokeSearchesTheCurrentDirectoryThenThePath) {
    struct Case {
        std::vector<std::string> programs;
        const char* start;
        const char* path;
        const char* typed;
        const char* shown;  // the line of what is run
        const char* ran;
    };
    const Case cases[] = {
        {{"X.COM", "X.EXE", "X.BAT"}, "C:\\", "", "X", "C:X.COM p", "X.COM [p]\n"},
        {{"X.EXE", "X.BAT"}, "C:\\", "", "x", "C:X.EXE p", "X.EXE [p]\n"},
        {{"DOS/CHKDSK.COM"},
         "C:\\",
         "C:\\DOS",
         "CHKDSK",
         "C:C:\\DOS\\CHKDSK.COM p",
         "CHKDSK.COM [p]\n"},
        // The current directory comes first, then the elements from the left,
        // with or without a closing backslash.
        {{"A/X.EXE", "B/X.COM", "X.EXE"}, "C:\\", "C:\\B\\;C:\\A", "X", "C:X.EXE p", "X.EXE [p]\n"},
        {{"A/X.EXE", "B/X.COM"},
         "C:\\",
         "C:\\NONE;\\A\\;C:\\B",
         "X",
         "C:\\A\\X.EXE p",
         "X.EXE [p]\n"},
        // A name with an extension is tried as it stands, everywhere.
        {{"X.COM", "BIN/X.EXE"}, "C:\\", "C:\\BIN", "X.EXE", "C:C:\\BIN\\X.EXE p", "X.EXE [p]\n"},
        // An empty element, also an empty path, is the root of the current drive.
        {{"X.COM"}, "C:\\SUB", "", "X", "C:\\X.COM p", "X.COM [p]\n"},
        {{"X.COM"}, "C:\\SUB", "C:\\NONE;", "X", "C:\\X.COM p", "X.COM [p]\n"},
        // A directory of a program's name is no program.
        {{"X.COM/README", "BIN/X.COM"},
         "C:\\",
         "C:\\BIN",
         "X",
         "C:C:\\BIN\\X.COM p",
         "X.COM [p]\n"},
    };
    for (const Case& c : cases) {
        TempDir drive;
        TempDir log;
        mkdir((drive / "SUB").c_str(), 0755);
        for (const std::string& program : c.programs) {
            if (program.ends_with("/README")) {
                mkdir((drive / program.substr(0, program.find('/'))).c_str(), 0755);
                write_file(drive / program, "");
            } else {
                write_recorder(drive / program, log / "RAN");
            }
        }
        // The invoke path is set with *; the host's PATH gives none here.
        const std::string set_path = *c.path != '\0' ? std::string("*") + c.path + "\r" : "";
        const std::string screen =
            run_to_exit(set_path + "I" + c.typed + "\rp\r ",
                        {{"DOSDRIVE_C", drive.path()}, {"PATH", "/usr/bin:/bin"}}, c.start);
        EXPECT_NE(screen.find(std::string("\n\n") + c.shown +
                              "\n\n\nPress Any Key Returns To "
                              "FILECADDY \n"),
                  std::string::npos)
            << c.typed << " " << c.path << screen;
        EXPECT_EQ(read_file(log / "RAN"), c.ran) << c.typed << " " << c.path;
    }
}

TEST_F(RunCommand, BatchFilesGoThroughTheCommandProcessor) {
    make_program("X.BAT");
    make_program("SHELL/COMMAND.COM");
    const std::map<std::string, std::string> environment = {{"COMSPEC", "C:\\SHELL\\COMMAND.COM"}};
    // I with a parameter line holding blanks, then E on the batch file.
    const std::string screen = session("IX\rone  two\r  Ethree\r ", environment);
    EXPECT_NE(screen.find("\nEnter Program Parameters: one  two\n\n\nC:C:\\SHELL\\COMMAND.COM /c "
                          "X.BAT one  two\n"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("\n\nC:C:\\SHELL\\COMMAND.COM /c X.BAT three\n"), std::string::npos);
    EXPECT_EQ(ran(), "COMMAND.COM [/c] [X.BAT] [one] [two]\nCOMMAND.COM [/c] [X.BAT] [three]\n");
}

TEST_F(RunCommand, WithoutACommandProcessorTheDosEmulatorRunsBatchFiles) {
    write_file(c_ / "START.BAT", "echo off\r\n");
    write_recorder(log_ / "emulator", log_ / "RAN");
    const std::string screen = session("ISTART\rfast\r ", {{"DOSEXEC", log_ / "emulator"}});
    EXPECT_NE(screen.find("\n\nC:START.BAT fast\n"), std::string::npos) << screen;
    EXPECT_EQ(ran(), "emulator [" + (c_ / "START.BAT") + "] [fast]\n");
}

TEST_F(RunCommand, RefusalsAndFailures) {
    make_program("X.BAT");
    make_program("TOOL.COM");
    write_file(c_ / "NOTES.TXT", "text");
    write_file(c_ / "NOEXEC.COM", "\xb4\x4c\xcd\x21");
    const std::string long_tail(127, 'a');
    struct Case {
        std::string keys;
        std::map<std::string, std::string> environment;
        std::string shown;
    };
    const Case cases[] = {
        {"INOSUCH\r", {}, alert("Program Not Found!")},
        {"INOTES.TXT\r", {}, alert("Only '.BAT','.COM', And '.EXE' Files May Be Executed.")},
        // The list is NOEXEC.COM, NOTES.TXT, TOOL.COM, X.BAT.
        {" E", {}, alert("Only '.BAT','.COM', And '.EXE' Files May Be Executed.")},
        {"IX.BAT\rp\r", {}, alert("Cannot Find 'COMMAND.COM'. Cannot Execute BATCH File.")},
        {"   Ep\r", {}, alert("Cannot Find 'COMMAND.COM'. Cannot Execute BATCH File.")},
        // A DOS program, with no emulator to run it.
        {"E", {}, alert("DOS Programs Need DOSEXEC: See 'Running DOS programs' In The README.")},
        // One that the emulator cannot start.
        {"E\r",
         {{"DOSEXEC", log_ / "missing-emulator"}},
         "\n\nC:NOEXEC.COM \n\n\nSorry, You Do Not Have Enough Memory.\n"},
        {"ITOOL\r" + long_tail + "\r",
         {},
         alert("Command Line Longer Than DOS Holds (126 Characters). Program Not Run.")},
        // A name of 65 characters, one more than a DOS path holds.
        {"I" + std::string(61, 'N') + ".COM\r",
         {},
         alert("Program Name Longer Than DOS Holds (64 Characters). Program Not Run.")},
        {"IX.BAT\r" + std::string(118, 'b') + "\r",
         {{"COMSPEC", "C:\\TOOL.COM"}},
         alert("Command Line Longer Than DOS Holds (126 Characters). Program Not Run.")},
    };
    for (const Case& c : cases) {
        const std::string screen = session(c.keys, c.environment);
        EXPECT_NE(screen.find(c.shown), std::string::npos) << c.keys << screen;
        EXPECT_EQ(ran(), "") << c.keys;
    }
    // An empty name asks nothing more.
    const std::string screen = session("I\r", {});
    EXPECT_EQ(screen.find("Enter Program Parameters"), std::string::npos);
    // 126 characters fit.
    session("ITOOL\r" + std::string(126, 'c') + "\r ", {});
    EXPECT_EQ(ran(), "TOOL.COM [" + std::string(126, 'c') + "]\n");
}

TEST_F(RunCommand, HostProgramsRunAsThemselves) {
    // A script without an extension on the invoke path (from the host's
    // PATH), an executable HELLO.SH at the pointer, an ELF program through a
    // link; the DOS emulator is set but none goes through it.
    make_program("BIN/hello");
    make_program("WORK/HELLO.SH");
    write_file(c_ / "WORK/PLAIN.SH", "#!/bin/sh\necho plain >> " + (log_ / "RAN") + "\n");
    write_file(c_ / "WORK/DATA", "#!/bin/sh\n");
    ASSERT_EQ(symlink("/usr/bin/touch", (c_ / "BIN/touch").c_str()), 0);
    write_recorder(log_ / "emulator", log_ / "RAN");
    struct Case {
        const char* keys;
        std::string shown;
        const char* ran;
    };
    // The list of C:\WORK is ., .., DATA, HELLO.SH, PLAIN.SH.
    const Case cases[] = {
        {"Ihello\r$(id) ;x  y\r ", "\n\nC:C:\\BIN\\HELLO $(id) ;x  y\n",
         "hello [$(id)] [;x] [y]\n"},
        {"   Ep\r ", "\n\nC:HELLO.SH p\n", "HELLO.SH [p]\n"},
        {"ITOUCH\rMADE.TXT\r ", "\n\nC:C:\\BIN\\TOUCH MADE.TXT\n", ""},
        // Without the host's execute permission a file is no program.
        {"    E", alert("Only '.BAT','.COM', And '.EXE' Files May Be Executed."), ""},
        {"  E", alert("Only '.BAT','.COM', And '.EXE' Files May Be Executed."), ""},
        {"IDATA\r", alert("Program Not Found!"), ""},
    };
    for (const Case& c : cases) {
        unlink((log_ / "RAN").c_str());
        const std::string screen =
            session(c.keys, {{"PATH", "/usr/bin:" + (c_ / "BIN")}, {"DOSEXEC", log_ / "emulator"}},
                    "C:\\WORK");
        EXPECT_NE(screen.find(c.shown), std::string::npos) << c.keys << screen;
        EXPECT_EQ(ran(), c.ran) << c.keys;
    }
    // The ELF program ran in the current directory.
    EXPECT_TRUE(file_exists(c_ / "WORK/MADE.TXT"));
}

TEST_F(RunCommand, AfterTheChildTheDirectoryIsReadAgainWithoutMarks) {
    // The program makes a file in the current directory.
    write_file(c_ / "MAKER.COM", "#!/bin/sh\necho made > NEW.TXT\n");
    chmod((c_ / "MAKER.COM").c_str(), 0755);
    write_file(c_ / "A.TXT", "a");
    const std::string screen = session("+IMAKER\r\rq", {});
    EXPECT_TRUE(file_exists(c_ / "NEW.TXT"));
    const size_t wait = screen.find("\n\nPress Any Key Returns To FILECADDY \n");
    ASSERT_NE(wait, std::string::npos) << screen;
    const std::string after = screen.substr(wait);
    EXPECT_NE(after.find("Number Of Files: 3"), std::string::npos) << after;
    EXPECT_NE(after.find("\n1    C:A.TXT "), std::string::npos);
    EXPECT_EQ(after.find(" S *: "), std::string::npos) << after;
    // The key that ended the wait is not echoed and starts no command.
    EXPECT_EQ(after.find("Q"), std::string::npos) << after;
}

// A program that creates `output` in the current directory, writes its
// command tail (from offset 80h of its segment) into it, and then says so on
// standard output.
std::string tail_program(const std::string& output) {
    return R"(        org 100h
        mov ah, 3Ch
        xor cx, cx
        mov dx, name
        int 21h
        jc done
        mov bx, ax
        mov ah, 40h
        xor ch, ch
        mov cl, [80h]
        mov dx, 81h
        int 21h
        mov ah, 3Eh
        int 21h
        mov ah, 09h
        mov dx, said
        int 21h
done:   mov ax, 4C00h
        int 21h
name:   db ')" +
           output + R"(', 0
said:   db 'tail written', 13, 10, '$'
)";
}

// A DOS program that ends at once (MOV AX,4C00h; INT 21h).
const std::string kEndingProgram("\xb8\x00\x4c\xcd\x21", 5);

// DOSEXEC for the tests: the script, with DOSBox ended for certain should
// it never end by itself (the whole process group, so DOSBox goes too).
std::string bounded_dosexec() {
    return "timeout -s KILL 60 " + std::string(SOURCE_DIR) + "/tools/dosexec-dosbox";
}

// FILECADDY with keys, drive C and the DOSBox script as DOSEXEC, started in
// `start`; COMSPEC is not set.
RunResult run_with_dosbox(const std::string& keys, const std::string& drive,
                          const std::string& start) {
    RunOptions options;
    options.arguments = {start};
    options.environment = {{"DOSDRIVE_C", drive},
                           {"DOSEXEC", bounded_dosexec()},
                           {"TZ", "UTC"},
                           {"PATH", "/usr/bin:/bin"}};
    options.timeout_ms = 90000;
    return test_support::run_piped(test_support::program_path("filecaddy"), keys + "X", options);
}

TEST_F(RunCommand, DosProgramsRunInDosboxHeadless) {
    if (std::system("command -v nasm > /dev/null && command -v dosbox > /dev/null") != 0) {
        GTEST_SKIP() << "needs nasm and dosbox";
    }
    const auto assemble = [&](const std::string& output, const std::string& program) {
        write_file(log_ / "program.asm", tail_program(output));
        const std::string command = "nasm -f bin -o '" + program + "' " + (log_ / "program.asm");
        ASSERT_EQ(std::system(command.c_str()), 0);
    };
    mkdir((c_ / "WORK").c_str(), 0755);
    assemble("TAIL.TXT", c_ / "WORK/TAIL.COM");
    write_file(c_ / "WORK/RUN.BAT", "@echo off\r\necho from batch %1\r\ntail %1\r\n");
    // A directory and a program with long host names, among names whose
    // aliases DOSBox may number otherwise than FILECADDY does.
    for (const char* directory : {"LONGDI~1", "Long Directory", "longdirectory2", "longdirect.x"})
        mkdir((c_ / directory).c_str(), 0755);
    assemble("TAIL.TXT", c_ / "longdirect.x/TAIL.COM");
    assemble("ONE.TXT", c_ / "longdirect.x/tail program.com");
    assemble("TWO.TXT", c_ / "longdirect.x/tail programs.com");
    struct Case {
        const char* start;
        const char* keys;
        const char* shown;  // from the line of what is run to the wait
        const char* file;   // what the program wrote, on drive C
        const char* tail;
    };
    const Case cases[] = {
        {"C:\\WORK", "ITAIL\rhello world\r ", "C:TAIL.COM hello world\ntail written\n",
         "WORK/TAIL.TXT", " hello world"},
        // A batch file ends as a program does; what its commands write is shown.
        {"C:\\WORK", "IRUN\rfast\r ", "C:RUN.BAT fast\nfrom batch fast\ntail written\n",
         "WORK/TAIL.TXT", " fast"},
        {"C:\\LONGDI~1.X", "ITAIL\rin long\r ", "C:TAIL.COM in long\ntail written\n",
         "longdirect.x/TAIL.TXT", " in long"},
        {"C:\\LONGDI~1.X", "ITAILPR~1\rnamed\r ", "C:TAILPR~1.COM named\ntail written\n",
         "longdirect.x/ONE.TXT", " named"},
    };
    for (const Case& c : cases) {
        unlink((c_ / c.file).c_str());
        const RunResult result = run_with_dosbox(c.keys, c_.path(), c.start);
        const std::string screen = screen_of(result);
        EXPECT_EQ(result.exit_code, 1) << c.keys << screen << result.errors;
        EXPECT_NE(screen.find(std::string("\n\n") + c.shown + "\n\nPress Any Key"),
                  std::string::npos)
            << c.keys << screen << result.errors;
        EXPECT_EQ(read_file(c_ / c.file), c.tail) << c.keys << result.errors;
    }
    EXPECT_FALSE(file_exists(c_ / "longdirect.x/TWO.TXT"));
}

TEST_F(RunCommand, NothingTypedOrNamedBecomesACommandOfDosbox) {
    // Line feeds in the tail, or in the program's host name, would each
    // start a command of DOSBox's own: here, copying a file out of the drive.
    mkdir((c_ / "WORK").c_str(), 0755);
    write_file(c_ / "A.TXT", "a");
    write_file(c_ / "WORK/X.COM", kEndingProgram);
    TempDir outside;
    const std::string injected = "\nmount q " + outside.path() + "\ncopy c:\\A.TXT q:\\X.TXT";
    write_file(c_ / "WORK/x\nmount q ..\ncopy c:\\A.TXT q:\\X.TXT\nrem.com", kEndingProgram);
    struct Case {
        std::string keys;
        const char* refusal;
    };
    const Case cases[] = {
        {"IX\rx" + injected + "\r ", "the command tail holds a control character"},
        // The list is ., .., X.COM, then the host name as XMOUNT~1.COM.
        {"   Ep\r ", "the program's host name holds a control character"},
    };
    for (const Case& c : cases) {
        const RunResult result = run_with_dosbox(c.keys, c_.path(), "C:\\WORK");
        EXPECT_NE(result.errors.find(c.refusal), std::string::npos) << c.keys << result.errors;
        EXPECT_NE(screen_of(result).find("\n\nPress Any Key Returns To FILECADDY"),
                  std::string::npos);
        EXPECT_FALSE(file_exists(outside / "X.TXT"));
        EXPECT_FALSE(file_exists(c_ / "X.TXT"));
        EXPECT_FALSE(file_exists(c_ / "WORK/X.TXT"));
    }
}

// The terminal's modes as the program's side of a pseudo-terminal has them.
bool raw_mode(const test_support::PtySession& session) {
    termios modes{};
    if (tcgetattr(session.master_fd, &modes) != 0) return false;
    return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

TEST_F(RunCommand, InATerminalTheChildHasItsNormalModesAndTheListComesBack) {
    // The program tells the modes it was given, then waits for a line.
    write_file(c_ / "CHECK.COM", "#!/bin/sh\nstty -a > " + (log_ / "MODES") +
                                     "\necho child running\nread line\necho got $line\n");
    chmod((c_ / "CHECK.COM").c_str(), 0755);
    write_file(c_ / "A.TXT", "a");
    test_support::PtyOptions options;
    options.arguments = {"C:\\"};
    options.environment = {{"DOSDRIVE_C", c_.path()}, {"PATH", "/usr/bin:/bin"}};
    auto session = test_support::start_in_pty(test_support::program_path("filecaddy"), options);
    ASSERT_TRUE(session.wait_for("C:A.TXT")) << session.output;
    EXPECT_TRUE(raw_mode(session));
    session.type("+");
    ASSERT_TRUE(session.wait_for("C:CHECK.COM")) << session.output;
    session.type("ICHECK\r");
    ASSERT_TRUE(session.wait_for("Parameters: ")) << session.output;
    session.type("\r");
    ASSERT_TRUE(session.wait_for("child running")) << session.output;
    EXPECT_FALSE(raw_mode(session));
    // The line is the child's: echoed by the terminal, ended by Enter.
    session.type("hello\r");
    ASSERT_TRUE(session.wait_for("Press Any Key Returns To FILECADDY")) << session.output;
    EXPECT_NE(session.output.find("got hello"), std::string::npos) << session.output;
    EXPECT_TRUE(raw_mode(session));
    const std::string modes = read_file(log_ / "MODES");
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    const size_t waited = session.output.size();
    session.type("x");
    ASSERT_TRUE(session.wait_for("Number Of Files: 2")) << session.output;
    ASSERT_TRUE(session.wait_for("C:A.TXT")) << session.output;
    const std::string after = session.output.substr(waited);
    // The key that ended the wait starts nothing; the mark is gone.
    EXPECT_EQ(after.find(" S *: "), std::string::npos) << after;
    session.type("X");
    EXPECT_EQ(session.wait_exit(), 1) << session.output;
}

TEST_F(RunCommand, ExecuteOnAFileThatVanishedReadsTheDirectoryAgain) {
    make_program("GONE.COM");
    make_program("STAYS.COM");
    test_support::PtyOptions options;
    options.arguments = {"C:\\"};
    options.environment = {{"DOSDRIVE_C", c_.path()}};
    auto session = test_support::start_in_pty(test_support::program_path("filecaddy"), options);
    ASSERT_TRUE(session.wait_for("C:GONE.COM")) << session.output;
    unlink((c_ / "GONE.COM").c_str());
    session.type("E");
    EXPECT_TRUE(session.wait_for("You Have Changed Diskettes.. Re-Reading Directory.."))
        << session.output;
    EXPECT_TRUE(session.wait_for("Number Of Files: 1")) << session.output;
    session.type("X");
    EXPECT_EQ(session.wait_exit(), 1);
    EXPECT_EQ(session.output.find("Parameters"), std::string::npos);
    EXPECT_EQ(ran(), "");
}

}  // namespace
}  // namespace filecaddy_test
