/* Presses keys in a KWin session as a keyboard would, through KWin's fake-input protocol
 * (org_kde_kwin_fake_input, version 4 for keys). KWin lets a program use it only when a desktop
 * file names the program with X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input.
 *   qh-kwin-fake-key 29 56 30    Ctrl+Alt+A: Linux input key codes, pressed in this order and
 *                                released in the reverse order
 * Exit 0 when KWin took the keys, 2 without a display or without the protocol. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input* fake_input;

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

int main(int argc, char** argv) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "qh-kwin-fake-key: no Wayland display\n");
        return 2;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "qh-kwin-fake-key: KWin offers no fake input (version 4)\n");
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "qh-kwin-fake-key", "test key presses");
    for (int i = 1; i < argc; ++i) org_kde_kwin_fake_input_keyboard_key(fake_input, atoi(argv[i]), 1);
    wl_display_roundtrip(display);
    for (int i = argc - 1; i >= 1; --i)
        org_kde_kwin_fake_input_keyboard_key(fake_input, atoi(argv[i]), 0);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
