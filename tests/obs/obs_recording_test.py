#!/usr/bin/env python3
"""Real OBS Studio with the FFGL Effect filter, recording under its own Xvfb.

Each case writes a complete OBS configuration into a fresh home (profile with a
recording path and format, a scene collection with the built-in performer as an
image source and the filter on it), starts OBS recording, lets it run a few
seconds, stops it with SIGINT (as a user closing it) and compares a frame of the
recording:

  effect       the filter, naming no library, loads Silkrun from beside the
               module; the subject differs clearly from the unfiltered picture,
               and is much closer to fxhost's rendering of the same settings
  bad_library  a filter whose library cannot load passes the source through
               unchanged, and OBS does not crash
  two_filters  two sources side by side, each with its own filter: both show
               the effect, and they differ from each other (their own settings)
  key          the performer filmed in front of a green cloth, twice side by
               side: OBS's own Chroma Key before "FFGL Effect" (the recipe the
               README gives) matches fxhost's rendering of the keyed picture;
               the effect before the key grows strands over the whole frame
               and does not
  beat         a media source plays a click track made by ffmpeg; the filter,
               set to take its beat from it, logs the track's tempo; a script
               then removes the source and the filter falls back to its fixed
               tempo without OBS crashing
  modulate     a media source plays a recorded loop; two sources side by side
               hear it, the left with Glow mapped to the bass: the left's
               brightness in the recording follows the bass of the recorded
               sound, the right's does not

The module comes from the build (--module, --module-data, --plugin) or, as a
user installs it from a release, from the archive's install-obs.sh
(--installer).
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import time

WIDTH, HEIGHT = 480, 270
RECORD_SECONDS = 6
FRAME_AT = 4.0  # seconds into the recording: well after start-up
# Fixed settings: many strands, caustics on, a colour far from the picture's.
SETTINGS = {"Style": "Wet Fall", "Strands": 0.5, "Caustics": 0.8, "Hair Color": "Copper",
            "Quality": "Low"}
OTHER_SETTINGS = {"Style": "Swirl", "Strands": 0.4, "Caustics": 0.6, "Hair Color": "Silver",
                  "Quality": "Low"}

# Mean absolute differences on the 0-255 scale over the subject.
EFFECT_MIN = 12.0        # a picture showing the effect differs at least this much
PASSTHROUGH_MAX = 3.0    # the unfiltered picture after OBS's YUV encoding
REFERENCE_RATIO = 0.7    # OBS's frame is this much closer to fxhost's than to the source
TRACK_BPM = 128.0
BEAT_RECORD_SECONDS = 14
REMOVE_AFTER_MS = 11000  # the music source is removed this long after OBS loads the script
# A click every beat with a little noise under it, made by ffmpeg.
CLICKS = ("aevalsrc='0.8*sin(2*PI*1000*t)*exp(-60*mod(t,60/{bpm}))*lt(mod(t,60/{bpm}),0.15)"
          "+0.03*(random(0)*2-1)':s=44100:d=60")
REMOVE_SCRIPT = """obs = obslua
function remove_music()
    obs.remove_current_callback()
    local source = obs.obs_get_source_by_name("Music")
    if source ~= nil then
        obs.obs_source_remove(source)
        obs.obs_source_release(source)
        print("test: removed Music")
    end
end
function script_load(settings)
    obs.timer_add(remove_music, %d)
end
""" % REMOVE_AFTER_MS


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(cmd, **kw):
    result = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        fail("%s failed:\n%s%s" % (" ".join(cmd), result.stdout, result.stderr))
    return result.stdout


def filter_settings(library, settings):
    data = {"bpm": 0.0}
    if library:
        data["library_path"] = library
    for name, value in settings.items():
        data["param:" + name] = value
    return data


# OBS's Chroma Key at its defaults for a green screen (the filter saves these).
CHROMA_KEY = {"id": "chroma_key_filter", "versioned_id": "chroma_key_filter_v2",
              "name": "Chroma Key",
              "settings": {"key_color_type": "green", "similarity": 400, "smoothness": 80}}
# The key's recipe holds the recording this close to fxhost's keyed frame,
# relative to how far the effect before the key lands.
KEY_ORDER_RATIO = 0.5


def effect_filter(filter_data):
    return {"id": "ffgl_effect_filter", "versioned_id": "ffgl_effect_filter",
            "name": "FFGL Effect", "settings": filter_data}


def write_config(home, picture, record_dir, sources, canvas_width, music=None, script=None):
    config = os.path.join(home, ".config", "obs-studio")
    profile = os.path.join(config, "basic", "profiles", "ObsTest")
    scenes = os.path.join(config, "basic", "scenes")
    os.makedirs(profile)
    os.makedirs(scenes)
    with open(os.path.join(config, "global.ini"), "w") as f:
        f.write("[General]\nFirstRun=true\nLastVersion=486539266\nEnableAutoUpdates=false\n"
                "WarnBeforeStartingStream=false\nWarnBeforeStoppingRecord=false\n"
                "ConfirmOnExit=false\n"
                "[Basic]\nProfile=ObsTest\nProfileDir=ObsTest\n"
                "SceneCollection=ObsTest\nSceneCollectionFile=ObsTest\n"
                "ConfigOnNewProfile=false\n")
    with open(os.path.join(profile, "basic.ini"), "w") as f:
        f.write("[General]\nName=ObsTest\n"
                "[Video]\nBaseCX=%d\nBaseCY=%d\nOutputCX=%d\nOutputCY=%d\n"
                "FPSType=0\nFPSCommon=30\nScaleType=bilinear\n"
                "[AdvVideo]\nColorFormat=I444\nColorSpace=709\nColorRange=Full\n"
                "[Output]\nMode=Simple\nFilenameFormatting=recording\n"
                "[SimpleOutput]\nFilePath=%s\nRecFormat=mkv\nRecQuality=Stream\n"
                "StreamEncoder=x264\nRecEncoder=x264\nVBitrate=20000\nPreset=ultrafast\n"
                "FileNameWithoutSpace=true\n"
                % (canvas_width, HEIGHT, canvas_width, HEIGHT, record_dir))
    items, entries = [], []
    for i, (name, x, filters) in enumerate(sources):
        # A source's filters in OBS's order: the first in the list runs first.
        if isinstance(filters, dict):
            filters = [effect_filter(filters)]
        source = {"id": "image_source", "versioned_id": "image_source", "name": name,
                  "settings": {"file": picture}, "filters": filters or []}
        entries.append(source)
        items.append({"name": name, "id": i + 1, "visible": True, "locked": False,
                      "pos": {"x": float(x), "y": 0.0}, "scale": {"x": 1.0, "y": 1.0},
                      "rot": 0.0, "align": 5, "bounds_type": 0, "crop_left": 0,
                      "crop_top": 0, "crop_right": 0, "crop_bottom": 0})
    if music:
        # Heard by the filter, not drawn: it has no picture.
        entries.append({"id": "ffmpeg_source", "versioned_id": "ffmpeg_source", "name": "Music",
                        "settings": {"is_local_file": True, "local_file": music,
                                     "looping": True}})
        items.append({"name": "Music", "id": len(items) + 1, "visible": True, "locked": False,
                      "pos": {"x": 0.0, "y": 0.0}, "scale": {"x": 1.0, "y": 1.0}, "rot": 0.0,
                      "align": 5, "bounds_type": 0, "crop_left": 0, "crop_top": 0,
                      "crop_right": 0, "crop_bottom": 0})
    entries.append({"id": "scene", "versioned_id": "scene", "name": "Scene",
                    "settings": {"items": items, "id_counter": len(items)}})
    collection = {"name": "ObsTest", "current_scene": "Scene",
                  "current_program_scene": "Scene", "scene_order": [{"name": "Scene"}],
                  "sources": entries, "groups": [], "transitions": [],
                  "current_transition": "Fade", "transition_duration": 300}
    if script:
        collection["modules"] = {"scripts-tool": [{"path": script, "settings": {}}]}
    with open(os.path.join(scenes, "ObsTest.json"), "w") as f:
        json.dump(collection, f, indent=1)
    return config


def install_module(config, args):
    # Where OBS on Linux looks for a user's plug-ins, as the install lays it out.
    module_dir = os.path.join(config, "plugins", "obs-ffgl-host")
    binaries = os.path.join(module_dir, "bin", "64bit")
    os.makedirs(binaries)
    os.symlink(args.module, os.path.join(binaries, "obs-ffgl-host.so"))
    os.symlink(args.plugin, os.path.join(binaries, os.path.basename(args.plugin)))
    os.symlink(args.module_data, os.path.join(module_dir, "data"))


def install_with_installer(home, config, args):
    # As a user runs it: in their own home, without root's sudo variables.
    env = {k: v for k, v in os.environ.items() if not k.startswith(("SUDO_", "XDG_"))}
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")})
    run([args.installer], env=env)
    installed = os.path.join(config, "plugins", "obs-ffgl-host", "bin", "64bit")
    if os.path.basename(args.plugin) not in os.listdir(installed):
        fail("install-obs.sh did not put Silkrun beside the module in " + installed)


def start_xvfb(args):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen([args.xvfb, "-displayfd", str(write_end), "-screen", "0",
                             "1280x800x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        display = f.readline().strip()
    if not display:
        xvfb.kill()
        fail("Xvfb did not start")
    return xvfb, ":" + display


def record(args, home, record_dir, seconds=RECORD_SECONDS):
    xvfb, display = start_xvfb(args)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("FXQIM_", "WAYLAND", "XDG_"))}
    env.update({"HOME": home, "DISPLAY": display, "LIBGL_ALWAYS_SOFTWARE": "1",
                "XDG_CONFIG_HOME": os.path.join(home, ".config"), "QT_QPA_PLATFORM": "xcb"})
    log = open(os.path.join(home, "obs-stdout.log"), "w")
    obs = subprocess.Popen([args.obs, "--multi", "--startrecording", "--collection", "ObsTest",
                            "--profile", "ObsTest", "--scene", "Scene", "--minimize-to-tray",
                            "--disable-missing-files-check"],
                           env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
    try:
        deadline = time.time() + 90
        recording = None
        while time.time() < deadline and recording is None:
            if obs.poll() is not None:
                fail("OBS exited early (status %s); see %s" % (obs.returncode, obs_log(home)))
            found = [f for f in os.listdir(record_dir) if f.endswith(".mkv")]
            if found and os.path.getsize(os.path.join(record_dir, found[0])) > 0:
                recording = os.path.join(record_dir, found[0])
            time.sleep(0.5)
        if recording is None:
            fail("OBS did not start recording; see %s" % obs_log(home))
        time.sleep(seconds)
        if obs.poll() is not None:
            fail("OBS died while recording (status %s); see %s" % (obs.returncode, obs_log(home)))
        obs.send_signal(signal.SIGINT)
        try:
            obs.wait(timeout=60)
        except subprocess.TimeoutExpired:
            obs.kill()
            obs.wait()
        if obs.returncode not in (0, -signal.SIGINT):
            fail("OBS ended with status %s; see %s" % (obs.returncode, obs_log(home)))
        return recording
    finally:
        if obs.poll() is None:
            obs.kill()
            obs.wait()
        log.close()
        xvfb.terminate()
        xvfb.wait()


def obs_log(home):
    logs = os.path.join(home, ".config", "obs-studio", "logs")
    found = sorted(os.listdir(logs)) if os.path.isdir(logs) else []
    return os.path.join(logs, found[-1]) if found else os.path.join(home, "obs-stdout.log")


def check_log(home, must_contain):
    with open(obs_log(home), errors="replace") as f:
        text = f.read()
    for needle in must_contain:
        if needle not in text:
            fail("OBS's log lacks %r; see %s" % (needle, obs_log(home)))


def check_saved_settings(config, expected):
    # OBS saves the collection on the way out; the next start reads it back.
    with open(os.path.join(config, "basic", "scenes", "ObsTest.json")) as f:
        collection = json.load(f)
    saved = [flt["settings"] for source in collection["sources"]
             for flt in source.get("filters", []) if flt["id"] == "ffgl_effect_filter"]
    if not saved:
        fail("the saved scene collection lost the filter")
    for key, value in expected.items():
        if saved[0].get(key) != value:
            fail("the saved scene holds %s=%r, not %r" % (key, saved[0].get(key), value))


def extract_frame(recording, out):
    run(["ffmpeg", "-v", "error", "-y", "-ss", str(FRAME_AT), "-i", recording, "-frames:v", "1",
         "-pix_fmt", "rgba", out])


def diff(args, a, b, mask, x, region="subject"):
    line = run([args.picture_tool, "diff", a, b, mask, str(x)])
    values = dict(part.split("=") for part in line.split())
    return float(values[region])


def fxhost_reference(args, picture, settings, out, extra=()):
    cmd = [args.fxhost, "render", args.plugin, "--input", picture, "--size",
           "%dx%d" % (WIDTH, HEIGHT), "--fps", "30", "--seconds", str(FRAME_AT), "--output", out]
    cmd += list(extra)
    for name, value in settings.items():
        cmd += ["--set", "%s=%s" % (name, value)]
    run(cmd)


def log_seconds(line):
    """The time of an OBS log line ("HH:MM:SS.mmm: ..."), in seconds."""
    h, m, s = line.split(": ", 1)[0].split(":")
    return int(h) * 3600 + int(m) * 60 + float(s)


def check_beat(home, bpm=TRACK_BPM, tolerance=1.0, levels=(1.0,), within_beats=None):
    """The filter followed the music at one of its levels (the true tempo,
    or its half or double where those are allowed), first within so many
    beats of hearing it where asked, and let it go when it was removed."""
    with open(obs_log(home), errors="replace") as f:
        lines = f.read().splitlines()
    removed = next((i for i, l in enumerate(lines) if "test: removed Music" in l), None)
    if removed is None:
        fail("the script did not remove the music source; see %s" % obs_log(home))
    mark = "[FFGL Effect] beat from 'Music': "
    told = [l for l in lines[:removed] if mark in l]
    tempos = [float(l.split(mark)[1].split()[0]) for l in told]
    print("tempos logged while the music played: %s" % tempos)
    if not tempos:
        fail("the filter logged no tempo from the music; see %s" % obs_log(home))
    for tempo in tempos:
        if not any(abs(tempo - bpm * m) <= tolerance * m for m in levels):
            fail("the filter followed %.1f BPM, not the track's %.1f" % (tempo, bpm))
    if within_beats is not None:
        heard = next((l for l in lines if "[FFGL Effect] 'Music' is heard" in l), None)
        if heard is None:
            fail("the filter never said it heard the music; see %s" % obs_log(home))
        beats = (log_seconds(told[0]) - log_seconds(heard)) * bpm / 60.0
        print("first tempo %.1f beats after the music was heard" % beats)
        if beats > within_beats:
            fail("the first tempo came %.1f beats after the music, more than %d" % (beats, within_beats))
    after = lines[removed:]
    if not any("'Music' is gone; back to the fixed tempo" in l for l in after):
        fail("removing the source did not return the filter to its fixed tempo")
    if any(mark in l for l in after[2:]):
        fail("the filter still reports a tempo from a removed source")


# Glow mapped to the bass, strongly, with a release shorter than a beat.
GLOW_ON_BASS = {"modulate_1_control": "Glow", "modulate_1_source": "bass",
                "modulate_1_amount": 0.9, "modulate_1_attack": 5, "modulate_1_release": 120}
MODULATE_SECONDS = 10
# How far the left's brightness must follow the bass (a correlation), and
# stand above the right's, which moves only with the strands.
FOLLOWS_MIN = 0.3
FOLLOWS_MARGIN = 0.2


def series(cmd, size, unpack):
    """Values from a raw stream that ffmpeg writes to its output."""
    raw = subprocess.run(cmd, check=True, capture_output=True).stdout
    return [unpack(raw[i:i + size]) for i in range(0, len(raw) - size + 1, size)]


def correlation(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    return cov / ((va * vb) ** 0.5) if va > 0 and vb > 0 else 0.0


def check_glow_follows_bass(recording):
    """Per frame: each source's mean brightness, and the recorded sound's bass."""
    import struct
    skip = ["-ss", "2"]  # past the tracker's first second and OBS's start-up
    brightness = []
    for x in (0, WIDTH):
        brightness.append(series(
            ["ffmpeg", "-v", "error"] + skip + ["-i", recording, "-vf",
             "crop=%d:%d:%d:0,scale=32:18,format=gray" % (WIDTH, HEIGHT, x), "-f", "rawvideo", "-"],
            32 * 18, lambda frame: sum(frame) / len(frame)))
    per_frame = 48000 // 30
    bass = series(["ffmpeg", "-v", "error"] + skip + ["-i", recording, "-vn", "-ac", "1", "-ar", "48000",
                   "-af", "lowpass=f=150,lowpass=f=150", "-f", "f32le", "-"],
                  4 * per_frame,
                  lambda block: (sum(v * v for v in struct.unpack("<%df" % per_frame, block)) / per_frame) ** 0.5)
    # What the mapping makes of the bass: up at once, down over its release.
    import math
    fall = math.exp(-1000.0 / 30.0 / GLOW_ON_BASS["modulate_1_release"])
    expected = []
    for level in bass:
        expected.append(max(level, expected[-1] * fall if expected else 0.0))
    # The picture trails the sound in the recording: OBS's own latency, and
    # software GL drawing a frame of the effect only every few frames.
    best = []
    for side in brightness:
        best.append(max(correlation(side[lag:], expected) for lag in range(0, 6)))
    print("brightness against the bass: left (Glow on bass) %.2f, right (no mapping) %.2f"
          % tuple(best))
    if best[0] < FOLLOWS_MIN or best[0] < best[1] + FOLLOWS_MARGIN:
        fail("the left source's Glow does not follow the bass of the music")


def crop_source(args, frame, x, out):
    """A frame-sized picture of the source at column x, cut from the recording."""
    run(["ffmpeg", "-v", "error", "-y", "-i", frame, "-vf",
         "crop=%d:%d:%d:0" % (WIDTH, HEIGHT, x), "-pix_fmt", "rgba", out])


def check_key_order(args, frame, green, performer):
    """Key first matches fxhost's keyed frame; the effect first does not."""
    keyed = os.path.join(args.work, "fxhost-keyed.png")
    fxhost_reference(args, green, SETTINGS, keyed, ["--key", "green"])
    distances = []
    for x in (0, WIDTH):
        crop = os.path.join(args.work, "crop-%d.pam" % x)
        crop_source(args, frame, x, crop)
        distances.append(diff(args, crop, keyed, performer, 0, "whole"))
    print("key before the effect: %.2f from fxhost's keyed frame; effect before the key: %.2f"
          % tuple(distances))
    if distances[0] > KEY_ORDER_RATIO * distances[1]:
        fail("Chroma Key before FFGL Effect is not close to fxhost --key green")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["effect", "bad_library", "two_filters", "beat", "key",
                                         "modulate"])
    paths = ["obs", "xvfb", "plugin", "fxhost", "picture-tool", "work"]
    for option in paths:
        parser.add_argument("--" + option, required=True)
    built, packaged = ["module", "module-data"], ["installer"]
    for option in built + packaged:
        parser.add_argument("--" + option)
    parser.add_argument("--music", help="beat: play this recorded loop instead of clicks")
    parser.add_argument("--music-bpm", type=float, help="beat: the loop's true tempo")
    args = parser.parse_args()
    if bool(args.installer) == bool(args.module and args.module_data):
        parser.error("give either --module and --module-data, or --installer")
    # The configuration written into the temporary home names them absolutely.
    for option in paths + built + packaged:
        key = option.replace("-", "_")
        if getattr(args, key):
            setattr(args, key, os.path.abspath(getattr(args, key)))

    shutil.rmtree(args.work, ignore_errors=True)
    home = os.path.join(args.work, "home")
    record_dir = os.path.join(args.work, "recordings")
    os.makedirs(home)
    os.makedirs(record_dir)
    picture = os.path.join(args.work, "performer.png")
    run([args.picture_tool, "performer", picture, str(WIDTH), str(HEIGHT)])
    frame = os.path.join(args.work, "frame.pam")

    if args.case == "effect":
        # No library named: the filter's default, Silkrun beside the module.
        sources = [("Performer", 0, filter_settings(None, SETTINGS))]
        canvas = WIDTH
    elif args.case == "bad_library":
        sources = [("Performer", 0, filter_settings("/nonexistent/effect.so", SETTINGS))]
        canvas = WIDTH
    else:
        sources = [("Left", 0, filter_settings(args.plugin, SETTINGS)),
                   ("Right", WIDTH, filter_settings(args.plugin, OTHER_SETTINGS))]
        canvas = 2 * WIDTH
    music = script = None
    if args.case == "key":
        green = os.path.join(args.work, "green.png")
        run([args.picture_tool, "green-backed", green, str(WIDTH), str(HEIGHT)])
        effect = effect_filter(filter_settings(args.plugin, SETTINGS))
        sources = [("KeyFirst", 0, [CHROMA_KEY, effect]),
                   ("EffectFirst", WIDTH, [dict(effect), dict(CHROMA_KEY)])]
        canvas = 2 * WIDTH
    if args.case == "beat":
        settings = filter_settings(args.plugin, SETTINGS)
        settings.update({"bpm": 120.0, "beat_source": "Music"})
        sources = [("Performer", 0, settings)]
        canvas = WIDTH
        if args.music:
            # A recorded loop (from the beat evaluation's work folder).
            if not os.path.exists(args.music):
                print("no recorded loop at %s (the beat evaluation did not fetch it)" % args.music)
                sys.exit(77)
            music = os.path.abspath(args.music)
        else:
            music = os.path.join(args.work, "clicks.wav")
            run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                 CLICKS.format(bpm=TRACK_BPM), music])
        script = os.path.join(args.work, "remove_music.lua")
        with open(script, "w") as f:
            f.write(REMOVE_SCRIPT)
    if args.case == "modulate":
        if not args.music or not os.path.exists(args.music):
            print("no recorded loop at %s (the beat evaluation did not fetch it)" % args.music)
            sys.exit(77)
        music = os.path.abspath(args.music)
        left = filter_settings(args.plugin, SETTINGS)
        left.update({"beat_source": "Music"}, **GLOW_ON_BASS)
        right = filter_settings(args.plugin, SETTINGS)
        right.update({"beat_source": "Music"})
        sources = [("Left", 0, left), ("Right", WIDTH, right)]
        canvas = 2 * WIDTH
    config = write_config(home, green if args.case == "key" else picture, record_dir, sources,
                          canvas, music, script)
    if args.installer:
        install_with_installer(home, config, args)
    else:
        install_module(config, args)
    seconds = {"beat": BEAT_RECORD_SECONDS, "modulate": MODULATE_SECONDS}.get(args.case, RECORD_SECONDS)
    recording = record(args, home, record_dir, seconds)
    check_log(home, ["obs-ffgl-host"])
    if args.case == "beat":
        if args.music:
            check_beat(home, args.music_bpm, 0.04 * args.music_bpm, levels=(0.5, 1.0, 2.0), within_beats=8)
        else:
            check_beat(home)
        return
    if args.case == "effect":
        check_saved_settings(config, sources[0][2])
        check_log(home, ["[FFGL Effect] loaded " + os.path.join(
            config, "plugins", "obs-ffgl-host", "bin", "64bit", os.path.basename(args.plugin))])
    if args.case == "modulate":
        check_glow_follows_bass(recording)
        return
    extract_frame(recording, frame)
    if args.case == "key":
        check_key_order(args, frame, green, picture)
        return

    if args.case == "bad_library":
        d = diff(args, frame, picture, picture, 0)
        print("bad library: differs from the source by %.2f (at most %.2f)" % (d, PASSTHROUGH_MAX))
        if d > PASSTHROUGH_MAX:
            fail("a filter that cannot load its library changed the picture")
        check_log(home, ["/nonexistent/effect.so"])
        return

    cases = [(0, SETTINGS)] if args.case == "effect" else [(0, SETTINGS), (WIDTH, OTHER_SETTINGS)]
    for x, settings in cases:
        reference = os.path.join(args.work, "fxhost-%d.png" % x)
        fxhost_reference(args, picture, settings, reference)
        crop = os.path.join(args.work, "crop-%d.pam" % x)
        crop_source(args, frame, x, crop)
        from_source = diff(args, crop, picture, picture, 0)
        from_reference = diff(args, crop, reference, picture, 0)
        reference_from_source = diff(args, reference, picture, picture, 0)
        print("source at %d: OBS differs from the source by %.2f, from fxhost by %.2f "
              "(fxhost from the source: %.2f)" % (x, from_source, from_reference,
                                                  reference_from_source))
        if from_source < EFFECT_MIN:
            fail("the recording does not show the effect on the source at x=%d" % x)
        # Strand positions follow each clock: only the single filter, whose
        # settings keep the strands hanging still, is held to fxhost's frame.
        if args.case == "effect" and from_reference > REFERENCE_RATIO * from_source:
            fail("the recording at x=%d is not close to fxhost's rendering" % x)
    if args.case == "two_filters":
        crops = [os.path.join(args.work, "crop-%d.pam" % x) for x, _ in cases]
        between = diff(args, crops[0], crops[1], picture, 0)
        print("the two sources differ by %.2f" % between)
        if between < EFFECT_MIN:
            fail("the two filters did not keep their own settings")


if __name__ == "__main__":
    main()
