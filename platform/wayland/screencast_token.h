// The ScreenCast portal's restore token: with it the desktop starts the next recording with
// the screen the user chose before, without asking again. It is this user's state on this
// desktop, not a setting: it lives in the user's state folder ($XDG_STATE_HOME, by default
// ~/.local/state) as "qinghe/screencast-restore-token", readable by the user only, rather than
// in config.ini beside the program, which every user of an installed program shares.
#pragma once

#include <QString>

namespace platform::wayland {

// The file that holds the token.
QString screenCastTokenPath();
// The kept token; empty when there is none (or it is not one the portal could have given).
QString loadScreenCastToken();
// Keeps token for the next recording (replacing the last); false when it could not be
// written. An empty token removes the kept one.
bool saveScreenCastToken(const QString& token);

}  // namespace platform::wayland
