// Xft draws each string with one font and falls back to no other, so the player picks at start
// a font that holds every character it shows (through fontconfig) and makes it FLTK's font.
#pragma once

#include <string>

namespace player::fltk {

// Every character the player's texts hold besides digits and ASCII punctuation.
extern const char* const kShownText;

// The family of the first font, in fontconfig's order for Simplified Chinese, that holds every
// character of text; "" when no installed font does.
std::string fontFamilyCovering(const std::string& text);

}  // namespace player::fltk
