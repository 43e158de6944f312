// Completing the recording of a recorder that was killed (a closed terminal, SIGKILL, a
// crash): its file holds the player and the blocks written so far, maybe a torn last block,
// and no ending. What was written whole is kept: the file is cut back after the last block
// that decompresses to whole records, and the trailer and the archive are added, so it plays
// up to that point. Pure POSIX and the file format; no Qt here.
#pragma once

#include <cstdint>
#include <ctime>

namespace recording {

struct CompletedRecording {
    bool completed = false;  // false: not one whole block (or an error); nothing was changed
    int error = 0;           // errno of a failed cut or write
    std::int32_t frame_count = 0;
};

// fd: the unfinished file, open for reading and writing, of a width_px x height_px screen.
// finished_at: when it was last written (its trailer's finishing time).
CompletedRecording completeUnfinishedRecording(int fd, std::int32_t width_px,
                                               std::int32_t height_px, std::time_t finished_at);

// days since 1899-12-30 in local time, as a trailer keeps it.
double oleDateOf(std::time_t when);

}  // namespace recording
