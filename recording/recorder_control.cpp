#include "recording/recorder_control.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "platform/desktop_notifications.h"
#include "platform/dialogs.h"
#include "platform/own_pictures.h"
#include "platform/paths.h"
#include "platform/program_home.h"
#include "platform/services.h"
#include "platform/shell_open.h"
#include "recording/embedded/embedded_player.h"
#include "recording/format/records.h"
#include "recording/part_files.h"
#include "shell/main_window.h"

namespace recording {

namespace {

QString fileText(const RecordingResult& result) {
    QString text = QString::fromStdString(result.path);
    if (const QString reason = errorText(result.error_number); !reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}

// A complete recording that could not get the chosen name: where it is instead.
QString elsewhereText(const RecordingResult& result) {
    return QStringLiteral("录象文件无法保存为：\n%1\n%2\n\n录象已保存在：\n%3")
        .arg(QString::fromStdString(result.chosen_path), errorText(result.rename_error),
             QString::fromStdString(result.path));
}

}  // namespace

RecorderControl::RecorderControl(shell::MainWindow& main_window, QTimer& indicator_timer)
    : QObject(&main_window),
      main_window_(main_window),
      indicator_timer_(indicator_timer),
      recording_icon_(platform::ownIcon(QStringLiteral(":/icons/recording.png"))) {
    connect(&indicator_timer_, &QTimer::timeout, this, &RecorderControl::BlinkRecordingIcon);
    connect(&recorder_, &Recorder::recordingEnded, this, &RecorderControl::onRecordingEnded);
    // Part files that a killed recorder left behind: unfinished ones go, finished ones get
    // their names. Those of a recorder still at work are locked and stay.
    tidyPartFiles(QFile::encodeName(recordingFolder()).toStdString());
}

QString RecorderControl::recordingFolder() const {
    return platform::programHome().recordings_parent + QLatin1Char('/') +
           shell::kRecordingsFolderName;
}

void RecorderControl::ensureRecordingFolder() {
    platform::ensureWorkingFolder(platform::programHome().recordings_parent,
                                  shell::kRecordingsFolderName);
}

void RecorderControl::StartRecording() {
    ensureRecordingFolder();

    // Where the session offers no way to record, say so before the file is asked for.
    const QString unavailable = platform::services().screen->recordingUnavailableReason();
    if (!unavailable.isEmpty()) {
        platform::messageBox(unavailable, platform::kMbIconStop, {}, &main_window_);
        return;
    }

    const QSize screen = platform::services().screen->screenSize();
    if (!format::isRecordableScreen(screen.width(), screen.height())) {
        platform::messageBox(
            QStringLiteral("屏幕太大（%1 x %2 像素），无法录象：宽度不能超过 %3 像素。")
                .arg(screen.width())
                .arg(screen.height())
                .arg(format::kMaxScreenWidthPx),
            platform::kMbIconStop, {}, &main_window_);
        return;
    }

    platform::FileDialogRequest request;  // 通用对话框2
    request.kind = platform::FileDialogRequest::Kind::Save;
    request.owner = &main_window_;
    request.title = QStringLiteral("请输入文件名");
    request.file_name = QStringLiteral("未命名");
    request.filter = QStringLiteral("录像文件(*.exe)|*.exe");
    request.default_extension = QStringLiteral("exe");
    request.initial_folder = recordingFolder();
    const std::optional<QString> chosen = platform::dialogs().fileDialog(request);
    if (!chosen) return;
    // The dialog asked before it let the user choose an existing file: that file, and only
    // that one, may be replaced (not one that takes the name while the window minimises).
    const std::optional<FileIdentity> agreed = identityOf(chosen->toStdString());

    // One worker at a time: a recording still running is ended, and the file of the previous
    // one is finished before the new one starts.
    StopRecording();
    recorder_.finishWorker();

    // Where frames come from the desktop's screencast, it is opened now (the desktop may ask
    // which screen); without it nothing could be recorded.
    platform::ScreenSource& screen_source = *platform::services().screen;
    QString stream_error;
    if (!screen_source.startRecordingStream(stream_error)) {
        platform::messageBox(
            QStringLiteral("无法录象：桌面没有提供屏幕画面。\n%1").arg(stream_error),
            platform::kMbIconStop, {}, &main_window_);
        return;
    }

    // The stop key is held from before the window goes, so that it works as soon as the user
    // sees the recording begin.
    main_window_.hotKeyBindings().setRecording(true);
    main_window_.showMinimized();
    platform::services().screen->waitUntilWindowHidden(main_window_.nativeHandle(),
                                                       kMinimiseTimeout_ms);
    indicator_timer_.start(kBlinkInterval_ms);
    RecordingResult refused;
    if (const auto refusal = recorder_.LaunchRecorder(*chosen, &refused, agreed)) {
        screen_source.stopRecordingStream();
        indicator_timer_.stop();
        main_window_.hotKeyBindings().setRecording(false);
        main_window_.showNormal();
        const QString text = *refusal == LaunchRefusal::kCannotCreate
                                 ? QStringLiteral("无法创建录象文件：\n%1").arg(fileText(refused))
                                 : QStringLiteral("无法开始录象。");
        platform::messageBox(text, platform::kMbIconStop, {}, &main_window_);
        return;
    }
    recording_active_ = 1;
}

void RecorderControl::StopRecording() {
    if (recording_active_ != 1) return;
    recorder_.RequestRecorderStop();
    indicator_timer_.stop();
    recording_active_ = 0;
    main_window_.hotKeyBindings().setRecording(false);
    showIcon(false);
}

void RecorderControl::BlinkRecordingIcon() {
    showIcon(!icon_shown_);
}

void RecorderControl::showIcon(bool shown) {
    icon_shown_ = shown;
    // No icon of its own: the window shows the program's icon (the application's).
    main_window_.setWindowIcon(shown ? recording_icon_ : QApplication::windowIcon());
}

void RecorderControl::PlayRecording() {
    ensureRecordingFolder();
    main_window_.ChooseAndPlayRecording();
}

void RecorderControl::FinishRecordingBeforeExit() {
    StopRecording();
    recorder_.finishWorker();
}

// A recording that ended without a stop from the user: the indicator goes, and the user
// learns why.
void RecorderControl::onRecordingEnded(const RecordingResult& result) {
    platform::services().screen->stopRecordingStream();
    switch (result.outcome) {
        case RecordingOutcome::kFinished:
            if (result.rename_error != 0)
                platform::messageBox(elsewhereText(result), platform::kMbIconStop, {},
                                     &main_window_);
            else
                platform::notifyRecordingFinished(QString::fromStdString(result.path));
            return;
        case RecordingOutcome::kScreenSizeChanged:
            StopRecording();
            platform::messageBox(
                result.rename_error != 0
                    ? QStringLiteral("屏幕大小已改变，录象已结束。\n") + elsewhereText(result)
                    : QStringLiteral("屏幕大小已改变，录象已结束并保存：\n%1")
                          .arg(QString::fromStdString(result.path)),
                platform::kMbIconInformation, {}, &main_window_);
            return;
        case RecordingOutcome::kScreenStreamEnded:
            StopRecording();
            platform::messageBox(
                result.rename_error != 0
                    ? QStringLiteral("桌面已停止共享屏幕，录象已结束。\n") + elsewhereText(result)
                    : QStringLiteral("桌面已停止共享屏幕，录象已结束并保存：\n%1")
                          .arg(QString::fromStdString(result.path)),
                platform::kMbIconInformation, {}, &main_window_);
            return;
        case RecordingOutcome::kCutShort:
            StopRecording();
            platform::messageBox(
                QStringLiteral("录象文件无法写入，录象已停止：\n%1\n\n已录下的部分已保存在：\n%2")
                    .arg(errorText(result.error_number), QString::fromStdString(result.path)),
                platform::kMbIconStop, {}, &main_window_);
            return;
        case RecordingOutcome::kCannotCreate:
        case RecordingOutcome::kWriteFailed:
            StopRecording();
            platform::messageBox(
                QStringLiteral("录象文件无法写入，录象已停止：\n%1").arg(fileText(result)),
                platform::kMbIconStop, {}, &main_window_);
            return;
    }
}

// A chosen recording is data: it is always handed to the player this program carries, never
// started as a program of its own, so a file that only looks like a recording (a script saved
// as "meeting.exe" in a shared folder) runs no code. The player says "错误的文件!" for a file
// that is not a whole recording.
bool openRecordingFile(const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists()) return false;
    return platform::startProgramFromBytes(embeddedPlayer(), {file.absoluteFilePath()});
}

RecorderControl* attachRecorder(shell::MainWindow& main_window) {
    auto* control = new RecorderControl(main_window, *main_window.indicatorTimer());
    shell::SuppliedOperations& operations = main_window.operations();
    operations.StartRecording = [control] { control->StartRecordingFromMenu(); };
    operations.PlayRecording = [control] { control->PlayRecording(); };
    operations.OpenRecordingFile = openRecordingFile;
    operations.StopRecording = [control] { control->StopRecording(); };
    operations.FinishRecordingBeforeExit = [control] { control->FinishRecordingBeforeExit(); };
    return control;
}

}  // namespace recording
