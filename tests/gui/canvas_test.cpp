/*
 * Exercises platform::Canvas on instances that are never shown: resizing with background fill, a
 * scaled background picture that clear brings back, clipped copies, mirrored and negative drawing,
 * and pen-only rectangles. Every check reads pixels of image().
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

namespace {

// RGB32 gives full alpha, so pixel() compares directly with qRgb values.
QImage solid(int w, int h, QRgb color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(Canvas, ResizingKeepsPixelsAndShowsTheBackgroundElsewhere) {
    platform::Canvas canvas;  // never shown: sizes must still take effect at once
    canvas.setBackgroundColor(Qt::black);
    canvas.setImage(solid(4, 3, qRgb(200, 10, 20)));
    // Growing from 4x3 to 6x5 keeps the old pixels, so (3,2) stays red, while new pixels such as
    // (5,4) take the black background.
    canvas.setPanelSize(6, 5);
    ASSERT_EQ(canvas.image().size(), QSize(6, 5));
    EXPECT_EQ(canvas.image().pixel(3, 2), qRgb(200, 10, 20));
    EXPECT_EQ(canvas.image().pixel(5, 4), qRgb(0, 0, 0));
    canvas.place(0, 0, -3, 7);  // negative sizes are taken as 0
    EXPECT_EQ(canvas.size(), QSize(0, 7));
    // A zero-width image leaves only the BMP headers, 14 bytes of file header plus 40 of info
    // header, which makes 54.
    EXPECT_EQ(canvas.bmpSnapshot().size(), 54u);
}

TEST(Canvas, BackgroundPictureIsScaledWipesDrawingAndComesBackOnClear) {
    platform::Canvas canvas;
    canvas.setPanelSize(8, 8);
    QImage picture = solid(4, 4, qRgb(0, 0, 255));
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    canvas.drawPicture(solid(8, 8, qRgb(0, 255, 0)), 0, 0);
    // The 4x4 picture is scaled to the 8x8 panel: its red corner pixel lands at (0,0), blue
    // reaches (7,7), and the green drawing is replaced.
    canvas.setBackgroundPicture(picture);
    EXPECT_EQ(canvas.image().pixel(7, 7), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.image().pixel(0, 0), qRgb(255, 0, 0));
    canvas.drawPicture(solid(2, 2, qRgb(0, 255, 0)), 6, 6);
    canvas.clear();
    EXPECT_EQ(canvas.image().pixel(7, 7), qRgb(0, 0, 255));
    // The snapshot is what the panel shows.
    EXPECT_EQ(platform::imageFromBmp(canvas.bmpSnapshot()), canvas.image());
}

TEST(Canvas, CopyDrawMirrorAndNegative) {
    platform::Canvas source;
    QImage picture(3, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(10, 20, 30));
    picture.setPixel(1, 0, qRgb(40, 50, 60));
    picture.setPixel(2, 0, qRgb(70, 80, 90));
    source.setImage(picture);

    platform::Canvas target;
    target.setPanelSize(4, 2);
    // Source columns 1 to 5 are asked for, but only 1 and 2 exist. They land at (0,1) and (1,1),
    // and (2,1) keeps black.
    target.copyFrom(source, QRect(1, 0, 5, 1), 0, 1);  // reaches past the source: rest untouched
    EXPECT_EQ(target.image().pixel(0, 1), qRgb(40, 50, 60));
    EXPECT_EQ(target.image().pixel(1, 1), qRgb(70, 80, 90));
    EXPECT_EQ(target.image().pixel(2, 1), qRgb(0, 0, 0));

    // With width -3 the row is reversed, so the source's last pixel lands at x 0 and its first at
    // x 2.
    target.drawPicture(picture, 0, 0, -3, 1);  // negative width mirrors
    EXPECT_EQ(target.image().pixel(0, 0), qRgb(70, 80, 90));
    EXPECT_EQ(target.image().pixel(2, 0), qRgb(10, 20, 30));
    target.drawPicture(picture, 0, 0, 0, 0, platform::kDrawNegative);
    // Each channel becomes 255 minus its value: 10, 20 and 30 give 245, 235 and 225.
    EXPECT_EQ(target.image().pixel(0, 0), qRgb(245, 235, 225));
}

TEST(Canvas, RectangleWithPenAndNoBrushLeavesTheInsideAlone) {
    platform::Canvas canvas;
    canvas.setPanelSize(20, 20);
    canvas.setPen(QPen(QColor(128, 128, 128), 2));
    // The corners are given in reverse order. A 2-pixel grey pen touches at least 4 to 15 on each
    // axis; the edge at (4,10) is grey and the inside at (10,10) keeps black.
    const QRect touched = canvas.drawRectangle(15, 15, 4, 4);
    EXPECT_TRUE(touched.contains(QRect(4, 4, 12, 12)));
    EXPECT_EQ(canvas.image().pixel(4, 10), qRgb(128, 128, 128));
    EXPECT_EQ(canvas.image().pixel(10, 10), qRgb(0, 0, 0));
}

}  // namespace
