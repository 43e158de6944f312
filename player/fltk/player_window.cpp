#include "player/fltk/player_window.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <fcntl.h>
#include <unistd.h>

#include "player/fltk/message_box.h"
#include "player/fltk/text_painter.h"

namespace player::fltk {

namespace {

// Calls a handler of the controller from a widget's callback.
template <void (PlayerController::*Handler)()>
void call(Fl_Widget*, void* controller) {
    (static_cast<PlayerController*>(controller)->*Handler)();
}

const Fl_Color kPanelText = fl_rgb_color(0xF2, 0xF7, 0xEF);

}  // namespace

PlayerWindow::PlayerWindow()
    : Fl_Double_Window(0, 0, 800, 600),
      title_strip_picture_(titleStrip(form::kTitleStrip.width, 22)),
      title_end_picture_(titleStrip(89, 22)) {
    controller_ = std::make_unique<PlayerController>(*this);
    PlayerController* controller = controller_.get();
    color(FL_BLACK);
    box(FL_FLAT_BOX);
    border(0);
    xclass(kWindowClass);
    // Children keep their places when the window changes size; DockControlPanel moves them.
    resizable(nullptr);
    // FLTK closes a window on Escape; the player's window has no such key. Closed by the
    // window manager, it ends the player as the close button does.
    callback(
        [](Fl_Widget*, void* controller) {
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
            static_cast<PlayerController*>(controller)->ClosePlayer();
        },
        controller);

    // Created in this order so that the panel and the status strip float above 画板1.
    frame_box_ = new FrameBox();
    const form::Rect& p = form::kControlPanel;
    panel_ = new ControlPanel(p.left, p.top, p.width, p.height);
    title_strip_ = new PanelLabel(*panel_, form::kTitleStrip, form::kTitleStripText,
                                  &title_strip_picture_, kPanelText);
    title_end_ = new PanelLabel(*panel_, form::kTitleEnd, "", &title_end_picture_);
    close_button_ = new ImageButton(form::kCloseButton, p.left, p.top, ButtonPicture::kClose);
    close_button_->callback(call<&PlayerController::ClosePlayer>, controller);
    file_name_ =
        new PanelLabel(*panel_, form::kFileNameLabel, form::kFileNameCaption, nullptr, kPanelText);

    const std::array<std::pair<const form::Rect*, ButtonPicture>, 5> buttons{{
        {&form::kPauseButton, ButtonPicture::kPause},
        {&form::kPlayButton, ButtonPicture::kPlay},
        {&form::kFastButton, ButtonPicture::kFast},
        {&form::kPreviousButton, ButtonPicture::kPrevious},
        {&form::kNextButton, ButtonPicture::kNext},
    }};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        image_buttons_[i] = new ImageButton(*buttons[i].first, p.left, p.top, buttons[i].second);
    image_buttons_[0]->callback(call<&PlayerController::PausePlayback>, controller);
    image_buttons_[1]->callback(call<&PlayerController::ResumePlayback>, controller);
    image_buttons_[2]->callback(call<&PlayerController::CycleSpeed>, controller);
    image_buttons_[3]->callback(call<&PlayerController::StepBack>, controller);
    image_buttons_[4]->callback(call<&PlayerController::StepForward>, controller);

    frame_label_ =
        new PanelLabel(*panel_, form::kFrameLabel, form::kFrameCaption, nullptr, kPanelText);
    const form::Rect& e = form::kFrameEdit;
    frame_edit_ = new TextField(p.left + e.left, p.top + e.top, e.width, e.height);
    frame_edit_->textfont(FL_HELVETICA);
    frame_edit_->textsize(kTextSizePx);
    const form::Rect& g = form::kGoButton;
    go_button_ =
        new TextButton(p.left + g.left, p.top + g.top, g.width, g.height, form::kGoCaption);
    go_button_->labelfont(FL_HELVETICA);
    go_button_->labelsize(kTextSizePx);
    go_button_->clear_visible_focus();
    go_button_->callback(call<&PlayerController::GoToTypedFrame>, controller);
    const form::Rect& s = form::kSlider;
    slider_ = new PanelSlider(p.left + s.left, p.top + s.top, s.width, s.height);
    slider_->on_press = [controller] { controller->StopForSliderSeek(); };
    slider_->on_release = [controller] { controller->SeekToSliderPosition(); };
    panel_->end();

    // DragControlPanel: the panel follows the mouse while the left button is down on 标签6;
    // the status strip joins it when the button is released.
    title_strip_->on_mouse = [this](int event) {
        if (event == FL_PUSH) {
            drag_offset_x_ = Fl::event_x_root() - panel_->x();
            drag_offset_y_ = Fl::event_y_root() - panel_->y();
        } else if (event == FL_DRAG) {
            panel_->position(Fl::event_x_root() - drag_offset_x_,
                             Fl::event_y_root() - drag_offset_y_);
            redraw();
        } else if (event == FL_RELEASE) {
            PlaceStatusBar();
            redraw();
        }
    };

    status_ = new StatusStrip(form::kStatusBar.left, form::kStatusBar.top);
    end();

    // The worker's updates: a byte down a pipe wakes the event loop, which drains the mailbox.
    if (::pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) == 0)
        Fl::add_fd(wake_pipe_[0], FL_READ, onWakePipe, this);
}

PlayerWindow::~PlayerWindow() {
    controller_.reset();  // stops the worker while the pipe still takes its wake-ups
    Fl::remove_timeout(onFinishTimer, this);
    if (wake_pipe_[0] >= 0) {
        Fl::remove_fd(wake_pipe_[0]);
        ::close(wake_pipe_[0]);
        ::close(wake_pipe_[1]);
    }
}

bool PlayerWindow::play(const std::string& path) {
    return controller_->LoadRecording(path);
}

void PlayerWindow::wakeForUpdates() {
    // Non-blocking: a full pipe already holds a wake-up.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_pipe_[1], &byte, 1);
}

void PlayerWindow::onWakePipe(int fd, void* window) {
    char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    static_cast<PlayerWindow*>(window)->controller_->drainPlaybackUpdates();
}

void PlayerWindow::setBusyPointer(bool busy) {
    if (shown()) cursor(busy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
}

void PlayerWindow::setFileNameText(const std::string& text) {
    file_name_->setText(text);
}

void PlayerWindow::showMaximised() {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_work_area(x, y, w, h);
    resize(x, y, w, h);
    show();
    markAsOwnWindow(*this);
    askToMaximise();
    Fl::flush();
}

void PlayerWindow::askToMaximise() {
    // The window manager takes state requests only for windows it manages: wait (a little)
    // until the window is on the screen.
    const Window xid = fl_xid(this);
    for (int tries = 0; tries < 200; ++tries) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(fl_display, xid, &attributes) &&
            attributes.map_state == IsViewable)
            break;
        Fl::wait(0.01);
    }
    // No decorations, but every function of the window manager, and any size: FLTK's hints
    // for a window without a resizable child rule out resizing and maximising.
    XSizeHints size_hints{};
    size_hints.flags = PMinSize;
    size_hints.min_width = size_hints.min_height = 1;
    XSetWMNormalHints(fl_display, xid, &size_hints);
    const long motif_hints[5] = {2, 0, 0, 0, 0};  // decorations given: none
    const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif_hints), 5);
    // FLTK keeps a borderless window off the task bar; the player belongs on it, maximised.
    const auto state = [&](long action, const char* first, const char* second) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = xid;
        event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = action;
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, first, False));
        event.xclient.data.l[2] =
            second ? static_cast<long>(XInternAtom(fl_display, second, False)) : 0;
        event.xclient.data.l[3] = 1;  // from an application
        XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    };
    state(0, "_NET_WM_STATE_SKIP_TASKBAR", nullptr);                           // remove
    state(1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");  // add
}

void PlayerWindow::setFramePanelSize(int width_px, int height_px) {
    frame_box_->size(width_px, height_px);
    CentreFramePanel();
    PlaceStatusBar();
    redraw();
}

void PlayerWindow::setButtonEnabled(Button button, bool enabled) {
    Fl_Widget* widget = button == Button::kGo ? static_cast<Fl_Widget*>(go_button_)
                                              : image_buttons_[static_cast<std::size_t>(button)];
    if (enabled) {
        widget->activate();
    } else {
        widget->deactivate();
    }
}

void PlayerWindow::setStatusText(int part, const std::string& text) {
    if (part == 2) fitStatusBar(text);
    status_->setPartText(part, text);
}

void PlayerWindow::fitStatusBar(const std::string& creation_text) {
    const form::PanelSizes sizes = form::panelSizesFor(textWidth(creation_text));
    if (sizes.panel_width_px == panel_->w()) return;
    panel_->setWidth(sizes.panel_width_px);
    const int right = panel_->x() + sizes.panel_width_px;
    // The title strip's right end and the close button keep their places at the right edge.
    title_end_->resize(right - (form::kControlPanel.width - form::kTitleEnd.left), title_end_->y(),
                       form::kTitleEnd.width, title_end_->h());
    close_button_->position(right - (form::kControlPanel.width - form::kCloseButton.left),
                            close_button_->y());
    title_strip_picture_ = titleStrip(form::kTitleStrip.width + sizes.extra_width_px, 22);
    title_strip_->size(form::kTitleStrip.width + sizes.extra_width_px, title_strip_->h());
    status_->setPartWidths(sizes.status_part_widths_px);
    DockControlPanel();
    redraw();
}

void PlayerWindow::setFrameEditText(const std::string& text) {
    frame_edit_->value(text.c_str());
}

std::string PlayerWindow::frameEditText() const {
    return frame_edit_->value();
}

void PlayerWindow::setSliderMaximum(int maximum) {
    slider_->bounds(1, maximum);
    slider_->redraw();
}

void PlayerWindow::setSliderPosition(int position) {
    slider_->value(position);
}

int PlayerWindow::sliderPosition() const {
    return static_cast<int>(slider_->value());
}

void PlayerWindow::showFrame(const FramePicture& picture, int cursor_x, int cursor_y) {
    frame_box_->showFrame(picture, cursor_x, cursor_y);
    // What floats above 画板1 is drawn again over the new frame.
    panel_->redraw();
    status_->redraw();
}

void PlayerWindow::startFinishTimer(int interval_ms) {
    Fl::remove_timeout(onFinishTimer, this);
    Fl::add_timeout(interval_ms / 1000.0, onFinishTimer, this);
}

void PlayerWindow::stopFinishTimer() {
    Fl::remove_timeout(onFinishTimer, this);
}

void PlayerWindow::startSeekBusyTimer(int delay_ms) {
    Fl::remove_timeout(onSeekBusyTimer, this);
    Fl::add_timeout(delay_ms / 1000.0, onSeekBusyTimer, this);
}

void PlayerWindow::stopSeekBusyTimer() {
    Fl::remove_timeout(onSeekBusyTimer, this);
}

void PlayerWindow::onSeekBusyTimer(void* window) {
    static_cast<PlayerWindow*>(window)->controller_->onSeekTakingLong();
}

void PlayerWindow::onFinishTimer(void* window) {
    static_cast<PlayerWindow*>(window)->controller_->ShowPlaybackFinished();
}

void PlayerWindow::messageBox(const std::string& text, MessageIcon icon, const std::string& title) {
    showMessageBox(text, icon, title);
}

void PlayerWindow::endPlayer(int exit_code) {
    exit_code_ = exit_code;
    // Every window goes, so the event loop ends.
    while (Fl_Window* window = Fl::first_window()) window->hide();
}

void PlayerWindow::resize(int x, int y, int w, int h) {
    Fl_Double_Window::resize(x, y, w, h);
    // The window reaches its maximised size asynchronously on X11: keep 画板1 centred.
    CentreFramePanel();
    DockControlPanel();
}

void PlayerWindow::CentreFramePanel() {
    const form::Point at = form::centredFramePanelAt(w(), h(), frame_box_->w(), frame_box_->h());
    frame_box_->position(at.x, at.y);
}

void PlayerWindow::DockControlPanel() {
    const form::Point at = form::dockedPanelAt(w(), h(), panel_->w(), panel_->h());
    panel_->position(at.x, at.y);
    PlaceStatusBar();
}

void PlayerWindow::PlaceStatusBar() {
    const form::Point at =
        form::statusBarAt({panel_->x(), panel_->y(), panel_->w(), panel_->h()}, status_->h());
    status_->position(at.x, at.y);
}

}  // namespace player::fltk
