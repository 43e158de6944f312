// The main toolbar 工具条1: sixteen positions (separators counted) with their pictures from
// the toolbar's image list, captions and tooltips.
#pragma once

#include <QIcon>
#include <QList>
#include <array>

namespace shell {

inline constexpr int kToolbarImageCount = 21;
inline constexpr int kToolbarPositionCount = 16;
inline constexpr int kNoImage = -1;  // a separator

struct ToolbarPosition {
    int image;  // index into the image list, or kNoImage for a separator
    const char* caption;
    const char* tooltip;
};

// Position by position, as the toolbar shows them.
const std::array<ToolbarPosition, kToolbarPositionCount>& toolbarPositions();

// The image list: 21 pictures of 16 x 15 pixels from the resources (":/toolbar/00.png" ...
// ":/toolbar/20.png"). A picture that is missing is a null icon: its button shows text only.
QList<QIcon> loadToolbarImages();

}  // namespace shell
