// Functions of shared libraries that the program loads at run time: by path (the skin kit) or
// from bytes it carries (the image encoder).
#pragma once

#include <QString>

#include "platform/bytes.h"
#include "platform/unique_fd.h"

namespace platform {

// The address of the function `name` in the shared library file at `path`. The library is
// loaded on first use (RTLD_NOW | RTLD_LOCAL) and stays loaded for the rest of the program, as
// what it sets up may live as long as the program. Null, and nothing loaded, when the file is
// missing, no library of this machine, cut short or without that function, and also when
// somebody else could have changed it: the file must belong to this user or to root and be
// writable by nobody else.
void* libraryFunction(const QString& path, const char* name);

// The check libraryFunction makes before it loads anything: the file at path, opened without
// following a link and without waiting (a named pipe is refused, not waited on), that is a
// regular file of this user or root, writable by nobody else, and a whole shared object of this
// machine. The open descriptor of that very file, or an invalid one.
UniqueFd openCheckedLibrary(const QString& path);

// The address of the function `name` in the shared library whose file bytes are `library`
// (bytes that live as long as the program, such as a part of the program itself). The bytes
// are loaded on first use from a sealed anonymous file of this process, so no file on disk is
// written or trusted; `label` names that file in /proc for whoever looks. Null when the bytes
// are no library of this machine, a library it needs is missing, or it lacks that function.
void* embeddedLibraryFunction(ByteView library, const char* label, const char* name);

}  // namespace platform
