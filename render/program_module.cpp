/*
 * Finds the running program's folder through /proc, loads a library there and looks up a symbol in
 * it.
 */
#include "render/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string_view>

void* programModuleSymbol(const char* fileName, const char* symbol, std::string& error) {
  std::string path = fileName;
  char self[4096];
  // readlink adds no terminating null, so only the n bytes it reports are used.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const std::string_view program(self, static_cast<std::size_t>(n));
    const std::size_t slash = program.rfind('/');
    if (slash != std::string_view::npos) path = std::string(program.substr(0, slash + 1)) + fileName;
  }
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror tells of the latest failure, here the second attempt.
    const char* why = ::dlerror();
    error = why ? why : std::string("cannot open ") + fileName;
    return nullptr;
  }
  // The handle stays open, which keeps the returned address valid.
  void* address = ::dlsym(handle, symbol);
  if (!address) error = std::string(fileName) + " has no " + symbol;
  return address;
}
