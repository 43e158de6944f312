#include "recording/format/span_filter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace recording::format {
namespace {

using platform::readLe16;
using platform::readLe32;

constexpr std::size_t kPixelBytes = 3;

// Where one span's data lies in the block and in the snapshot's rows.
struct SpanPlace {
    std::size_t data_offset = 0;  // of the span's first data byte in the block
    std::size_t row = 0;          // stored row, 0 = the bottom one
    std::size_t column = 0;       // of the first byte within the row
    std::size_t length = 0;
};

// Calls visit(span, below) for every span in order; below is the span stored just before it
// in the same record when that one lies in the row directly underneath, else null. False when
// a record does not parse or a span leaves its row's pixel bytes.
template <typename Visit>
bool walkSpans(const std::uint8_t* records, std::size_t size, const ScreenLayout& screen,
               Visit&& visit) {
    const std::size_t pixel_bytes = static_cast<std::size_t>(screen.width_px) * kPixelBytes;
    const auto rows = static_cast<std::size_t>(screen.height_px);
    if (screen.width_px < 1 || screen.height_px < 1 || screen.row_bytes < pixel_bytes) return false;
    std::size_t pos = 0;
    while (pos < size) {
        if (size - pos < kRecordHeaderSize) return false;
        const int count = std::max(0, int{static_cast<std::int16_t>(readLe16(records + pos + 8))});
        pos += kRecordHeaderSize;
        SpanPlace previous;
        bool have_previous = false;
        for (int i = 0; i < count; ++i) {
            if (size - pos < kSpanHeaderSize) return false;
            const auto position = static_cast<std::int32_t>(readLe32(records + pos));
            const int length = static_cast<std::int16_t>(readLe16(records + pos + 4));
            pos += kSpanHeaderSize;
            if (length < 1 || static_cast<std::size_t>(length) > size - pos) return false;
            if (position < static_cast<std::int32_t>(kScreenHeaderSize + 1)) return false;
            const auto offset = static_cast<std::size_t>(position) - (kScreenHeaderSize + 1);
            SpanPlace span{pos, offset / screen.row_bytes, offset % screen.row_bytes,
                           static_cast<std::size_t>(length)};
            if (span.row >= rows || span.column + span.length > pixel_bytes) return false;
            visit(span, have_previous && previous.row + 1 == span.row ? &previous : nullptr);
            previous = span;
            have_previous = true;
            pos += span.length;
        }
    }
    return true;
}

std::size_t roundUpToPixel(std::size_t column) {
    return (column + kPixelBytes - 1) / kPixelBytes * kPixelBytes;
}
std::size_t roundDownToPixel(std::size_t column) { return column / kPixelBytes * kPixelBytes; }

// The span's whole pixels, [first, end) in row columns, and the part of them the span below
// covers, [up_begin, up_end) (empty when there is none).
struct PixelRuns {
    std::size_t first = 0, end = 0, up_begin = 0, up_end = 0;
};

PixelRuns pixelRuns(const SpanPlace& span, const SpanPlace* below) {
    PixelRuns runs;
    runs.first = roundUpToPixel(span.column);
    runs.end = std::max(runs.first, roundDownToPixel(span.column + span.length));
    runs.up_begin = runs.up_end = runs.first;
    if (below) {
        const std::size_t begin = std::max(runs.first, roundUpToPixel(below->column));
        const std::size_t end = std::min(runs.end, roundDownToPixel(below->column + below->length));
        if (begin < end) {
            runs.up_begin = begin;
            runs.up_end = end;
        }
    }
    return runs;
}

// Per byte of a run of whole pixels: 0xFF where the byte is a blue one (takes the next
// byte, green) or a red one (takes the previous byte, green). Built once, as long as the
// longest row.
struct GreenMasks {
    std::vector<std::uint8_t> from_next, from_previous;
};
const GreenMasks& greenMasks() {
    static const GreenMasks masks = [] {
        GreenMasks made;
        constexpr std::size_t kLongestRow = 32768;
        made.from_next.resize(kLongestRow);
        made.from_previous.resize(kLongestRow);
        for (std::size_t i = 0; i < kLongestRow; ++i) {
            made.from_next[i] = i % kPixelBytes == 0 ? 0xFF : 0;
            made.from_previous[i] = i % kPixelBytes == 2 ? 0xFF : 0;
        }
        return made;
    }();
    return masks;
}

// Sixteen bytes at a time in plain vector arithmetic (SSE2 on x86-64, NEON on ARM): at -O2
// the compilers do not vectorise these loops on their own.
using Vec16 = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t kVecBytes = sizeof(Vec16);
inline Vec16 load16(const std::uint8_t* p) {
    Vec16 v;
    std::memcpy(&v, p, kVecBytes);
    return v;
}
inline void store16(std::uint8_t* p, Vec16 v) { std::memcpy(p, &v, kVecBytes); }

// Undoes a run of n bytes (whole pixels, n >= 3) predicted from above, with whole-row
// arithmetic: first the residuals back from the colour transform (green's residual added to
// blue's and red's), then the pixels above added.
void unfilterFromAbove(std::uint8_t* __restrict pixels, const std::uint8_t* __restrict above,
                       std::size_t n, std::uint8_t* __restrict residuals) {
    const GreenMasks& masks = greenMasks();
    const std::uint8_t* from_next = masks.from_next.data();
    const std::uint8_t* from_previous = masks.from_previous.data();
    residuals[0] = static_cast<std::uint8_t>(pixels[0] + pixels[1]);
    std::size_t i = 1;
    for (; i + kVecBytes + 1 <= n; i += kVecBytes)
        store16(residuals + i, load16(pixels + i) + (load16(from_next + i) & load16(pixels + i + 1)) +
                                   (load16(from_previous + i) & load16(pixels + i - 1)));
    for (; i + 1 < n; ++i)
        residuals[i] = static_cast<std::uint8_t>(pixels[i] + (from_next[i] & pixels[i + 1]) +
                                                 (from_previous[i] & pixels[i - 1]));
    residuals[n - 1] = static_cast<std::uint8_t>(pixels[n - 1] + pixels[n - 2]);
    i = 0;
    for (; i + kVecBytes <= n; i += kVecBytes)
        store16(pixels + i, load16(above + i) + load16(residuals + i));
    for (; i < n; ++i) pixels[i] = static_cast<std::uint8_t>(above[i] + residuals[i]);
}

// Filters a run of n bytes (whole pixels, n >= 3) predicted from above, the reverse of
// unfilterFromAbove: the residuals first, then green's residual taken from blue's and red's.
void filterFromAbove(const std::uint8_t* __restrict pixels, const std::uint8_t* __restrict above,
                     std::size_t n, std::uint8_t* __restrict stored,
                     std::uint8_t* __restrict residuals) {
    const GreenMasks& masks = greenMasks();
    const std::uint8_t* from_next = masks.from_next.data();
    const std::uint8_t* from_previous = masks.from_previous.data();
    std::size_t i = 0;
    for (; i + kVecBytes <= n; i += kVecBytes)
        store16(residuals + i, load16(pixels + i) - load16(above + i));
    for (; i < n; ++i) residuals[i] = static_cast<std::uint8_t>(pixels[i] - above[i]);
    stored[0] = static_cast<std::uint8_t>(residuals[0] - residuals[1]);
    for (i = 1; i + kVecBytes + 1 <= n; i += kVecBytes)
        store16(stored + i, load16(residuals + i) -
                                (load16(from_next + i) & load16(residuals + i + 1)) -
                                (load16(from_previous + i) & load16(residuals + i - 1)));
    for (; i + 1 < n; ++i)
        stored[i] = static_cast<std::uint8_t>(residuals[i] - (from_next[i] & residuals[i + 1]) -
                                              (from_previous[i] & residuals[i - 1]));
    stored[n - 1] = static_cast<std::uint8_t>(residuals[n - 1] - residuals[n - 2]);
}

}  // namespace

bool filterSpans(ByteView records, const ScreenLayout& screen, std::uint8_t* out) {
    const std::uint8_t* in = records.data();
    if (!records.empty()) std::memcpy(out, in, records.size());
    std::vector<std::uint8_t> residuals(static_cast<std::size_t>(std::max(screen.width_px, 0)) *
                                        kPixelBytes);
    static constexpr std::uint8_t kZero[kPixelBytes] = {0, 0, 0};
    // Pixels predicted from the left or from nothing, one at a time.
    const auto one_by_one = [&](const SpanPlace& span, std::size_t begin, std::size_t end,
                                std::size_t first) {
        for (std::size_t column = begin; column < end; column += kPixelBytes) {
            const std::uint8_t* pixel = in + span.data_offset + (column - span.column);
            const std::uint8_t* prediction = column > first ? pixel - kPixelBytes : kZero;
            const auto blue = static_cast<std::uint8_t>(pixel[0] - prediction[0]);
            const auto green = static_cast<std::uint8_t>(pixel[1] - prediction[1]);
            const auto red = static_cast<std::uint8_t>(pixel[2] - prediction[2]);
            std::uint8_t* stored = out + span.data_offset + (column - span.column);
            stored[0] = static_cast<std::uint8_t>(blue - green);
            stored[1] = green;
            stored[2] = static_cast<std::uint8_t>(red - green);
        }
    };
    return walkSpans(in, records.size(), screen, [&](const SpanPlace& span, const SpanPlace* below) {
        const PixelRuns runs = pixelRuns(span, below);
        one_by_one(span, runs.first, runs.up_begin, runs.first);
        if (runs.up_begin < runs.up_end)
            filterFromAbove(in + span.data_offset + (runs.up_begin - span.column),
                            in + below->data_offset + (runs.up_begin - below->column),
                            runs.up_end - runs.up_begin,
                            out + span.data_offset + (runs.up_begin - span.column),
                            residuals.data());
        one_by_one(span, runs.up_end, runs.end, runs.first);
    });
}

bool unfilterSpans(std::uint8_t* records, std::size_t size, const ScreenLayout& screen) {
    std::vector<std::uint8_t> residuals(static_cast<std::size_t>(screen.width_px) * kPixelBytes);
    // Pixels predicted from the left, one after the other.
    const auto from_left = [&](const SpanPlace& span, std::size_t begin, std::size_t end,
                               std::size_t first) {
        std::uint8_t* pixel = records + span.data_offset + (begin - span.column);
        for (std::size_t column = begin; column < end; column += kPixelBytes, pixel += kPixelBytes) {
            const std::uint8_t green = pixel[1];
            const auto blue = static_cast<std::uint8_t>(pixel[0] + green);
            const auto red = static_cast<std::uint8_t>(pixel[2] + green);
            if (column > first) {
                pixel[0] = static_cast<std::uint8_t>(pixel[-3] + blue);
                pixel[1] = static_cast<std::uint8_t>(pixel[-2] + green);
                pixel[2] = static_cast<std::uint8_t>(pixel[-1] + red);
            } else {
                pixel[0] = blue;
                pixel[2] = red;
            }
        }
    };
    return walkSpans(records, size, screen, [&](const SpanPlace& span, const SpanPlace* below) {
        const PixelRuns runs = pixelRuns(span, below);
        from_left(span, runs.first, runs.up_begin, runs.first);
        if (runs.up_begin < runs.up_end)
            unfilterFromAbove(records + span.data_offset + (runs.up_begin - span.column),
                              records + below->data_offset + (runs.up_begin - below->column),
                              runs.up_end - runs.up_begin, residuals.data());
        from_left(span, runs.up_end, runs.end, runs.first);
    });
}

}  // namespace recording::format
