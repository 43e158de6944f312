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
// part file is a finished recording that did not get its name.
bool holdsCompleteRecording(int fd);

struct PartFileSweep {
    int removed = 0;   // unfinished recordings of killed recorders
    int restored = 0;  // finished recordings given their name (or a free one)
};

// Tidies the part files in folder that no recorder has open any more: regular files of ours
// named as above, not empty and not locked. An unfinished one (a killed recorder's) is
// removed; a finished one that could not be given its name (its recorder was killed just
// before, or its folder took no name then) is given that name now, or a free one beside it,
// never replacing a file. Links, other users' files, empty files (maybe on their way to
// their lock) and files another recorder is writing stay as they are.
PartFileSweep tidyPartFiles(const std::string& folder);

// Gives the complete file at part_path a name that no file has yet: target itself, then
// "NAME(1).exe", "NAME(2).exe", ... It never replaces a file. On success final_path is the
// name it got and the result is 0; otherwise the errno of the last attempt, and the file is
// still at part_path.
int moveToFreeName(const std::string& part_path, const std::string& target,
                   std::string& final_path);

}  // namespace recording
