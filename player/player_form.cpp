/*
 * Works out where the player's panel, status strip and frame panel sit, and how wide the panel
 * grows, using only the form's constants and the sizes passed in.
 */
#include "player/player_form.h"

#include <algorithm>
#include <cmath>

namespace player::form {

PanelSizes panelSizesFor(int creation_text_width_px) {
    PanelSizes sizes;
    const int needed_px = creation_text_width_px + kStatusTextPaddingPx;
    // The third status part widens only by what the creation text plus padding needs beyond its
    // 170 pixels; for example, text 200 wide needs 210, so 40 pixels are added to the part, the
    // strip and the panel; text 150 wide needs 160, so nothing changes.
    sizes.extra_width_px = std::max(0, needed_px - kStatusPartWidthsPx[2]);
    sizes.panel_width_px += sizes.extra_width_px;
    sizes.status_bar_width_px += sizes.extra_width_px;
    sizes.status_part_widths_px[2] += sizes.extra_width_px;
    return sizes;
}

Point dockedPanelAt(int client_width_px, int client_height_px, int panel_width_px,
                    int panel_height_px) {
    return {client_width_px - panel_width_px - kPanelRightMarginPx,
            client_height_px - panel_height_px - kPanelBottomMarginPx};
}

Point statusBarAt(const Rect& panel, int status_bar_height_px) {
    return {panel.left + 3, panel.top + panel.height - (status_bar_height_px + 3)};
}

Point centredFramePanelAt(int window_width_px, int window_height_px, int screen_width_px,
                          int screen_height_px) {
    const double left = window_width_px / 2.0 - screen_width_px / 2.0;
    const double top = window_height_px / 2.0 - screen_height_px / 2.0;
    return {static_cast<int>(std::trunc(left)), static_cast<int>(std::trunc(top))};
}

}  // namespace player::form
