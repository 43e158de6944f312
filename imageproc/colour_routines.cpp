#include "imageproc/colour_routines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "imageproc/pixel_layout.h"
#include "platform/bmp.h"

namespace imageproc {

Channel channelAtPosition(int channel_position) {
    switch (channel_position) {
        case kRedChannelPosition:
            return Channel::Red;
        case kGreenChannelPosition:
            return Channel::Green;
        default:
            return Channel::Blue;
    }
}

int AdjustAmount(int slider_position) {
    const int amount = static_cast<int>(std::trunc(slider_position - 100.0));
    return std::clamp(amount, -100, 100);
}

namespace pixels {
namespace {

using Table = std::array<std::uint8_t, 256>;

int clampAmount(int amount) {
    return std::clamp(amount, -100, 100);
}

// A value at or above 254 becomes 254, then one at or below 0 becomes 1.
int heldInside(int v) {
    if (v >= 254) v = 254;
    if (v <= 0) v = 1;
    return v;
}

Table shiftTable(int amount) {
    Table table{};
    for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(heldInside(v + amount));
    return table;
}

std::uint8_t* pixelRow(Snapshot snapshot, const PixelLayout& layout, int stored_row) {
    return snapshot.data() + platform::bmp::kHeaderSize +
           layout.row_bytes * static_cast<std::size_t>(stored_row);
}

// Every colour byte of every pixel through table; the row padding is skipped.
void mapColourBytes(Snapshot snapshot, const PixelLayout& layout, const Table& table) {
    const std::size_t colour_bytes = 3 * static_cast<std::size_t>(layout.width_px);
    for (int row = 0; row < layout.height_px; ++row) {
        std::uint8_t* p = pixelRow(snapshot, layout, row);
        // Eight bytes read before any is written: a byte store could otherwise alias the
        // table and force a reload per byte.
        std::size_t i = 0;
        for (; i + 8 <= colour_bytes; i += 8) {
            std::uint8_t v[8];
            std::memcpy(v, p + i, 8);
            for (std::uint8_t& b : v) b = table[b];
            std::memcpy(p + i, v, 8);
        }
        for (; i < colour_bytes; ++i) p[i] = table[p[i]];
    }
}

// The contrast's treatment of one channel value around the mean level m.
int contrastValue(int v, int m, int amount) {
    if (amount > 0) return heldInside(v >= m ? v + amount : v - amount);
    const int strength = std::abs(amount);
    if (v >= m) {
        v = static_cast<int>(std::trunc(v - ((v - m) * strength) / 100.0));
        return v < m ? m : v;
    }
    v = static_cast<int>(std::trunc(v + ((m - v) * strength) / 100.0));
    return v > m ? m : v;
}

// Which byte of a pixel (0 blue, 1 green, 2 red) ranks largest and which smallest, by the
// strict comparisons in this order: red above both, red below both, then green against blue.
// Ties therefore rank a grey pixel's blue largest and green smallest, R = G > B green largest,
// R = B > G blue largest and green smallest, G = B > R blue largest.
struct Extremes {
    int largest;   // byte index
    int smallest;  // byte index
};

Extremes rankChannels(int r, int g, int b) {
    constexpr int kB = 0, kG = 1, kR = 2;
    if (r > g && r > b) return {kR, g > b ? kB : kG};
    if (r < g && r < b) return {g > b ? kG : kB, kR};
    return g > b ? Extremes{kG, kB} : Extremes{kB, kG};
}

// Spreads the largest and the smallest channel apart by d, which keeps their sum: d is
// amount percent of the smallest value, or of the room above the largest when that is less
// (largest + smallest above 255), truncated. Both stay within 0..255.
using ShiftTable = std::array<std::uint8_t, 256>;  // d by min(smallest, 255 - largest)

ShiftTable saturationShifts(int amount) {
    ShiftTable shifts{};
    for (int m = 0; m < 256; ++m) shifts[m] = static_cast<std::uint8_t>((m * amount) / 100);
    return shifts;
}

void saturatePixel(std::uint8_t* p, const ShiftTable& shifts) {
    const Extremes at = rankChannels(p[2], p[1], p[0]);
    const int largest = p[at.largest];
    const int smallest = p[at.smallest];
    const int shift = shifts[std::min(smallest, 255 - largest)];
    p[at.largest] = static_cast<std::uint8_t>(largest + shift);
    p[at.smallest] = static_cast<std::uint8_t>(smallest - shift);
}

// Pulls each channel v toward L = trunc((largest + smallest) / 2) by |amount| percent:
// trunc(v + (v - L) * amount / 100). The sum is never negative (the result lies between v
// and L), so it is v + floor((v - L) * amount / 100), kept here by v - L.
struct PullTable {
    std::array<std::int16_t, 511> by_distance;  // index v - L + 255
    int operator()(int v, int level) const { return v + by_distance[v - level + 255]; }
};

PullTable desaturationPulls(int amount) {
    PullTable pulls{};
    for (int distance = -255; distance <= 255; ++distance) {
        const int product = distance * amount;
        const int floor_div = product >= 0 ? product / 100 : -((-product + 99) / 100);
        pulls.by_distance[distance + 255] = static_cast<std::int16_t>(floor_div);
    }
    return pulls;
}

void desaturatePixel(std::uint8_t* p, const PullTable& pull) {
    const int b = p[0], g = p[1], r = p[2];
    const int level = (std::max(std::max(r, g), b) + std::min(std::min(r, g), b)) / 2;
    p[0] = static_cast<std::uint8_t>(pull(b, level));
    p[1] = static_cast<std::uint8_t>(pull(g, level));
    p[2] = static_cast<std::uint8_t>(pull(r, level));
}

}  // namespace

void adjustChannel(Snapshot snapshot, int amount, Channel channel) {
    const auto layout = walkablePixels(snapshot);
    if (!layout) return;
    const Table table = shiftTable(clampAmount(amount));
    const std::size_t offset = static_cast<std::size_t>(channel);
    const std::size_t colour_bytes = 3 * static_cast<std::size_t>(layout->width_px);
    for (int row = 0; row < layout->height_px; ++row) {
        std::uint8_t* p = pixelRow(snapshot, *layout, row) + offset;
        for (std::size_t i = 0; i < colour_bytes; i += 3) p[i] = table[p[i]];
    }
}

void adjustBrightness(Snapshot snapshot, int amount) {
    amount = clampAmount(amount);
    if (amount == 0) return;
    const auto layout = walkablePixels(snapshot);
    if (!layout) return;
    // heldInside(v + amount) is a clamp to 1..254, which the compiler can do many bytes at once.
    const std::size_t colour_bytes = 3 * static_cast<std::size_t>(layout->width_px);
    const int shift = amount;
    for (int row = 0; row < layout->height_px; ++row) {
        std::uint8_t* p = pixelRow(snapshot, *layout, row);
        for (std::size_t i = 0; i < colour_bytes; ++i)
            p[i] = static_cast<std::uint8_t>(std::clamp(p[i] + shift, 1, 254));
    }
}

int contrastPivotLevel(platform::ByteView snapshot) {
    const auto layout = walkablePixels(snapshot);
    if (!layout) return 0;
    // 64-bit: 255 times more than 8,421,504 pixels passes the 32-bit range.
    std::uint64_t sums[3] = {0, 0, 0};  // blue, green, red
    const std::size_t colour_bytes = 3 * static_cast<std::size_t>(layout->width_px);
    for (int row = 0; row < layout->height_px; ++row) {
        const std::uint8_t* p = snapshot.data() + platform::bmp::kHeaderSize +
                                layout->row_bytes * static_cast<std::size_t>(row);
        for (std::size_t i = 0; i < colour_bytes; i += 3) {
            sums[0] += p[i];
            sums[1] += p[i + 1];
            sums[2] += p[i + 2];
        }
    }
    const double pixel_count =
        static_cast<double>(layout->width_px) * static_cast<double>(layout->height_px);
    const double mean =
        (static_cast<double>(sums[2]) / pixel_count + static_cast<double>(sums[1]) / pixel_count +
         static_cast<double>(sums[0]) / pixel_count) /
        3.0;
    return static_cast<int>(std::trunc(mean));
}

void adjustContrast(Snapshot snapshot, int amount) {
    amount = clampAmount(amount);
    if (amount == 0) return;
    const auto layout = walkablePixels(snapshot);
    if (!layout) return;
    const int pivot_level = contrastPivotLevel(snapshot);
    Table table{};
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(contrastValue(v, pivot_level, amount));
    mapColourBytes(snapshot, *layout, table);
}

void adjustSaturation(Snapshot snapshot, int amount) {
    amount = clampAmount(amount);
    if (amount == 0) return;
    const auto layout = walkablePixels(snapshot);
    if (!layout) return;
    const ShiftTable shifts = saturationShifts(std::max(amount, 0));
    const PullTable pulls = desaturationPulls(std::min(amount, 0));
    const std::size_t colour_bytes = 3 * static_cast<std::size_t>(layout->width_px);
    for (int row = 0; row < layout->height_px; ++row) {
        std::uint8_t* p = pixelRow(snapshot, *layout, row);
        std::uint8_t* const end = p + colour_bytes;
        if (amount > 0) {
            for (; p != end; p += 3) saturatePixel(p, shifts);
        } else {
            for (; p != end; p += 3) desaturatePixel(p, pulls);
        }
    }
}

}  // namespace pixels
}  // namespace imageproc
