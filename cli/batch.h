#pragma once
// Several logs and folders for one mode. A folder stands for its *.csv files (not
// recursively, in byte order of their names). Each file is read by a worker process of
// its own running the mode on that one file (the engine is one per process), at most one
// worker per core, its standard output and standard error kept in unnamed temporary files
// in $TMPDIR; each file's output is then written whole, in the order of the arguments,
// followed by its standard error, joined as the mode says (Joining). A mode that adds its
// files up takes them in any order: a folder's files are then taken as the folder lists
// them, never held whole.
//
// The exit status is the highest of the files' (a worker killed by signal N counts as
// 128 + N); 130 or 143 when the run itself is stopped by SIGINT or SIGTERM.
//
// The batch knows nothing of the modes that use it: each hands it a Mode.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace batch {

// How the outputs of the files become one.
enum class Joining {
  kLines,  // one after another, each line starting with the mode's prefix for its file
  kTable,  // TSV rows: the header row each file's output starts with written once, a
           // "file" column before every row
  kArray,  // one JSON array of every file's output, each as it is or as a "file" object
  kAdded,  // nothing written: each file's output handed to the mode, which adds it up
};

// What a mode gives the batch: how a worker runs one file, and how the outputs join.
class Mode {
 public:
  virtual ~Mode() = default;

  // The one-file mode and its options, as a worker's command line takes them after the
  // program's name; "--" and the file follow them.
  virtual std::vector<std::string> workerOptions() const = 0;
  // The one-file mode on `file` in this process, when no worker can be started, as a
  // worker runs it: its output on std::cout (kAdded: added up already), its messages on
  // std::cerr; its exit status.
  virtual int runHere(const std::string& file) = 0;
  virtual Joining joining() const { return Joining::kLines; }
  // True when the output of a file whose worker failed (a status other than 0) is left
  // out, said in a message: results cut short would break a table or an array.
  virtual bool onlyWhenWell() const { return joining() == Joining::kTable || joining() == Joining::kArray; }
  // kLines: what every line of a file's output starts with.
  virtual std::string linePrefix(const std::string& /*file*/) const { return {}; }
  // kTable: the header row (with its line end) that each file's output starts with.
  virtual std::string_view tableHeader() const { return {}; }
  // kArray: empty when a file's output is an element of the array as it is; else the
  // element is {"file": FILE, KEY: the output}.
  virtual std::string_view arrayKey() const { return {}; }
  // kAdded: adds the whole output of a worker that ended well; false when it is not what
  // the one-file mode writes, with what is wrong in `problem` as it follows "its worker "
  // in the message naming the file.
  virtual bool add(std::string_view /*output*/, std::string& /*problem*/) { return true; }
};

// A mode whose files' outputs are written one after another as they are.
class PlainMode : public Mode {
 public:
  PlainMode(std::vector<std::string> options, std::function<int(const std::string& file)> here)
      : options_(std::move(options)), here_(std::move(here)) {}
  std::vector<std::string> workerOptions() const override { return options_; }
  int runHere(const std::string& file) override { return here_(file); }

 private:
  std::vector<std::string> options_;
  std::function<int(const std::string& file)> here_;
};

// True when `logs` (the LOG arguments of one of the modes) ask for more than the one-file
// mode: several of them, or a folder. Always false inside a worker, which reads one.
bool needsBatch(const std::vector<std::string>& logs);

// Runs `mode` over every file of `logs` (as given: logs and folders), at most `jobs`
// workers at once (0: one per core); returns the exit status. `stopped`, when given, is
// set when SIGINT or SIGTERM stopped the run.
int run(const std::vector<std::string>& logs, Mode& mode, unsigned jobs = 0, bool* stopped = nullptr);

}  // namespace batch
