"""The texts of cmake/description.cmake, for the scripts that are not CMake:
CMake reads its own file (`cmake -P cmake/description.cmake`), so the words,
the lower-cased first letter of the inline line and the long paragraphs come
from there alone. texts() maps each name, as ESTRAZIA_SUMMARY, to its text."""
import os
import subprocess

DESCRIPTION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "description.cmake")


def texts():
    printed = subprocess.run(["cmake", "-P", DESCRIPTION], capture_output=True, text=True, check=True).stdout
    found = dict(line[3:].split("=", 1) for line in printed.splitlines() if line.startswith("-- "))
    if "ESTRAZIA_SUMMARY" not in found:
        raise SystemExit("%s printed no ESTRAZIA_SUMMARY" % DESCRIPTION)
    return found
