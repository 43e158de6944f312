#include "player/playback_source.h"

#include <algorithm>
#include <utility>

#include "recording/format/checked_records.h"
#include "recording/format/playback_memory.h"

namespace player {

namespace fmt = recording::format;

PlaybackSource::Opened PlaybackSource::open(const std::string& path, PlaybackOptions options) {
    auto file = fmt::MappedFile::open(path);
    if (!file) return {OpenFailure::kNotARecording, nullptr};
    const platform::ByteView bytes = file->bytes();
    return openBytes(std::move(file), bytes, std::move(options));
}

PlaybackSource::Opened PlaybackSource::fromBytes(platform::ByteView file, PlaybackOptions options) {
    return openBytes(std::nullopt, file, std::move(options));
}

PlaybackSource::Opened PlaybackSource::openBytes(std::optional<fmt::MappedFile> file,
                                                 platform::ByteView bytes,
                                                 PlaybackOptions options) {
    // A file that is no recording may be searched through for the separators: the pages
    // searched leave memory as the search goes on.
    fmt::OpenedRecording opened = fmt::locateRecording(bytes, [&file](platform::ByteView passed) {
        if (file) file->release(passed);
    });
    if (opened.error == fmt::ReadError::kNotARecording) return {OpenFailure::kNotARecording, {}};
    if (opened.error != fmt::ReadError::kNone) return {OpenFailure::kDamaged, {}};
    const fmt::PlaybackMemory memory =
        fmt::planPlaybackMemory(opened.recording.screen, opened.recording.max_block_bytes);
    if (!memory.fits) return {OpenFailure::kScreenTooLarge, {}};
    // The first block is checked before anything is shown, so a file damaged from its start
    // is refused as a whole; the cost is one block, whatever the recording's length.
    {
        fmt::CheckedRecordReader first(opened.recording);
        fmt::RecordView record;
        if (first.next(record) == fmt::Step::kDamaged) return {OpenFailure::kDamaged, {}};
    }
    const std::size_t capacity = options.checkpoint_capacity.value_or(memory.checkpoint_count);
    const std::optional<int> index_decoders = options.index_decoders;
    std::unique_ptr<PlaybackSource> source(new PlaybackSource(
        std::move(file), std::move(opened.recording), capacity, std::move(options)));
    const int decoders = index_decoders.value_or(
        std::min(memory.index_decoders,
                 BlockIndex::decoderThreadsFor(std::thread::hardware_concurrency())));
    if (decoders > 0)
        source->index_ = std::make_unique<BlockIndex>(
            source->recording_, decoders,
            [s = source.get()](platform::ByteView stored) { s->releaseBlock(stored); },
            /*start_now=*/false);
    source->check_thread_ = std::thread([s = source.get()] { s->runCheck(); });
    return {OpenFailure::kNone, std::move(source)};
}

PlaybackSource::PlaybackSource(std::optional<fmt::MappedFile> file, fmt::Recording recording,
                               std::size_t checkpoint_capacity, PlaybackOptions options)
    : file_(std::move(file)),
      recording_(std::move(recording)),
      checkpoints_(checkpoint_capacity, options.checkpoint_spacing_bytes),
      before_block_check_(std::move(options.before_block_check)) {}

PlaybackSource::~PlaybackSource() {
    stop_check_ = true;
    if (check_thread_.joinable()) check_thread_.join();
}

void PlaybackSource::releaseBlock(platform::ByteView stored) const {
    if (file_) file_->release(stored);
}

CheckState PlaybackSource::checkState() const {
    std::lock_guard lock(check_mutex_);
    return check_state_;
}

CheckState PlaybackSource::waitForCheck() const {
    std::unique_lock lock(check_mutex_);
    check_ended_.wait(lock, [this] { return check_state_ != CheckState::kRunning; });
    return check_state_;
}

void PlaybackSource::endCheck(CheckState state) {
    {
        std::lock_guard lock(check_mutex_);
        check_state_ = state;
    }
    check_ended_.notify_all();
}

// Walks every record as playing from the first frame would, and leaves checkpoints behind.
// A replay's cost is the record bytes it walks plus a fixed cost per block it opens (a
// decompression of its own), so a crafted file of many tiny blocks is spaced as densely.
void PlaybackSource::runCheck() {
    platform::Bytes canvas = fmt::blankCanvas(recording_);
    fmt::CheckedRecordReader reader(recording_);
    int block_index = 0;
    std::size_t block_cost_bytes = 0;
    reader.setBlockDone([&](platform::ByteView stored) {
        releaseBlock(stored);
        if (before_block_check_) before_block_check_(block_index);
        ++block_index;
        block_cost_bytes += kBlockReplayCostBytes;
    });
    fmt::RecordView record;
    for (;;) {
        if (stop_check_) return endCheck(CheckState::kStopped);
        const fmt::Step step = reader.next(record);
        if (step == fmt::Step::kEnd) return endCheck(CheckState::kGood);
        if (step == fmt::Step::kDamaged) return endCheck(CheckState::kDamaged);
        fmt::applyRecord(record, canvas.data());
        checkpoints_.afterRecord(
            reader.position(),
            std::exchange(block_cost_bytes, 0) + fmt::kRecordHeaderSize + record.spans.size(),
            canvas);
    }
}

}  // namespace player
