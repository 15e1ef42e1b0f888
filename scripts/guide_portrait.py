"""A keyed, photo-like portrait drawn from numbers alone: head and shoulders of
a person with dark hair, lit from the upper left, skin with soft shading and a
little sheen, a knitted jumper, film grain, and a transparent background with
soft edges, as a keyer leaves it. The parameter guide shows every control on
it beside the built-in performer, so a reader sees the effect on something
closer to a camera picture. Pure Python (no imaging library), deterministic.
"""
import math
import struct
import zlib


def _hash(x, y, seed):
    """A repeatable pseudo-random value in [0, 1) for integer lattice points."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000)


def _noise(x, y, seed):
    """Smooth value noise in [0, 1)."""
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = _hash(ix, iy, seed)
    b = _hash(ix + 1, iy, seed)
    c = _hash(ix, iy + 1, seed)
    d = _hash(ix + 1, iy + 1, seed)
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy


def _smooth(e0, e1, x):
    t = min(max((x - e0) / (e1 - e0), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def _ellipse(px, py, cx, cy, rx, ry):
    """Roughly the signed distance to an ellipse, negative inside."""
    nx, ny = (px - cx) / rx, (py - cy) / ry
    return (math.sqrt(nx * nx + ny * ny) - 1.0) * min(rx, ry)


def _mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def render(width, height):
    """Rows of straight-alpha RGBA bytes, top to bottom."""
    light = (-0.45, 0.55, 0.70)  # from the upper left, toward the viewer
    norm = math.sqrt(sum(v * v for v in light))
    light = tuple(v / norm for v in light)
    edge = 1.5 / height  # a keyer's soft edge, about one and a half pixels
    aspect = width / height
    cx = aspect * 0.5
    rows = []
    for row in range(height):
        line = bytearray()
        for col in range(width):
            # Aspect space, y up, at the pixel centre.
            px, py = (col + 0.5) / height, 1.0 - (row + 0.5) / height
            head = _ellipse(px, py, cx, 0.60, 0.15, 0.20)
            # Hair: a cap over the head, longer at the sides, with a ragged fringe.
            ragged = 0.012 * (_noise(px * 60.0, 0.0, 7) - 0.5)
            hair = min(_ellipse(px, py, cx, 0.66, 0.18, 0.21) + ragged,
                       _ellipse(px, py, cx, 0.50, 0.19, 0.16) + ragged + 0.01)
            neck = _ellipse(px, py, cx, 0.065, 0.16, 0.5) if py < 0.5 else 1.0
            body = _ellipse(px, py, cx, 0.02, 0.46, 0.30)
            d = min(head, hair, neck, body)
            alpha = 1.0 - _smooth(-edge, edge, d)
            if alpha <= 0.0:
                line += b"\0\0\0\0"
                continue
            grain = (_hash(col, row, 3) - 0.5) * 0.05
            # The face shows through the hair in an oval below the fringe.
            face = max(_ellipse(px, py, cx, 0.56, 0.125, 0.175), py - 0.665 - ragged)
            face_visible = head < 0 and (hair >= 0 or face < 0)
            if face_visible or (neck < 0 and body >= 0 and head >= 0):
                # Skin: an ellipsoid lit from the upper left, warmer in the shadows.
                nx = (px - cx) / 0.15
                ny = (py - 0.60) / 0.20 if head < 0 else (py - 0.40) / 0.3
                nz = math.sqrt(max(0.0, 1.0 - min(1.0, nx * nx + ny * ny)))
                lambert = max(0.0, nx * light[0] + ny * light[1] + nz * light[2])
                shade = 0.35 + 0.75 * lambert
                colour = _mix((0.55, 0.32, 0.25), (0.96, 0.76, 0.64), min(shade, 1.0))
                if neck < 0 and head >= 0:
                    colour = tuple(c * 0.78 for c in colour)  # under the chin
                # Eyes, brows, nose shadow, lips and a sheen on the forehead.
                for ex in (-0.055, 0.055):
                    eye = _ellipse(px, py, cx + ex, 0.62, 0.028, 0.013)
                    if eye < 0:
                        iris = _ellipse(px, py, cx + ex, 0.62, 0.011, 0.011)
                        colour = (0.22, 0.15, 0.10) if iris < 0 else (0.88, 0.86, 0.84)
                    brow = _ellipse(px, py, cx + ex, 0.66, 0.036, 0.008)
                    colour = _mix(colour, (0.20, 0.13, 0.09), 1.0 - _smooth(-0.004, 0.004, brow))
                nose = _ellipse(px, py, cx + 0.012, 0.56, 0.012, 0.04)
                colour = _mix(colour, tuple(c * 0.8 for c in colour),
                              0.6 * (1.0 - _smooth(-0.01, 0.01, nose)))
                lips = _ellipse(px, py, cx, 0.495, 0.045, 0.014)
                colour = _mix(colour, (0.70, 0.30, 0.30), 1.0 - _smooth(-0.004, 0.004, lips))
                sheen = math.exp(-(((px - cx + 0.04) / 0.05) ** 2 + ((py - 0.72) / 0.03) ** 2))
                colour = tuple(min(1.0, c + 0.18 * sheen) for c in colour)
            elif hair < 0 and head >= -0.5 and (py > 0.40 or body >= 0):
                # Dark brown hair with fine strands and a highlight band.
                strands = _noise(px * 240.0, py * 14.0, 11)
                band = math.exp(-((py - 0.74 + 0.3 * (px - cx) ** 2) / 0.025) ** 2)
                level = 0.55 + 0.45 * strands + 0.9 * band * strands
                colour = tuple(c * level for c in (0.20, 0.12, 0.07))
            else:
                # A knitted jumper: rust red, ribbed, lit from the upper left.
                knit = 0.85 + 0.15 * math.sin(px * 260.0) * _noise(px * 40.0, py * 40.0, 5)
                lift = 0.55 + 0.45 * _smooth(-0.4, 0.3, -(px - cx) * 0.8 + py)
                collar = 1.0 - _smooth(0.0, 0.02, abs(_ellipse(px, py, cx, 0.30, 0.11, 0.05)))
                colour = tuple(c * knit * lift for c in (0.62, 0.20, 0.12))
                colour = _mix(colour, (0.85, 0.82, 0.76), collar * 0.8)
            colour = [min(1.0, max(0.0, c + grain)) for c in colour]
            line += bytes([round(colour[0] * 255), round(colour[1] * 255), round(colour[2] * 255),
                           round(alpha * 255)])
        rows.append(bytes(line))
    return rows


def write_png(path, width, height, rows):
    """An 8-bit RGBA PNG, straight alpha, as the picture inputs of fxhost expect."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    import sys

    if len(sys.argv) != 4:
        sys.exit("usage: guide_portrait.py OUT.png WIDTH HEIGHT")
    w, h = int(sys.argv[2]), int(sys.argv[3])
    write_png(sys.argv[1], w, h, render(w, h))
