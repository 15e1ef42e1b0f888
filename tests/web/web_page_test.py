#!/usr/bin/python3
"""The web page in headless Chromium (WebGL2 through SwiftShader), against the
native plug-in on llvmpipe: the reference frames, the default look, a control
moved in the page and a preset saved there, each rendered by fxhost too.

usage: web_page_test.py PAGE_DIR FXHOST REFERENCE_DIR OUTPUT_DIR [unittest args]

The two drivers compute the same programs with different floating-point
code (SwiftShader's and llvmpipe's sin, exp, pow and fused multiply-adds,
and the half-float targets' rounding), and the strand simulation carries
its state from frame to frame, so a strand a fraction of a pixel apart in
one frame is a little further apart ten frames later. The pictures agree
closely, not exactly: each case states how close (docs/web.md has the
measured figures)."""

import base64
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import pictures  # noqa: E402

PAGE, FXHOST, REFERENCES, OUTPUT = sys.argv[1:5]
del sys.argv[1:5]

STEP = 0.1  # the reference frames' fixed step, and fxhost render's at --fps 10
W, H = 128, 72


class Tolerance:
    """How far a browser picture may be from the native one: the mean channel
    difference in levels, and the share of pixels where some channel is more
    than 8 levels apart (a strand that moved)."""

    def __init__(self, mean, moved):
        self.mean, self.moved = mean, moved


# The reference frames' cases, with each case's web bounds beside it.
with open(os.path.join(REFERENCES, "cases.json")) as f:
    REFERENCE_CASES = json.load(f)["cases"]
# The looks rendered as fxhost render draws them (the performer moving),
# about twice what was measured (docs/web.md). A lost pass or a wrong colour
# moves a third to all of the subject's pixels.
DEFAULT_LOOK = Tolerance(0.4, 0.01)
JET_BLACK_SHINE = Tolerance(0.3, 0.005)
SAVED_PRESET = Tolerance(1.5, 0.03)
KEYED_PICTURE = Tolerance(0.4, 0.005)


def green_screen_picture(path, width, height):
    """An opaque picture as a camera in front of a green cloth sees it: a
    face and shoulders on green, for the chroma key to take out."""
    rgba = bytearray()
    for y in range(height):
        for x in range(width):
            u, v = (x + 0.5) / width, (y + 0.5) / height
            if ((u - 0.5) / 0.12) ** 2 + ((v - 0.4) / 0.22) ** 2 < 1:
                rgba += bytes((225, 180, 150, 255))
            elif ((u - 0.5) / 0.35) ** 2 + ((v - 1.05) / 0.4) ** 2 < 1:
                rgba += bytes((40, 90, 160, 255))
            else:
                rgba += bytes((20, 200, 40, 255))
    pictures.write_png(path, width, height, bytes(rgba))


def moved_share(a, b):
    moved = 0
    for i in range(0, len(a), 4):
        if max(abs(a[i + c] - b[i + c]) for c in range(4)) > 8:
            moved += 1
    return moved / (len(a) // 4)


def fxhost_render(*arguments):
    """fxhost render of W × H, ten frames at the fixed step, as premultiplied bytes."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.png")
        subprocess.run([FXHOST, "render", "-q", "--size", "%dx%d" % (W, H), "--frames", "10",
                        "--fps", str(round(1 / STEP)), "-o", out, *arguments], check=True)
        width, height, rgba = pictures.read_png(out)
        assert (width, height) == (W, H)
        return pictures.premultiply(rgba)


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.opened = browser.open_page(PAGE, "?step=%g" % STEP)
        cls.page = cls.opened.__enter__()
        if not cls.page.evaluate("window.silkrunReady"):
            raise RuntimeError("the page could not start the effect: " +
                               cls.page.evaluate("document.getElementById('status').textContent"))

    @classmethod
    def tearDownClass(cls):
        cls.opened.__exit__(None, None, None)

    def render(self, **request):
        request.setdefault("width", W)
        request.setdefault("height", H)
        request.setdefault("frames", 10)
        answer = self.page.evaluate("Page.renderForTest(%s)" % json.dumps(request))
        return base64.b64decode(answer)

    def assertClose(self, name, actual, expected, tolerance):
        largest, mean, _ = pictures.difference(actual, expected)
        moved = moved_share(actual, expected)
        os.makedirs(OUTPUT, exist_ok=True)
        print("%s: largest %d, mean %.3f, moved %.2f %%" % (name, largest, mean, 100 * moved))
        if mean > tolerance.mean or moved > tolerance.moved:
            pictures.write_png(os.path.join(OUTPUT, name + "-web.png"), W, H, actual)
            pictures.write_png(os.path.join(OUTPUT, name + "-native.png"), W, H, expected)
        self.assertLessEqual(mean, tolerance.mean, name)
        self.assertLessEqual(moved, tolerance.moved, name)

    def assertFar(self, name, a, b, tolerance):
        """Pictures that a change of look must tell apart, by far more than
        the two drivers differ."""
        _, mean, _ = pictures.difference(a, b)
        moved = moved_share(a, b)
        print("%s against the other look: mean %.3f, moved %.2f %%" % (name, mean, 100 * moved))
        self.assertGreater(moved, 4 * tolerance.moved, name + ": the look did not change the picture")


class Live(unittest.TestCase):
    """The page as a user opens it: no fixed step, its own frame loop."""

    def test_the_page_plays_and_pauses(self):
        with browser.open_page(PAGE) as page:
            page.wait_for("Page.frameIndex > 10 ? true : null")
            # The warm-up shows the input unchanged; then the effect moves on.
            page.wait_for("Page.frameIndex > 40 ? true : null")
            first = page.evaluate("Page.readFrame()")
            page.wait_for("Page.frameIndex > 50 ? true : null")
            self.assertNotEqual(page.evaluate("Page.readFrame()"), first, "the picture stands still")
            self.assertRegex(page.evaluate("document.getElementById('frametime').textContent"),
                             r"^[0-9.]+ ms a frame$")
            page.evaluate("document.getElementById('pause').click()")
            paused = page.evaluate("Page.frameIndex")
            held = page.evaluate("Page.readFrame()")
            page.evaluate("new Promise((done) => setTimeout(done, 500))")
            self.assertEqual(page.evaluate("Page.frameIndex"), paused)
            self.assertEqual(page.evaluate("Page.readFrame()"), held)
            page.evaluate("document.getElementById('step').click()")
            self.assertEqual(page.evaluate("Page.frameIndex"), paused + 1)
            self.assertNotEqual(page.evaluate("Page.readFrame()"), held, "a step drew nothing new")


class ReferenceFrames(WebPage):
    def test_every_case_matches_the_native_reference(self):
        for case in REFERENCE_CASES:
            name = case["name"]
            with self.subTest(name):
                actual = self.render(settings=case["settings"], frames=case.get("frames", 10),
                                     bpm=case.get("bpm", 0.0), how="reference")
                _, _, expected = pictures.read_png(os.path.join(REFERENCES, name + ".png"))
                self.assertClose(name, actual, expected,
                                 Tolerance(case["web"]["mean"], case["web"]["moved"]))


class Looks(WebPage):
    def test_default_look_matches_fxhost(self):
        self.assertClose("default", self.render(), fxhost_render(), DEFAULT_LOOK)

    def test_a_control_moved_in_the_page_changes_the_picture_as_fxhost_set(self):
        default = self.render()
        # The user's way: the page's own select and slider, moved and told so.
        moved = self.page.evaluate("""(() => {
            Page.applyPreset('{}', 'defaults');
            const colour = document.querySelector('[data-param="Hair Color"]');
            colour.value = [...colour.options].find((o) => o.textContent === 'Jet Black').value;
            colour.dispatchEvent(new Event('change'));
            const shine = document.querySelector('[data-param="Shine"]');
            shine.value = shine.max;
            shine.dispatchEvent(new Event('input'));
            return JSON.parse(Page.sr.presetText());
        })()""")
        self.assertEqual(moved["Hair Color"], "Jet Black")
        self.assertEqual(moved["Shine"], 1)
        actual = self.render(keep=True)
        expected = fxhost_render("--set", "Hair Color=Jet Black", "--set", "Shine=1")
        self.assertFar("jet black shine", actual, default, JET_BLACK_SHINE)
        self.assertClose("jet black shine", actual, expected, JET_BLACK_SHINE)

    def test_a_preset_saved_in_the_page_renders_the_same_in_fxhost(self):
        # A shipped preset opened from the page's list, one control moved, saved.
        text = self.page.evaluate("""(async () => {
            const list = document.getElementById('presetlist');
            list.value = 'copper-glow.json';
            await Page.openPreset(list.value);
            const strands = document.querySelector('[data-param="Strands"]');
            strands.value = 0.6;
            strands.dispatchEvent(new Event('input'));
            return Page.sr.presetText();
        })()""")
        actual = self.render(keep=True)
        with tempfile.TemporaryDirectory() as folder:
            saved = os.path.join(folder, "from-the-page.json")
            with open(saved, "w") as f:
                f.write(text)
            expected = fxhost_render("--preset", saved)
        self.assertAlmostEqual(json.loads(text)["Strands"], 0.6, places=6)
        self.assertFar("saved preset", actual, self.render(), SAVED_PRESET)
        self.assertClose("saved preset", actual, expected, SAVED_PRESET)

    def test_a_picture_opened_in_the_page_and_keyed_renders_as_fxhost_key(self):
        # Less tall than the output: fitted inside it with a clear band above
        # and below, without resampling, so both hosts see the same pixels.
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "green-screen.png")
            green_screen_picture(picture, W, H - 8)
            document = self.page.call("DOM.getDocument")
            node = self.page.call("DOM.querySelector", nodeId=document["root"]["nodeId"],
                                  selector="#file")
            self.page.call("DOM.setFileInputFiles", nodeId=node["nodeId"], files=[picture])
            self.page.wait_for("Page.still && Page.still.complete ? true : null")
            self.page.evaluate("""(() => {
                Page.applyPreset('{}', 'defaults');
                const key = document.getElementById('key');
                key.checked = true;
                key.dispatchEvent(new Event('change'));
            })()""")
            actual = self.render(keep=True)
            self.page.evaluate("""(() => {
                const key = document.getElementById('key');
                key.checked = false;
                key.dispatchEvent(new Event('change'));
                document.querySelector('input[name=source][value=performer]').click();
                Page.still = null;
            })()""")
            unkeyed = fxhost_render("--input", picture)
            expected = fxhost_render("--input", picture, "--key", "green")
        # Keyed, the strands grow from the face alone: far from the whole
        # opaque frame's look.
        self.assertFar("keyed picture", actual, unkeyed, KEYED_PICTURE)
        self.assertClose("keyed picture", actual, expected, KEYED_PICTURE)

    def test_a_presets_modulations_are_saved_again_as_written(self):
        modulate = [{"control": "Glow", "source": "bass", "amount": 0.5, "attack_ms": 10,
                     "release_ms": 200}]
        answer = self.page.evaluate("Page.applyPreset(%s, 'music.json')" % json.dumps(
            json.dumps({"Glow": 0.25, "modulate": modulate})))
        self.assertTrue(answer["ok"], answer)
        saved = json.loads(self.page.evaluate("Page.sr.presetText()"))
        self.assertEqual(saved["modulate"], modulate)
        self.assertEqual(saved["Glow"], 0.25)

    def test_a_preset_with_a_mistake_is_told_and_leaves_the_look(self):
        before = self.page.evaluate("Page.sr.presetText()")
        answer = self.page.evaluate("Page.applyPreset('{\"Strands\": 0.5,\\n \"No Such\": 1}', 'bad.json')")
        self.assertFalse(answer["ok"])
        self.assertIn("bad.json:2", answer["error"])
        self.assertEqual(self.page.evaluate("Page.sr.presetText()"), before)


if __name__ == "__main__":
    unittest.main(verbosity=2)
