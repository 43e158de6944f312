// Files and folders the program works with.
#pragma once

#include <QString>

#include "platform/unique_fd.h"

namespace platform {

// The program's own folder, without a trailing separator.
QString runDirectory();
// Tests that run in parallel give each process a folder of its own; an empty text goes back to
// the program's folder.
void setRunDirectoryForTests(const QString& folder);
// Whether a test has set the program's folder.
bool runDirectoryIsSetForTests();

// A private temporary folder of this user (mode 0700, owned by us, never a link), with a
// trailing "/". Created on first use; empty when no such folder can be had. The answer is only
// a name for messages: work in the folder through openTemporaryFolder.
QString temporaryFolder();

// Opens the private temporary folder, checked again on every call: a folder that was removed
// and replaced by somebody else (or by a link) is not ours, and a fresh one is made. Work
// relative to the returned descriptor (invalid when no private folder can be had), so the
// folder checked is the folder written.
UniqueFd openTemporaryFolder();

inline constexpr unsigned kAttributeDirectory = 0x10;

// Looks for the entry at full_path: returns its bare name when it exists and matches the
// attribute mask (kAttributeDirectory asks for a folder), else an empty text.
QString findDirectoryEntry(const QString& full_path, unsigned attribute_mask);

// Creates one folder; true when it exists afterwards as a folder.
bool createFolder(const QString& full_path);

}  // namespace platform
