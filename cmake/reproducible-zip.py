#!/usr/bin/env python3
"""Rewrites a zip so that its bytes follow from its files alone: the entries
in the order of their names, each dated WHEN (seconds since 1970, UTC),
with its name, mode and contents and no extra fields (CPack's hold each
file's change and access times on the disk of the build).

Usage: reproducible-zip.py ZIP WHEN
"""

import sys
import time
import zipfile


def main():
    path, when = sys.argv[1], int(sys.argv[2])
    date = time.gmtime(max(when, 315532800))[:6]  # a zip's dates start in 1980
    with zipfile.ZipFile(path) as z:
        entries = [(info, z.read(info)) for info in z.infolist()]
    with zipfile.ZipFile(path, "w") as out:
        for old, data in sorted(entries, key=lambda e: e[0].filename):
            info = zipfile.ZipInfo(old.filename, date)
            info.create_system = old.create_system
            info.external_attr = old.external_attr
            info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, data, compresslevel=9)


if __name__ == "__main__":
    main()
