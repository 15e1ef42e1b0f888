#!/usr/bin/env python3
"""The beat evaluation's truth and its scoring: the beats read from MIDI files
made here byte by byte, and what counts at the allowed metrical levels."""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import midi_truth  # noqa: E402
import score_beats  # noqa: E402

PPQ = 96


def number(value):
    """A MIDI variable-length quantity."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def tempo(bpm):
    return b"\xff\x51\x03" + int(60e6 / bpm).to_bytes(3, "big")


def signature(numerator, denominator):
    return bytes([0xFF, 0x58, 0x04, numerator, denominator.bit_length() - 1, 24, 8])


def note(channel, key=60, velocity=100):
    return bytes([0x90 | channel, key, velocity])


def midi_file(*tracks):
    """A format 1 file of tracks, each a list of (tick, event bytes)."""
    out = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ)
    for events in tracks:
        body, last = b"", 0
        for tick, event in sorted(events, key=lambda e: e[0]):
            body += number(tick - last) + event
            last = tick
        body += number(0) + b"\xff\x2f\x00"
        out += b"MTrk" + struct.pack(">I", len(body)) + body
    return out


def notes_every(step, count, channel=0):
    return [(i * step, note(channel)) for i in range(count)]


class MidiBeats(unittest.TestCase):
    CASES = [
        # (what, tracks, the first beats in seconds, the first drum)
        ("the default 120 BPM in 4/4", [notes_every(PPQ, 5)], [0, 0.5, 1.0, 1.5, 2.0], None),
        ("a tempo change at beat 2", [[(0, tempo(120)), (2 * PPQ, tempo(60))] + notes_every(PPQ, 5)],
         [0, 0.5, 1.0, 2.0, 3.0], None),
        ("6/8 counts dotted quarters", [[(0, tempo(120)), (0, signature(6, 8))] + notes_every(PPQ // 2, 12)],
         [0, 0.75, 1.5, 2.25], None),
        ("3/8 counts eighths", [[(0, tempo(120)), (0, signature(3, 8))] + notes_every(PPQ // 2, 4)],
         [0, 0.25, 0.5, 0.75], None),
        ("cut time counts quarters", [[(0, tempo(120)), (0, signature(2, 2))] + notes_every(PPQ, 4)],
         [0, 0.5, 1.0, 1.5], None),
        ("a pickup bar restarts the count at the bar line",
         [[(0, tempo(60)), (0, signature(1, 8)), (PPQ // 2, tempo(120)), (PPQ // 2, signature(4, 4))]
          + [(0, note(0))] + [(PPQ // 2 + i * PPQ, note(0)) for i in range(4)]],
         [0, 0.5, 1.0, 1.5, 2.0], None),
        ("drums on channel 10 in a second track",
         [[(0, tempo(100))] + notes_every(PPQ, 4), [(2 * PPQ, note(9, 36))]], [0, 0.6, 1.2, 1.8], 1.2),
    ]

    def test_beats_follow_the_tempo_map_and_the_time_signature(self):
        for what, tracks, beats, drums in self.CASES:
            with self.subTest(what):
                midi = midi_truth.parse(midi_file(*tracks))
                found = midi.beats()
                self.assertGreaterEqual(len(found), len(beats))
                for got, want in zip(found, beats):
                    self.assertAlmostEqual(got, want, places=6)
                self.assertEqual(midi.first_drum(), drums)

    def test_quarters_where_the_time_signature_is_a_label(self):
        # Bars of two quarters labelled 6/8, as mma writes its 6/8 marches.
        tracks = [[(0, tempo(120)), (0, signature(6, 8))] + notes_every(PPQ, 6)]
        beats = midi_truth.parse(midi_file(*tracks)).beats(quarters=True)
        self.assertEqual([round(b, 6) for b in beats], [0, 0.5, 1.0, 1.5, 2.0, 2.5])

    def test_running_status_and_silent_note_ons(self):
        # Three note-ons under one status byte, the last of them velocity 0
        # (a note-off): two notes.
        events = [(0, note(0)), (PPQ, bytes([61, 100])), (2 * PPQ, bytes([62, 0]))]
        midi = midi_truth.parse(midi_file(events))
        self.assertEqual([t for t, _ in midi.notes], [0, PPQ])

    def test_notes_off_their_grid_are_played_freely(self):
        on = midi_truth.parse(midi_file(notes_every(PPQ // 4, 16)))
        free = midi_truth.parse(midi_file([(i * PPQ + 11, note(0)) for i in range(16)]))
        self.assertEqual(on.on_grid(), 1.0)
        self.assertLess(free.on_grid(), score_beats.MIDI_ON_GRID)


def grid(period, count, first=0.0):
    return [first + i * period for i in range(count)]


class AllowedLevels(unittest.TestCase):
    TRUTH = grid(0.5, 40)  # 120 BPM
    CASES = [
        # (what, found beats, strict F, F at the allowed levels)
        ("the beats", grid(0.5, 40), 1.0, 1.0),
        ("the off-beats", grid(0.5, 40, 0.25), 0.0, 0.0),
        ("half the tempo on the odd beats", grid(1.0, 20), 2 / 3, 1.0),
        ("half the tempo on the even beats", grid(1.0, 20, 0.5), 2 / 3, 1.0),
        ("twice the tempo", grid(0.25, 79), 2 / 3, 1.0),
        ("two thirds of the tempo", grid(0.75, 27), None, None),
    ]

    def test_beat_f_strict_and_at_the_allowed_levels(self):
        for what, found, strict, loose in self.CASES:
            with self.subTest(what):
                got_strict = score_beats.f_measure(found, self.TRUTH)
                got_loose = score_beats.f_allowed(found, self.TRUTH)
                if strict is None:
                    # Every third beat meets a true one: no allowed level.
                    self.assertLess(got_strict, 0.5)
                    self.assertLess(got_loose, 0.5)
                else:
                    self.assertAlmostEqual(got_strict, strict, delta=0.02)
                    self.assertAlmostEqual(got_loose, loose, delta=0.02)

    def test_tempo_at_the_allowed_levels(self):
        cases = [(120, True, True), (60, False, True), (240, False, True), (122, True, True), (180, False, False),
                 (80, False, False), (40, False, False)]
        for bpm, strict, loose in cases:
            with self.subTest(bpm=bpm):
                self.assertEqual(score_beats.acc1(bpm, 120), strict)
                self.assertEqual(score_beats.allowed(bpm, 120), loose)


class LiveLock(unittest.TestCase):
    """The live lock counts from when the tempo is right and the beats given
    fall on the beat, at the level of the tempo given."""
    TRACK = {"bpm": 120.0, "beats": grid(0.5, 40), "end": 20.0, "drums_in": 1.0}

    @staticmethod
    def live(bpm, from_time):
        return [(t / 10, bpm if t / 10 >= from_time else 0.0, 0.5) for t in range(200)]

    def test_the_lock_waits_for_the_beats_to_fall_on_the_beat(self):
        cases = [
            # (what, tempo given, from when, beats given, lock in beats strictly, at the allowed levels)
            ("on the beat from 2 s", 120.0, 2.0, grid(0.5, 36, 2.0), 2.0, 2.0),
            ("on the off-beats throughout", 120.0, 2.0, grid(0.5, 36, 2.25), None, None),
            ("off-beats until 6 s, then on the beat", 120.0, 2.0,
             grid(0.5, 8, 2.25) + grid(0.5, 28, 6.0), 10.0, 10.0),
            ("half the tempo on the even beats", 60.0, 2.0, grid(1.0, 18, 2.5), None, 3.0),
            ("twice the tempo, on beats and halfway", 240.0, 2.0, grid(0.25, 72, 2.0), None, 2.0),
            ("two thirds of the tempo", 80.0, 2.0, grid(0.75, 24, 2.0), None, None),
        ]
        for what, bpm, start, beats, strict, loose in cases:
            with self.subTest(what):
                live = self.live(bpm, start)
                self.assertEqual(score_beats.live_lock(self.TRACK, live, beats), strict)
                self.assertEqual(score_beats.live_lock(self.TRACK, live, beats, score_beats.allowed), loose)


class SteadyTempo(unittest.TestCase):
    def test_the_main_tempo_and_the_stretches_off_it(self):
        beats = grid(0.5, 41) + grid(1.0, 5, 21.0)  # 20 s at 120, then 4 s at 60
        bpm, share, spans = score_beats.steady_tempo(beats)
        self.assertEqual(bpm, 120)
        self.assertAlmostEqual(share, 20 / 25, places=3)
        self.assertEqual(len(spans), 1)
        self.assertAlmostEqual(spans[0][0], 20.0)
        self.assertAlmostEqual(spans[0][1], 25.0 + score_beats.HEARD)


if __name__ == "__main__":
    unittest.main()
