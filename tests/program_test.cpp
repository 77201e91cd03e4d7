// The headless modes of the real program on logs that cannot be used, inputs without
// end, logs that change while they are replayed, and bad command lines.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

using run_program::Outcome;
using run_program::quote;
using run_program::readAll;

// Gives a test its own scratch directory and runs the real program in it through a shell. A test
// writes its logs and command files with write(), passes their quoted paths to run(), and judges
// the exit status, standard output and standard error that come back. The directory goes when the
// fixture is destroyed, so nothing carries over between tests.
class Program : public testing::Test {
 protected:
  // The process id and the test's name keep test processes running side by side out of each
  // other's files. An earlier process may have had the same id and died before its clean-up, so
  // the directory is emptied before it is made.
  Program() : dir_(fs::path(testing::TempDir()) / ("program-" + std::to_string(::getpid()) + "-" + name())) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Program() override { fs::remove_all(dir_); }

  // Static because the constructor calls it while dir_ is still being initialised. GoogleTest
  // builds the fixture inside a running test, so there is a current test to ask.
  static std::string name() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }
  std::string path(const std::string& file) const { return (dir_ / file).string(); }
  // Returns the path so that a call can stand inside quote() or as run()'s input. The stream is a
  // temporary, closed at the end of its statement, so the bytes are in the file before the program
  // starts. Writing a name again replaces the old content.
  std::string write(const std::string& file, const std::string& bytes) const {
    std::ofstream(path(file), std::ios::binary) << bytes;
    return path(file);
  }

  // Runs the program with `arguments` (already quoted), standard input from `input`,
  // for at most a minute.
  Outcome run(const std::string& arguments, const std::string& input = "/dev/null", const std::string& before = "") const {
    // `before` is raw shell text put in front of the program: a background job ending in "& " or a
    // "cd ... && ". The status is saved before `wait`, which would otherwise replace it, and
    // `wait` lets background jobs end before the next run touches the same files. A run killed at
    // the time limit ends with 137 (128 + 9), which no test here accepts.
    const std::string command = before + "timeout -s KILL 60 " + quote(MAHJONG_REPLAY) + " " + arguments + " <" +
                                quote(input) + " >" + quote(path("out")) + " 2>" + quote(path("err")) +
                                "; status=$?; wait; exit $status";
    return run_program::run(command, path("out"), path("err"));
  }

  fs::path dir_;
};

const std::string kLog = TEST_DATA_DIR "/two_hands.csv";

TEST_F(Program, EveryModeFailsOnALogThatCannotBeReadWithTheSystemsReason) {
  const std::string missing = path("missing.csv");
  const std::string loop = path("loop.csv");
  // The link's target is itself, so resolving it never ends and the open fails with ELOOP.
  fs::create_symlink(loop, loop);
  const std::string socketPath = path("socket.csv");
  // Binding the socket creates its file in the directory; opening such a file as a log fails with
  // ENXIO.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // copy() writes no terminating zero. The address starts zeroed and its last byte is left alone,
  // so the path stays terminated.
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const struct {
    std::string log;
    std::string reason;
  } logs[] = {
      {missing, "No such file or directory"},
      {dir_.string(), "Is a directory"},
      {loop, "Too many levels of symbolic links"},
      {socketPath, "No such device or address"},
  };
  for (const auto& log : logs) {
    for (const std::string mode : {"--summary", "--script", "--check"}) {
      // The command file gives --script something to run, so that an empty standard output shows
      // it stopped at the log.
      const Outcome r = run(mode + " " + quote(log.log), write("commands", "state\n"));
      EXPECT_EQ(r.status, 1) << mode << " " << log.log;
      EXPECT_EQ(r.err, "Open file error!\nmahjong-replay: " + log.log + ": " + log.reason + "\n") << mode;
      EXPECT_EQ(r.out, "") << mode << ": no command is run";
    }
  }
  ::close(sock);
}

TEST_F(Program, ALogInTheWrongEncodingIsNamedByEveryMode) {
  // The literal is split after the byte order mark because the digit 1 would otherwise be read as
  // part of the hex escape.
  const std::string log = write("utf8.csv", "\xEF\xBB\xBF" "1,0,x\nscore,0,0,0,0\n");
  const std::string problem = log + " looks like UTF-8 text; the log must be Big5";
  for (const std::string mode : {"--summary", "--script"}) {
    const Outcome r = run(mode + " " + quote(log));
    EXPECT_EQ(r.status, 1) << mode;
    EXPECT_EQ(r.err, "mahjong-replay: " + problem + "\n") << mode;
  }
  // --check treats the problem as a finding: it goes to standard output without the program's
  // name, where the other modes write an error.
  const Outcome check = run("--check " + quote(log));
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, problem + "\n");
}

TEST_F(Program, EndlessDevicesAreRefusedAtOnce) {
  for (const std::string mode : {"--summary", "--script", "--check"}) {
    const Outcome r = run(mode + " /dev/zero");
    // A mode that tried to read the device to its end would be killed after a minute and give 137,
    // not 1.
    EXPECT_EQ(r.status, 1) << mode;
    EXPECT_NE(r.err.find("/dev/zero: is a device, not a log file"), std::string::npos) << r.err;
  }
}

TEST_F(Program, APipedLogIsReadOnceAndGivesWhatTheFileGives) {
  const Outcome fromFile = run("--check " + quote(kLog));
  const Outcome piped = run("--check /dev/stdin", kLog);
  EXPECT_EQ(piped.status, fromFile.status);
  // A finding starts with the log's name, which differs between the two runs, so the comparison
  // swaps in "/dev/stdin" for the text before the first colon.
  EXPECT_EQ(piped.out, "/dev/stdin" + fromFile.out.substr(fromFile.out.find(':')));

  const std::string fifo = path("fifo.csv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // cat waits in the background until the program opens the FIFO, then writes the log once. A
  // program that opened it again afterwards would wait for a writer that never comes, until the
  // time limit.
  const Outcome throughFifo = run("--summary " + quote(fifo), "/dev/null", "cat " + quote(kLog) + " >" + quote(fifo) + " & ");
  EXPECT_EQ(throughFifo.status, 0);
  EXPECT_EQ(throughFifo.out, run("--summary " + quote(kLog)).out);
}

TEST_F(Program, AReadableLogWithoutAHandSummarisesToNothing) {
  const Outcome r = run("--summary " + quote(write("blank.csv", "\n\njunk\n")));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

// Status 2 stands for a bad command line and 1 for a log that fails. The files a.csv and b.csv do
// not exist, so a 2 there shows that the option was refused before either was opened.
TEST_F(Program, CommandLinesAreCheckedBeforeAnyLogIsRead) {
  const struct {
    std::string arguments;
    int status;
    std::string errorPart;
  } cases[] = {
      {"--summary --check", 2, "takes one LOG, not the option --check"},
      {"--check --summary", 2, "takes one LOG, not the option --summary"},
      {"--script", 2, "--script needs a LOG"},
      {"--summary a.csv b.csv --check", 2, "takes LOGs, not the option --check"},
      {"--summary -- " + quote(kLog), 0, ""},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments;
    // An empty errorPart is found at position 0, so the accepted case is judged by its status
    // alone.
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.arguments << ": " << r.err;
  }
  const std::string dashed = write("-x.csv", readAll(kLog));
  // The program starts inside the directory so that the log's name really begins with a dash;
  // after "--" it must be taken as a file.
  const Outcome r = run("--summary -- -x.csv", "/dev/null", "cd " + quote(dir_.string()) + " && ");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, run("--summary " + quote(kLog)).out);
}

TEST_F(Program, AnEndlessCommandLineIsRefusedAndTheNextCommandRuns) {
  // One line of 10 << 20 = 10,485,760 bytes, then a good command.
  const std::string commands = write("commands", std::string(10 << 20, 'x') + "\nstep\n");
  const Outcome r = run("--script " + quote(kLog), commands);
  EXPECT_EQ(r.status, 1);
  // The single "run true" comes from the step after the refused line.
  EXPECT_EQ(r.out, "run true\n");
  EXPECT_NE(r.err.find("error: bad command: xxxx"), std::string::npos);
  EXPECT_NE(r.err.find("(longer than 4096 bytes)"), std::string::npos);
  // The message may quote just the start of the line, however long that line is.
  EXPECT_LT(r.err.size(), 200u);
}

TEST_F(Program, MessagesWriteControlBytesAsEscapes) {
  const std::string log = write("ctl.csv", "1,\x1B[2J,x,,,,,,,\nscore,0,0,0,0\n");
  const Outcome r = run("--check " + quote(log));
  EXPECT_EQ(r.status, 1);
  // The doubled backslash looks for the four visible characters \x1B; the check after it makes
  // sure the raw escape byte is nowhere in the output.
  EXPECT_NE(r.out.find("\\x1B[2J"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1B'), std::string::npos);
}

TEST_F(Program, CheckSaysOnceWhatALineReadTwiceBreaks) {
  // A hand whose first turn line is numbered 2 reads that line twice: once after the
  // set-up, once in its own turn group.
  const std::string wind = "\xAD\xB7";
  // The wind's bytes are joined in from their own string, since the E after them is a hex digit
  // and would extend the escape. The faulty record, with seat 9, is the sixth line, which the
  // finding must name.
  const std::string log = write("twice.csv", ",E" + wind + "E,0,0,0\n,0,,,1A,,,,,\n,1,,,1A,,,,,\n,2,,,1A,,,,,\n"
                                             ",3,,,1A,,,,,\n2,9,x,1A,1A,,,,,\nscore,0,0,0,0\n");
  const Outcome r = run("--check " + quote(log));
  EXPECT_EQ(r.status, 1);
  const std::string finding = log + ":6: action record's seat \"9\" is not 0 to 3; skipped\n";
  ASSERT_NE(r.out.find(finding), std::string::npos) << r.out;
  // The second search starts one byte past the first match, so it would find a repeat.
  EXPECT_EQ(r.out.find(finding, r.out.find(finding) + 1), std::string::npos) << r.out;
}

// An added kong grows only a pong of its own tile: the log check says so as the replay
// does, also where the row holds another meld of three (a chow) before the kong.
TEST_F(Program, CheckAndScriptAgreeOnAnAddedKongWithoutItsPong) {
  const std::string wind = "\xAD\xB7";
  const std::string chow = "\xA6\x59";
  const std::string addedKong = "\xA5\x5B\xBA\x62";
  const std::string log = write("added.csv", ",E" + wind + "E,0,0,0\n,0,,,0A 0B,,,,,\n,1,,,0A,,,,,\n,2,,,0A,,,,,\n"
                                             ",3,,,0A,,,,,\n1,0," + chow + ",1A,0A,1,,,,\n2,0," + addedKong +
                                             ",0B,0A,1,,9,,\nscore,0,0,0,0\n");
  const std::string finding = log + ":7: added kong finds no pong of its tile in the melds; the kong stays a meld of its own";
  const Outcome checked = run("--check " + quote(log));
  EXPECT_EQ(checked.status, 1);
  EXPECT_NE(checked.out.find(finding), std::string::npos) << checked.out;
  const Outcome script = run("--script " + quote(log), write("steps", "step\nstep\nstate\n"));
  EXPECT_NE(script.err.find(finding), std::string::npos) << script.err;
  EXPECT_NE(script.out.find("door 0A 2A 1A | 0B 0B 0B 0B |"), std::string::npos) << script.out;
}

TEST_F(Program, CheckListsAtMostItsCapAndCountsTheRest) {
  std::string log;
  // 100,005 junk lines and the finding for the missing hand make 100,006 problems. 100,000 are
  // listed, 6 are left over, and two closing lines follow, hence 100,002 lines of output.
  for (int i = 0; i < 100005; ++i) log += "junk\n";
  const Outcome r = run("--check " + quote(write("junk.csv", log)));
  EXPECT_EQ(r.status, 1);
  std::istringstream lines(r.out);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_EQ(all.size(), 100002u);
  // The empty log's finding (no line) comes first.
  EXPECT_NE(all[0].find("the log holds no complete hand"), std::string::npos);
  EXPECT_EQ(all[99999].substr(all[99999].find(':')), ":99999: line fits no kind of log line; dropped");
  EXPECT_EQ(all[100000].substr(all[100000].find(':')),
            ": 6 more problems not listed (at most 100000 are)");
  EXPECT_EQ(all[100001].substr(all[100001].find(':')), ": 100006 problems");
}

// The exit status of the shell line `command` run with standard output on a pipe whose
// reader has gone and SIGPIPE ignored, as behind a `| head` that has ended.
int runWithReaderGone(const std::string& command) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(126);
    ::close(ends[0]);
    ::dup2(ends[1], 1);
    ::close(ends[1]);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return run_program::exitStatus(raw);
}

TEST_F(Program, EveryTextModeSaysWhenItsOutputCannotBeWritten) {
  const std::string commands = write("commands", "step\nstate\nstep\nstate\n");
  const struct {
    std::string mode;
    std::string input;
  } modes[] = {
      {"--script", commands},
      {"--script --utf8", commands},
      {"--summary --follow --idle 0", "/dev/null"},
      {"--summary --follow --utf8 --idle 0", "/dev/null"},
      {"--summary", "/dev/null"},
      {"--summary --jobs 2", "/dev/null"},
      {"--check", "/dev/null"},
      {"--audit", "/dev/null"},
      {"--results", "/dev/null"},
      {"--results --format json", "/dev/null"},
  };
  for (const auto& m : modes) {
    const std::string program =
        "timeout -s KILL 60 " + quote(MAHJONG_REPLAY) + " " + m.mode + " " + quote(kLog) + " <" + quote(m.input);
    const Outcome full = run_program::run(program + " >/dev/full 2>" + quote(path("err")), path("out"), path("err"));
    EXPECT_EQ(full.status, 1) << m.mode << " >/dev/full";
    EXPECT_EQ(full.err, "mahjong-replay: cannot write the output: No space left on device\n") << m.mode;
    const int gone = runWithReaderGone(program + " 2>" + quote(path("err")));
    EXPECT_EQ(gone, 1) << m.mode << " with the reader gone";
    EXPECT_EQ(readAll(path("err")), "mahjong-replay: cannot write the output: Broken pipe\n") << m.mode;
  }
}

// The log is truncated, extended and rewritten by another process while the replay
// runs: the replay ends cleanly, in bounded time, with what it read.
TEST_F(Program, ALogThatChangesWhileItIsReplayedNeverBreaksTheReplay) {
  // 3000 copies of the log and 10,000 commands give the program enough work for the change to land
  // while it runs.
  const std::string original = readAll(kLog);
  std::string big;
  for (int i = 0; i < 3000; ++i) big += original;
  const std::string log = write("changing.csv", big);
  const std::string commands = write("commands", [] {
    std::string c;
    for (int i = 0; i < 2000; ++i) c += "step\npaint\nstate\nhand 1\nturn 3\n";
    return c;
  }());
  // In order: emptied, cut short, extended with zero bytes, replaced in place by a shorter log,
  // and appended to.
  const std::string changes[] = {
      "truncate -s 0 " + quote(log),
      "truncate -s 1000 " + quote(log),
      "truncate -s 100M " + quote(log),
      "head -c 5000 " + quote(kLog) + " >" + quote(log),
      "cat " + quote(kLog) + " >>" + quote(log),
  };
  for (const std::string& change : changes) {
    for (const std::string mode : {"--summary", "--script"}) {
      // The run before left the log changed, so it is restored first. That is safe because run()
      // waits for the background change to end.
      write("changing.csv", big);
      const std::string changer = "(sleep 0.05; " + change + ") & ";
      const Outcome r = run(mode + " " + quote(log), commands, changer);
      // The shell reports death by a signal as 128 plus its number, such as 139 for a segmentation
      // fault or 137 for the time limit.
      EXPECT_LT(r.status, 128) << mode << " with " << change << ": " << r.err;
      EXPECT_TRUE(r.status == 0 || r.status == 1) << mode << " with " << change;
    }
  }
}

// The state blocks of a script's output, without its step and summary lines, and
// without the turn count (a jump sets the current hand's, playback keeps the first's).
std::string states(const std::string& out) {
  std::istringstream in(out);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    // Cuts the line from " turns=" to its end; a cursor line without that text is kept whole.
    if (line.rfind("cursor ", 0) == 0) line = line.substr(0, line.find(" turns="));
    for (const char* word : {"cursor ", "table ", "player ", "hand", "door", "bonus", "discards"}) {
      // Matches the start of the line, so "hand" also keeps lines where more text follows
      // directly. Lines such as "run true" match no word and drop out.
      if (line.rfind(word, 0) == 0) {
        kept += line + "\n";
        break;
      }
    }
  }
  return kept;
}

// Each case runs two scripts, one that jumps or steps back and one that reaches the same place by
// plain steps, and compares their state blocks. In the first case, three steps and a back must
// equal two steps.
TEST_F(Program, ScriptStepsBackAndGoesToALineWithoutOutputOfTheirOwn) {
  const struct {
    const char* what;
    std::string commands;
    std::string same;  // commands that reach the same state
  } cases[] = {
      {"back from the third step", "step\npaint\nstep\npaint\nstep\nback\nstate\n", "step\npaint\nstep\nstate\n"},
      {"a seat line names the set-up", "step\npaint\nstep\nline 3\nstate\n", "step\nstate\n"},
  };
  // Puts a paint between steps but none after the last: steps(3) is step, paint, step, paint,
  // step.
  auto steps = [](int n) {
    std::string commands;
    for (int i = 0; i < n; ++i) commands += i > 0 ? "paint\nstep\n" : "step\n";
    return commands;
  };
  // The fixture's first hand takes 11 steps, the whole log 17.
  const struct {
    const char* what;
    std::string commands;
    std::string same;
  } counted[] = {
      {"back across a hand", "hand 1\nback\nstate\n", steps(11) + "state\n"},
      {"back from the end", "turn 0\nstep\nback\nstate\n", steps(17) + "state\n"},
      {"a score record names its tai record's step", "line 17\nstate\n", steps(11) + "state\n"},
      {"the drawn-hand line at the log's end names the end", "line 29\nstate\n", steps(17) + "step\nstate\n"},
  };
  for (const auto& c : counted) {
    const Outcome moved = run("--script " + quote(kLog), write("moved", c.commands));
    const Outcome same = run("--script " + quote(kLog), write("same", c.same));
    EXPECT_EQ(moved.status, 0) << c.what << ": " << moved.err;
    EXPECT_EQ(states(moved.out), states(same.out)) << c.what;
  }
  for (const auto& c : cases) {
    const Outcome moved = run("--script " + quote(kLog), write("moved", c.commands));
    const Outcome same = run("--script " + quote(kLog), write("same", c.same));
    EXPECT_EQ(moved.status, 0) << c.what << ": " << moved.err;
    EXPECT_EQ(moved.err, "") << c.what;
    // Without this, two scripts that printed no state at all would compare as equal.
    EXPECT_NE(states(moved.out), "") << c.what;
    EXPECT_EQ(states(moved.out), states(same.out)) << c.what;
  }
}

// The same position has one state: a paint draws it and changes nothing, wherever the
// replay stands (after a draw, a claim, a jump, a step back, at the end).
TEST_F(Program, ScriptPaintLeavesTheStateAsItWas) {
  const struct {
    const char* what;
    const char* commands;
  } cases[] = {
      {"after the first draw", "step\n"},
      {"after a claim", "step\nstep\nstep\nstep\nstep\n"},
      {"after a hand jump", "hand 1\n"},
      {"after a turn jump", "hand 0\nturn 2\n"},
      {"after a step back", "step\nstep\nstep\nback\n"},
      {"at a line", "line 8\n"},
      {"at the end", "turn 0\nstep\n"},
  };
  for (const auto& c : cases) {
    const Outcome r =
        run("--script " + quote(kLog), write("commands", std::string(c.commands) + "state\npaint\nstate\npaint\npaint\nstate\n"));
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    const std::string blocks = states(r.out);
    const std::size_t third = blocks.size() / 3;
    ASSERT_EQ(third * 3, blocks.size()) << c.what;
    EXPECT_EQ(blocks.substr(0, third), blocks.substr(third, third)) << c.what;
    EXPECT_EQ(blocks.substr(0, third), blocks.substr(2 * third)) << c.what;
  }
  // After a draw the block shows the drawn tile, painted or not.
  const Outcome drawn = run("--script " + quote(kLog), write("commands", "step\npaint\nstate\n"));
  EXPECT_NE(drawn.out.find(" draw=7B "), std::string::npos) << drawn.out;
}

TEST_F(Program, ScriptRefusesALineInNoHandAndGoesOn) {
  // Past the log's end, below the first line, and not a number. None of them may move the replay,
  // so the final state is that of the one step, while the status still records the failures.
  const Outcome r = run("--script " + quote(kLog), write("commands", "step\nline 99999\nline 0\nline x\nstate\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "error: bad command: line 99999\nerror: bad command: line 0\nerror: bad command: line x\n");
  EXPECT_EQ(states(r.out), states(run("--script " + quote(kLog), write("step", "step\nstate\n")).out));
}

TEST_F(Program, RenderGoesToALineAndRefusesOneInNoHand) {
  const Outcome drawn = run("--render " + quote(path("line.png")) + " --line 3 " + quote(kLog));
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_TRUE(fs::is_regular_file(path("line.png")));
  const Outcome first = run("--render " + quote(path("first.png")) + " " + quote(kLog));
  EXPECT_EQ(readAll(path("line.png")), readAll(path("first.png")));  // line 3 is read by the first step

  const struct {
    std::string arguments;
    std::string errorPart;
  } refused[] = {
      {"--line 3 --hand 1", "--line cannot be given with --hand or --turn"},
      {"--turn 2 --line 3", "--line cannot be given with --hand or --turn"},
      {"--line 0", "--line needs a line number from 1, not '0'"},
      {"--line 3 --line 4", "--line given twice"},
      {"--line 99999", "line 99999 of " + kLog + " is in no hand"},
  };
  for (const auto& c : refused) {
    const Outcome r = run("--render " + quote(path("refused.png")) + " " + c.arguments + " " + quote(kLog));
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.arguments << ": " << r.err;
    EXPECT_FALSE(fs::exists(path("refused.png"))) << c.arguments;
  }
}

TEST_F(Program, Utf8WritesTheSummaryLinesAndTheWindTextDecoded) {
  const std::string sample = TEST_DATA_DIR "/../../assets/logs/test2.csv";
  const Outcome big5 = run("--summary " + quote(sample));
  const Outcome utf8 = run("--summary --utf8 " + quote(sample));
  EXPECT_EQ(utf8.status, 0);
  ASSERT_FALSE(big5.out.empty());
  EXPECT_NE(utf8.out, big5.out);
  // Three bytes for the first character and one for the digit. The literal is split so that the 1
  // does not join the hex escape.
  EXPECT_EQ(utf8.out.substr(0, 4), "\xE7\xAC\xAC" "1");  // 第1 in UTF-8
  // Decoding may change the text of a line but not the number of lines.
  EXPECT_EQ(std::count(utf8.out.begin(), utf8.out.end(), '\n'), std::count(big5.out.begin(), big5.out.end(), '\n'));
  const Outcome script = run("--script --utf8 " + quote(sample), write("commands", "step\nstate\nlabels\n"));
  EXPECT_EQ(script.status, 0);
  EXPECT_NE(script.out.find(" wind=\xE6\x9D\xB1\xE9\xA2\xA8\xE6\x9D\xB1\n"), std::string::npos);  // 東風東
  EXPECT_NE(script.out.find("label1 \xE6\x9D\xB1"), std::string::npos);  // labels stay UTF-8
}

TEST_F(Program, ResultsRefuseABadFormatAndAnUnreadableLog) {
  const Outcome bad = run("--results --format xml " + quote(kLog));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--format needs tsv or json, not 'xml'"), std::string::npos);
  const Outcome missing = run("--results " + quote(path("missing.csv")));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos);
  const Outcome json = run("--results --format json " + quote(kLog));
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out.substr(0, 3), "[\n ");
  const Outcome tsv = run("--results -- " + quote(kLog));
  EXPECT_EQ(tsv.status, 0);
  EXPECT_EQ(tsv.out.substr(0, 5), "hand\t");
}

// The peak memory of one run of the program (kB), its output thrown away.
long peakKilobytes(const std::string& arguments) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Under AddressSanitizer freed blocks wait in a quarantine of up to 256 MB before
    // they are reused, so memory handed on and let go would count as kept: none here.
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(given ? given : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    const std::string command = "exec " + quote(MAHJONG_REPLAY) + " " + arguments + " </dev/null >/dev/null 2>&1";
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return -1;
  // Workers of several logs are waited for by the program, and so counted here too.
  return usage.ru_maxrss;
}

// Millions of tiny hands: each hand's entry is handed on and let go as it is read, so
// that --results and --stats take what replaying the log takes, whatever its number of
// hands (one log, and several through the workers).
TEST_F(Program, ResultsAndStatsOfManyTinyHandsTakeNoMoreMemoryThanTheReplay) {
  const std::string drawn = "\xAC\x79\xA7\xBD";  // 流局
  std::string log = ",E\xAD\xB7" "E,0,0,0\n,0,,,1A 2A,,,,,\n,1,,,1A 2A,,,,,\n,2,,,1A 2A,,,,,\n,3,,,1A 2A,,,,,\n" + drawn + "\n";
  while (log.size() < (std::size_t{4} << 20)) log += "1\n" + drawn + "\n";  // about 600,000 hands
  const std::string file = quote(write("tiny.csv", log));
  const long replay = peakKilobytes("--summary --jobs 1 " + file);
  ASSERT_GT(replay, 0);
  for (const std::string mode : {"--results", "--results --format json", "--stats", "--stats --format json"}) {
    for (const std::string& logs : {file, file + " " + file}) {
      const long peak = peakKilobytes(mode + " " + logs);
      ASSERT_GT(peak, 0) << mode;
      EXPECT_LE(peak, replay + 32 * 1024) << mode << " " << logs << ": " << peak << " kB, the replay " << replay
                                          << " kB";
    }
  }
}

// A million tiny hands: the index keeps little per hand (its place, hash and turn groups
// in 8 bytes), so that their replay takes about 8 bytes a hand more than that of one hand,
// far from the 16 a hand that a 16-byte index entry costs.
TEST_F(Program, ReplayOfManyTinyHandsKeepsLittlePerHand) {
  const std::string hand = "1\n\xAC\x79\xA7\xBD\n";  // 流局
  std::string log;
  while (log.size() < (std::size_t{8} << 20)) log += hand;  // about 1,200,000 hands
  const long one = peakKilobytes("--summary --jobs 1 " + quote(write("one.csv", hand)));
  const long many = peakKilobytes("--summary --jobs 1 " + quote(write("tiny.csv", log)));
  ASSERT_GT(one, 0);
  ASSERT_GT(many, 0);
  const double perHand = static_cast<double>(many - one) * 1024 / static_cast<double>(log.size() / hand.size());
  EXPECT_LE(perHand, 12.0) << many << " kB for the log, " << one << " kB for one hand";
}

// One hand of millions of lines: --review reads it from the log line by line and writes
// its decisions as they come, so that it takes what replaying the log takes.
TEST_F(Program, ReviewOfAHandOfMillionsOfLinesTakesNoMoreMemoryThanTheReplay) {
  constexpr std::size_t kSize = std::size_t{6} << 20;
  std::string turns;  // a turn group a line, no decision
  while (turns.size() < kSize) turns += "1\n2,\n";
  turns += "score\n";
  std::string discards = ",E\xAD\xB7" "E,0,0,0\n,0,,,1A 2A,,,,,\n,1,,,1A 2A,,,,,\n,2,,,1A 2A,,,,,\n,3,,,1A 2A,,,,,\n";
  while (discards.size() < kSize) discards += "1,0,\xBA\x4E,3A,1A 2A 3A,,,,,\n1,0,\xA5\xE1,3A,1A 2A,,,,,\n";  // 摸, 丟
  discards += "score,0,0,0,0\n";
  for (const std::string& file : {quote(write("turns.csv", turns)), quote(write("discards.csv", discards))}) {
    const long replay = peakKilobytes("--summary --jobs 1 " + file);
    ASSERT_GT(replay, 0);
    for (const std::string format : {"text", "tsv", "json"}) {
      const long peak = peakKilobytes("--review --format " + format + " " + file);
      ASSERT_GT(peak, 0) << format;
      EXPECT_LE(peak, replay + 16 * 1024) << file << " " << format << ": " << peak << " kB, the replay " << replay
                                          << " kB";
    }
  }
}

// Millions of tiny hands that seat no table: --render finds no position, and lets the
// log's index go before the check reads the file again for its message.
TEST_F(Program, RenderOfManyHandsThatSeatNoTableTakesNoMoreMemoryThanTheReplay) {
  std::string log;
  while (log.size() < (std::size_t{16} << 20)) log += "1\n\xAC\x79\xA7\xBD\n";  // 流局
  const std::string file = quote(write("unseated.csv", log));
  const long replay = peakKilobytes("--summary --jobs 1 " + file);
  ASSERT_GT(replay, 0);
  const long peak = peakKilobytes("--render " + quote(path("unseated.png")) + " " + file);
  ASSERT_GT(peak, 0);
  EXPECT_LE(peak, replay + 16 * 1024) << peak << " kB, the replay " << replay << " kB";
  EXPECT_FALSE(fs::exists(path("unseated.png")));
}

// A file that holds no hand has no results: --results says so, as --render and the
// window do, writes nothing (not a table of "unknown" hands) and fails.
TEST_F(Program, ResultsOfAFileThatHoldsNoHandSaySoAndFail) {
  const std::string notes = write("notes.txt", "Some notes\nwith a score of 3\nand 4\n");
  const std::string empty = write("empty.csv", "");
  const struct {
    std::string log;
    std::string finding;  // what --check says first, in brackets after the message
  } cases[] = {
      {notes, " (--check: " + notes + ":1: line fits no kind of log line; dropped)"},
      {empty, " (--check: " + empty + ": the log holds no complete hand; nothing to replay)"},
      {TEST_DATA_DIR "/faulty.csv", " (--check: " TEST_DATA_DIR "/faulty.csv:3: seat line's seat \"9\" is not 0 to 3"},
  };
  for (const auto& c : cases) {
    for (const std::string format : {"tsv", "json"}) {
      const Outcome r = run("--results --format " + format + " " + quote(c.log));
      EXPECT_EQ(r.status, 1) << c.log << " " << format;
      EXPECT_EQ(r.out, "") << c.log << " " << format;
      EXPECT_EQ(r.err.rfind("mahjong-replay: " + c.log + " holds no hand: there are no results to list" + c.finding, 0),
                0u)
          << r.err;
    }
  }
  const Outcome log = run("--results " + quote(kLog));
  EXPECT_EQ(log.status, 0);
  EXPECT_EQ(log.err, "");
}

// Nor has it statistics: --stats counts no "hands" of it, says so as --results does and
// fails; among several logs it is left out and the others are counted.
TEST_F(Program, StatsOfAFileThatHoldsNoHandLeaveItOutAndFail) {
  const std::string notes = write("notes.txt", "Some notes\nwith a score of 3\nand 4\n");
  const std::string message = "mahjong-replay: " + notes + " holds no hand: there are no statistics to count (--check: " +
                              notes + ":1: line fits no kind of log line; dropped)\n";
  for (const std::string format : {"text", "json"}) {
    const std::string stats = "--stats --format " + format + " ";
    const Outcome none = run(stats + quote(path("missing.csv")));
    const Outcome alone = run(stats + quote(notes));
    EXPECT_EQ(alone.status, 1) << format;
    EXPECT_EQ(alone.out, none.out) << format;  // the sums of no file
    EXPECT_EQ(alone.err, message) << format;
    const Outcome log = run(stats + quote(kLog));
    const Outcome among = run(stats + quote(notes) + " " + quote(kLog));
    EXPECT_EQ(log.status, 0) << format;
    EXPECT_EQ(among.status, 1) << format;
    EXPECT_EQ(among.out, log.out) << format;
    EXPECT_EQ(among.err, message) << format;
  }
}

TEST_F(Program, RenderKeepsTheTablesProportionsWhenAskedAndRefusesTheOptionTwice) {
  // 400x200 is twice as wide as high, while the table, at 876x844, is nearly square. Filling the
  // picture and keeping the shape must therefore give different images.
  const Outcome stretched = run("--render " + quote(path("s.png")) + " --size 400x200 " + quote(kLog));
  const Outcome kept = run("--render " + quote(path("k.png")) + " --size 400x200 --keep-proportions " + quote(kLog));
  ASSERT_EQ(stretched.status, 0) << stretched.err;
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_NE(readAll(path("s.png")), readAll(path("k.png")));
  // A picture of the table's own shape is the same either way.
  run("--render " + quote(path("s2.png")) + " --size 876x844 " + quote(kLog));
  run("--render " + quote(path("k2.png")) + " --size 876x844 --keep-proportions " + quote(kLog));
  EXPECT_EQ(readAll(path("s2.png")), readAll(path("k2.png")));
  const Outcome twice = run("--render " + quote(path("t.png")) + " --keep-proportions --keep-proportions " + quote(kLog));
  EXPECT_EQ(twice.status, 2);
}

}  // namespace
