#!/usr/bin/python3
"""A WebKitGTK browser for WebKitWebDriver that keeps a site's data in a folder.

MiniBrowser, in automation mode, keeps every site's data in memory only, as a
private window does. Safari keeps it on disk, and so does this browser: its
service workers, caches and storage live under the profile folder given as
--profile=FOLDER. Everything else is WebKitGTK's own, as MiniBrowser uses it.
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402

WINDOWS = []


def show(view):
    window = Gtk.Window()
    window.set_default_size(1280, 800)
    window.add(view)
    WINDOWS.append(window)

    def closed(*_):
        WINDOWS.remove(window)
        window.destroy()
        if not WINDOWS:
            Gtk.main_quit()

    view.connect("close", closed)
    window.connect("delete-event", lambda *_: closed() or True)
    window.show_all()


def opened(view, _action):
    """window.open(): a new window sharing the opener's session."""
    popup = WebKit2.WebView(related_view=view, is_controlled_by_automation=True)
    popup.connect("ready-to-show", lambda shown: show(shown))
    popup.connect("create", opened)
    return popup


def main(argv):
    profile = next((arg.split("=", 1)[1] for arg in argv if arg.startswith("--profile=")), None)
    if not profile or "--automation" not in argv:
        sys.stderr.write("usage: webkit-browser.py --automation --profile=FOLDER\n")
        return 2
    manager = WebKit2.WebsiteDataManager(
        base_data_directory=os.path.join(profile, "data"),
        base_cache_directory=os.path.join(profile, "cache"))
    context = WebKit2.WebContext(website_data_manager=manager)
    context.set_automation_allowed(True)

    def new_view(_session):
        view = WebKit2.WebView(web_context=context, is_controlled_by_automation=True)
        view.connect("create", opened)
        show(view)
        return view

    def started(_context, session):
        info = WebKit2.ApplicationInfo()
        info.set_name("estrazia-webkit-browser")
        info.set_version(WebKit2.get_major_version(), WebKit2.get_minor_version(), WebKit2.get_micro_version())
        session.set_application_info(info)
        session.connect("create-web-view", new_view)

    context.connect("automation-started", started)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
