// The editor's single-level undo record. Every edit stores the picture before it (UndoImage)
// and after it (RedoImage); an edit that changes the picture's size also stores both sizes.
#pragma once

#include "platform/bytes.h"

namespace imageproc {

struct UndoState {
    // An encoded picture showing the canvas before the last edit (a BMP snapshot), or after
    // 打开 the opened file's own bytes.
    platform::Bytes UndoImage;
    // The canvas's snapshot right after the last edit.
    platform::Bytes RedoImage;
    // 1 when the last edit changed the canvas size; undo and redo then restore it too.
    int SizeChanged = 0;
    int SizeBeforeWidth = 0;
    int SizeBeforeHeight = 0;
    int SizeAfterWidth = 0;
    int SizeAfterHeight = 0;
};

// The page AdjustDialog opens on.
enum AdjustPage : int {
    kSaturationPage = 0,
    kBrightnessPage = 1,
    kContrastPage = 2,
    kFlipPage = 3,
    kRotatePage = 4,
    kRedPage = 5,
    kGreenPage = 6,
    kBluePage = 7,
};
inline constexpr int kAdjustPageCount = 8;

}  // namespace imageproc
