"""Drives a GNOME desktop as a person would, for the tests: mutter's RemoteDesktop gives a
virtual pointer and keyboard, the shell's Eval (opened by scripts/wayland-desktop) tells where
windows are. One command a line on stdin, one answer a line on stdout ("ok ..." or "error ...").
  wait-window TITLE SECONDS     the frame of the window so titled (spaces around it aside),
                                once it has the keyboard, as JSON {"x", "y", "width", "height"}
  wait-minimised TITLE SECONDS  until the window is minimised
  activate TITLE                brings the window back and gives it the keyboard
  click X Y                     left click at screen pixel (X, Y)
  type TEXT                     types TEXT (Latin-1 letters and digits)
  key NAME                      presses a key: Return, Escape
The pointer is placed without a screen stream: pushed past the bottom right corner it stops in
the last pixel, and moved back from there by whole pixels it lands where it is sent."""
import json
import sys
import time

import dbus

REMOTE = "org.gnome.Mutter.RemoteDesktop"
KEYS = {"Return": 0xFF0D, "Escape": 0xFF1B, "Shift": 0xFFE1}
BUTTON_LEFT = 0x110
HAND_PAUSE_S = 0.1


class Desktop:
    def __init__(self):
        bus = dbus.SessionBus()
        remote = dbus.Interface(bus.get_object(REMOTE, "/org/gnome/Mutter/RemoteDesktop"), REMOTE)
        self.session = dbus.Interface(bus.get_object(REMOTE, remote.CreateSession()), REMOTE + ".Session")
        self.session.Start()
        self.shell = dbus.Interface(bus.get_object("org.gnome.Shell", "/org/gnome/Shell"), "org.gnome.Shell")
        # The first key of a new virtual keyboard can be lost: a Shift it may be.
        self.key(KEYS["Shift"])

    def eval(self, script):
        """The script's value (the shell hands it over as JSON)."""
        done, result = self.shell.Eval(script)
        if not done:
            raise RuntimeError(f"shell Eval failed: {result}")
        return json.loads(result) if result else None

    def window(self, title, what):
        return self.eval("(() => { const w = global.get_window_actors().map(a => a.meta_window)"
                         f".find(w => (w.get_title() || '').trim() === {json.dumps(title)}); return w ? {what} : null; }})()")

    def wait(self, title, what, seconds):
        deadline = time.monotonic() + float(seconds)
        while time.monotonic() < deadline:
            value = self.window(title, what)
            if value:
                return value
            time.sleep(0.1)
        raise RuntimeError(f"timed out waiting for {title}")

    def screen_size(self):
        return self.eval("global.display.get_size()")

    def click(self, x, y):
        width, height = self.screen_size()
        self.session.NotifyPointerMotionRelative(float(4 * width), float(4 * height))
        self.session.NotifyPointerMotionRelative(float(x - (width - 1)), float(y - (height - 1)))
        # As a hand clicks: the pointer rests before the press, the button is held a moment.
        # (Sent all at once, the click did not reach the program's toolbar button.)
        time.sleep(HAND_PAUSE_S)
        self.session.NotifyPointerButton(BUTTON_LEFT, True)
        time.sleep(HAND_PAUSE_S)
        self.session.NotifyPointerButton(BUTTON_LEFT, False)

    def key(self, keysym):
        self.session.NotifyKeyboardKeysym(dbus.UInt32(keysym), True)
        self.session.NotifyKeyboardKeysym(dbus.UInt32(keysym), False)


def main():
    desktop = Desktop()
    frame = "(r => ({x: r.x, y: r.y, width: r.width, height: r.height}))(w.get_frame_rect())"
    for line in sys.stdin:
        words = line.rstrip("\n").split(" ")
        try:
            if words[0] == "wait-window":
                answer = json.dumps(desktop.wait(" ".join(words[1:-1]),
                                                 f"(w.has_focus() ? {frame} : null)", words[-1]))
            elif words[0] == "wait-minimised":
                desktop.wait(" ".join(words[1:-1]), "(w.minimized ? 'true' : null)", words[-1])
                answer = ""
            elif words[0] == "activate":
                desktop.window(" ".join(words[1:]),
                               "(w.unminimize(), w.activate(global.get_current_time()), 'true')")
                answer = ""
            elif words[0] == "click":
                desktop.click(int(words[1]), int(words[2]))
                answer = ""
            elif words[0] == "type":
                for character in " ".join(words[1:]):
                    desktop.key(ord(character))
                answer = ""
            elif words[0] == "key":
                desktop.key(KEYS[words[1]])
                answer = ""
            else:
                raise RuntimeError(f"unknown command {words[0]}")
            print("ok " + answer, flush=True)
        except Exception as error:  # the test reads the reason
            print(f"error {error}", flush=True)
    desktop.session.Stop()


if __name__ == "__main__":
    main()
