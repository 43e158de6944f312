/*
 * Writes recording files in the layout the reader splits. assembleRecording builds one in memory,
 * while RecordingFileWriter streams it through one descriptor: open or start, writeBlock per
 * block, then finish or, after a failed write, finishAfterBlocks. written_bytes_, data_start_ and
 * block_ends_ record where each whole block ends, which lets finishAfterBlocks cut a torn file
 * back to a readable one.
 */
#include "recording/format/recording_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace recording::format {
namespace {

ByteView asBytes(const char* text, std::size_t size) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(text), size);
}

ByteView separator() {
    return asBytes(kFileSeparatorText, kSeparatorSize);
}

void append(Bytes& out, ByteView bytes) {
    const std::size_t at = out.size();
    out.resize(at + bytes.size());
    if (!bytes.empty()) std::memcpy(out.data() + at, bytes.data(), bytes.size());
}

Bytes separatorAndArchive() {
    Bytes out;
    append(out, separator());
    append(out, asBytes(kArchiveText.data(), kArchiveText.size()));
    return out;
}

}  // namespace

Bytes assembleRecording(ByteView player, const std::vector<Bytes>& blocks,
                        const RecordingTrailer& trailer) {
    Bytes file;
    append(file, player);
    append(file, separator());
    for (const Bytes& block : blocks) {
        append(file, block);
        append(file, asBytes(kBlockSeparatorText, kSeparatorSize));
    }
    append(file, encodeTrailer(trailer));
    append(file, separatorAndArchive());
    return file;
}

RecordingFileWriter::~RecordingFileWriter() {
    if (fd_ >= 0) ::close(fd_);
}

// The file stays open: what was written whole can still be kept (finishAfterBlocks).
bool RecordingFileWriter::fail() {
    error_ = errno;
    failed_ = true;
    return false;
}

bool RecordingFileWriter::closeFile() {
    // fd_ is cleared before close, so the destructor never closes it twice even when close fails.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool RecordingFileWriter::writeAll(ByteView bytes) {
    // After a failure nothing more is written, so the file holds at most part of one block past
    // the last whole one.
    if (fd_ < 0 || failed_) return false;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, p, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail();
        }
        p += written;
        left -= static_cast<std::size_t>(written);
        written_bytes_ += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool RecordingFileWriter::open(const std::string& path, ByteView player) {
    // 0777 less the umask for a new file; a replaced file keeps its mode plus the execute
    // bits that match its read bits.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0777);
    if (fd < 0) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        error_ = errno;
        return false;
    }
    return start(fd, player);
}

bool RecordingFileWriter::start(int fd, ByteView player) {
    if (fd_ >= 0) ::close(fd_);
    error_ = 0;
    failed_ = false;
    written_bytes_ = 0;
    block_ends_.clear();
    fd_ = fd;
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return fail();
    const mode_t read_bits = status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    // Example: mode 0640 gives read bits 0440 and exec bits 0110, so the file becomes 0750; fchmod
    // is skipped when those bits are already set.
    const mode_t exec_bits = read_bits >> 2;  // r (4) -> x (1) in each class
    if ((status.st_mode & exec_bits) != exec_bits &&
        ::fchmod(fd_, (status.st_mode & 07777) | exec_bits) != 0)
        return fail();
    if (!writeAll(player) || !writeAll(separator())) return false;
    // Where finishAfterBlocks cuts back to when no block is kept.
    data_start_ = written_bytes_;
    return true;
}

bool RecordingFileWriter::writeBlock(ByteView block) {
    Bytes bytes;
    bytes.reserve(block.size() + kSeparatorSize);
    append(bytes, block);
    append(bytes, asBytes(kBlockSeparatorText, kSeparatorSize));
    // Block and separator go out in one writeAll, and block_ends_ grows only once both are
    // written, so a torn block is never counted whole.
    if (!writeAll(bytes)) return false;
    block_ends_.push_back(written_bytes_);
    return true;
}

bool RecordingFileWriter::finish(const RecordingTrailer& trailer) {
    const auto trailer_bytes = encodeTrailer(trailer);
    if (!writeAll(trailer_bytes) || !writeAll(separatorAndArchive())) return false;
    return closeFile();
}

bool RecordingFileWriter::finishAfterBlocks(std::size_t blocks_kept,
                                            const RecordingTrailer& trailer) {
    if (fd_ < 0 || blocks_kept > block_ends_.size()) return false;
    // Example: with block ends 1000 and 2500 and blocks_kept 1, the file is cut to 1000 and the
    // ending is written from there.
    const std::uint64_t end = blocks_kept == 0 ? data_start_ : block_ends_[blocks_kept - 1];
    Bytes ending;
    const auto trailer_bytes = encodeTrailer(trailer);
    append(ending, ByteView(trailer_bytes.data(), trailer_bytes.size()));
    append(ending, separatorAndArchive());
    // Cutting first gives back the space of the torn block to a full disk.
    if (::ftruncate(fd_, static_cast<off_t>(end)) != 0) {
        error_ = errno;
        return false;
    }
    std::size_t done = 0;
    // pwrite at explicit offsets, since the descriptor's position may lie past end after a failed
    // write; failed_ is not checked, so this works after a failure. A zero-byte write counts as
    // ENOSPC, so the loop cannot spin.
    while (done < ending.size()) {
        const ssize_t n = ::pwrite(fd_, ending.data() + done, ending.size() - done,
                                   static_cast<off_t>(end + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Updated only after the whole ending is written; on an earlier failure these and fd_ stay as
    // they were, ready for a retry with fewer blocks.
    written_bytes_ = end + ending.size();
    block_ends_.resize(blocks_kept);
    return closeFile();
}

}  // namespace recording::format
