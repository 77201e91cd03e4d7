// --summary --follow on a log that the test writes while the program runs: what is
// printed as hands complete, how it ends (idle, a signal, the log changed under it).
// Nothing here is timed: each wait is for output or an exit, with a generous bound.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// Long enough for a machine many times slower than usual; only a fault waits this long.
constexpr std::chrono::seconds kBound{60};

using run_program::readAll;

void writeFile(const std::string& path, const std::string& bytes, bool append = false) {
  std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << bytes;
}

// The program, started with `arguments`; its standard output and error are collected.
class Program {
 public:
  explicit Program(const std::vector<std::string>& arguments) {
    pid_ = run_program::startOnPipes(MAHJONG_REPLAY, arguments, out_, err_);
  }
  ~Program() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Reads until standard output holds at least `size` bytes, or the program has ended.
  const std::string& outputOf(std::size_t size) {
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (out_ >= 0 && output_.size() < size && std::chrono::steady_clock::now() < until) readSome(500);
    return output_;
  }
  // Waits for the program's end: its exit status, or 128 + the signal (-1 past the bound).
  int status() {
    const auto until = std::chrono::steady_clock::now() + kBound;
    while ((out_ >= 0 || err_ >= 0) && std::chrono::steady_clock::now() < until) readSome(500);
    while (status_ < 0 && pid_ > 0 && std::chrono::steady_clock::now() < until) {
      int raw = 0;
      const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
      if (done == pid_) {
        status_ = run_program::exitStatus(raw);
      } else if (done < 0) {
        break;
      } else {
        readSome(100);
      }
    }
    return status_;
  }
  void signal(int number) const { ::kill(pid_, number); }
  // Waits until the program holds `path` open; false when it never does within the bound.
  bool holdsOpen(const std::string& path) const {
    const auto until = std::chrono::steady_clock::now() + kBound;
    const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
    struct stat wanted {};
    if (::stat(path.c_str(), &wanted) != 0) return false;
    while (std::chrono::steady_clock::now() < until) {
      std::error_code error;
      // (Not fs::equivalent, which refuses to compare FIFOs.)
      for (const auto& fd : fs::directory_iterator(fds, error)) {
        struct stat held {};
        if (::stat(fd.path().c_str(), &held) == 0 && held.st_dev == wanted.st_dev && held.st_ino == wanted.st_ino) {
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }

 private:
  void readSome(int ms) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (::poll(fds, 2, ms) <= 0) return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? out_ : err_;
      if (fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? output_ : errors_).append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fd);
        fd = -1;
      }
    }
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int status_ = -1;
  std::string output_;
  std::string errors_;
};

class FollowSummary : public testing::Test {
 protected:
  FollowSummary()
      : dir_(fs::path(testing::TempDir()) / ("follow-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name())),
        log_((dir_ / "game.csv").string()),
        game_(readAll(SAMPLE_LOG)) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~FollowSummary() override { fs::remove_all(dir_); }

  // What --summary prints for these bytes, read to their end.
  std::string summaryOf(const std::string& bytes) const {
    const std::string path = (dir_ / "whole.csv").string();
    writeFile(path, bytes);
    Program run({"--summary", path});
    EXPECT_EQ(run.status(), 0);
    return run.output();
  }
  // The whole log written, then followed until its summary is out.
  std::unique_ptr<Program> followedToItsEnd() {
    writeFile(log_, game_);
    auto run = std::make_unique<Program>(std::vector<std::string>{"--summary", "--follow", log_});
    const std::string want = summaryOf(game_);
    EXPECT_EQ(run->outputOf(want.size()), want);
    return run;
  }

  fs::path dir_;
  std::string log_;
  std::string game_;
};

TEST_F(FollowSummary, PrintsEachHandAsItsEndLineArrivesFromWritesThatSplitLines) {
  // The sample's first hands end in a win: a tai line, then the score record.
  const std::size_t score1 = game_.find("\nscore") + 1;
  const std::size_t score2 = game_.find("\nscore", score1) + 1;
  ASSERT_NE(score2, std::string::npos + 1);
  const std::size_t cuts[] = {
      game_.find('\n', 200) - 7,        // in a line of the first hand
      score1,                           // after the tai line: no summary without its score record
      score1 + 3,                       // in the score record
      game_.find('\n', score1),         // the score record without its line end
      game_.find('\n', score1) + 1,     // the first hand complete
      game_.find('\n', score2) - 1,     // in the second hand's score record
      game_.size() / 2,                 // anywhere
      game_.size() - 1,                 // all but the last line end
      game_.size(),
  };
  // After each write: the hands whose end line has its line end, and no more. Known
  // before the program starts, so that each write follows the output of the one before
  // at once, well within the idle time.
  std::vector<std::string> wanted;
  for (const std::size_t cut : cuts) wanted.push_back(summaryOf(game_.substr(0, game_.rfind('\n', cut - 1) + 1)));
  writeFile(log_, "");
  Program run({"--summary", "--follow", "--idle", "3", log_});
  std::size_t written = 0;
  for (std::size_t k = 0; k < std::size(cuts); ++k) {
    ASSERT_GE(cuts[k], written);
    writeFile(log_, game_.substr(written, cuts[k] - written), true);
    written = cuts[k];
    EXPECT_EQ(run.outputOf(wanted[k].size()), wanted[k]) << "written up to byte " << cuts[k];
  }
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.output(), summaryOf(game_));
  EXPECT_EQ(run.errors(), "");
}

TEST_F(FollowSummary, EndsWhenIdleTakingALastLineWithoutItsLineEnd) {
  std::string bytes = game_;
  ASSERT_EQ(bytes.back(), '\n');
  bytes.pop_back();
  writeFile(log_, bytes);
  Program run({"--summary", "--follow", "--idle", "1", log_});
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.output(), summaryOf(game_));
  EXPECT_EQ(run.errors(), "");
}

TEST_F(FollowSummary, ASignalEndsItAfterWholeLines) {
  struct Case {
    const char* what;
    int signal;
    int status;
  };
  const Case cases[] = {{"SIGINT", SIGINT, 130}, {"SIGTERM", SIGTERM, 143}};
  for (const Case& c : cases) {
    std::unique_ptr<Program> run = followedToItsEnd();
    run->signal(c.signal);
    EXPECT_EQ(run->status(), c.status) << c.what;
    EXPECT_EQ(run->output(), summaryOf(game_)) << c.what;
    EXPECT_EQ(run->errors(), "") << c.what;
  }
}

// A FIFO that no writer has opened yet: it is waited for without blocking the program,
// so that a signal or the idle time ends it meanwhile, and what a writer brings later is
// read as from any pipe.
TEST_F(FollowSummary, AFifoWithoutAWriterYetIsWaitedForAndASignalOrTheIdleTimeEndsIt) {
  const std::string fifo = (dir_ / "fifo.csv").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string whole = summaryOf(game_);
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::function<void(Program&)> meanwhile;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"the idle time", {"--idle", "1"}, [](Program&) {}, 0, ""},
      {"SIGINT", {}, [](Program& run) { run.signal(SIGINT); }, 130, ""},
      {"SIGTERM", {"--idle", "3600"}, [](Program& run) { run.signal(SIGTERM); }, 143, ""},
      {"a writer that comes later", {}, [&](Program&) { writeFile(fifo, game_); }, 0, whole},
      {"a writer that comes and goes without writing", {}, [&](Program&) { writeFile(fifo, ""); }, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"--summary", "--follow"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(fifo);
    Program run(arguments);
    ASSERT_TRUE(run.holdsOpen(fifo)) << "the program never opened the FIFO";
    c.meanwhile(run);
    EXPECT_EQ(run.status(), c.status);
    EXPECT_EQ(run.output(), c.output);
    EXPECT_EQ(run.errors(), "");
  }
}

TEST_F(FollowSummary, ALogChangedUnderItEndsItWithOneMessageNamingIt) {
  const std::string other = (dir_ / "other.csv").string();
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"truncated", [&] { ASSERT_EQ(::truncate(log_.c_str(), static_cast<off_t>(game_.size() / 2)), 0); }},
      {"rewritten in place",
       [&] {
         const std::size_t at = game_.size() - 40;
         const char other = game_[at] == 'x' ? 'y' : 'x';
         const int fd = ::open(log_.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, &other, 1, static_cast<off_t>(at)), 1);
         ::close(fd);
       }},
      {"replaced",
       [&] {
         writeFile(other, game_ + game_);
         ASSERT_EQ(::rename(other.c_str(), log_.c_str()), 0);
       }},
      {"deleted", [&] { ASSERT_EQ(::unlink(log_.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Program> run = followedToItsEnd();
    c.change();
    EXPECT_EQ(run->status(), 1) << c.what;
    const std::string& errors = run->errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
    EXPECT_NE(errors.find(log_), std::string::npos) << c.what << ": " << errors;
    EXPECT_EQ(run->output(), summaryOf(game_)) << c.what;
  }
}

TEST_F(FollowSummary, ARewriteFarBeforeTheEndIsFoundBeforeWhatFollowsIsTakenIn) {
  // Three games: the first score record lies far more than 64 KiB before the end.
  const std::string bytes = game_ + game_ + game_;
  const std::size_t score = bytes.find("\nscore,") + 7;
  ASSERT_LT(score + (std::size_t{64} << 10), bytes.size());
  std::size_t digit = score;
  while (bytes[digit] < '0' || bytes[digit] > '9') ++digit;
  // Another score of the same length, written over the old one in place.
  const char other = bytes[digit] == '9' ? '8' : static_cast<char>(bytes[digit] + 1);
  auto rewrite = [&] {
    const int fd = ::open(log_.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, &other, 1, static_cast<off_t>(digit)), 1);
    ::close(fd);
  };
  struct Case {
    const char* what;
    bool append;
  };
  const Case cases[] = {{"an early score record rewritten, then a game appended", true},
                        {"an early score record rewritten, nothing appended", false}};
  const std::string want = summaryOf(bytes);
  for (const Case& c : cases) {
    writeFile(log_, bytes);
    Program run({"--summary", "--follow", "--idle", "30", log_});
    ASSERT_EQ(run.outputOf(want.size()), want) << c.what;
    rewrite();
    if (c.append) writeFile(log_, game_, true);
    EXPECT_EQ(run.status(), 1) << c.what;
    const std::string& errors = run.errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
    EXPECT_NE(errors.find(log_ + ": rewritten while it was followed"), std::string::npos) << c.what << ": " << errors;
    // Nothing of the appended game is replayed on scores the file no longer holds.
    EXPECT_EQ(run.output(), want) << c.what;
  }
}

TEST_F(FollowSummary, BadArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--summary", "--follow"},
      {"--summary", "--follow", "--idle", "-1", "x.csv"},
      {"--summary", "--follow", "--idle", "soon", "x.csv"},
      {"--summary", "--follow", "--idle"},
      {"--summary", "--follow", "--follow", "x.csv"},
      {"--summary", "--follow", "x.csv", "y.csv"},
      {"--summary", "--follow", "--frobnicate", "x.csv"},
  };
  for (const auto& arguments : cases) {
    Program run(arguments);
    EXPECT_EQ(run.status(), 2) << arguments.back();
    EXPECT_NE(run.errors().find("usage:"), std::string::npos) << arguments.back();
  }
  Program missing({"--summary", "--follow", "--", (dir_ / "missing.csv").string()});
  EXPECT_EQ(missing.status(), 1);
  EXPECT_NE(missing.errors().find("missing.csv"), std::string::npos);
}

}  // namespace
