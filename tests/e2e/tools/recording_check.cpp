// Checks a recording file as the player reads it and tells what it holds; with a second
// argument it also writes the screen as the last record leaves it, as a PNG picture.
//   qh-recording-check RECORDING [LAST_FRAME.png]
// Prints "frames N", "changed_frames N" (records with at least one span), "blocks N",
// "width N", "height N" and "last_pointer X Y" (the pointer of the last record), one a line.
// Exit status 0 for a sound recording, 1 otherwise.
#include <QFile>
#include <QImage>
#include <cstdio>

#include "recording/format/block_codec.h"
#include "recording/format/recording_reader.h"

namespace fmt = recording::format;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s RECORDING [LAST_FRAME.png]\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const platform::ByteView view(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  static_cast<std::size_t>(bytes.size()));
    const fmt::OpenedRecording opened = fmt::openRecording(view);
    if (opened.error != fmt::ReadError::kNone ||
        fmt::validateRecords(opened.recording) != fmt::ReadError::kNone) {
        std::fprintf(stderr, "%s: not a sound recording\n", argv[1]);
        return 1;
    }
    const fmt::Recording& rec = opened.recording;
    int changed = 0;
    fmt::RecordStream stream(rec);
    fmt::RecordView record;
    int last_x = 0, last_y = 0;
    while (stream.next(record) == fmt::Step::kRecord) {
        if (record.span_count > 0) ++changed;
        last_x = record.pointer_x;
        last_y = record.pointer_y;
    }
    std::printf("frames %d\nchanged_frames %d\nblocks %zu\nwidth %d\nheight %d\n"
                "last_pointer %d %d\n",
                rec.trailer.frame_count, changed, rec.blocks.size(), rec.screen.width_px,
                rec.screen.height_px, last_x, last_y);
    if (argc > 2) {
        const auto screen = fmt::rebuildScreen(rec, rec.trailer.frame_count);
        QImage picture;
        if (!screen ||
            !picture.loadFromData(screen->data(), static_cast<int>(screen->size()), "BMP") ||
            !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
