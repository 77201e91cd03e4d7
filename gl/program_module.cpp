/*
 * Finds a shared library by paths built from the running executable's location, loads it and hands
 * back one symbol's address. The path list is either empty or holds exactly two entries, which the
 * error texts rely on.
 */
#include "gl/program_module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

std::vector<std::string> programModuleCandidates(const char* fileName) {
  char self[4096];
  // readlink writes no terminating null, so the view below takes its length from n.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  const std::string_view program(self, static_cast<std::size_t>(n));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string_view::npos) return {};
  // Keeps the slash: /opt/x/bin/prog gives /opt/x/bin/, to which both names are appended directly.
  const std::string folder(program.substr(0, slash + 1));
  return {folder + fileName, folder + "../lib/mahjong-replay/" + fileName};
}

void* programModuleSymbol(const char* fileName, const char* symbol, std::string& error) {
  const std::vector<std::string> candidates = programModuleCandidates(fileName);
  if (candidates.empty()) {
    error = std::string("cannot find the program's own folder to load ") + fileName + " from";
    return nullptr;
  }
  // The first candidate that exists is the one loaded; a later one is never tried in
  // its place, so a broken module is reported rather than passed over.
  const std::string* path = nullptr;
  for (const std::string& candidate : candidates) {
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0) {
      path = &candidate;
      break;
    }
  }
  if (!path) {
    error = "cannot find " + candidates.front() + " or " + candidates.back();
    return nullptr;
  }
  // RTLD_NOW makes an unresolved symbol fail here, not at its first call. The handle stays open on
  // success, so the returned address remains valid.
  void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    error = why ? why : "cannot open " + *path;
    return nullptr;
  }
  void* address = ::dlsym(handle, symbol);
  if (!address) error = *path + " has no " + symbol;
  return address;
}
