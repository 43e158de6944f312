/*
 * Shows a modal FLTK message window sized from the measured width of its text and title. It draws
 * an optional icon with vector calls and waits in its own event loop until the window is hidden.
 * The window lives on the stack; widgets created with new before end() belong to it and are
 * deleted with it. markAsOwnWindow sets X11 properties on the window's X id, which exists only
 * once it is shown, so it is called after show().
 */
#include "player/fltk/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <unistd.h>

#include <algorithm>

#include "player/fltk/player_widgets.h"
#include "player/fltk/text_painter.h"
#include "player/fltk/text_widgets.h"

namespace player::fltk {

namespace {

constexpr int kIconPx = 32;
constexpr int kMarginPx = 16;
// What the window manager's title bar takes besides the title: its buttons and edges.
constexpr int kTitleBarExtraPx = 140;

// The icon: a blue disc with "i" (information) or a red disc with a white cross (stop).
class IconBox : public Fl_Widget {
  public:
    IconBox(int x, int y, MessageIcon icon) : Fl_Widget(x, y, kIconPx, kIconPx), icon_(icon) {}

  protected:
    void draw() override {
        const bool stop = icon_ == MessageIcon::kStop;
        fl_color(stop ? fl_rgb_color(0xC8, 0x28, 0x28) : fl_rgb_color(0x2A, 0x6C, 0xC8));
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(FL_WHITE);
        const int cx = x() + w() / 2, cy = y() + h() / 2;
        if (stop) {
            fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
            fl_line(cx - 7, cy - 7, cx + 7, cy + 7);
            fl_line(cx + 7, cy - 7, cx - 7, cy + 7);
            fl_line_style(0);
        } else {
            fl_pie(cx - 2, y() + 6, 5, 5, 0, 360);
            fl_rectf(cx - 2, y() + 13, 5, 13);
        }
    }

  private:
    MessageIcon icon_;
};

}  // namespace

void markAsOwnWindow(Fl_Window& window) {
    const Window xid = fl_xid(&window);
    // fl_xid is 0 until the window is shown; then nothing is set.
    if (!xid) return;
    const long pid = static_cast<long>(::getpid());
    // Xlib takes 32-bit property data as an array of long, so the pid is passed as one long.
    XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    // FLTK writes the title into WM_NAME as a Latin-1 STRING; it is UTF-8.
    const char* title = window.label() ? window.label() : "";
    const Atom utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
    XChangeProperty(fl_display, xid, XA_WM_NAME, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title),
                    static_cast<int>(std::char_traits<char>::length(title)));
    // The buffer is zeroed and gethostname gets one byte less, so the name always ends in a NUL.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        XChangeProperty(fl_display, xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host),
                        static_cast<int>(std::char_traits<char>::length(host)));
}

void showMessageBox(const std::string& text, MessageIcon icon, const std::string& title) {
    const std::string shown_title = title.empty() ? kProgramName : title;
    // The player's messages are one line each.
    const int text_w = textWidth(text), text_h = lineHeight();
    const int title_w = textWidth(shown_title);
    const int icon_w = icon == MessageIcon::kNone ? 0 : kIconPx + kMarginPx;
    constexpr int kButtonW = 80, kButtonH = 26;
    // For example, text 300 with an icon gives 32+48+300 = 380. The button needs 80+32 = 112, and
    // a 64-pixel title needs 204. The floor is 220, so the width is 380.
    const int content_w = std::max({kMarginPx * 2 + icon_w + text_w, kButtonW + kMarginPx * 2,
                                    title_w + kTitleBarExtraPx, 220});
    const int content_h = std::max(text_h, icon_w ? kIconPx : 0);
    // Three margins (top, between content and button, bottom) plus content and button. For a
    // one-line text with an icon, that is 48+32+26 = 106.
    const int height = kMarginPx * 3 + content_h + kButtonH;

    Fl_Double_Window box(content_w, height);
    box.copy_label(shown_title.c_str());
    box.xclass(kWindowClass);
    if (icon != MessageIcon::kNone) new IconBox(kMarginPx, kMarginPx, icon);
    auto* message = new TextBox(kMarginPx + icon_w, kMarginPx, text_w, content_h);
    message->label(text.c_str());
    message->labelfont(FL_HELVETICA);
    message->labelsize(kTextSizePx);
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    auto* ok = new TextReturnButton((content_w - kButtonW) / 2, height - kMarginPx - kButtonH,
                                    kButtonW, kButtonH, form::kMessageOkCaption);
    ok->labelfont(FL_HELVETICA);
    ok->labelsize(kTextSizePx);
    // Hiding the window ends the wait loop below, and then the box goes out of scope.
    ok->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    box.end();
    box.set_modal();
    // Centred on the screen the pointer is on.
    int sx, sy, sw, sh;
    // Fl::screen_xywh without a point gives the screen that holds the mouse pointer.
    Fl::screen_xywh(sx, sy, sw, sh);
    box.position(sx + (sw - content_w) / 2, sy + (sh - height) / 2);
    box.show();
    markAsOwnWindow(box);
    while (box.shown()) Fl::wait();
}

}  // namespace player::fltk
