// The recording a player plays: the file mapped into memory, its trailer, screen and first
// block checked at once, and a background check that walks every block while playback goes on,
// rebuilding the screen as it goes and leaving checkpoints for seeks. Opening costs the same for
// any length of recording; the first frame needs only the first block.
//
// Playback never relies on the check: the worker checks each block itself before it uses it
// (checked_records.h). The check finds damage and a wrong frame count ahead of playback and
// lays the checkpoints. Besides it, the block index (block_index.h) finds and counts the
// blocks on several threads, so that a seek can place its target long before the check has
// got there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "player/block_index.h"
#include "player/checkpoint_store.h"
#include "recording/format/mapped_file.h"
#include "recording/format/recording_reader.h"

namespace player {

enum class OpenFailure {
    kNone,
    kNotARecording,   // "错误的文件!"
    kDamaged,         // "录象文件已损坏!"
    kScreenTooLarge,  // its screen cannot be played within the memory limit
};

// What opening one more block costs a replay, counted as record bytes walked.
inline constexpr std::size_t kBlockReplayCostBytes = 64 << 10;

struct PlaybackOptions {
    // Record bytes walked between two checkpoints, at first (the store doubles it as it fills).
    std::uint64_t checkpoint_spacing_bytes = std::uint64_t{32} << 20;
    // How many checkpoints; none given: what the memory budget holds for the screen.
    std::optional<std::size_t> checkpoint_capacity;
    // Runs on the check's thread before the records of each block are checked, with the
    // block's number counted from 0 (a seam for tests, which may hold the check there).
    std::function<void(int block_index)> before_block_check;
    // Threads of the block index; none given: as many as the machine and the memory budget
    // allow. 0: no index, every seek replays from a checkpoint.
    std::optional<int> index_decoders;
};

enum class CheckState { kRunning, kGood, kDamaged, kStopped };

class PlaybackSource {
  public:
    struct Opened {
        OpenFailure failure = OpenFailure::kNone;
        std::unique_ptr<PlaybackSource> source;  // set when failure is kNone; the check runs
    };
    // Maps the file.
    static Opened open(const std::string& path, PlaybackOptions options = {});
    // A recording already in memory; the bytes must outlive the source.
    static Opened fromBytes(platform::ByteView file, PlaybackOptions options = {});

    ~PlaybackSource();  // ends the check
    PlaybackSource(const PlaybackSource&) = delete;
    PlaybackSource& operator=(const PlaybackSource&) = delete;

    const recording::format::Recording& recording() const { return recording_; }
    const CheckpointStore& checkpoints() const { return checkpoints_; }
    // nullptr when the memory budget or the options leave no room for it.
    const BlockIndex* blockIndex() const { return index_.get(); }
    // The index's threads start when the first frame has been shown (they would only slow it
    // down), or when a seek needs them.
    void startIndex() const {
        if (index_) index_->start();
    }

    // A reader's block is decompressed: its stored bytes may leave memory.
    void releaseBlock(platform::ByteView stored) const;

    CheckState checkState() const;
    // Waits until the check has ended; its final state.
    CheckState waitForCheck() const;

  private:
    PlaybackSource(std::optional<recording::format::MappedFile> file,
                   recording::format::Recording recording, std::size_t checkpoint_capacity,
                   PlaybackOptions options);
    static Opened openBytes(std::optional<recording::format::MappedFile> file,
                            platform::ByteView bytes, PlaybackOptions options);
    void runCheck();
    void endCheck(CheckState state);

    std::optional<recording::format::MappedFile> file_;
    recording::format::Recording recording_;
    CheckpointStore checkpoints_;
    std::function<void(int)> before_block_check_;

    std::atomic<bool> stop_check_{false};
    mutable std::mutex check_mutex_;
    mutable std::condition_variable check_ended_;
    CheckState check_state_ = CheckState::kRunning;
    std::thread check_thread_;
    std::unique_ptr<BlockIndex> index_;  // ends before the file and the recording go
};

}  // namespace player
