#!/usr/bin/python3
"""The desktop's accessibility bus as a screen reader leaves it: the name
org.a11y.Bus on the session bus, whose /org/a11y/bus says through
org.freedesktop.DBus.Properties that org.a11y.Status.ScreenReaderEnabled
is true. Runs until it is ended."""
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Status(dbus.service.Object):
    @dbus.service.method('org.freedesktop.DBus.Properties', in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        if (interface, name) != ('org.a11y.Status', 'ScreenReaderEnabled'):
            raise dbus.exceptions.DBusException('no such property', name='org.freedesktop.DBus.Error.UnknownProperty')
        return dbus.Boolean(True)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName('org.a11y.Bus', bus, do_not_queue=True)
Status(bus, '/org/a11y/bus')
GLib.MainLoop().run()
