"""The manifest as Windows reads it: the RT_MANIFEST resource of the built
program, parsed as XML. It must ask for common controls 6 and declare the
program per-monitor DPI aware: dpiAwareness PerMonitorV2, then PerMonitor
(Windows 10), and dpiAware true/pm for the systems before (per monitor on 8.1,
system-aware on 7 and 8). The program scales itself, so no GDI scaling.

Usage: manifest_test.py path/to/estrazia.exe
"""
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pe  # noqa: E402

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
COMMON_CONTROLS = {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                   "publicKeyToken": "6595b64144ccf1df"}
# Windows reads each setting only in the namespace of the release that brought it.
DPI_AWARE = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware"
DPI_AWARENESS = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness"
GDI_SCALING = "{http://schemas.microsoft.com/SMI/2017/WindowsSettings}gdiScaling"


def settings(manifest, tag):
    return [element.text.strip().lower() for element in manifest.iter(tag)]


def problems(manifest):
    found = []
    dependencies = [identity.attrib for identity in manifest.iter(ASM_V1 + "assemblyIdentity")
                    if identity.attrib.get("name") == COMMON_CONTROLS["name"]]
    if not any(all(attrib.get(k) == v for k, v in COMMON_CONTROLS.items()) for attrib in dependencies):
        found.append(f"no dependency on common controls 6 (found {dependencies})")
    if settings(manifest, DPI_AWARE) != ["true/pm"]:
        found.append(f"dpiAware is {settings(manifest, DPI_AWARE)}, not once true/pm")
    # Windows takes the first value of the list that it knows.
    awareness = [[value.strip() for value in text.split(",")] for text in settings(manifest, DPI_AWARENESS)]
    if awareness != [["permonitorv2", "permonitor"]]:
        found.append(f"dpiAwareness is {awareness}, not once PerMonitorV2, PerMonitor")
    if any(value == "true" for value in settings(manifest, GDI_SCALING)):
        found.append("gdiScaling is on: Windows would stretch what the program already scales")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    manifests = pe.PeFile(sys.argv[1]).resources(pe.RT_MANIFEST)
    if len(manifests) != 1:
        sys.exit(f"FAIL: {len(manifests)} manifest resources, not one")
    found = problems(ElementTree.fromstring(manifests[0]))
    for problem in found:
        print("FAIL:", problem)
    if found:
        sys.exit(1)
    print("manifest: common controls 6, per-monitor DPI aware (v2, then v1; true/pm before Windows 10), no GDI scaling")


if __name__ == "__main__":
    main()
