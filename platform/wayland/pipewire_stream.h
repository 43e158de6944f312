// A screencast's PipeWire stream, consumed on PipeWire's own thread: shared-memory buffers
// (MemFd or MemPtr) in BGRx or BGRA, header and cursor metadata; every picture and pointer
// position goes to a LastFrame that the recorder reads.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace platform::wayland {

class LastFrame;

class PipeWireStream {
  public:
    explicit PipeWireStream(LastFrame& frames);
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    // Connects through remote_fd (a PipeWire remote, e.g. from the ScreenCast portal; owned
    // from here on, also on failure) to node_id and starts the stream's thread. False with
    // error set when that fails.
    bool start(int remote_fd, std::uint32_t node_id, QString* error);
    // Ends the stream and its thread; the LastFrame keeps the last picture.
    void stop();

    // The stream's state on PipeWire's thread (pipewire_stream.cpp).
    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    LastFrame& frames_;
};

}  // namespace platform::wayland
