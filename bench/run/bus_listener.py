#!/usr/bin/python3
"""A screen reader's load on the accessibility bus, roughly: listens for the events a screen
reader follows and asks each event's source for its name and role, as a reader does before it
speaks. On SIGUSR1 prints "events N" (so far); on SIGTERM prints "events N" and
"queries_failed N" and exits."""
import signal
import sys

import pyatspi
from gi.repository import GLib

EVENTS = ("object:state-changed", "object:children-changed", "object:text-changed",
          "object:property-change", "object:value-changed", "object:selection-changed")
counts = {"events": 0, "queries_failed": 0}


def heard(event):
    counts["events"] += 1
    try:
        event.source.name
        event.source.getRole()
    except Exception:  # the source may be gone by the time the question arrives
        counts["queries_failed"] += 1


def stop(*_):
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


pyatspi.Registry.registerEventListener(heard, *EVENTS)
def tell(*_):
    print("events", counts["events"], flush=True)
    return GLib.SOURCE_CONTINUE


# GLib's own watch: a Python handler would wait for the main loop to run Python code again.
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, stop)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, tell)
print("listening", flush=True)
pyatspi.Registry.start()
for key, value in counts.items():
    print(key, value)
sys.stdout.flush()
