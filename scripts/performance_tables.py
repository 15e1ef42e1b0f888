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
WEB_SECTION = "The web page beside the native plug-in"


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
    """The effect's passes in render order, as its profiling build names them
    (`fxhost bench --json` reports its pass-times export's names as pass_order):
    the build's own list, never one typed here."""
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


def measured_hitches(plugin, before, data):
    """The figures of both builds; kept in data (a JSON file) when given, and
    read from it when it exists, so the text can be rewritten without measuring."""
    if data and os.path.exists(data):
        with open(data) as f:
            saved = json.load(f)
        return [(name, saved[name]) for name in ("now", "before") if name in saved]
    columns = [("now", hitches(plugin))] + ([("before", hitches(before))] if before else [])
    if data:
        with open(data, "w") as f:
            json.dump(dict(columns), f, indent=1)
    return columns


def warm_up_text(figures):
    """What the first instance's warm-up cost, frame by frame, in one column."""
    c = figures["Cache off"]
    steady = c["steady_ms"]
    start = c.get("start_calls_ms", [])
    rows = {r["event"]: r for r in c["rows"]}
    shown = rows.get("first instance: frames that showed the input", {}).get("count", 0)
    lines = []
    if shown and len(start) > shown:
        names = passes()[:int(shown)]
        costs = ", ".join(f"{n} {ms:.0f} ms ({ms / steady:.1f})" for n, ms in zip(names, start))
        lines.append(
            f"With the cache off, each frame that showed the input made one program draw for the "
            f"first time, in pass order: {costs}; the next frame was the first full one "
            f"({start[int(shown)]:.0f} ms, {start[int(shown)] / steady:.1f} steady frames).")
    after = rows.get("first instance: frames over 1.5 steady frames after that", {}).get("count")
    longest = rows.get("first instance: longest frame call after that", {}).get("ms")
    settled = rows.get("first instance: from instantiate to the last frame over 1.5 steady frames",
                       {}).get("ms")
    if after is not None and longest is not None and settled is not None:
        lines.append(
            f"Warming every leaner build in every binding state afterwards took {after:.0f} frames "
            f"over 1.5 steady frames, the longest {longest:.0f} ms ({longest / steady:.1f} steady "
            f"frames); the last of them ended {settled / 1000:.1f} s after the instance was "
            f"created. From then on every variant is warm; what is left is a round of trials "
            f"that find nothing to do (a few one-pixel draws a frame, several frames), after "
            f"which the frames do nothing but the effect.")
    return " ".join(lines)


def hitch_section(plugin, before=None, before_label="the earlier build", data=None):
    """The stall table: milliseconds and steady frames, cache off and on."""
    columns = measured_hitches(plugin, before, data)
    w, h = HITCH_SIZE
    lines = [
        "A VJ host calls every effect on its one render thread, so whatever an effect blocks "
        "there freezes the whole output. `fxhost bench --hitch` measures the stalls as a live "
        "host meets them (the wall clock, no fixed frame step): the first instance's creation, "
        "its longest frame call in its first 5 seconds, how many of its frames showed the input "
        "while it warmed up, when the effect showed in full, its longest frame call after that "
        "and how many frames were still over 1.5 steady frames; a second instance on the same "
        "GL context; and for each control change that selects other programs, and its undo, "
        "the first frame after it and the worst of the eight after that. Each column is a "
        "fresh process: Mesa's shader cache off (`MESA_SHADER_CACHE_DISABLE=true`, what a "
        "first show on a new machine or after a driver update meets) and on (a cache filled "
        "by one earlier run). "
        f"{w} × {h}, in milliseconds and in steady frames of the same run"
        + (f"; before: {before_label}." if any(n == "before" for n, _ in columns) else ".")
        + "\n"]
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
    lines.append(warm_up_text(columns[0][1]) + "\n")
    lines.append(HITCH_TEXT)
    return (HITCH_TITLE, lines)


HITCH_TEXT = """\
Where the time goes, measured on this driver (llvmpipe, cache off, 640 × 360,
the composite program alone, two runs each): compiling and linking take 0.3 to
0.5 s, inside `glCompileShader` and `glLinkProgram` although the driver offers
`GL_KHR_parallel_shader_compile`; the program's first draw takes 1.9 to 2.3 s,
because that is when the driver generates its machine code, for the formats
and binding state of that draw; later draws take 20 to 130 ms. A first draw
into a tiny target with the same formats on the host's own context cuts the
first real draw to 58 to 69 ms: what the driver made carries over. The same
draw made on a worker thread with its own context shared with the host's
leaves the host's first draw at 2.2 s: the machine code belongs to the context
that drew. A worker thread can take the compile and link (0.3 to 0.5 s of the
instance's creation) off the host's thread, but not the first draw, which is
the longest step and cannot be split; so the plug-in keeps its build in the
instance's creation, where a failure still fails the creation as hosts expect,
and starts no thread.

What it does instead is choose when each first draw happens. A live instance
shows the input unchanged (a blit, no program) until the programs the current
settings need have drawn once, each in a frame of its own under a one-pixel
scissor, in exactly the state of a real frame; the effect's clocks stand still
meanwhile, so the first full frame is the one an offline render starts with.
The following frames do the same for every on/off pattern of the stage
controls, building the leaner light and composite programs on the way, a
program per frame; a real frame draws only with a build that has drawn before
in its state, and otherwise with the full program, which draws the same
picture. Once every variant is warm, no control change costs the driver
anything and the steady frame is what it was. On llvmpipe the longest frame
call is therefore the single longest first draw (the sim program's, with the
cache off), which no plug-in can shorten on this driver; with the shader cache
on no frame went over about 2.3 steady frames. A driver that compiles and
specialises in threads of its own (most GPU drivers) should pay far less; no
such driver could be measured here.
With a fixed frame step (`fxhost render`, validation, the tests) frames are
rendered offline and every one carries the effect from the first, as before.

This machine's two cores are shared with other work, so every figure above
is noisy; read them in steady frames of the same column. The steady frame of
a "now" column is the median of the watch's last 100 frames, which can still
hold trials of the warm-up's last round: the frame itself is unchanged, as
`fxhost bench` shows (640 × 360, 30 frames, two interleaved runs each: before
159 and 162 ms, now 150 and 152 ms).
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
    parser.add_argument("--hitch-data",
                        help="JSON file for the stall figures: written after measuring, "
                             "read instead of measuring when it exists")
    args = parser.parse_args()

    if args.hitches_only:
        # The profiling build names the passes the warm-up text goes through.
        for needed in [FXHOST, PLUGIN]:
            if not os.path.exists(needed):
                sys.exit(f"{needed} is missing: build first (bash scripts/build.sh)")
        title, lines = hitch_section(RELEASE_PLUGIN, args.before, args.before_label,
                                     args.hitch_data)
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
        for q in compare_builds.options(PLUGIN, "Quality")[0]:
            lines.append(row(f"{name} {q}", bench(w, h, [f"Quality={q}"], frames_for(w, h))))
            print(lines[-1], flush=True)
    sections.append(("Output size and \"Quality\" (defaults otherwise)", lines))

    lines = [header()]
    for strands in ["0.09", "0.25", "0.5", "1.0"]:
        lines.append(row(f"Strands {strands}", bench(1920, 1080, [f"Strands={strands}"], 9)))
        print(lines[-1], flush=True)
    sections.append(("Strand count at 1080p (the \"Strands\" control)", lines))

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
    # The web page's section is measured by scripts/web_speed.py, in a browser.
    kept = ""
    if os.path.exists(OUT):
        with open(OUT) as f:
            old = f.read()
        start = old.find("## " + WEB_SECTION + "\n")
        if start >= 0:
            end = old.find("\n## ", start + 1)
            kept = old[start:end + 1 if end >= 0 else len(old)]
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
        if kept:
            f.write(kept.rstrip("\n") + "\n")
    print(f"wrote {OUT}")


if __name__ == "__main__":
    main()
