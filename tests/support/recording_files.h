// Reading back a recording file that a test made, and waiting for a recorder to end.
#pragma once

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <optional>

#include "platform/bytes.h"
#include "recording/format/recording_reader.h"
#include "recording/recorder.h"

namespace testing_support {

inline platform::Bytes readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return platform::Bytes(bytes.begin(), bytes.end());
}

// The screen as the recording's last record leaves it; nullopt when the file is no valid
// recording or its frame count disagrees with its records.
inline std::optional<platform::Bytes> lastRecordedScreen(const platform::Bytes& file) {
    namespace fmt = recording::format;
    const fmt::OpenedRecording opened = fmt::openRecording(file);
    if (opened.error != fmt::ReadError::kNone ||
        fmt::validateRecords(opened.recording) != fmt::ReadError::kNone)
        return std::nullopt;
    return fmt::rebuildScreen(opened.recording, opened.recording.trailer.frame_count);
}

// Runs the event loop until the recorder's worker has ended (a minute at most, against a
// hang); the result it ended with.
inline std::optional<recording::RecordingResult> waitForRecordingEnd(
    recording::Recorder& recorder) {
    std::optional<recording::RecordingResult> ended;
    QEventLoop loop;
    QObject::connect(&recorder, &recording::Recorder::recordingEnded, &loop,
                     [&](const recording::RecordingResult& result) {
                         ended = result;
                         loop.quit();
                     });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    if (recorder.isWorkerRunning()) loop.exec();
    return ended;
}

}  // namespace testing_support
