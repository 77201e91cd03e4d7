/*
 * Turns a batch's arguments into one path per call, and opens the scratch files for output.
 * Files::next resumes from its members: it drains the sorted names, then a folder still open, and
 * only then takes the next argument. Sorted folders are read whole and closed at once; unsorted
 * ones stay open between calls.
 */
#include "cli/batch_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace batch {

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string temporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

int unnamedFile(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These errors can mean that the filesystem or kernel lacks O_TMPFILE, so a named file is tried;
  // others, such as denied access, are returned at once.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = folder + "/mahjong-replay-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

bool Files::next(std::string& file) {
  for (;;) {
    if (name_ < names_.size()) {
      file = prefix_ + names_[name_++];
      return true;
    }
    if (dir_ != nullptr) {
      if (nextListed(file)) return true;
      ::closedir(dir_);
      dir_ = nullptr;
      if (!found_) {
        // argument_ has already moved past this folder, hence the minus one.
        file = arguments_[argument_ - 1];
        return true;
      }
      continue;
    }
    if (argument_ >= arguments_.size()) return false;
    const std::string& argument = arguments_[argument_++];
    names_.clear();
    name_ = 0;
    found_ = false;
    if (!isFolder(argument)) {
      file = argument;
      return true;
    }
    // isFolder fails for an empty path, so back() has a character to read.
    prefix_ = argument.back() == '/' ? argument : argument + '/';
    dir_ = ::opendir(argument.c_str());
    if (dir_ == nullptr) {
      file = argument;
      return true;
    }
    if (!sorted_) continue;
    std::string name;
    while (nextListed(name)) names_.push_back(name.substr(prefix_.size()));
    ::closedir(dir_);
    dir_ = nullptr;
    std::sort(names_.begin(), names_.end());
    if (names_.empty()) {
      file = argument;
      return true;
    }
  }
}

bool Files::nextListed(std::string& file) {
  while (const dirent* entry = ::readdir(dir_)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= 4 || name[0] == '.' || name.substr(name.size() - 4) != ".csv") continue;
    std::string path = prefix_ + std::string(name);
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts, while a folder named x.csv
    // doesn't.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      found_ = true;
      file = std::move(path);
      return true;
    }
  }
  return false;
}

}  // namespace batch
