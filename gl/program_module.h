#pragma once
// Parts of the program that bring many shared libraries with them live in modules of
// their own beside the program, loaded only by the modes that need them.

#include <string>
#include <vector>

// Where the module `fileName` is looked for, by absolute path only: in the program's own
// folder (the build tree), then in <its folder>/../lib/mahjong-replay/ (installed). Empty
// when the program's folder cannot be found.
std::vector<std::string> programModuleCandidates(const char* fileName);

// Opens the first of the candidates that exists (never a bare name, which the loader
// would also look for in LD_LIBRARY_PATH and could match an unrelated library) and
// returns the address of its `symbol`. On failure returns nullptr and says why in `error`.
void* programModuleSymbol(const char* fileName, const char* symbol, std::string& error);
