#!/usr/bin/env python3
"""What the shipped Windows exe is: a 32-bit console program for Windows XP
and later whose imports are all in the allow-list (each one known to be in
XP SP3) and each imported once, with the project's version in its headers,
in a version resource that names it and in its manifest, and no build time
in it. It checks a stack canary, whose guard the first code to run seeds.
Its image flags and manifest are what the system and its scanners
look for, and it carries no compiler identification. And the README.txt
that goes with it names its version and fits an 80-column console.

Usage: windows_exe_test.py EXE --objdump PATH --wrestool PATH --version X.Y.Z
                           --imports ALLOW-LIST --readme README.txt
"""

import argparse
import collections
import re
import struct
import subprocess
import sys
import unittest
from xml.etree import ElementTree

ARGS = None


def allowed_imports(path):
    """The allow-list: {dll: {function}}, from '[DLL]' heads and a name a
    line, with '#' comments."""
    allowed, dll = {}, None
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            m = re.fullmatch(r"\[(\S+)\]", line)
            if m:
                dll = m.group(1)
                allowed.setdefault(dll, set())
            else:
                if dll is None or not re.fullmatch(r"\w+", line):
                    raise ValueError("%s: cannot read %r" % (path, line))
                allowed[dll].add(line)
    return allowed


def imports(listing):
    """{dll: {function}} from objdump -p's import tables. A line in a table
    that names no function (an import by ordinal, say) is kept whole, so
    that it cannot pass unseen."""
    return {dll: set(names) for dll, names in import_lists(listing).items()}


def import_lists(listing):
    """{dll: [function, ...]}, each entry of the import tables as it comes,
    so that a function imported twice is there twice."""
    found, dll = {}, None
    for line in listing.splitlines():
        m = re.match(r"\s+DLL Name: (\S+)$", line)
        if m:
            dll = m.group(1)
            found.setdefault(dll, [])
        elif not line.strip():  # a table ends with a blank line
            dll = None
        elif dll is not None and "Hint/Ord" not in line:
            # vma, hint, name: "\t10b3b4\t  136  CloseHandle"
            m = re.match(r"\t[0-9a-f]+\s+\d+\s+(\w+)$", line)
            found[dll].append(m.group(1) if m else line.strip())
    return found


class Exe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.listing = subprocess.run([ARGS.objdump, "-p", ARGS.exe], check=True,
                                     capture_output=True, text=True).stdout
        with open(ARGS.exe, "rb") as f:
            cls.image = f.read()

    def headers(self):
        """The COFF header's fields and the optional header's, by name."""
        pe = struct.unpack_from("<I", self.image, 0x3C)[0]
        self.assertEqual(self.image[pe:pe + 4], b"PE\0\0")
        machine, _, stamp = struct.unpack_from("<HHI", self.image, pe + 4)
        opt = pe + 24
        (magic,) = struct.unpack_from("<H", self.image, opt)
        os_ver, image_ver, subsys_ver = (struct.unpack_from("<HH", self.image, opt + at)
                                         for at in (40, 44, 48))
        (characteristics,) = struct.unpack_from("<H", self.image, pe + 22)
        subsystem, dll_characteristics = struct.unpack_from("<HH", self.image, opt + 68)
        load_config = struct.unpack_from("<II", self.image, opt + 96 + 8 * 10)
        return {"machine": machine, "stamp": stamp, "magic": magic, "os": os_ver,
                "image": image_ver, "subsystem version": subsys_ver,
                "subsystem": subsystem, "characteristics": characteristics,
                "dll characteristics": dll_characteristics, "load config": load_config}

    def test_a_32_bit_console_program_for_xp_and_later(self):
        h = self.headers()
        self.assertEqual(h["machine"], 0x14C)  # i386
        self.assertEqual(h["magic"], 0x10B)  # PE32
        self.assertEqual(h["subsystem"], 3)  # Windows CUI
        self.assertEqual(h["os"], (5, 1))
        self.assertEqual(h["subsystem version"], (5, 1))

    def test_headers_carry_the_version_and_no_build_time(self):
        h = self.headers()
        major, minor, _ = (int(x) for x in ARGS.version.split("."))
        self.assertEqual(h["image"], (major, minor))
        self.assertEqual(h["stamp"], 0)

    def test_image_flags(self):
        h = self.headers()
        flags = {"large address aware": (h["characteristics"], 0x20),
                 "address space layout randomization": (h["dll characteristics"], 0x40),
                 "data execution prevention": (h["dll characteristics"], 0x100),
                 "no structured exception handler": (h["dll characteristics"], 0x400),
                 "terminal server aware": (h["dll characteristics"], 0x8000)}
        for name, (field, bit) in flags.items():
            with self.subTest(name):
                self.assertTrue(field & bit)
        # Left off, as README says why: no load-config directory.
        self.assertEqual(h["load config"], (0, 0))

    def test_no_handler_of_its_own(self):
        # NO_SEH holds only if no code in the image puts a handler on the
        # thread's chain, whose head is at %fs:0: none writes there.
        code = subprocess.run([ARGS.objdump, "-d", ARGS.exe], check=True,
                              capture_output=True, text=True).stdout
        self.assertIn("%fs:0x18", code)  # the listing was read (the start-up reads the TEB)
        # A store or pop whose destination is %fs:0 itself; bytes that only
        # decode as an access through a register are not such a store.
        writes = [line for line in code.splitlines()
                  if re.search(r"(,|\bpop\w*\s+)%fs:0x0\s*$", line)]
        self.assertEqual(writes, [])

    def section_of(self, va):
        """The file offset of a virtual address, by the section headers."""
        pe = struct.unpack_from("<I", self.image, 0x3C)[0]
        count, optional_size = struct.unpack_from("<H12xH", self.image, pe + 6)
        (base,) = struct.unpack_from("<I", self.image, pe + 24 + 28)
        rva = va - base
        for at in range(pe + 24 + optional_size, pe + 24 + optional_size + 40 * count, 40):
            size, start, raw_size, raw = struct.unpack_from("<4I", self.image, at + 8)
            if start <= rva < start + max(size, raw_size):
                return raw + rva - start
        raise ValueError("0x%x is in no section" % va)

    def tls_callbacks(self):
        """The addresses in the thread-local storage directory's list of
        callbacks, which the loader calls, in order, before the entry point."""
        pe = struct.unpack_from("<I", self.image, 0x3C)[0]
        (base,) = struct.unpack_from("<I", self.image, pe + 24 + 28)
        rva, size = struct.unpack_from("<II", self.image, pe + 24 + 96 + 8 * 9)
        self.assertNotEqual(size, 0, "no thread-local storage directory")
        (table,) = struct.unpack_from("<I", self.image, self.section_of(base + rva) + 12)
        callbacks, at = [], self.section_of(table)
        while struct.unpack_from("<I", self.image, at)[0]:
            callbacks.append(struct.unpack_from("<I", self.image, at)[0])
            at += 4
        return callbacks

    def test_stack_protector(self):
        # A function with a canary subtracts the guard from it on the way
        # out and, on a difference, calls the one function that reports it:
        # many such checks, all against one guard and to one reporter.
        code = subprocess.run([ARGS.objdump, "-d", "--no-show-raw-insn", ARGS.exe], check=True,
                              capture_output=True, text=True).stdout
        checks = re.findall(r"\n\s+[0-9a-f]+:\s+sub\s+(0x[0-9a-f]+),%e\w\w\n"
                            r"\s+[0-9a-f]+:\s+jne\s+0x([0-9a-f]+)", code)
        self.assertTrue(checks, "no canary checked")
        guard, count = collections.Counter(g for g, _ in checks).most_common(1)[0]
        self.assertGreaterEqual(count, 5)
        reporters = set()
        for g, target in checks:
            if g == guard:
                call = re.search(r"\n\s+%s:\s+call\s+(0x[0-9a-f]+)" % target, code)
                reporters.add(call.group(1) if call else "no call at " + target)
        self.assertEqual(len(reporters), 1, reporters)
        # The guard is seeded by the first code of the image to run, the
        # first thread-local storage callback, before any function checks
        # it, and that callback has no canary of its own (the seed would
        # fail its check): it stores to the guard, and neither checks it
        # nor calls the reporter. Its code runs up to the next address that
        # any call goes to.
        seed = self.tls_callbacks()[0]
        starts = sorted({int(t, 16) for t in re.findall(r"\scall\s+0x([0-9a-f]+)", code)}
                        | set(self.tls_callbacks()))
        end = next(a for a in starts if a > seed)
        body = [line for line in code.splitlines()
                if (m := re.match(r"\s+([0-9a-f]+):", line)) and seed <= int(m.group(1), 16) < end]
        self.assertTrue(body, "no code at the first callback, 0x%x" % seed)
        text = "\n".join(body)
        self.assertRegex(text, r"(?m)\smov\s+%e\w\w," + guard + "$")
        self.assertNotRegex(text, r"\ssub\s+" + guard + ",")
        self.assertNotRegex(text, r"\scall\s+%s\b" % reporters.pop())

    def test_no_compiler_identification(self):
        self.assertNotIn(b"GCC: (", self.image)

    def test_each_function_imported_once(self):
        for dll, names in import_lists(self.listing).items():
            with self.subTest(dll):
                twice = sorted({n for n in names if names.count(n) > 1})
                self.assertEqual(twice, [])

    def test_manifest(self):
        blob = subprocess.run([ARGS.wrestool, "-x", "--raw", "--type=24", "--name=1",
                               ARGS.exe], check=True, capture_output=True).stdout
        root = ElementTree.fromstring(blob)
        v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
        compat = "{urn:schemas-microsoft-com:compatibility.v1}"
        self.assertEqual(root.tag, v1 + "assembly")
        identity = root.find(v1 + "assemblyIdentity")
        self.assertEqual((identity.get("name"), identity.get("version"),
                          identity.get("processorArchitecture")),
                         ("rececho", ARGS.version + ".0", "x86"))
        level = root.find("%strustInfo/%ssecurity/%srequestedPrivileges/%srequestedExecutionLevel"
                          % (v3, v3, v3, v3))
        self.assertEqual((level.get("level"), level.get("uiAccess")), ("asInvoker", "false"))
        systems = {e.get("Id") for e in root.iter(compat + "supportedOS")}
        self.assertEqual(systems, {
            "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
            "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
            "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
            "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
        })

    def test_imports_only_what_the_allow_list_names(self):
        allowed = allowed_imports(ARGS.imports)
        found = imports(self.listing)
        self.assertEqual(sorted(found), ["KERNEL32.dll", "msvcrt.dll"])
        self.assertIn("GetStdHandle", found["KERNEL32.dll"])  # the listing was read
        self.assertIn("_write", found["msvcrt.dll"])
        unlisted = {dll: sorted(names - allowed.get(dll, set()))
                    for dll, names in found.items() if names - allowed.get(dll, set())}
        self.assertEqual(unlisted, {}, "imports missing from %s" % ARGS.imports)
        unused = {dll: sorted(names - found.get(dll, set()))
                  for dll, names in allowed.items() if names - found.get(dll, set())}
        if unused:
            print("listed but not imported (may go from the list):", unused)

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

    def test_readme_names_the_version(self):
        with open(ARGS.readme, "rb") as f:
            title, rule = f.read().decode("ascii").split("\r\n")[:2]
        self.assertEqual(title, "rececho %s for Windows" % ARGS.version)
        self.assertEqual(rule, "=" * len(title))

    def test_readme_fits_a_console(self):
        # Lines of at most 79 columns (the 80th would wrap), ending in CR LF.
        with open(ARGS.readme, "rb") as f:
            lines = f.read().split(b"\n")
        self.assertEqual(lines.pop(), b"")
        for number, line in enumerate(lines, 1):
            with self.subTest(line=number):
                self.assertTrue(line.endswith(b"\r"))
                self.assertLessEqual(len(line.decode("ascii")) - 1, 79)


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("exe")
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--wrestool", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--imports", required=True)
    ap.add_argument("--readme", required=True)
    ARGS = ap.parse_args()
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Exe)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
