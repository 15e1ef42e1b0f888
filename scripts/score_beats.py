#!/usr/bin/env python3
"""Scores the beat trackers on recorded loops and generated music, beside aubio.

The recorded loops come from Debian's lmms-common package, fetched with
apt-get download and unpacked with dpkg -x into the work folder (never into
the source tree). Each loop's true tempo is its length over a whole number of
beats; a loop whose onsets do not sit on that grid is left out and said so.
Each is repeated to 20 s. The songs are the demo projects of the same
package, rendered whole by the lmms program; each song's true tempo is the
one its project sets, and a song that does not follow that grid (a sample or
an arpeggio running at its own tempo) is left out and said so; a stretch of
a kept song that does not has no tempo judged, and is listed. The generated
tracks come from beat_probe --generate, which knows their true beats.

For every track: the whole-track tempo against the truth (Acc1: within 4 %;
Acc2: also at x1/2, x2, x1/3, x3), the beat F-measure (+-70 ms), whether the
tempo was handed on as confident, the live tracker's time to lock (in beats)
and whether it held, and `aubio tempo` / `aubio beat` on the same file.

  score_beats.py --probe build/tests/beat_probe --work build/beat-eval [--short]
                 [--markdown] [--json FILE] [--check]

--check exits 1 when a goal is missed (used by the test suite with --short):
a sure wrong tempo, a tempo no octave of the truth, recorded Acc1 under 90 %,
or a mean beat F under 0.9 on the recordings or the songs;
77 when the recordings cannot be fetched, so the suite can skip.
"""
import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

SECONDS = 20.0
TOLERANCE = 0.04
WINDOW = 0.07
# A recording follows its grid where this share of its onsets sit on it.
ON_GRID = 0.6
# What the live tracker hears at once, and each stretch of the calibration.
HEARD = 8.0
SAMPLES = "usr/share/lmms/samples"
# The finished songs among lmms-common's projects (the tutorials are sketches).
PROJECTS = ["usr/share/lmms/projects/demos", "usr/share/lmms/projects/shorties"]

# Loops of lmms-common and the beats each spans.
LOOPS = [
    ("beats/909beat01.ogg", 8),
    ("beats/break01.ogg", 4),
    ("beats/break02.ogg", 4),
    ("beats/break03.ogg", 4),
    ("beats/electro_beat01.ogg", 8),
    ("beats/electro_beat02.ogg", 4),
    ("beats/house_loop01.ogg", 4),
    ("beats/jungle01.ogg", 8),
    ("bassloops/tb303_01.ogg", 8),
    ("bassloops/techno_synth01.ogg", 8),
    ("bassloops/techno_bass02.ogg", 4),
    ("latin/latin_guitar01.ogg", 8),
    ("latin/latin_guitar02.ogg", 8),
]
# The four parts of one rave track, mixed: the loop a producer would play.
RAVE_PARTS = ["beats/rave_kick01.ogg", "beats/rave_hihat01.ogg", "beats/rave_snare01.ogg",
              "bassloops/rave_bass01.ogg"]
RAVE_BEATS = 8
# A recorded loop with a break: 8 s of it, 4 s of near silence, then on.
BREAK_LOOP = ("beats/electro_beat01.ogg", 8)

GENERATED = [
    ("groove", 87), ("groove", 100), ("groove", 128), ("groove", 140), ("swing", 96),
    ("fills", 120), ("change", 120), ("quiet-intro", 110), ("break", 124), ("clicks", 90),
    ("clicks", 174), ("drums", 128), ("noisy", 87), ("noisy", 100), ("noisy", 128),
]
SHORT_LOOPS = {"beats/909beat01.ogg", "beats/break02.ogg", "bassloops/tb303_01.ogg",
               "beats/house_loop01.ogg"}
SHORT_GENERATED = {("groove", 87), ("groove", 100), ("swing", 96), ("noisy", 87)}
# Two songs of about 15 s each: the songs' whole path, rendering included.
SHORT_SONGS = {"Surrender-Main", "Crunk(Demo)"}


def run(argv, **kw):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kw).stdout


def duration(path):
    return float(run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                      "csv=p=0", path]).strip())


def fetch_lmms(work):
    root = os.path.join(work, "lmms")
    if os.path.isdir(os.path.join(root, SAMPLES)):
        return root
    os.makedirs(work, exist_ok=True)
    try:
        run(["apt-get", "download", "lmms-common"], cwd=work)
    except (subprocess.CalledProcessError, FileNotFoundError) as e:
        print(f"cannot fetch lmms-common: {e}", file=sys.stderr)
        return None
    deb = [f for f in os.listdir(work) if f.startswith("lmms-common_") and f.endswith(".deb")][0]
    run(["dpkg", "-x", os.path.join(work, deb), root])
    os.remove(os.path.join(work, deb))
    return root


def up_to_date(made, source):
    """Whether a file made from source exists and is no older than it."""
    return os.path.exists(made) and os.path.getmtime(made) >= os.path.getmtime(source)


def onsets_of(path):
    return [float(x) for x in run(["aubio", "onset", "-i", path]).split()]


def on_grid(onsets, period):
    """The share of aubio's onsets that sit within 20 ms of the sixteenth-note
    grid of that beat period from 0 (shifted by up to 30 ms, aubio's own
    delay). A loop not cut to whole beats, or a song part that runs at its
    own tempo, drifts off the grid."""
    step = period / 4
    best = 0
    for shift_ms in range(-30, 11, 2):
        shifted = [o + shift_ms / 1000 for o in onsets]
        best = max(best, sum(1 for o in shifted if abs(o / step - round(o / step)) * step <= 0.02))
    return best / max(1, len(onsets))


def off_grid(onsets, period, end):
    """The stretches of a song that leave its project's grid: HEARD seconds
    with 8 onsets or more, too few of them on the grid. There a part runs at
    a tempo of its own (an arpeggio timed in milliseconds, say) and the
    project's tempo is not the music's: no tempo is judged there."""
    spans = []
    t = HEARD
    while t <= end:
        heard = [o for o in onsets if t - HEARD <= o < t]
        if len(heard) >= 8 and on_grid(heard, period) < ON_GRID:
            if spans and spans[-1][1] >= t - HEARD:
                spans[-1][1] = t
            else:
                spans.append([t - HEARD, t])
        t += 1.0
    return spans


def project_tempo(path):
    """The tempo an lmms project sets, or None when the tempo changes during
    the song (automated). An .mmpz is Qt-compressed: a 4-byte length, then zlib."""
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".mmpz"):
        data = zlib.decompress(data[4:])
    head = ET.fromstring(data).find(".//head")
    bpm = head.find("bpm")
    if bpm is None:
        return float(head.get("bpm"))
    # An automated tempo is an element with an id that an automation pattern names.
    if bpm.get("id") and re.search(rb'<object id="%s"' % bpm.get("id").encode(), data):
        return None
    return float(bpm.get("value"))


def render_song(project, dst):
    """Renders an lmms project to a mono 44.1 kHz file, once."""
    if up_to_date(dst, project):
        return
    raw = dst + ".stereo.wav"
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    # lmms will not run as root without being told that it may.
    run(["lmms", "--allowroot", "render", project, "-f", "wav", "-x", "1", "-o", raw], env=env)
    run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", raw, "-ac", "1", "-ar", "44100", dst])
    os.remove(raw)


def songs(root, work, left_out, only=None):
    """lmms-common's demo songs (or only those named), rendered, with the
    beats of their project's tempo from the first onset to the last."""
    if not shutil.which("lmms"):
        left_out.append("the songs: the lmms program is not installed (scripts/install_deps.sh installs it)")
        return []
    os.makedirs(os.path.join(work, "songs"), exist_ok=True)
    found = []
    for folder in PROJECTS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            found += [os.path.join(dirpath, f) for f in files if f.endswith((".mmp", ".mmpz"))]
    tracks = []
    for project in sorted(found, key=lambda p: os.path.basename(p).lower()):
        name = os.path.splitext(os.path.basename(project))[0]
        if only is not None and name not in only:
            continue
        bpm = project_tempo(project)
        if bpm is None:
            left_out.append(f"{name}: its tempo changes during the song")
            continue
        dst = os.path.join(work, "songs", name + ".wav")
        try:
            render_song(project, dst)
        except subprocess.CalledProcessError as e:
            left_out.append(f"{name}: lmms could not render it ({e.stderr.strip()[-200:] or e})")
            continue
        onsets = onsets_of(dst)
        share = on_grid(onsets, 60 / bpm)
        if share < ON_GRID:
            left_out.append(f"{name}: only {share:.0%} of its onsets on the grid of its project's "
                            f"{bpm:g} BPM (parts that run at their own tempo)")
            continue
        end = duration(dst)
        beats = [t for t in truth_grid(60 / bpm, end)
                 if onsets and onsets[0] - WINDOW <= t <= onsets[-1] + WINDOW]
        tracks.append({"name": name, "kind": "song", "path": dst, "bpm": bpm, "beats": beats, "end": end,
                       "off_grid": off_grid(onsets, 60 / bpm, end)})
    return tracks


def repeat(src, dst, seconds=SECONDS):
    if up_to_date(dst, src):
        return
    run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-stream_loop", "-1", "-i", src,
         "-t", str(seconds), "-ac", "1", "-ar", "44100", dst])


def truth_grid(period, seconds, first=0.0):
    beats, t = [], first
    while t < seconds - 0.05:
        beats.append(t)
        t += period
    return beats


def build_set(args, probe):
    os.makedirs(args.work, exist_ok=True)
    tracks, left_out = [], []
    root = fetch_lmms(args.work)
    if root is None:
        return None, None
    samples = os.path.join(root, SAMPLES)
    for rel, beats in LOOPS:
        if args.short and rel not in SHORT_LOOPS:
            continue
        src = os.path.join(samples, rel)
        length = duration(src)
        share = on_grid(onsets_of(src), length / beats)
        name = os.path.splitext(os.path.basename(rel))[0]
        if share < ON_GRID:
            left_out.append(f"{name}: only {share:.0%} of its onsets on the grid of "
                            f"{beats} beats in {length:.3f} s (not cut to whole beats)")
            continue
        dst = os.path.join(args.work, name + ".wav")
        repeat(src, dst)
        period = length / beats
        tracks.append({"name": name, "kind": "recorded", "path": dst, "bpm": 60 / period,
                       "beats": truth_grid(period, SECONDS)})
    if not args.short:
        # The rave parts, each trimmed to the kick's length and mixed.
        length = duration(os.path.join(samples, RAVE_PARTS[0]))
        one = os.path.join(args.work, "rave_one.wav")
        argv = ["ffmpeg", "-nostdin", "-loglevel", "error", "-y"]
        for part in RAVE_PARTS:
            argv += ["-i", os.path.join(samples, part)]
        chains = "".join(f"[{i}]apad,atrim=0:{length:.6f}[p{i}];" for i in range(len(RAVE_PARTS)))
        mix = "".join(f"[p{i}]" for i in range(len(RAVE_PARTS)))
        argv += ["-filter_complex", f"{chains}{mix}amix=inputs={len(RAVE_PARTS)}:normalize=0",
                 "-ac", "1", "-ar", "44100", one]
        run(argv)
        dst = os.path.join(args.work, "rave_mix.wav")
        repeat(one, dst)
        period = length / RAVE_BEATS
        tracks.append({"name": "rave_mix", "kind": "recorded", "path": dst, "bpm": 60 / period,
                       "beats": truth_grid(period, SECONDS)})
        # A break: the loop cut to near silence (-40 dB) from 8 s for 4 s, on the grid.
        rel, beats = BREAK_LOOP
        src = os.path.join(samples, rel)
        length = duration(src)
        looped = os.path.join(args.work, "break_src.wav")
        repeat(src, looped)
        dst = os.path.join(args.work, "electro_break.wav")
        run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", looped, "-af",
             "volume=enable='between(t,8,12)':volume=0.01", dst])
        period = length / beats
        tracks.append({"name": "electro_break", "kind": "recorded", "path": dst,
                       "bpm": 60 / period, "beats": truth_grid(period, SECONDS),
                       "quiet": (8.0, 12.0)})
    tracks += songs(root, args.work, left_out, SHORT_SONGS if args.short else None)
    for style, bpm in GENERATED:
        if args.short and (style, bpm) not in SHORT_GENERATED:
            continue
        name = f"{style}-{bpm}"
        dst = os.path.join(args.work, name + ".wav")
        truth = json.loads(run([probe, "--generate", style, str(bpm), str(SECONDS), dst]))
        track = {"name": name, "kind": "generated", "path": dst, "bpm": float(bpm),
                 "beats": truth["beats"]}
        if style == "change":
            track["change"] = (10.0, bpm * 1.1)
        quiet = {"break": (8.0, 12.0), "quiet-intro": (0.0, 6.0), "clicks": (0.0, 2.0), "drums": (0.0, 2.0),
                 "noisy": (0.0, 2.0)}
        if style in quiet:
            track["quiet"] = quiet[style]
        tracks.append(track)
    return tracks, left_out


def f_measure(found, truth):
    if not found or not truth:
        return 0.0
    used, hits = set(), 0
    for t in truth:
        best = None
        for i, f in enumerate(found):
            if i not in used and abs(f - t) <= WINDOW and (best is None or abs(f - t) < abs(found[best] - t)):
                best = i
        if best is not None:
            used.add(best)
            hits += 1
    precision, recall = hits / len(found), hits / len(truth)
    return 0.0 if hits == 0 else 2 * precision * recall / (precision + recall)


def acc1(bpm, truth):
    return bpm > 0 and abs(bpm - truth) <= TOLERANCE * truth


def acc2(bpm, truth):
    return any(acc1(bpm * m, truth) for m in (1, 0.5, 2, 1 / 3, 3))


def truth_at(track, t):
    if "change" in track and t >= track["change"][0]:
        return track["change"][1]
    return track["bpm"]


def overlaps(spans, start, end):
    return any(start <= b and end >= a for a, b in spans)


def unjudged(track, start, end):
    """A stretch that overlaps a change of tempo, a quiet intro, a break or
    music off its grid: no one tempo to judge."""
    spans = ([track["quiet"]] if "quiet" in track else []) + track.get("off_grid", [])
    if "change" in track:
        spans.append((track["change"][0], track["change"][0]))
    return overlaps(spans, start, end)


def live_lock(track, live):
    """Beats from the first true beat until the live tempo is right and stays
    right (up to a tempo change, if there is one); None if it never does."""
    end = track["change"][0] if "change" in track else track.get("end", SECONDS)
    truth = track["bpm"]
    lock = None
    for t, bpm, _ in live:
        if t >= end:
            break
        if acc1(bpm, truth):
            if lock is None:
                lock = t
        else:
            lock = None
    if lock is None:
        return None
    return (lock - track["beats"][0]) * truth / 60


def live_wrong(track, live, right=acc1):
    """The first time the live tracker hands on a tempo that is none of the
    track's (before or after a change of tempo), or None. A tempo heard over
    music off its grid is not judged."""
    tempos = [track["bpm"]] + ([track["change"][1]] if "change" in track else [])
    for t, bpm, _ in live:
        if overlaps(track.get("off_grid", []), t - HEARD, t):
            continue
        if bpm > 0 and not any(right(bpm, truth) for truth in tempos):
            return t
    return None


def live_follow(track, live):
    """Seconds after a tempo change until the live tempo is the new one for good."""
    at, new = track["change"]
    since = None
    for t, bpm, _ in live:
        if t < at:
            continue
        if acc1(bpm, new):
            since = t if since is None else since
        else:
            since = None
    return None if since is None else since - at


def aubio_on(path):
    """aubio's tempo and beats for a file, kept beside it until the file changes."""
    kept = path + ".aubio.json"
    if up_to_date(kept, path):
        with open(kept) as f:
            return json.load(f)
    found = {"bpm": float(run(["aubio", "tempo", "-i", path]).split()[0]),
             "beats": [float(x) for x in run(["aubio", "beat", "-i", path]).split()]}
    with open(kept, "w") as f:
        json.dump(found, f)
    return found


def score(track, probe):
    ours = json.loads(run([probe, track["path"]]))
    aubio = aubio_on(track["path"])
    aubio_bpm, aubio_beats = aubio["bpm"], aubio["beats"]
    confident = len(ours["beats"]) >= 2
    tempo = ours["tempo"] if confident else ours["heard_tempo"]
    truth = track["bpm"]
    row = {
        "name": track["name"], "kind": track["kind"], "truth": truth, "tempo": tempo,
        "confidence": ours["confidence"] if confident else ours["heard_confidence"],
        "confident": confident, "acc1": acc1(tempo, truth), "acc2": acc2(tempo, truth),
        "f": f_measure(ours["all_beats"], track["beats"]),
        "windows": [[w[0], acc1(w[1], truth_at(track, w[0] - 4)), acc2(w[1], truth_at(track, w[0] - 4))] + w[2:]
                    for w in ours["windows"] if not unjudged(track, w[0] - HEARD, w[0])],
        "aubio_tempo": aubio_bpm, "aubio_acc1": acc1(aubio_bpm, truth),
        "aubio_acc2": acc2(aubio_bpm, truth), "aubio_f": f_measure(aubio_beats, track["beats"]),
        "lock_beats": live_lock(track, ours["live"]),
        "live_wrong": live_wrong(track, ours["live"]),
        "live_off_octave": live_wrong(track, ours["live"], acc2) is not None,
    }
    if "change" in track:
        row["acc1"] = row["acc2"] = acc1(tempo, truth * 1.05)  # the mean of the two tempos
        row["aubio_acc1"] = row["aubio_acc2"] = acc1(aubio_bpm, truth * 1.05)
        row["follow_seconds"] = live_follow(track, ours["live"])
    row["off_grid"] = track.get("off_grid", [])
    row["live_final"] = ours["live"][-1][1]
    row["live_f"] = f_measure([b for b in ours["live_beats"]], track["beats"])
    return row


def pct(rows, key):
    return f"{sum(1 for r in rows if r[key])}/{len(rows)}"


def mean(rows, key):
    return sum(r[key] for r in rows) / len(rows)


def markdown(rows, left_out):
    out = ["| Track | True BPM | Ours: BPM (conf.) | Acc1 | Acc2 | Beat F | Live lock (beats) | Live beat F | "
           "aubio tempo | aubio Acc1 | aubio Acc2 | aubio beat F |",
           "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    yes = lambda b: "yes" if b else "no"
    for r in rows:
        lock = "never" if r["lock_beats"] is None else f"{r['lock_beats']:.1f}"
        sure = f"{r['confidence']:.2f}" + ("" if r["confident"] else ", not sure")
        out.append(f"| {r['name']} | {r['truth']:.1f} | {r['tempo']:.1f} ({sure}) | {yes(r['acc1'])} | "
                   f"{yes(r['acc2'])} | {r['f']:.2f} | {lock} | {r['live_f']:.2f} | {r['aubio_tempo']:.1f} | "
                   f"{yes(r['aubio_acc1'])} | {yes(r['aubio_acc2'])} | {r['aubio_f']:.2f} |")
    for kind, label in (("recorded", "recorded loops"), ("song", "songs"), ("generated", "generated")):
        rs = [r for r in rows if r["kind"] == kind]
        if not rs:
            continue
        locked = sum(1 for r in rs if r["lock_beats"] is not None and r["lock_beats"] <= 8)
        out.append(f"\n**{label}** ({len(rs)}): Acc1 {pct(rs, 'acc1')}, Acc2 {pct(rs, 'acc2')}, "
                   f"mean beat F {mean(rs, 'f'):.2f}, live locked within 8 beats "
                   f"{locked}/{len(rs)}, mean live beat F {mean(rs, 'live_f'):.2f}, "
                   f"confident and wrong "
                   f"{sum(1 for r in rs if r['confident'] and not r['acc1'])} (live "
                   f"{sum(1 for r in rs if r['live_wrong'] is not None)}, "
                   f"{sum(1 for r in rs if r['live_off_octave'])} of them no octave of the truth); aubio Acc1 "
                   f"{pct(rs, 'aubio_acc1')}, Acc2 {pct(rs, 'aubio_acc2')}, mean beat F "
                   f"{mean(rs, 'aubio_f'):.2f}")
    for r in rows:
        if "follow_seconds" in r:
            f = r["follow_seconds"]
            out.append(f"\n{r['name']}: live follows the change "
                       + ("never" if f is None else f"{f:.1f} s after it"))
    out.append("\n" + calibration(rows))
    for r in rows:
        if r["off_grid"]:
            spans = ", ".join(f"{clock(a)} to {clock(b)}" for a, b in r["off_grid"])
            out.append(f"\nNot judged: {r['name']} from {spans}, its onsets off its project's grid")
    for note in left_out:
        out.append(f"\nLeft out: {note}")
    return "\n".join(out)


def clock(seconds):
    return f"{int(seconds) // 60}:{int(seconds) % 60:02d}"


def calibration(rows):
    """Confidence against correctness over 8-second stretches of every track,
    each heard alone as the live tracker hears it."""
    bins = [(0.0, 0.25), (0.25, 0.5), (0.5, 0.75), (0.75, 1.01)]
    out = ["| Confidence | Stretches | Acc1 right | Acc2 right |", "|---|---|---|---|"]
    for low, high in bins:
        ws = [w for r in rows for w in r["windows"] if low <= w[5] < high]
        if not ws:
            out.append(f"| {low:.2f} to {min(high, 1):.2f} | 0 | - | - |")
            continue
        right1 = sum(1 for w in ws if w[1])
        right2 = sum(1 for w in ws if w[2])
        out.append(f"| {low:.2f} to {min(high, 1):.2f} | {len(ws)} | {right1} ({right1 / len(ws):.0%}) | "
                   f"{right2} ({right2 / len(ws):.0%}) |")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--probe", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--short", action="store_true")
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--json")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    for tool in ("ffmpeg", "ffprobe", "aubio"):
        if not shutil.which(tool):
            print(f"{tool} is not installed", file=sys.stderr)
            return 77
    tracks, left_out = build_set(args, os.path.abspath(args.probe))
    if tracks is None:
        return 77
    rows = [score(t, os.path.abspath(args.probe)) for t in tracks]
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"rows": rows, "left_out": left_out}, f, indent=1)
    print(markdown(rows, left_out))
    if not args.check:
        return 0
    failures = []
    for r in rows:
        if r["confident"] and not r["acc1"]:
            failures.append(f"{r['name']}: confident ({r['confidence']:.2f}) at {r['tempo']:.1f} BPM, "
                            f"truth {r['truth']:.1f}")
        if r["live_wrong"] is not None:
            failures.append(f"{r['name']}: live hands on a wrong tempo from {r['live_wrong']:.1f} s")
        if not r["acc2"]:
            failures.append(f"{r['name']}: {r['tempo']:.1f} BPM is no octave of {r['truth']:.1f}")
    for r in rows:
        for w in r["windows"]:
            if w[5] >= 0.5 and not w[1]:
                failures.append(f"{r['name']}: the stretch ending at {w[0]:.1f} s is sure ({w[5]:.2f}) of "
                                f"a wrong tempo")
    recorded = [r for r in rows if r["kind"] == "recorded"]
    if recorded and sum(r["acc1"] for r in recorded) < 0.9 * len(recorded):
        failures.append(f"recorded Acc1 {pct(recorded, 'acc1')} is under 90 %")
    for kind in ("recorded", "song"):
        these = [r for r in rows if r["kind"] == kind]
        if these and mean(these, "f") < 0.9:
            failures.append(f"{kind} beat F {mean(these, 'f'):.2f} is under 0.9")
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
