#!/usr/bin/env python3
"""Plants small faults in the look, one at a time, and reports which tests catch them.

Each plant changes one constant or operator in a GLSL text or in the C++ that
derives uniforms, clocks and styles. For each, on a copy of the source tree
(build/plant-faults/src, so the working tree is never touched), the script
applies the change, rebuilds the GL and unit test programs, runs them, and
reports the plant as caught (with the tests that failed) or escaped, then puts
the file back. The unplanted copy must pass first.

    python3 scripts/plant_faults.py              # every plant
    python3 scripts/plant_faults.py --only comb  # plants whose name holds "comb" (repeatable)
    python3 scripts/plant_faults.py --list

Builds and test runs hold the shared build lock (/tmp/silkrun-cpu.lock, or
$SILKRUN_CPU_LOCK) when it exists. Exits non-zero when a plant escapes. The
report is a Markdown table for docs/testing.md.
"""
import argparse
import contextlib
import fcntl
import os
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(ROOT, "build", "plant-faults")
COPY = os.path.join(WORK, "src")
BUILD = os.path.join(WORK, "build")
TARGETS = ["silkrun_gl_tests", "silkrun_unit_tests"]
# Names the file a plant is in while it is applied; a run that was cut short
# leaves it behind, and the next run rebuilds that file.
PLANTED = os.path.join(WORK, "planted")
TEST_PROGRAMS = [os.path.join(BUILD, "tests", t) for t in TARGETS]

S = "shaders/"
P = "effect/passes/"

# (name, file, text, replacement): the text must occur exactly once in the file.
PLANTS = [
    # The strand ribbons: fragment shading, vertex geometry, uniforms.
    ("strand sheen base", S + "strand.glsl.h", "* (0.15 + 0.25 * kk)", "* (0.18 + 0.25 * kk)"),
    ("strand wet line power", S + "strand.glsl.h",
     "pow(max(0.0, 1.0 - abs(cc)), 6.0)", "pow(max(0.0, 1.0 - abs(cc)), 5.0)"),
    ("strand fibre frequency", S + "strand.glsl.h",
     "sin(vCross.y * (40.0 + 30.0 * h2)", "sin(vCross.y * (42.0 + 30.0 * h2)"),
    ("strand cut edge", S + "strand.glsl.h",
     "smoothstep(0.6, 0.95, abs(cc))", "smoothstep(0.6, 0.9, abs(cc))"),
    ("strand face shade", S + "strand.glsl.h", "(0.78 + 0.22 * face)", "(0.8 + 0.22 * face)"),
    ("strand dark highlight sign", S + "strand.glsl.h",
     "wetLine * 0.75 + sheen * 0.3", "wetLine * 0.75 - sheen * 0.3"),
    ("strand copper palette", S + "strand.glsl.h",
     "vec3(0.80, 0.36, 0.15) * var", "vec3(0.80, 0.38, 0.15) * var"),
    ("strand light direction", S + "strand.glsl.h",
     "vec3(-0.35, 0.55, 0.75)", "vec3(-0.35, 0.5, 0.75)"),
    ("strand taper", S + "strand.glsl.h", "(1.0 - 0.3 * tk * tk)", "(1.0 - 0.35 * tk * tk)"),
    ("strand vertex twist", S + "strand.glsl.h",
     "tk * (5.0 + 9.0 * fract(P.z * 5.3))", "tk * (5.0 + 8.0 * fract(P.z * 5.3))"),
    ("strand minimum width", S + "strand.glsl.h", "max(w, 0.8);", "max(w, 0.9);"),
    ("strand width uniform", P + "strand_pass.cpp", "1.5f) * 6.0f + 0.4f", "1.5f) * 6.5f + 0.4f"),
    ("strand twist clock uniform", P + "strand_pass.cpp",
     '"uTime", 6.0f * f.clocks.flow', '"uTime", 5.0f * f.clocks.flow'),
    # The simulation.
    ("sim fade in", S + "sim.glsl.h", "smoothstep(0.0, 0.14, lp)", "smoothstep(0.0, 0.2, lp)"),
    ("sim root drift", S + "sim.glsl.h", "* 0.025 * lp", "* 0.03 * lp"),
    ("sim fan out", S + "sim.glsl.h", "epoch) - 0.5) * 0.9", "epoch) - 0.5) * 1.0"),
    ("sim kinks", S + "sim.glsl.h", "if (kh < 0.07)", "if (kh < 0.1)"),
    ("sim wave", S + "sim.glsl.h", "uWave * 0.012", "uWave * 0.015"),
    ("sim step length uniform", P + "sim_pass.cpp",
     "static_cast<float>(kStrandPoints - 1)", "static_cast<float>(kStrandPoints - 2)"),
    # The flow field, shared by the flow pass and the simulation.
    ("flow kick surge", S + "flow_field.glsl.h", "kKickSurge = 2.5", "kKickSurge = 2.0"),
    ("flow pull", S + "flow_field.glsl.h", "kPull = 1.6", "kPull = 1.7"),
    ("flow swirl gain", S + "flow_field.glsl.h", "kSwirlGain = 2.2", "kSwirlGain = 2.0"),
    ("flow vortex core", S + "flow_field.glsl.h", "dot(d, d) * 7.0 + 0.12", "dot(d, d) * 6.0 + 0.12"),
    ("flow stream swirl", S + "flow_field.glsl.h", "kSwirlGain / 14.0", "kSwirlGain / 12.0"),
    ("flow speed output", S + "flow.glsl.h", "vec4(dir, l, psi)", "vec4(dir, l * 1.1, psi)"),
    # The comb.
    ("comb streak shade", S + "comb.glsl.h", "mix(0.78, 1.12, sv)", "mix(0.78, 1.2, sv)"),
    ("comb streak highlight", S + "comb.glsl.h", "8.0) * 0.45 + rim", "8.0) * 0.5 + rim"),
    ("comb streak weights", S + "comb.glsl.h",
     "float w = 1.0 - float(i) / 10.0;", "float w = 1.0 - float(i) / 9.0;"),
    ("comb gap darkness", S + "comb.glsl.h", "(1.0 - 0.8 * gap)", "(1.0 - 0.6 * gap)"),
    ("comb length uniform", P + "comb_pass.cpp", "combLength * 0.16f", "combLength * 0.18f"),
    ("comb bands uniform", P + "comb_pass.cpp", '"uBands", 22.321428f', '"uBands", 20.0f'),
    ("comb edge uniform", P + "comb_pass.cpp", "m * m + 0.05f", "m * m + 0.1f"),
    # The light.
    ("light caustic gain", S + "light.glsl.h", "return c * c * 0.6;", "return c * c * 0.7;"),
    ("light glitter scale", S + "light.glsl.h", "40.0 + uCausScale * 60.0", "50.0 + uCausScale * 60.0"),
    ("light glitter share", S + "light.glsl.h", "glit * 0.18", "glit * 0.25"),
    ("light wrap ridge power", S + "light.glsl.h", "pow(max(r1, 0.0), 14.0)", "pow(max(r1, 0.0), 12.0)"),
    ("light refraction scale", S + "light.glsl.h", "vec3(P * 3.2,", "vec3(P * 3.0,"),
    ("light clock uniform", P + "light_pass.cpp", '"uTime", f.clocks.caustic', '"uTime", 1.1f * f.clocks.caustic'),
    # The composite.
    ("composite refraction", S + "composite.glsl.h", "uRefr * 0.0035", "uRefr * 0.004"),
    ("composite wet grade contrast", S + "composite.glsl.h", "(c - 0.5) * 1.2 + 0.47", "(c - 0.5) * 1.3 + 0.47"),
    ("composite caustic brightness", S + "composite.glsl.h", "(0.06 + 1.25 * pow", "(0.06 + 1.0 * pow"),
    ("composite wrap share", S + "composite.glsl.h", "smoothstep(0.15, 0.7, L) * 0.8", "smoothstep(0.15, 0.7, L) * 0.9"),
    ("composite rainbow offset", S + "composite.glsl.h", "uChroma * 3.4", "uChroma * 3.0"),
    ("composite rainbow weights", S + "composite.glsl.h",
     "kSplitW3 = vec3(0.5, 0.25, 0.0)", "kSplitW3 = vec3(0.5, 0.2, 0.0)"),
    ("composite glow levels", S + "composite.glsl.h", "3.0) * 0.55 +", "3.0) * 0.6 +"),
    ("composite drip sparsity", S + "composite.glsl.h", "pow(max(hc, 0.0), 9.0)", "pow(max(hc, 0.0), 8.0)"),
    ("composite mix order", S + "composite.glsl.h", "mix(orig, o, uMix)", "mix(o, orig, uMix)"),
    ("composite pixel uniform", P + "composite_pass.cpp",
     "(1.0f / width) * (height / 1080.0f)", "(1.0f / width) * (height / 1000.0f)"),
    ("composite drip clock uniform", P + "composite_pass.cpp",
     '"uDripT", f.clocks.drip', '"uDripT", 1.5f * f.clocks.drip'),
    # The shared GLSL library.
    ("library luma", S + "common.glsl.h", "vec3(0.2126, 0.7152, 0.0722)", "vec3(0.2126, 0.7, 0.0722)"),
    ("library hash11", S + "common.glsl.h", "q = q * (q + 33.33);", "q = q * (q + 33.3);"),
    ("library simplex normalisation", S + "snoise.glsl.h", "- 0.85373472095314 * r", "- 0.86 * r"),
    ("library picture edge", S + "picture_uv.glsl.h", "uMaxUV - 0.5 /", "uMaxUV - 1.5 /"),
    # Frame values, clocks and styles.
    ("values strand count", "effect/frame_values.cpp", "std::round(static_cast<float>(kMaxStrands) *",
     "std::round(1000.0f *"),
    ("values clump size", "effect/frame_values.cpp", "params[p.clumping] + 2.0f", "params[p.clumping] + 3.0f"),
    ("values noise scale", "effect/frame_values.cpp", "v.style.scale * 1.25f", "v.style.scale * 1.3f"),
    ("values gravity direction", "effect/frame_values.cpp", "v.down[1] = -std::cos(theta)", "v.down[1] = std::cos(theta)"),
    ("clocks flow", "effect/effect_clocks.cpp", "flowSpeed * 0.35f", "flowSpeed * 0.3f"),
    ("clocks kick decay", "effect/effect_clocks.cpp", "std::exp(-5.0f * dt)", "std::exp(-4.0f * dt)"),
    ("clocks caustic", "effect/effect_clocks.cpp", "(1.6f * causticSpeed", "(1.5f * causticSpeed"),
    ("styles tangle turbulence", "effect/styles.cpp", "{0.04f, 1.7f, 0.25f,", "{0.04f, 1.6f, 0.25f,"),
    ("styles morph order", "effect/styles.cpp", "{0, 1, 0, 2, 0, 4, 0, 3}", "{0, 2, 0, 1, 0, 4, 0, 3}"),
    ("styles morph rate", "effect/styles.cpp", "(0.25f * morphSpeed", "(0.2f * morphSpeed"),
]


@contextlib.contextmanager
def build_lock():
    path = os.environ.get("SILKRUN_CPU_LOCK", "/tmp/silkrun-cpu.lock")
    if not os.path.exists(path):
        yield
        return
    with open(path) as handle:
        fcntl.flock(handle, fcntl.LOCK_EX)
        try:
            yield
        finally:
            fcntl.flock(handle, fcntl.LOCK_UN)


def sync_copy():
    """Mirrors the working tree's files (committed or not) into the copy,
    rewriting only files whose content differs so the build stays incremental."""
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT,
                            check=True, capture_output=True).stdout.decode().split("\0")
    for rel in filter(None, listed):
        src = os.path.join(ROOT, rel)
        if not os.path.isfile(src):
            continue
        dst = os.path.join(COPY, rel)
        with open(src, "rb") as f:
            data = f.read()
        if os.path.exists(dst):
            with open(dst, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        # A fresh modification time, so the build sees the file as changed
        # even when it is older than what a plant left behind.
        shutil.copyfile(src, dst)


def configure():
    if os.path.exists(os.path.join(BUILD, "CMakeCache.txt")):
        return
    args = ["cmake", "-S", COPY, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
            "-DSILKRUN_WINDOWS=OFF", "-DSILKRUN_SANITIZER_STAGE=OFF",
            "-DSILKRUN_PROFILE_STAGE=OFF"]
    if shutil.which("ccache"):
        args.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
    with build_lock():
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def build():
    """True when the test programs built. The caller holds the build lock."""
    done = subprocess.run(["cmake", "--build", BUILD, "-j", str(os.cpu_count() or 2),
                           "--target"] + TARGETS, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        sys.stderr.write(done.stdout.decode(errors="replace")[-3000:])
    return done.returncode == 0


def failing_tests():
    """Runs the test programs; the names of the tests that failed. The caller
    holds the build lock."""
    failed = []
    for program in TEST_PROGRAMS:
        report = os.path.join(WORK, os.path.basename(program) + ".xml")
        if os.path.exists(report):
            os.remove(report)
        done = subprocess.run([program, "--gtest_brief=1", "--gtest_output=xml:" + report],
                              cwd=os.path.dirname(program), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        if not os.path.exists(report):
            failed.append(f"{os.path.basename(program)} (exit {done.returncode}, no report)")
            continue
        for case in ElementTree.parse(report).getroot().iter("testcase"):
            if case.find("failure") is not None:
                failed.append(f"{case.get('classname')}.{case.get('name')}")
    return failed


def short(test):
    """A test's name without the gtest instantiation prefix."""
    return test.split("/", 1)[-1] if test.startswith("Cases/") else test


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--only", action="append", default=[],
                        help="run the plants whose name holds this text (repeatable)")
    parser.add_argument("--list", action="store_true", help="list the plants and stop")
    args = parser.parse_args()
    plants = [p for p in PLANTS if not args.only or any(o in p[0] for o in args.only)]
    if args.list:
        for name, path, text, new in plants:
            print(f"{name}: {path}: {text!r} -> {new!r}")
        return 0

    os.makedirs(COPY, exist_ok=True)
    sync_copy()
    if os.path.exists(PLANTED):
        with open(PLANTED) as f:
            os.utime(os.path.join(COPY, f.read().strip()))
        os.remove(PLANTED)
    for name, path, text, _ in plants:
        with open(os.path.join(COPY, path)) as f:
            count = f.read().count(text)
        if count != 1:
            sys.exit(f"plant '{name}': {path} holds its text {count} times, not once")
    configure()
    with build_lock():
        if not build():
            sys.exit("the unplanted copy does not build")
        baseline = failing_tests()
    if baseline:
        sys.exit("the unplanted copy fails: " + ", ".join(baseline))

    rows = []
    escaped = 0
    start = time.time()
    for name, path, text, new in plants:
        target = os.path.join(COPY, path)
        with open(target) as f:
            original = f.read()
        try:
            with open(PLANTED, "w") as f:
                f.write(path)
            with open(target, "w") as f:
                f.write(original.replace(text, new))
            with build_lock():
                built = build()
                failed = failing_tests() if built else []
            if not built:
                verdict, by = "did not build", ""
                escaped += 1
            else:
                verdict = "caught" if failed else "escaped"
                escaped += 0 if failed else 1
                by = ", ".join(short(t) for t in failed[:3]) + (
                    f" and {len(failed) - 3} more" if len(failed) > 3 else "")
        finally:
            with open(target, "w") as f:
                f.write(original)
            os.remove(PLANTED)
        rows.append((name, f"`{path}`: `{text}` → `{new}`", verdict, by))
        print(f"{verdict:8} {name}: {by}", flush=True)
    with build_lock():
        build()  # leave the copy's programs unplanted

    print()
    print(f"{len(rows) - escaped} of {len(rows)} plants caught "
          f"({time.strftime('%Y-%m-%d')}, {int(time.time() - start)} s)")
    print()
    print("| Plant | Change | Result | Caught by |")
    print("|---|---|---|---|")
    for name, change, verdict, by in rows:
        print(f"| {name} | {change.replace('|', '¦')} | {verdict} | {by} |")
    return 1 if escaped else 0


if __name__ == "__main__":
    sys.exit(main())
