/*
 * Carries out the header's colour adjustments, turns and mirrors on platform::Canvas panels.
 * Colour routines copy the source bytes, let a pixel routine rewrite that copy through a
 * pixels::Snapshot and make it the target's background picture. Turns pass the panel's BMP
 * snapshot to a rotation that may give nothing. Mirrors draw a copy of the panel's image back onto
 * the panel.
 */
#include "imageproc/panel_routines.h"

#include <optional>

#include "imageproc/colour_routines.h"
#include "imageproc/rotations.h"
#include "platform/canvas.h"

namespace imageproc {
namespace {

bool hasPixels(const platform::Canvas& panel) {
    return panel.width() > 0 && panel.height() > 0;
}

template <typename Routine>
void showAdjusted(platform::ByteView source, platform::Canvas& target, Routine&& routine) {
    // The source is never written; each call starts from its own copy, so calling again with
    // another slider position starts from the same unchanged source.
    platform::Bytes work_image(source.begin(), source.end());
    if (hasPixels(target)) routine(pixels::Snapshot(work_image));
    target.setBackgroundPictureBmp(work_image);
}

void showTurned(platform::Canvas& panel, const std::optional<platform::Bytes>& turned,
                bool quarter_turn) {
    // A rotation that returns nullopt leaves the panel untouched, its size included.
    if (!turned) return;
    // The size is exchanged before the picture is set, since the background picture is shown at
    // the panel's size; a 300 x 200 panel becomes 200 x 300.
    if (quarter_turn) panel.setPanelSize(panel.height(), panel.width());
    panel.setBackgroundPictureBmp(*turned);
}

}  // namespace

void AdjustChannel(platform::ByteView source, platform::Canvas& target, int slider_position,
                   int channel_position) {
    showAdjusted(source, target, [&](pixels::Snapshot work) {
        pixels::adjustChannel(work, AdjustAmount(slider_position),
                              channelAtPosition(channel_position));
    });
}

void AdjustBrightness(platform::ByteView source, platform::Canvas& target, int slider_position) {
    showAdjusted(source, target, [&](pixels::Snapshot work) {
        pixels::adjustBrightness(work, AdjustAmount(slider_position));
    });
}

void AdjustContrast(platform::ByteView source, platform::Canvas& target, int slider_position) {
    showAdjusted(source, target, [&](pixels::Snapshot work) {
        pixels::adjustContrast(work, AdjustAmount(slider_position));
    });
}

void AdjustSaturation(platform::ByteView source, platform::Canvas& target, int slider_position) {
    showAdjusted(source, target, [&](pixels::Snapshot work) {
        pixels::adjustSaturation(work, AdjustAmount(slider_position));
    });
}

void RotateLeft90(platform::Canvas& panel) {
    if (!hasPixels(panel)) return;
    showTurned(panel, pixels::rotateLeft90(panel.bmpSnapshot()), true);
}

void RotateRight90(platform::Canvas& panel) {
    if (!hasPixels(panel)) return;
    showTurned(panel, pixels::rotateRight90(panel.bmpSnapshot()), true);
}

void Rotate180(platform::Canvas& panel) {
    if (!hasPixels(panel)) return;
    showTurned(panel, pixels::rotate180(panel.bmpSnapshot()), false);
}

void mirrorLeftToRight(platform::Canvas& panel) {
    if (!hasPixels(panel)) return;
    // Copied first because the picture is drawn back onto the same panel it was read from.
    const QImage picture = panel.image().copy();
    // The width passed is the negative of the picture's width, and the height argument stays 0;
    // mirrorTopToBottom uses the reverse pairing.
    panel.drawPicture(picture, 0, 0, -picture.width(), 0);
}

void mirrorTopToBottom(platform::Canvas& panel) {
    if (!hasPixels(panel)) return;
    const QImage picture = panel.image().copy();
    panel.drawPicture(picture, 0, 0, 0, -picture.height());
}

}  // namespace imageproc
