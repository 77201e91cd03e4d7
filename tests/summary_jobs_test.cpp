// --summary and --check in several processes (--jobs N): byte for byte what one process
// writes, on logs whose hands lean on the hand before and with messages between the
// summary lines; its arguments; and a reader that stops reading.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "log_hands.h"
#include "run_program.h"

namespace {

using run_program::Outcome;
using run_program::quote;
using run_program::readAll;
using run_program::TempDir;

using log_hands::Hand;
using log_hands::handsOf;
using log_hands::join;
using log_hands::withField;

class SummaryJobs : public testing::Test {
 protected:
  SummaryJobs() : dir_("summary-jobs-") {}

  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = dir_.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The program with `arguments`, standard output and error to files of their own.
  Outcome run(const std::string& arguments) const {
    const std::string command = "timeout -s KILL 60 " + quote(MAHJONG_REPLAY) + " " + arguments + " </dev/null >" +
                                quote(dir_.file("out")) + " 2>" + quote(dir_.file("err"));
    return run_program::run(command, dir_.file("out"), dir_.file("err"));
  }
  // The same with both into one file, to see their order.
  std::string merged(const std::string& arguments) const {
    const std::string command = "timeout -s KILL 60 " + quote(MAHJONG_REPLAY) + " " + arguments + " </dev/null >" +
                                quote(dir_.file("both")) + " 2>&1";
    const int raw = std::system(command.c_str());
    return std::to_string(run_program::exitStatus(raw)) + "\n" + readAll(dir_.file("both"));
  }

  TempDir dir_;
};

TEST_F(SummaryJobs, WriteWhatOneProcessWrites) {
  const std::vector<Hand> sample = handsOf(readAll(SAMPLE_LOG_DIR "/full_game.csv"));
  ASSERT_GE(sample.size(), 20u);
  std::vector<Hand> thrice;
  for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), sample.begin(), sample.end());

  struct Case {
    const char* what;
    std::function<void(std::vector<Hand>&)> change;
  };
  const std::vector<Case> cases = {
      {"the sample game three times", [](std::vector<Hand>&) {}},
      // Seats that keep what they held in the hand before.
      {"every third hand names a seat twice",
       [](std::vector<Hand>& hands) {
         for (std::size_t h = 1; h < hands.size(); h += 3) hands[h][2] = hands[h][1];
       }},
      // Its summary line names the seat that acted last in the hand before.
      {"every third hand is won before anyone acts",
       [](std::vector<Hand>& hands) {
         for (std::size_t h = 2; h < hands.size(); h += 3) {
           Hand& hand = hands[h];
           if (hand.size() > 7 && hand[hand.size() - 2].rfind("\xa5\x78,", 0) == 0) {
             hand.erase(hand.begin() + 5, hand.end() - 2);
           }
         }
       }},
      {"every fourth hand's score cannot be read",
       [](std::vector<Hand>& hands) {
         for (std::size_t h = 2; h < hands.size(); h += 4) {
           if (hands[h].back().rfind("score,", 0) == 0) hands[h].back() = "score,x,0,0,0\r\n";
         }
       }},
      // A message on standard error from every other hand's first turn.
      {"messages between the summary lines",
       [](std::vector<Hand>& hands) {
         for (std::size_t h = 0; h < hands.size(); h += 2) hands[h][5] = withField(hands[h][5], 5, "99999");
       }},
      // --check's findings in every hand: tile codes that name no tile, in a seat's line
      // and in its records.
      {"codes that are no tile in every hand",
       [](std::vector<Hand>& hands) {
         for (Hand& hand : hands) {
           if (hand.size() > 7) {
             hand[2] = withField(hand[2], 4, "0A 9Z 1A");
             hand[6] = withField(hand[6], 3, "hu");
           }
         }
       }},
      // The loader's messages come as the replay reaches them: one process replays it.
      {"lines the loader reports",
       [](std::vector<Hand>& hands) { hands[30].insert(hands[30].begin() + 6, "this line is junk\r\n"); }},
  };
  for (const Case& c : cases) {
    std::vector<Hand> hands = thrice;
    c.change(hands);
    const std::string log = quote(write("game.csv", join(hands)));
    const Outcome one = run("--summary --jobs 1 " + log);
    const std::string oneMerged = merged("--summary --jobs 1 " + log);
    ASSERT_NE(one.out, "") << c.what;
    for (const char* jobs : {"2", "3", "8", "64"}) {
      const Outcome several = run("--summary --jobs " + std::string(jobs) + " " + log);
      EXPECT_EQ(several.status, one.status) << c.what << ", --jobs " << jobs;
      EXPECT_EQ(several.out, one.out) << c.what << ", --jobs " << jobs;
      EXPECT_EQ(several.err, one.err) << c.what << ", --jobs " << jobs;
      EXPECT_EQ(merged("--summary --jobs " + std::string(jobs) + " " + log), oneMerged) << c.what << ", --jobs " << jobs;
    }
    const Outcome oneCheck = run("--check --jobs 1 " + log);
    for (const char* jobs : {"2", "3", "8", "64"}) {
      const Outcome several = run("--check --jobs " + std::string(jobs) + " " + log);
      EXPECT_EQ(several.status, oneCheck.status) << c.what << ", --check --jobs " << jobs;
      EXPECT_EQ(several.out, oneCheck.out) << c.what << ", --check --jobs " << jobs;
      EXPECT_EQ(several.err, oneCheck.err) << c.what << ", --check --jobs " << jobs;
    }
  }
  // In UTF-8, with the options in either order, and without --jobs.
  const std::string log = quote(write("game.csv", join(thrice)));
  const Outcome one = run("--summary --utf8 --jobs 1 " + log);
  EXPECT_EQ(run("--summary --utf8 --jobs 8 " + log).out, one.out);
  EXPECT_EQ(run("--summary --jobs 8 --utf8 " + log).out, one.out);
  EXPECT_EQ(run("--summary --utf8 " + log).out, one.out);
  EXPECT_EQ(run("--check " + log).out, run("--check --jobs 1 " + log).out);
}

TEST_F(SummaryJobs, BadCountsAreRefusedAndSeveralLogsTakeThem) {
  const std::string log = quote(SAMPLE_LOG_DIR "/full_game.csv");
  for (const std::string& arguments : {"--summary --jobs " + log, "--summary --jobs 0 " + log,
                                       "--summary --jobs 65 " + log, "--summary --jobs two " + log,
                                       "--summary --jobs 2 --jobs 3 " + log, "--summary --jobs 0 " + log + " " + log,
                                       "--check --jobs " + log, "--check --jobs 0 " + log, "--check --jobs 2 --jobs 3 " + log,
                                       "--check --jobs 0 " + log + " " + log}) {
    const Outcome refused = run(arguments);
    EXPECT_EQ(refused.status, 2) << arguments;
    EXPECT_NE(refused.err.find("--jobs"), std::string::npos) << arguments << ": " << refused.err;
    EXPECT_EQ(refused.out, "") << arguments;
  }
  const std::string two = log + " " + quote(SAMPLE_LOG_DIR "/test2.csv");
  const Outcome all = run("--summary " + two);
  ASSERT_EQ(all.status, 0) << all.err;
  const Outcome limited = run("--summary --jobs 1 " + two);
  EXPECT_EQ(limited.status, 0) << limited.err;
  EXPECT_EQ(limited.out, all.out);
  const Outcome checked = run("--check --jobs 1 " + two);
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out, run("--check " + two).out);
}

// The program with its standard output and error on pipes that the test drains only
// when asked, so that it can be held still while its log is changed.
class HeldProgram {
 public:
  explicit HeldProgram(const std::vector<std::string>& arguments) {
    pid_ = run_program::startOnPipes(MAHJONG_REPLAY, arguments, fds_[0], fds_[1]);
  }
  ~HeldProgram() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  HeldProgram(const HeldProgram&) = delete;
  HeldProgram& operator=(const HeldProgram&) = delete;

  // Waits (at most a minute) until the pipe of standard output (0) or error (1) is full:
  // the program then waits to write.
  bool heldOn(int stream) const {
    for (int tries = 0; tries < 6000; ++tries) {
      int queued = 0;
      if (::ioctl(fds_[stream], FIONREAD, &queued) == 0 && queued >= 60000) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Reads both streams to their end and waits for the exit status.
  int finish() {
    while (fds_[0] >= 0 || fds_[1] >= 0) {
      pollfd polled[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
      if (::poll(polled, 2, 60000) <= 0) break;
      for (int i = 0; i < 2; ++i) {
        if (fds_[i] < 0 || polled[i].revents == 0) continue;
        char buffer[65536];
        const ssize_t n = ::read(fds_[i], buffer, sizeof buffer);
        if (n > 0) {
          (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
        } else {
          ::close(fds_[i]);
          fds_[i] = -1;
        }
      }
    }
    int raw = 0;
    if (::waitpid(pid_, &raw, 0) != pid_) return -1;
    status_ = run_program::exitStatus(raw);
    return status_;
  }

  std::string out;
  std::string err;

 private:
  pid_t pid_ = -1;
  int fds_[2] = {-1, -1};
  int status_ = -1;
};

TEST_F(SummaryJobs, AFileCutShorterWhileItIsReplayedIsAFailureWithTheMessage) {
  const std::string game = readAll(SAMPLE_LOG_DIR "/full_game.csv");
  std::string many;
  for (int i = 0; i < 150; ++i) many += game;
  // A hand of 40,000 records that each give a message, between two games of five:
  // the worker that replays it waits on its messages before it reads the hands after.
  const std::vector<Hand> sample = handsOf(game);
  Hand noisy(sample[0].begin(), sample[0].begin() + 5);
  noisy.insert(noisy.end(), 40000, withField(sample[0][5], 1, "9"));
  noisy.insert(noisy.end(), sample[0].begin() + 5, sample[0].end());
  std::string five;
  for (int i = 0; i < 5; ++i) five += game;
  const std::string withNoisy = five + join({noisy}) + five;
  const struct {
    const char* what;
    const std::string& log;
    const char* jobs;
    int heldOn;  // the stream the program waits on when the log is cut
    std::size_t cutTo;
  } cases[] = {
      {"one process, cut before where it has read to", many, "1", 0, game.size() * 10},
      {"one process, cut after where it has read to", many, "1", 0, many.size() - 1000},
      {"the first run, in the parent process", many, "2", 0, game.size() * 10},
      {"a run in a worker process", withNoisy, "2", 1, five.size() + join({noisy}).size()},
  };
  for (const auto& c : cases) {
    const std::string log = write("cut.csv", c.log);
    const Outcome whole = run("--summary --jobs 1 " + quote(log));
    ASSERT_EQ(whole.status, 0) << c.what;
    HeldProgram program({"--summary", "--jobs", c.jobs, log});
    ASSERT_TRUE(program.heldOn(c.heldOn)) << c.what;
    ASSERT_EQ(::truncate(log.c_str(), static_cast<off_t>(c.cutTo)), 0);
    EXPECT_EQ(program.finish(), 1) << c.what;
    EXPECT_NE(program.err.find("cut.csv: changed on disk"), std::string::npos) << c.what;
    EXPECT_LT(program.out.size(), whole.out.size()) << c.what;
    EXPECT_EQ(whole.out.compare(0, program.out.size(), program.out), 0) << c.what << ": what it wrote is what the file held";
  }
}

TEST_F(SummaryJobs, AReaderThatStopsReadingEndsEveryProcess) {
  std::string game = readAll(SAMPLE_LOG_DIR "/full_game.csv");
  std::string big;
  for (int i = 0; i < 200; ++i) big += game;
  const std::string log = write("big.csv", big);
  // The program in a process group of its own, its output read a little, then no more.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(ends[1], 1);
    ::close(ends[0]);
    ::close(ends[1]);
    ::execl(MAHJONG_REPLAY, MAHJONG_REPLAY, "--summary", "--jobs", "8", log.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  ::close(ends[1]);
  char first[100];
  EXPECT_GT(::read(ends[0], first, sizeof first), 0);
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
  // Its workers go with it.
  bool left = true;
  for (int i = 0; i < 100 && left; ++i) {
    left = ::kill(-pid, 0) == 0;
    if (left) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(left) << "workers of the program are still running";
}

}  // namespace
