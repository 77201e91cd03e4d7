// Several logs and folders for --summary, --check, --audit and --results: the real
// program, its workers and what it writes, against what it writes for each file alone.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Runs the built program as a child process on small logs in a fresh folder for each test, and
// compares its exit status and output with fixed text or with what it gives for the files one at a
// time. Most tests call run(), which goes through a shell and waits; tests that send signals use
// start(), then workerFor() to find the child reading a file, then waitFor(). Both ways write to
// out and err in the test's folder and overwrite them, so a result must be read before the next
// run. The worker lookup reads /proc, so it needs Linux.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  // Empty after a merged run, whose error text is in `out`.
  std::string err;
};

// A file that cannot be opened gives an empty string, not a failure; workerFor() relies on this
// when a process ends before its command line is read.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Single quotes keep the shell from changing the text. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Each line of `text` with `prefix` before it.
std::string prefixed(const std::string& prefix, const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // The prefix waits for a line's first character, so empty text stays empty and a final newline
    // leaves no stray prefix: "a\nb\n" with "x: " gives "x: a\nx: b\n".
    if (lineStart) out += prefix;
    out += c;
    lineStart = c == '\n';
  }
  return out;
}

class Batch : public testing::Test {
 protected:
  Batch() : dir_(fs::path(testing::TempDir()) / ("batch-" + std::to_string(::getpid()) + "-" + name())) {
    // copy_file throws when its target exists, so leftovers under the same name must go first.
    fs::remove_all(dir_);
    // Makes the parents too: the name of a parameterised test holds a slash, so dir_ can be two
    // levels deep.
    fs::create_directories(dir_ / "tmp");
    // Short names, so that the expected lines read plainly; the work runs in dir_.
    fs::copy_file(SAMPLE_LOG_DIR "/full_game.csv", dir_ / "full.csv");
    fs::copy_file(SAMPLE_LOG_DIR "/short_game.csv", dir_ / "short.csv");
    fs::copy_file(TEST_DATA_DIR "/two_hands.csv", dir_ / "two.csv");
    fs::copy_file(TEST_DATA_DIR "/faulty.csv", dir_ / "faulty.csv");
  }
  ~Batch() override { fs::remove_all(dir_); }

  static std::string name() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }
  fs::path path(const std::string& file) const { return dir_ / file; }
  void write(const std::string& file, const std::string& bytes) const {
    std::ofstream(path(file), std::ios::binary) << bytes;
  }

  // Runs the program in dir_ with `arguments` (already quoted) and TMPDIR in dir_/tmp;
  // with `merged`, standard error goes where standard output goes.
  // `wrapper` comes before the program (a command that runs it under limits).
  Outcome run(const std::string& arguments, bool merged = false, const std::string& out = "out",
              const std::string& wrapper = "") const {
    const std::string command = "cd " + quote(dir_.string()) + " && TMPDIR=" + quote(path("tmp").string()) +
                                " timeout -s KILL 60 " + wrapper + quote(MAHJONG_REPLAY) + " " + arguments +
                                " </dev/null >" + out + " " + (merged ? "2>&1" : "2>err");
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = readAll(path("out"));
    r.err = merged ? "" : readAll(path("err"));
    return r;
  }

  // Starts the program in the background; its pid.
  pid_t start(const std::vector<std::string>& arguments) const {
    // argv points into these strings, so the list must be complete before the pointers are taken
    // and must outlive the spawn.
    std::vector<std::string> args = {MAHJONG_REPLAY};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The same two files run() uses, to be read once waitFor() has returned. Unlike run(), nothing
    // here changes the working directory, so callers give logs by their path in dir_.
    posix_spawn_file_actions_addopen(&actions, 1, path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::setenv("TMPDIR", path("tmp").c_str(), 1);
    pid_t pid = 0;
    // Hands on the test's own environment, in which TMPDIR is set for just this call.
    const int error = posix_spawn(&pid, MAHJONG_REPLAY, &actions, nullptr, argv.data(), environ);
    ::unsetenv("TMPDIR");
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0);
    return pid;
  }

  // The worker of `parent` that reads `file`, once it runs (waiting at most a minute);
  // 0 when none does.
  static pid_t workerFor(pid_t parent, const std::string& file) {
    // Lists the pids of the children started by the program's main thread, separated by spaces;
    // for pid 42 it is /proc/42/task/42/children.
    const fs::path children = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    // In cmdline each argument ends in a null byte, so this matches a process whose last two
    // arguments are -- and `file`. The explicit length 3 keeps the null byte inside the literal,
    // which would otherwise end the string there.
    const std::string tail = std::string("--\0", 3) + file + '\0';
    // 6000 tries with 10 ms between them make the minute.
    for (int tries = 0; tries < 6000; ++tries) {
      std::istringstream in(readAll(children));
      for (pid_t pid = 0; in >> pid;) {
        const std::string cmdline = readAll("/proc/" + std::to_string(pid) + "/cmdline");
        // The size is compared first because the subtraction would wrap around for a shorter
        // command line, such as the empty one of a process that has just ended.
        if (cmdline.size() >= tail.size() && cmdline.compare(cmdline.size() - tail.size(), tail.size(), tail) == 0) {
          return pid;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  // The program's exit status; -1 when it has not ended within a minute (it is then
  // killed, with its workers).
  static int waitFor(pid_t pid) {
    int raw = 0;
    for (int tries = 0; tries < 6000; ++tries) {
      // With WNOHANG, waitpid returns 0 while the program runs. Once it returns the pid the
      // process is reaped, so call this once for each start().
      if (::waitpid(pid, &raw, WNOHANG) == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &raw, 0);
    // Not the status of the kill: 137 is what one test expects from a proper run, and a hang must
    // not pass for it.
    return -1;
  }

  fs::path dir_;
};

// The biggest log first, so that the workers of the later ones end before it does.
const std::vector<std::string> kLogs = {"full.csv", "faulty.csv", "short.csv", "two.csv"};

std::string joined(const std::vector<std::string>& files) {
  std::string out;
  for (const std::string& f : files) out += (out.empty() ? "" : " ") + quote(f);
  return out;
}

struct ModeCase {
  // Becomes the end of the test's name, so letters, digits and underscores only.
  const char* name;
  // May hold several options, as in "--summary --utf8", so it goes to the shell unquoted.
  std::string mode;
  bool summary;  // lines prefixed with the file's name
};
// A failing case prints its name, not its bytes.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class BatchModes : public Batch, public testing::WithParamInterface<ModeCase> {};

TEST_P(BatchModes, SeveralLogsGiveEachFilesOutputWholeInTheOrderGiven) {
  const ModeCase& c = GetParam();
  std::string expectedOut;
  std::string expectedMerged;
  int highest = 0;
  for (const std::string& log : kLogs) {
    const Outcome alone = run(c.mode + " " + quote(log));
    // --check and --audit put the file's name on their lines themselves, so only summaries need it
    // added here.
    const std::string out = c.summary ? prefixed(log + ": ", alone.out) : alone.out;
    expectedOut += out;
    expectedMerged += out + alone.err;
    highest = std::max(highest, alone.status);
  }
  const Outcome all = run(c.mode + " " + joined(kLogs));
  EXPECT_EQ(all.status, highest);
  EXPECT_EQ(all.out, expectedOut);
  // Each file's standard error follows its output.
  EXPECT_EQ(run(c.mode + " " + joined(kLogs), true).out, expectedMerged);
}

TEST_P(BatchModes, OneFileIsWrittenAsItIsAlone) {
  const ModeCase& c = GetParam();
  const Outcome alone = run(c.mode + " short.csv");
  ASSERT_EQ(alone.status, 0) << alone.err;
  ASSERT_FALSE(alone.out.empty());
  // rfind with position 0 looks only at the start of the text, so this tests how it begins.
  EXPECT_EQ(alone.out.rfind("short.csv: ", 0) == 0, !c.summary) << "only the lines of --check and --audit start with the name";
  // A log given twice is reported twice; duplicates are not dropped.
  const Outcome twice = run(c.mode + " short.csv short.csv");
  EXPECT_EQ(twice.out, c.summary ? prefixed("short.csv: ", alone.out + alone.out) : alone.out + alone.out);
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchModes,
                         testing::Values(ModeCase{"Summary", "--summary", true},
                                         ModeCase{"SummaryUtf8", "--summary --utf8", true},
                                         ModeCase{"Check", "--check", false}, ModeCase{"Audit", "--audit", false}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(Batch, AFolderMeansItsCsvFilesInByteOrderNotRecursively) {
  fs::create_directories(path("logs/sub"));
  fs::create_directories(path("logs/folder.csv"));
  // The last four must not be listed: a hidden file, another extension, a name without the dot,
  // and a log one folder down. The folder named folder.csv must be left out as well.
  for (const std::string name : {"b.csv", "B.csv", "_.csv", "a.csv", "\xC3\xA9.csv", ".hidden.csv", "notes.txt",
                                 "csv", "sub/inner.csv"}) {
    fs::copy_file(path("short.csv"), path("logs/" + name));
  }
  // The target is relative to the link's own folder, so it leads to dir_/two.csv.
  fs::create_symlink("../two.csv", path("logs/linked.csv"));
  const Outcome r = run("--check logs");
  EXPECT_EQ(r.status, 0) << r.err;
  // Sorted by byte value, not by language: B is 0x42, _ is 0x5F, a is 0x61, and the accented
  // letter starts with 0xC3 and so comes last.
  EXPECT_EQ(r.out,
            "logs/B.csv: no problems found\n"
            "logs/_.csv: no problems found\n"
            "logs/a.csv: no problems found\n"
            "logs/b.csv: no problems found\n"
            "logs/linked.csv: no problems found\n"
            "logs/\xC3\xA9.csv: no problems found\n");
  // A folder among logs takes its place in their order; a slash after it is not doubled.
  const Outcome mixed = run("--check two.csv logs/ two.csv");
  EXPECT_EQ(mixed.out, "two.csv: no problems found\n" + r.out + "two.csv: no problems found\n");
  // A folder of one log is still several files' form: summary lines name the file.
  fs::create_directories(path("one"));
  fs::copy_file(path("short.csv"), path("one/x.csv"));
  EXPECT_EQ(run("--summary one").out, prefixed("one/x.csv: ", run("--summary short.csv").out));
}

TEST_F(Batch, AFolderWithoutLogsIsReportedAndTheOtherFilesStillRun) {
  fs::create_directories(path("empty"));
  // The folder is not empty, but it holds no .csv file, which must count the same.
  write("empty/notes.txt", "x\n");
  for (const std::string mode : {"--summary", "--check", "--audit", "--results"}) {
    const Outcome r = run(mode + " empty short.csv");
    EXPECT_EQ(r.status, 1) << mode;
    EXPECT_NE(r.err.find("mahjong-replay: empty: Is a directory\n"), std::string::npos) << mode << ": " << r.err;
    // Read as a log that cannot be read: the other file's output is the same.
    EXPECT_EQ(r.out, run(mode + " missing.csv short.csv").out) << mode;
    // Without this, two runs that both print nothing would pass as equal.
    EXPECT_NE(r.out, "") << mode;
  }
}

TEST_F(Batch, ExitStatusIsTheHighestOfTheFiles) {
  // Good and bad files come in both orders, so taking just the first or the last file's status
  // would fail.
  const struct {
    const char* files;
    int status;
  } cases[] = {
      {"short.csv full.csv", 0},
      {"short.csv faulty.csv", 1},
      {"faulty.csv short.csv", 1},
      {"missing.csv short.csv", 1},
      {"short.csv missing.csv", 1},
  };
  for (const auto& c : cases) {
    for (const std::string mode : {"--check", "--audit"}) {
      EXPECT_EQ(run(mode + " " + c.files).status, c.status) << mode << " " << c.files;
    }
  }
  EXPECT_EQ(run("--summary missing.csv short.csv").status, 1);
  EXPECT_EQ(run("--results missing.csv short.csv").status, 1);
}

TEST_F(Batch, ResultsOfSeveralFilesAreOneTableWithAFileColumn) {
  const Outcome two = run("--results two.csv");
  const Outcome shortGame = run("--results short.csv");
  // The + 1 keeps the newline, so substr(header.size()) below starts at the first row.
  const std::string header = two.out.substr(0, two.out.find('\n') + 1);
  // The joint table has one header line for all files, which works only if their columns agree.
  ASSERT_EQ(header, shortGame.out.substr(0, shortGame.out.find('\n') + 1));
  // The unreadable file stands in the middle, to show that the rows after it still come and that
  // it leaves none itself.
  const Outcome r = run("--results two.csv missing.csv short.csv");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "file\t" + header + prefixed("two.csv\t", two.out.substr(header.size())) +
                       prefixed("short.csv\t", shortGame.out.substr(header.size())));
  EXPECT_NE(r.err.find("missing.csv"), std::string::npos);
}

TEST_F(Batch, ResultsOfSeveralFilesAreOneJsonArrayOfFiles) {
  write("tab\tname.csv", readAll(path("two.csv")));
  write("\xFF.csv", readAll(path("short.csv")));
  const Outcome r = run("--results --format json missing.csv two.csv faulty.csv 'tab\tname.csv' '\xFF.csv'");
  EXPECT_EQ(r.status, 1);
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << r.out;
  const QJsonArray files = document.array();
  const struct {
    std::string given;
    std::string shown;  // invalid UTF-8 as U+FFFD
  } names[] = {{"two.csv", "two.csv"}, {"tab\tname.csv", "tab\tname.csv"}, {"\xFF.csv", "\xEF\xBF\xBD.csv"}};
  ASSERT_EQ(files.size(), 3) << "a file that cannot be read, or holds no hand, has no element";
  EXPECT_NE(r.err.find("faulty.csv holds no hand: there are no results to list"), std::string::npos) << r.err;
  for (int i = 0; i < 3; ++i) {
    const QJsonObject file = files[i].toObject();
    EXPECT_EQ(file["file"].toString().toStdString(), names[i].shown);
    const Outcome alone = run("--results --format json " + quote(names[i].given));
    EXPECT_EQ(file["hands"].toArray(), QJsonDocument::fromJson(QByteArray::fromStdString(alone.out)).array())
        << names[i].given;
  }
}

TEST_F(Batch, CommandLinesAreCheckedBeforeAnyLogIsRead) {
  // The file exists, so the refusal below is about the leading dash and not about a missing log;
  // after -- the same name is read.
  write("-dashed.csv", readAll(path("two.csv")));
  const struct {
    std::string arguments;
    int status;
    std::string errorPart;
  } cases[] = {
      {"--summary two.csv two.csv --utf8", 2, "--summary takes LOGs, not the option --utf8"},
      {"--check two.csv -dashed.csv", 2, "--check takes LOGs, not the option -dashed.csv"},
      {"--audit two.csv --check", 2, "--audit takes LOGs, not the option --check"},
      {"--summary --follow two.csv two.csv", 2, "takes one LOG"},
      {"--results two.csv --format xml two.csv", 2, "--format needs tsv or json"},
      {"--check -- -dashed.csv two.csv", 0, ""},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << ": " << r.err;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.arguments << ": " << r.err;
    if (c.status == 2) {
      // The good log comes before the wrong option in these cases, so any output would mean that
      // reading began too early.
      EXPECT_EQ(r.out, "") << c.arguments;
    }
  }
}

TEST_F(Batch, OutputThatCannotBeWrittenIsAFailureForOneFileAndForSeveral) {
  for (const std::string mode : {"--summary", "--check", "--audit", "--results", "--results --format json"}) {
    for (const std::string files : {"short.csv", "short.csv short.csv", "logs"}) {
      fs::create_directories(path("logs"));
      // The setup repeats in each round, so the copy must be allowed to overwrite.
      fs::copy_file(path("short.csv"), path("logs/a.csv"), fs::copy_options::overwrite_existing);
      // Every write to /dev/full fails with "No space left on device"; standard error still goes
      // to dir_/err.
      const Outcome r = run(mode + " " + files, false, "/dev/full");
      EXPECT_EQ(r.status, 1) << mode << " " << files;
      EXPECT_NE(r.err.find("cannot write the output: No space left on device"), std::string::npos)
          << mode << " " << files << ": " << r.err;
    }
  }
}

TEST_F(Batch, ATemporaryFolderThatCannotHoldFilesIsNamedForEachFile) {
  // run() still sets TMPDIR to this folder, which is now gone.
  fs::remove_all(path("tmp"));
  const Outcome r = run("--check two.csv short.csv");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("two.csv: cannot make a temporary file in " + path("tmp").string()), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("short.csv: cannot make a temporary file"), std::string::npos) << r.err;
}

// A FIFO that nobody writes keeps its worker waiting, so that the run can be stopped
// while a worker is running.
TEST_F(Batch, SigtermStopsTheWorkersAndLeavesNoTemporaryFile) {
  ASSERT_EQ(::mkfifo(path("waiting.csv").c_str(), 0600), 0);
  for (const int signal : {SIGTERM, SIGINT}) {
    const pid_t program = start({"--check", path("two.csv").string(), path("waiting.csv").string()});
    // Waits until the worker has started, so that the signal arrives while it is blocked on the
    // FIFO.
    const pid_t worker = workerFor(program, path("waiting.csv").string());
    if (worker == 0) {
      ::kill(program, SIGKILL);
      // FAIL() leaves the test at once, so the killed program is reaped first.
      waitFor(program);
      FAIL() << "no worker reads the FIFO";
    }
    ::kill(program, signal);
    // 143 for SIGTERM and 130 for SIGINT.
    EXPECT_EQ(waitFor(program), 128 + signal);
    // Signal 0 sends nothing and only asks whether the pid exists. An ended process that nobody
    // has reaped still exists, so the worker must be collected, not just killed.
    EXPECT_NE(::kill(worker, 0), 0) << "the worker is still there";
    EXPECT_TRUE(fs::is_empty(path("tmp")));
  }
}

TEST_F(Batch, AWorkerKilledBySignalCountsAs128PlusItsNumber) {
  ASSERT_EQ(::mkfifo(path("waiting.csv").c_str(), 0600), 0);
  // The log whose worker will be killed comes first, so the output of two.csv has to survive a
  // failure before it.
  const pid_t program = start({"--check", path("waiting.csv").string(), path("two.csv").string()});
  const pid_t worker = workerFor(program, path("waiting.csv").string());
  if (worker == 0) {
    ::kill(program, SIGKILL);
    waitFor(program);
    FAIL() << "no worker reads the FIFO";
  }
  ::kill(worker, SIGKILL);
  // 137, the higher of the two files' statuses, as two.csv gives 0.
  EXPECT_EQ(waitFor(program), 128 + SIGKILL);
  EXPECT_EQ(readAll(path("out")), path("two.csv").string() + ": no problems found\n");
  EXPECT_NE(readAll(path("err")).find("waiting.csv: the worker reading it was stopped by signal 9"), std::string::npos)
      << readAll(path("err"));
}

}  // namespace

namespace {

// A game's hand of `records` action records whose seat is 9, each of which the replay
// reports: a log whose check, audit and summary messages fill any pipe.
std::string noisyLog(int records) {
  const std::string game = readAll(SAMPLE_LOG_DIR "/full_game.csv");
  std::size_t at = 0;
  for (int line = 0; line < 5; ++line) at = game.find('\n', at) + 1;  // header and seat lines
  const std::size_t end = game.find('\n', at) + 1;
  std::string record = game.substr(at, end - at);
  record.replace(record.find(',') + 1, record.find(',', record.find(',') + 1) - record.find(',') - 1, "9");
  std::string log = game.substr(0, at);
  for (int i = 0; i < records; ++i) log += record;
  return log + game.substr(at);
}

TEST_F(Batch, ResultsOfFilesNoneOfWhichCanBeReadAreStillATableOrAnArray) {
  fs::create_directories(path("empty"));
  const Outcome two = run("--results two.csv");
  const std::string header = two.out.substr(0, two.out.find('\n') + 1);
  const struct {
    std::string arguments;
    std::string out;
  } cases[] = {
      {"--results --format json missing.csv other.csv", "[]\n"},
      {"--results --format json missing.csv empty", "[]\n"},
      {"--results missing.csv other.csv", "file\t" + header},
      {"--results --format tsv empty missing.csv", "file\t" + header},
      // One file alone is written as before: nothing, as the mode writes for it.
      {"--results --format json missing.csv", ""},
      {"--results missing.csv", ""},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.out, c.out) << c.arguments;
    EXPECT_NE(r.err.find("missing.csv: No such file or directory"), std::string::npos) << c.arguments;
  }
}

// A temporary folder that fills up: a tmpfs of its own, full before the run (mounted in
// a user namespace of its own, where the system allows one), or a file-size limit.
TEST_F(Batch, OutputThatCannotBeKeptInTheTemporaryFolderIsNamedForEachFile) {
  const std::string program = quote(MAHJONG_REPLAY);
  const std::string mount = "mount -t tmpfs -o size=64k none " + quote(path("tmp")) + " && head -c 1M /dev/zero >" +
                            quote(path("tmp/fill")) + " 2>/dev/null; ";
  const bool canMount =
      std::system(("unshare --user --map-root-user --mount sh -c " + quote(mount + "test -s " + quote(path("tmp/fill"))) +
                   " 2>/dev/null")
                      .c_str()) == 0;
  const struct {
    const char* what;
    std::string before;  // shell commands before the program, in the same shell
    std::string reason;
  } folders[] = {
      {"a full tmpfs", mount, "No space left on device"},
      {"a file-size limit", "ulimit -f 0; ", "File too large"},
  };
  const struct {
    std::string mode;
    std::string out;  // what is left of the output
  } modes[] = {
      {"--check", ""},
      {"--audit", ""},
      {"--summary", ""},
      {"--results --format json", "[]\n"},
      {"--stats", run("--stats missing.csv missing.csv").out},  // the sums of no file
  };
  for (const auto& folder : folders) {
    if (folder.reason == "No space left on device" && !canMount) {
      std::cout << "no tmpfs can be mounted here: " << folder.what << " is not tried\n";
      continue;
    }
    for (const auto& m : modes) {
      // Standard output and error on pipes: a file-size limit is the temporary folder's.
      const std::string inner = folder.before + "TMPDIR=" + quote(path("tmp")) + " " + program + " " + m.mode +
                                " full.csv faulty.csv two.csv; echo \"status $?\" >&2";
      std::string shell = "sh -c " + quote(inner);
      if (folder.reason == "No space left on device") shell = "unshare --user --map-root-user --mount " + shell;
      const std::string command = "cd " + quote(dir_.string()) + " && { " + shell + " | cat >out; } 2>&1 | cat >err";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      EXPECT_EQ(readAll(path("out")), m.out) << folder.what << ", " << m.mode;
      const std::string err = readAll(path("err"));
      EXPECT_NE(err.find("status 1\n"), std::string::npos) << folder.what << ", " << m.mode << ": " << err;
      for (const std::string file : {"full.csv", "faulty.csv", "two.csv"}) {
        EXPECT_NE(err.find(file + ": its output could not be kept in " + path("tmp").string() + ": " + folder.reason),
                  std::string::npos)
            << folder.what << ", " << m.mode << ": " << err;
      }
    }
  }
}

// A reader that stops reading: SIGINT or SIGTERM still ends the run at once, its
// workers with it, leaving nothing in the temporary folder.
TEST_F(Batch, ASignalEndsTheRunWhileItsOutputWaitsForAReader) {
  write("noisy.csv", noisyLog(3000));
  std::string many;
  const std::string game = readAll(path("full.csv"));
  for (int i = 0; i < 80; ++i) many += game;
  write("many.csv", many);
  const struct {
    std::vector<std::string> arguments;
    int blocked;  // the stream on the pipe nobody reads
  } cases[] = {
      {{"--check", "noisy.csv", "noisy.csv", "two.csv"}, 1},
      {{"--audit", "noisy.csv", "noisy.csv"}, 1},
      {{"--summary", "many.csv", "many.csv"}, 1},
      {{"--summary", "noisy.csv", "two.csv"}, 2},
      {{"--results", "many.csv", "many.csv"}, 1},
      {{"--results", "--format", "json", "many.csv", "many.csv"}, 1},
      {{"--summary", "--follow", "many.csv"}, 1},
      {{"--summary", "--follow", "noisy.csv"}, 2},
  };
  for (const int signal : {SIGTERM, SIGINT}) {
    for (const auto& c : cases) {
      std::string what = strsignal(signal);
      for (const std::string& a : c.arguments) what += " " + a;
      int ends[2];
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      std::vector<std::string> args = {MAHJONG_REPLAY};
      args.insert(args.end(), c.arguments.begin(), c.arguments.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 3 - c.blocked, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, ends[1], c.blocked);
      const std::string old = fs::current_path().string();
      fs::current_path(dir_);
      ::setenv("TMPDIR", path("tmp").c_str(), 1);
      pid_t program = 0;
      EXPECT_EQ(posix_spawn(&program, MAHJONG_REPLAY, &actions, nullptr, argv.data(), environ), 0);
      ::unsetenv("TMPDIR");
      fs::current_path(old);
      posix_spawn_file_actions_destroy(&actions);
      ::close(ends[1]);
      // Held once the pipe is full.
      int queued = 0;
      for (int tries = 0; tries < 6000 && queued < 60000; ++tries) {
        if (::ioctl(ends[0], FIONREAD, &queued) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_GE(queued, 60000) << what;
      std::vector<pid_t> workers;
      {
        std::istringstream in(readAll("/proc/" + std::to_string(program) + "/task/" + std::to_string(program) +
                                      "/children"));
        for (pid_t pid = 0; in >> pid;) workers.push_back(pid);
      }
      const auto sent = std::chrono::steady_clock::now();
      ::kill(program, signal);
      // Well past the second it takes, so that only a run that waits on fails.
      int status = -1;
      for (int tries = 0; tries < 1000 && status < 0; ++tries) {
        int raw = 0;
        if (::waitpid(program, &raw, WNOHANG) == program) {
          status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      if (status < 0) {
        ::kill(program, SIGKILL);
        ::waitpid(program, nullptr, 0);
      }
      EXPECT_EQ(status, 128 + signal) << what;
      EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5)) << what;
      for (const pid_t worker : workers) EXPECT_NE(::kill(worker, 0), 0) << what << ": a worker is still there";
      EXPECT_TRUE(fs::is_empty(path("tmp"))) << what;
      ::close(ends[0]);
    }
  }
}

// Few descriptors or processes: fewer files at once, down to one read in the program
// itself, and the same output as without the limits.
TEST_F(Batch, LowLimitsRunFewerFilesAtOnceAndFailNone) {
  fs::create_directories(path("logs"));
  for (int i = 0; i < 60; ++i) {
    fs::copy_file(path(i % 2 ? "short.csv" : "faulty.csv"), path("logs/" + std::to_string(100 + i) + ".csv"));
  }
  // Processes are counted for the user, and not at all for root: a user of its own.
  const bool root = ::geteuid() == 0;
  if (root) {
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(path("tmp"), fs::perms::all);
    fs::permissions(path("logs"), fs::perms::all);
    // That user must reach both the test's folder and the program.
    for (const fs::path& start : {dir_.parent_path(), fs::path(MAHJONG_REPLAY).parent_path()}) {
      for (fs::path p = start; p != p.parent_path(); p = p.parent_path()) {
        if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none) {
          GTEST_SKIP() << p << " cannot be entered by another user";
        }
      }
    }
  }
  const std::string asUser = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups -- " : "";
  for (const std::string mode : {"--check", "--summary", "--audit", "--results --format json", "--stats"}) {
    const Outcome free = run(mode + " logs missing.csv");
    ASSERT_EQ(free.status, 1) << mode;
    for (const std::string limit : {"--nofile=20", "--nofile=12", "--nproc=1", "--nproc=3"}) {
      // The leak checker needs a process of its own at exit, which a process limit
      // refuses: it stays off there (descriptor limits keep it).
      const std::string leaks = limit.starts_with("--nproc") ? "env ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " : "";
      const Outcome limited =
          run(mode + " logs missing.csv", false, "out", asUser + leaks + "prlimit " + limit + " -- ");
      EXPECT_EQ(limited.status, 1) << mode << " " << limit;
      EXPECT_EQ(limited.out, free.out) << mode << " " << limit;
      EXPECT_EQ(limited.err, free.err) << mode << " " << limit;
    }
  }
}

}  // namespace
