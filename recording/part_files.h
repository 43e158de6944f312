// The hidden file a recording is written to before it gets its name, e.g.
// "/r/录象.exe" -> "/r/.录象.exe.3f9c1a2b.part". It is created exclusively (never an existing
// file or link) and stays locked (flock) for as long as its writer has it open, so a part
// file whose lock is free belongs to a recorder that was killed. Pure POSIX; no Qt here.
#pragma once

#include <string>
#include <string_view>

namespace recording {

struct PartFile {
    int fd = -1;       // open for writing and locked; -1 when it could not be created
    std::string path;  // empty when it could not be created
    int error = 0;     // errno of the failed creation
    // The file created, to tell it from whatever its name may point to later.
    unsigned long long device = 0;
    unsigned long long inode = 0;
};

// Creates a new part file beside target, with mode 0777 less the umask. The caller owns fd;
// the lock goes with its last close.
PartFile createPartFileBeside(const std::string& target);

// Whether the name still names the file that was created (not a link or a file put there
// since, by someone with write access to the folder).
bool namesPartFile(const PartFile& part);

// A name of the form ".NAME.XXXXXXXX.part" (eight lower-case hex digits).
bool isPartFileName(std::string_view name);

// True when the file ends with the end of a complete recording (the archive part): such a
// part file is a finished recording that could not be given its name, and is kept.
bool holdsCompleteRecording(int fd);

// Removes the part files in folder that a killed recorder left: regular files of ours named
// as above, not empty, not locked and not holding a complete recording. Links, other users'
// files and files another recorder is writing stay. Returns how many were removed.
int removeAbandonedPartFiles(const std::string& folder);

// Gives the complete file at part_path a name that no file has yet: target itself, then
// "NAME(1).exe", "NAME(2).exe", ... It never replaces a file. On success final_path is the
// name it got and the result is 0; otherwise the errno of the last attempt, and the file is
// still at part_path.
int moveToFreeName(const std::string& part_path, const std::string& target,
                   std::string& final_path);

}  // namespace recording
