"""The publisher profile the packages were built with, as the build reads it:
the file PUBLISHER names (placeholders for what it leaves out, all of them
without one), with DONATION_URL winning over its address."""
import os
import subprocess

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def fields():
    command = ["cmake"]
    if os.environ.get("PUBLISHER"):
        command.append("-DPROFILE=" + os.environ["PUBLISHER"])
    command += ["-P", os.path.join(ROOT, "cmake", "profile_fields.cmake")]
    printed = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    values = dict(line[3:].split("=", 1) for line in printed.splitlines() if line.startswith("-- "))
    if os.environ.get("DONATION_URL"):
        values["ESTRAZIA_DONATION_URL"] = os.environ["DONATION_URL"]
    return values
