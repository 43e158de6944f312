#include "recording/format/block_codec.h"

#include <zstd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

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

std::optional<Bytes> decompressBlock(ByteView block, std::size_t max_bytes) {
    const std::optional<Bytes> compressed = unescapeBlockBytes(block);
    if (!compressed || compressed->empty()) return std::nullopt;

    // Exactly one frame, whose declared size is within the limit. The output grows with what
    // the stream really produces, so a frame that merely claims a large size costs nothing.
    const std::size_t frame_size =
        ZSTD_findFrameCompressedSize(compressed->data(), compressed->size());
    if (ZSTD_isError(frame_size) || frame_size != compressed->size()) return std::nullopt;
    const unsigned long long declared =
        ZSTD_getFrameContentSize(compressed->data(), compressed->size());
    if (declared == ZSTD_CONTENTSIZE_ERROR) return std::nullopt;
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared > max_bytes) return std::nullopt;

    std::unique_ptr<ZSTD_DStream, DStreamDeleter> stream(ZSTD_createDStream());
    if (!stream) return std::nullopt;
    ZSTD_initDStream(stream.get());
    // Start at the declared size when there is one, bounded by what the input could plausibly
    // hold; grow by doubling past that.
    std::size_t initial = std::max<std::size_t>(std::size_t{1} << 16, compressed->size() * 256);
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN)
        initial = std::min<std::size_t>(initial, declared + 1);
    Bytes out(std::min(initial, max_bytes + 1));
    ZSTD_inBuffer input{compressed->data(), compressed->size(), 0};
    std::size_t produced = 0;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= max_bytes + 1) return std::nullopt;
            // One byte past the limit tells "exactly max_bytes" from "too long".
            const std::size_t grown =
                std::min(max_bytes + 1, std::max<std::size_t>(out.size() * 2, 1 << 16));
            out.resize(grown);
        }
        ZSTD_outBuffer output{out.data(), out.size(), produced};
        const std::size_t status = ZSTD_decompressStream(stream.get(), &output, &input);
        if (ZSTD_isError(status)) return std::nullopt;
        produced = output.pos;
        if (status == 0) break;  // the frame is complete
        if (input.pos == input.size && produced < out.size()) return std::nullopt;  // truncated
    }
    if (produced > max_bytes || input.pos != input.size) return std::nullopt;
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != produced) return std::nullopt;
    out.resize(produced);
    return out;
}

}  // namespace recording::format
