"""winget's manifests, read as YAML and held against the rules of schema 1.12.0
for the fields they use, against the setup they describe and the profile.

Usage: winget_test.py WINGET_DIR SETUP.exe VERSION
The profile is the one PUBLISHER names (tests/support/publisher_profile.py).
Checks, each one reported:
  - the files are ID.yaml, ID.locale.it-IT.yaml, ID.locale.en-US.yaml and
    ID.installer.yaml, each opening with its schema line;
  - each holds its type's required fields and no field the table below does not
    know, every value within its rule (pattern, length, choices); a YAML reader
    takes every value as text, never as a date or a number;
  - the identifier, version, licence, publisher and homepage are the profile's;
  - the installer is this setup: its address is the download folder and the
    setup's name, its SHA-256 the setup's; per user, x64, nullsoft; the product
    code and uninstall entry are those packaging/windows/estrazia.nsi writes;
  - the release date is the day of SOURCE_DATE_EPOCH.
Needs Debian's python3 (python3-yaml).
"""
import datetime
import hashlib
import os
import re
import sys
import time

import yaml

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import publisher_profile  # noqa: E402
from checks import check, failures  # noqa: E402

VERSION = "1.12.0"
LOCALE = r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$"
URL = r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$"
NUMBER = r"(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"


def text(minimum=1, maximum=None, pattern=None, choices=None, date=False):
    return {"min": minimum, "max": maximum, "pattern": pattern, "choices": choices, "date": date}


# The schema's rules for every field the manifests may use: (min, max length, pattern, choices).
FIELDS = {
    "PackageIdentifier": text(maximum=128, pattern=r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}'
                                                   r'(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$'),
    "PackageVersion": text(maximum=128, pattern=r'^[^\\/:\*\?"<>\|\x01-\x1f]+$'),
    "DefaultLocale": text(maximum=20, pattern=LOCALE),
    "PackageLocale": text(maximum=20, pattern=LOCALE),
    "InstallerLocale": text(maximum=20, pattern=LOCALE),
    "ManifestVersion": text(pattern=r"^%s(\.%s){2}$" % (NUMBER, NUMBER)),
    "ManifestType": text(choices=["version", "defaultLocale", "locale", "installer"]),
    "Publisher": text(2, 256),
    "PublisherUrl": text(maximum=2048, pattern=URL),
    "PackageName": text(2, 256),
    "PackageUrl": text(maximum=2048, pattern=URL),
    "License": text(3, 512),
    "Copyright": text(3, 512),
    "ShortDescription": text(3, 256),
    "Description": text(3, 10000),
    "Tags": text(1, 40),
    "InstallerType": text(choices=["msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa",
                                   "portable", "font"]),
    "Scope": text(choices=["user", "machine"]),
    "UpgradeBehavior": text(choices=["install", "uninstallPrevious", "deny"]),
    "ProductCode": text(1, 255),
    "ReleaseDate": text(date=True),
    "Architecture": text(choices=["x86", "x64", "arm", "arm64", "neutral"]),
    "InstallerUrl": text(maximum=2048, pattern=URL),
    "InstallerSha256": text(pattern=r"^[A-Fa-f0-9]{64}$"),
    "DisplayName": text(1, 256),
    "DisplayVersion": text(1, 128),
}
LISTS = {"Tags": 16, "AppsAndFeaturesEntries": 128, "Installers": 1024}
REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName", "License",
                      "ShortDescription", "ManifestType", "ManifestVersion"],
    "locale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "ManifestType", "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
}
REQUIRED_IN_INSTALLER = ["Architecture", "InstallerUrl", "InstallerSha256"]


def breaks(name, value):
    """Why <value> breaks the rule of the field <name>, or None."""
    rule = FIELDS.get(name)
    if rule is None:
        return "a field the table does not know"
    if not isinstance(value, str):
        return "not text: %r" % (value,)
    if len(value) < rule["min"] or (rule["max"] and len(value) > rule["max"]):
        return "%d characters long, outside %d to %s" % (len(value), rule["min"], rule["max"])
    if rule["pattern"] and not re.search(rule["pattern"], value):
        return "%r does not match %s" % (value, rule["pattern"])
    if rule["choices"] and value not in rule["choices"]:
        return "%r is none of %s" % (value, rule["choices"])
    if rule["date"]:
        try:
            datetime.date.fromisoformat(value)
        except ValueError:
            return "%r is no date" % value
    return None


def rule_breaks(fields, path=""):
    """Every break of a rule in a manifest's fields, mappings and lists included."""
    found = []
    for name, value in fields.items():
        where = path + name
        if name in LISTS:
            if not isinstance(value, list) or not value or len(value) > LISTS[name]:
                found.append("%s: not a list of 1 to %d items" % (where, LISTS[name]))
                continue
            for index, item in enumerate(value):
                if isinstance(item, dict):
                    if name == "Installers":
                        found += ["%s[%d].%s: missing" % (where, index, key)
                                  for key in REQUIRED_IN_INSTALLER if key not in item]
                    found += rule_breaks(item, "%s[%d]." % (where, index))
                elif breaks(name, item):
                    found.append("%s[%d]: %s" % (where, index, breaks(name, item)))
            if name == "Tags" and len(set(value)) != len(value):
                found.append("%s: not unique" % where)
        elif breaks(name, value):
            found.append("%s: %s" % (where, breaks(name, value)))
    return found


def only_text(value):
    """Whether a YAML reader that types its values finds nothing but text, lists and mappings."""
    if isinstance(value, dict):
        return all(only_text(v) for v in value.values())
    if isinstance(value, list):
        return all(only_text(v) for v in value)
    return isinstance(value, str)


def setup_script_writes():
    """The uninstall key's name and the values the setup's script writes under it."""
    with open(os.path.join(publisher_profile.ROOT, "packaging", "windows", "estrazia.nsi"), encoding="utf-8") as f:
        script = f.read()
    key = re.search(r'!define UNINSTALL_KEY "[^"]*\\([^"\\]+)"', script).group(1)
    values = dict(re.findall(r'WriteRegStr HKCU "\$\{UNINSTALL_KEY\}" "(\w+)" "([^"]*)"', script))
    return key, values


# Values the rules must refuse, so that a rule that lets everything through shows.
REFUSED = [("PackageIdentifier", "Estrazia"), ("PackageIdentifier", "Giochi Esempio.Estrazia"),
           ("PackageVersion", "1.0/0"), ("PackageLocale", "italiano"), ("ManifestVersion", "1.12"),
           ("License", "MI"), ("ShortDescription", "x" * 257), ("PublisherUrl", "www.esempio.it"),
           ("InstallerSha256", "1C709F43"), ("ReleaseDate", "2026-13-01"), ("Scope", "everyone"),
           ("ReleaseDate", datetime.date(2026, 12, 14)), ("PackageVersion", 1.0), ("Tags", ["lotto", "lotto"]),
           ("Installers", [{"Architecture": "x64"}]), ("Moniker", "estrazia")]


def main():
    folder, setup, version = sys.argv[1:4]
    let_through = [(name, value) for name, value in REFUSED if not rule_breaks({name: value})]
    check(not let_through, "the rules refuse each of %d values that break them%s" % (
        len(REFUSED), ": not %s" % let_through if let_through else ""))
    profile = publisher_profile.fields()
    package_id = profile["ESTRAZIA_WINGET_ID"]
    kinds = {package_id + ".yaml": "version", package_id + ".locale.it-IT.yaml": "defaultLocale",
             package_id + ".locale.en-US.yaml": "locale", package_id + ".installer.yaml": "installer"}
    check(sorted(os.listdir(folder)) == sorted(kinds), "the manifests are %s" % sorted(os.listdir(folder)))
    manifests = {}
    for file_name, kind in kinds.items():
        path = os.path.join(folder, file_name)
        if not check(os.path.isfile(path), "%s is there" % file_name):
            continue
        with open(path, encoding="utf-8") as f:
            raw = f.read()
        schema_line = "# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.%s.schema.json" % (
            kind, VERSION)
        check(raw.split("\n", 1)[0] == schema_line, "%s opens with %s" % (file_name, schema_line))
        fields = yaml.load(raw, Loader=yaml.BaseLoader)
        check(only_text(yaml.safe_load(raw)), "%s: a typing YAML reader takes every value as text" % file_name)
        missing = [name for name in REQUIRED[kind] if name not in fields]
        check(not missing, "%s holds the fields %s requires%s" % (file_name, kind, ": lacks %s" % missing
                                                                 if missing else ""))
        found = rule_breaks(fields)
        check(not found, "%s: every field within its rule%s" % (file_name, "".join("\n  " + f for f in found)))
        check(fields.get("ManifestType") == kind and fields.get("ManifestVersion") == VERSION
              and fields.get("PackageIdentifier") == package_id and fields.get("PackageVersion") == version,
              "%s: %s manifest %s of %s %s" % (file_name, fields.get("ManifestType"), fields.get("ManifestVersion"),
                                              fields.get("PackageIdentifier"), fields.get("PackageVersion")))
        manifests[kind] = fields

    default = manifests.get("defaultLocale", {})
    check(manifests.get("version", {}).get("DefaultLocale") == "it-IT" == default.get("PackageLocale"),
          "the default locale is it-IT")
    for field, wanted in (("Publisher", profile["ESTRAZIA_PUBLISHER_NAME"]),
                          ("PublisherUrl", profile["ESTRAZIA_HOMEPAGE_URL"]),
                          ("License", profile["ESTRAZIA_LICENSE"]), ("PackageName", "Estrazia")):
        check(default.get(field) == wanted, "the default locale's %s is %r" % (field, default.get(field)))
    check(manifests.get("locale", {}).get("PackageLocale") == "en-US", "the other locale is en-US")

    installer = manifests.get("installer", {})
    entries = installer.get("Installers") or [{}]
    with open(setup, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    url = profile["ESTRAZIA_DOWNLOAD_URL"] + os.path.basename(setup)
    check(len(entries) == 1 and entries[0].get("InstallerUrl") == url, "the setup is downloaded from %s"
          % entries[0].get("InstallerUrl"))
    check(entries[0].get("InstallerSha256", "").lower() == digest, "the installer's SHA-256 is the setup's, %s"
          % digest)
    check(entries[0].get("Architecture") == "x64" and installer.get("InstallerType") == "nullsoft"
          and installer.get("Scope") == "user" and installer.get("UpgradeBehavior") == "install",
          "a nullsoft setup for x64, installed per user, upgraded by installing over")
    key, written = setup_script_writes()
    name = profile["ESTRAZIA_PUBLISHER_NAME"]
    wanted_entry = {"DisplayName": written["DisplayName"], "Publisher": name,
                    "DisplayVersion": version, "ProductCode": key}
    check(installer.get("ProductCode") == key and installer.get("AppsAndFeaturesEntries") == [wanted_entry]
          and written["Publisher"] == "${ESTRAZIA_PUBLISHER_NAME}" and written["DisplayVersion"] == "${VERSION}",
          "the product code is the setup's uninstall key %r, and its entry what the setup writes there: %r"
          % (key, installer.get("AppsAndFeaturesEntries")))
    day = time.strftime("%Y-%m-%d", time.gmtime(int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))))
    check(installer.get("ReleaseDate") == day, "the release date is %s" % installer.get("ReleaseDate"))
    if failures:
        sys.exit("winget check failed: %d of its checks" % len(failures))


if __name__ == "__main__":
    main()
