#!/usr/bin/env python3
"""Renders the same clips through two builds of an effect and compares the frames.

Used to show that an optimisation leaves the picture alone:
    python3 scripts/compare_builds.py OLD.so NEW.so
and, with --old-fxhost, that a change to the host (what it sends each frame)
leaves it alone too: OLD.so is then rendered by that build's fxhost.
Each case renders a few frames with a fixed frame step through both libraries
(fxhost render, PAM output) and reports the largest difference of any byte.
Exits non-zero when a case differs by more than --tolerance.
"""
import argparse
import glob
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FXHOST = os.path.join(ROOT, "build", "host", "fxhost")

# Every optional stage off in turn and together, and the "Mix" edge.
STAGE_CASES = [
    ("defaults", []),
    ("no caustics", ["Caustics=0"]),
    ("no wrap glints", ["Wrap Shine=0"]),
    ("no caustics, no wrap", ["Caustics=0", "Wrap Shine=0"]),
    ("no strands", ["Strands=0"]),
    ("strand opacity 0", ["Strand Opacity=0"]),
    ("no glow", ["Glow=0"]),
    ("no drips", ["Drips=0"]),
    ("no drips, no glow", ["Drips=0", "Glow=0"]),
    ("no comb", ["Comb Picture=0"]),
    ("Mix 0", ["Mix=0"]),
    ("Mix 0.0005", ["Mix=0.0005"]),
    ("Mix 0.5", ["Mix=0.5"]),
    ("everything off", ["Caustics=0", "Wrap Shine=0", "Strands=0", "Drips=0", "Glow=0",
                        "Comb Picture=0"]),
    ("Swirl, High", ["Style=Swirl", "Quality=High"]),
]


def options(lib, name):
    """A parameter's option names and its default one, as lib registers them (fxhost info)."""
    out = subprocess.run([FXHOST, "info", lib, "--json"], check=True, capture_output=True,
                         text=True).stdout
    for p in json.loads(out)["parameters"]:
        if p["name"] == name:
            return p["options"], p["options"][round(p["default"])]
    sys.exit(f"{lib} has no parameter {name!r}")


def wide_cases(lib):
    """Each style, quality (but the default, which "defaults" renders) and hair colouring,
    and the controls that reach the flow field from other sides: the beat kick, the
    direction and the subject search."""
    styles, _ = options(lib, "Style")
    qualities, default_quality = options(lib, "Quality")
    colours, _ = options(lib, "Hair Color")
    return (
        [(f"style {s}", [f"Style={s}"]) for s in styles]
        + [(f"quality {q}", [f"Quality={q}"]) for q in qualities if q != default_quality]
        + [(f"colour {c}", [f"Hair Color={c}", "Strands=0.4"]) for c in colours]
        + [
            ("beat kick at 128 bpm", ["Beat Kick=1", "Turbulence=1.6"], ["--bpm", "128"]),
            ("direction and comb", ["Direction=70", "Comb Picture=0.9", "Comb Length=1"]),
            ("free strands", ["Follow Subject=0", "Strands=0.5", "Clumping=0.2"]),
        ]
    )


def render(lib, settings, out_dir, size, frames, extra=(), fxhost=None):
    args = [fxhost or FXHOST, "render", lib, "--size", size, "--frames", str(frames),
            "--fps", "30", "--output", os.path.join(out_dir, "f%03d.pam")] + list(extra)
    for s in settings:
        args += ["--set", s]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return sorted(glob.glob(os.path.join(out_dir, "f*.pam")))


def largest_difference(a_files, b_files):
    if len(a_files) != len(b_files):
        return 255
    worst = 0
    for a, b in zip(a_files, b_files):
        with open(a, "rb") as fa, open(b, "rb") as fb:
            da, db = fa.read(), fb.read()
        if len(da) != len(db):
            return 255
        if da != db:
            worst = max(worst, max(abs(x - y) for x, y in zip(da, db)))
    return worst


SIZE = "320x180"
FRAMES = 6


def compare_cases(old, new, size=SIZE, frames=FRAMES, cases=None, old_fxhost=None):
    """Yields (label, largest byte difference) for each case, rendered through both builds;
    by default every stage case and every wide case of the new build."""
    if cases is None:
        cases = STAGE_CASES + wide_cases(new)
    for label, settings, *extra in cases:
        extra = extra[0] if extra else []
        with tempfile.TemporaryDirectory() as tmp:
            old_dir, new_dir = os.path.join(tmp, "old"), os.path.join(tmp, "new")
            os.mkdir(old_dir)
            os.mkdir(new_dir)
            yield label, largest_difference(
                render(old, settings, old_dir, size, frames, extra, old_fxhost),
                render(new, settings, new_dir, size, frames, extra))


def table_header():
    return ["| Case | Frames | Largest byte difference |", "|---|---|---|"]


def table_row(label, frames, diff):
    return f"| {label} | {frames} | {diff} |"


def main():
    global FXHOST
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--size", default=SIZE)
    parser.add_argument("--frames", type=int, default=FRAMES)
    parser.add_argument("--tolerance", type=int, default=0)
    parser.add_argument("--fxhost", default=FXHOST,
                        help="the fxhost that renders NEW, and OLD unless --old-fxhost "
                             "(default: this tree's build/)")
    parser.add_argument("--old-fxhost", help="the fxhost that renders OLD")
    args = parser.parse_args()
    # A build folder other than build/ (the suite's) names its own host.
    FXHOST = args.fxhost

    failed = False
    print("\n".join(table_header()))
    for label, diff in compare_cases(args.old, args.new, args.size, args.frames,
                                     old_fxhost=args.old_fxhost or args.fxhost):
        failed |= diff > args.tolerance
        print(table_row(label, args.frames, diff), flush=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
