// Tries to grab a function key on the root window as another X client would.
//   qh-grab-probe F10  -> exit 0: the grab succeeded (and is released again)
//                         exit 3: BadAccess, another client holds the key
//                         exit 2: no display or unknown key
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != 'F') return 2;
    const int number = std::atoi(argv[1] + 1);
    if (number < 1 || number > 24) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0xFFBE + number - 1);
    if (!codes) return 2;
    const xcb_keycode_t keycode = codes[0];
    free(codes);
    xcb_key_symbols_free(symbols);
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, 0, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    int status = 0;
    if (error) {
        status = error->error_code == XCB_ACCESS ? 3 : 4;
        std::printf("error %d\n", error->error_code);
        free(error);
    } else {
        xcb_ungrab_key(c, keycode, root, 0);
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return status;
}
