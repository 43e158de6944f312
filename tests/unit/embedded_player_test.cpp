// The player bytes the recorder carries: the built player itself, ready to start a recording.
#include "recording/embedded/embedded_player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "recording/format/recording_reader.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;

TEST(EmbeddedPlayer, IsTheBuiltPlayerAndStartsARecordingThatReadsBack) {
    const platform::ByteView player = recording::embeddedPlayer();
    QFile built(QCoreApplication::applicationDirPath() +
                QStringLiteral("/../embedded/qinghe-player"));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray expected = built.readAll();
    // The sizes are compared first, and the test stops if they differ, so the memcmp below never
    // reads past the end of either buffer.
    ASSERT_EQ(player.size(), static_cast<std::size_t>(expected.size()));
    EXPECT_EQ(std::memcmp(player.data(), expected.data(), player.size()), 0);
    // The byte 0x7F followed by "ELF" is the four-byte magic number that starts every ELF file.
    EXPECT_EQ(player[0], 0x7F);  // an ELF executable
    EXPECT_EQ(std::memcmp(player.data() + 1, "ELF", 3), 0);

    const auto made =
        testing_support::recordFrames(8, 8, testing_support::movingSquareFrames(8, 8, 3));
    // The recording is assembled behind the real embedded player, so the reader has to find its
    // way past these bytes to reach the recording.
    const platform::Bytes file = testing_support::assemble(made, player);
    const auto opened = fmt::openRecording(file);
    ASSERT_EQ(opened.error, fmt::ReadError::kNone);
    // The split must return a player part of exactly the embedded length, so no player byte was
    // counted as recording data.
    EXPECT_EQ(fmt::splitRecordingFile(file).player.size(), player.size());
    EXPECT_EQ(fmt::validateRecords(opened.recording), fmt::ReadError::kNone);
}

}  // namespace
