// Files and folders the program works with.
#pragma once

#include <QString>

namespace platform {

// The program's own folder, without a trailing separator.
QString runDirectory();
// Tests that run in parallel give each process a folder of its own; an empty text goes back to
// the program's folder.
void setRunDirectoryForTests(const QString& folder);

// A private temporary folder of this user (mode 0700, owned by us, never a link), with a
// trailing "/". Created on first use; empty when no such folder can be had.
QString temporaryFolder();

inline constexpr unsigned kAttributeDirectory = 0x10;

// Looks for the entry at full_path: returns its bare name when it exists and matches the
// attribute mask (kAttributeDirectory asks for a folder), else an empty text.
QString findDirectoryEntry(const QString& full_path, unsigned attribute_mask);

// Creates one folder; true when it exists afterwards as a folder.
bool createFolder(const QString& full_path);

// Reads or writes a whole file. A write goes to a temporary file beside the target first and
// is renamed over it, so a failed write never leaves a half file under the target's name.
bool writeFileAtomically(const QString& path, const char* data, qsizetype size);

}  // namespace platform
