"""The MSIX reader of msix_test.py against packages with one fault each.

packaging/msix/pack-msix.py packs a small folder (a 150 KB program in three blocks,
a PNG and a manifest) as it is, and then once per fault with one of its steps
bent; msix_test.py's reader must take the first and refuse each of the others
for the reason in the table. Shows that the reader's checks can fail.
Usage: msix_faults_test.py
"""
import contextlib
import importlib.util
import io
import os
import random
import re
import struct
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import msix_test  # noqa: E402

packer_file = importlib.util.spec_from_file_location("pack_msix", os.path.join(here, "..", "..", "packaging",
                                                                              "msix", "pack-msix.py"))
packer = importlib.util.module_from_spec(packer_file)
packer_file.loader.exec_module(packer)


def one_hash_wrong(xml):
    return re.sub(rb'Hash="(.)', lambda m: b'Hash="' + (b"A" if m.group(1) != b"A" else b"B"), xml, count=1)


def whole_stream(data):
    """Deflated in one go, with block sizes that add up but cut the stream anywhere."""
    packed = zlib.compress(data, 9)[2:-4]
    count = -(-len(data) // packer.BLOCK_SIZE)
    return packed, [len(packed) // count] * (count - 1) + [len(packed) - len(packed) // count * (count - 1)]


def real_counts(archive):
    """The classic end record counting its entries instead of pointing to the ZIP64 one."""
    return archive[:-14] + struct.pack("<HH", 8, 8) + archive[-10:]


# fault: (what is bent, how, the reason the reader must give)
FAULTS = [
    ("a block's hash", ("Package", "block_map_xml", lambda original: lambda self: one_hash_wrong(original(self))),
     "blocks' SHA-256 hashes match"),
    ("a local header's size", ("Package", "block_map_xml",
                               lambda original: lambda self: original(self).replace(b'LfhSize="', b'LfhSize="1', 1)),
     "LfhSize"),
    ("blocks deflated as one stream", ("compressed_blocks", None, lambda original: whole_stream),
     "deflated a block at a time"),
    ("a missing content type", ("Package", "content_types_xml",
                                lambda original: lambda self: original(self).replace(
                                    b'<Default Extension="png" ContentType="image/png"/>', b"")),
     "has the content type None"),
    ("an end record with its real counts", ("Package", "finish", lambda original: lambda self: real_counts(
        original(self))), "end record is"),
]


def pack(folder, output, bend=None):
    """Packs the folder, with one of the packer's steps bent for the while if given."""
    if bend is None:
        packer.pack(folder, output, 1797243152)
        return
    owner, name, make = bend
    target, attribute = (getattr(packer, owner), name) if name else (packer, owner)
    original = getattr(target, attribute)
    setattr(target, attribute, make(original))
    try:
        packer.pack(folder, output, 1797243152)
    finally:
        setattr(target, attribute, original)


def reasons(path):
    """What the reader refuses in the package at <path>, its own output kept quiet."""
    msix_test.failures.clear()  # the report the reader's checks share
    with open(path, "rb") as f, contextlib.redirect_stdout(io.StringIO()):
        entries = msix_test.read_whole(f.read(), "package", msix_test.FOOTPRINT)
        if entries is not None:
            msix_test.check_block_map(entries, msix_test.FOOTPRINT)
            msix_test.check_content_types(entries)
    return list(msix_test.failures)


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "files")
        os.makedirs(os.path.join(source, "Assets"))
        noise = random.Random(90)
        with open(os.path.join(source, "program.exe"), "wb") as f:
            f.write(bytes(noise.choice(b"MZ\0\1estrazia") for _ in range(150 * 1024)))
        with open(os.path.join(source, "Assets", "Logo.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + bytes(300))
        with open(os.path.join(source, "AppxManifest.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="utf-8"?><Package/>\n')
        good = os.path.join(folder, "good.msix")
        pack(source, good)
        found = reasons(good)
        print(("ok: " if not found else "FAIL: ") + "the reader takes the package as packed%s" % "".join(
            "\n  " + r for r in found))
        failed += bool(found)
        for what, bend, wanted in FAULTS:
            bad = os.path.join(folder, "bad.msix")
            pack(source, bad, bend)
            found = reasons(bad)
            caught = any(wanted in reason for reason in found)
            print(("ok: " if caught else "FAIL: ") + "the reader refuses %s: %s" % (what, found[:1] or "nothing"))
            failed += not caught
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
