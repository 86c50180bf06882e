#!/usr/bin/env python3
"""Packs a folder into an MSIX package, laid out as Windows, the Store and
osslsigncode read one.

Usage: SOURCE_DATE_EPOCH=... pack-msix.py FOLDER OUTPUT.msix
FOLDER holds AppxManifest.xml and the payload: the program and its files, in
subfolders too. The package is a ZIP archive of
  - the payload, in the order of its paths, then AppxManifest.xml, then
    AppxBlockMap.xml, and [Content_Types].xml last;
  - per file a local header without extra field, the data (deflated 64 KiB at a
    time with a full flush after each block, or stored for files compressed
    already) and no data descriptor; every time stamp SOURCE_DATE_EPOCH's;
  - a central directory in the same order, without extra fields or comments;
  - a ZIP64 end record and its locator, then the classic end record, whose
    counts, size and offset say 0xFFFF and 0xFFFFFFFF, as Microsoft's packer
    leaves them, so that a signature keeps the ZIP64 records.
AppxBlockMap.xml holds, for the payload and the manifest, each file's size,
its local header's size and a SHA-256 per 64 KiB block of its bytes (with the
block's compressed size when deflated). So the same inputs always give the
same bytes. The package is left unsigned: the Store signs what it is sent.
"""
import base64
import hashlib
import os
import struct
import sys
import time
import zlib

BLOCK_SIZE = 65536
ZIP_VERSION = 45  # ZIP64's version, as Microsoft's packer writes it everywhere
STORED, DEFLATED = 0, 8
MANIFEST, BLOCK_MAP, CONTENT_TYPES = "AppxManifest.xml", "AppxBlockMap.xml", "[Content_Types].xml"
# Names the package's own files take; no payload file may.
FOOTPRINT = {n.lower() for n in (MANIFEST, BLOCK_MAP, CONTENT_TYPES, "AppxSignature.p7x")}
# Content types by extension, and the extensions of files that are compressed already.
TYPES = {"exe": "application/x-msdownload", "dll": "application/x-msdownload", "ico": "image/vnd.microsoft.icon",
         "png": "image/png", "jpg": "image/jpeg", "txt": "text/plain", "xml": "text/xml"}
PACKED_ALREADY = {"png", "jpg", "jpeg", "gif", "zip"}
MANIFEST_TYPE = "application/vnd.ms-appx.manifest+xml"
BLOCK_MAP_TYPE = "application/vnd.ms-appx.blockmap+xml"


class PackError(Exception):
    pass


def dos_time(epoch):
    """The ZIP header's time and date words of a UTC moment (1980 at the earliest)."""
    t = time.gmtime(max(epoch, 315532800))
    return (t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2,
            (t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday)


def extension(name):
    return name.rsplit(".", 1)[-1].lower() if "." in name.rsplit("/", 1)[-1] else ""


def compressed_blocks(data):
    """The data deflated block by block, each ending in a full flush; and each block's compressed size."""
    deflater = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS, 9)
    out, sizes = [], []
    for start in range(0, len(data), BLOCK_SIZE):
        piece = deflater.compress(data[start:start + BLOCK_SIZE]) + deflater.flush(zlib.Z_FULL_FLUSH)
        out.append(piece)
        sizes.append(len(piece))
    out.append(deflater.flush(zlib.Z_FINISH))  # the stream's end, in no block
    return b"".join(out), sizes


class Package:
    def __init__(self, epoch):
        self.time, self.date = dos_time(epoch)
        self.body = bytearray()
        self.directory = bytearray()
        self.count = 0
        self.block_map = []
        self.defaults, self.overrides = {}, []

    def add(self, name, data, content_type=None, mapped=True):
        """Appends one file; lists it in the block map and under its content type unless told not to."""
        method = STORED if extension(name) in PACKED_ALREADY else DEFLATED
        if method == DEFLATED:
            packed, sizes = compressed_blocks(data)
        else:
            packed, sizes = data, [None] * -(-len(data) // BLOCK_SIZE)
        encoded = name.encode("ascii")
        crc = zlib.crc32(data)
        if len(packed) >= 0xFFFFFFFF or len(data) >= 0xFFFFFFFF or len(self.body) >= 0xFFFFFFFF:
            raise PackError("%s: too large for a package without ZIP64 file headers" % name)
        fields = struct.pack("<HHHHHIIIHH", ZIP_VERSION, 0, method, self.time, self.date, crc, len(packed),
                             len(data), len(encoded), 0)
        offset = len(self.body)
        self.body += b"PK\3\4" + fields + encoded + packed
        self.directory += b"PK\1\2" + struct.pack("<H", ZIP_VERSION) + fields + struct.pack(
            "<HHHII", 0, 0, 0, 0, offset) + encoded
        self.count += 1
        if mapped:
            hashes = [hashlib.sha256(data[start:start + BLOCK_SIZE]).digest()
                      for start in range(0, len(data), BLOCK_SIZE)]
            self.block_map.append((name, len(data), 30 + len(encoded), list(zip(hashes, sizes))))
        if content_type:
            self.declare(name, content_type)

    def declare(self, name, content_type):
        """A default type for the file's extension, or an override where the extension has another."""
        ext = extension(name)
        if ext and self.defaults.setdefault(ext, content_type) == content_type:
            return
        self.overrides.append(("/" + name, content_type))

    def block_map_xml(self):
        lines = ['<?xml version="1.0" encoding="UTF-8"?>',
                 # osslsigncode reads HashMethod as the root element's last attribute.
                 '<BlockMap xmlns="http://schemas.microsoft.com/appx/2010/blockmap"'
                 ' HashMethod="http://www.w3.org/2001/04/xmlenc#sha256">']
        for name, size, header_size, blocks in self.block_map:
            lines.append('<File Name="%s" Size="%d" LfhSize="%d">' % (name.replace("/", "\\"), size, header_size))
            for digest, packed_size in blocks:
                size_attribute = "" if packed_size is None else ' Size="%d"' % packed_size
                lines.append('<Block Hash="%s"%s/>' % (base64.b64encode(digest).decode(), size_attribute))
            lines.append("</File>")
        lines.append("</BlockMap>")
        return ("\r\n".join(lines) + "\r\n").encode()

    def content_types_xml(self):
        parts = ['<Default Extension="%s" ContentType="%s"/>' % item for item in self.defaults.items()]
        parts += ['<Override PartName="%s" ContentType="%s"/>' % item for item in self.overrides]
        # osslsigncode adds the signature's type before the literal </Types>.
        return ('<?xml version="1.0" encoding="UTF-8"?>\r\n'
                '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                + "".join(parts) + "</Types>\r\n").encode()

    def finish(self):
        """The whole archive: the files, the central directory and the end records."""
        directory_offset = len(self.body)
        end64_offset = directory_offset + len(self.directory)
        end64 = b"PK\6\6" + struct.pack("<QHHIIQQQQ", 44, ZIP_VERSION, ZIP_VERSION, 0, 0, self.count, self.count,
                                        len(self.directory), directory_offset)
        locator = b"PK\6\7" + struct.pack("<IQI", 0, end64_offset, 1)
        end = b"PK\5\6" + struct.pack("<HHHHIIH", 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
        return bytes(self.body + self.directory + end64 + locator + end)


def payload(folder):
    """The payload's paths below the folder, with / between their parts, in byte order."""
    names = []
    for top, directories, files in os.walk(folder):
        directories.sort()
        for file_name in files:
            name = os.path.relpath(os.path.join(top, file_name), folder).replace(os.sep, "/")
            if name == MANIFEST:
                continue
            if name.lower() in FOOTPRINT or name.lower().startswith("appxmetadata/"):
                raise PackError("%s: a name the package's own files take" % name)
            if not all(32 < ord(c) < 127 and c not in '"<>&%#?\\' for c in name):
                raise PackError("%s: only plain ASCII names are packed" % name)
            names.append(name)
    return sorted(names, key=lambda n: n.encode())


def pack(folder, output, epoch):
    manifest_path = os.path.join(folder, MANIFEST)
    if not os.path.isfile(manifest_path):
        raise PackError("%s: no %s" % (folder, MANIFEST))
    package = Package(epoch)
    for name in payload(folder):
        with open(os.path.join(folder, name), "rb") as f:
            package.add(name, f.read(), TYPES.get(extension(name), "application/octet-stream"))
    with open(manifest_path, "rb") as f:
        package.add(MANIFEST, f.read(), MANIFEST_TYPE)
    package.overrides.append(("/" + BLOCK_MAP, BLOCK_MAP_TYPE))
    package.add(BLOCK_MAP, package.block_map_xml(), mapped=False)
    package.add(CONTENT_TYPES, package.content_types_xml(), mapped=False)
    with open(output + ".new", "wb") as f:
        f.write(package.finish())
    os.replace(output + ".new", output)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: SOURCE_DATE_EPOCH=... pack-msix.py FOLDER OUTPUT.msix\n")
        return 2
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))
    try:
        pack(argv[1], argv[2], epoch)
    except (PackError, OSError) as error:
        sys.stderr.write("pack-msix.py: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
