// The player's message box: a text, an optional icon and an OK button ("确定"), modal, as wide
// as its text and its title need. Returns once it is closed (OK, Return or Escape).
#pragma once

#include <string>

#include "player/player_view.h"

class Fl_Window;

namespace player::fltk {

// An empty title shows the program's name.
void showMessageBox(const std::string& text, MessageIcon icon, const std::string& title);

// Marks a shown window as the player's own for the window manager and for tools that look for
// a process's windows: _NET_WM_PID, WM_CLIENT_MACHINE, WM_NAME as UTF-8 (WM_CLASS comes from
// its xclass).
void markAsOwnWindow(Fl_Window& window);

inline constexpr const char* kWindowClass = "qinghe-player";
inline constexpr const char* kProgramName = "青禾影匠";

}  // namespace player::fltk
