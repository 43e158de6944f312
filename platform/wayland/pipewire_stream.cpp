/*
 * Receives a portal screencast over PipeWire on a thread loop of its own and hands its frames to a
 * LastFrame. start builds the loop, context, core, registry and stream under the loop lock and
 * offers a raw BGRx/BGRA video format. Once the format is negotiated, onParamChanged asks for
 * shared-memory buffers with header and cursor metadata, and onProcess publishes the newest
 * buffer's picture and pointer. An error or unconnected stream, a core error or removal of the
 * shared node publishes the end; stop tears everything down through destroy and publishes it too.
 */
#include "platform/wayland/pipewire_stream.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/buffers.h>
#include <spa/param/video/format-utils.h>
#include <unistd.h>

#include <mutex>

#include "platform/wayland/stream_frames.h"

// libpipewire's macros build their pods with compound literals and designated initialisers.
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace platform::wayland {

namespace {

// pw_init must run once per process before any PipeWire object is made; call_once keeps that true
// even when streams start from different threads.
void initPipeWireOnce() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// Pods of a few params fit here; the builder fails rather than overrun.
constexpr std::size_t kPodBufferBytes = 1024;

}  // namespace

// Lives on the heap behind impl_ so that the address handed to every listener as its data stays
// the same when start moves it into the PipeWireStream. The three spa_hooks must stay valid while
// their listeners are registered.
struct PipeWireStream::Impl {
    explicit Impl(LastFrame& last) : frames(last) {}

    LastFrame& frames;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    pw_registry* registry = nullptr;
    // The node the portal shares; a global_remove for this id is how the end of sharing is
    // noticed.
    std::uint32_t node_id = 0;
    spa_hook stream_listener{};
    spa_hook core_listener{};
    spa_hook registry_listener{};
    // Negotiated format; used only on the stream's thread.
    QSize size_px;
    StreamPixelFormat format = StreamPixelFormat::kBGRx;
    // False for any negotiated format other than BGRx or BGRA; buffers are then still dequeued and
    // returned, but no picture is published.
    bool format_usable = false;

    void onParamChanged(std::uint32_t id, const spa_pod* param);
    void onProcess();
    void onStateChanged(pw_stream_state state);
    void destroy();
};

void PipeWireStream::Impl::onParamChanged(std::uint32_t id, const spa_pod* param) {
    // Only a Format param is read; a null param carries no format, and the fields keep their last
    // values.
    if (!param || id != SPA_PARAM_Format) return;
    std::uint32_t media_type = 0;
    std::uint32_t media_subtype = 0;
    if (spa_format_parse(param, &media_type, &media_subtype) < 0 ||
        media_type != SPA_MEDIA_TYPE_video || media_subtype != SPA_MEDIA_SUBTYPE_raw)
        return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    format_usable = info.format == SPA_VIDEO_FORMAT_BGRx || info.format == SPA_VIDEO_FORMAT_BGRA;
    // Anything that is not BGRA is recorded as kBGRx; the value is only used while format_usable
    // is true.
    format =
        info.format == SPA_VIDEO_FORMAT_BGRA ? StreamPixelFormat::kBGRA : StreamPixelFormat::kBGRx;
    size_px = QSize(static_cast<int>(info.size.width), static_cast<int>(info.size.height));

    // Shared memory only (no GPU buffers), a header to see corrupted frames, and cursor
    // metadata big enough for what mutter offers.
    std::uint8_t pod_buffer[kPodBufferBytes];
    // All three params are built into the same stack buffer, which stays in scope through the
    // pw_stream_update_params call.
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod_buffer, sizeof pod_buffer);
    const spa_pod* params[3];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size,
        SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
    // The range gives a default of 64x64, a minimum of 1x1 and a maximum of
    // kLargestCursorBitmap_px square, each turned into bytes by cursorMetaBytes.
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(
            static_cast<int>(cursorMetaBytes(64, 64)), static_cast<int>(cursorMetaBytes(1, 1)),
            static_cast<int>(cursorMetaBytes(kLargestCursorBitmap_px, kLargestCursorBitmap_px)))));
    pw_stream_update_params(stream, params, 3);
}

void PipeWireStream::Impl::onProcess() {
    pw_buffer* buffer = nullptr;
    // Only the newest buffer matters: older ones are handed back unread.
    while (pw_buffer* next = pw_stream_dequeue_buffer(stream)) {
        if (buffer) pw_stream_queue_buffer(stream, buffer);
        buffer = next;
    }
    if (!buffer) return;
    spa_buffer* spa = buffer->buffer;

    // Cursor metadata is read before the picture checks, so a pointer move is published even when
    // the buffer holds no usable picture.
    if (const spa_meta* cursor = spa_buffer_find_meta(spa, SPA_META_Cursor))
        if (const auto pointer = pointerFromCursorMeta(cursor->data, cursor->size))
            frames.publishPointer(*pointer);

    bool corrupted = false;
    if (const auto* header = static_cast<const spa_meta_header*>(
            spa_buffer_find_meta_data(spa, SPA_META_Header, sizeof(spa_meta_header))))
        corrupted = (header->flags & SPA_META_HEADER_FLAG_CORRUPTED) != 0;

    // A buffer flagged corrupted in its header, an unusable format or a buffer without data planes
    // publishes no picture; only the first data plane is ever read.
    if (!corrupted && format_usable && spa->n_datas > 0) {
        const spa_data& data = spa->datas[0];
        const bool shared_memory = data.type == SPA_DATA_MemFd || data.type == SPA_DATA_MemPtr;
        // A chunk of 0 bytes carries only metadata (the pointer moved, nothing else).
        if (shared_memory && data.data && data.chunk && data.chunk->size > 0 &&
            (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) == 0) {
            StreamPlane plane;
            plane.data = static_cast<const std::uint8_t*>(data.data);
            // maxsize is the whole mapping, while the chunk's offset, size and stride describe the
            // picture inside it.
            plane.mapped_bytes = data.maxsize;
            plane.chunk_offset = data.chunk->offset;
            plane.chunk_bytes = data.chunk->size;
            plane.stride_bytes = data.chunk->stride;
            frames.publishPicture(plane, size_px, format);
        }
    }
    // Every dequeued buffer goes back to the stream, published or not, so none is kept past this
    // callback.
    pw_stream_queue_buffer(stream, buffer);
}

void PipeWireStream::Impl::onStateChanged(pw_stream_state state) {
    // Paused and streaming states publish nothing; only error and unconnected end the picture.
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) frames.publishEnd();
}

void PipeWireStream::Impl::destroy() {
    // The loop thread is stopped first so that no callback runs while the listeners and proxies
    // below are torn down.
    if (loop) pw_thread_loop_stop(loop);
    if (registry) {
        spa_hook_remove(&registry_listener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    }
    registry = nullptr;
    if (stream) pw_stream_destroy(stream);
    stream = nullptr;
    if (core) pw_core_disconnect(core);
    core = nullptr;
    if (context) pw_context_destroy(context);
    context = nullptr;
    if (loop) pw_thread_loop_destroy(loop);
    loop = nullptr;
}

namespace {

// The event tables are static and shared by every stream; the Impl passed when a listener is added
// is what tells the callbacks apart.
const pw_stream_events kStreamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = [](void* impl, pw_stream_state, pw_stream_state state, const char*) {
        static_cast<PipeWireStream::Impl*>(impl)->onStateChanged(state);
    };
    events.param_changed = [](void* impl, std::uint32_t id, const spa_pod* param) {
        static_cast<PipeWireStream::Impl*>(impl)->onParamChanged(id, param);
    };
    events.process = [](void* impl) { static_cast<PipeWireStream::Impl*>(impl)->onProcess(); };
    return events;
}();

const pw_core_events kCoreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    // The remote went away (the portal closed the session, PipeWire ended).
    events.error = [](void* impl, std::uint32_t id, int, int, const char*) {
        // Errors on other objects are ignored; only an error on the core itself ends the frames.
        if (id == PW_ID_CORE) static_cast<PipeWireStream::Impl*>(impl)->frames.publishEnd();
    };
    return events;
}();

// When the desktop stops sharing, its node goes away; the stream itself only pauses.
const pw_registry_events kRegistryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global_remove = [](void* data, std::uint32_t id) {
        auto* impl = static_cast<PipeWireStream::Impl*>(data);
        if (id == impl->node_id) impl->frames.publishEnd();
    };
    return events;
}();

}  // namespace

PipeWireStream::PipeWireStream(LastFrame& frames) : frames_(frames) {}

PipeWireStream::~PipeWireStream() {
    stop();
}

// Stops any earlier stream first, so one PipeWireStream drives at most one connection and its
// LastFrame starts empty for the new one.
bool PipeWireStream::start(int remote_fd, std::uint32_t node_id, QString* error) {
    stop();
    initPipeWireOnce();
    frames_.reset();
    auto impl = std::make_unique<Impl>(frames_);
    // Each failure before the core exists also closes remote_fd, keeping the ownership that start
    // takes over even on failure; destroy frees what was made so far, and the local unique_ptr
    // then frees the Impl.
    const auto failed = [&](const QString& why) {
        if (error) *error = why;
        if (remote_fd >= 0) ::close(remote_fd);
        impl->destroy();
        return false;
    };
    impl->loop = pw_thread_loop_new("qinghe-screencast", nullptr);
    if (!impl->loop) return failed(QStringLiteral("PipeWire: no thread loop"));
    impl->context = pw_context_new(pw_thread_loop_get_loop(impl->loop), nullptr, 0);
    if (!impl->context) return failed(QStringLiteral("PipeWire: no context"));
    if (pw_thread_loop_start(impl->loop) < 0)
        return failed(QStringLiteral("PipeWire: the thread did not start"));

    // From here the loop thread is running, so objects are created and listeners added only while
    // holding the loop lock. Every exit below unlocks before calling failed, whose destroy stops
    // the thread.
    pw_thread_loop_lock(impl->loop);
    impl->core = pw_context_connect_fd(impl->context, remote_fd, nullptr, 0);
    remote_fd = -1;  // the core owns it now, or has closed it
    if (!impl->core) {
        pw_thread_loop_unlock(impl->loop);
        return failed(QStringLiteral("PipeWire: cannot connect to the screencast"));
    }
    pw_core_add_listener(impl->core, &impl->core_listener, &kCoreEvents, impl.get());
    impl->node_id = node_id;
    impl->registry = pw_core_get_registry(impl->core, PW_VERSION_REGISTRY, 0);
    if (impl->registry)
        pw_registry_add_listener(impl->registry, &impl->registry_listener, &kRegistryEvents,
                                 impl.get());
    impl->stream =
        pw_stream_new(impl->core, "qinghe-recording",
                      pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                        "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!impl->stream) {
        pw_thread_loop_unlock(impl->loop);
        return failed(QStringLiteral("PipeWire: no stream"));
    }
    pw_stream_add_listener(impl->stream, &impl->stream_listener, &kStreamEvents, impl.get());

    std::uint8_t pod_buffer[kPodBufferBytes];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod_buffer, sizeof pod_buffer);
    // Offers any size from 1x1 to 16384x16384 (default 1920x1080) and any rate from 0 to 1000 fps
    // (default 30), leaving the choice to the producer.
    const spa_rectangle default_size = SPA_RECTANGLE(1920, 1080);
    const spa_rectangle min_size = SPA_RECTANGLE(1, 1);
    const spa_rectangle max_size = SPA_RECTANGLE(16384, 16384);
    const spa_fraction default_rate = SPA_FRACTION(30, 1);
    const spa_fraction min_rate = SPA_FRACTION(0, 1);
    const spa_fraction max_rate = SPA_FRACTION(1000, 1);
    // The enum choice lists its default first: BGRx is both the default and an alternative, with
    // BGRA as the other, hence a count of 3.
    const spa_pod* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&default_size, &min_size, &max_size),
        SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&default_rate, &min_rate, &max_rate)));
    // AUTOCONNECT links to node_id without further steps, and MAP_BUFFERS has PipeWire map the
    // buffers so that data.data is set in onProcess.
    const int connected = pw_stream_connect(
        impl->stream, PW_DIRECTION_INPUT, node_id,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
        &format, 1);
    pw_thread_loop_unlock(impl->loop);
    if (connected < 0) return failed(QStringLiteral("PipeWire: cannot connect the stream"));
    impl_ = std::move(impl);
    return true;
}

void PipeWireStream::stop() {
    if (!impl_) return;
    impl_->destroy();
    impl_.reset();
    // The end is published after destroy, so no callback on the stopped thread can publish a
    // picture after it.
    frames_.publishEnd();
}

}  // namespace platform::wayland
