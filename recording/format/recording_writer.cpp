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

bool RecordingFileWriter::fail() {
    error_ = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
}

bool RecordingFileWriter::writeAll(ByteView bytes) {
    if (fd_ < 0) return false;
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
    fd_ = fd;
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return fail();
    const mode_t read_bits = status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    const mode_t exec_bits = read_bits >> 2;  // r (4) -> x (1) in each class
    if ((status.st_mode & exec_bits) != exec_bits &&
        ::fchmod(fd_, (status.st_mode & 07777) | exec_bits) != 0)
        return fail();
    return writeAll(player) && writeAll(separator());
}

bool RecordingFileWriter::writeBlock(ByteView block) {
    Bytes bytes;
    bytes.reserve(block.size() + kSeparatorSize);
    append(bytes, block);
    append(bytes, asBytes(kBlockSeparatorText, kSeparatorSize));
    return writeAll(bytes);
}

bool RecordingFileWriter::finish(const RecordingTrailer& trailer) {
    const auto trailer_bytes = encodeTrailer(trailer);
    if (!writeAll(trailer_bytes) || !writeAll(separatorAndArchive())) return false;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

}  // namespace recording::format
