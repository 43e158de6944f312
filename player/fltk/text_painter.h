// The one way the player's window draws and measures text. It draws either with the installed
// font FLTK was given (Xft) or, where no installed font holds the player's texts or there is no
// font at all, with the glyphs the player carries. In that second mode nothing may let FLTK
// open a font: with none installed FLTK ends the process ("Unable to find fonts"). So no
// widget shows an FLTK label or FLTK's own text there; each draws its text through here.
#pragma once

#include <FL/Enumerations.H>

#include <string>

namespace player::fltk {

// Chosen once at start, before any window is shown.
void useCarriedGlyphs(bool carried);
bool carriedGlyphsInUse();

// The width of the text on one line, in pixels.
int textWidth(const std::string& text);
// The height of a line of text.
int lineHeight();

// Draws one line of text in the box, aligned as FLTK aligns a label (left, right or centred
// horizontally; always centred vertically), cut at the current clip.
void drawText(const std::string& text, int x, int y, int w, int h, Fl_Align align, Fl_Color colour);

}  // namespace player::fltk
