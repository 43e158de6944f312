/*
 * Holds the player window's FLTK widgets. FrameBox paints the rebuilt frame and the recorded
 * pointer. ControlPanel is a group that paints a background picture. PanelLabel draws text over
 * either its own picture or the panel's background. ImageButton shows one of three pre-rendered
 * looks, PanelSlider reports presses and releases, and StatusStrip holds three text parts. A child
 * redrawn alone repaints the panel background under itself through drawBackgroundUnder, because
 * ControlPanel::draw skips the background when only children are damaged. Texts go through
 * drawText from text_painter. Behaviour is hooked in through on_mouse, on_press and on_release,
 * which these classes only call.
 */
#include "player/fltk/player_widgets.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "player/fltk/text_painter.h"

namespace player::fltk {

void drawPicture(const RgbPicture& picture, int x, int y) {
    // Pixels are packed 3 bytes each, and a line delta of 0 means rows of width·3 bytes.
    if (!picture.rgb.empty())
        fl_draw_image(picture.rgb.data(), x, y, picture.width_px, picture.height_px, 3, 0);
}

FrameBox::FrameBox() : Fl_Widget(0, 0, 0, 0) {}

// The picture is stored and the widget asks for a redraw. The cursor position is relative to the
// frame's top-left corner.
void FrameBox::showFrame(const FramePicture& picture, int cursor_x, int cursor_y) {
    picture_ = picture;
    cursor_x_ = cursor_x;
    cursor_y_ = cursor_y;
    redraw();
}

void FrameBox::draw() {
    // The clip keeps a frame larger than the widget, and a pointer near its edge, inside the
    // widget.
    fl_push_clip(x(), y(), w(), h());
    if (picture_.empty()) {
        fl_rectf(x(), y(), w(), h(), FL_BLACK);
    } else {
        fl_draw_image(picture_.data(), x(), y(), picture_.width_px, picture_.height_px, 3, 0);
        // The pointer's hot spot at the recorded position, its transparent pixels left alone.
        const PointerPicture& pointer = pointerPicture();
        // The pointer is drawn point by point: kClear pixels are skipped, kBlack is black and
        // every other value is white.
        for (int py = 0; py < PointerPicture::kSizePx; ++py) {
            for (int px = 0; px < PointerPicture::kSizePx; ++px) {
                const auto pixel = pointer.at(px, py);
                if (pixel == PointerPicture::kClear) continue;
                fl_color(pixel == PointerPicture::kBlack ? FL_BLACK : FL_WHITE);
                fl_point(x() + cursor_x_ + px, y() + cursor_y_ + py);
            }
        }
    }
    fl_pop_clip();
}

ControlPanel::ControlPanel(int x, int y, int width_px, int height_px)
    : Fl_Group(x, y, width_px, height_px), background_(panelBackground(width_px, height_px)) {
    box(FL_NO_BOX);
    // A wider panel keeps its controls where they are (FLTK would stretch them).
    resizable(nullptr);
}

void ControlPanel::setWidth(int width_px) {
    // The background is rebuilt for the new width; the height stays as it was.
    background_ = panelBackground(width_px, h());
    size(width_px, h());
}

void ControlPanel::drawBackgroundUnder(int x, int y, int w, int h) {
    // The whole background is drawn at the panel's origin but clipped to the child's rectangle, so
    // only the part under the child changes.
    fl_push_clip(x, y, w, h);
    drawPicture(background_, this->x(), this->y());
    fl_pop_clip();
}

void ControlPanel::draw() {
    // Only when the panel itself needs it: a child redrawn alone draws what lies under it.
    if (damage() & ~FL_DAMAGE_CHILD) drawPicture(background_, x(), y());
    draw_children();
}

PanelLabel::PanelLabel(ControlPanel& panel, const form::Rect& place, const char* text,
                       const RgbPicture* picture, Fl_Color text_colour)
    : Fl_Widget(panel.x() + place.left, panel.y() + place.top, place.width, place.height),
      panel_(panel),
      picture_(picture),
      text_(text),
      text_colour_(text_colour) {}

void PanelLabel::setText(const std::string& text) {
    text_ = text;
    redraw();
}

void PanelLabel::draw() {
    fl_push_clip(x(), y(), w(), h());
    if (picture_) {
        drawPicture(*picture_, x(), y());
    } else {
        panel_.drawBackgroundUnder(x(), y(), w(), h());
    }
    // The text is inset 2 pixels from the left and clipped to the label.
    drawText(text_, x() + 2, y(), w() - 2, h(), FL_ALIGN_LEFT | FL_ALIGN_CLIP, text_colour_);
    fl_pop_clip();
}

int PanelLabel::handle(int event) {
    if (!on_mouse) return Fl_Widget::handle(event);
    // Accepting FL_PUSH makes FLTK send the following FL_DRAG and FL_RELEASE to this widget. Drags
    // are forwarded whatever the button, while a push or release is taken only for the left
    // button.
    switch (event) {
        case FL_ENTER:
            window()->cursor(FL_CURSOR_MOVE);
            return 1;
        case FL_LEAVE:
            window()->cursor(FL_CURSOR_DEFAULT);
            return 1;
        case FL_PUSH:
        case FL_DRAG:
        case FL_RELEASE:
            if (Fl::event_button() != FL_LEFT_MOUSE && event != FL_DRAG) return 0;
            on_mouse(event);
            return 1;
        default:
            return Fl_Widget::handle(event);
    }
}

ImageButton::ImageButton(const form::Rect& place, int panel_x, int panel_y, ButtonPicture which)
    : Fl_Button(panel_x + place.left, panel_y + place.top, place.width, place.height),
      looks_{buttonPicture(which, ButtonLook::kUp, place.width),
             buttonPicture(which, ButtonLook::kPressed, place.width),
             buttonPicture(which, ButtonLook::kDisabled, place.width)} {
    box(FL_NO_BOX);
    clear_visible_focus();
}

void ImageButton::draw() {
    // active_r also checks the parents, so a button in a deactivated group shows the disabled
    // look.
    const ButtonLook look = !active_r() ? ButtonLook::kDisabled
                            : value()   ? ButtonLook::kPressed
                                        : ButtonLook::kUp;
    drawPicture(looks_[static_cast<int>(look)], x(), y());
}

PanelSlider::PanelSlider(int x, int y, int w, int h) : Fl_Slider(x, y, w, h) {
    type(FL_HOR_NICE_SLIDER);
    box(FL_FLAT_BOX);
    color(fl_rgb_color(0x2F, 0x4F, 0x37));
    selection_color(fl_rgb_color(0xDD, 0xE6, 0xD9));
    clear_visible_focus();
    bounds(1, 10);
    step(1);
    value(1);
}

int PanelSlider::handle(int event) {
    const bool left = Fl::event_button() == FL_LEFT_MOUSE;
    // on_press runs before the slider takes the push, and on_release after it, so a release
    // callback sees the final value.
    if (event == FL_PUSH && left && on_press) on_press();
    const int handled = Fl_Slider::handle(event);
    if (event == FL_RELEASE && left && on_release) on_release();
    return handled;
}

StatusStrip::StatusStrip(int x, int y)
    : Fl_Group(x, y, form::kStatusBar.width, form::kStatusBar.height),
      texts_{form::kStatusCaptions[0], form::kStatusCaptions[1], form::kStatusCaptions[2]} {
    box(FL_FLAT_BOX);
    color(fl_rgb_color(0xDD, 0xE6, 0xD9));
    resizable(nullptr);
    int left = x;
    for (int i = 0; i < 3; ++i) {
        const int width = form::kStatusPartWidthsPx[i];
        // Each part is 2 pixels narrower than its slot, leaving a gap before the next one.
        parts_[i] = new TextBox(FL_THIN_DOWN_BOX, left, y, width - 2, h(), nullptr);
        parts_[i]->color(color());
        parts_[i]->labelfont(FL_HELVETICA);
        parts_[i]->labelsize(kTextSizePx);
        parts_[i]->labelcolor(FL_BLACK);
        parts_[i]->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
        parts_[i]->label(texts_[i].c_str());
        left += width;
    }
    end();
}

void StatusStrip::setPartText(int part, const std::string& text) {
    // Parts outside 0 to 2 are ignored. The label is pointed at the stored copy, not at the
    // caller's string.
    if (part < 0 || part > 2) return;
    texts_[part] = text;
    parts_[part]->label(texts_[part].c_str());
    parts_[part]->redraw();
}

// For example, widths 85, 90 and 170 put the parts at x, x+85 and x+175 and make the strip 344
// wide.
void StatusStrip::setPartWidths(const std::array<int, 3>& widths_px) {
    int left = x();
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        parts_[i]->resize(left, y(), widths_px[i] - 2, h());
        left += widths_px[i];
        total += widths_px[i];
    }
    // The strip is the form's 344 pixels for parts of 345: its last pixel stays under the panel.
    Fl_Widget::resize(x(), y(), total - 1, h());
}

}  // namespace player::fltk
