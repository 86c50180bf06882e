"""assets/icon_sizes.txt read for Python: each surface's name to its sizes in px
(a size written NAME=N, a file's name beside it, read as N)."""
import os

FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icon_sizes.txt")


def surfaces(path=FILE):
    with open(path, encoding="utf-8") as lines:
        return {name: [int(size.rpartition("=")[2]) for size in sizes]
                for name, *sizes in (line.split() for line in lines if line.strip() and not line.startswith("#"))}


def every_size(path=FILE):
    """Every size some surface asks for, smallest first."""
    return sorted({size for sizes in surfaces(path).values() for size in sizes})
