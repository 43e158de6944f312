// The hidden file a recording is written to before it gets its name, e.g.
// "/r/录象.exe" -> "/r/.录象.exe.3f9c1a2b.1920x1080.part": the chosen name, eight random hex
// digits and the screen's size, which a killed recorder's file needs to be completed. A chosen
// name too long for the additions is shortened (its extension kept), so that every name the
// folder takes can be recorded. It is created exclusively (never an existing file or link)
// and stays locked (flock) for as long as its writer has it open, so a part file whose lock
// is free belongs to a recorder that was killed. Pure POSIX; no Qt here.
#pragma once

#include <cstdint>
#include <optional>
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

// Creates a new part file beside target for a recording of a width_px x height_px screen,
// with mode 0777 less the umask. The caller owns fd; the lock goes with the last close of
// the open file (a dup() keeps it).
PartFile createPartFileBeside(const std::string& target, std::int32_t width_px,
                              std::int32_t height_px);

// Whether the name still names the file that was created (not a link or a file put there
// since, by someone with write access to the folder).
bool namesPartFile(const PartFile& part);

// What a part file's name says: the name it was written for (shortened when the chosen one
// was too long) and the screen's size (0 x 0 in the names of earlier versions, which had
// none).
struct PartFileName {
    std::string target_name;
    std::int32_t width_px = 0;
    std::int32_t height_px = 0;
};

// A name of the form ".NAME.XXXXXXXX.WxH.part" or ".NAME.XXXXXXXX.part" (eight lower-case
// hex digits, W and H decimal).
std::optional<PartFileName> parsePartFileName(std::string_view name);
bool isPartFileName(std::string_view name);

// True when the file ends with the end of a complete recording (the archive part): such a
// part file is a finished recording that did not get its name.
bool holdsCompleteRecording(int fd);

struct PartFileSweep {
    int removed = 0;    // unfinished files that held nothing that could be kept
    int completed = 0;  // unfinished recordings of killed recorders, completed
    int restored = 0;   // recordings (finished or completed) given their name or a free one
};

// Tidies the part files in folder that no recorder has open any more: regular files of ours
// named as above, not empty and not locked. An unfinished one (a killed recorder's) is
// completed (completeUnfinishedRecording) when its name gives the screen's size and it holds
// a whole block; otherwise nothing in it can be played and it is removed (one that could not
// be completed for an error stays for the next start). A finished or
// completed one is given its name, or a free one beside it, never replacing a file. Links,
// other users' files, empty files (maybe on their way to their lock) and files another
// recorder is writing stay as they are.
PartFileSweep tidyPartFiles(const std::string& folder);

// Renames from to to without ever replacing a file: 0, or an errno (EEXIST when to exists).
// Where the file system lacks the flag for that, a new link refuses an existing name too.
int renameNoReplace(const std::string& from, const std::string& to);

// Gives the complete file at part_path a name that no file has yet: target itself, then
// "NAME(1).exe", "NAME(2).exe", ... It never replaces a file. On success final_path is the
// name it got and the result is 0; otherwise the errno of the last attempt, and the file is
// still at part_path.
int moveToFreeName(const std::string& part_path, const std::string& target,
                   std::string& final_path);

}  // namespace recording
