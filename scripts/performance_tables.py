#!/usr/bin/env python3
"""Measures Silkrun with `fxhost bench` and writes docs/performance.md.

Every figure is a ratio to a host-side full-screen copy of the input measured in
the same run, so the tables say how many copies' worth of work a frame costs on
the machine that made them. Run after a build: python3 scripts/performance_tables.py

With --before LIB (a profiling build of an earlier revision, for example built
from a git worktree with -DSILKRUN_PROFILE=ON -DSILKRUN_PLUGIN_ONLY=ON) the
stage table gains the earlier build's figures beside the current ones, and the
pictures of both builds are compared byte for byte.
"""
import argparse
import json
import os
import platform
import subprocess
import sys
import tempfile

import compare_builds

ROOT = compare_builds.ROOT
FXHOST = compare_builds.FXHOST
PLUGIN = os.path.join(ROOT, "build", "profile", "Qimlab_Silkrun.so")
# The host-thread figures come from the release build: the profiling build's
# timer queries are GL calls of their own.
RELEASE_PLUGIN = os.path.join(ROOT, "build", "Qimlab_Silkrun.so")
OUT = os.path.join(ROOT, "docs", "performance.md")
SIZES = [("720p", 1280, 720), ("1080p", 1920, 1080), ("2160p", 3840, 2160)]
QUALITIES = ["Auto", "Low", "Medium", "High", "Full Size"]


def bench(width, height, settings, frames, plugin=PLUGIN):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "bench.json")
        args = [FXHOST, "bench", plugin, "--size", f"{width}x{height}", "--frames", str(frames),
                "--warmup", "2", "--json", path]
        for s in settings:
            args += ["--set", s]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        with open(path) as f:
            return json.load(f)


_PASSES = []


def passes():
    """The effect's passes in render order, as its profiling build names them."""
    if not _PASSES:
        _PASSES.extend(bench(64, 36, [], 1)["pass_order"])
    return _PASSES


def frames_for(width, height):
    return 5 if width * height > 4_000_000 else 9


def row(label, figures):
    cells = [label, f"{figures['frame']['median_ms']:.1f}",
             f"{figures['copy_reference']['median_ms']:.2f}", f"**{ratio(figures, 'frame')}**"]
    cells += [ratio(figures, p) for p in passes()]
    return "| " + " | ".join(cells) + " |"


def header():
    return ("| Case | Frame ms | Copy ms | Frame ÷ copy | " +
            " | ".join(p + " ÷ copy" for p in passes()) + " |\n|" + "---|" * (4 + len(passes())))


BEFORE_HEADER = ("| Case | Before: frame ÷ copy | Now: frame ÷ copy | Before: light ÷ copy | "
                 "Now: light ÷ copy | Before: composite ÷ copy | Now: composite ÷ copy |\n"
                 "|---|---|---|---|---|---|---|")


def ratio(figures, part):
    copy = figures["copy_reference"]["median_ms"]
    if part == "frame":
        return f"{figures['ratio_to_copy']:.0f}"
    t = figures["passes"].get(part)
    return f"{t['median_ms'] / copy:.0f}" if t and copy > 0 else "–"


def best_of_two(settings, plugin):
    """The faster of two runs: other work on the machine only ever slows a run down."""
    runs = [bench(1920, 1080, settings, 9, plugin) for _ in range(2)]
    return min(runs, key=lambda r: r["ratio_to_copy"])


def before_row(label, before, now):
    cells = [label]
    for part in ("frame", "light", "composite"):
        cells += [ratio(before, part), f"**{ratio(now, part)}**"]
    return "| " + " | ".join(cells) + " |"


def picture_table(before, now):
    """The comparison table's lines and the largest difference in it."""
    lines = compare_builds.table_header()
    worst = 0
    for label, diff in compare_builds.compare_cases(before, now, cases=compare_builds.STAGE_CASES):
        lines.append(compare_builds.table_row(label, compare_builds.FRAMES, diff))
        worst = max(worst, diff)
        print(lines[-1], flush=True)
    return lines, worst


OPTIMISATION_TEXT = """\
On this driver a branch on a uniform costs its whole body whether or not any
pixel takes it: llvmpipe runs every fragment program as SIMD code under an
execution mask. Switching caustics, wrap glints, drips, strands or glow off, or
"Mix" down to 0, therefore saved nothing: the light pass cost the same with
both of its stages off, and a "Mix" 0 frame paid for the whole composite to
show the untouched input.

The light and composite programs now mark those stages with `WITH_*`
switches. When a frame has a stage off, the effect draws with a build of the
program that leaves it out, made the first time that combination is needed
(started in the background where the driver builds without blocking, drawn
with once complete, then reused by every instance on the GL context; until
then the full program draws the same picture). A stage is left out only when
the full program's own test would skip it for every pixel. At "Mix" exactly 0, where mixing gives the input back
exactly, the composite swaps in a build that returns the input, and the light
pass, which still runs, writes only its refraction gradient, since nothing
reads its caustics or glints then. The pictures are unchanged. On a GPU a
uniform branch is cheap already, but a program without the stage also needs
fewer registers, which GPUs size for the worst path.

Left as it is, because the pipeline requires it: the strand pass still builds
the strand texture's mip chain with the glow off (about one copy at 1080p). Explicit level-0 lookups in the comb and composite, and hoisting the
comb's repeated flow lookups by hand, made no measurable difference: the
textures have no mip chain and the compiler already merges identical lookups.
"""

STAGES_OFF = [("all on (defaults)", []), ("no strands", ["Strands=0"]),
              ("no comb", ["Comb Picture=0"]), ("no caustics", ["Caustics=0"]),
              ("no wrap glints", ["Wrap Shine=0"]),
              ("no caustics, no wrap glints", ["Caustics=0", "Wrap Shine=0"]),
              ("no drips", ["Drips=0"]), ("no glow", ["Glow=0"]),
              ("no refraction", ["Refraction=0"]), ("Mix 0 (effect off)", ["Mix=0"])]


HITCH_TITLE = "Stalls on the host's thread"
HITCH_SIZE = (640, 360)


def hitches(plugin):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "hitch.json")
        w, h = HITCH_SIZE
        subprocess.run([FXHOST, "bench", plugin, "--size", f"{w}x{h}", "--hitch", "--json", path],
                       check=True, stdout=subprocess.DEVNULL)
        with open(path) as f:
            return json.load(f)


def hitch_section(plugin, before=None, before_label="the earlier build"):
    """The stall table: milliseconds and steady frames, cache off and on."""
    columns = [("now", hitches(plugin))] + ([("before", hitches(before))] if before else [])
    w, h = HITCH_SIZE
    lines = [
        "A VJ host calls every effect on its one render thread, so whatever an effect blocks "
        "there freezes the whole output. `fxhost bench --hitch` measures the stalls: creating "
        "an instance and its first frame, a second instance on the same GL context, and for "
        "each control change that selects another program the first frame after it and the "
        "worst of the eight after that. Each column is a fresh process: Mesa's shader cache "
        "off (`MESA_SHADER_CACHE_DISABLE=true`, what a first show on a new machine or after a "
        "driver update meets) and on (a cache filled by one earlier run). "
        f"{w} × {h}, in milliseconds and in steady frames of the same run"
        + (f"; before: {before_label}." if before else ".") + "\n"]
    head = "| Event |"
    rule = "|---|"
    for name, figures in columns:
        for cache in ("Cache off", "Cache on"):
            head += f" {name}, {cache.lower()}: ms | frames |"
            rule += "---|---|"
    lines += [head, rule]
    rows = columns[0][1]["Cache off"]["rows"]
    for i, r in enumerate(rows):
        cells = [r["event"]]
        for _, figures in columns:
            for cache in ("Cache off", "Cache on"):
                c = figures[cache]
                row = c["rows"][i]
                if "count" in row:
                    cells += [f"{row['count']:.0f}", ""]
                    continue
                ms = row["ms"]
                cells += [f"{ms:.0f}", f"{ms / c['steady_ms']:.1f}"]
        lines.append("| " + " | ".join(cells) + " |")
    steady = ", ".join(f"{name} {figures[c]['steady_ms']:.0f} ms ({c.lower()})"
                       for name, figures in columns for c in ("Cache off", "Cache on"))
    lines.append(f"\nSteady frames: {steady}.\n")
    lines.append(HITCH_TEXT)
    return (HITCH_TITLE, lines)


HITCH_TEXT = """\
Instances on one GL context share their programs: the first builds them, a
second one's creation and first frame cost about one steady frame instead of
the whole build again. Leaner builds of the light and composite programs are
started during a frame only where the driver offers parallel builds
(`GL_KHR_parallel_shader_compile`), polled without waiting, and drawn with once
complete; the full program draws the same picture until then. llvmpipe offers
the extension but still works on the calling thread: it compiles the GLSL
inside `glCompileShader` and links it inside `glLinkProgram`, so the effect
gives the link a frame of its own after the compiles (the "first frame after"
rows stay within about one steady frame), and it generates the machine code of
a program the first time that program draws (the "worst of the next eight"
rows, several steady frames with the cache off). No effect can move that last
step off the host's thread on this driver; with the shader cache on, which is
how a machine that has shown the effect before runs, every frame stays within
about one steady frame. A driver that compiles in its own threads (most GPU
drivers) keeps all of it off the host's thread.
"""


def replace_section(path, title, lines):
    with open(path) as f:
        text = f.read()
    block = f"## {title}\n\n" + "\n".join(lines) + "\n\n"
    start = text.find(f"## {title}\n")
    if start < 0:
        text = text.rstrip("\n") + "\n\n" + block
    else:
        end = text.find("\n## ", start + 1)
        text = text[:start] + block + (text[end + 1:] if end >= 0 else "")
    with open(path, "w") as f:
        f.write(text.rstrip("\n") + "\n")


def main():
    parser = argparse.ArgumentParser(description="Writes docs/performance.md")
    parser.add_argument("--before", help="profiling build of an earlier revision")
    parser.add_argument("--before-label", default="the earlier build")
    parser.add_argument("--hitches-only", action="store_true",
                        help="only measure the stalls and rewrite their section")
    args = parser.parse_args()

    if args.hitches_only:
        title, lines = hitch_section(RELEASE_PLUGIN, args.before, args.before_label)
        replace_section(OUT, title, lines)
        print(f"rewrote the stall section of {OUT}")
        return

    needed_files = [FXHOST, PLUGIN, RELEASE_PLUGIN] + ([args.before] if args.before else [])
    for needed in needed_files:
        if not os.path.exists(needed):
            sys.exit(f"{needed} is missing: build first (bash scripts/build.sh)")
    sections = []

    if args.before:
        lines = [BEFORE_HEADER]
        for label, settings in STAGES_OFF:
            lines.append(before_row(label, best_of_two(settings, args.before),
                                    best_of_two(settings, PLUGIN)))
            print(lines[-1], flush=True)
        intro = (f"Before: {args.before_label}; now: this revision. 1080p, \"Quality\" Auto, "
                 "as multiples of the copy measured in the same run, the faster of two runs "
                 "each. Rows whose programs did not change (the defaults, no comb, no "
                 "refraction) show how far two runs of the same work differ on this machine: "
                 "about a tenth.\n")
        pictures, worst = picture_table(args.before, PLUGIN)
        verdict = ("every byte of every frame is the same." if worst == 0 else
                   f"frames differ, by up to {worst} in a byte.")
        changed = ("What changed: programs without the stages a frame has off",
                   [OPTIMISATION_TEXT, intro] + lines +
                   ["", "The same clips through both builds "
                    f"({compare_builds.SIZE.replace('x', ' × ')}, fixed frame step, "
                    "`scripts/compare_builds.py`): " + verdict + "\n"] + pictures)

    lines = [header()]
    for name, w, h in SIZES:
        for q in QUALITIES:
            lines.append(row(f"{name} {q}", bench(w, h, [f"Quality={q}"], frames_for(w, h))))
            print(lines[-1], flush=True)
    sections.append(("Output size and \"Quality\" (defaults otherwise)", lines))

    lines = [header()]
    for strands in ["0.09", "0.25", "0.5", "1.0"]:
        lines.append(row(f"Strands {strands}", bench(1920, 1080, [f"Strands={strands}"], 9)))
        print(lines[-1], flush=True)
    sections.append(("Strand count at 1080p (\"Strands\" × 1024 strands)", lines))

    lines = [header()]
    for label, settings in STAGES_OFF:
        lines.append(row(label, bench(1920, 1080, settings, 9)))
        print(lines[-1], flush=True)
    sections.append(("Each optional stage off in turn at 1080p", lines))

    if args.before:
        sections.append(changed)
    sections.append(hitch_section(RELEASE_PLUGIN, args.before, args.before_label))

    defaults = bench(1920, 1080, [], 15)
    renderer = defaults["renderer"]
    release = bench(1920, 1080, [], 15, RELEASE_PLUGIN)
    with open(OUT, "w") as f:
        f.write("# Performance\n\n")
        f.write("Generated by `scripts/performance_tables.py` with `fxhost bench` and the profiling "
                "build of the plug-in (`build/profile/`), on this machine:\n\n")
        f.write(f"- {platform.processor() or platform.machine()}, {os.cpu_count()} cores, "
                f"{platform.system()} {platform.release()}\n- renderer: {renderer}\n\n")
        f.write("Every figure is measured against a reference in the same run: a full-screen copy "
                "of the input into the output by the host itself (a framebuffer blit), the least "
                "any effect could cost. \"Frame ms\" is the whole frame call with the GPU work "
                "finished (glFinish); the pass columns are GPU timer queries, as multiples of the "
                "copy. This machine has no GPU: Mesa's llvmpipe rasterises on the CPU, so the "
                "ratios, not the milliseconds, are what carries over to other machines, and a "
                "software rasteriser weighs fragment work far more heavily than a GPU does.\n\n")
        copy = defaults["copy_reference"]["median_ms"]
        f.write("## Where a 1080p frame at the defaults goes\n\n")
        f.write(f"The frame costs {defaults['ratio_to_copy']:.0f} copies "
                f"({defaults['frame']['median_ms']:.1f} ms against {copy:.2f} ms). Per pass:\n\n")
        f.write("| Pass | GPU ms | ÷ copy | Share |\n|---|---|---|---|\n")
        total = sum(t["median_ms"] for t in defaults["passes"].values())
        for p in passes():
            t = defaults["passes"].get(p)
            if t:
                f.write(f"| {p} | {t['median_ms']:.2f} | {t['median_ms'] / copy:.0f} | "
                        f"{100 * t['median_ms'] / total:.0f} % |\n")
        f.write(f"\nOn the host thread (release build), with the GL calls swallowed by fxhost's "
                f"counting layer so that only the plug-in's own work is left, a frame call costs "
                f"{release['host_cpu']['median_ms'] * 1000:.0f} µs. "
                f"A steady frame makes {release['gl_calls_per_frame']} GL calls and no heap "
                f"allocation ({release['heap_allocations']} in {release['frames']} frames); "
                "the test suite holds it to that (no uniform lookups, no glGetError, no sync or "
                "readback, no target rebuilt).\n\n")
        for title, lines in sections:
            f.write(f"## {title}\n\n" + "\n".join(lines) + "\n\n")
    print(f"wrote {OUT}")


if __name__ == "__main__":
    main()
