#include "imageproc/colour_routines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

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
        for (std::size_t i = 0; i < colour_bytes; ++i) p[i] = table[p[i]];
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

// Rank of red, green and blue among the three values (0 largest .. 2 smallest), with the
// tie-breaking of the strict comparisons: a grey pixel ranks blue, red, green.
struct Ranked {
    std::array<int, 3> sorted;  // largest first
    std::array<int, 3> rank;    // position in sorted of R, G, B
};

Ranked rankChannels(int r, int g, int b) {
    if (r > g && r > b) {
        if (g > b) return {{r, g, b}, {0, 1, 2}};
        return {{r, b, g}, {0, 2, 1}};
    }
    if (r < g && r < b) {
        if (g > b) return {{g, b, r}, {2, 0, 1}};
        return {{b, g, r}, {2, 1, 0}};
    }
    if (g > b) return {{g, r, b}, {1, 0, 2}};
    return {{b, r, g}, {1, 2, 0}};
}

void saturatePixel(std::uint8_t* p, int amount) {
    const int b = p[0], g = p[1], r = p[2];
    Ranked ranked = rankChannels(r, g, b);
    const int largest = ranked.sorted[0];
    const int smallest = ranked.sorted[2];
    // All quotients below are of non-negative numbers, so integer division truncates as the
    // floating-point forms do.
    const int shift =
        largest + smallest <= 255 ? (smallest * amount) / 100 : ((255 - largest) * amount) / 100;
    ranked.sorted[0] = largest + shift;
    ranked.sorted[2] = smallest - shift;
    p[0] = static_cast<std::uint8_t>(ranked.sorted[ranked.rank[2]]);
    p[1] = static_cast<std::uint8_t>(ranked.sorted[ranked.rank[1]]);
    p[2] = static_cast<std::uint8_t>(ranked.sorted[ranked.rank[0]]);
}

// Pulls each channel toward L = trunc((largest + smallest) / 2) by |amount| percent. Every
// result lies between the value and L, so it stays in 0..255 and is never negative before
// the division (integer division then truncates as trunc does).
void desaturatePixel(std::uint8_t* p, int amount) {
    const int b = p[0], g = p[1], r = p[2];
    const int largest = std::max({r, g, b});
    const int smallest = std::min({r, g, b});
    const int level = (largest + smallest) / 2;
    for (int i = 0; i < 3; ++i) {
        const int v = p[i];
        p[i] = static_cast<std::uint8_t>((100 * v + (v - level) * amount) / 100);
    }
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
    mapColourBytes(snapshot, *layout, shiftTable(amount));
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
    const std::size_t colour_bytes = 3 * static_cast<std::size_t>(layout->width_px);
    for (int row = 0; row < layout->height_px; ++row) {
        std::uint8_t* p = pixelRow(snapshot, *layout, row);
        std::uint8_t* const end = p + colour_bytes;
        if (amount > 0) {
            for (; p != end; p += 3) saturatePixel(p, amount);
        } else {
            for (; p != end; p += 3) desaturatePixel(p, amount);
        }
    }
}

}  // namespace pixels
}  // namespace imageproc
