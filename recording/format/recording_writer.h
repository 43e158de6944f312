// Writing a recording file, front to back in one pass, in five steps: the player bytes; the
// separator "@#$@#$"; each block followed by "||||||" (one write each); the 66-byte trailer;
// "@#$@#$" with the archive (one write). A recording is always a new file: an executable
// cannot be appended to while it runs, and stripping it would drop what was appended.
#pragma once

#include <string>

#include "recording/format/records.h"

namespace recording::format {

// The whole file in memory (tests, tools): player, separator, blocks, trailer, archive.
Bytes assembleRecording(ByteView player, const std::vector<Bytes>& blocks,
                        const RecordingTrailer& trailer);

class RecordingFileWriter {
  public:
    RecordingFileWriter() = default;
    ~RecordingFileWriter();  // closes an unfinished file as it is
    RecordingFileWriter(const RecordingFileWriter&) = delete;
    RecordingFileWriter& operator=(const RecordingFileWriter&) = delete;

    // Creates or replaces the file at path, executable by whoever may read it (a recording
    // plays itself), and writes the player and the first separator. False on any failure;
    // errorNumber() then holds the errno. For tools and tests: the recorder uses start().
    bool open(const std::string& path, ByteView player);
    // The same on a file the caller has just created and opened for writing: the writer
    // takes fd over and writes through it, so the file written is the file created, whatever
    // its name points to meanwhile.
    bool start(int fd, ByteView player);
    // One compressed, escaped block (block_codec.h) followed by "||||||".
    bool writeBlock(ByteView block);
    // The trailer, then the second separator with the archive; closes the file.
    bool finish(const RecordingTrailer& trailer);
    // After a failed write (a full disk, a size limit): cuts the file back to the end of its
    // first blocks_kept whole blocks and ends it there with trailer, which must count their
    // records. Closes the file on success; on failure the file stays open for another try
    // with fewer blocks.
    bool finishAfterBlocks(std::size_t blocks_kept, const RecordingTrailer& trailer);

    bool isOpen() const { return fd_ >= 0; }
    bool failed() const { return failed_; }
    int errorNumber() const { return error_; }
    // The blocks written whole, each with its "||||||".
    std::size_t wholeBlocks() const { return block_ends_.size(); }

  private:
    bool writeAll(ByteView bytes);
    bool fail();
    bool closeFile();

    int fd_ = -1;
    int error_ = 0;
    bool failed_ = false;  // a write failed; only finishAfterBlocks may still write
    std::uint64_t written_bytes_ = 0;
    std::uint64_t data_start_ = 0;             // after the player and its separator
    std::vector<std::uint64_t> block_ends_;  // the file's size after each whole block
};

}  // namespace recording::format
