"""The true beats of a Standard MIDI File, from its tempo map and time signature.

A MIDI file says where its notes fall in ticks (the file's pulses per quarter
note) and how long a quarter note lasts from each tempo event on, so the
time of every beat is known exactly. The beat is the note that the time
signature counts: the quarter note in x/4 and x/2 (the half note of cut time
is the half tempo, an allowed level), the eighth in simple x/8 (3/8, 5/8,
7/8), and the dotted quarter in compound time (6/8, 9/8, 12/8), whose eighths
go in threes. Swing is still counted in quarter notes: it moves the
off-beats, not the beat. Beats are counted from each time signature's bar
line, so a bar of another metre restarts the count on its own downbeat.

Only what the evaluation needs is read: note-ons (which channel, which tick),
tempo and time signature events. Channel 10 (index 9) is General MIDI's drum
kit, which is how the drums are told from the rest.
"""
import struct

DRUM_CHANNEL = 9
DEFAULT_TEMPO = 500000  # microseconds per quarter note: 120 BPM, the standard's default


class Midi:
    """What one file holds: ppq, tempo events (tick, us per quarter), time
    signatures (tick, numerator, denominator) and note-ons (tick, channel)."""

    def __init__(self, ppq, tempos, signatures, notes, end_tick):
        self.ppq = ppq
        self.tempos = tempos
        self.signatures = signatures
        self.notes = notes
        self.end_tick = end_tick

    def seconds(self, tick):
        """The time of a tick under the tempo map."""
        t, last_tick, tempo = 0.0, 0, DEFAULT_TEMPO
        for at, us in self.tempos:
            if at >= tick:
                break
            t += (at - last_tick) * tempo / 1e6 / self.ppq
            last_tick, tempo = at, us
        return t + (tick - last_tick) * tempo / 1e6 / self.ppq

    def beat_ticks(self, signature):
        """How many ticks one counted beat lasts under a time signature."""
        numerator, denominator = signature
        note = self.ppq * 4 // denominator
        if denominator >= 8 and numerator in (6, 9, 12):
            return note * 3
        if denominator <= 2:
            return self.ppq
        return note

    def beat_tick_list(self, first, last):
        """Beat ticks from tick first to tick last, each metre counted from its
        own bar line."""
        signatures = self.signatures or [(0, 4, 4)]
        if signatures[0][0] > 0:
            signatures = [(0, 4, 4)] + signatures
        ticks = []
        for i, (at, numerator, denominator) in enumerate(signatures):
            until = signatures[i + 1][0] if i + 1 < len(signatures) else last + 1
            step = self.beat_ticks((numerator, denominator))
            tick = at
            while tick < until and tick <= last:
                if tick >= first:
                    ticks.append(tick)
                tick += step
        return ticks

    def beats(self, quarters=False):
        """True beat times from the beat at or before the first note to the
        last note; every quarter note from the start where asked (for a
        writer whose time signature is a label that its bars do not keep)."""
        ticks = sorted(t for t, _ in self.notes)
        if not ticks:
            return []
        if quarters:
            beat_ticks = list(range(0, ticks[-1] + 1, self.ppq))
        else:
            beat_ticks = self.beat_tick_list(0, ticks[-1])
        before = [b for b in beat_ticks if b <= ticks[0]]
        start = before[-1] if before else 0
        return [self.seconds(b) for b in beat_ticks if b >= start]

    def tempo_at(self, tick):
        """The counted beat's BPM at a tick."""
        us = DEFAULT_TEMPO
        for at, value in self.tempos:
            if at > tick:
                break
            us = value
        signature = (4, 4)
        for at, numerator, denominator in self.signatures:
            if at > tick:
                break
            signature = (numerator, denominator)
        return 60e6 / us * self.ppq / self.beat_ticks(signature)

    def first_drum(self):
        """The time of the first drum note, or None for a file without drums."""
        drums = [t for t, channel in self.notes if channel == DRUM_CHANNEL]
        return self.seconds(min(drums)) if drums else None

    def on_grid(self):
        """The share of note-ons within a 32nd note of the sixteenth or the
        eighth-note triplet grid: a file played in freely, whose notes do not
        follow its own tempo map, has few."""
        if not self.notes:
            return 0.0
        slack = self.ppq / 8
        near = 0
        for tick, _ in self.notes:
            for step in (self.ppq / 4, self.ppq / 3):
                off = tick % step
                if min(off, step - off) <= slack / 2:
                    near += 1
                    break
        return near / len(self.notes)


def _number(data, at):
    """A variable-length quantity: 7 bits a byte, high bit set on all but the last."""
    value = 0
    while True:
        byte = data[at]
        at += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, at


def parse(data):
    """Reads a Standard MIDI File (format 0 or 1) from bytes."""
    if data[:4] != b"MThd":
        raise ValueError("not a Standard MIDI File")
    length, _, count, division = struct.unpack(">IHHH", data[4:14])
    if division & 0x8000:
        raise ValueError("SMPTE time division")
    at = 8 + length
    tempos, signatures, notes, end_tick = [], [], [], 0
    for _ in range(count):
        if data[at:at + 4] != b"MTrk":
            break
        size = struct.unpack(">I", data[at + 4:at + 8])[0]
        at += 8
        end, tick, status = at + size, 0, 0
        while at < end:
            delta, at = _number(data, at)
            tick += delta
            byte = data[at]
            if byte & 0x80:
                status = byte
                at += 1
            # Otherwise running status: the byte is the first data byte.
            if status == 0xFF:
                kind = data[at]
                size_, at = _number(data, at + 1)
                body = data[at:at + size_]
                at += size_
                if kind == 0x51 and size_ == 3:
                    tempos.append((tick, int.from_bytes(body, "big")))
                elif kind == 0x58 and size_ >= 2:
                    signatures.append((tick, body[0], 2 ** body[1]))
                status = 0  # a meta event cancels running status
            elif status in (0xF0, 0xF7):
                size_, at = _number(data, at)
                at += size_
                status = 0
            else:
                kind = status & 0xF0
                width = 1 if kind in (0xC0, 0xD0) else 2
                if kind == 0x90 and data[at + 1] > 0:
                    notes.append((tick, status & 0x0F))
                at += width
        end_tick = max(end_tick, tick)
        at = end
    # Two events of a kind at one tick: the later one is in force.
    tempos = _last_at_each_tick(tempos)
    signatures = _last_at_each_tick(signatures)
    return Midi(division, tempos, signatures, notes, end_tick)


def _last_at_each_tick(events):
    events = sorted(events, key=lambda e: e[0])
    return [e for i, e in enumerate(events) if i + 1 == len(events) or events[i + 1][0] != e[0]]


def read(path):
    with open(path, "rb") as f:
        return parse(f.read())
