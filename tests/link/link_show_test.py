#!/usr/bin/env python3
"""A front end following an Ableton Link session that "the DJ" runs.

Link finds its peers by multicast, so each run re-starts itself in a network
namespace of its own (unshare -n) with only the loopback interface, up and
with multicast on, and starts every process there: its own Xvfb, the DJ
(link_dj) and the front end. Where no namespace can be made the test skips
(exit 77); it never falls back to the machine's interfaces.

The DJ plays 128 BPM, and 140 a few seconds after the front end joined.

  view  fxhost view --link --fps 30 on an effect that logs each beat it is
        sent with the moment it came (beat_log_effect, a frame a thirtieth of
        a second): the view tells both tempos on standard error, and every
        beat it sent, at 128 and at 140, has the tempo and the bar the DJ's
        session had at that moment, which follows from the DJ's anchors. A
        tempo typed midway is proposed to the session (the DJ sees it, and
        holds its own), and the view follows the session on.
  obs   real OBS under Xvfb, its "FFGL Effect" filter on Silkrun set to take
        its beat from Ableton Link: OBS's log tells both tempos and the peer.
"""
import argparse
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Real OBS, its configuration and a virtual X server, as its own tests run them.
sys.path.insert(0, os.path.join(HERE, "..", "obs"))
import obs_recording_test as obs_run  # noqa: E402
FIRST_BPM, THEN_BPM = 128.0, 140.0
SWITCH_AFTER = 7.0  # seconds after the front end joined, the DJ's second tempo
VIEW_FRAMES = 450   # at a thirtieth of a second each: at least 15 s
BY_HAND_BPM = 100.0
# Frames into the view: the tempo typed, then following again, before the end.
BY_HAND_SCRIPT = "wait 360\nbpm %.1f\nwait 30\nfollow-link on\n" % BY_HAND_BPM
OBS_RECORD_SECONDS = 16
# How far a bar sent may lie from the DJ's bar at the same moment, as a
# fraction of the bar: the median over the run, and nine in ten beats. A
# beat is logged a moment after the view read the session (the frame's
# upload and its call), longer on a busy machine; 0.02 of a bar at 140 BPM
# is 34 ms. A bar counted wrong (another quantum, an offset) lies a tenth
# of a bar off or more.
MEDIAN_BAR_ERROR = 0.02
MOST_BAR_ERROR = 0.08
MIN_BEATS = 30  # logged at each tempo
NAMESPACE_MARK = "SILKRUN_LINK_NAMESPACE"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def enter_namespace():
    """Runs this script again inside a new network namespace; returns its status."""
    if subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode != 0:
        print("cannot make a network namespace (unshare -n): Link's multicast stays off this "
              "machine's interfaces, so the test skips")
        return 77
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    return subprocess.run(["unshare", "-n", sys.executable] + sys.argv, env=env).returncode


def loopback_with_multicast():
    for cmd in (["ip", "link", "set", "lo", "up"], ["ip", "link", "set", "lo", "multicast", "on"],
                ["ip", "route", "add", "224.0.0.0/4", "dev", "lo"]):
        result = subprocess.run(cmd, capture_output=True, text=True)
        if result.returncode != 0:
            fail("%s: %s" % (" ".join(cmd), result.stderr.strip()))


def start_dj(args):
    out = open(os.path.join(args.work, "dj.txt"), "w")
    dj = subprocess.Popen([args.dj, "--bpm", str(FIRST_BPM), "--then", str(THEN_BPM), "--after",
                           str(SWITCH_AFTER), "--seconds", "200"], stdout=out)
    return dj, out


def stop_dj(dj, out):
    # It leaves by itself once the front end has gone.
    try:
        dj.wait(timeout=30)
    except subprocess.TimeoutExpired:
        dj.kill()
        dj.wait()
    out.close()


def dj_anchors(work):
    """(micros, tempo, beat in the bar of four) lines the DJ wrote."""
    anchors = []
    with open(os.path.join(work, "dj.txt")) as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] == "anchor":
                anchors.append((int(parts[1]), float(parts[2]), float(parts[3])))
    if not anchors:
        fail("the DJ wrote no anchor")
    return anchors


def told_tempos(text, mark):
    """The tempos told after `mark`, in order."""
    return [float(line.split(mark)[1].split()[0]) for line in text.splitlines() if mark in line]


def check_told(tempos, where):
    """The DJ's first tempo told, then its second, and that one last."""
    print("tempos told by %s: %s" % (where, tempos))
    first = [i for i, t in enumerate(tempos) if abs(t - FIRST_BPM) < 0.05]
    then = [i for i, t in enumerate(tempos) if abs(t - THEN_BPM) < 0.05]
    if not first or not then or then[0] < first[0]:
        fail("%s did not tell %.1f BPM and then %.1f" % (where, FIRST_BPM, THEN_BPM))
    if then[-1] != len(tempos) - 1:
        fail("%s did not stay at the DJ's %.1f BPM" % (where, THEN_BPM))


def bar_error(sent, expected):
    d = abs(sent - expected) % 1.0
    return min(d, 1.0 - d)


def check_beats_sent(work, anchors):
    """Each beat the effect was sent against the DJ's bar at its moment."""
    errors = {FIRST_BPM: [], THEN_BPM: []}
    with open(os.path.join(work, "beats.txt")) as f:
        beats = [(int(a), float(b), float(c)) for a, b, c in (line.split() for line in f)]
    at = 0
    for micros, bpm, bar in beats:
        while at + 1 < len(anchors) and anchors[at + 1][0] <= micros:
            at += 1
        t0, tempo, beat0 = anchors[at]
        # Only beats shortly after an anchor of the same tempo: the DJ's bar
        # then follows from it, and a change of tempo between them cannot.
        if t0 > micros or micros - t0 > 200000 or abs(bpm - tempo) > 0.05:
            continue
        expected = (beat0 + (micros - t0) / 1e6 * tempo / 60.0) / 4.0
        for want in errors:
            if abs(tempo - want) < 0.05:
                errors[want].append(bar_error(bar, expected))
    for bpm, found in errors.items():
        if len(found) < MIN_BEATS:
            fail("only %d beats at %.1f BPM were sent in step with the DJ's anchors"
                 % (len(found), bpm))
        median = statistics.median(found)
        most = sorted(found)[int(0.9 * len(found))]
        print("%.1f BPM: %d beats, bar off the DJ's by %.4f (median), %.4f (nine in ten)"
              % (bpm, len(found), median, most))
        if median > MEDIAN_BAR_ERROR or most > MOST_BAR_ERROR:
            fail("the bar sent at %.1f BPM is not the DJ's" % bpm)
    if abs(beats[-1][1] - THEN_BPM) > 0.05:
        fail("the last beat sent was %.1f BPM, not the DJ's %.1f" % (beats[-1][1], THEN_BPM))


def check_by_hand(work, told):
    """The typed tempo reached the session, and the view followed it on."""
    with open(os.path.join(work, "dj.txt")) as f:
        foreign = [float(line.split()[2]) for line in f if line.startswith("foreign tempo")]
    if not any(abs(t - BY_HAND_BPM) < 0.05 for t in foreign):
        fail("the tempo typed, %.1f BPM, never reached the session (the DJ saw %s)"
             % (BY_HAND_BPM, foreign))
    if "proposed %.1f BPM to the Link session" % BY_HAND_BPM not in told:
        fail("the view did not say it proposed the tempo:\n" + told)
    if "tempo by hand" in told:
        fail("the typed tempo took the beat from the session:\n" + told)
    with open(os.path.join(work, "beats.txt")) as f:
        tempos = [float(line.split()[1]) for line in f]
    # The DJ holds its own tempo: the session, and the view, go back to it.
    if abs(tempos[-1] - THEN_BPM) > 0.05:
        fail("after the proposal the view did not follow the session's %.1f BPM" % THEN_BPM)


def run_view(args):
    xvfb, display = obs_run.start_xvfb(args)
    dj, out = start_dj(args)
    try:
        env = {k: v for k, v in os.environ.items() if not k.startswith("FXQIM_")}
        env.update({"DISPLAY": display, "SILKRUN_BEAT_LOG": os.path.join(args.work, "beats.txt")})
        script = os.path.join(args.work, "by-hand.txt")
        with open(script, "w") as f:
            f.write(BY_HAND_SCRIPT)
        view = subprocess.run([args.fxhost, "view", args.effect, "--link", "--fps", "30",
                               "--frames", str(VIEW_FRAMES), "--size", "160x90",
                               "--window", "560x400", "--script", script],
                              env=env, capture_output=True, text=True, timeout=240)
    finally:
        stop_dj(dj, out)
        xvfb.terminate()
        xvfb.wait()
    with open(os.path.join(args.work, "view.err"), "w") as f:
        f.write(view.stderr)
    if view.returncode != 0:
        fail("fxhost view exited with %d:\n%s" % (view.returncode, view.stderr))
    tempos = told_tempos(view.stderr, "Link tempo ")
    check_told(tempos, "the view")
    if "1 peer" not in view.stderr:
        fail("the view did not tell the DJ as its one peer:\n" + view.stderr)
    check_beats_sent(args.work, dj_anchors(args.work))
    check_by_hand(args.work, view.stderr)


def run_obs(args):
    home = os.path.join(args.work, "home")
    record_dir = os.path.join(args.work, "recordings")
    os.makedirs(home)
    os.makedirs(record_dir)
    picture = os.path.join(args.work, "performer.png")
    obs_run.run([args.picture_tool, "performer", picture, str(obs_run.WIDTH), str(obs_run.HEIGHT)])
    settings = obs_run.filter_settings(args.plugin, obs_run.SETTINGS)
    settings.update({"bpm": 120.0, "beat_source": "<Ableton Link>"})
    config = obs_run.write_config(home, picture, record_dir, [("Performer", 0, settings)],
                                  obs_run.WIDTH)
    obs_run.install_module(config, args)
    dj, out = start_dj(args)
    try:
        obs_run.record(args, home, record_dir, OBS_RECORD_SECONDS)
    finally:
        stop_dj(dj, out)
    with open(obs_run.obs_log(home), errors="replace") as f:
        log = f.read()
    if "[FFGL Effect] joined the Link session" not in log:
        fail("the filter did not join the Link session; see " + obs_run.obs_log(home))
    check_told(told_tempos(log, "[FFGL Effect] Link tempo "), "OBS's log")
    if "BPM, 1 peer" not in log:
        fail("OBS's log does not name the DJ as the one peer; see " + obs_run.obs_log(home))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["view", "obs", "threads"])
    for option in ["dj", "xvfb", "work"]:
        parser.add_argument("--" + option, required=True)
    for option in ["fxhost", "effect", "obs", "module", "module-data", "plugin", "picture-tool",
                   "program"]:
        parser.add_argument("--" + option)
    args = parser.parse_args()
    if NAMESPACE_MARK not in os.environ:
        sys.exit(enter_namespace())
    for key, value in vars(args).items():
        if key != "case" and value:
            setattr(args, key, os.path.abspath(value))
    subprocess.run(["rm", "-rf", args.work], check=True)
    os.makedirs(args.work)
    loopback_with_multicast()
    if args.case == "view":
        run_view(args)
    elif args.case == "threads":
        # Two sessions in one program, under ThreadSanitizer.
        sys.exit(subprocess.run([args.program]).returncode)
    else:
        run_obs(args)
    print("ok")


if __name__ == "__main__":
    main()
