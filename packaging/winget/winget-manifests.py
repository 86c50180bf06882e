#!/usr/bin/env python3
"""Writes the setup's manifests for winget's community repository.

Usage: SOURCE_DATE_EPOCH=... winget-manifests.py CMAKE_CACHE SETUP.exe VERSION OUTPUT_DIR
CMAKE_CACHE is the Windows build's CMakeCache.txt, whose publisher profile the
manifests carry. OUTPUT_DIR receives, named after winget's PackageIdentifier:
  ID.yaml                  the version manifest;
  ID.locale.it-IT.yaml     the default locale, Italian, as the program speaks;
  ID.locale.en-US.yaml     an English locale, for searches in English;
  ID.installer.yaml        the setup: where it is downloaded from, its SHA-256,
                           how it installs, and the uninstall entry it writes.
Schema 1.12.0, the newest the community repository takes. Every value is
quoted, so that no YAML reader takes a version, a date or a hash for a number.
"""
import hashlib
import os
import sys
import time

MANIFEST_VERSION = "1.12.0"
SCHEMA = "https://aka.ms/winget-manifest.%s." + MANIFEST_VERSION + ".schema.json"
# The setup's own uninstall key, which names the program whoever publishes it.
PRODUCT_CODE = "Estrazia"

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import description  # noqa: E402

TEXTS = description.texts()
# Each locale's one line, its paragraph (on one line: winget shows it as it flows) and its search tags.
DESCRIPTIONS = {
    "it-IT": (TEXTS["ESTRAZIA_SUMMARY"], TEXTS["ESTRAZIA_DESCRIPTION"],
              ["lotto", "numeri", "estrazione", "ruota", "roma"]),
    "en-US": (TEXTS["ESTRAZIA_SUMMARY_EN"], TEXTS["ESTRAZIA_DESCRIPTION_EN"],
              ["lotto", "lottery", "numbers", "italy", "draw"]),
}


def cached(cache_path):
    """The cache's STRING entries, name to value."""
    values = {}
    with open(cache_path, encoding="utf-8") as cache:
        for line in cache:
            name, marker, value = line.rstrip("\n").partition(":STRING=")
            if marker:
                values[name] = value
    return values


def quoted(value):
    return "'" + value.replace("'", "''") + "'"


def document(kind, fields):
    """A manifest's text: its schema line, then its fields; a list of strings or
    of mappings is written as a block sequence."""
    lines = ["# yaml-language-server: $schema=" + SCHEMA % kind, ""]
    for name, value in fields:
        if isinstance(value, str):
            lines.append("%s: %s" % (name, quoted(value)))
            continue
        lines.append(name + ":")
        for item in value:
            if isinstance(item, str):
                lines.append("- " + quoted(item))
            else:
                for index, (key, text) in enumerate(item):
                    lines.append(("- " if index == 0 else "  ") + "%s: %s" % (key, quoted(text)))
    return "\n".join(lines) + "\n"


def manifests(profile, setup_name, setup_sha256, version, epoch):
    """File name to text of each manifest."""
    package_id = profile["ESTRAZIA_WINGET_ID"]
    name = profile["ESTRAZIA_PUBLISHER_NAME"]
    head = [("PackageIdentifier", package_id), ("PackageVersion", version)]
    tail = [("ManifestVersion", MANIFEST_VERSION)]
    short, long, tags = DESCRIPTIONS["it-IT"]
    files = {
        package_id + ".yaml": document("version", head + [
            ("DefaultLocale", "it-IT"), ("ManifestType", "version")] + tail),
        package_id + ".locale.it-IT.yaml": document("defaultLocale", head + [
            ("PackageLocale", "it-IT"),
            ("Publisher", name),
            ("PublisherUrl", profile["ESTRAZIA_HOMEPAGE_URL"]),
            ("PackageName", "Estrazia"),
            ("PackageUrl", profile["ESTRAZIA_HOMEPAGE_URL"]),
            ("License", profile["ESTRAZIA_LICENSE"]),
            ("Copyright", "© %d %s" % (time.gmtime(epoch).tm_year, name)),
            ("ShortDescription", short),
            ("Description", long),
            ("Tags", tags),
            ("ManifestType", "defaultLocale")] + tail),
        package_id + ".installer.yaml": document("installer", head + [
            ("InstallerLocale", "it-IT"),
            ("InstallerType", "nullsoft"),
            ("Scope", "user"),
            ("UpgradeBehavior", "install"),
            ("ProductCode", PRODUCT_CODE),
            ("ReleaseDate", time.strftime("%Y-%m-%d", time.gmtime(epoch))),
            ("AppsAndFeaturesEntries", [[("DisplayName", "Estrazia"), ("Publisher", name),
                                         ("DisplayVersion", version), ("ProductCode", PRODUCT_CODE)]]),
            ("Installers", [[("Architecture", "x64"),
                             ("InstallerUrl", profile["ESTRAZIA_DOWNLOAD_URL"] + setup_name),
                             ("InstallerSha256", setup_sha256)]]),
            ("ManifestType", "installer")] + tail),
    }
    short, long, tags = DESCRIPTIONS["en-US"]
    files[package_id + ".locale.en-US.yaml"] = document("locale", head + [
        ("PackageLocale", "en-US"), ("ShortDescription", short), ("Description", long), ("Tags", tags),
        ("ManifestType", "locale")] + tail)
    return files


def main(argv):
    if len(argv) != 5:
        sys.stderr.write("usage: SOURCE_DATE_EPOCH=... winget-manifests.py CMAKE_CACHE SETUP.exe VERSION OUTPUT_DIR\n")
        return 2
    cache_path, setup, version, output = argv[1:]
    with open(setup, "rb") as f:
        setup_sha256 = hashlib.sha256(f.read()).hexdigest().upper()
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))
    os.makedirs(output, exist_ok=True)
    for file_name, text in manifests(cached(cache_path), os.path.basename(setup), setup_sha256, version,
                                     epoch).items():
        with open(os.path.join(output, file_name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
