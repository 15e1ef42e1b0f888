#!/usr/bin/env python3
"""Checks Qimlab_Silkrun.bundle as far as a Linux machine can: what a Mac's
loader and an FFGL host read before a single instruction runs.

usage: check_bundle.py BUNDLE VERSION [OBJDUMP LIPO]

For the Info.plist and for each slice of the universal binary: the CPU, the
file type (MH_BUNDLE), the minimum macOS, the libraries it loads (libSystem
only: OpenGL is opened at run time), what it exports (plugMain and
SetLogCallback, nothing of the statically linked C++ runtime), where every
imported symbol comes from, and the code signature Apple Silicon insists on.
"""
import os
import plistlib
import re
import subprocess
import sys

SLICES = {"arm64": "ARM64", "x86_64": "X86_64"}
EXPORTS = {"_plugMain", "_SetLogCallback"}
LIBSYSTEM = "/usr/lib/libSystem.B.dylib"
# Load commands that would bring in another library or look symbols up by
# flat name at load time.
LIBRARY_COMMANDS = {"LC_LOAD_DYLIB", "LC_LOAD_WEAK_DYLIB", "LC_REEXPORT_DYLIB",
                    "LC_LAZY_LOAD_DYLIB", "LC_LOAD_UPWARD_DYLIB"}


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def load_commands(objdump, binary, arch):
    """The load commands of one slice, each as (name, {field: value})."""
    commands = []
    for line in run(objdump, "--macho", "--all-headers", f"--arch={arch}", binary).splitlines():
        words = line.split(None, 1)
        if len(words) != 2:
            continue
        if words[0] == "cmd":
            commands.append((words[1].strip(), {}))
        elif commands:
            commands[-1][1].setdefault(words[0], words[1].strip())
    return commands


def check_slice(objdump, binary, arch, minimum):
    faults = []
    header = run(objdump, "--macho", "--private-header", f"--arch={arch}", binary).splitlines()[-1]
    fields = header.split()
    if fields[1] != SLICES[arch]:
        faults.append(f"CPU type {fields[1]}, not {SLICES[arch]}")
    if fields[4] != "BUNDLE":
        faults.append(f"file type {fields[4]}, not an MH_BUNDLE")
    # Two-level names and no undefined symbol: each import is bound to the
    # library the linker found it in, and none is left for the host to supply.
    for flag in ("TWOLEVEL", "NOUNDEFS"):
        if flag not in fields[7:]:
            faults.append(f"header flag {flag} missing")

    commands = load_commands(objdump, binary, arch)
    names = [name for name, _ in commands]
    libraries = [(name, fields.get("name", "").split(" (offset")[0])
                 for name, fields in commands if name in LIBRARY_COMMANDS]
    if libraries != [("LC_LOAD_DYLIB", LIBSYSTEM)]:
        faults.append(f"loads {libraries}, not only {LIBSYSTEM}")
    builds = [fields for name, fields in commands if name == "LC_BUILD_VERSION"]
    if len(builds) != 1 or builds[0].get("platform") != "macos":
        faults.append(f"no single macOS LC_BUILD_VERSION: {builds}")
    elif builds[0].get("minos") != minimum:
        faults.append(f"minimum macOS {builds[0].get('minos')}, Info.plist says {minimum}")
    if "LC_CODE_SIGNATURE" not in names:
        faults.append("no code signature (LC_CODE_SIGNATURE)")

    trie = run(objdump, "--macho", "--exports-trie", f"--arch={arch}", binary)
    exports = set(re.findall(r"^0x[0-9a-fA-F]+\s+(\S+)", trie, re.M))
    if exports != EXPORTS:
        extra = sorted(exports - EXPORTS)
        faults.append(f"exports {sorted(exports & EXPORTS)} and {len(extra)} others "
                      f"({extra[:10]}), not exactly {sorted(EXPORTS)}")

    binds = run(objdump, "--macho", "--bind", "--lazy-bind", "--weak-bind", f"--arch={arch}",
                binary)
    imports = []
    for line in binds.splitlines():
        words = line.split()
        # segment section address type addend dylib symbol
        if len(words) >= 7 and words[2].startswith("0x"):
            imports.append((words[5], words[6]))
    if not imports:
        faults.append("no imports read from the bind tables")
    foreign = sorted({f"{symbol} from {dylib}" for dylib, symbol in imports if dylib != "libSystem"})
    if foreign:
        faults.append(f"imports from outside libSystem: {foreign[:10]}")
    # A mangled C++ name among the imports would need libc++.dylib, which
    # libSystem does not hold: the C++ runtime must be inside the binary.
    cxx = sorted({symbol for _, symbol in imports if symbol.startswith("__Z")})
    if cxx:
        faults.append(f"imports C++ runtime symbols: {cxx[:10]}")
    return faults


def main():
    if len(sys.argv) not in (3, 5):
        print(__doc__, file=sys.stderr)
        return 2
    bundle, version = sys.argv[1:3]
    objdump, lipo = sys.argv[3:5] if len(sys.argv) == 5 else ("llvm-objdump-14", "llvm-lipo-14")
    faults = []
    with open(os.path.join(bundle, "Contents", "Info.plist"), "rb") as f:
        info = plistlib.load(f)
    expected = {"CFBundlePackageType": "BNDL", "CFBundleShortVersionString": version,
                "CFBundleVersion": version}
    for key, value in expected.items():
        if info.get(key) != value:
            faults.append(f"Info.plist {key} is {info.get(key)!r}, not {value!r}")
    for key in ("CFBundleIdentifier", "CFBundleExecutable", "LSMinimumSystemVersion"):
        if not info.get(key):
            faults.append(f"Info.plist has no {key}")
    binary = os.path.join(bundle, "Contents", "MacOS", info.get("CFBundleExecutable", "?"))
    if not os.path.isfile(binary):
        faults.append(f"Info.plist names {binary}, which is not there")
    else:
        archs = run(lipo, "-archs", binary).split()
        if sorted(archs) != sorted(SLICES):
            faults.append(f"slices {archs}, not {sorted(SLICES)}")
        for arch in sorted(set(archs) & set(SLICES)):
            faults += [f"{arch}: {fault}" for fault in
                       check_slice(objdump, binary, arch, info.get("LSMinimumSystemVersion"))]
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print(f"{bundle}: universal MH_BUNDLE, {len(SLICES)} signed slices, "
              f"exports {sorted(EXPORTS)}, links only {LIBSYSTEM}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
