"""A program imports none of the calls below: it has no use for them, and virus
scanners read them as signs of a program that tampers with other processes or
with the system clock. Both the import table and the delay-import table count.

Usage: denied_imports_test.py program.exe [more.exe ...]
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pe  # noqa: E402

DENIED = {
    "SuspendThread": "stops a thread, as hijacking one begins",
    "ResumeThread": "restarts a stopped or hijacked thread",
    "GetThreadContext": "reads a stopped thread's registers to hijack it",
    "SetThreadContext": "points a stopped thread at other code",
    "OpenProcess": "a handle on another process, the way into its memory",
    "OpenThread": "a handle on another process's thread",
    "CreateRemoteThread": "starts code inside another process",
    "CreateRemoteThreadEx": "starts code inside another process",
    "QueueUserAPC": "queues code onto another thread",
    "VirtualAllocEx": "reserves memory inside another process",
    "WriteProcessMemory": "writes into another process's memory",
    "ReadProcessMemory": "reads another process's memory",
    "VirtualProtectEx": "makes another process's memory executable",
    "SetWindowsHookExA": "loads a hook into every process on the desktop",
    "SetWindowsHookExW": "loads a hook into every process on the desktop",
    "SetSystemTime": "changes the system clock",
    "SetLocalTime": "changes the system clock",
    "SetSystemTimeAdjustment": "speeds up or slows down the system clock",
}


def denied_imports(program):
    """The imports of program that the table denies."""
    return [found for found in pe.PeFile(program).imports() if found.function in DENIED]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    failed = False
    for program in sys.argv[1:]:
        denied = denied_imports(program)
        for found in denied:
            table = "delay-import table" if found.delayed else "import table"
            print(f"FAIL: {program} imports {found.function} from {found.dll} ({table}): {DENIED[found.function]}")
        if denied:
            failed = True
        else:
            print(f"{program}: none of {len(DENIED)} denied calls among its {len(pe.PeFile(program).imports())} imports")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
