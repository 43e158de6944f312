// The player window's form: where its controls sit and how the panel and the status strip
// are placed when the window changes size. Pure numbers, shared by the window and the tests.
#pragma once

#include <array>

namespace player::form {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// On the window.
inline constexpr Rect kStatusBar{84, 191, 344, 20};     // 状态条1
inline constexpr Rect kControlPanel{80, 64, 350, 150};  // 图片框1
inline constexpr std::array<int, 3> kStatusPartWidthsPx{85, 90, 170};
inline constexpr int kPanelRightMarginPx = 20;
inline constexpr int kPanelBottomMarginPx = 40;

// On the panel, relative to its top-left corner.
inline constexpr Rect kPanelBackground{0, 0, 350, 150};  // 标签7
inline constexpr Rect kTitleStrip{0, 0, 264, 21};        // 标签6
inline constexpr Rect kTitleEnd{264, 0, 88, 21};         // 标签3
inline constexpr Rect kCloseButton{318, 0, 18, 18};      // 图形按钮1
inline constexpr Rect kFileNameLabel{8, 22, 190, 18};    // 标签1
inline constexpr Rect kPauseButton{8, 41, 23, 23};       // 暂停超级按钮
inline constexpr Rect kPlayButton{38, 41, 23, 23};       // 播放超级按钮
inline constexpr Rect kFastButton{69, 41, 23, 23};       // 快放超级按钮
inline constexpr Rect kPreviousButton{98, 41, 23, 23};   // 前一帧超级按钮
inline constexpr Rect kNextButton{128, 41, 23, 23};      // 后一帧超级按钮
inline constexpr Rect kFrameLabel{161, 42, 47, 22};      // 标签2
inline constexpr Rect kFrameEdit{209, 42, 42, 22};       // 当前帧编辑框
inline constexpr Rect kGoButton{259, 42, 38, 22};        // 定位按钮
inline constexpr Rect kSlider{8, 76, 336, 25};           // 滑块条1

// The status strip's third part holds "创建时间：" and the whole date-time text; when that
// needs more than the form's 170 pixels, the part, the strip and the panel grow by the same
// amount to the right, so that the strip still lies inside the panel. The close button and the
// right end of the title strip move with the panel's right edge.
struct PanelSizes {
    int panel_width_px = kControlPanel.width;
    int status_bar_width_px = kStatusBar.width;
    std::array<int, 3> status_part_widths_px = kStatusPartWidthsPx;
    int extra_width_px = 0;
};
PanelSizes panelSizesFor(int creation_text_width_px);
// Room around a part's text: its frame and a little air.
inline constexpr int kStatusTextPaddingPx = 10;

// The form's fixed captions.
inline constexpr const char* kTitleStripText = "  青禾影匠 录象播放";  // 标签6
inline constexpr const char* kFileNameCaption = "文件名：";            // 标签1
inline constexpr const char* kFrameCaption = "当前帧：";               // 标签2
inline constexpr const char* kGoCaption = "定位";                      // 定位按钮
// 状态条1's parts before the first frame.
inline constexpr std::array<const char*, 3> kStatusCaptions{"帧：", "播放倍率：", "创建时间："};
inline constexpr const char* kMessageOkCaption = "确定";  // the message box's button

// DockControlPanel: the panel's top-left corner in a client area of the given size.
Point dockedPanelAt(int client_width_px, int client_height_px, int panel_width_px,
                    int panel_height_px);
// PlaceStatusBar: the strip's top-left corner over the bottom of the panel.
Point statusBarAt(const Rect& panel, int status_bar_height_px);
// 画板1 centred on the window, computed in floating point and truncated; negative when the
// recorded screen is larger than the window.
Point centredFramePanelAt(int window_width_px, int window_height_px, int screen_width_px,
                          int screen_height_px);

}  // namespace player::form
