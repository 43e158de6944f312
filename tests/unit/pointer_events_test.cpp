// Matching Qt's rounded pointer positions with the window system's events at a scale of 1.5,
// where device pixels 100 and 101 both arrive as logical 67.
#include <gtest/gtest.h>

#include "platform/x11/x11_pointer_events.h"

namespace {

using platform::PointerEventKind;
using platform::x11::SeenPointerEvents;

constexpr qreal kRatio = 1.5;

TEST(SeenPointerEventsTest, GivesBackTheDevicePixelBehindEachRoundedPosition) {
    SeenPointerEvents seen;
    seen.add({PointerEventKind::Move, {100, 100}});
    seen.add({PointerEventKind::Press, {101, 100}});
    seen.add({PointerEventKind::Move, {250, 200}});
    seen.add({PointerEventKind::Move, {400, 300}});
    seen.add({PointerEventKind::Release, {400, 301}});
    // Qt's view: 67 stands for 100 and 101 alike.
    EXPECT_EQ(seen.claim(PointerEventKind::Press, {67, 67}, kRatio), QPoint(101, 100));
    // The move Qt compressed away (250, 200) is passed over for the one it delivers.
    EXPECT_EQ(seen.claim(PointerEventKind::Move, {267, 200}, kRatio), QPoint(400, 300));
    EXPECT_EQ(seen.claim(PointerEventKind::Release, {267, 201}, kRatio), QPoint(400, 301));
    EXPECT_EQ(seen.size(), 0u);
}

TEST(SeenPointerEventsTest, AnEventQtMadeUpFindsNothingAndTakesNothing) {
    SeenPointerEvents seen;
    seen.add({PointerEventKind::Press, {150, 150}});
    // A move Qt sends by itself when the window appears, somewhere else.
    EXPECT_EQ(seen.claim(PointerEventKind::Move, {10, 10}, kRatio), std::nullopt);
    // A press at another place is no match for the press seen.
    EXPECT_EQ(seen.claim(PointerEventKind::Press, {102, 100}, kRatio), std::nullopt);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.claim(PointerEventKind::Press, {100, 100}, kRatio), QPoint(150, 150));
}

TEST(SeenPointerEventsTest, KeepsOnlyTheLatestEvents) {
    SeenPointerEvents seen;
    for (int i = 0; i < 1000; ++i) seen.add({PointerEventKind::Move, {i, i}});
    EXPECT_LE(seen.size(), 64u);
    EXPECT_EQ(seen.claim(PointerEventKind::Move, {0, 0}, 1.0), std::nullopt);
    EXPECT_EQ(seen.claim(PointerEventKind::Move, {999, 999}, 1.0), QPoint(999, 999));
}

}  // namespace
