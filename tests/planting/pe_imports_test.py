"""The import reader and the denied-import check over a made-up executable that
imports by name and by ordinal, directly and delay-loaded, in 32 and 64 bits:
MinGW-w64's linker never writes a delay-import table, so no program built here
has one to read.

Usage: pe_imports_test.py
"""
import os
import struct
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, here)
import denied_imports_test  # noqa: E402
import pe  # noqa: E402

SECTION_RVA = 0x1000
SECTION_FILE_OFFSET = 0x200

# (DLL, functions: a name, or an ordinal as an int) in each table.
DIRECT = [("KERNEL32.dll", ["SuspendThread", "GetTickCount"]), ("WS2_32.dll", [115])]
DELAYED = [("USER32.dll", ["SetWindowsHookExW", "GetSysColor"]), ("OLEAUT32.dll", [2])]


class Section:
    """Bytes laid out from SECTION_RVA, each piece at an address it returns."""

    def __init__(self):
        self.data = bytearray()

    def add(self, blob):
        self.data += bytes(-len(self.data) % 8)
        at = SECTION_RVA + len(self.data)
        self.data += blob
        return at


def executable(wide, lookup_tables=True):
    """A PE32+ (wide) or PE32 file holding DIRECT and DELAYED and nothing else.
    Without lookup_tables the import table names its functions only in the
    address table, as some linkers leave it."""
    section = Section()
    thunk_format, ordinal_flag = ("<Q", 1 << 63) if wide else ("<I", 1 << 31)

    def thunks(functions):
        table = b""
        for hint, function in enumerate(functions):
            if isinstance(function, int):
                table += struct.pack(thunk_format, ordinal_flag | function)
            else:
                table += struct.pack(thunk_format, section.add(struct.pack("<H", hint) + function.encode() + b"\0"))
        return section.add(table + struct.pack(thunk_format, 0))

    direct = b""
    for dll, functions in DIRECT:
        name = section.add(dll.encode() + b"\0")
        lookup, address = thunks(functions), thunks(functions)
        direct += struct.pack("<5I", lookup if lookup_tables else 0, 0, 0, name, address)
    delayed = b""
    for dll, functions in DELAYED:
        name = section.add(dll.encode() + b"\0")
        handle = section.add(bytes(8))
        names, addresses = thunks(functions), thunks(functions)
        delayed += struct.pack("<8I", 1, name, handle, addresses, names, 0, 0, 0)
    direct_at = section.add(direct + bytes(20))
    delayed_at = section.add(delayed + bytes(32))

    directories = [(0, 0)] * 16
    directories[1] = (direct_at, len(direct) + 20)
    directories[13] = (delayed_at, len(delayed) + 32)
    size = len(section.data)
    raw_size = size + (-size % 0x200)
    image_size = SECTION_RVA + size + (-size % 0x1000)
    if wide:
        optional = struct.pack("<HBBIIIIIQIIHHHHHHIIIIHHQQQQII", 0x20B, 2, 40, 0, raw_size, 0, 0, 0, 0x140000000,
                               0x1000, 0x200, 6, 0, 0, 0, 6, 0, 0, image_size, 0x200, 0, 3, 0, 0x100000, 0x1000,
                               0x100000, 0x1000, 0, 16)
    else:
        optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 2, 40, 0, raw_size, 0, 0, 0, 0, 0x400000,
                               0x1000, 0x200, 6, 0, 0, 0, 6, 0, 0, image_size, 0x200, 0, 3, 0, 0x100000, 0x1000,
                               0x100000, 0x1000, 0, 16)
    optional += b"".join(struct.pack("<II", *entry) for entry in directories)
    headers = bytearray(b"MZ" + bytes(0x3A) + struct.pack("<I", 0x40))
    headers += b"PE\0\0" + struct.pack("<HHIIIHH", 0x8664 if wide else 0x14C, 1, 0, 0, 0, len(optional),
                                       0x22 if wide else 0x102)
    headers += optional
    headers += struct.pack("<8sIIIIIIHHI", b".idata", size, SECTION_RVA, raw_size, SECTION_FILE_OFFSET, 0, 0, 0, 0,
                           0xC0000040)
    assert len(headers) <= SECTION_FILE_OFFSET
    return bytes(headers) + bytes(SECTION_FILE_OFFSET - len(headers)) + bytes(section.data) + bytes(raw_size - size)


EXPECTED = [pe.Import(dll, function, False) for dll, functions in DIRECT for function in functions] + \
           [pe.Import(dll, function, True) for dll, functions in DELAYED for function in functions]

CASES = [
    ("PE32+", dict(wide=True)),
    ("PE32", dict(wide=False)),
    ("PE32+ without lookup tables", dict(wide=True, lookup_tables=False)),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for label, shape in CASES:
            path = os.path.join(scratch, "made-up.exe")
            with open(path, "wb") as f:
                f.write(executable(**shape))
            program = pe.PeFile(path)
            if program.imported_dlls() != [dll for dll, _ in DIRECT + DELAYED]:
                failures.append(f"{label}: DLLs read {program.imported_dlls()}")
            if program.imports() != EXPECTED:
                failures.append(f"{label}: imports read {program.imports()}, expected {EXPECTED}")
            denied = denied_imports_test.denied_imports(path)
            expected_denied = [pe.Import("KERNEL32.dll", "SuspendThread", False),
                               pe.Import("USER32.dll", "SetWindowsHookExW", True)]
            if denied != expected_denied:
                failures.append(f"{label}: denied imports found {denied}, expected {expected_denied}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"{len(EXPECTED)} imports read as made, by name and ordinal, from both tables, in "
              + ", ".join(label for label, _ in CASES))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
