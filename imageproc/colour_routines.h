// The colour adjustments of the editor as pure functions over a 24-bit BMP snapshot: one
// channel, brightness, contrast and saturation, each moved by an amount from -100 to 100 (a
// slider's position minus its centre, 100). The routines change the pixel bytes in place and
// never touch the header or the bytes that pad each row; a snapshot they cannot walk safely
// (see walkablePixels) is left as it is.
#pragma once

#include <cstdint>
#include <span>

#include "platform/bytes.h"

namespace imageproc {

enum class Channel { Blue = 0, Green = 1, Red = 2 };  // byte order within a pixel

// The dialog names a channel by the 1-based position of its byte in the first pixel.
inline constexpr int kRedChannelPosition = 57;
inline constexpr int kGreenChannelPosition = 56;
inline constexpr int kBlueChannelPosition = 55;
// 57 red, 56 green, anything else blue.
Channel channelAtPosition(int channel_position);

inline constexpr int kSliderMinimum = 0;
inline constexpr int kSliderMaximum = 200;
inline constexpr int kSliderCentre = 100;

// AdjustAmount: trunc(slider position - 100), held to -100..100 so that no channel can leave
// 0..255 and no sum can overflow, whatever position a caller passes.
int AdjustAmount(int slider_position);

namespace pixels {

using Snapshot = std::span<std::uint8_t>;

// One channel moved by amount and held to 1..254 (even at amount 0: 0 becomes 1, 255 becomes 254).
void adjustChannel(Snapshot snapshot, int amount, Channel channel);
// All three channels moved by amount and held to 1..254; amount 0 changes nothing.
void adjustBrightness(Snapshot snapshot, int amount);
// Channels pushed away from (amount > 0, then held to 1..254) or pulled toward (amount < 0)
// the picture's mean level; amount 0 changes nothing.
void adjustContrast(Snapshot snapshot, int amount);
// The mean level the contrast moves around: trunc((sum R / N + sum G / N + sum B / N) / 3),
// with exact 64-bit sums. 0 for a snapshot that cannot be walked.
int contrastPivotLevel(platform::ByteView snapshot);
// Largest and smallest channel spread apart (amount > 0) or all three pulled toward the
// pixel's mid level (amount < 0); amount 0 changes nothing.
void adjustSaturation(Snapshot snapshot, int amount);

}  // namespace pixels
}  // namespace imageproc
