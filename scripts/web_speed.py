#!/usr/bin/python3
"""Measures the web page's steady frame beside the native plug-in's, on this
machine and at the same sizes, and rewrites that section of
docs/performance.md. Both are timed the same way: the frame call with the GPU
work finished (fxhost bench: glFinish; the page: one pixel read back, since
WebGL's finish does not wait), the median of 30 frames after 5 warm-up ones,
at the defaults on the built-in performer. The runs alternate, twice each, so
that other work on the machine weighs on both alike.

usage: scripts/web_speed.py (after bash scripts/build.sh)"""

import os
import platform
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import browser  # noqa: E402
from performance_tables import OUT, WEB_SECTION, replace_section  # noqa: E402

FXHOST = os.path.join(ROOT, "build", "host", "fxhost")
PAGE = os.path.join(ROOT, "build", "web", "page")
SIZES = [(640, 360), (1280, 720)]
RUNS = 2


def native(width, height):
    out = subprocess.run([FXHOST, "bench", "--size", "%dx%d" % (width, height), "--frames", "30",
                          "--warmup", "5"], check=True, capture_output=True, text=True).stdout
    renderer = re.search(r" on (.*), 30 frames", out).group(1)
    return float(re.search(r"GPU finish: median ([0-9.]+) ms", out).group(1)), renderer


def main():
    figures = {size: {"native": [], "web": []} for size in SIZES}
    with browser.open_page(PAGE, "?step=0.0333333") as page:
        web_renderer = page.evaluate(
            "(() => { const g = document.createElement('canvas').getContext('webgl2');"
            " const e = g.getExtension('WEBGL_debug_renderer_info');"
            " return g.getParameter(e.UNMASKED_RENDERER_WEBGL); })()")
        agent = page.evaluate("navigator.userAgent")
        for _ in range(RUNS):
            for width, height in SIZES:
                ms, native_renderer = native(width, height)
                figures[(width, height)]["native"].append(ms)
                web = page.evaluate("Page.measure({width: %d, height: %d, frames: 30, warmup: 5})"
                                    % (width, height))
                figures[(width, height)]["web"].append(web["median"])
                print(width, height, ms, web["median"], flush=True)
    chrome = re.search(r"Chrome/([0-9]+)", agent).group(1)
    lines = [
        "Measured by `scripts/web_speed.py` on %s, %d cores: the native plug-in through `fxhost "
        "bench` on %s, the page in headless Chromium %s on %s. Each figure is the frame call with "
        "the GPU work finished, the median of 30 frames after 5 warm-up ones, at the defaults on "
        "the built-in performer; the runs alternate, %d of each." % (
            platform.machine(), os.cpu_count(), native_renderer, chrome, web_renderer, RUNS),
        "",
        "| Size | Native ms | Page ms | Page ÷ native |",
        "|---|---|---|---|",
    ]
    for (width, height), f in figures.items():
        n = sorted(f["native"])[len(f["native"]) // 2]
        w = sorted(f["web"])[len(f["web"]) // 2]
        lines.append("| %d × %d | %s | %s | %.1f |" % (
            width, height, " and ".join("%.0f" % x for x in f["native"]),
            " and ".join("%.0f" % x for x in f["web"]), w / n))
    lines += [
        "",
        "Both rasterise on the CPU here: the page pays for SwiftShader (a Vulkan rasteriser "
        "under ANGLE, under WebGL's checks) where the plug-in has llvmpipe, and the page's own "
        "host work (the performer drawn in WebAssembly and uploaded each frame) is outside the "
        "timed call in both. On a machine with a GPU the browser draws through that GPU.",
    ]
    replace_section(OUT, WEB_SECTION, lines)
    print("wrote", OUT)


if __name__ == "__main__":
    main()
