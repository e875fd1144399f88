#!/usr/bin/python3
"""An accessibility client, attached as a screen reader attaches.

  atspi_client.py            turns the desktop's accessibility on, listens to focus, value
                             and window events and to every key (a synchronous keystroke
                             listener, which the registry asks about each key before the
                             application gets it), asks what a screen reader asks of each
                             event's source, prints "ready" and runs until it is ended
  atspi_client.py roles TITLE   prints "role<TAB>name" for every control of the window
                             titled TITLE, as the accessibility interface announces it
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402


def enable_accessibility():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    for name in ("IsEnabled", "ScreenReaderEnabled"):
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", name, GLib.Variant("b", True))),
                      None, Gio.DBusCallFlags.NONE, 10000, None)


def describe(event):
    try:
        source = event.source
        source.get_name()
        source.get_role_name()
        source.get_state_set()
    except GLib.Error:
        pass


def hear_key(event):
    return False  # heard, not taken: the application gets the key


def listen():
    enable_accessibility()
    listener = Atspi.EventListener.new(describe)
    for kind in ("object:state-changed:focused", "object:property-change:accessible-value",
                 "object:value-changed", "object:children-changed", "window:activate"):
        listener.register(kind)
    keys = Atspi.DeviceListener.new(hear_key)
    Atspi.register_keystroke_listener(
        keys, None, 0,
        (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (1 << Atspi.EventType.KEY_RELEASED_EVENT),
        Atspi.KeyListenerSyncType.SYNCHRONOUS)
    print("ready", flush=True)
    Atspi.event_main()


def walk(node, out, depth=0):
    if depth > 40:
        return
    out.append("%s\t%s" % (node.get_role_name(), node.get_name()))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, out, depth + 1)


def roles(title):
    desktop = Atspi.get_desktop(0)
    for a in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(a)
        if app is None:
            continue
        for w in range(app.get_child_count()):
            window = app.get_child_at_index(w)
            if window is not None and window.get_name() == title:
                out = []
                walk(window, out)
                print("\n".join(out), flush=True)
                return 0
    print("no window titled %r" % title, file=sys.stderr)
    return 1


if __name__ == "__main__":
    if sys.argv[1:2] == ["roles"]:
        sys.exit(roles(sys.argv[2]))
    listen()
