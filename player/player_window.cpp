/*
 * Reads a recording file, checks it, and plays it in a Qt window. LoadRecording reads the whole
 * file into file_bytes_ and validates every record before anything is shown. It then sets the
 * starting controls and starts a PlaybackWorker that reports through a QueuedSink. The sink posts
 * each update, tagged with its worker's generation, into mailbox_, and a queued call makes the GUI
 * thread run drainPlaybackUpdates, which hands each update to the onFrameShown, onRanOut or
 * onDamaged handlers. resizeEvent and the event filter keep the frame panel centred, dock the
 * panel and its status strip, drag the panel and start slider seeks.
 */
#include "player/player_window.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <cmath>

#include "platform/date_time_text.h"
#include "platform/dialogs.h"
#include "player/playback_timing.h"

namespace player {

namespace fmt = recording::format;

// Hands the worker's updates to the GUI thread without waiting for it: they go into the
// window's mailbox (a std::mutex, which ThreadSanitizer sees), and a queued call asks the
// window to collect them.
class PlayerWindow::QueuedSink final : public PlaybackSink {
  public:
    // The generation is fixed when the sink is made, so every update this sink sends carries the
    // number of the worker it was created for.
    QueuedSink(PlayerWindow* window, int generation) : window_(window), generation_(generation) {}

    void frameShown(ShownFrame frame) override {
        post({PlaybackUpdate::kFrame, generation_, std::move(frame)});
    }
    void ranOut() override { post({PlaybackUpdate::kRanOut, generation_, {}}); }
    void damaged() override { post({PlaybackUpdate::kDamaged, generation_, {}}); }

  private:
    void post(PlaybackUpdate update) {
        // A drain is requested only when post returns true; one drain takes every update then
        // waiting.
        if (window_->mailbox_.post(std::move(update)))
            QMetaObject::invokeMethod(window_, "drainPlaybackUpdates", Qt::QueuedConnection);
    }
    PlayerWindow* window_;
    int generation_;
};

PlayerWindow::PlayerWindow(PlaybackClock* clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), clock_(clock) {
    // Without a clock from the caller, the window makes and owns a steady clock.
    if (!clock_) {
        own_clock_ = std::make_unique<SteadyPlaybackClock>();
        clock_ = own_clock_.get();
    }
    setObjectName(QStringLiteral("PlayerWindow"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    // Created in this order so that the panel and the status strip float above 画板1.
    frame_view_ = new FrameView(this);
    // Zero-sized until LoadRecording gives it the recorded screen's size.
    frame_view_->setGeometry(0, 0, 0, 0);
    panel_ = new ControlPanel(this);
    status_ = new StatusStrip(this);
    finish_timer_ = new QTimer(this);
    finish_timer_->setObjectName(QStringLiteral("时钟1"));

    connect(panel_->pause_button, &QToolButton::clicked, this, &PlayerWindow::PausePlayback);
    connect(panel_->play_button, &QToolButton::clicked, this, &PlayerWindow::ResumePlayback);
    connect(panel_->fast_button, &QToolButton::clicked, this, &PlayerWindow::CycleSpeed);
    connect(panel_->previous_button, &QToolButton::clicked, this, &PlayerWindow::StepBack);
    connect(panel_->next_button, &QToolButton::clicked, this, &PlayerWindow::StepForward);
    connect(panel_->go_button, &QPushButton::clicked, this, &PlayerWindow::GoToTypedFrame);
    connect(panel_->close_button, &QToolButton::clicked, this, &PlayerWindow::ClosePlayer);
    connect(finish_timer_, &QTimer::timeout, this, &PlayerWindow::ShowPlaybackFinished);
    panel_->title_strip->installEventFilter(this);
    panel_->slider->installEventFilter(this);
}

PlayerWindow::~PlayerWindow() {
    // Joined before any member is destroyed, because the worker holds references to the recording,
    // the control, the sink and the clock, which are all members.
    stopWorker();
}

void PlayerWindow::startWorker(PlaybackStart start) {
    // The generation is raised before the new sink is made, so updates still queued from an
    // earlier worker carry a lower number than any from this one. Any previous worker must already
    // be stopped, because it refers to the sink that is replaced here.
    control_.resetForNewWorker();
    ++generation_;
    sink_ = std::make_unique<QueuedSink>(this, generation_);
    worker_ = std::make_unique<PlaybackWorker>(recording_, control_, *sink_, *clock_, start);
    worker_->start();
}

void PlayerWindow::stopWorker() {
    // The worker waits only on the control, and every such wait ends on the stop request, so
    // this returns within one record's work.
    if (worker_) worker_->stopAndJoin();
    // The worker goes first, since it refers to the sink.
    worker_.reset();
    sink_.reset();
}

void PlayerWindow::drainPlaybackUpdates() {
    for (const PlaybackUpdate& update : mailbox_.take()) {
        switch (update.kind) {
            case PlaybackUpdate::kFrame:
                onFrameShown(update.generation, update.frame);
                break;
            case PlaybackUpdate::kRanOut:
                onRanOut(update.generation);
                break;
            case PlaybackUpdate::kDamaged:
                onDamaged(update.generation);
                break;
        }
    }
}

bool PlayerWindow::LoadRecording(const QString& path) {
    QFile file(path);
    const bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        file_bytes_.resize(static_cast<std::size_t>(file.size()));
        const qint64 got = file.read(reinterpret_cast<char*>(file_bytes_.data()), file.size());
        // A short read empties the buffer, so no partial file is passed on.
        if (got != file.size()) file_bytes_.clear();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    panel_->file_name->setText(QStringLiteral("文件名：") + QFileInfo(path).fileName());

    // A file that cannot be opened is treated as no recording, and so gets the bad-file message.
    auto opened = read ? fmt::openRecording(file_bytes_)
                       : fmt::OpenedRecording{fmt::ReadError::kNotARecording, {}};
    // Every block and record is checked once here, so that a damaged file is refused before
    // anything is shown (the worker checks again as it plays).
    if (opened.error == fmt::ReadError::kNone)
        opened.error = fmt::validateRecords(opened.recording);
    QApplication::restoreOverrideCursor();
    if (opened.error != fmt::ReadError::kNone) {
        // Only kNotARecording gives the bad-file message; every other read error gives the
        // damaged-file message.
        const bool foreign = opened.error == fmt::ReadError::kNotARecording;
        platform::messageBox(foreign ? kBadFileMessage : kDamagedFileMessage,
                             platform::kMbIconStop);
        ended_ = true;
        // The exit code is sent through a queued signal; the caller also gets false and can end at
        // once.
        emit ended(1);
        return false;
    }
    recording_ = std::move(opened.recording);

    setWindowState(Qt::WindowMaximized);
    show();

    // The starting state: playing from frame 0 at speed counter 1, with Play, Go, Previous and
    // Next disabled and Fast enabled.
    frame_count_ = recording_.trailer.frame_count;
    panel_->slider->setMaximum(frame_count_);
    player_playing_ = true;
    panel_->play_button->setEnabled(false);
    panel_->fast_button->setEnabled(true);
    panel_->go_button->setEnabled(false);
    panel_->previous_button->setEnabled(false);
    panel_->next_button->setEnabled(false);
    current_frame_ = 0;
    control_.setSpeedCounter(1);
    const QDateTime finished = platform::fromOleDate(recording_.trailer.finishing_time);
    status_->setPartText(2,
                         QStringLiteral("创建时间：") +
                             (finished.isValid() ? platform::dateTimeText(finished) : QString()));
    // The frame panel takes the recorded screen's size, and is then centred on the window.
    frame_view_->resize(recording_.screen.width_px, recording_.screen.height_px);
    CentreFramePanel();
    PlaceStatusBar();
    startWorker(PlaybackStart{});
    return true;
}

void PlayerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The window reaches its maximised size asynchronously on X11: keep 画板1 centred.
    CentreFramePanel();
    DockControlPanel();
}

void PlayerWindow::CentreFramePanel() {
    // Worked example: a 1920×1080 window and an 800×600 screen give (560, 240). A 2000-pixel-wide
    // screen gives left −40. Halves are truncated toward zero: 1921 wide gives 560.5, which
    // becomes 560.
    const double left = width() / 2.0 - frame_view_->width() / 2.0;
    const double top = height() / 2.0 - frame_view_->height() / 2.0;
    frame_view_->move(static_cast<int>(std::trunc(left)), static_cast<int>(std::trunc(top)));
}

void PlayerWindow::DockControlPanel() {
    // The panel is kept 20 pixels from the right edge and 40 from the bottom; a 350×150 panel in a
    // 1920×1080 window lands at (1550, 890).
    panel_->move(width() - panel_->width() - 20, height() - panel_->height() - 40);
    PlaceStatusBar();
}

void PlayerWindow::PlaceStatusBar() {
    // The strip sits 3 pixels in from the panel's left and 3 above its bottom; with the panel at
    // (1550, 890), a panel height of 150 and a strip height of 20, it lands at (1553, 1017).
    status_->move(panel_->x() + 3, panel_->y() + panel_->height() - (status_->height() + 3));
}

bool PlayerWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Only mouse presses, releases and moves are handled; every event is still passed on at the
    // end, so the title strip and the slider behave as usual.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool left = mouse->button() == Qt::LeftButton;
    const bool press = left && type == QEvent::MouseButtonPress;
    const bool release = left && type == QEvent::MouseButtonRelease;
    if (watched == panel_->title_strip) {
        // DragControlPanel: the panel follows the mouse while the button is down; the status
        // strip joins it when the button is released.
        if (press) {
            dragging_panel_ = true;
            // The cursor's offset from the panel's corner is kept, so the panel moves without
            // jumping under the cursor.
            drag_start_ = mouse->globalPosition().toPoint() - panel_->pos();
        } else if (type == QEvent::MouseMove && dragging_panel_) {
            panel_->move(mouse->globalPosition().toPoint() - drag_start_);
        } else if (release && dragging_panel_) {
            dragging_panel_ = false;
            PlaceStatusBar();
        }
    } else if (watched == panel_->slider) {
        // A left press stops playback before the slider acts on the press.
        if (press) StopForSliderSeek();
        // After the slider has taken the release, so that its position is final.
        if (release)
            QMetaObject::invokeMethod(this, &PlayerWindow::SeekToSliderPosition,
                                      Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace player
