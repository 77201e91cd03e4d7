#pragma once
// Parts of the program that bring many shared libraries with them live in modules of
// their own beside the program, loaded only by the modes that need them.

#include <string>

// Opens the module `fileName` from the program's own folder (or, failing that, from
// the loader's search path) and returns the address of its `symbol`. On failure returns
// nullptr and says why in `error`.
void* programModuleSymbol(const char* fileName, const char* symbol, std::string& error);
