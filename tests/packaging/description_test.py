"""The one-line description and the long one of cmake/description.cmake, read
back from every package that shows them, where their readers look.

Usage: description_test.py WINDOWS.zip STORE.msix LINUX.deb WEB.zip WINGET_DIR SHORTCUT.lnk
SHORTCUT.lnk is the Start-menu shortcut the setup installed (setup_test.py
keeps a copy of it). Each place is one check: the one line in the zip's
LEGGIMI.txt, the MSIX tile, the setup's shortcut, the .deb's Description,
desktop entry, AppStream summary and manual page, the web app's manifest and
page, winget's two locales; the long description, as one paragraph however
each format breaks its lines, in LEGGIMI.txt, the .deb's long Description, the
AppStream description and winget's two locales.
"""
import glob
import gzip
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "packaging"))
from checks import check, failures  # noqa: E402
import description  # noqa: E402
import publisher_test  # noqa: E402
import setup_test  # noqa: E402

APPX = "{http://schemas.microsoft.com/appx/manifest/uap/windows10}"


def winget_field(folder, locale, field):
    for path in glob.glob(os.path.join(folder, "*.locale.%s.yaml" % locale)):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith(field + ": "):
                    return line[len(field) + 2:].strip().strip("'").replace("''", "'")
    return None


def main():
    zip_file, msix, deb, web_zip, winget, link = sys.argv[1:7]
    texts = description.texts()
    line, line_en = texts["ESTRAZIA_SUMMARY"], texts["ESTRAZIA_SUMMARY_EN"]
    inline, inline_en = texts["ESTRAZIA_SUMMARY_INLINE"], texts["ESTRAZIA_SUMMARY_EN_INLINE"]
    paragraph, paragraph_en = texts["ESTRAZIA_DESCRIPTION"], texts["ESTRAZIA_DESCRIPTION_EN"]

    readme = zipfile.ZipFile(zip_file).read("LEGGIMI.txt").decode("utf-8-sig")
    tile = ElementTree.fromstring(zipfile.ZipFile(msix).read("AppxManifest.xml")).find(".//%sVisualElements" % APPX)
    control = subprocess.run(["dpkg-deb", "-f", deb, "Description"], capture_output=True, text=True,
                             check=True).stdout
    members = publisher_test.deb_members(deb)
    desktop = next((data.decode() for name, data in members.items() if name.endswith(".desktop")), "")
    metainfo = next((data for name, data in members.items() if name.endswith(".metainfo.xml")), b"<none/>")
    component = ElementTree.fromstring(metainfo)
    first_paragraph = component.find("description/p")
    manual = gzip.decompress(members.get("fsys:usr/share/man/man6/estrazia.6.gz", gzip.compress(b""))).decode()
    site = zipfile.ZipFile(web_zip)
    page = site.read("index.html").decode()
    manifest = json.loads(site.read("manifest.webmanifest"))
    shortcut_description = setup_test.shortcut(link)[3]
    in_text = lambda text: " ".join(text.split())  # wrapped lines read as one

    for place, holds in (
            ("the zip's LEGGIMI.txt", "Estrazia suggerisce %s con" % inline in in_text(readme)),
            ("the MSIX tile's Description", tile is not None and tile.get("Description") == line),
            ("the setup's Start-menu shortcut", shortcut_description == line),
            ("the .deb's Description", control.split("\n")[0].strip() == line),
            ("the desktop entry's Comment", "Comment=" + line in desktop.splitlines()
             and "Comment[it]=" + line in desktop.splitlines()),
            ("the AppStream summary", (component.findtext("summary") or "").strip() == line),
            ("the manual page's NAME", "estrazia \\- " + inline_en in manual.splitlines()),
            ("the web app manifest", manifest.get("description", "").startswith("Suggerisce %s con" % inline)),
            ("the page's meta description", 'content="Estrazia suggerisce %s con' % inline in page),
            ("winget's Italian ShortDescription", winget_field(winget, "it-IT", "ShortDescription") == line),
            ("winget's English ShortDescription", winget_field(winget, "en-US", "ShortDescription") == line_en)):
        check(holds, "%s says the one line of cmake/description.cmake" % place)

    for place, holds in (
            ("the zip's LEGGIMI.txt", paragraph in in_text(readme)),
            ("the .deb's long Description", in_text(control.split("\n", 1)[-1]) == paragraph),
            ("the AppStream description's first paragraph",
             first_paragraph is not None and in_text("".join(first_paragraph.itertext())) == paragraph),
            ("winget's Italian Description", winget_field(winget, "it-IT", "Description") == paragraph),
            ("winget's English Description", winget_field(winget, "en-US", "Description") == paragraph_en)):
        check(holds, "%s says the long description of cmake/description.cmake" % place)
    if failures:
        sys.exit("description check failed: %d of its checks" % len(failures))


if __name__ == "__main__":
    main()
