#!/usr/bin/python3
"""A stand-in for the desktop's GlobalShortcuts portal, for tests on a private session bus.

Debian's own python3 runs it (see the first line): python3-dbus and python3-gi are its packages.

It owns org.freedesktop.portal.Desktop and answers CreateSession and BindShortcuts of
org.freedesktop.portal.GlobalShortcuts the way xdg-desktop-portal does: each call returns a request
object whose Response signal carries the result. Bound shortcuts are fired by the test through the
control interface org.vorlin.test.FakePortal on /org/vorlin/test/FakePortal:

    Activate(s shortcut_id)  emits Activated and Deactivated for every open session that bound it
    Bindings() -> a(osss)    session, shortcut id, preferred trigger, description of every binding
    OpenSessions() -> ao     the sessions not closed yet
    Registered() -> as       the application ids registered with the host registry

    scripts/fake-shortcuts-portal.py [--refuse] [--hold ID]... [--registry]

--refuse answers BindShortcuts with response 2 (the desktop refused); --hold ID leaves that
shortcut out of the bound set, as when another application holds its trigger. --registry offers
the host registry (org.freedesktop.host.portal.Registry.Register) and, as current portals do,
refuses CreateSession (response 2) to a caller that has not registered an application id first;
without it the registry is unknown, as on older portals. The script prints
"ready" once it owns its names and runs until it is terminated.
"""
import argparse
import sys
import time

import dbus
import dbus.exceptions
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
REGISTRY = "org.freedesktop.host.portal.Registry"
CONTROL = "org.vorlin.test.FakePortal"
CONTROL_PATH = "/org/vorlin/test/FakePortal"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST)
    def Close(self):
        self.remove_from_connection()


class Session(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.path = path
        self.portal = portal

    @dbus.service.signal(SESSION, signature="a{sv}")
    def Closed(self, details):
        pass

    @dbus.service.method(SESSION)
    def Close(self):
        self.portal.sessions.pop(self.path, None)
        self.Closed({})
        self.remove_from_connection()


def caller_part(sender):
    return sender[1:].replace(".", "_")


class Portal(dbus.service.Object):
    def __init__(self, bus, refuse, held, registry):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.refuse = refuse
        self.held = set(held)
        self.registry = registry
        self.registered = {}  # caller's unique name -> application id
        self.sessions = {}  # session path -> {shortcut id: (trigger, description)}
        self.counter = 0

    def _request(self, sender, options):
        self.counter += 1
        token = str(options.get("handle_token", "fake%d" % self.counter))
        path = "%s/request/%s/%s" % (PORTAL_PATH, caller_part(sender), token)
        return Request(self.bus, path), path

    def _answer(self, request, code, results):
        # After the method's reply has gone out, as the real portal does.
        def send():
            request.Response(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        GLib.timeout_add(5, send)

    @dbus.service.method(REGISTRY, in_signature="sa{sv}", sender_keyword="sender")
    def Register(self, app_id, options, sender=None):
        if not self.registry:
            raise dbus.exceptions.DBusException("No such method Register",
                                                name="org.freedesktop.DBus.Error.UnknownMethod")
        if sender in self.registered:
            raise dbus.exceptions.DBusException("Connection already associated with an application ID",
                                                name="org.freedesktop.portal.Error.Failed")
        self.registered[sender] = str(app_id)

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        request, path = self._request(sender, options)
        if self.registry and sender not in self.registered:
            # A host program the portal cannot tie to an application gets no session.
            self._answer(request, 2, {})
            return dbus.ObjectPath(path)
        token = str(options.get("session_handle_token", "fake_session%d" % self.counter))
        session_path = "%s/session/%s/%s" % (PORTAL_PATH, caller_part(sender), token)
        Session(self.bus, session_path, self)
        self.sessions[session_path] = {}
        self._answer(request, 0, {"session_handle": dbus.String(session_path)})
        return dbus.ObjectPath(path)

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session_handle, shortcuts, parent_window, options, sender=None):
        request, path = self._request(sender, options)
        session = self.sessions.get(str(session_handle))
        if self.refuse or session is None:
            self._answer(request, 2, {})
            return dbus.ObjectPath(path)
        bound = []
        for shortcut_id, props in shortcuts:
            shortcut_id = str(shortcut_id)
            if shortcut_id in self.held:
                continue
            trigger = str(props.get("preferred_trigger", ""))
            session[shortcut_id] = (trigger, str(props.get("description", "")))
            bound.append(dbus.Struct(
                (shortcut_id, dbus.Dictionary({"description": props.get("description", ""),
                                               "trigger_description": trigger}, signature="sv")),
                signature="sa{sv}"))
        self._answer(request, 0, {"shortcuts": dbus.Array(bound, signature="(sa{sv})")})
        return dbus.ObjectPath(path)

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, portal):
        super().__init__(bus, CONTROL_PATH)
        self.portal = portal

    @dbus.service.method(CONTROL, in_signature="s", out_signature="u")
    def Activate(self, shortcut_id):
        fired = 0
        for session_path, shortcuts in list(self.portal.sessions.items()):
            if shortcut_id in shortcuts:
                stamp = dbus.UInt64(int(time.monotonic() * 1000))
                empty = dbus.Dictionary({}, signature="sv")
                self.portal.Activated(dbus.ObjectPath(session_path), shortcut_id, stamp, empty)
                self.portal.Deactivated(dbus.ObjectPath(session_path), shortcut_id, stamp, empty)
                fired += 1
        return dbus.UInt32(fired)

    @dbus.service.method(CONTROL, out_signature="a(osss)")
    def Bindings(self):
        return [(dbus.ObjectPath(s), i, t, d)
                for s, shortcuts in self.portal.sessions.items()
                for i, (t, d) in shortcuts.items()]

    @dbus.service.method(CONTROL, out_signature="ao")
    def OpenSessions(self):
        return [dbus.ObjectPath(s) for s in self.portal.sessions]

    @dbus.service.method(CONTROL, out_signature="as")
    def Registered(self):
        return list(self.portal.registered.values())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--refuse", action="store_true")
    parser.add_argument("--hold", action="append", default=[])
    parser.add_argument("--registry", action="store_true")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, args.refuse, args.hold, args.registry)
    Control(bus, portal)
    # Keep the names referenced for as long as the loop runs.
    names = [dbus.service.BusName(PORTAL_NAME, bus, do_not_queue=True)]
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    loop.run()
    del names


if __name__ == "__main__":
    sys.exit(main())
