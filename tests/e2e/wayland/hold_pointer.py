"""Puts GNOME's pointer at a known place and keeps it there: a virtual pointer from mutter's
RemoteDesktop service (a desktop without a seat has no pointer of its own, and mutter sends no
cursor metadata without one). Pushed far down and right, the pointer stops in the screen's last
pixel (W - 1, H - 1), and moved back from there by (DX, DY) it is at (W - 1 - DX, H - 1 - DY).
(Not from the top left corner: that one opens GNOME's overview.) Prints "ready" when it is
there and holds the session until stdin closes.  usage: hold_pointer.py DX DY"""
import sys

import dbus

SERVICE = "org.gnome.Mutter.RemoteDesktop"


def main():
    back_x, back_y = float(sys.argv[1]), float(sys.argv[2])
    bus = dbus.SessionBus()
    desktop = dbus.Interface(bus.get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop"), SERVICE)
    session = dbus.Interface(bus.get_object(SERVICE, desktop.CreateSession()),
                             SERVICE + ".Session")
    session.Start()
    session.NotifyPointerMotionRelative(20000.0, 20000.0)
    session.NotifyPointerMotionRelative(-back_x, -back_y)
    print("ready", flush=True)
    sys.stdin.read()
    session.Stop()


if __name__ == "__main__":
    main()
