// Where the program keeps its settings and its two working folders: its home.
//   Portable   everything beside the program, as it always was: config.ini, "截屏文件",
//              "录象文件" and the skin kit's file. Chosen when the program's folder is writable
//              by the user and holds config.ini or a "portable" marker, and when each of those
//              and of the working folders that exist there belongs to the user.
//   Installed  everything else (a program folder such as /usr/bin): config.ini in
//              $XDG_CONFIG_HOME/qinghe, "截屏文件" in the user's pictures folder, "录象文件" in
//              the videos folder. Nothing is written beside the program.
// A program folder that others have set up (their config.ini or their working folders in it)
// is never obeyed or written into: the user gets the installed home instead, so the program
// still works and nothing of the other user's reaches it.
#pragma once

#include <QString>

namespace platform {

enum class HomeKind { Portable, Installed };

struct ProgramHome {
    HomeKind kind = HomeKind::Portable;
    QString settings_folder;    // holds config.ini
    QString pictures_parent;    // holds "截屏文件"
    QString recordings_parent;  // holds "录象文件"
};

// The marker file that makes a program folder without config.ini a portable home.
inline const QString kPortableMarkerName = QStringLiteral("portable");

// What the choice depends on besides the program's folder itself.
struct InstalledFolders {
    QString settings_folder;
    QString pictures_folder;
    QString videos_folder;
};

// The user's own folders: $XDG_CONFIG_HOME/qinghe (else ~/.config/qinghe), the pictures folder
// of xdg-user-dirs (else ~/Pictures) and the videos folder (else ~/Videos).
InstalledFolders usersFolders();

// The home for a program in program_folder. Reads the file system (ownership, write access)
// but changes nothing.
ProgramHome chooseHome(const QString& program_folder, const InstalledFolders& installed);

// The home of this run, chosen on first use and kept. Tests that set a run directory
// (setRunDirectoryForTests) get a portable home there.
ProgramHome programHome();
// Tests of the installed home give theirs here; null goes back to the usual choice.
void setProgramHomeForTests(const ProgramHome* home);

// The entry at path (not followed if it is a link) exists and belongs to this user.
bool belongsToUser(const QString& path);

// Makes sure folder `name` exists in parent, creating the parent too when the home is the
// installed one (a fresh account may have no pictures or videos folder yet). True when the
// folder is there afterwards.
bool ensureWorkingFolder(const QString& parent, const QString& name);

// The home in a few words for the user: "便携" or "安装".
QString homeKindText(HomeKind kind);

}  // namespace platform
