#!/usr/bin/env python3
"""Writes the parameter guide from the plug-in itself and the descriptions file:

  docs/parameters.md   every control in its group: what it does, its range and
                       default, its options, and a strip of pictures
  docs/guide.html      the same page for a browser (opens by double-click; the
                       pictures sit beside it in guide/)
  docs/guide/*.jpg     one strip per control, rendered by `fxhost render --sweep`

Each strip shows the control from its minimum to its maximum (every option of
an option list) in two rows: the built-in performer, and a keyed portrait drawn
by scripts/guide_portrait.py. Every other control stays at its default unless
the descriptions file names a setting where the control shows; the guide says
so under the strip.

Run after a build (bash scripts/build.sh); it takes a few minutes.
usage: make_guide.py [--build DIR]
"""
import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import guide_portrait

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCS = os.path.join(ROOT, "docs")
DESCRIPTIONS = os.path.join(DOCS, "parameter-descriptions.json")
STRIPS = "guide"  # beside parameters.md and guide.html

# Rendered at 320 x 240 and shown at half that: small files, and thin strands
# keep their look instead of vanishing below a pixel.
FRAME_WIDTH, FRAME_HEIGHT = 320, 240
# Ten steps a second: the clocks integrate linearly, so the moment shown is
# the same as at any frame rate, for a fraction of the frames. A strip shows
# the frame SECONDS in unless its entry says otherwise.
FPS = 10
SECONDS = 1.5
JPEG_QUALITY = "5"  # ffmpeg's scale: 2 best, 31 worst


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


def seconds(strip):
    return strip.get("seconds", SECONDS)


def frames(strip):
    """Enough frames for the last one to fall at the strip's moment."""
    return round(seconds(strip) * FPS) + 1


def sweep(fxhost, plugin, name, strip, picture, out):
    """Renders one row of a strip; returns the plug-in's text for each frame's value."""
    command = [fxhost, "render", plugin, "--sweep", name, "--size",
               "%dx%d" % (FRAME_WIDTH, FRAME_HEIGHT), "--fps", str(FPS),
               "--frames", str(frames(strip)), "--quiet", "--output", out]
    if picture:
        command += ["--input", picture]
    for setting in strip.get("set", []):
        command += ["--set", setting]
    if "bpm" in strip:
        command += ["--bpm", str(strip["bpm"])]
    return [line.split("\t", 1)[1] for line in run(command).splitlines()]


def join_rows(rows, out):
    """Stacks the rows and halves the size into a JPEG."""
    inputs = []
    for row in rows:
        inputs += ["-i", row]
    graph = "".join("[%d]" % i for i in range(len(rows)))
    graph += "vstack=inputs=%d,scale=iw/2:-2:flags=area" % len(rows)
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y"] + inputs +
                   ["-filter_complex", graph, "-q:v", JPEG_QUALITY, "-frames:v", "1", out],
                   check=True)


def setting_text(strip):
    """What the strip holds besides the swept control, as said under it."""
    parts = ["%s at %s" % tuple(s.split("=", 1)) for s in strip.get("set", [])]
    if "bpm" in strip:
        parts.append("a %g BPM beat" % strip["bpm"])
    text = "Other controls at their defaults" + ("; " + ", ".join(parts) if parts else "")
    text += "; %g s after the effect starts." % seconds(strip)
    if "note" in strip:
        text += " " + strip["note"]
    return text


def range_text(p):
    if p["type"] == "option":
        return "one of %d options" % len(p["options"])
    if p["type"] == "boolean":
        return "off or on"
    return "%g to %g" % (p["min"], p["max"])


def groups(info):
    """The plug-in's parameters in its groups, in the order hosts show them."""
    order = []
    for p in info["parameters"]:
        if p["group"] not in order:
            order.append(p["group"])
    return [(g, [p for p in info["parameters"] if p["group"] == g]) for g in order]


INTRO = ("Every control of {name}, grouped as hosts group them. Each strip shows the "
         "control from its minimum (left) to its maximum (right), or each of its options, "
         "on the built-in performer of `fxhost` (top) and on a keyed portrait the project "
         "draws (bottom). Try any control on your own picture with "
         "`fxhost render --input PICTURE.png --sweep \"NAME\" --output strip.png`.")


def write_markdown(info, entries, labels, path):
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
            entry = entries[p["name"]]
            out += ["### " + p["name"], "", entry["text"], "",
                    "Range: %s. Default: %s." % (range_text(p), p["default_text"]), ""]
            for i, option in enumerate(entry.get("options", [])):
                out.append("- **%s** (%d): %s" % (option["name"], i, option["text"]))
            if entry.get("options"):
                out.append("")
            out += ["![%s, left to right: %s](%s/%s.jpg)" % (
                        p["name"], ", ".join(labels[p["name"]]), STRIPS, slug(p["name"])), "",
                    "*Left to right: %s. %s*" % (" | ".join(labels[p["name"]]),
                                                 setting_text(entry.get("strip", {}))), ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


STYLE = """
body { font: 15px/1.5 system-ui, sans-serif; margin: 0 auto; max-width: 860px; padding: 1em;
       color: #222; background: #fafafa; }
h1 { margin-bottom: 0.2em; } h2 { border-bottom: 1px solid #ccc; margin-top: 2em; }
h3 { margin-bottom: 0.3em; } nav a { margin-right: 0.6em; white-space: nowrap; }
.range { color: #555; } .strip img { width: 100%; display: block; border-radius: 3px; }
.values { display: grid; text-align: center; font-size: 12px; color: #444; }
.setting { font-size: 13px; color: #666; font-style: italic; }
code { background: #eee; padding: 0 0.2em; border-radius: 3px; }
"""


def write_html(info, entries, labels, path):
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
            entry = entries[p["name"]]
            out += ["<h3 id=\"%s\">%s</h3>" % (slug(p["name"]), e(p["name"])),
                    "<p>%s</p>" % e(entry["text"]),
                    "<p class=\"range\">Range: %s. Default: %s.</p>" % (
                        e(range_text(p)), e(p["default_text"]))]
            if entry.get("options"):
                out.append("<ul>%s</ul>" % "".join(
                    "<li><b>%s</b> (%d): %s</li>" % (e(o["name"]), i, e(o["text"]))
                    for i, o in enumerate(entry["options"])))
            values = labels[p["name"]]
            out += ["<div class=\"strip\"><img src=\"%s/%s.jpg\" alt=\"%s from its minimum "
                    "to its maximum\" loading=\"lazy\">" % (STRIPS, slug(p["name"]),
                                                            e(p["name"])),
                    "<div class=\"values\" style=\"grid-template-columns: repeat(%d, 1fr)\">%s"
                    "</div></div>" % (len(values), "".join("<span>%s</span>" % e(v)
                                                           for v in values)),
                    "<p class=\"setting\">%s</p>" % e(setting_text(entry.get("strip", {})))]
    out.append("</body></html>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder")
    args = parser.parse_args()
    fxhost = os.path.join(args.build, "host", "fxhost")
    plugin = os.path.join(args.build, "Qimlab_Silkrun.so")
    for needed in (fxhost, plugin):
        if not os.path.exists(needed):
            sys.exit("missing %s: build first (bash scripts/build.sh)" % needed)

    info = plugin_info(fxhost, plugin)
    entries = checked_descriptions(info)
    strips = os.path.join(DOCS, STRIPS)
    shutil.rmtree(strips, ignore_errors=True)
    os.makedirs(strips)
    labels = {}
    with tempfile.TemporaryDirectory() as work:
        portrait = os.path.join(work, "portrait.png")
        guide_portrait.write_png(portrait, FRAME_WIDTH, FRAME_HEIGHT,
                                 guide_portrait.render(FRAME_WIDTH, FRAME_HEIGHT))
        for i, p in enumerate(info["parameters"]):
            name = p["name"]
            print("[%d/%d] %s" % (i + 1, len(info["parameters"]), name), flush=True)
            strip = entries[name].get("strip", {})
            rows = [os.path.join(work, "performer.png"), os.path.join(work, "portrait-row.png")]
            labels[name] = sweep(fxhost, plugin, name, strip, None, rows[0])
            sweep(fxhost, plugin, name, strip, portrait, rows[1])
            join_rows(rows, os.path.join(strips, slug(name) + ".jpg"))
    write_markdown(info, entries, labels, os.path.join(DOCS, "parameters.md"))
    write_html(info, entries, labels, os.path.join(DOCS, "guide.html"))
    print("wrote docs/parameters.md, docs/guide.html and %d strips in docs/%s/" % (
        len(labels), STRIPS))


if __name__ == "__main__":
    main()
