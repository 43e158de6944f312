// The command line: each option and its spellings, what wins when several are given, what is
// refused, and the words requests travel as between two starts.
#include "program/command_line.h"

#include <gtest/gtest.h>

namespace {

using program::StartRequest;

// Each case gives the arguments, the request expected when the line is accepted, and whether it
// should be refused. An unknown argument is refused even next to --help.
TEST(CommandLineTest, ReadsEachRequestAndRefusesWhatItDoesNotKnow) {
    struct Case {
        QStringList arguments;
        StartRequest request;
        bool refused;
    };
    const Case cases[] = {
        {{}, StartRequest::Show, false},
        {{"--capture", "screen"}, StartRequest::CaptureScreen, false},
        {{"--capture", "window"}, StartRequest::CaptureWindow, false},
        {{"--capture=region"}, StartRequest::CaptureRegion, false},
        {{"--stop-recording"}, StartRequest::StopRecording, false},
        {{"--help"}, StartRequest::Help, false},
        {{"-h"}, StartRequest::Help, false},
        {{"--version"}, StartRequest::Version, false},
        // --help and --version answer whatever else is asked; --help first.
        {{"--capture", "screen", "--help"}, StartRequest::Help, false},
        {{"--version", "--stop-recording"}, StartRequest::Version, false},
        {{"--version", "--help"}, StartRequest::Help, false},
        // Refused: a missing or unknown kind, unknown arguments, two requests at once.
        {{"--capture"}, StartRequest::Show, true},
        {{"--capture", "Screen"}, StartRequest::Show, true},
        {{"--capture="}, StartRequest::Show, true},
        {{"--capture", "screen", "--capture", "region"}, StartRequest::Show, true},
        {{"--stop-recording", "--capture", "window"}, StartRequest::Show, true},
        {{"screen"}, StartRequest::Show, true},
        {{"--stop"}, StartRequest::Show, true},
        {{"-platform", "offscreen"}, StartRequest::Show, true},
        {{"--help", "--bogus"}, StartRequest::Show, true},
    };
    for (const Case& c : cases) {
        const program::CommandLine line = program::parseCommandLine(c.arguments);
        const QString shown = c.arguments.join(' ');
        // A refusal shows only as a non-empty error. The request is compared only for accepted
        // lines.
        EXPECT_EQ(!line.error.isEmpty(), c.refused) << shown.toStdString();
        if (!c.refused) {
            EXPECT_EQ(line.request, c.request) << shown.toStdString();
        }
    }
}

// Each request for the running program must turn into a short non-empty word and parse back to
// itself. Help and Version are answered without a running program.
TEST(CommandLineTest, EveryRequestForTheRunningProgramTravelsAsAWordAndBack) {
    for (StartRequest request :
         {StartRequest::Show, StartRequest::CaptureScreen, StartRequest::CaptureWindow,
          StartRequest::CaptureRegion, StartRequest::StopRecording}) {
        ASSERT_TRUE(program::goesToRunningProgram(request));
        const QByteArray word = program::requestWord(request);
        EXPECT_FALSE(word.isEmpty());
        // Every word stays under 64 bytes.
        EXPECT_LT(word.size(), 64);
        EXPECT_EQ(program::requestFromWord(word), request) << word.constData();
    }
    EXPECT_FALSE(program::goesToRunningProgram(StartRequest::Help));
    EXPECT_FALSE(program::goesToRunningProgram(StartRequest::Version));
    // An unknown word and an empty word both parse to no request.
    EXPECT_EQ(program::requestFromWord("capture-desktop"), std::nullopt);
    EXPECT_EQ(program::requestFromWord(""), std::nullopt);
}

// The help text must name every option and carry both Chinese and English descriptions.
TEST(CommandLineTest, HelpNamesEveryOptionInChineseAndEnglish) {
    const QString help = program::helpText();
    for (const char* option : {"--capture screen", "--capture window", "--capture region",
                               "--stop-recording", "--help", "--version"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    for (const QString& word : {QStringLiteral("全屏截图"), QStringLiteral("停止录象"),
                                QStringLiteral("capture the whole screen")})
        EXPECT_TRUE(help.contains(word)) << word.toStdString();
    // The version text starts with the program's name in both Chinese and Latin, followed by a
    // space.
    EXPECT_TRUE(program::versionText().startsWith(QStringLiteral("青禾影匠 (qinghe) ")));
}

}  // namespace
