// zandrel-board as a process: exit codes, messages, the batch output and a clean end on a
// signal.

#include "pty_test_line.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zandrel {

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t Start(const std::vector<std::string>& args, const std::string& outPath,
            const std::string& errPath, int inFd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        if (inFd >= 0) {
            dup2(inFd, 0);
        }
        std::vector<char*> argv;
        std::string program = ZANDREL_BOARD_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

Outcome RunBoard(const TempDir& dir, const std::vector<std::string>& args) {
    Outcome o;
    pid_t pid = Start(args, dir.Dir() + "/out", dir.Dir() + "/err");
    waitpid(pid, &o.status, 0);
    o.out = Slurp(dir.Dir() + "/out");
    o.err = Slurp(dir.Dir() + "/err");
    return o;
}

int ExitCode(const Outcome& o) {
    return WIFEXITED(o.status) ? WEXITSTATUS(o.status) : -1;
}

TEST(BoardProgram, HelpAndBadOptions) {
    TempDir dir;
    Outcome help = RunBoard(dir, {"--help"});
    EXPECT_EQ(ExitCode(help), 0);
    EXPECT_NE(help.out.find("Aufruf: zandrel-board"), std::string::npos);

    Outcome bad = RunBoard(dir, {"--type=9999"});
    EXPECT_EQ(ExitCode(bad), 2);
    EXPECT_EQ(bad.err, "zandrel-board: Controller-Typ „9999“ unbekannt (erlaubt: 8031, 8051, "
                       "8032, 8052, 80535)\n");
    EXPECT_EQ(bad.out, "");
}

TEST(BoardProgram, MissingOrMalformedImages) {
    TempDir dir;
    Outcome missing = RunBoard(dir, {"--monitor", dir.Dir() + "/fehlt.hex", "-d", dir.Dir()});
    EXPECT_EQ(ExitCode(missing), 1);
    EXPECT_NE(missing.err.find("Monitor-Image: „" + dir.Dir() + "/fehlt.hex“ lässt sich nicht"),
              std::string::npos)
        << missing.err;

    std::ofstream(dir.Dir() + "/kaputt.hex") << ":0300000002000EEE\n:00000001FF\n";
    Outcome broken = RunBoard(dir, {"-m", dir.Dir() + "/kaputt.hex", "-d", dir.Dir()});
    EXPECT_EQ(ExitCode(broken), 1);
    EXPECT_NE(broken.err.find("Zeile 1: Prüfsummenfehler"), std::string::npos) << broken.err;

    std::ofstream(dir.Dir() + "/hoch.hex") << ":01800000007F\n:00000001FF\n";
    Outcome high = RunBoard(dir, {"-m", dir.Dir() + "/hoch.hex", "-d", dir.Dir()});
    EXPECT_EQ(ExitCode(high), 1);
    EXPECT_NE(high.err.find("reicht über das EPROM"), std::string::npos) << high.err;

    // Endless or blocking files end the start at once with a message, for both options.
    ASSERT_EQ(mkfifo((dir.Dir() + "/fifo.hex").c_str(), 0666), 0);
    for (const char* option : {"--monitor=", "--batch="}) {
        for (const std::string& path : {std::string("/dev/zero"), dir.Dir() + "/fifo.hex"}) {
            Outcome o = RunBoard(dir, {option + path, "-d", dir.Dir()});
            EXPECT_EQ(ExitCode(o), 1) << option << path;
            EXPECT_NE(
                o.err.find("„" + path + "“ lässt sich nicht öffnen (keine gewöhnliche Datei)"),
                std::string::npos)
                << o.err;
        }
    }

    struct stat st {};
    EXPECT_NE(lstat((dir.Dir() + "/COM1").c_str(), &st), 0) << "no link after a failed start";
}

TEST(BoardProgram, BatchRunPrintsTheMachineState) {
    TempDir dir;
    // 8000: MOV A,#5Ah; MOV R3,A; MOV DPTR,#1234h; MOVX @DPTR,A; INC 30h; SJMP $
    std::ofstream(dir.Dir() + "/p.hex") << ":0B800000745AFB901234F0053080FE33\n:00000001FF\n";
    Outcome o = RunBoard(dir, {"--batch", dir.Dir() + "/p.hex", "--start=8000", "--stop=8009"});
    ASSERT_EQ(ExitCode(o), 0) << o.err;
    EXPECT_NE(o.out.find("Halt: Stoppadresse 8009\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Zyklen: 7\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("PC=8009 A=5A B=00 SP=07 PSW=00 DPTR=1234\n"), std::string::npos);
    EXPECT_NE(o.out.find("R0=00 R1=00 R2=00 R3=5A R4=00 R5=00 R6=00 R7=00\n"), std::string::npos);
    EXPECT_NE(o.out.find("30: 01 00 00"), std::string::npos);
    EXPECT_NE(o.out.find("1230: 00 00 00 00 5A 00"), std::string::npos);

    Outcome limit = RunBoard(
        dir, {"--batch", dir.Dir() + "/p.hex", "--start=8000", "--stop=8100", "--cycles=100"});
    EXPECT_EQ(ExitCode(limit), 3);
    EXPECT_NE(limit.out.find("Halt: Zyklengrenze\n"), std::string::npos) << limit.out;
}

TEST(BoardProgram, BatchRunPlaysStimuliAtTheirCycles) {
    TempDir dir;
    // 8000: JB P1.0,$; MOV 30h,P1; SJMP $
    std::ofstream(dir.Dir() + "/p.hex") << ":088000002090FD85903080FE08\n:00000001FF\n";
    std::ofstream(dir.Dir() + "/s.txt") << "# P1.0 goes low at cycle 1000\n1000 P1 0FEh\n";
    Outcome o = RunBoard(dir, {"--batch", dir.Dir() + "/p.hex", "--start=8000", "--stop=8006",
                               "--stimuli", dir.Dir() + "/s.txt"});
    ASSERT_EQ(ExitCode(o), 0) << o.err << o.out;
    EXPECT_NE(o.out.find("Halt: Stoppadresse 8006\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Zyklen: 1004\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("30: FE 00"), std::string::npos) << o.out;
    EXPECT_EQ(o.err, "");

    const struct {
        const char* text; // nullptr: no such file
        const char* error;
    } bad[] = {
        {"1000 P1 0\n1000 P9 1\n", "“, Zeile 2: unbekannter Eingang „P9“\n"},
        {"5 AN0 1\n", "“, Zeile 1: AN0 gibt es beim 8031/8051 nicht\n"},
        {nullptr, "“ lassen sich nicht öffnen\n"},
    };
    for (const auto& b : bad) {
        const std::string path = dir.Dir() + (b.text ? "/bad.txt" : "/fehlt.txt");
        if (b.text) {
            std::ofstream(path) << b.text;
        }
        Outcome f = RunBoard(dir, {"--batch", dir.Dir() + "/p.hex", "--stimuli", path});
        EXPECT_EQ(ExitCode(f), 1) << b.error;
        EXPECT_EQ(f.err, "zandrel-board: Stimuli „" + path + b.error);
        EXPECT_EQ(f.out, "") << b.error;
    }
}

TEST(BoardProgram, EndsCleanlyOnASignalAndRemovesItsLink) {
    for (int sig : {SIGTERM, SIGINT}) {
        TempDir dir;
        const std::string link = dir.Dir() + "/COM4";
        pid_t pid = Start({"--loopback", "--dir", dir.Dir(), "--port", "COM4"}, dir.Dir() + "/out",
                          dir.Dir() + "/err");
        struct stat st {};
        for (int i = 0; i < 500 && lstat(link.c_str(), &st) != 0; ++i) {
            usleep(10000);
        }
        ASSERT_EQ(lstat(link.c_str(), &st), 0) << "the link did not appear";
        PtyTestLine pc;
        ASSERT_TRUE(pc.Open(link, 9600));
        pc.Write("U");
        std::string echo;
        for (int i = 0; i < 500 && echo.empty(); ++i) {
            usleep(10000);
            echo = pc.ReadAvailable();
        }
        EXPECT_EQ(echo, "U");
        pc.Close();

        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << sig;
        EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link is still there";
        const std::string out = Slurp(dir.Dir() + "/out");
        EXPECT_NE(out.find("Schleife: " + link + " -> /dev/pts/"), std::string::npos) << out;
        EXPECT_NE(out.find("Platine beendet"), std::string::npos) << out;
    }
}

// Waits up to two seconds for `count` bytes from the board.
std::string Answer(PtyTestLine& pc, std::size_t count) {
    std::string got;
    for (int i = 0; i < 200 && got.size() < count; ++i) {
        usleep(10000);
        got += pc.ReadAvailable();
    }
    return got;
}

TEST(BoardProgram, RAndEnterAtItsInputPressTheResetButton) {
    TempDir dir;
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    const std::string link = dir.Dir() + "/COM1";
    pid_t pid = Start({"--baud", "9600", "--dir", dir.Dir()}, dir.Dir() + "/out",
                      dir.Dir() + "/err", in[0]);
    close(in[0]);
    struct stat st {};
    for (int i = 0; i < 500 && lstat(link.c_str(), &st) != 0; ++i) {
        usleep(10000);
    }
    ASSERT_EQ(lstat(link.c_str(), &st), 0) << Slurp(dir.Dir() + "/err");
    PtyTestLine pc;
    ASSERT_TRUE(pc.Open(link, 9600));
    pc.Write("\x81");
    EXPECT_EQ(Answer(pc, 1), "K");
    // SJMP $ at 8000h, started without debugging: the monitor no longer listens.
    pc.Write(std::string("\x87\x02\x80\x00\x80\xFE\x00", 7));
    EXPECT_EQ(Answer(pc, 1), "1");
    pc.Write("\x89");
    EXPECT_EQ(Answer(pc, 1), "U");
    pc.Write("\x81");
    EXPECT_EQ(Answer(pc, 1), "") << "deaf until the reset";

    const auto say = [&](const char* line) {
        ASSERT_EQ(write(in[1], line, std::strlen(line)), static_cast<ssize_t>(std::strlen(line)));
    };
    say("x\n");
    say("r\n");
    std::string out;
    for (int i = 0; i < 200 && out.find("Reset-Taste gedrückt") == std::string::npos; ++i) {
        usleep(10000);
        out = Slurp(dir.Dir() + "/out");
    }
    EXPECT_NE(out.find("„x“ kenne ich nicht"), std::string::npos) << out;
    ASSERT_NE(out.find("Reset-Taste gedrückt"), std::string::npos) << out;
    pc.Write("\x81");
    EXPECT_EQ(Answer(pc, 1), "K") << "the monitor listens again";

    // The end of its input leaves the board running.
    close(in[1]);
    usleep(50000);
    pc.Write("\x81");
    EXPECT_EQ(Answer(pc, 1), "K");
    pc.Close();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

} // namespace zandrel
