#!/usr/bin/python3
# The system interpreter: python3-pefile is a Debian package, installed for it.
"""Reads the version resource back out of the Windows plug-in and fails unless
it names Qimlab's Silkrun at the version `fxhost --version` prints.

usage: check_version_resource.py Qimlab_Silkrun.dll FXHOST
"""
import subprocess
import sys

import pefile


def version_of(fxhost):
    out = subprocess.run([fxhost, "--version"], check=True, capture_output=True, text=True).stdout
    return out.split()[-1]


def resource_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


def fixed_version(words_high, words_low):
    return (words_high >> 16, words_high & 0xFFFF, words_low >> 16, words_low & 0xFFFF)


def main(dll, fxhost):
    expected = version_of(fxhost)
    numbers = tuple(int(n) for n in expected.split(".")) + (0,)
    pe = pefile.PE(dll)
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        print(f"FAIL: {dll} has no version resource")
        return 1
    fixed = pe.VS_FIXEDFILEINFO[0]
    strings = resource_strings(pe)
    checks = [
        ("file version", fixed_version(fixed.FileVersionMS, fixed.FileVersionLS), numbers),
        ("product version", fixed_version(fixed.ProductVersionMS, fixed.ProductVersionLS), numbers),
        ("FileVersion", strings.get("FileVersion"), expected),
        ("ProductVersion", strings.get("ProductVersion"), expected),
        ("ProductName", strings.get("ProductName"), "Silkrun"),
        ("CompanyName", strings.get("CompanyName"), "Qimlab"),
        ("OriginalFilename", strings.get("OriginalFilename"), "Qimlab_Silkrun.dll"),
    ]
    failed = False
    for name, found, wanted in checks:
        if found != wanted:
            print(f"FAIL: {name} is {found!r}, expected {wanted!r}")
            failed = True
    if not strings.get("FileDescription"):
        print("FAIL: no FileDescription")
        failed = True
    if not failed:
        print(f"PASS: {dll} carries Silkrun {expected} by Qimlab")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
