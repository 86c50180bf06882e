"""What a Windows executable holds, read straight from its bytes: the DLLs and
functions it imports and its resources. Enough of the PE format for the tests,
no more."""
import collections
import struct

RT_VERSION = 16
RT_MANIFEST = 24

_EXPORT_DIRECTORY = 0
_IMPORT_DIRECTORY = 1
_RESOURCE_DIRECTORY = 2
_DELAY_IMPORT_DIRECTORY = 13

# One imported function: its DLL as the file names it, its name (or its ordinal,
# an int, when imported by number), and whether it is loaded only at first call.
Import = collections.namedtuple("Import", "dll function delayed")


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        if self.data[:2] != b"MZ":
            raise ValueError(f"{path}: not an executable (no MZ header)")
        pe = self._u32(0x3C)
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", self.data, pe + 6)
        optional = pe + 24
        magic = self._u16(optional)
        # PE32+ (64-bit) and PE32 differ in where the directory table starts and
        # in the width of an import table's entries.
        self.wide = magic == 0x20B
        directories = optional + {0x20B: 112, 0x10B: 96}[magic]
        count = self._u32(directories - 4)
        self.directories = [struct.unpack_from("<II", self.data, directories + 8 * i) for i in range(count)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<8xIIII", self.data, table + 40 * i) for i in range(sections)]

    def _u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def _u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def _offset(self, rva):
        for virtual_size, address, raw_size, raw_offset in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_offset + rva - address
        raise ValueError(f"address {rva:#x} lies in no section")

    def _text(self, rva):
        start = self._offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def _directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def _import_descriptors(self):
        """(descriptor bytes, delayed) of each DLL in the import table, then in the delay-import table."""
        for index, size, delayed in ((_IMPORT_DIRECTORY, 20, False), (_DELAY_IMPORT_DIRECTORY, 32, True)):
            rva, _ = self._directory(index)
            while rva:
                entry = self.data[self._offset(rva):self._offset(rva) + size]
                if entry == bytes(size):
                    break
                yield entry, delayed
                rva += size

    def imported_dlls(self):
        """The DLLs named in the import table, then those named for delayed loading."""
        return [self._text(struct.unpack_from("<I", entry, 4 if delayed else 12)[0])
                for entry, delayed in self._import_descriptors()]

    def imports(self):
        """Every imported function as an Import, in table order: the import
        table's, then the delay-import table's."""
        width, ordinal_flag = (8, 1 << 63) if self.wide else (4, 1 << 31)
        found = []
        for entry, delayed in self._import_descriptors():
            if delayed:
                attributes, name, _, _, names = struct.unpack_from("<5I", entry)
                # Old linkers wrote addresses instead of RVAs, and cleared this bit to say so.
                if not attributes & 1:
                    raise ValueError("delay-import table of addresses, not RVAs: not read")
            else:
                lookup, _, _, name, first_thunk = struct.unpack_from("<5I", entry)
                # Some linkers leave the lookup table out; the unbound address table holds the same.
                names = lookup or first_thunk
            dll = self._text(name)
            while True:
                thunk = int.from_bytes(self.data[self._offset(names):self._offset(names) + width], "little")
                if thunk == 0:
                    break
                if thunk & ordinal_flag:
                    function = thunk & 0xFFFF
                else:
                    function = self._text((thunk & 0x7FFFFFFF) + 2)  # past the two-byte hint
                found.append(Import(dll, function, delayed))
                names += width
        return found

    def exports(self):
        """(ordinal, name) of every exported entry; name is None for ordinal-only ones."""
        rva, _ = self._directory(_EXPORT_DIRECTORY)
        if not rva:
            return []
        base, functions, names, function_table, name_table, ordinal_table = struct.unpack_from(
            "<16xIIIIII", self.data, self._offset(rva))
        named = {}
        for i in range(names):
            index = self._u16(self._offset(ordinal_table) + 2 * i)
            named[index] = self._text(self._u32(self._offset(name_table) + 4 * i))
        return [(base + i, named.get(i)) for i in range(functions)
                if self._u32(self._offset(function_table) + 4 * i) or i in named]

    def resources(self, kind):
        """The bytes of every resource of that numeric type, in directory order."""
        root_rva, _ = self._directory(_RESOURCE_DIRECTORY)
        if not root_rva:
            return []
        root = self._offset(root_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<12xHH", self.data, root + directory)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, root + directory + 16 + 8 * i)

        def leaves(directory):
            for _, target in entries(directory):
                if target & 0x80000000:
                    yield from leaves(target & 0x7FFFFFFF)
                else:
                    rva, size = struct.unpack_from("<II", self.data, root + target)
                    yield self.data[self._offset(rva):self._offset(rva) + size]

        return [blob for key, target in entries(0) if key == kind and target & 0x80000000
                for blob in leaves(target & 0x7FFFFFFF)]

    def version_strings(self):
        """Name -> text of the first string table in the version resource."""
        blobs = self.resources(RT_VERSION)
        if not blobs:
            return {}
        blob = blobs[0]

        def align(offset):
            return (offset + 3) & ~3

        def children(start, end):
            """(key, value bytes, first child, end) of each block from start to end."""
            while start < end:
                length, value_length, kind = struct.unpack_from("<HHH", blob, start)
                if length == 0:
                    return
                key_end = blob.index(b"\0\0", start + 6)
                while (key_end - start) % 2:  # a UTF-16 NUL starts at an even offset
                    key_end = blob.index(b"\0\0", key_end + 1)
                value = align(key_end + 2)
                size = value_length * 2 if kind == 1 else value_length
                yield (blob[start + 6:key_end].decode("utf-16-le"), blob[value:min(value + size, start + length)],
                       align(value + size), start + length)
                start = align(start + length)

        strings = {}
        for _, _, first, end in children(0, len(blob)):  # VS_VERSION_INFO
            for key, _, tables, tables_end in children(first, end):
                if key != "StringFileInfo":
                    continue
                for _, _, entry, entry_end in children(tables, tables_end):
                    for name, value, _, _ in children(entry, entry_end):
                        strings[name] = value.decode("utf-16-le", errors="replace").split("\0")[0]
                    return strings
        return strings
