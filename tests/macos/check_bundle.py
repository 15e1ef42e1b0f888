#!/usr/bin/env python3
"""Checks Qimlab_Silkrun.bundle as far as a Linux machine can: what a Mac's
loader and an FFGL host read before a single instruction runs.

usage: check_bundle.py BUNDLE VERSION [OBJDUMP LIPO DWARFDUMP]

For the Info.plist and for each slice of the universal binary: the CPU, the
file type (MH_BUNDLE), the minimum macOS, the libraries it loads (libSystem
only: OpenGL is opened at run time), what it exports (plugMain and
SetLogCallback, nothing of the statically linked C++ runtime), where every
imported symbol comes from, that each unwind entry starts where a function
does, and the code signature Apple Silicon insists on, its page hashes
checked against the bytes.
"""
import hashlib
import os
import plistlib
import re
import struct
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


FAT_MAGIC = 0xCAFEBABE
CPU_TYPES = {0x0100000C: "arm64", 0x01000007: "x86_64"}
LC_CODE_SIGNATURE = 0x1D
CODE_DIRECTORY = 0xFADE0C02
CS_ADHOC = 0x2
SHA256 = 2


def slices(data):
    """{arch: bytes of that slice} of a universal binary."""
    magic, count = struct.unpack_from(">II", data, 0)
    if magic != FAT_MAGIC:
        return {}
    found = {}
    for i in range(count):
        cputype, _, offset, size, _ = struct.unpack_from(">iiIII", data, 8 + 20 * i)
        found[CPU_TYPES.get(cputype & 0xFFFFFFFF, hex(cputype))] = data[offset:offset + size]
    return found


def signature_faults(image):
    """What is wrong with a slice's ad-hoc signature: every page it covers must
    hash to what its code directory says, as the kernel checks before it runs
    a page of it on Apple Silicon."""
    ncmds = struct.unpack_from("<I", image, 16)[0]
    offset = 32
    for _ in range(ncmds):
        cmd, size = struct.unpack_from("<II", image, offset)
        if cmd == LC_CODE_SIGNATURE:
            dataoff = struct.unpack_from("<I", image, offset + 8)[0]
            break
        offset += size
    else:
        return ["no LC_CODE_SIGNATURE"]
    _, _, count = struct.unpack_from(">III", image, dataoff)
    directories = []
    for i in range(count):
        _, blob = struct.unpack_from(">II", image, dataoff + 12 + 8 * i)
        if struct.unpack_from(">I", image, dataoff + blob)[0] == CODE_DIRECTORY:
            directories.append(dataoff + blob)
    if not directories:
        return ["the signature holds no code directory"]
    cd = directories[0]
    (_, _, _, flags, hash_offset, _, _, code_slots, code_limit, hash_size, hash_type, _,
     page_shift) = struct.unpack_from(">IIIIIIIIIBBBB", image, cd)
    faults = []
    if not flags & CS_ADHOC:
        faults.append(f"code directory flags {flags:#x}: not ad-hoc")
    if hash_type != SHA256 or hash_size != 32:
        return faults + [f"hash type {hash_type}, size {hash_size}: not SHA-256"]
    page = 1 << page_shift
    if code_slots != (code_limit + page - 1) // page or code_limit != dataoff:
        faults.append(f"{code_slots} pages up to {code_limit} do not cover the binary up to its "
                      f"signature at {dataoff}")
    for slot in range(code_slots):
        stored = image[cd + hash_offset + 32 * slot:cd + hash_offset + 32 * (slot + 1)]
        actual = hashlib.sha256(image[slot * page:min((slot + 1) * page, code_limit)]).digest()
        if stored != actual:
            faults.append(f"page {slot} does not match its hash")
            break
    return faults


def unwind_faults(objdump, dwarfdump, binary, arch):
    """Unwind entries (__eh_frame) whose code address is not a function's
    start: a linker that moves the code without them leaves C++ exceptions
    unwinding by rules written for other code, which ends the host process."""
    frames = run(dwarfdump, "--eh-frame", f"--arch={arch}", binary)
    entries = {int(pc, 16) for pc in re.findall(r"FDE cie=\S+ pc=([0-9a-f]+)\.\.", frames)}
    starts = run(objdump, "--macho", "--function-starts", f"--arch={arch}", binary)
    functions = {int(address, 16) for address in re.findall(r"^([0-9a-f]{8,})$", starts, re.M)}
    stray = sorted(entries - functions)
    if stray:
        return [f"{len(stray)} of {len(entries)} unwind entries start at no function "
                f"(first at {stray[0]:#x})"]
    return []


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
    if len(sys.argv) not in (3, 6):
        print(__doc__, file=sys.stderr)
        return 2
    bundle, version = sys.argv[1:3]
    objdump, lipo, dwarfdump = (sys.argv[3:6] if len(sys.argv) == 6 else
                                ("llvm-objdump-14", "llvm-lipo-14", "llvm-dwarfdump-14"))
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
        with open(binary, "rb") as f:
            images = slices(f.read())
        for arch in sorted(set(archs) & set(SLICES)):
            faults += [f"{arch}: {fault}" for fault in
                       check_slice(objdump, binary, arch, info.get("LSMinimumSystemVersion"))]
            faults += [f"{arch}: {fault}" for fault in signature_faults(images[arch])]
            faults += [f"{arch}: {fault}" for fault in
                       unwind_faults(objdump, dwarfdump, binary, arch)]
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print(f"{bundle}: universal MH_BUNDLE, {len(SLICES)} signed slices, "
              f"exports {sorted(EXPORTS)}, links only {LIBSYSTEM}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
