"""The manifest as Windows reads it: the RT_MANIFEST resource of the built
program, parsed as XML. It must ask for common controls 6, declare no DPI
awareness (Windows then scales the whole window at 125-200 %) and ask for GDI
scaling, which keeps the scaled text crisp.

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
    # Absent means not aware; so does an explicit false or "unaware".
    if any(value != "false" for value in settings(manifest, DPI_AWARE)):
        found.append(f"dpiAware is {settings(manifest, DPI_AWARE)}")
    if any(value != "unaware" for value in settings(manifest, DPI_AWARENESS)):
        found.append(f"dpiAwareness is {settings(manifest, DPI_AWARENESS)}")
    if settings(manifest, GDI_SCALING) != ["true"]:
        found.append(f"gdiScaling is {settings(manifest, GDI_SCALING)}, not once true")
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
    print("manifest: common controls 6, not DPI-aware, GDI scaling")


if __name__ == "__main__":
    main()
