#!/usr/bin/env bash
# The web zip, estrazia-VERSION-web.zip: the browser build's site (make
# web-site, build/web/site) ready for any static host, every file at the top
# of the archive, in name order, stamped with SOURCE_DATE_EPOCH.
# This folder holds only this script: the site's own files are the browser
# build's, platform/web/site/, put together by platform/web/CMakeLists.txt.
# Read back by tests/packaging/check-packages.sh, against build/web/site.
# Usage: packaging/web/pack.sh VERSION DIST   (from the top of the tree)
set -euo pipefail
version=$1
dist=$2
source packaging/names.sh
python3 - build/web/site "$dist/$web_file" <<'PY'
import os, sys, time, zipfile
site, target = sys.argv[1:]
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
    for name in sorted(os.listdir(site)):
        entry = zipfile.ZipInfo(name, stamp)
        entry.external_attr = 0o644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(site, name), "rb") as source:
            archive.writestr(entry, source.read())
PY
