#!/usr/bin/env python3
"""Writes the parameter guide from the plug-in itself and the descriptions file:

  docs/parameters.md    every control in its group: what it does, its range and
                        default, its options, and a strip of pictures
  docs/guide.html       the same page for a browser (opens by double-click; the
                        pictures sit beside it in guide/)
  docs/guide/*.jpg      one strip per control, made from `fxhost render --sweep`
  docs/guide/*.webm     a short looping clip for the controls of motion
  docs/guide/strips.json  where each strip's pictures lie, and how far its first
                        and last differ (tests/guide checks it)

Each strip shows the control at its minimum, middle and maximum (every option
of an option list, a colour's colours) on the built-in performer or on a
keyed portrait drawn by scripts/guide_portrait.py, each picture with its
value under it. Every other control stays at its default unless the
descriptions file names a setting, a subject, a crop into small detail or a
moment where the control shows; the guide says so under the strip, and says
in words where a control shows little in a still.

Run after a build (bash scripts/build.sh); it takes several minutes.
usage: make_guide.py [--build DIR] [--only NAME ...]
"""
import argparse
import html
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

import guide_portrait

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCS = os.path.join(ROOT, "docs")
DESCRIPTIONS = os.path.join(DOCS, "parameter-descriptions.json")
STRIPS = "guide"  # beside parameters.md and guide.html
MANIFEST = "strips.json"

# A picture on the page: twice the size of the first guide's.
TILE_W, TILE_H = 320, 240
# Rendered half as large again and shrunk: fine strands keep their look.
RENDER_W, RENDER_H = 480, 360
# A crop ("crop": its top left corner, as fractions of the picture) shows a
# region of a picture rendered "zoom" times as large (2 unless the entry
# says), one pixel for one: small detail (fringes, drips, glints) magnified.
COLUMNS = 3
GAP = 4
BACKGROUND = "#18181c"  # fxhost render's own
STEPS = 3  # a range: minimum, middle, maximum
# Ten steps a second: the clocks integrate linearly, so the moment shown is
# the same as at any frame rate, for a fraction of the frames. A strip shows
# the frame SECONDS in unless its entry says otherwise.
FPS = 10
SECONDS = 1.5
JPEG_QUALITY = "4"  # ffmpeg's scale: 2 best, 31 worst
# Clips: small, short, looping.
CLIP_W, CLIP_H, CLIP_FPS = 320, 240, 12
CLIP_SKIP = 1.5  # the strands have grown in by then


def slug(name):
    return re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def plugin_info(fxhost, plugin):
    return json.loads(run([fxhost, "info", plugin, "--json"]))


def checked_descriptions(info):
    """The plug-in's descriptions, after checking each parameter has one."""
    with open(DESCRIPTIONS, encoding="utf-8") as f:
        entries = json.load(f).get(info["id"], {}).get("parameters", {})
    missing = [p["name"] for p in info["parameters"] if p["name"] not in entries]
    if missing:
        sys.exit("no description in %s for: %s" % (DESCRIPTIONS, ", ".join(missing)))
    return entries


def shown(info):
    """The controls the guide shows: a colour's green and blue parts belong to its entry."""
    return [p for p in info["parameters"] if p["type"] not in ("green", "blue")]


def seconds(strip):
    return strip.get("seconds", SECONDS)


def frames(strip):
    """Enough frames for the last one to fall at the strip's moment."""
    return round(seconds(strip) * FPS) + 1


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def settings_args(strip):
    args = []
    for setting in strip.get("set", []):
        args += ["--set", setting]
    if "bpm" in strip:
        args += ["--bpm", str(strip["bpm"])]
    return args


def sweep(fxhost, plugin, name, strip, picture, size, out):
    """Renders the strip; returns the plug-in's text for each picture's value."""
    command = [fxhost, "render", plugin, "--sweep", name, "--sweep-steps", str(STEPS),
               "--size", "%dx%d" % size, "--fps", str(FPS), "--frames", str(frames(strip)),
               "--quiet", "--output", out] + settings_args(strip)
    if picture:
        command += ["--input", picture]
    return [line.split("\t", 1)[1] for line in run(command).splitlines()]


def compose(strip_png, size, crop, zoom, count, out):
    """Cuts the sweep's pictures (cropped where asked) with their labels, and lays
    them out COLUMNS across; returns where each picture lies in the result."""
    frame_w, frame_h = size
    strip_w, strip_h = png_size(strip_png)
    band = strip_h - frame_h
    # The labels, centred under each picture, at the size a 480-wide one has.
    label_w = min(frame_w, RENDER_W)
    label_h = round(band * TILE_W / label_w / 2) * 2
    cx, cy = (round(crop[0] * frame_w), round(crop[1] * frame_h)) if crop else (0, 0)
    cw, ch = (frame_w // zoom, frame_h // zoom) if crop else (frame_w, frame_h)
    parts, layout, tiles = [], [], []
    columns = min(COLUMNS, count)
    for i in range(count):
        left = i * (frame_w + 2)  # fxhost's gap between a sweep's pictures
        parts.append("[0]crop=%d:%d:%d:%d,scale=%d:%d:flags=area[p%d]" % (
            cw, ch, left + cx, cy, TILE_W, TILE_H, i))
        parts.append("[0]crop=%d:%d:%d:%d,scale=%d:%d:flags=area[l%d]" % (
            label_w, band, left + (frame_w - label_w) // 2, frame_h, TILE_W, label_h, i))
        parts.append("[p%d][l%d]vstack[c%d]" % (i, i, i))
        x, y = (i % columns) * (TILE_W + GAP), (i // columns) * (TILE_H + label_h + GAP)
        layout.append("%d_%d" % (x, y))
        tiles.append([x, y, TILE_W, TILE_H])
    if count > 1:
        parts.append("".join("[c%d]" % i for i in range(count)) +
                     "xstack=inputs=%d:layout=%s:fill=%s" % (count, "|".join(layout), BACKGROUND))
    else:
        parts[-1] = parts[-1].replace("[c0]", "")
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", strip_png,
                    "-filter_complex", ";".join(parts), "-q:v", JPEG_QUALITY, "-frames:v", "1",
                    out], check=True)
    return tiles


def decode(path):
    """An image's RGB bytes and width, through ffmpeg."""
    width, _ = jpeg_size(path)
    raw = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-f",
                          "rawvideo", "-pix_fmt", "rgb24", "-"], check=True,
                         capture_output=True).stdout
    return raw, width


def jpeg_size(path):
    out = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
               "stream=width,height", "-of", "csv=p=0", path])
    w, h = out.strip().split(",")
    return int(w), int(h)


def tile_difference(path, a, b):
    """Mean absolute difference (0-255, over red, green and blue) of two tiles."""
    raw, width = decode(path)
    total = 0
    for row in range(a[3]):
        ra = ((a[1] + row) * width + a[0]) * 3
        rb = ((b[1] + row) * width + b[0]) * 3
        total += sum(abs(x - y) for x, y in zip(raw[ra:ra + a[2] * 3], raw[rb:rb + b[2] * 3]))
    return total / (a[2] * a[3] * 3)


def clip(fxhost, plugin, name, strip, picture, work, out):
    """Two runs side by side (the clip's values), looping: what a still cannot show."""
    spec = strip["clip"]
    length = spec.get("seconds", 4)
    halves = []
    for i, value in enumerate(spec["values"]):
        half = os.path.join(work, "clip%d.mp4" % i)
        command = [fxhost, "render", plugin, "--size", "%dx%d" % (CLIP_W, CLIP_H), "--fps",
                   str(CLIP_FPS), "--seconds", str(CLIP_SKIP + length), "--quiet",
                   "--set", "%s=%s" % (name, value), "--output", half] + settings_args(strip)
        if picture:
            command += ["--input", picture]
        run(command)
        halves.append(half)
    inputs = []
    for half in halves:
        inputs += ["-ss", str(CLIP_SKIP), "-i", half]
    graph = "".join("[%d]" % i for i in range(len(halves))) + "hstack=inputs=%d" % len(halves)
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y"] + inputs +
                   ["-filter_complex", graph, "-an", "-c:v", "libvpx-vp9", "-crf", "40", "-b:v",
                    "0", "-deadline", "good", "-cpu-used", "4", "-pix_fmt", "yuv420p", out],
                   check=True)
    return spec["values"]


def setting_text(strip, labels):
    """What the strip holds besides the swept control, as said under it."""
    parts = ["%s at %s" % tuple(s.split("=", 1)) for s in strip.get("set", [])]
    if "bpm" in strip:
        parts.append("a %g BPM beat" % strip["bpm"])
    subject = ("a keyed portrait" if strip.get("subject") == "portrait"
               else "the built-in performer")
    text = "Left to right: %s. On %s; other controls at their defaults%s; %g s after the " \
           "effect starts." % (", ".join(labels), subject,
                               ("; " + ", ".join(parts)) if parts else "", seconds(strip))
    if strip.get("crop"):
        text += " A part of the picture, magnified %d times." % strip.get("zoom", 2)
    if "note" in strip:
        text += " " + strip["note"]
    return text


def little_text(strip):
    return strip.get("little", "")


def clip_text(name, strip):
    values = strip["clip"]["values"]
    sides = ["left" if i == 0 else "right" for i in range(len(values))]
    return "In motion, looping: %s (%s)." % (name, ", ".join(
        "%s at %s" % (side, v) for side, v in zip(sides, values)))


def colour_parts(info, p):
    """A colour's red, green and blue parameters, by their host indices."""
    return info["parameters"][p["index"]:p["index"] + 3]


def range_text(info, p):
    if p["type"] == "option":
        return "one of %d options" % len(p["options"])
    if p["type"] == "toggle":
        return "off or on"
    if p["type"] == "red":
        return ("a colour: hosts show one colour control, or three sliders \"%s\", "
                "\"%s_green\" and \"%s_blue\" (its red, green and blue, 0 to 1)"
                % (p["name"], p["name"], p["name"]))
    return "%g to %g" % (p["min"], p["max"])


def default_text(info, p):
    if p["type"] == "toggle":
        return "on" if p["default"] >= 0.5 else "off"
    if p["type"] == "red":
        return "#" + "".join("%02x" % round(c["default"] * 255) for c in colour_parts(info, p))
    return p["default_text"]


def groups(info):
    """The guide's controls in the plug-in's groups, in the order hosts show them."""
    order = []
    for p in shown(info):
        if p["group"] not in order:
            order.append(p["group"])
    return [(g, [p for p in shown(info) if p["group"] == g]) for g in order]


INTRO = ("Every control of {name}, grouped as hosts group them. Each strip shows the "
         "control at its minimum, middle and maximum (left to right), or each of its "
         "options, with the value under each picture, on the built-in performer of "
         "`fxhost` or on a keyed portrait the project draws. The controls of motion have "
         "a looping clip as well. Controls marked live are the ones worth a MIDI knob or a "
         "host's dashboard during a show. Try any control on your own picture with "
         "`fxhost render --input PICTURE.png --sweep \"NAME\" --output strip.png`.")

LIVE = "live: worth a MIDI knob in a show"


def alt_text(name, labels):
    return "%s: %s" % (name, ", ".join(labels))


def write_markdown(info, entries, made, path):
    out = ["# %s parameters" % info["name"], "",
           "<!-- Written by scripts/make_guide.py from the plug-in and "
           "docs/parameter-descriptions.json; edit those, not this file. -->", "",
           info["description"], "",
           "Plug-in ID `%s`, version %s, FFGL API %s, %d parameters. The same guide as a web "
           "page: [guide.html](guide.html)." % (info["id"], info["version"], info["api"],
                                                 len(info["parameters"])), "",
           INTRO.format(name=info["name"]), ""]
    for group, params in groups(info):
        out += ["## " + group, ""]
        for p in params:
            entry, strip = entries[p["name"]], made[p["name"]]
            out += ["### " + p["name"], ""]
            if entry.get("live"):
                out += ["*" + LIVE + "*", ""]
            out += [entry["text"], "",
                    "Range: %s. Default: %s." % (range_text(info, p), default_text(info, p)), ""]
            for i, option in enumerate(entry.get("options", [])):
                out.append("- **%s** (%d): %s" % (option["name"], i, option["text"]))
            if entry.get("options"):
                out.append("")
            out += ["![%s](%s)" % (alt_text(p["name"], strip["labels"]), strip["image"]), "",
                    "*%s*" % setting_text(entry.get("strip", {}), strip["labels"]), ""]
            if little_text(entry.get("strip", {})):
                out += ["Shows little in a still: " + little_text(entry["strip"]), ""]
            if strip.get("clip"):
                out += ["[%s](%s)" % (clip_text(p["name"], entry["strip"]), strip["clip"]), ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


STYLE = """
body { font: 15px/1.5 system-ui, sans-serif; margin: 0 auto; max-width: 1000px; padding: 1em;
       color: #222; background: #fafafa; }
h1 { margin-bottom: 0.2em; } h2 { border-bottom: 1px solid #ccc; margin-top: 2em; }
h3 { margin-bottom: 0.3em; } nav a { margin-right: 0.6em; white-space: nowrap; }
.range { color: #555; } .strip img { max-width: 100%; display: block; border-radius: 3px; }
.clip video { max-width: 100%; display: block; border-radius: 3px; margin-top: 6px; }
.live { background: #2a7; color: #fff; font-size: 12px; padding: 1px 6px; border-radius: 8px;
        margin-right: 0.3em; }
.setting { font-size: 13px; color: #666; font-style: italic; }
.little { font-size: 14px; color: #833; }
code { background: #eee; padding: 0 0.2em; border-radius: 3px; }
"""


def write_html(info, entries, made, path):
    e = html.escape
    intro = re.sub(r"`([^`]*)`", r"<code>\1</code>", e(INTRO.format(name=info["name"])))
    out = ["<!DOCTYPE html>", "<html lang=\"en\"><head><meta charset=\"utf-8\">",
           "<title>%s: every control</title>" % e(info["name"]),
           "<style>%s</style></head><body>" % STYLE,
           "<h1>%s: every control</h1>" % e(info["name"]),
           "<p>%s</p>" % e(info["description"]),
           "<p>Plug-in ID <code>%s</code>, version %s, FFGL API %s, %d parameters.</p>" % (
               e(info["id"]), e(info["version"]), e(info["api"]), len(info["parameters"])),
           "<p>%s</p>" % intro]
    for group, params in groups(info):
        out.append("<nav><b>%s:</b> %s</nav>" % (e(group), " ".join(
            "<a href=\"#%s\">%s</a>" % (slug(p["name"]), e(p["name"])) for p in params)))
    for group, params in groups(info):
        out.append("<h2>%s</h2>" % e(group))
        for p in params:
            entry, strip = entries[p["name"]], made[p["name"]]
            out.append("<h3 id=\"%s\">%s</h3>" % (slug(p["name"]), e(p["name"])))
            if entry.get("live"):
                out.append("<p><span class=\"live\">live</span> %s</p>" % e(LIVE.split(": ")[1]))
            out += ["<p>%s</p>" % e(entry["text"]),
                    "<p class=\"range\">Range: %s. Default: %s.</p>" % (
                        e(range_text(info, p)), e(default_text(info, p)))]
            if entry.get("options"):
                out.append("<ul>%s</ul>" % "".join(
                    "<li><b>%s</b> (%d): %s</li>" % (e(o["name"]), i, e(o["text"]))
                    for i, o in enumerate(entry["options"])))
            out.append("<div class=\"strip\"><img src=\"%s\" alt=\"%s\" width=\"%d\" "
                       "height=\"%d\"></div>" % (strip["image"], e(alt_text(p["name"], strip["labels"])),
                                                 strip["width"], strip["height"]))
            out.append("<p class=\"setting\">%s</p>" % e(setting_text(entry.get("strip", {}),
                                                                      strip["labels"])))
            if little_text(entry.get("strip", {})):
                out.append("<p class=\"little\">Shows little in a still: %s</p>" %
                           e(little_text(entry["strip"])))
            if strip.get("clip"):
                out.append("<div class=\"clip\"><video src=\"%s\" width=\"%d\" height=\"%d\" "
                           "autoplay muted loop playsinline></video><p class=\"setting\">%s</p>"
                           "</div>" % (strip["clip"], CLIP_W * len(entry["strip"]["clip"]["values"]),
                                       CLIP_H, e(clip_text(p["name"], entry["strip"]))))
    out.append("</body></html>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def make_strip(fxhost, plugin, p, entry, portraits, work, strips):
    """One control's strip (and clip): what the pages and the manifest need of it."""
    name = p["name"]
    strip = entry.get("strip", {})
    crop = strip.get("crop")
    zoom = strip.get("zoom", 2)
    size = (TILE_W * zoom, TILE_H * zoom) if crop else (RENDER_W, RENDER_H)
    picture = portraits(size) if strip.get("subject") == "portrait" else None
    raw = os.path.join(work, "sweep.png")
    labels = sweep(fxhost, plugin, name, strip, picture, size, raw)
    image = os.path.join(strips, slug(name) + ".jpg")
    tiles = compose(raw, size, crop, zoom, len(labels), image)
    width, height = jpeg_size(image)
    made = {"image": "%s/%s.jpg" % (STRIPS, slug(name)), "labels": labels, "tiles": tiles,
            "width": width, "height": height,
            "difference": round(tile_difference(image, tiles[0], tiles[-1]), 2)}
    if "clip" in strip:
        clip(fxhost, plugin, name, strip, portraits((CLIP_W, CLIP_H))
             if strip.get("subject") == "portrait" else None, work,
             os.path.join(strips, slug(name) + ".webm"))
        made["clip"] = "%s/%s.webm" % (STRIPS, slug(name))
    return made


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder")
    parser.add_argument("--only", nargs="+", metavar="NAME",
                        help="remake only these strips (the pages are rewritten from the rest)")
    args = parser.parse_args()
    fxhost = os.path.join(args.build, "host", "fxhost")
    plugin = os.path.join(args.build, "Qimlab_Silkrun.so")
    for needed in (fxhost, plugin):
        if not os.path.exists(needed):
            sys.exit("missing %s: build first (bash scripts/build.sh)" % needed)

    info = plugin_info(fxhost, plugin)
    entries = checked_descriptions(info)
    strips = os.path.join(DOCS, STRIPS)
    manifest_path = os.path.join(strips, MANIFEST)
    made = {}
    if args.only:
        with open(manifest_path, encoding="utf-8") as f:
            made = json.load(f)
    else:
        shutil.rmtree(strips, ignore_errors=True)
        os.makedirs(strips)
    controls = [p for p in shown(info) if not args.only or p["name"] in args.only]
    with tempfile.TemporaryDirectory() as work:
        drawn = {}

        def portraits(size):
            if size not in drawn:
                drawn[size] = os.path.join(work, "portrait-%dx%d.png" % size)
                guide_portrait.write_png(drawn[size], size[0], size[1],
                                         guide_portrait.render(size[0], size[1]))
            return drawn[size]

        for i, p in enumerate(controls):
            made[p["name"]] = make_strip(fxhost, plugin, p, entries[p["name"]], portraits, work,
                                         strips)
            print("[%d/%d] %s: first and last differ by %.1f" % (
                i + 1, len(controls), p["name"], made[p["name"]]["difference"]), flush=True)
    with open(manifest_path, "w", encoding="utf-8") as f:
        json.dump(made, f, indent=1, sort_keys=True)
        f.write("\n")
    write_markdown(info, entries, made, os.path.join(DOCS, "parameters.md"))
    write_html(info, entries, made, os.path.join(DOCS, "guide.html"))
    total = sum(os.path.getsize(os.path.join(strips, f)) for f in os.listdir(strips))
    print("wrote docs/parameters.md, docs/guide.html and docs/%s/ (%.1f MB)" % (
        STRIPS, total / 1e6))


if __name__ == "__main__":
    main()
