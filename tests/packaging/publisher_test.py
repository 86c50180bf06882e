"""The publisher's profile, read back from each package where its readers look.

Usage: publisher_test.py WINDOWS.zip SETUP.exe STORE.msix LINUX.deb WEB.zip
The profile is the one PUBLISHER names (tests/support/publisher_profile.py).
Checks, each one reported:
  - estrazia.exe's and the setup's version resources: CompanyName is the
    publisher's name, LegalCopyright "© YEAR name" with the year of
    SOURCE_DATE_EPOCH (the last commit's, as package.sh sets it);
  - the .deb's control fields: Maintainer "name <e-mail>" and Homepage;
  - the .deb's files: the desktop entry, menu icons and AppStream metainfo are
    named after the application id; the metainfo names the id, the publisher
    as developer, the homepage, the donation page, the contact, the screenshot
    (or none), and launches the desktop entry, whose icon is the id;
  - the .deb's copyright file (Debian's machine-readable format) names the
    publisher, the homepage, the year and the profile's licence in Debian's
    name for it, with its text or a pointer to Debian's copy; the metainfo's
    project licence is its SPDX id; dpkg-parsechangelog reads the changelog
    as this version by the publisher at SOURCE_DATE_EPOCH;
  - the web app manifest's id is the application id;
  - with a profile that replaces every placeholder: no byte of any package, nor
    of a file inside one (winget's manifests beside the setup included), holds
    a placeholder: example.org, org.example, Example.Estrazia or CN=Example Publisher.
The uninstall entry is read under Wine by setup_test.py.
"""
import gzip
import io
import json
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import time
import xml.etree.ElementTree as ElementTree
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pe  # noqa: E402
from checks import check, failures  # noqa: E402
import publisher_profile  # noqa: E402

PLACEHOLDERS = (b"example.org", b"org.example", b"Example.Estrazia", b"CN=Example Publisher")


def version_strings(program_bytes):
    with tempfile.NamedTemporaryFile(suffix=".exe") as f:
        f.write(program_bytes)
        f.flush()
        return pe.PeFile(f.name).version_strings()


def deb_members(deb):
    """Name -> bytes of every file in the .deb's data and control archives."""
    members = {}
    for part in ("--fsys-tarfile", "--ctrl-tarfile"):
        data = subprocess.run(["dpkg-deb", part, deb], capture_output=True, check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(data)) as archive:
            for member in archive.getmembers():
                if member.isfile():
                    members[part[2:6] + ":" + member.name.lstrip("./")] = archive.extractfile(member).read()
    return members


def setup_contents(setup):
    """The files packed inside the setup, as 7-Zip unpacks an NSIS setup."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["7z", "x", "-y", "-o" + folder, setup], capture_output=True, check=True)
        contents = {}
        for top, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(top, name)
                with open(path, "rb") as f:
                    contents[os.path.relpath(path, folder)] = f.read()
        return contents


# Debian's short name of each licence a profile may give, and the file of
# /usr/share/common-licenses its paragraph must point at, if any.
DEBIAN_LICENCES = {
    "Proprietary": ("proprietary", None), "MIT": ("Expat", None), "BSD-3-Clause": ("BSD-3-clause", None),
    "Apache-2.0": ("Apache-2.0", "Apache-2.0"), "MPL-2.0": ("MPL-2.0", "MPL-2.0"),
    "GPL-2.0-or-later": ("GPL-2+", "GPL-2"), "GPL-3.0-only": ("GPL-3", "GPL-3"),
    "GPL-3.0-or-later": ("GPL-3+", "GPL-3"),
}


def paragraphs(text):
    """A Debian control-style file as a list of {field: value} paragraphs."""
    found = []
    for block in text.strip("\n").split("\n\n"):
        fields, name = {}, None
        for line in block.split("\n"):
            if line.startswith(" ") and name:
                fields[name] += "\n" + line
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        found.append(fields)
    return found


def check_copyright_file(text, profile, year):
    """The machine-readable copyright file: who, where from, and under which licence."""
    name = profile["ESTRAZIA_PUBLISHER_NAME"]
    short_name, common_file = DEBIAN_LICENCES[profile["ESTRAZIA_LICENSE"]]
    found = paragraphs(text) if text else [{}]
    header = found[0]
    check(header.get("Format") == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
          and header.get("Upstream-Name") == "Estrazia" and header.get("Source") == profile["ESTRAZIA_HOMEPAGE_URL"]
          and header.get("Upstream-Contact") == "%s <%s>" % (name, profile["ESTRAZIA_PUBLISHER_EMAIL"]),
          "the copyright file names %r from %r by %r" % (header.get("Upstream-Name"), header.get("Source"),
                                                          header.get("Upstream-Contact")))
    files = [p for p in found if p.get("Files") == "*"]
    check(len(files) == 1 and files[0].get("Copyright") == "%d %s" % (year, name)
          and files[0].get("License") == short_name,
          "the copyright file's Files: * paragraph says Copyright: %r, License: %r"
          % tuple(files[0].get(f) for f in ("Copyright", "License")) if files else "the copyright file has Files: *")
    texts = [p["License"] for p in found if "Files" not in p and "Format" not in p and "License" in p]
    text_lines = texts[0].split("\n")[1:] if len(texts) == 1 else []
    check(len(texts) == 1 and texts[0].split("\n")[0] == short_name and len(text_lines) >= 3
          and all(line.startswith(" ") and line.strip() for line in text_lines),
          "the copyright file states the licence %s in a paragraph of its own, of %d lines"
          % (short_name, len(text_lines)))
    if common_file:
        pointer = "/usr/share/common-licenses/" + common_file
        check(pointer in texts[0] and os.path.isfile(pointer), "the licence's paragraph points at %s" % pointer)


def check_changelog(compressed, profile):
    """The changelog as Debian's own parser reads it: this version, the publisher, the commit's time."""
    with tempfile.NamedTemporaryFile(suffix=".changelog") as f:
        f.write(gzip.decompress(compressed) if compressed else b"")
        f.flush()
        parsed = subprocess.run(["dpkg-parsechangelog", "-l", f.name], capture_output=True, text=True)
    entry = paragraphs(parsed.stdout)[0] if parsed.returncode == 0 else {}
    with open(os.path.join(publisher_profile.ROOT, "CMakeLists.txt")) as f:
        version = re.search(r"^project\(estrazia VERSION ([0-9.]+)", f.read(), re.M).group(1)
    maintainer = "%s <%s>" % (profile["ESTRAZIA_PUBLISHER_NAME"], profile["ESTRAZIA_PUBLISHER_EMAIL"])
    wanted_time = os.environ.get("SOURCE_DATE_EPOCH")
    check(entry.get("Source") == "estrazia" and entry.get("Version") == version
          and entry.get("Maintainer") == maintainer and (not wanted_time or entry.get("Timestamp") == wanted_time),
          "dpkg-parsechangelog reads %s %s by %s at %s%s" % (entry.get("Source"), entry.get("Version"),
                                                             entry.get("Maintainer"), entry.get("Timestamp"),
                                                             " " + parsed.stderr.strip() if parsed.stderr else ""))


def main():
    zip_file, setup, msix, deb, web_zip = sys.argv[1:6]
    profile = publisher_profile.fields()
    name = profile["ESTRAZIA_PUBLISHER_NAME"]
    app_id = profile["ESTRAZIA_APP_ID"]
    year = time.gmtime(int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))).tm_year
    copyright_line = "© %d %s" % (year, name)

    archive = zipfile.ZipFile(zip_file)
    with open(setup, "rb") as f:
        setup_bytes = f.read()
    for label, program in (("estrazia.exe", archive.read("estrazia.exe")), ("the setup", setup_bytes)):
        strings = version_strings(program)
        check(strings.get("CompanyName") == name, "%s's CompanyName is %r" % (label, strings.get("CompanyName")))
        check(strings.get("LegalCopyright") == copyright_line,
              "%s's LegalCopyright is %r (wanted %r)" % (label, strings.get("LegalCopyright"), copyright_line))
        check(strings.get("ProductName") == "Estrazia", "%s's ProductName is %r" % (label, strings.get("ProductName")))

    field = lambda key: subprocess.run(["dpkg-deb", "-f", deb, key], capture_output=True, text=True,
                                       check=True).stdout.strip()
    maintainer = "%s <%s>" % (name, profile["ESTRAZIA_PUBLISHER_EMAIL"])
    check(field("Maintainer") == maintainer, "the .deb's Maintainer is %r" % field("Maintainer"))
    check(field("Homepage") == profile["ESTRAZIA_HOMEPAGE_URL"], "the .deb's Homepage is %r" % field("Homepage"))
    check(field("Package") == "estrazia", "the .deb is still the package estrazia")

    members = deb_members(deb)
    desktop = "fsys:usr/share/applications/%s.desktop" % app_id
    metainfo = "fsys:usr/share/metainfo/%s.metainfo.xml" % app_id
    icons = sorted(key for key in members if key.startswith("fsys:usr/share/icons/hicolor/"))
    check(desktop in members, "the desktop entry is %s" % desktop[5:])
    check(icons and all(key.endswith(("/apps/%s.png" % app_id, "/apps/%s.svg" % app_id)) for key in icons),
          "the menu icons are named after the id: %s" % [key[5:] for key in icons])
    if desktop in members:
        lines = members[desktop].decode().splitlines()
        check("Icon=" + app_id in lines and "Name=Estrazia" in lines, "the desktop entry shows Estrazia with icon %s"
              % app_id)
    if metainfo in members:
        root = ElementTree.fromstring(members[metainfo])
        text = lambda path: (root.findtext(path) or "").strip()
        urls = {url.get("type"): url.text for url in root.findall("url")}
        screenshot = text("screenshots/screenshot/image")
        for label, found, wanted in (
                ("id", text("id"), app_id),
                ("name", text("name"), "Estrazia"),
                ("developer", text("developer/name"), name),
                ("homepage", urls.get("homepage"), profile["ESTRAZIA_HOMEPAGE_URL"]),
                ("donation page", urls.get("donation"), profile["ESTRAZIA_DONATION_URL"]),
                ("update contact", text("update_contact"), profile["ESTRAZIA_PUBLISHER_EMAIL"]),
                ("launchable", text("launchable"), app_id + ".desktop"),
                ("screenshot", screenshot, profile["ESTRAZIA_SCREENSHOT_URL"])):
            check(found == wanted, "the metainfo's %s is %r" % (label, found))
    else:
        check(False, "the .deb holds the metainfo %s" % metainfo[5:])

    licence = profile["ESTRAZIA_LICENSE"]
    if metainfo in members:
        found = ElementTree.fromstring(members[metainfo]).findtext("project_license")
        wanted = "LicenseRef-proprietary" if licence == "Proprietary" else licence
        check(found == wanted, "the metainfo's project licence is %r" % found)
    check_copyright_file(members.get("fsys:usr/share/doc/estrazia/copyright", b"").decode(), profile, year)
    check_changelog(members.get("fsys:usr/share/doc/estrazia/changelog.gz", b""), profile)

    site = zipfile.ZipFile(web_zip)
    manifest = json.loads(site.read("manifest.webmanifest"))
    check(manifest.get("id") == app_id, "the web app manifest's id is %r" % manifest.get("id"))

    placeholders_left = any(any(p.decode() in value for p in PLACEHOLDERS) for value in profile.values())
    if not placeholders_left:
        packed = {"the zip": open(zip_file, "rb").read(), "the setup": setup_bytes, "the .deb": open(deb, "rb").read(),
                  "the web zip": open(web_zip, "rb").read(), "the MSIX": open(msix, "rb").read()}
        packed.update({"zip:" + n: archive.read(n) for n in archive.namelist()})
        unpacked = setup_contents(setup)
        check(unpacked.get("estrazia.exe") == archive.read("estrazia.exe"), "the setup unpacks to the zip's program")
        packed.update({"setup:" + n: data for n, data in unpacked.items()})
        packed.update({"deb:" + n: data for n, data in members.items()})
        packed.update({"web:" + n: site.read(n) for n in site.namelist()})
        store = zipfile.ZipFile(msix)
        packed.update({"msix:" + n: store.read(n) for n in store.namelist()})
        winget = os.path.join(os.path.dirname(setup), "winget")
        for name in os.listdir(winget):
            with open(os.path.join(winget, name), "rb") as f:
                packed["winget:" + name] = f.read()
        # Texts in Windows programs are UTF-16: look for both spellings.
        needles = [p for p in PLACEHOLDERS] + [p.decode().encode("utf-16-le") for p in PLACEHOLDERS]
        holding = sorted(label for label, data in packed.items() if any(n in data for n in needles))
        check(not holding, "no placeholder in the packages, nor in the %d files inside them%s"
              % (len(packed) - 5, ": " + ", ".join(holding) if holding else ""))
    if failures:
        sys.exit("publisher check failed: %d of its checks" % len(failures))


if __name__ == "__main__":
    main()
