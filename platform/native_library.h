// Functions of shared libraries that the program loads by path at run time (the skin kit).
#pragma once

#include <QString>

namespace platform {

// The address of the function `name` in the shared library file at `path`. The library is
// loaded on first use (RTLD_NOW | RTLD_LOCAL) and stays loaded for the rest of the program, as
// what it sets up may live as long as the program. Null, and nothing loaded, when the file is
// missing, no library of this machine, cut short or without that function, and also when
// somebody else could have changed it: the file must belong to this user or to root and be
// writable by nobody else.
void* libraryFunction(const QString& path, const char* name);

}  // namespace platform
