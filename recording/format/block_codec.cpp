#include "recording/format/block_codec.h"

#define ZSTD_STATIC_LINKING_ONLY  // the stable output buffer
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "recording/format/guarded_read.h"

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

Bytes compressBlock(ByteView records, int level) {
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
    // it returns) but with its block buffer and tables.
    return 2 * kPieceBytes + ZSTD_estimateDCtxSize() + ZSTD_BLOCKSIZE_MAX;
}

std::optional<Bytes> decompressBlock(ByteView block, std::size_t max_bytes) {
    Bytes out;
    const std::optional<std::size_t> size = decompressBlockInto(block, max_bytes, out);
    if (!size) return std::nullopt;
    out.resize(*size);
    return out;
}

std::optional<std::size_t> decompressBlockInto(ByteView block, std::size_t max_bytes,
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

}  // namespace recording::format
