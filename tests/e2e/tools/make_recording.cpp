// Writes a recording for the end-to-end tests with the real writer: the given player
// executable, then frames of a 640 x 480 screen. The last frame shows four coloured quarters
// (red, green / blue, white) with the pointer at (100, 60): unequal coordinates, so a pointer
// read or drawn with x and y swapped shows.
//   qh-make-recording PLAYER OUTPUT [FRAMES [DELAY_MS]]
#include <QFile>
#include <cstdio>
#include <string>

#include "support/recording_fixtures.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PLAYER OUTPUT [FRAMES [DELAY_MS]]\n", argv[0]);
        return 2;
    }
    QFile player_file(QString::fromLocal8Bit(argv[1]));
    if (!player_file.open(QIODevice::ReadOnly)) return 1;
    const QByteArray player = player_file.readAll();
    const int frames = argc > 3 ? std::stoi(argv[3]) : 5;
    const int delay_ms = argc > 4 ? std::stoi(argv[4]) : 100;

    const int w = 640, h = 480;
    std::vector<testing_support::Frame> shots;
    for (int i = 1; i < frames; ++i) {
        shots.push_back(
            {testing_support::paintedSnapshot(
                 w, h,
                 [i](int x, int y) -> std::uint32_t {
                     const bool band = (y / 40) == i % 12;
                     return band ? 0xFFFF00u
                                 : static_cast<std::uint32_t>(0x101010 * (1 + (x / 80 + i) % 8));
                 }),
             static_cast<std::int16_t>(20 * i), static_cast<std::int16_t>(10 * i), delay_ms});
    }
    shots.push_back({testing_support::paintedSnapshot(w, h,
                                                      [](int x, int y) -> std::uint32_t {
                                                          const bool right = x >= 320,
                                                                     bottom = y >= 240;
                                                          if (!right && !bottom) return 0xFF0000u;
                                                          if (right && !bottom) return 0x00FF00u;
                                                          if (!right) return 0x0000FFu;
                                                          return 0xFFFFFFu;
                                                      }),
                     100, 60, delay_ms});

    const auto made = testing_support::recordFrames(w, h, shots);
    recording::format::RecordingFileWriter writer;
    const platform::ByteView player_bytes(reinterpret_cast<const std::uint8_t*>(player.data()),
                                          static_cast<std::size_t>(player.size()));
    if (!writer.open(argv[2], player_bytes)) return 1;
    for (const auto& block : made.blocks)
        if (!writer.writeBlock(block)) return 1;
    return writer.finish(made.trailer) ? 0 : 1;
}
