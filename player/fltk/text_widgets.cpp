/*
 * Gives the FLTK text box, buttons and one-line input a second drawing and, for the input, event
 * handling, used only while the carried glyphs are in use; otherwise each method hands straight to
 * its FLTK base class. The replacements keep FLTK's label place and colours but measure and draw
 * every string through textWidth and drawText. TextField keeps its own horizontal scroll in
 * scroll_px_, set in draw and read by textLeft, which positionAt uses to turn a click into a byte
 * position.
 */
#include "player/fltk/text_widgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "player/fltk/text_painter.h"

// FLTK's own drawing of the return arrow (Fl_Return_Button.cxx); it draws lines, no text.
int fl_return_arrow(int x, int y, int w, int h);

namespace player::fltk {

namespace {

// The place FLTK gives a label inside a widget's box: within its frame, and 3 pixels in from
// the side it is aligned to.
void labelPlace(const Fl_Widget& widget, int& x, int& y, int& w, int& h) {
    x = widget.x() + Fl::box_dx(widget.box());
    y = widget.y() + Fl::box_dy(widget.box());
    w = widget.w() - Fl::box_dw(widget.box());
    h = widget.h() - Fl::box_dh(widget.box());
    // Boxes 11 pixels wide or less get no inset; a left-aligned 100-pixel box becomes 94 wide,
    // starting 3 in.
    if (w > 11 && widget.align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) {
        x += 3;
        w -= 6;
    }
}

Fl_Color labelColour(const Fl_Widget& widget, Fl_Color background, bool pressed) {
    Fl_Color colour = widget.active_r() ? widget.labelcolor() : fl_inactive(widget.labelcolor());
    // A pressed button's background is its selection colour, so the label takes a colour that
    // contrasts with it.
    if (pressed) colour = fl_contrast(colour, background);
    return colour;
}

// The start of the character before / after a byte position of UTF-8 text.
int previousCharacter(const char* text, int position) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte; at 0 it stays 0.
    while (position > 0 && (static_cast<unsigned char>(text[--position]) & 0xC0) == 0x80) {
    }
    return position;
}
int nextCharacter(const char* text, int size, int position) {
    // Steps past the lead byte and its continuation bytes, e.g. from 0 over the two bytes 0xC3
    // 0xA9 to 2; the min caps the result at size.
    while (position < size && (static_cast<unsigned char>(text[++position]) & 0xC0) == 0x80) {
    }
    return std::min(position, size);
}

}  // namespace

void TextBox::draw() {
    if (!carriedGlyphsInUse()) {
        Fl_Box::draw();
        return;
    }
    draw_box();
    int lx, ly, lw, lh;
    labelPlace(*this, lx, ly, lw, lh);
    drawText(label() ? label() : "", lx, ly, lw, lh, align(), labelColour(*this, color(), false));
}

// As Fl_Button draws itself, the label through the text painter.
void TextButton::draw() {
    if (!carriedGlyphsInUse()) {
        Fl_Button::draw();
        return;
    }
    if (type() == FL_HIDDEN_BUTTON) return;
    const Fl_Color background = value() ? selection_color() : color();
    draw_box(value() ? (down_box() ? down_box() : fl_down(box())) : box(), background);
    drawText(label() ? label() : "", x(), y(), w(), h(), align(),
             labelColour(*this, background, value() != 0));
    if (Fl::focus() == this) draw_focus();
}

// As Fl_Return_Button draws itself, the label through the text painter.
void TextReturnButton::draw() {
    if (!carriedGlyphsInUse()) {
        Fl_Return_Button::draw();
        return;
    }
    if (type() == FL_HIDDEN_BUTTON) return;
    const Fl_Color background = value() ? selection_color() : color();
    draw_box(value() ? (down_box() ? down_box() : fl_down(box())) : box(), background);
    // The arrow takes the height or a third of the width, whichever is smaller: 30 high and 60
    // wide gives 20, drawn 4 pixels from the right end.
    const int arrow_w = std::min(h(), w() / 3);
    fl_return_arrow(x() + w() - arrow_w - 4, y(), arrow_w, h());
    drawText(label() ? label() : "", x(), y(), w() - arrow_w + 4, h(), align(),
             labelColour(*this, background, value() != 0));
    if (Fl::focus() == this) draw_focus();
}

int TextField::textLeft() const {
    // Window x of the text's first pixel: inside the frame, one pixel in, shifted left by the
    // scroll.
    return x() + Fl::box_dx(box()) + 1 - scroll_px_;
}

int TextField::positionAt(int window_x) const {
    // The character boundary nearest to the pointer.
    const char* text = value();
    // Tries byte 0 and then the end of each character, keeping the boundary whose prefix width
    // lies nearest the pointer; a tie keeps the earlier one.
    int best = 0, best_distance = std::abs(window_x - textLeft());
    for (int p = 0; p < size();) {
        p = nextCharacter(text, size(), p);
        const int distance = std::abs(
            window_x - (textLeft() + textWidth(std::string(text, static_cast<std::size_t>(p)))));
        if (distance < best_distance) {
            best = p;
            best_distance = distance;
        }
    }
    return best;
}

void TextField::draw() {
    if (!carriedGlyphsInUse()) {
        Fl_Input::draw();
        return;
    }
    const int bx = x() + Fl::box_dx(box()), by = y() + Fl::box_dy(box());
    const int bw = w() - Fl::box_dw(box()), bh = h() - Fl::box_dh(box());
    draw_box(box(), color());
    const std::string text = value();
    const bool focused = Fl::focus() == this;
    // Scrolls just enough to keep the cursor within the box width less 4: a 100-wide box with the
    // cursor at 130 pixels and no scroll gets a scroll of 34; a cursor left of the view scrolls
    // back to it.
    const int cursor_px = textWidth(text.substr(0, static_cast<std::size_t>(position())));
    // Keep the cursor in view, as FLTK does.
    if (cursor_px - scroll_px_ > bw - 4) scroll_px_ = cursor_px - (bw - 4);
    if (cursor_px < scroll_px_) scroll_px_ = cursor_px;
    fl_push_clip(bx, by, bw, bh);
    const int left = textLeft();
    const Fl_Color text_colour = active_r() ? textcolor() : fl_inactive(textcolor());
    // Cursor and mark may lie either way round; start and end order them as byte offsets.
    const int start = std::min(position(), mark()), end = std::max(position(), mark());
    drawText(text, left, by, textWidth(text), bh, FL_ALIGN_LEFT, text_colour);
    if (focused && start < end) {
        // The selected characters again, in the selection's contrast colour.
        const std::string before = text.substr(0, static_cast<std::size_t>(start));
        const std::string selected =
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        const int x1 = left + textWidth(before);
        fl_rectf(x1, by, textWidth(selected), bh, selection_color());
        drawText(selected, x1, by, textWidth(selected), bh, FL_ALIGN_LEFT,
                 fl_contrast(textcolor(), selection_color()));
    } else if (focused) {
        fl_color(cursor_color());
        // With no selection the cursor is a 2-pixel bar one line high, centred vertically like the
        // text.
        fl_rectf(left + cursor_px, by + (bh - lineHeight()) / 2, 2, lineHeight());
    }
    fl_pop_clip();
}

int TextField::handle(int event) {
    if (!carriedGlyphsInUse()) return Fl_Input::handle(event);
    switch (event) {
        case FL_FOCUS:
        case FL_UNFOCUS:
            // FLTK would place the input method's spot here, which opens a font.
            redraw();
            return 1;
        case FL_ENTER:
        case FL_LEAVE:
            if (active_r() && window())
                window()->cursor(event == FL_ENTER ? FL_CURSOR_INSERT : FL_CURSOR_DEFAULT);
            return 1;
        case FL_PUSH:
            if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
            if (Fl::focus() != this) {
                Fl::focus(this);
                redraw();
            }
            // Shift-click extends the selection from the existing mark; a plain click puts cursor
            // and mark together.
            if (Fl::event_state(FL_SHIFT)) {
                position(positionAt(Fl::event_x()), mark());
            } else {
                position(positionAt(Fl::event_x()));
            }
            redraw();
            return 1;
        case FL_DRAG:
            // Dragging moves the cursor and keeps the mark where the press left it, selecting
            // between them.
            position(positionAt(Fl::event_x()), mark());
            redraw();
            return 1;
        case FL_RELEASE:
            return 1;
        case FL_KEYBOARD:
            return handleKey();
        case FL_PASTE:
            // Pasted text replaces the selection, or goes in at the cursor when there is none.
            replace(position(), mark(), Fl::event_text(), Fl::event_length());
            redraw();
            return 1;
        default:
            // Other events skip Fl_Input's handling and get the plain widget's.
            return Fl_Widget::handle(event);
    }
}

int TextField::handleKey() {
    const int key = Fl::event_key();
    const bool shift = Fl::event_state(FL_SHIFT) != 0;
    const bool ctrl = Fl::event_state(FL_CTRL) != 0;
    const char* text = value();
    const auto moveTo = [&](int to) {
        // With Shift the mark stays, extending the selection; otherwise cursor and mark move
        // together, clearing it.
        position(to, shift ? mark() : to);
        redraw();
        return 1;
    };
    const auto erase = [&](int from, int to) {
        replace(from, to, nullptr, 0);
        redraw();
        return 1;
    };
    if (ctrl) {
        switch (key) {
            case 'a':
                position(size(), 0);
                redraw();
                return 1;
            case 'c':
                copy(1);
                return 1;
            case 'x':
                // Cut erases only when copy reports that something was copied.
                if (copy(1)) erase(position(), mark());
                return 1;
            case 'v':
                // The text arrives later as an FL_PASTE event, handled above.
                Fl::paste(*this, 1);
                return 1;
            default:
                // Other Ctrl keys are not taken, so the window may use them.
                return 0;
        }
    }
    switch (key) {
        case FL_BackSpace:
            // With a selection Backspace erases it; otherwise the whole character before the
            // cursor, every byte of it.
            if (position() != mark()) return erase(position(), mark());
            return erase(previousCharacter(text, position()), position());
        case FL_Delete:
            if (position() != mark()) return erase(position(), mark());
            return erase(position(), nextCharacter(text, size(), position()));
        case FL_Left:
            return moveTo(previousCharacter(text, position()));
        case FL_Right:
            return moveTo(nextCharacter(text, size(), position()));
        case FL_Home:
            return moveTo(0);
        case FL_End:
            return moveTo(size());
        default:
            break;
    }
    // Typed characters; control keys (Tab, Return, Escape) are left to the window.
    if (Fl::event_length() > 0 && static_cast<unsigned char>(Fl::event_text()[0]) >= 0x20 &&
        Fl::event_text()[0] != 0x7F) {
        replace(position(), mark(), Fl::event_text(), Fl::event_length());
        redraw();
        return 1;
    }
    // Returning 0 leaves the key for FLTK to pass on.
    return 0;
}

}  // namespace player::fltk
