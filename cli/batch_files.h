#pragma once
// The files a batch runs its mode on, and the files it keeps their output in.

#include <dirent.h>

#include <cstddef>
#include <string>
#include <vector>

namespace batch {

bool isFolder(const std::string& path);

// $TMPDIR, or /tmp.
std::string temporaryFolder();

// A file without a name (or one whose name is removed at once), so that nothing is left
// behind however the run ends. -1, with errno, when none can be made.
int unnamedFile(const std::string& folder);

// The files the arguments name, one at a time: a folder's *.csv regular files (not those
// whose names start with '.', as a shell's *.csv has it) sorted by the bytes of their
// names, or, where the order does not matter, as the folder lists them, so that nothing
// grows with the folder. A folder that holds none, or cannot be listed, is handed to the
// mode as a LOG, which reports it as it reports any log it cannot read.
class Files {
 public:
  Files(const std::vector<std::string>& arguments, bool sorted) : arguments_(arguments), sorted_(sorted) {}
  ~Files() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // The next file; false when there is none left.
  bool next(std::string& file);

 private:
  // The next log the open folder lists, as a path.
  bool nextListed(std::string& file);

  const std::vector<std::string>& arguments_;
  const bool sorted_;
  std::size_t argument_ = 0;
  DIR* dir_ = nullptr;  // the folder being listed, when it is not sorted
  std::string prefix_;
  bool found_ = false;
  std::vector<std::string> names_;  // the sorted folder's names
  std::size_t name_ = 0;
};

}  // namespace batch
