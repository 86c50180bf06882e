#!/usr/bin/env python3
"""Writes the site's service worker, sw.js, from its template.

The worker's cache is named after a hash of every file of the site and of the
template itself, and it lists every file to keep: a change to any of them makes
a new worker byte for byte, which the browser installs in place of the old one.
The site's files are the ones the build declares in LIST, one name a line, so
whatever else lies in the folder (an older build's file) is neither kept nor
hashed. The order and the bytes depend only on the files, so builds stay
reproducible.
Usage: python3 platform/web/offline_cache.py SITE_DIR TEMPLATE LIST
"""
import hashlib
import json
import os
import sys

WORKER = "sw.js"


def site_files(site, listing):
    """The declared files, sorted, each one that is there; a name missing from the folder stops the build."""
    with open(listing, encoding="utf-8") as file:
        names = sorted({line.strip() for line in file if line.strip()})
    for name in names:
        if name == WORKER or name.startswith("/") or ".." in name.split("/"):
            raise ValueError(f"{listing} names {name!r}, which is no file of the site to keep")
        if not os.path.isfile(os.path.join(site, name)):
            raise ValueError(f"{listing} names {name}, which {site} lacks")
    return names


def fill(template, cache, files):
    lines = template.split("\n")
    wanted = {
        "const CACHE = ": f"const CACHE = {json.dumps(cache)};",
        "const FILES = ": f"const FILES = {json.dumps(files)};",
    }
    for start, line in wanted.items():
        places = [i for i, text in enumerate(lines) if text.startswith(start)]
        if len(places) != 1:
            raise ValueError(f"the template needs exactly one line starting '{start}'")
        lines[places[0]] = line
    return "\n".join(lines)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: offline_cache.py SITE_DIR TEMPLATE LIST\n")
        return 2
    site, template_path, listing = argv[1:4]
    with open(template_path, encoding="utf-8") as file:
        template = file.read()
    files = site_files(site, listing)
    digest = hashlib.sha256()
    digest.update(template.encode("utf-8"))
    for path in files:
        with open(os.path.join(site, path), "rb") as file:
            content = file.read()
        # Name and length first, so no two different sites give the same stream.
        digest.update(f"\0{path}\0{len(content)}\0".encode("utf-8"))
        digest.update(content)
    worker = fill(template, "estrazia-" + digest.hexdigest()[:16], files)
    with open(os.path.join(site, WORKER), "w", encoding="utf-8", newline="\n") as file:
        file.write(worker)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (OSError, ValueError) as error:
        sys.stderr.write(f"offline_cache.py: {error}\n")
        sys.exit(1)
