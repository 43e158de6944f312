// Tries to grab a key on the root window as another X client would.
//   qh-grab-probe F10         -> exit 0: the grab succeeded (and is released again)
//   qh-grab-probe ctrl+alt+a     exit 3: BadAccess, another client holds the key
//                                exit 2: no display or unknown key
// Keys: F1..F24 and the letters a..z, after any of "ctrl+", "alt+", "shift+". The key code is
// looked up in the keyboard map of the moment.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The key symbol of the key's name; 0 when unknown. Removes the modifiers into mask.
unsigned keysymOf(std::string name, std::uint16_t& mask) {
    const struct {
        const char* prefix;
        std::uint16_t flag;
    } modifiers[] = {
        {"ctrl+", XCB_MOD_MASK_CONTROL}, {"alt+", XCB_MOD_MASK_1}, {"shift+", XCB_MOD_MASK_SHIFT}};
    for (bool found = true; found;) {
        found = false;
        for (const auto& m : modifiers)
            if (name.rfind(m.prefix, 0) == 0) {
                mask |= m.flag;
                name.erase(0, std::strlen(m.prefix));
                found = true;
            }
    }
    if (name.size() == 1 && std::islower(static_cast<unsigned char>(name[0]))) return name[0];
    if (name.size() >= 2 && name[0] == 'F') {
        const int number = std::atoi(name.c_str() + 1);
        if (number >= 1 && number <= 24) return 0xFFBE + unsigned(number - 1);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::uint16_t mask = 0;
    const unsigned keysym = keysymOf(argv[1], mask);
    if (keysym == 0) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes) return 2;
    const xcb_keycode_t keycode = codes[0];
    free(codes);
    xcb_key_symbols_free(symbols);
    xcb_generic_error_t* error = xcb_request_check(
        c,
        xcb_grab_key_checked(c, 1, root, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    int status = 0;
    if (error) {
        status = error->error_code == XCB_ACCESS ? 3 : 4;
        std::printf("error %d\n", error->error_code);
        free(error);
    } else {
        xcb_ungrab_key(c, keycode, root, mask);
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return status;
}
