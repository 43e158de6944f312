// The player program. A recording file is this executable with the recording appended, so the
// player plays its own file; `qinghe-player <recording-file>` plays the given file instead
// (the main program plays a recording that cannot be run this way, and tests use it).
//
// The player reads nothing but the recording: no settings, schemes or plugins, least of all
// from the folder it lies in, which may be a shared one.
#include <FL/Fl.H>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "player/fltk/chinese_font.h"
#include "player/fltk/player_window.h"
#include "player/fltk/text_painter.h"

namespace {

// Makes a font that holds every character the player shows FLTK's normal and bold fonts.
// Where no installed font holds them, or there is no font at all, the player draws its texts
// with the glyphs it carries, and FLTK opens no font.
void useChineseFont() {
    const std::string family = player::fltk::fontFamilyCovering(player::fltk::kShownText);
    player::fltk::useCarriedGlyphs(family.empty());
    if (family.empty()) return;
    // FLTK keeps the pointers; its Xft names start with ' ' (normal) or 'B' (bold).
    static const std::string normal = " " + family;
    static const std::string bold = "B" + family;
    Fl::set_font(FL_HELVETICA, normal.c_str());
    Fl::set_font(FL_HELVETICA_BOLD, bold.c_str());
}

// The running executable's own file: where /proc shows it, else the name it was started by
// (the kernel hands it over at start; a root without /proc, such as a bare chroot, has only
// that).
std::string ownFile() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) return std::string(path, static_cast<std::size_t>(length));
    const auto* started_as = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    return started_as ? started_as : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    Fl::visual(FL_RGB);
    useChineseFont();
    const std::string path = argc > 1 ? argv[1] : ownFile();

    player::fltk::PlayerWindow window;
    if (!window.play(path)) return window.exitCode();
    Fl::run();
    return window.exitCode();
}
