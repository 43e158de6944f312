// The program's command line: what a start asks for, and the texts of --help and --version.
// The options are meant for desktop shortcuts on any desktop: they hand the request to the
// program that already runs for this user and display (platform/instance_channel.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace program {

enum class StartRequest {
    Show,           // no option: start, or bring the running program's window to the front
    CaptureScreen,  // --capture screen: as F10
    CaptureWindow,  // --capture window: as F11
    CaptureRegion,  // --capture region: as F12
    StopRecording,  // --stop-recording: as F5
    Help,           // --help, -h
    Version,        // --version
};

struct CommandLine {
    StartRequest request = StartRequest::Show;
    // Set when the arguments are not understood; the request is then meaningless.
    QString error;
};

// Reads the arguments after the program's name. One option at most; "--capture KIND" and
// "--capture=KIND" alike.
CommandLine parseCommandLine(const QStringList& arguments);

// Whether the request is handed to a running program (all but Help and Version).
bool goesToRunningProgram(StartRequest request);
// The word a request travels as between two starts of the program, and back.
QByteArray requestWord(StartRequest request);
std::optional<StartRequest> requestFromWord(const QByteArray& word);

// Texts printed by --help and --version (Chinese, with English beside it).
QString helpText();
QString versionText();
// The line printed for arguments that are not understood, before the hint to --help.
QString usageErrorText(const QString& error);
// What a start says when the running program does not take its request.
QString noAnswerText();
// What --stop-recording says when no program runs.
QString nothingToStopText();

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoAnswer = 1;  // the running program did not take the request
inline constexpr int kExitUsage = 2;     // arguments not understood

}  // namespace program
