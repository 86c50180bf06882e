"""The MSIX package read back byte by byte, as Windows and the Store read it,
by a reader of its own: nothing here comes from the code that packed it.

Usage: msix_test.py PACKAGE.msix WINDOWS.zip VERSION
The profile is the one PUBLISHER names (tests/support/publisher_profile.py).
Checks, each one reported:
  - the container: a classic end record whose counts, size and offset say
    0xFFFF and 0xFFFFFFFF, the ZIP64 end record and locator it points to, the
    central directory just before them in the local headers' order, no extra
    field, comment, data descriptor or byte between one file and the next;
    each file stored or deflated, its CRC and sizes right; the payload first,
    then AppxManifest.xml, AppxBlockMap.xml and [Content_Types].xml;
  - the block map: HashMethod SHA-256 as the root's last attribute; the
    payload and the manifest, no other part, each with its size, its local
    header's size, a SHA-256 of each 64 KiB of its bytes, and, when deflated,
    each block's compressed size, where the stream inflates to that block alone;
  - [Content_Types].xml: a type for every part, and the literal </Types>;
  - the manifest: the identity the profile gives, version VERSION.0 for x64, a
    full-trust desktop program with its Italian texts, logos that are in the
    package at their sizes, under 200 KB each;
  - estrazia.exe and xico.ico the same bytes as in the zip;
  - a copy signed by packaging/signing/sign-windows.sh, as a publisher who hands the
    package out signs it, with a throwaway certificate whose subject is the
    manifest's Publisher: osslsigncode verifies it, the reader above still
    takes it whole, the signature is its last part, and its certificate names
    the Publisher.
Writes the package's estrazia.exe and xico.ico into the folder in MSIX_UNPACK_TO,
if set, for the program to be started from there. Needs Debian's python3 (cryptography).
"""
import base64
import datetime
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile
import zlib

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import publisher_profile  # noqa: E402
from checks import check, failures  # noqa: E402

BLOCK = 64 * 1024
FOOTPRINT = ["AppxManifest.xml", "AppxBlockMap.xml", "[Content_Types].xml"]
SIGNATURE = "AppxSignature.p7x"
TYPES = {"AppxManifest.xml": "application/vnd.ms-appx.manifest+xml",
         "AppxBlockMap.xml": "application/vnd.ms-appx.blockmap+xml",
         SIGNATURE: "application/vnd.ms-appx.signature",
         "exe": "application/x-msdownload", "ico": "image/vnd.microsoft.icon", "png": "image/png"}
LOGOS = {"Square44x44Logo": 44, "Square150x150Logo": 150, "Logo": 50}
FOUNDATION = "{http://schemas.microsoft.com/appx/manifest/foundation/windows10}"
UAP = "{http://schemas.microsoft.com/appx/manifest/uap/windows10}"
RESCAP = "{http://schemas.microsoft.com/appx/manifest/foundation/windows10/restrictedcapabilities}"


class Broken(Exception):
    """The container cannot be read on."""


def need(condition, message):
    if not condition:
        raise Broken(message)


# --- the container ---------------------------------------------------------------------

def read_container(data):
    """Name -> entry (offset, method, crc, sizes, local header size, stored bytes, bytes), in the
    central directory's order, after checking every record the way to them."""
    need(len(data) >= 22 + 20 + 56, "the package is too short for its end records")
    end = struct.unpack_from("<4sHHHHIIH", data, len(data) - 22)
    need(end[0] == b"PK\5\6", "no end record in the last 22 bytes (a comment after it?)")
    need(end[1:] == (0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0),
         "the end record is %r, not disks 0, counts 0xFFFF, size and offset 0xFFFFFFFF, no comment" % (end[1:],))
    locator = struct.unpack_from("<4sIQI", data, len(data) - 42)
    need(locator[0] == b"PK\6\7" and locator[1] == 0 and locator[3] == 1,
         "no ZIP64 end locator just before the end record: %r" % (locator,))
    end64_at = locator[2]
    need(end64_at + 56 == len(data) - 42, "the ZIP64 end record is not 56 bytes just before the locator")
    end64 = struct.unpack_from("<4sQHHIIQQQQ", data, end64_at)
    need(end64[0] == b"PK\6\6" and end64[1] == 44 and end64[2:6] == (45, 45, 0, 0) and end64[6] == end64[7],
         "the ZIP64 end record is %r" % (end64,))
    count, directory_size, directory_at = end64[7], end64[8], end64[9]
    need(directory_at + directory_size == end64_at, "bytes between the central directory and the end records")

    entries, at, expected_offset = {}, directory_at, 0
    for _ in range(count):
        need(data[at:at + 4] == b"PK\1\2", "a central directory entry lacks its signature at %d" % at)
        (made_by, version, flags, method, _time, _date, crc, packed_size, size, name_length, extra_length,
         comment_length, disk, _internal, _external, offset) = struct.unpack_from("<HHHHHHIIIHHHHHII", data, at + 4)
        name = data[at + 46:at + 46 + name_length].decode("ascii")
        need(extra_length == 0 and comment_length == 0 and disk == 0,
             "%s: the central directory gives it an extra field, a comment or another disk" % name)
        need(version in (20, 45) and flags == 0 and method in (0, 8),
             "%s: version %d, flags %#x, method %d in the central directory" % (name, version, flags, method))
        need(offset == expected_offset, "%s: its local header is at %d, not right after the file before (%d):"
             " the directory is not in the local headers' order, or bytes lie between" % (name, offset, expected_offset))
        local = struct.unpack_from("<4sHHHHHIIIHH", data, offset)
        need(local[0] == b"PK\3\4", "%s: no local header at %d" % (name, offset))
        need(local[1:4] == (version, flags, method) and local[6:9] == (crc, packed_size, size),
             "%s: its local header %r disagrees with the central directory" % (name, local))
        need(local[10] == 0 and data[offset + 30:offset + 30 + local[9]] == name.encode(),
             "%s: its local header has another name or an extra field" % name)
        header_size = 30 + local[9] + local[10]
        packed = data[offset + header_size:offset + header_size + packed_size]
        content = zlib.decompress(packed, -15) if method == 8 else packed
        need(len(content) == size and zlib.crc32(content) == crc, "%s: its size or CRC is wrong" % name)
        entries[name] = {"method": method, "header_size": header_size, "packed": packed, "content": content}
        expected_offset = offset + header_size + packed_size
        at += 46 + name_length
    need(expected_offset == directory_at, "bytes between the last file and the central directory")
    need(at == end64_at, "the central directory holds more than its %d entries" % count)
    return entries


# --- the block map, the content types, the manifest -----------------------------------------

def check_block_map(entries, footprint):
    raw = entries["AppxBlockMap.xml"]["content"]
    root_tag = re.search(rb"<BlockMap\b[^>]*>", raw)
    check(root_tag and re.search(rb'\sHashMethod="http://www.w3.org/2001/04/xmlenc#sha256"\s*>$', root_tag.group()),
          "the block map's root names SHA-256 as HashMethod, its last attribute")
    root = ElementTree.fromstring(raw)
    namespace = "{http://schemas.microsoft.com/appx/2010/blockmap}"
    listed = [f.get("Name") for f in root.findall(namespace + "File")]
    wanted = [n.replace("/", "\\") for n in entries if n not in footprint or n == "AppxManifest.xml"]
    check(listed == wanted, "the block map lists the payload and the manifest, in the package's order: %s" % listed)
    blocks_checked = 0
    for file in root.findall(namespace + "File"):
        name = file.get("Name").replace("\\", "/")
        entry = entries.get(name)
        if not check(entry is not None, "%s of the block map is in the package" % name):
            continue
        content, blocks = entry["content"], file.findall(namespace + "Block")
        check(file.get("Size") == str(len(content)) and file.get("LfhSize") == str(entry["header_size"]),
              "%s: Size %s, LfhSize %s (%d and %d in the package)" % (name, file.get("Size"), file.get("LfhSize"),
                                                                     len(content), entry["header_size"]))
        pieces = [content[i:i + BLOCK] for i in range(0, len(content), BLOCK)]
        hashes_right = len(blocks) == len(pieces) and all(
            base64.b64decode(b.get("Hash")) == hashlib.sha256(p).digest() for b, p in zip(blocks, pieces))
        check(hashes_right, "%s: its %d blocks' SHA-256 hashes match its bytes" % (name, len(pieces)))
        blocks_checked += len(pieces)
        if entry["method"] == 0:
            check(all(b.get("Size") is None for b in blocks), "%s is stored, and its blocks carry no Size" % name)
            continue
        # Each block's compressed bytes, fed to one running inflater, give back that block alone.
        sizes = [int(b.get("Size") or -1) for b in blocks]
        inflater, at, alone = zlib.decompressobj(-15), 0, True
        for size, piece in zip(sizes, pieces):
            alone = alone and size > 0 and inflater.decompress(entry["packed"][at:at + size]) == piece
            at += size
        check(alone and len(entry["packed"]) - at in (0, 2),
              "%s is deflated a block at a time: each block's Size of bytes inflates to that block, and %d bytes"
              " end the stream" % (name, len(entry["packed"]) - at))
    return blocks_checked


def check_content_types(entries):
    raw = entries["[Content_Types].xml"]["content"]
    check(b"</Types>" in raw, "[Content_Types].xml holds the literal </Types>")
    root = ElementTree.fromstring(raw)
    namespace = "{http://schemas.openxmlformats.org/package/2006/content-types}"
    defaults = {d.get("Extension").lower(): d.get("ContentType") for d in root.findall(namespace + "Default")}
    overrides = {o.get("PartName"): o.get("ContentType") for o in root.findall(namespace + "Override")}
    for name in entries:
        if name == "[Content_Types].xml":
            continue
        found = overrides.get("/" + name, defaults.get(name.rsplit(".", 1)[-1].lower()))
        wanted = TYPES.get(name, TYPES.get(name.rsplit(".", 1)[-1].lower()))
        check(found == wanted, "%s has the content type %s" % (name, found))


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def check_manifest(entries, profile, version):
    root = ElementTree.fromstring(entries["AppxManifest.xml"]["content"])
    identity = root.find(FOUNDATION + "Identity")
    identity = identity.attrib if identity is not None else {}
    check(identity == {"Name": profile["ESTRAZIA_STORE_PACKAGE_NAME"], "Publisher": profile["ESTRAZIA_STORE_PUBLISHER"],
                       "Version": version + ".0", "ProcessorArchitecture": "x64"},
          "the manifest's identity is %r" % identity)
    properties = root.find(FOUNDATION + "Properties")
    text = lambda element, tag: (element.findtext(FOUNDATION + tag) if element is not None else None)
    check(text(properties, "DisplayName") == "Estrazia"
          and text(properties, "PublisherDisplayName") == profile["ESTRAZIA_PUBLISHER_NAME"],
          "the manifest shows Estrazia by %r" % text(properties, "PublisherDisplayName"))
    family = root.find(FOUNDATION + "Dependencies/" + FOUNDATION + "TargetDeviceFamily")
    family = family.attrib if family is not None else {}
    as_tuple = lambda v: tuple(int(p) for p in v.split("."))
    check(family.get("Name") == "Windows.Desktop" and family.get("MinVersion") == "10.0.17763.0"
          and as_tuple(family.get("MaxVersionTested", "0")) >= as_tuple("10.0.17763.0"),
          "the manifest targets %r" % family)
    languages = [r.get("Language") for r in root.iter(FOUNDATION + "Resource")]
    check(languages == ["it-IT"], "the manifest's resource language is %s" % languages)
    applications = root.findall(FOUNDATION + "Applications/" + FOUNDATION + "Application")
    application = applications[0].attrib if len(applications) == 1 else {}
    check(application.get("Executable") == "estrazia.exe"
          and application.get("EntryPoint") == "Windows.FullTrustApplication",
          "one application, estrazia.exe, started as a full-trust desktop program: %r" % application)
    visual = applications[0].find(UAP + "VisualElements") if applications else None
    visual = visual.attrib if visual is not None else {}
    check(visual.get("DisplayName") == "Estrazia" and visual.get("Description") and visual.get("BackgroundColor"),
          "the tile says %r, %r on %r" % (visual.get("DisplayName"), visual.get("Description"),
                                          visual.get("BackgroundColor")))
    capabilities = [c.get("Name") for c in root.iter(RESCAP + "Capability")]
    check(capabilities == ["runFullTrust"], "the manifest asks for %s" % capabilities)
    logos = {"Logo": text(properties, "Logo"), "Square44x44Logo": visual.get("Square44x44Logo"),
             "Square150x150Logo": visual.get("Square150x150Logo")}
    for role, path in logos.items():
        entry = entries.get((path or "").replace("\\", "/"))
        content = entry["content"] if entry else b""
        side = LOGOS[role]
        check(entry is not None and png_size(content) == (side, side) and len(content) < 200 * 1024,
              "%s %s is a %dx%d PNG in the package, %d bytes" % (role, path, side, side, len(content)))


# --- signing a copy as a publisher would ---------------------------------------------------------

def distinguished_name(text):
    """A Store publisher ("CN=..., O=...") as an X.509 name, most general attribute first."""
    from cryptography import x509
    from cryptography.x509.oid import NameOID
    oids = {"CN": NameOID.COMMON_NAME, "O": NameOID.ORGANIZATION_NAME, "OU": NameOID.ORGANIZATIONAL_UNIT_NAME,
            "L": NameOID.LOCALITY_NAME, "S": NameOID.STATE_OR_PROVINCE_NAME, "C": NameOID.COUNTRY_NAME}
    parts = re.findall(r'(\w+)=("[^"]*"|[^,]+)(?:, |$)', text)
    return x509.Name([x509.NameAttribute(oids[key], value.strip('"')) for key, value in reversed(parts)])


def as_publisher(name):
    """An X.509 name written as Windows writes a certificate's subject: most specific attribute first."""
    keys = {"2.5.4.3": "CN", "2.5.4.10": "O", "2.5.4.11": "OU", "2.5.4.7": "L", "2.5.4.8": "S", "2.5.4.6": "C"}
    written = []
    for attribute in reversed(list(name)):
        value = attribute.value
        if re.search(r'[,+=<>#;"]|^ | $', value):
            value = '"%s"' % value
        written.append("%s=%s" % (keys.get(attribute.oid.dotted_string, attribute.oid.dotted_string), value))
    return ", ".join(written)


def throwaway_certificate(folder, publisher):
    """A PKCS#12 file of a code-signing certificate for <publisher>, and its authority's certificate."""
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import rsa
    from cryptography.hazmat.primitives.serialization import pkcs12
    from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID
    start, end = datetime.datetime(2000, 1, 1), datetime.datetime(2099, 12, 31)
    ca_key, key = (rsa.generate_private_key(public_exponent=65537, key_size=2048) for _ in range(2))
    ca_name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Estrazia test authority")])
    ca = (x509.CertificateBuilder().subject_name(ca_name).issuer_name(ca_name).public_key(ca_key.public_key())
          .serial_number(1).not_valid_before(start).not_valid_after(end)
          .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
          .sign(ca_key, hashes.SHA256()))
    signer = (x509.CertificateBuilder().subject_name(distinguished_name(publisher)).issuer_name(ca_name)
              .public_key(key.public_key()).serial_number(2).not_valid_before(start).not_valid_after(end)
              .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
              .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.CODE_SIGNING]), critical=False)
              .sign(ca_key, hashes.SHA256()))
    with open(os.path.join(folder, "ca.pem"), "wb") as f:
        f.write(ca.public_bytes(serialization.Encoding.PEM))
    with open(os.path.join(folder, "signer.p12"), "wb") as f:
        f.write(pkcs12.serialize_key_and_certificates(b"publisher", key, signer, [ca],
                                                      serialization.NoEncryption()))


def check_signed_copy(package, profile, version):
    from cryptography.hazmat.primitives.serialization import pkcs7
    with tempfile.TemporaryDirectory() as folder:
        throwaway_certificate(folder, profile["ESTRAZIA_STORE_PUBLISHER"])
        signed = os.path.join(folder, "signed.msix")
        with open(package, "rb") as source, open(signed, "wb") as copy:
            copy.write(source.read())
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        # The throwaway certificate and nothing of the build's signing settings (a token's key above all).
        environment = {name: value for name, value in os.environ.items() if not name.startswith("SIGN_")}
        environment.update(SIGN_PKCS12=os.path.join(folder, "signer.p12"),
                           SOURCE_DATE_EPOCH=os.environ.get("SOURCE_DATE_EPOCH", "0"))
        signing = subprocess.run([os.path.join(root, "packaging", "signing", "sign-windows.sh"), signed], env=environment,
                                 capture_output=True, text=True)
        if not check(signing.returncode == 0, "packaging/signing/sign-windows.sh signs a copy %s" % signing.stderr.strip()):
            return
        verified = subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(folder, "ca.pem"),
                                   "-in", signed], capture_output=True, text=True)
        check(verified.returncode == 0 and "Signature verification: ok" in verified.stdout,
              "osslsigncode verifies the signed copy against the throwaway authority%s"
              % ("" if verified.returncode == 0 else ":\n" + verified.stdout + verified.stderr))
        with open(signed, "rb") as f:
            entries = read_whole(f.read(), "the signed copy", FOOTPRINT + [SIGNATURE])
        if entries is None:
            return
        check_block_map(entries, FOOTPRINT + [SIGNATURE])
        check_content_types(entries)
        blob = entries[SIGNATURE]["content"]
        certificates = pkcs7.load_der_pkcs7_certificates(blob[4:]) if blob[:4] == b"PKCX" else []
        subjects = [as_publisher(c.subject) for c in certificates]
        check(profile["ESTRAZIA_STORE_PUBLISHER"] in subjects,
              "the signature's certificate names the manifest's Publisher: %s" % subjects)


def read_whole(data, label, footprint):
    """The container's entries, or None when it cannot be read; its parts in their order."""
    try:
        entries = read_container(data)
    except Broken as why:
        check(False, "%s: %s" % (label, why))
        return None
    names = list(entries)
    payload = names[:len(names) - len(footprint)]
    check(names[len(payload):] == footprint and not set(payload) & set(footprint) and payload,
          "%s holds %d payload files, then %s" % (label, len(payload), ", ".join(names[len(payload):])))
    return entries


def main():
    package, zip_file, version = sys.argv[1:4]
    profile = publisher_profile.fields()
    with open(package, "rb") as f:
        entries = read_whole(f.read(), os.path.basename(package), FOOTPRINT)
    if entries is not None:
        blocks = check_block_map(entries, FOOTPRINT)
        print("   (%d blocks hashed)" % blocks)
        check_content_types(entries)
        check_manifest(entries, profile, version)
        archive = zipfile.ZipFile(zip_file)
        for name in ("estrazia.exe", "xico.ico"):
            check(entries.get(name, {}).get("content") == archive.read(name),
                  "the package's %s is the zip's, byte for byte" % name)
        if os.environ.get("MSIX_UNPACK_TO"):
            for name in ("estrazia.exe", "xico.ico"):
                with open(os.path.join(os.environ["MSIX_UNPACK_TO"], name), "wb") as f:
                    f.write(entries.get(name, {}).get("content", b""))
        check_signed_copy(package, profile, version)
    if failures:
        sys.exit("MSIX check failed: %d of its checks" % len(failures))


if __name__ == "__main__":
    main()
