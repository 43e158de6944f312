#include "recording/format/block_codec.h"

#define ZSTD_STATIC_LINKING_ONLY  // the stable output buffer
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "recording/format/guarded_read.h"
#include "recording/format/span_filter.h"

namespace recording::format {
namespace {

constexpr std::uint8_t kAt = '@';
constexpr std::uint8_t kBar = '|';
constexpr std::uint8_t kCodeAt = 0x01;
constexpr std::uint8_t kCodeBar = 0x02;
constexpr std::uint8_t kCodeEscape = 0x03;

struct CCtxDeleter {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};
struct DStreamDeleter {
    void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};

}  // namespace

Bytes escapeBlockBytes(ByteView raw) {
    Bytes out;
    out.reserve(raw.size() + raw.size() / 64 + 16);
    for (const std::uint8_t byte : raw) {
        switch (byte) {
            case kAt:
                out.insert(out.end(), {kEscapeByte, kCodeAt});
                break;
            case kBar:
                out.insert(out.end(), {kEscapeByte, kCodeBar});
                break;
            case kEscapeByte:
                out.insert(out.end(), {kEscapeByte, kCodeEscape});
                break;
            default:
                out.push_back(byte);
        }
    }
    return out;
}

std::optional<Bytes> unescapeBlockBytes(ByteView escaped) {
    Bytes out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const std::uint8_t byte = escaped[i];
        if (byte == kAt || byte == kBar) return std::nullopt;  // never written unescaped
        if (byte != kEscapeByte) {
            out.push_back(byte);
            continue;
        }
        if (++i == escaped.size()) return std::nullopt;
        switch (escaped[i]) {
            case kCodeAt:
                out.push_back(kAt);
                break;
            case kCodeBar:
                out.push_back(kBar);
                break;
            case kCodeEscape:
                out.push_back(kEscapeByte);
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

Bytes compressClassicBlock(ByteView records, int level) {
    std::unique_ptr<ZSTD_CCtx, CCtxDeleter> context(ZSTD_createCCtx());
    if (!context) throw std::runtime_error("zstd: no memory");
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, level);
    // A 4-byte checksum per block: a damaged file is told from a recording of other pictures.
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
    Bytes compressed(ZSTD_compressBound(records.size()));
    const std::size_t size = ZSTD_compress2(context.get(), compressed.data(), compressed.size(),
                                            records.data(), records.size());
    if (ZSTD_isError(size)) throw std::runtime_error(ZSTD_getErrorName(size));
    compressed.resize(size);
    return escapeBlockBytes(compressed);
}

namespace {

// The window covers the whole block: a screen's repeats lie a frame or more apart, and
// long-distance matching finds them at the cost of little time.
int windowLogFor(std::size_t block_bytes) {
    int log = 10;  // zstd's smallest window
    while (log < 27 && (std::size_t{1} << log) < block_bytes) ++log;
    return log;
}

// What a recorder's thread keeps from block to block: the compressor with its tables (with the
// long window, megabytes that would otherwise be allocated and cleared anew for every block),
// the block's content and the compressed frame. Their pages are paid for once.
struct EncoderScratch {
    std::unique_ptr<ZSTD_CCtx, CCtxDeleter> context;
    std::unique_ptr<ZSTD_CCtx, CCtxDeleter> sample_context;  // small: for the filter's choice
    Bytes content;     // the records (filtered or not) and the mark; grown, never shrunk
    Bytes compressed;  // likewise
};
EncoderScratch& encoderScratch() {
    thread_local EncoderScratch scratch;
    if (!scratch.context) {
        scratch.context.reset(ZSTD_createCCtx());
        scratch.sample_context.reset(ZSTD_createCCtx());
        if (!scratch.context || !scratch.sample_context) throw std::runtime_error("zstd: no memory");
    }
    return scratch;
}

// content: the records (filtered or not) followed by the filter mark, which the frame's
// checksum thereby covers: a damaged mark is caught like any damaged byte.
Bytes compressMarked(EncoderScratch& scratch, ByteView content) {
    ZSTD_CCtx* context = scratch.context.get();
    ZSTD_CCtx_reset(context, ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kCompressionLevel);
    ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, windowLogFor(content.size()));
    ZSTD_CCtx_setParameter(context, ZSTD_c_enableLongDistanceMatching, 1);
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    const std::size_t bound = ZSTD_compressBound(content.size());
    if (scratch.compressed.size() < bound) scratch.compressed.resize(bound);
    const std::size_t size = ZSTD_compress2(context, scratch.compressed.data(), bound,
                                            content.data(), content.size());
    if (ZSTD_isError(size)) throw std::runtime_error(ZSTD_getErrorName(size));
    return escapeBlockBytes(ByteView(scratch.compressed).first(size));
}

// Compressed size of evenly spread samples of the block, the same for both forms: a cheap
// measure of which one the whole block favours. Samples are short, so long-distance repeats,
// which favour the records as they are, count for nothing; the caller asks for a clear gain.
constexpr std::size_t kSampleBytes = std::size_t{32} << 10;
constexpr std::size_t kSampleCount = 6;
std::size_t sampledSize(ZSTD_CCtx* context, ByteView bytes, Bytes& scratch) {
    std::size_t total = 0;
    const std::size_t sample = std::min(kSampleBytes, bytes.size());
    const std::size_t count = bytes.size() <= kSampleBytes * kSampleCount
                                  ? (bytes.size() + kSampleBytes - 1) / kSampleBytes
                                  : kSampleCount;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start =
            count == 1 ? 0 : std::min(bytes.size() - sample, i * (bytes.size() - sample) / (count - 1));
        const std::size_t size = ZSTD_compressCCtx(context, scratch.data(), scratch.size(),
                                                   bytes.data() + start, sample, kCompressionLevel);
        if (ZSTD_isError(size)) throw std::runtime_error(ZSTD_getErrorName(size));
        total += size;
    }
    return total;
}

}  // namespace

Bytes compressBlock(ByteView records, const ScreenLayout& screen,
                    std::optional<BlockFilter> filter) {
    EncoderScratch& scratch = encoderScratch();
    if (scratch.content.size() < records.size() + 1) scratch.content.resize(records.size() + 1);
    std::uint8_t* content = scratch.content.data();
    const auto finish = [&](BlockFilter chosen) {
        if (chosen == BlockFilter::kRecords && !records.empty())
            std::memcpy(content, records.data(), records.size());
        content[records.size()] = static_cast<std::uint8_t>(chosen);
        return compressMarked(scratch, ByteView(content, records.size() + 1));
    };
    if (filter == BlockFilter::kRecords) return finish(BlockFilter::kRecords);
    if (!filterSpans(records, screen, content)) {
        if (filter) throw std::invalid_argument("records cannot take the pixel filter");
        return finish(BlockFilter::kRecords);
    }
    if (!filter && !records.empty()) {
        Bytes sample_out(ZSTD_compressBound(kSampleBytes));
        const std::size_t plain = sampledSize(scratch.sample_context.get(), records, sample_out);
        const std::size_t residuals =
            sampledSize(scratch.sample_context.get(), ByteView(content, records.size()), sample_out);
        // Filter only for a clear gain: on screen content the records' long repeats win.
        if (residuals * 10 > plain * 8) return finish(BlockFilter::kRecords);
    }
    return finish(BlockFilter::kPixelResiduals);
}

std::size_t maxStoredBlockBytes(std::size_t max_bytes) {
    // The macro, not ZSTD_compressBound: the player links no part of the compressor.
    return 2 * ZSTD_COMPRESSBOUND(max_bytes);
}

namespace {

constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

// Unescapes a stored block piece by piece, reading the stored bytes through the guard.
class Unescaper {
  public:
    explicit Unescaper(ByteView stored) : stored_(stored) {}
    enum class Result { kPiece, kEnd, kBad };
    // The next piece of unescaped bytes into out (at most kPieceBytes).
    Result next(std::uint8_t* out, std::size_t& produced) {
        produced = 0;
        if (pos_ == stored_.size()) return pending_escape_ ? Result::kBad : Result::kEnd;
        const std::size_t count = std::min(kPieceBytes, stored_.size() - pos_);
        if (!guardedCopy(raw_, stored_.data() + pos_, count)) return Result::kBad;
        pos_ += count;
        std::size_t i = 0;
        if (pending_escape_) {
            pending_escape_ = false;
            if (!unescapeCode(raw_[i++], out[produced++])) return Result::kBad;
        }
        while (i < count) {
            // Runs between escape bytes are copied whole: escapes are rare in compressed data.
            const std::uint8_t* run = raw_ + i;
            const auto* escape = static_cast<const std::uint8_t*>(memchr(run, kEscapeByte, count - i));
            const std::size_t length = escape ? static_cast<std::size_t>(escape - run) : count - i;
            if (holdsSeparatorByte(run, length)) return Result::kBad;  // never written unescaped
            std::memcpy(out + produced, run, length);
            produced += length;
            i += length;
            if (!escape) break;
            if (++i == count) {
                pending_escape_ = true;
                break;
            }
            if (!unescapeCode(raw_[i++], out[produced++])) return Result::kBad;
        }
        return Result::kPiece;
    }

  private:
    static bool unescapeCode(std::uint8_t code, std::uint8_t& byte) {
        switch (code) {
            case kCodeAt:
                byte = kAt;
                return true;
            case kCodeBar:
                byte = kBar;
                return true;
            case kCodeEscape:
                byte = kEscapeByte;
                return true;
            default:
                return false;
        }
    }
    // Eight bytes at a time: a word holds a byte b when (word ^ b-in-every-byte) has a zero byte.
    static bool holdsSeparatorByte(const std::uint8_t* bytes, std::size_t count) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighs = 0x8080808080808080ull;
        const auto has_zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
        std::size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if (has_zero_byte(word ^ (kOnes * kAt)) | has_zero_byte(word ^ (kOnes * kBar)))
                return true;
        }
        for (; i < count; ++i)
            if (bytes[i] == kAt || bytes[i] == kBar) return true;
        return false;
    }

    ByteView stored_;
    std::size_t pos_ = 0;
    bool pending_escape_ = false;
    std::uint8_t raw_[kPieceBytes];
};

struct DCtxDeleter {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

}  // namespace

std::size_t blockDecodeWorkingBytes() {
    // Two pieces, and the decompressor without a window of its own (it writes into the block
    // it returns) but with its block buffer and tables; filter 1's row of scratch and the two
    // masks it shares with every decoder (each as long as the longest row).
    constexpr std::size_t kLongestRowBytes = 32768;
    return 2 * kPieceBytes + ZSTD_estimateDCtxSize() + ZSTD_BLOCKSIZE_MAX + 3 * kLongestRowBytes;
}

namespace {

// The one zstd frame of a stored block into out (grown, never shrunk: a caller that decodes
// block after block into the same buffer pays for its pages once); the content's size.
std::optional<std::size_t> decompressFrameInto(ByteView block, std::size_t max_bytes,
                                               Bytes& out) {
    if (block.empty()) return std::nullopt;
    auto unescaper = std::make_unique<Unescaper>(block);
    std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[kPieceBytes]);
    std::size_t piece_size = 0;
    if (unescaper->next(piece.get(), piece_size) != Unescaper::Result::kPiece || piece_size == 0)
        return std::nullopt;

    // Exactly one frame, whose declared size is within the limit. A frame that does not declare
    // its size may take up to the limit; the recorder always declares it.
    const unsigned long long declared = ZSTD_getFrameContentSize(piece.get(), piece_size);
    if (declared == ZSTD_CONTENTSIZE_ERROR) return std::nullopt;
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared > max_bytes) return std::nullopt;
    // One byte past the limit tells "exactly max_bytes" from "too long".
    const std::size_t capacity =
        declared == ZSTD_CONTENTSIZE_UNKNOWN ? max_bytes + 1 : static_cast<std::size_t>(declared);

    std::unique_ptr<ZSTD_DCtx, DCtxDeleter> context(ZSTD_createDCtx());
    if (!context) return std::nullopt;
    // The output stays in place for the whole frame, so the decompressor keeps no window of
    // its own: the block below is the only large buffer.
    ZSTD_DCtx_setParameter(context.get(), ZSTD_d_stableOutBuffer, 1);
    // Grown, never shrunk: a caller that decodes block after block into the same buffer pays
    // for its pages once.
    if (out.size() < capacity) out.resize(capacity);
    ZSTD_outBuffer output{out.data(), capacity, 0};
    for (;;) {
        ZSTD_inBuffer input{piece.get(), piece_size, 0};
        while (input.pos < input.size) {
            const std::size_t in_before = input.pos;
            const std::size_t out_before = output.pos;
            const std::size_t status = ZSTD_decompressStream(context.get(), &output, &input);
            if (ZSTD_isError(status)) return std::nullopt;
            if (status == 0) {
                // The frame is complete: nothing may follow it.
                std::size_t more = 0;
                if (input.pos != input.size ||
                    unescaper->next(piece.get(), more) != Unescaper::Result::kEnd)
                    return std::nullopt;
                if (output.pos > max_bytes) return std::nullopt;
                if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != output.pos)
                    return std::nullopt;
                return output.pos;
            }
            // No progress: the output is full, so the frame holds more than it may.
            if (input.pos == in_before && output.pos == out_before) return std::nullopt;
        }
        // A frame cut short ends here too: the stored bytes run out before it is complete.
        if (unescaper->next(piece.get(), piece_size) != Unescaper::Result::kPiece)
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::size_t> decompressBlockInto(ByteView block, const BlockCoding& coding,
                                               Bytes& buffer, BlockFilter* filter) {
    if (coding.format == kClassicBlockFormat)
        return decompressFrameInto(block, coding.max_bytes, buffer);
    if (coding.format != kMarkedBlockFormat) return std::nullopt;
    // The records and their filter mark.
    const std::optional<std::size_t> size = decompressFrameInto(block, coding.max_bytes + 1, buffer);
    if (!size || *size == 0) return std::nullopt;
    const std::size_t records = *size - 1;
    const std::uint8_t mark = buffer[records];
    if (mark == static_cast<std::uint8_t>(BlockFilter::kPixelResiduals)) {
        if (!unfilterSpans(buffer.data(), records, coding.screen)) return std::nullopt;
    } else if (mark != static_cast<std::uint8_t>(BlockFilter::kRecords)) {
        return std::nullopt;
    }
    if (filter) *filter = static_cast<BlockFilter>(mark);
    return records;
}

std::optional<Bytes> decompressBlock(ByteView block, const BlockCoding& coding,
                                     BlockFilter* filter) {
    Bytes out;
    const std::optional<std::size_t> size = decompressBlockInto(block, coding, out, filter);
    if (!size) return std::nullopt;
    out.resize(*size);
    return out;
}

}  // namespace recording::format
