"""The one-line description of cmake/description.cmake, read back from every
package that shows it, where its readers look.

Usage: description_test.py WINDOWS.zip STORE.msix LINUX.deb WEB.zip WINGET_DIR
Each place is one check: the zip's LEGGIMI.txt, the MSIX tile, the .deb's
Description, desktop entry, AppStream summary and description and manual
page, the web app's manifest and page, winget's two locales. (The setup's
shortcut, packed compressed, is the same bytes as before the line moved there.)
"""
import glob
import gzip
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from checks import check, failures  # noqa: E402
import publisher_test  # noqa: E402

APPX = "{http://schemas.microsoft.com/appx/manifest/uap/windows10}"


def summaries():
    """The line in Italian and in English, as the description file sets them."""
    with open(os.path.join(HERE, "..", "..", "cmake", "description.cmake"), encoding="utf-8") as source:
        found = dict(re.findall(r'^set\((ESTRAZIA_SUMMARY(?:_EN)?) "([^"]*)"\)$', source.read(), re.M))
    return found["ESTRAZIA_SUMMARY"], found["ESTRAZIA_SUMMARY_EN"]


def winget_field(folder, locale, field):
    for path in glob.glob(os.path.join(folder, "*.locale.%s.yaml" % locale)):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith(field + ": "):
                    return line[len(field) + 2:].strip().strip("'").replace("''", "'")
    return None


def main():
    zip_file, msix, deb, web_zip, winget = sys.argv[1:6]
    line, line_en = summaries()
    inline, inline_en = line[:1].lower() + line[1:], line_en[:1].lower() + line_en[1:]

    readme = zipfile.ZipFile(zip_file).read("LEGGIMI.txt").decode("utf-8-sig")
    tile = ElementTree.fromstring(zipfile.ZipFile(msix).read("AppxManifest.xml")).find(".//%sVisualElements" % APPX)
    control = subprocess.run(["dpkg-deb", "-f", deb, "Description"], capture_output=True, text=True,
                             check=True).stdout
    members = publisher_test.deb_members(deb)
    desktop = next((data.decode() for name, data in members.items() if name.endswith(".desktop")), "")
    metainfo = next((data for name, data in members.items() if name.endswith(".metainfo.xml")), b"<none/>")
    component = ElementTree.fromstring(metainfo)
    manual = gzip.decompress(members.get("fsys:usr/share/man/man6/estrazia.6.gz", gzip.compress(b""))).decode()
    site = zipfile.ZipFile(web_zip)
    page = site.read("index.html").decode()
    manifest = json.loads(site.read("manifest.webmanifest"))
    in_text = lambda text: " ".join(text.split())  # wrapped lines read as one

    for place, holds in (
            ("the zip's LEGGIMI.txt", "Estrazia suggerisce %s con" % inline in in_text(readme)),
            ("the MSIX tile's Description", tile is not None and tile.get("Description") == line),
            ("the .deb's Description", control.split("\n")[0].strip() == line),
            ("the .deb's long Description", "Estrazia suggerisce %s con" % inline in in_text(control)),
            ("the desktop entry's Comment", "Comment=" + line in desktop.splitlines()
             and "Comment[it]=" + line in desktop.splitlines()),
            ("the AppStream summary", (component.findtext("summary") or "").strip() == line),
            ("the AppStream description", "Estrazia suggerisce %s con" % inline
             in in_text("".join(component.find("description").itertext()) if component.find("description")
                        is not None else "")),
            ("the manual page's NAME", "estrazia \\- " + inline_en in manual.splitlines()),
            ("the web app manifest", manifest.get("description", "").startswith("Suggerisce %s con" % inline)),
            ("the page's meta description", 'content="Estrazia suggerisce %s con' % inline in page),
            ("winget's Italian ShortDescription", winget_field(winget, "it-IT", "ShortDescription") == line),
            ("winget's English ShortDescription", winget_field(winget, "en-US", "ShortDescription") == line_en)):
        check(holds, "%s says the one line of cmake/description.cmake" % place)
    if failures:
        sys.exit("description check failed: %d of its checks" % len(failures))


if __name__ == "__main__":
    main()
