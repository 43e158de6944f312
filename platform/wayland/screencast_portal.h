// A recording session with the desktop's ScreenCast portal (org.freedesktop.portal.ScreenCast)
// over the session bus: one monitor, the pointer as metadata (drawn in where the desktop
// cannot send it apart), kept permission (persist mode 2) with the restore token kept for the
// next session. The calls block the calling (GUI) thread, with an event loop running, until
// the portal answers; Start may wait for the user's choice in the desktop's dialog.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>

namespace platform::wayland {

struct ScreenCastStream {
    int pipewire_fd = -1;       // the PipeWire remote to read the stream from (caller owns it)
    std::uint32_t node_id = 0;  // the stream's node there
    QSize size_px;              // the monitor's size as the portal states it; may be empty
    bool cursor_as_metadata = false;  // the pointer comes as metadata, not drawn in
};

class ScreenCastPortal {
  public:
    ScreenCastPortal() = default;
    ~ScreenCastPortal();  // closes the session
    ScreenCastPortal(const ScreenCastPortal&) = delete;
    ScreenCastPortal& operator=(const ScreenCastPortal&) = delete;

    // Whether the session bus offers the ScreenCast portal at all.
    static bool available();

    // Opens a session on one monitor. restore_token: what the last session handed back (may
    // be empty). On success the stream is filled, and new_restore_token holds the token to
    // keep (it may be empty). On failure error says why in words for the user.
    bool open(const QString& restore_token, ScreenCastStream& stream, QString& new_restore_token,
              QString& error);
    // Ends the session: the desktop stops the stream and its "being recorded" notice.
    void close();

  private:
    QString session_handle_;
};

}  // namespace platform::wayland
