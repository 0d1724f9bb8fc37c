#!/usr/bin/env python3
"""Draws vorKalin's artwork and writes it into the source tree.

Writes:
  src/resources/icons/*.xpm      the program's icons (16x16 and 32x32) and the
                                 playlist picture strip bmp_module.xpm (48x16)
  data/vorkalin.bmp              the splash bitmap (300x300, 24-bit Windows BMP)
  data/icons/NxN/vorkalin.png    the installed program icon (16, 32, 48)

Usage: tools/art/make_art.py [--preview FILE.png]
--preview also writes an enlarged contact sheet of everything drawn.

Only the Python 3 standard library is used. Every picture shares one palette,
a dark outline and light falling from the top left: shapes are given as pixel
masks, and `paint` outlines and shades them the same way everywhere.
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ICON_DIR = os.path.join(ROOT, "src", "resources", "icons")
DATA_DIR = os.path.join(ROOT, "data")

# One palette for everything. Keys are the XPM characters.
PALETTE = {
    "#": (0x1B, 0x1C, 0x2E),  # outline
    "w": (0xF4, 0xF4, 0xF7),  # paper white (never pure white: that is the strip's key)
    "l": (0xC9, 0xCA, 0xD6),  # light grey
    "m": (0x95, 0x97, 0xA8),  # mid grey
    "d": (0x5E, 0x60, 0x74),  # dark grey
    "q": (0xB4, 0xF0, 0x7C),  # green light
    "g": (0x4C, 0xBE, 0x44),  # green
    "G": (0x22, 0x7A, 0x3C),  # green shadow
    "p": (0xFF, 0xA0, 0x88),  # red light
    "r": (0xE0, 0x3C, 0x36),  # red
    "R": (0x93, 0x1C, 0x2C),  # red shadow
    "c": (0x8C, 0xD4, 0xFF),  # blue light
    "b": (0x36, 0x88, 0xE0),  # blue
    "B": (0x25, 0x4C, 0xA6),  # blue shadow
    "n": (0x1E, 0x30, 0x70),  # deep blue
    "u": (0xFF, 0xF2, 0xA6),  # yellow light
    "y": (0xF8, 0xC6, 0x32),  # yellow
    "Y": (0xC4, 0x7A, 0x1C),  # yellow shadow
}
WHITE_KEY = "-"  # the strip's background, exactly 0xFFFFFF
KEY_RGB = {WHITE_KEY: (0xFF, 0xFF, 0xFF)}

GREEN = ("q", "g", "G")
RED = ("p", "r", "R")
BLUE = ("c", "b", "B")
YELLOW = ("u", "y", "Y")


class Image:
    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, key):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = key

    def copy(self):
        other = Image(self.w, self.h)
        other.px = [row[:] for row in self.px]
        return other

    def recolour(self, table):
        out = self.copy()
        out.px = [[table.get(k, k) for k in row] for row in self.px]
        return out


# ---------------------------------------------------------------- masks

def rect(x0, y0, x1, y1):
    """Pixels x0..x1, y0..y1 inclusive."""
    return {(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)}


def disc(cx, cy, r):
    """Pixels whose centres lie within r of (cx, cy)."""
    out = set()
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                out.add((x, y))
    return out


def ellipse(cx, cy, a, b, angle=0.0):
    out = set()
    ca, sa = math.cos(angle), math.sin(angle)
    m = int(max(a, b)) + 2
    for y in range(int(cy) - m, int(cy) + m + 1):
        for x in range(int(cx) - m, int(cx) + m + 1):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            u = dx * ca + dy * sa
            v = -dx * sa + dy * ca
            if (u / a) ** 2 + (v / b) ** 2 <= 1.0:
                out.add((x, y))
    return out


def triangle_right(x0, y0, h, step=2):
    """A right-pointing triangle with its vertical back edge at x0, rows y0..y0+h-1.

    Each row towards the middle reaches `step` pixels further, so the slanted
    edges are clean pixel stairs (h should be odd for a one-pixel tip)."""
    out = set()
    for i in range(h):
        k = min(i, h - 1 - i)
        for x in range(x0, x0 + 1 + step * k):
            out.add((x, y0 + i))
    return out


def from_grid(rows, x0=0, y0=0, char="X"):
    return {(x0 + x, y0 + y) for y, row in enumerate(rows) for x, c in enumerate(row) if c == char}


def mirror(mask, w):
    return {(w - 1 - x, y) for x, y in mask}


# ---------------------------------------------------------------- painting

LIGHT = (-1 / math.sqrt(2), -1 / math.sqrt(2))


def paint(img, mask, ramp, bevel=1, lit=0.3):
    """Outlines the mask in the dark outline colour and fills it with the ramp.

    The outline takes the pixels outside the mask that touch it edge to edge.
    Each pixel of the mask gets the light, base or shadow tone of the ramp from
    the direction in which the outside lies within `bevel` pixels: towards the
    top left lit, towards the bottom right shaded, elsewhere the base tone."""
    hi, base, lo = ramp
    for (x, y) in mask:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            q = (x + dx, y + dy)
            if q not in mask:
                img.set(q[0], q[1], "#")
    for (x, y) in mask:
        nx = ny = 0.0
        for dy in range(-bevel, bevel + 1):
            for dx in range(-bevel, bevel + 1):
                if (dx or dy) and (x + dx, y + dy) not in mask:
                    wgt = 1.0 / (dx * dx + dy * dy)
                    nx += dx * wgt
                    ny += dy * wgt
        n = math.hypot(nx, ny)
        key = base
        if n > 1e-9:
            cos = (nx * LIGHT[0] + ny * LIGHT[1]) / n
            if cos > lit:
                key = hi
            elif cos < -lit:
                key = lo
        img.set(x, y, key)


def paint_art(img, rows, ox, oy):
    """Outlines hand-shaded pixels like `paint` and copies them ('.' is outside)."""
    mask = {(ox + x, oy + y) for y, row in enumerate(rows) for x, k in enumerate(row) if k != "."}
    paint(img, mask, ("#", "#", "#"))
    draw_art(img, rows, ox, oy)


def fill(img, mask, key):
    for (x, y) in mask:
        img.set(x, y, key)


# ---------------------------------------------------------------- the program icon

NOTE_16 = [  # two beamed eighth notes, shaded by hand
    "....uuuuuu",
    "....yyyyyY",
    "....y....y",
    "....y....y",
    "....y....y",
    "..uuy..uuy",
    ".uyyY.uyyY",
    ".yYY..yYY.",
]


def note_mask():
    """Two beamed eighth notes, 32x32."""
    heads = ellipse(11.0, 22.5, 3.6, 2.5, -0.35) | ellipse(21.0, 22.5, 3.6, 2.5, -0.35)
    stems = rect(13, 9, 14, 22) | rect(23, 9, 24, 22)
    beam = rect(13, 8, 24, 11)
    return heads | stems | beam


def program_disc(size, rows=False):
    """The program's disc with its note; `rows` puts a tracker pattern on the 32x32 face."""
    ramp, deep = BLUE, "n"
    img = Image(size, size)
    if size == 16:
        d = disc(8, 8, 7.2)
        paint(img, d, ramp, bevel=1)
        # A gloss arc on the upper left of the face.
        fill(img, {(3, 5), (4, 4), (5, 3)}, ramp[0])
    else:
        d = disc(16, 16, 15.2)
        paint(img, d, ramp, bevel=1)
        face = disc(16, 16, 12.2)
        # The rim is lit by its direction from the centre; the face sits a
        # little lower, so its edge is shaded the other way round.
        for (x, y) in d:
            cos = ((x + 0.5 - 16) * LIGHT[0] + (y + 0.5 - 16) * LIGHT[1]) / max(
                1e-9, math.hypot(x + 0.5 - 16, y + 0.5 - 16))
            if (x, y) not in face:
                img.set(x, y, ramp[0] if cos > 0.35 else ramp[2] if cos < -0.45 else ramp[1])
            elif (x, y) not in disc(16, 16, 11.2):
                img.set(x, y, ramp[2] if cos > 0.2 else ramp[0] if cos < -0.5 else ramp[1])
            else:
                img.set(x, y, ramp[1])
        if rows:
            # A tracker pattern on the face: rows of note, instrument and effect columns.
            screen = disc(16, 16, 11.2)
            fill(img, screen, deep)
            cells = "XXX.XX.XXX"
            for i, y in enumerate(range(6, 28, 3)):
                for x in range(3, 30):
                    col = (x - 2) % 11
                    if col < len(cells) and cells[col] == "X" and (x, y) in screen:
                        img.set(x, y, "c" if i == 3 else ramp[1])
        else:
            gloss = {(x, y) for (x, y) in disc(16, 16, 9.6) - disc(16, 16, 8.6)
                     if x + 3 < 16 and y + 3 < 16}
            fill(img, gloss, ramp[0])
    if size == 16:
        paint_art(img, NOTE_16, 3, 4)
    else:
        paint(img, note_mask(), YELLOW)
    return img


def with_play(base, size):
    img = base.copy()
    if size == 16:
        paint(img, triangle_right(6, 6, 9), GREEN)
    else:
        paint(img, triangle_right(12, 12, 19), GREEN)
    return img


GREYED = {"c": "l", "b": "m", "B": "d", "n": "d", "u": "w", "y": "l", "Y": "m"}


def program_icons():
    icons = {}
    for size in (16, 32):
        small = program_disc(size)
        icons["ico_small_%d" % size] = small
        icons["ico_main_%d" % size] = program_disc(size, rows=True)
        icons["ico_play_%d" % size] = with_play(small, size)
        icons["ico_nothing_%d" % size] = small.recolour(GREYED)
    return icons


# ---------------------------------------------------------------- button images

def button_masks(size):
    """The seven transport glyphs of one size, as masks (before mirroring)."""
    if size == 16:
        play = triangle_right(4, 2, 11)
        stop = rect(3, 3, 12, 12)
        step = triangle_right(2, 3, 9) | rect(12, 3, 13, 11)
        title = triangle_right(1, 3, 9, step=1), triangle_right(7, 3, 9, step=1), rect(13, 3, 14, 11)
        auto = rect(1, 5, 7, 6) | rect(1, 8, 7, 9) | triangle_right(8, 2, 11, step=1)
    else:
        play = triangle_right(7, 4, 23)
        stop = rect(6, 6, 25, 25)
        step = triangle_right(4, 6, 19) | rect(24, 6, 27, 24)
        title = triangle_right(3, 6, 19, step=1), triangle_right(14, 6, 19, step=1), rect(25, 6, 27, 24)
        auto = rect(2, 10, 14, 13) | rect(2, 18, 14, 21) | triangle_right(15, 4, 25, step=1)
    return play, stop, step, title, auto


def button_icons():
    icons = {}
    for size in (16, 32):
        play, stop, step, title, auto = button_masks(size)
        bevel = 1 if size == 16 else 2

        def draw(layers, ramp):
            img = Image(size, size)
            for m in layers:
                paint(img, m, ramp, bevel=bevel)
            return img

        icons["ico_button_play_%d" % size] = draw([play], GREEN)
        icons["ico_button_stop_%d" % size] = draw([stop], RED)
        icons["ico_button_forward_%d" % size] = draw([step], BLUE)
        icons["ico_button_backward_%d" % size] = draw([mirror(step, size)], BLUE)
        icons["ico_button_fforward_%d" % size] = draw(list(title), BLUE)
        icons["ico_button_fbackward_%d" % size] = draw([mirror(m, size) for m in title], BLUE)
        icons["ico_button_auto_%d" % size] = draw([auto], YELLOW)
    return icons


# ---------------------------------------------------------------- the playlist strip

def draw_art(img, rows, ox=0, oy=0):
    """Copies hand-drawn pixels; '.' leaves the pixel as it is."""
    for y, row in enumerate(rows):
        for x, k in enumerate(row):
            if k != ".":
                img.set(ox + x, oy + y, k)


DOCUMENT = [
    "..########......",
    "..#wwwwww##.....",
    "..#wwwwww#l#....",
    "..#wwwwww#ll#...",
    "..#wwwwww#####..",
    "..#wwwwwwwwwl#..",
    "..#wwwwwwwwwl#..",
    "..#wwwwwwwwwl#..",
    "..#wwwwwwwwwl#..",
    "..#wwwwwwwwwl#..",
    "..#wwwwwwwwwl#..",
    "..#wwwwwwwwwl#..",
    "..#wwwwwwwwwl#..",
    "..#wwwwwwwwwl#..",
    "..#lllllllllm#..",
    "..############..",
]

SPEAKER = [  # a loudspeaker and a sound wave, 10x8
    ".....#....",
    "....#c#.d.",
    ".###cb#..d",
    ".#c#bb#..d",
    ".#b#bB#..d",
    ".###bB#..d",
    "....#B#.d.",
    ".....#....",
]


def folder(img, ox):
    back = rect(ox + 1, 4, ox + 14, 13) | rect(ox + 1, 3, ox + 5, 3)
    paint(img, back, ("y", "Y", "Y"))
    front = rect(ox + 1, 6, ox + 14, 13)
    paint(img, front, YELLOW)


def module_strip():
    strip = Image(48, 16, WHITE_KEY)
    # 0: a module document with a loudspeaker.
    draw_art(strip, DOCUMENT, 0, 0)
    draw_art(strip, SPEAKER, 3, 6)
    # 1: the same document, playing.
    draw_art(strip, DOCUMENT, 16, 0)
    paint(strip, triangle_right(21, 7, 7), RED)
    # 2: a folder.
    folder(strip, 32)
    return strip


# ---------------------------------------------------------------- file writers

def rgb_of(key):
    if key in KEY_RGB:
        return KEY_RGB[key]
    return PALETTE[key]


def write_xpm(path, img):
    name = os.path.splitext(os.path.basename(path))[0]
    keys = sorted({k for row in img.px for k in row if k is not None},
                  key=lambda k: (k != "#", k))
    has_none = any(k is None for row in img.px for k in row)
    lines = ["/* XPM */", "static const char *const %s[] = {" % name]
    ncol = len(keys) + (1 if has_none else 0)
    entries = ['"%d %d %d 1",' % (img.w, img.h, ncol)]
    if has_none:
        entries.append('". c None",')
    for k in keys:
        entries.append('"%s c #%02X%02X%02X",' % ((k,) + rgb_of(k)))
    for row in img.px:
        entries.append('"%s",' % "".join("." if k is None else k for k in row))
    entries[-1] = entries[-1].rstrip(",")
    lines += entries
    lines.append("};")
    text = "\n".join(lines) + "\n"
    with open(path, "w", encoding="ascii") as f:
        f.write(text)


def png_bytes(w, h, rows):
    """rows: h lists of w (r, g, b, a) tuples."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw.extend(px)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def image_rgba(img, scale=1, bg=None):
    rows = []
    for y in range(img.h * scale):
        row = []
        for x in range(img.w * scale):
            k = img.px[y // scale][x // scale]
            if k is None:
                row.append(bg + (255,) if bg else (0, 0, 0, 0))
            else:
                row.append(rgb_of(k) + (255,))
        rows.append(row)
    return rows


def write_png(path, img, size):
    """Writes img scaled to size x size with nearest-neighbour sampling."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            k = img.px[y * img.h // size][x * img.w // size]
            row.append((0, 0, 0, 0) if k is None else rgb_of(k) + (255,))
        rows.append(row)
    with open(path, "wb") as f:
        f.write(png_bytes(size, size, rows))


def write_bmp(path, w, h, rgb_rows):
    """A 24-bit bottom-up Windows BMP (BITMAPINFOHEADER)."""
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rgb_rows):
        line = bytearray()
        for (r, g, b) in row:
            line.extend((b, g, r))
        line.extend(b"\0" * (stride - len(line)))
        pixels.extend(line)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


# ---------------------------------------------------------------- the splash bitmap

FONT = {  # 5x7 letters of the program's name
    "v": [".....", ".....", "X...X", "X...X", "X...X", ".X.X.", "..X.."],
    "o": [".....", ".....", ".XXX.", "X...X", "X...X", "X...X", ".XXX."],
    "r": [".....", ".....", "X.XX.", "XX..X", "X....", "X....", "X...."],
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "a": [".....", ".....", ".XXX.", "....X", ".XXXX", "X...X", ".XXXX"],
    "l": [".X...", ".X...", ".X...", ".X...", ".X...", ".X...", "..XX."],
    "i": ["..X..", ".....", ".XX..", "..X..", "..X..", "..X..", ".XXX."],
    "n": [".....", ".....", "X.XX.", "XX..X", "X...X", "X...X", "X...X"],
}


def splash(icon32):
    """The 300x300 splash picture: the program icon and its name, enlarged as pixel art."""
    size = 300
    top, bottom = (0x16, 0x1A, 0x3C), (0x2A, 0x56, 0xA8)
    rows = []
    for y in range(size):
        t = y / (size - 1)
        rows.append([tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))] * size)
    rows = [row[:] for row in rows]

    def put(img, scale, ox, oy):
        for y in range(img.h * scale):
            for x in range(img.w * scale):
                k = img.px[y // scale][x // scale]
                if k is not None:
                    rows[oy + y][ox + x] = rgb_of(k)

    put(icon32, 6, (size - 32 * 6) // 2, 16)

    text = "vorKalin"
    word = Image(len(text) * 6 + 1, 9)
    mask = set()
    for i, ch in enumerate(text):
        mask |= from_grid(FONT[ch], 1 + i * 6, 1)
    paint(word, mask, YELLOW)
    put(word, 5, (size - word.w * 5) // 2, 228)

    for y in range(size):
        for x in range(size):
            if x < 3 or y < 3 or x >= size - 3 or y >= size - 3:
                rows[y][x] = PALETTE["#"]
    return rows


# ---------------------------------------------------------------- main

def contact_sheet(images, span=128):
    """Every image enlarged to `span` pixels high, with a 1:1 copy beside it."""
    cell_w, cell_h = span + 64 + 16, span + 16
    names = sorted(images)
    cols = 6
    wide = [n for n in names if images[n].w > images[n].h]
    square = [n for n in names if n not in wide]
    rows_n = (len(square) + cols - 1) // cols + len(wide)
    w, h = cols * cell_w + 8, rows_n * cell_h + 8
    canvas = [[(0xB0, 0xB0, 0xB8, 255)] * w for _ in range(h)]

    def put(img, scale, ox, oy):
        for y, row in enumerate(image_rgba(img, scale)):
            for x, px in enumerate(row):
                if px[3]:
                    canvas[oy + y][ox + x] = px

    for i, name in enumerate(square):
        img = images[name]
        ox, oy = 8 + (i % cols) * cell_w, 8 + (i // cols) * cell_h
        put(img, span // img.h, ox, oy)
        put(img, 1, ox + span + 8, oy)
    for j, name in enumerate(wide):
        img = images[name]
        oy = 8 + ((len(square) + cols - 1) // cols + j) * cell_h
        put(img, span // img.h, 8, oy)
        put(img, 1, 8 + img.w * (span // img.h) + 8, oy)
    return w, h, canvas


def main(argv):
    preview = None
    if len(argv) == 3 and argv[1] == "--preview":
        preview = argv[2]
    elif len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2

    icons = {}
    icons.update(program_icons())
    icons.update(button_icons())
    strip = module_strip()

    os.makedirs(ICON_DIR, exist_ok=True)
    for name, img in sorted(icons.items()):
        write_xpm(os.path.join(ICON_DIR, name + ".xpm"), img)
    write_xpm(os.path.join(ICON_DIR, "bmp_module.xpm"), strip)

    for size, img in ((16, icons["ico_main_16"]), (32, icons["ico_main_32"]),
                      (48, icons["ico_main_32"])):
        folder_path = os.path.join(DATA_DIR, "icons", "%dx%d" % (size, size))
        os.makedirs(folder_path, exist_ok=True)
        write_png(os.path.join(folder_path, "vorkalin.png"), img, size)

    write_bmp(os.path.join(DATA_DIR, "vorkalin.bmp"), 300, 300, splash(icons["ico_main_32"]))

    if preview:
        shown = dict(icons)
        shown["zz_bmp_module"] = strip
        w, h, canvas = contact_sheet(shown)
        with open(preview, "wb") as f:
            f.write(png_bytes(w, h, canvas))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
