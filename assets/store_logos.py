#!/usr/bin/env python3
"""Makes the MSIX package's logos from the program's own xico.ico.

The icon's largest image scaled as for the web app (web_icons.py), on a
transparent ground, as plain PNG files whose bytes depend on the icon alone:
  Square44x44Logo.png     44 x 44, the app list and the taskbar;
  Square150x150Logo.png   150 x 150, the Start menu's tile;
  StoreLogo.png           50 x 50, the package's logo in the Store and the installer.
Usage: python3 assets/store_logos.py ICON OUTPUT_DIR
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_icons import run, scaled  # noqa: E402

LOGOS = {"Square44x44Logo.png": 44, "Square150x150Logo.png": 150, "StoreLogo.png": 50}

if __name__ == "__main__":
    run("store_logos.py", lambda image: {name: scaled(image, size) for name, size in LOGOS.items()})
