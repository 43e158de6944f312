// Writing a whole file so that a failure is never mistaken for success and never costs the old
// file: the bytes go to a fresh temporary file beside the target (created exclusively, so no
// planted name is ever followed), every write, the flush and the close are checked, and only a
// complete file is renamed into place. On any failure the temporary file is removed and the
// target is as it was. The one exception: a file we may write in a folder that takes no new
// file is written in place, as the only way to save it.
#pragma once

#include <sys/types.h>

#include <QString>
#include <functional>
#include <string_view>

#include "platform/bytes.h"

namespace platform {

struct SafeWriteOptions {
    // Replace whatever has the target's name (a file or a link, which is replaced, never
    // followed). With false an existing name of any kind is left alone and the write fails
    // with EEXIST, so the caller can pick another name.
    bool replace_existing = true;
    // Flush the file to the disk before it takes the target's name. A scratch file that is
    // rewritten on every use does not need it.
    bool sync = true;
    // The permissions of a new file, before the umask. A replaced regular file keeps its own.
    mode_t mode = 0666;
};

// Writes bytes as the file `name` (a bare name) in the open folder dir_fd. Returns 0 when the
// file is in place, else the errno of the step that failed (EEXIST: the name was taken and
// replace_existing was false).
[[nodiscard]] int writeFileAt(int dir_fd, const QString& name, ByteView bytes,
                              const SafeWriteOptions& options = {});

// The same for a path; the folder part of the path is opened as it stands.
[[nodiscard]] int writeFileSafely(const QString& path, ByteView bytes,
                                  const SafeWriteOptions& options = {});

// Writes bytes once and gives the file the first free name of name_for(0), name_for(1), ...
// (bare names in dir_fd), up to name_for(max_attempt); an existing name of any kind is never
// followed or replaced. Returns the name written and 0, or name_for(0) and the errno of the
// failure (EEXIST when every name was taken).
struct NewFileWrite {
    QString name;
    int error = 0;
};
NewFileWrite writeNewFileAt(int dir_fd, const std::function<QString(int attempt)>& name_for,
                            int max_attempt, ByteView bytes, const SafeWriteOptions& options = {});

// For a scratch file of the program's own in a private folder (such as "temp.bmp"), which is
// rewritten by every use and worth nothing once a use is over: an existing regular file of
// ours under name is overwritten in place (no new blocks to allocate, no old ones to free),
// otherwise the file is made as writeFileAt makes it. Nothing is flushed to the disk. On a
// failure the torn file is removed. Returns 0 or the errno of the step that failed.
[[nodiscard]] int rewriteScratchFileAt(int dir_fd, const QString& name, ByteView bytes);

// Whether name is one of the hidden temporary names the writes above use
// (".NAME.xxxxxxxx.tmp").
bool isTemporaryName(std::string_view name);

// Removes the temporaries that writes killed midway left in folder: regular files of ours
// under such a name that no write holds locked (and, when empty, older than a minute, so that
// one just created is left to its writer). Links, pipes and other users' files stay. Returns
// how many were removed.
int removeStaleTemporaries(const QString& folder);

}  // namespace platform
