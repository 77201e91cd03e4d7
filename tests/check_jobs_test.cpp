// --check of one large log in several processes (--jobs N): its findings, their order,
// the counts, the status and the messages byte for byte what one process gives, on the
// sample logs and on simulated logs cut into ranges of a hand or two (--jobs 64), with
// faults in the lines where ranges start and end; more findings than are listed; and a
// file changed on disk while the workers replay it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log_hands.h"
#include "run_program.h"
#include "tools/simulate/game.h"

namespace {

using log_hands::Hand;
using log_hands::handsOf;
using log_hands::join;
using log_hands::withField;
using run_program::Outcome;
using run_program::quote;
using run_program::readAll;
using run_program::TempDir;

// The first hands of the ranges a run planned and used, as it tells them on the
// descriptor MAHJONG_REPLAY_RANGES_FD; both empty when the log was one process's.
struct Ranges {
  std::vector<std::string> planned;
  std::vector<std::string> used;
};

Ranges rangesOf(const std::string& told) {
  Ranges ranges;
  std::istringstream lines(told);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    std::vector<std::string>& to = what == "ranges" ? ranges.planned : ranges.used;
    for (std::string hand; words >> hand;) to.push_back(hand);
  }
  return ranges;
}

// Four simulated games, one after another: about a hundred hands.
std::string simulatedLog(std::uint64_t seed) {
  std::string bytes;
  for (std::uint64_t game = 0; game < 4; ++game) {
    simulate::GameOptions options;
    options.seed = seed * 100 + game;
    bytes += simulate::playGame(options);
  }
  return bytes;
}

// The line number of a --check finding line ("PATH:LINE: ..."), or 0.
std::uint64_t findingLine(const std::string& line, const std::string& path) {
  if (line.rfind(path + ":", 0) != 0 || line.size() <= path.size() + 1) return 0;
  if (line[path.size() + 1] < '0' || line[path.size() + 1] > '9') return 0;
  return std::strtoull(line.c_str() + path.size() + 1, nullptr, 10);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CheckJobs : public testing::Test {
 protected:
  CheckJobs() : dir_("check-jobs-") {}

  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The program with `arguments`, standard output and error to files of their own, the
  // ranges it tells in `ranges`.
  Outcome run(const std::string& arguments, Ranges* ranges = nullptr) const {
    const std::string command = "MAHJONG_REPLAY_RANGES_FD=3 timeout -s KILL 60 " + quote(MAHJONG_REPLAY) + " " +
                                arguments + " </dev/null >" + quote(dir_.file("out")) + " 2>" +
                                quote(dir_.file("err")) + " 3>" + quote(dir_.file("ranges"));
    const Outcome outcome = run_program::run(command, dir_.file("out"), dir_.file("err"));
    if (ranges != nullptr) *ranges = rangesOf(readAll(dir_.file("ranges")));
    return outcome;
  }

  // The program in a process group of its own: once it has started a worker the whole
  // group is stopped, `meanwhile` runs, and the group goes on. False when no worker
  // was started.
  bool runStoppedAtWorkers(const std::vector<std::string>& arguments, const std::function<void()>& meanwhile,
                           Outcome& outcome) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      const int out = ::open(dir_.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(dir_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int in = ::open("/dev/null", O_RDONLY);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<std::string> copies = arguments;
      std::vector<char*> argv = {const_cast<char*>(MAHJONG_REPLAY)};
      for (std::string& a : copies) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(MAHJONG_REPLAY, argv.data());
      ::_exit(127);
    }
    ::setpgid(pid, pid);
    const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    bool started = false;
    for (int tries = 0; tries < 60000 && !started; ++tries) {
      started = !readAll(children).empty();
      if (started) break;
      // A run that ended before a worker was seen is not waited for any longer (it is
      // left unreaped, so that its status is read below).
      siginfo_t ended{};
      if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (started) {
      ::kill(-pid, SIGSTOP);
      meanwhile();
      ::kill(-pid, SIGCONT);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    outcome = {run_program::exitStatus(raw), readAll(dir_.file("out")), readAll(dir_.file("err"))};
    return started;
  }

  TempDir dir_;
};

TEST_F(CheckJobs, FindingsAreThoseOfOneProcessOnLogsCutIntoManyRanges) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Hand>&)> change;
    bool findings = true;  // one process finds something
    bool cut = true;       // the log is cut into ranges (none when the loader has findings)
  };
  auto everyHand = [](std::size_t from, std::size_t step, std::function<void(Hand&)> change) {
    return [=](std::vector<Hand>& hands) {
      for (std::size_t h = from; h < hands.size(); h += step) {
        if (hands[h].size() > 6) change(hands[h]);
      }
    };
  };
  const std::vector<Case> cases = {
      {"as simulated", [](std::vector<Hand>&) {}, false},
      // The first step of a range: the header and the seats' lines.
      {"a code that is no tile in the first seat's line", everyHand(0, 1, [](Hand& hand) {
         hand[1] = withField(hand[1], 4, "9Z " + hand[1].substr(hand[1].find("A") - 1, 2));
       })},
      {"a header whose dealer cannot be read", everyHand(0, 1, [](Hand& hand) { hand[0] = withField(hand[0], 2, "x"); })},
      {"the first record names a seat that is not at the table",
       everyHand(0, 1, [](Hand& hand) { hand[5] = withField(hand[5], 1, "9"); })},
      // The last lines before a range's end: the win, the tai and the score.
      {"the last record before the tai names a seat that is not at the table", everyHand(0, 1, [](Hand& hand) {
         for (std::size_t i = hand.size() - 1; i > 5; --i) {
           if (hand[i][0] >= '0' && hand[i][0] <= '9') {
             hand[i] = withField(hand[i], 1, "9");
             break;
           }
         }
       })},
      {"a score that cannot be read", everyHand(0, 1, [](Hand& hand) {
         if (hand.back().rfind("score,", 0) == 0) hand.back() = "score,x,0,0,0\r\n";
       })},
      {"every third hand runs into the next without its tai and score", everyHand(1, 3, [](Hand& hand) {
         while (hand.back().rfind("score,", 0) == 0 || hand.back().rfind("\xa5\x78,", 0) == 0) hand.pop_back();
       }),
       true, false},
      {"every fifth hand has no records", everyHand(2, 5, [](Hand& hand) { hand.resize(5); })},
      // A hand that leans on the one before: its range cannot start there.
      {"every other hand names a seat twice", everyHand(1, 2, [](Hand& hand) { hand[2] = hand[1]; }), false},
      {"a code that is no tile in every record", everyHand(0, 1, [](Hand& hand) {
         for (std::size_t i = 5; i < hand.size(); ++i) {
           if (hand[i][0] >= '0' && hand[i][0] <= '9') hand[i] = withField(hand[i], 3, "hu");
         }
       })},
  };
  struct Log {
    std::string what;
    std::string bytes;
    const Case* fault;
  };
  std::vector<Log> logs;
  for (const char* sample : {"full_game.csv", "short_game.csv", "test2.csv"}) {
    logs.push_back({sample, readAll(std::string(SAMPLE_LOG_DIR "/") + sample), nullptr});
  }
  for (const std::uint64_t seed : {1, 2}) {
    const std::vector<Hand> simulated = handsOf(simulatedLog(seed));
    ASSERT_GE(simulated.size(), 64u);
    for (const Case& c : cases) {
      std::vector<Hand> hands = simulated;
      c.change(hands);
      logs.push_back({"seed " + std::to_string(seed) + ", " + c.what, join(hands), &c});
    }
  }
  for (const Log& log : logs) {
    const std::string path = quote(write("game.csv", log.bytes));
    const Outcome one = run("--check --jobs 1 " + path);
    if (log.fault != nullptr) {
      EXPECT_EQ(one.status, log.fault->findings ? 1 : 0) << log.what << "\n" << one.out;
    }
    for (const char* jobs : {"2", "7", "64"}) {
      Ranges ranges;
      const Outcome several = run("--check --jobs " + std::string(jobs) + " " + path, &ranges);
      EXPECT_EQ(several.status, one.status) << log.what << ", --jobs " << jobs;
      EXPECT_EQ(several.out, one.out) << log.what << ", --jobs " << jobs;
      EXPECT_EQ(several.err, one.err) << log.what << ", --jobs " << jobs;
      if (log.fault != nullptr && std::string(jobs) == "64") {
        if (log.fault->cut) {
          EXPECT_GE(ranges.planned.size(), 32u) << log.what << ": the log is cut into ranges of a hand or two";
        } else {
          EXPECT_TRUE(ranges.planned.empty()) << log.what << ": one process replays a log the loader reports";
        }
      }
    }
  }
}

TEST_F(CheckJobs, TheBoundOnFindingsIsKeptAcrossRanges) {
  // More findings than are listed, in every range: the lowest lines are listed, the rest
  // counted, as in one process.
  std::vector<Hand> hands;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    const std::vector<Hand> games = handsOf(simulatedLog(seed));
    hands.insert(hands.end(), games.begin(), games.end());
  }
  for (Hand& hand : hands) {
    for (std::size_t i = 5; i < hand.size(); ++i) {
      if (hand[i][0] >= '0' && hand[i][0] <= '9') hand[i] = withField(hand[i], 3, "hu");
    }
  }
  const std::string path = quote(write("many.csv", join(hands)));
  const Outcome one = run("--check --jobs 1 " + path);
  ASSERT_EQ(one.status, 1);
  ASSERT_NE(one.out.find("more problems not listed"), std::string::npos) << one.out.substr(one.out.size() - 200);
  for (const char* jobs : {"3", "64"}) {
    Ranges ranges;
    const Outcome several = run("--check --jobs " + std::string(jobs) + " " + path, &ranges);
    EXPECT_EQ(several.status, one.status) << "--jobs " << jobs;
    EXPECT_TRUE(several.out == one.out) << "--jobs " << jobs;
    EXPECT_EQ(several.err, one.err) << "--jobs " << jobs;
    EXPECT_GE(ranges.planned.size(), 3u) << "--jobs " << jobs;
  }
}

TEST_F(CheckJobs, AFileCutShorterWhileWorkersReplayItIsAProblemAsInOneProcess) {
  if (::access(("/proc/self/task/" + std::to_string(::getpid()) + "/children").c_str(), R_OK) != 0) {
    GTEST_SKIP() << "this system does not list a process's children in /proc, which the test watches for workers";
  }
  // A large log with findings in its first hands and in its last eighth: the file is cut
  // inside the last range, so the findings before the cut are listed, those after not.
  const std::vector<Hand> game = handsOf(readAll(SAMPLE_LOG_DIR "/full_game.csv"));
  std::vector<Hand> hands;
  for (int i = 0; i < 800; ++i) hands.insert(hands.end(), game.begin(), game.end());
  for (std::size_t h = 0; h < hands.size(); ++h) {
    if (h < 5 || h >= hands.size() * 7 / 8) hands[h][2] = withField(hands[h][2], 4, "0A 9Z 1A");
  }
  const std::string bytes = join(hands);
  const std::size_t cutAt = bytes.find('\n', bytes.size() * 13 / 16) + 1;
  const std::string log = dir_.file("cut.csv");
  const std::string shown = log;

  auto writeLog = [&] { std::ofstream(log, std::ios::binary | std::ios::trunc) << bytes; };
  writeLog();
  const Outcome whole = run("--check --jobs 1 " + quote(log));
  ASSERT_EQ(whole.status, 1);
  std::vector<std::string> wholeFindings;
  for (const std::string& line : linesOf(whole.out)) {
    if (findingLine(line, shown) > 0) wholeFindings.push_back(line);
  }
  ASSERT_GT(wholeFindings.size(), 5u);

  const std::string changed = shown + ":0: changed on disk; the replay ends before line ";
  // The cut lands while the processes are stopped, but on a loaded machine every reader
  // may already be past it by then: such a run must give the whole file's findings, and
  // the run is made again, a few times at most, until one meets the cut.
  constexpr int kTries = 8;
  for (const char* jobs : {"2", "4"}) {
    bool met = false;
    for (int attempt = 0; attempt < kTries && !met; ++attempt) {
      writeLog();
      Outcome checked;
      const bool stopped =
          runStoppedAtWorkers({"--check", "--jobs", jobs, log},
                              [&] { ASSERT_EQ(::truncate(log.c_str(), static_cast<off_t>(cutAt)), 0); }, checked);
      EXPECT_EQ(checked.status, 1) << "--jobs " << jobs;
      const std::vector<std::string> lines = linesOf(checked.out);
      ASSERT_GE(lines.size(), 2u) << checked.out;
      if (!stopped || lines.front().rfind(changed, 0) != 0) {
        EXPECT_EQ(checked.out, whole.out) << "--jobs " << jobs << ": a run that missed the cut lists the whole file";
        continue;
      }
      met = true;
      // The change first (it is told at line 0), then the findings before it, then the count.
      const std::uint64_t endLine = std::strtoull(lines.front().c_str() + changed.size(), nullptr, 10);
      EXPECT_GT(endLine, static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.begin() + cutAt, '\n')) - 200)
          << "--jobs " << jobs << ": the replay ends near the cut";
      std::vector<std::string> expected = {lines.front()};
      for (const std::string& f : wholeFindings) {
        if (findingLine(f, shown) < endLine) expected.push_back(f);
      }
      expected.push_back(shown + ": " + std::to_string(expected.size()) + " problems");
      EXPECT_EQ(lines, expected) << "--jobs " << jobs;

      // --summary says the same where the replay ends.
      bool summaryMet = false;
      for (int again = 0; again < kTries && !summaryMet; ++again) {
        writeLog();
        Outcome summary;
        const bool summaryStopped =
            runStoppedAtWorkers({"--summary", "--jobs", jobs, log},
                                [&] { ASSERT_EQ(::truncate(log.c_str(), static_cast<off_t>(cutAt)), 0); }, summary);
        if (!summaryStopped || summary.status == 0) continue;  // every reader was past the cut
        summaryMet = true;
        EXPECT_EQ(summary.status, 1);
        EXPECT_NE(summary.err.find(lines.front().substr(shown.size() + 3)), std::string::npos) << summary.err;
      }
      EXPECT_TRUE(summaryMet) << "--jobs " << jobs << ": no --summary run of " << kTries << " met the cut";
    }
    EXPECT_TRUE(met) << "--jobs " << jobs << ": no --check run of " << kTries << " met the cut";
  }
}

}  // namespace
