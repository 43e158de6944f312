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

    bool isOpen() const { return fd_ >= 0; }
    int errorNumber() const { return error_; }

  private:
    bool writeAll(ByteView bytes);
    bool fail();

    int fd_ = -1;
    int error_ = 0;
};

}  // namespace recording::format
