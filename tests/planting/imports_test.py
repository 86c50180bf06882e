"""A program's import table names KnownDLLs only. Windows loads those from its
system folder whatever lies beside the program; any other name it imports, it
looks for in the program's folder first, where anyone can leave a file.

Usage: imports_test.py program.exe [more.exe ...]
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pe  # noqa: E402

# The KnownDLLs that Windows 7 and Windows 10/11 both list: a name in only one
# of them is planted-file bait on the other.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "difxapi.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll",
    "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "wldap32.dll", "ws2_32.dll",
}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    failed = False
    for program in sys.argv[1:]:
        imported = pe.PeFile(program).imported_dlls()
        unknown = [name for name in imported if name.lower() not in KNOWN_DLLS]
        if unknown:
            failed = True
            print(f"FAIL: {program} imports {', '.join(unknown)}, not KnownDLLs")
        else:
            print(f"{program}: imports {', '.join(imported)}: KnownDLLs only")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
