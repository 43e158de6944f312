// The playback worker: applies the records in order to its own rebuilt screen and shows each
// frame at its time, or, in seek mode, starts from the nearest checkpoint before the target,
// applies the records up to the target without showing them, shows the target and pauses
// itself. It reads through a checking reader, so a damaged block ends playback before any of
// it is shown. It runs on a std::thread, touches no widget and never waits for the GUI thread:
// what it shows goes to a PlaybackSink, which hands it on.
#pragma once

#include <cstdint>
#include <thread>

#include "player/frame_picture.h"
#include "player/playback_control.h"
#include "player/playback_source.h"

namespace player {

struct ShownFrame {
    FramePicture picture;  // the whole recorded screen
    std::int16_t cursor_x = 0;
    std::int16_t cursor_y = 0;
    std::int32_t current_frame = 0;
    std::int32_t frame_count = 0;
    int speed_factor = 1;
    bool paused_at_target = false;  // a seek ended here; the worker has paused itself
};

// Called on the worker's thread; implementations must not block on the GUI thread.
class PlaybackSink {
  public:
    virtual ~PlaybackSink() = default;
    virtual void frameShown(ShownFrame frame) = 0;
    virtual void ranOut() = 0;   // the last record was played: the recording is over
    virtual void damaged() = 0;  // a block or record does not hold together
};

struct PlaybackStart {
    bool seek_mode = false;
    std::int32_t seek_target = 0;  // the frame a seek shows
};

class PlaybackWorker {
  public:
    // The source, control, sink and clock must outlive the worker.
    PlaybackWorker(const PlaybackSource& source, PlaybackControl& control, PlaybackSink& sink,
                   PlaybackClock& clock, PlaybackStart start);
    ~PlaybackWorker();  // asks to stop and waits for the end
    PlaybackWorker(const PlaybackWorker&) = delete;
    PlaybackWorker& operator=(const PlaybackWorker&) = delete;

    void start();
    // Asks the worker to stop and waits for its end; the worker ends within one record.
    void stopAndJoin();
    void join();
    // The playback loop, on the calling thread.
    void run();

  private:
    bool showFrame(const platform::Bytes& canvas, const recording::format::RecordView& record,
                   std::int32_t current_frame, bool& seek_mode);
    // The frame wait after a record; false when a stop request ended it.
    bool waitFrame(std::int64_t tick_ms, std::int32_t frame_wait_ms, std::int32_t wait_step_ms);

    const PlaybackSource& source_;
    PlaybackControl& control_;
    PlaybackSink& sink_;
    PlaybackClock& clock_;
    PlaybackStart start_;
    std::thread thread_;
};

}  // namespace player
