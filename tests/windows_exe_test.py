#!/usr/bin/env python3
"""What the shipped Windows exe is: a 32-bit console program for Windows XP
and later that imports only KERNEL32.dll and msvcrt.dll, with a version
resource that names it.

Usage: windows_exe_test.py EXE --objdump PATH --wrestool PATH --version X.Y.Z
"""

import argparse
import re
import struct
import subprocess
import sys
import unittest

ARGS = None

# Functions a program may import only from Windows Vista (or Server 2003) on.
NEWER_THAN_XP = {
    "GetTickCount64", "FlsAlloc", "FlsGetValue", "FlsSetValue", "FlsFree",
    "InitializeSRWLock", "AcquireSRWLockExclusive", "AcquireSRWLockShared",
    "InitializeConditionVariable", "SleepConditionVariableCS",
    "SleepConditionVariableSRW", "WakeAllConditionVariable",
    "InitOnceExecuteOnce", "InitializeCriticalSectionEx",
    "GetFileInformationByHandleEx", "CreateSymbolicLinkW", "GetLocaleInfoEx",
    "CompareStringEx", "LCMapStringEx", "GetCurrentProcessorNumber",
}


class Exe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.headers = subprocess.run([ARGS.objdump, "-p", ARGS.exe], check=True,
                                     capture_output=True, text=True).stdout

    def field(self, name):
        m = re.search(r"^%s\s+(\S+)" % name, self.headers, re.M)
        self.assertIsNotNone(m, name)
        return m.group(1)

    def test_a_32_bit_console_program_for_xp_and_later(self):
        self.assertIn("file format pei-i386", self.headers)
        self.assertEqual(int(self.field("Subsystem"), 16), 3)  # Windows CUI
        self.assertEqual((self.field("MajorSubsystemVersion"),
                          self.field("MinorSubsystemVersion")), ("5", "1"))

    def test_imports_only_the_system_dlls_and_nothing_newer(self):
        dlls = re.findall(r"DLL Name: (\S+)", self.headers)
        self.assertEqual(sorted(dlls), ["KERNEL32.dll", "msvcrt.dll"])
        names = set(re.findall(r"^\s+[0-9a-f]+\s+(?:<none>\s+)?[0-9a-f]*\s*(\w+)$",
                               self.headers, re.M))
        self.assertIn("GetStdHandle", names)  # the listing was read
        self.assertEqual(names & NEWER_THAN_XP, set())
        self.assertEqual({n for n in names if "pthread" in n}, set())

    def test_carries_its_version(self):
        blob = subprocess.run([ARGS.wrestool, "-x", "--raw", "--type=16", ARGS.exe], check=True,
                              capture_output=True).stdout
        # The fixed part: its signature, then the file and product versions.
        at = blob.index(struct.pack("<I", 0xFEEF04BD))
        ms, ls, pms, pls = struct.unpack_from("<4I", blob, at + 8)
        major, minor, patch = (int(x) for x in ARGS.version.split("."))
        want = ((major << 16) | minor, patch << 16)
        self.assertEqual((ms, ls), want)
        self.assertEqual((pms, pls), want)
        text = blob.decode("utf-16-le", errors="replace")
        for key, value in [("FileVersion", ARGS.version), ("ProductVersion", ARGS.version),
                           ("ProductName", "rececho"), ("OriginalFilename", "rececho.exe"),
                           ("LegalCopyright", "Copyright (c) 2026 the rececho authors")]:
            self.assertRegex(text, re.escape(key) + "\x00+" + re.escape(value) + "\x00", key)
        self.assertRegex(text, "FileDescription\x00+rececho[^\x00]+\x00")


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--wrestool", required=True)
    ap.add_argument("--version", required=True)
    ARGS = ap.parse_args()
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Exe)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
