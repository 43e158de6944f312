// Shows a window with a known pattern at an exact place, outside the window manager's care,
// below every other window, for the end-to-end tests to find in captures.
//   qh-pattern-window X Y WIDTH HEIGHT SEED
// The pixel at (x, y) of the window (window coordinates) is
//   red   (x * 3 + y * 7 + seed * 40) & 255
//   green (x * 11 + y * 5 + seed * 90) & 255
//   blue  ((x ^ y) * 13 + seed * 20) & 255
// (tests/e2e/qh_e2e.py computes the same). Prints "ready" once it shows; runs until killed.
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]), seed = std::atoi(argv[5]);
    if (width <= 0 || height <= 0) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24) return 3;

    // The pattern lives in a pixmap that is the window's background: the server repaints it
    // whenever the window is uncovered, with no help from us.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pixmap, screen->root, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const int rows_per_request = std::max(1, 60000 / width);
    std::vector<std::uint32_t> pixels;
    for (int top = 0; top < height; top += rows_per_request) {
        const int rows = std::min(rows_per_request, height - top);
        pixels.assign(static_cast<std::size_t>(width) * rows, 0);
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < width; ++col) {
                const int py = top + row;
                const std::uint32_t r = (col * 3 + py * 7 + seed * 40) & 255;
                const std::uint32_t g = (col * 11 + py * 5 + seed * 90) & 255;
                const std::uint32_t b = ((col ^ py) * 13 + seed * 20) & 255;
                pixels[static_cast<std::size_t>(row) * width + col] = (r << 16) | (g << 8) | b;
            }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(top), 0, 24,
                      static_cast<std::uint32_t>(pixels.size() * 4),
                      reinterpret_cast<const std::uint8_t*>(pixels.data()));
    }

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {pixmap, 1};
    xcb_create_window(c, 24, window, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, window);
    // At the bottom of the stack: other windows cover it as they would cover a desktop.
    const std::uint32_t below[] = {XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, below);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // mapped for sure
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) pause();
}
