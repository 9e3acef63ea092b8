#!/usr/bin/env python3
"""Draws the skins of the sample installation and the interface pictures that
sit beside them, and writes each skin's color.txt.

    python3 make_skins.py <interface folder>

The interface folder is the installation's GUI folder (GUI_PATH); the skins go
to its "skins" sub-folder, one folder per skin. The output depends on nothing
but this script, so two runs give the same bytes.
"""
import math
import struct
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # the build runs this from the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from glyphs import mask  # noqa: E402

MAGENTA = (255, 0, 255)
SILVER = (192, 192, 192)


# ---------------------------------------------------------------- pictures

class Image:
    def __init__(self, w, h, fill=MAGENTA):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def fill(self, x0, y0, w, h, c):
        for y in range(max(0, y0), min(self.h, y0 + h)):
            for x in range(max(0, x0), min(self.w, x0 + w)):
                self.px[y][x] = c

    def paste(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                self.set(x0 + x, y0 + y, other.px[y][x])

    def bmp(self):
        row = self.w * 3
        pad = (4 - row % 4) % 4
        data = bytearray()
        for y in reversed(range(self.h)):  # bottom-up rows
            for (r, g, b) in self.px[y]:
                data += bytes((b, g, r))
            data += b"\0" * pad
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
        return head + info + bytes(data)


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3))


def lighter(c, t):
    return mix(c, (255, 255, 255), t)


def darker(c, t):
    return mix(c, (0, 0, 0), t)


def grey(c):
    v = (c[0] * 30 + c[1] * 59 + c[2] * 11) / 100
    return mix((clamp(v),) * 3, c, 0.15)


def safe(c):
    # Opaque pictures never hold the key colour.
    return (254, 1, 254) if c == MAGENTA else c


def vgradient(img, x0, y0, w, h, top, bottom):
    for y in range(h):
        c = safe(mix(top, bottom, y / max(1, h - 1)))
        img.fill(x0, y0 + y, w, 1, c)


def hgradient(img, x0, y0, w, h, left, right):
    for x in range(w):
        c = safe(mix(left, right, x / max(1, w - 1)))
        img.fill(x0 + x, y0, 1, h, c)


def rounded_inside(w, h, r, x, y, corners="tl tr bl br"):
    cx = None
    if x < r and y < r and "tl" in corners:
        cx, cy = r - 0.5, r - 0.5
    elif x >= w - r and y < r and "tr" in corners:
        cx, cy = w - r - 0.5, r - 0.5
    elif x < r and y >= h - r and "bl" in corners:
        cx, cy = r - 0.5, h - r - 0.5
    elif x >= w - r and y >= h - r and "br" in corners:
        cx, cy = w - r - 0.5, h - r - 0.5
    if cx is None:
        return True
    return (x - cx) ** 2 + (y - cy) ** 2 <= (r - 0.25) ** 2


def shape(img, x0, y0, w, h, r, top, bottom, border, corners="tl tr bl br", gloss=True):
    """A rounded, bevelled face: vertical gradient, a one-pixel border, a
    light rim along the top inside edge. Pixels outside stay as they are."""
    inside = [[rounded_inside(w, h, r, x, y, corners) for x in range(w)] for y in range(h)]
    for y in range(h):
        for x in range(w):
            if not inside[y][x]:
                continue
            edge = any(not (0 <= x + dx < w and 0 <= y + dy < h and inside[y + dy][x + dx])
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            t = y / max(1, h - 1)
            c = mix(top, bottom, t)
            if gloss and y < h // 2:
                c = lighter(c, 0.12 * (1 - y / max(1, h // 2)))
            if edge:
                c = border
            elif gloss and (y == 1 or (y > 0 and not inside[y - 1][x])):
                c = lighter(c, 0.35)
            img.set(x0 + x, y0 + y, safe(c))


def round_corners(img, r, corners, border):
    """Cuts rounded corners out of a filled picture: key colour outside the
    curve, the border colour along it."""
    inside = [[rounded_inside(img.w, img.h, r, x, y, corners) for x in range(img.w)] for y in range(img.h)]
    for y in range(img.h):
        for x in range(img.w):
            if not inside[y][x]:
                img.set(x, y, MAGENTA)
            elif any(0 <= x + dx < img.w and 0 <= y + dy < img.h and not inside[y + dy][x + dx]
                     for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                img.set(x, y, border)


def glyph(img, name, x0, y0, ink, scale=1, shadow=None):
    rows = mask(name)
    soft = mix(ink, (255, 255, 255), 0.45) if sum(ink) < 384 else mix(ink, (0, 0, 0), 0.25)
    if shadow is not None:
        for y, line in enumerate(rows):
            for x, ch in enumerate(line):
                if ch not in "#+":
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        img.set(x0 + x * scale + sx + 1, y0 + y * scale + sy + 1, shadow)
    for y, line in enumerate(rows):
        for x, ch in enumerate(line):
            if ch not in "#+":
                continue
            c = ink if ch == "#" else soft
            for sy in range(scale):
                for sx in range(scale):
                    img.set(x0 + x * scale + sx, y0 + y * scale + sy, safe(c))


def glyph_fit(img, name, x0, y0, w, h, ink, shadow=None):
    """Glyph centred in a box; a 12 x 12 mask cropped or centred."""
    rows = mask(name)
    ox = x0 + (w - 12) // 2
    oy = y0 + (h - 12) // 2
    soft = mix(ink, (255, 255, 255), 0.45) if sum(ink) < 384 else mix(ink, (0, 0, 0), 0.25)
    for pass_ in (0, 1):
        if pass_ == 0 and shadow is None:
            continue
        for y, line in enumerate(rows):
            for x, ch in enumerate(line):
                if ch not in "#+":
                    continue
                px, py = ox + x, oy + y
                if not (x0 <= px < x0 + w and y0 <= py < y0 + h):
                    continue
                if pass_ == 0:
                    if x0 <= px + 1 < x0 + w and y0 <= py + 1 < y0 + h:
                        img.set(px + 1, py + 1, shadow)
                else:
                    img.set(px, py, safe(ink if ch == "#" else soft))


def triangle(img, x0, y0, w, h, direction, c, size=None):
    """A filled arrow head centred in the box, pointing up, down, left or right."""
    size = size or min(w, h) // 3 + 1
    cx, cy = x0 + w // 2, y0 + h // 2
    for i in range(size):
        half = i
        if direction == "up":
            img.fill(cx - half, cy - size // 2 + i, 2 * half + 1, 1, c)
        elif direction == "down":
            img.fill(cx - half, cy + size // 2 - i, 2 * half + 1, 1, c)
        elif direction == "left":
            img.fill(cx - size // 2 + i, cy - half, 1, 2 * half + 1, c)
        else:
            img.fill(cx + size // 2 - i, cy - half, 1, 2 * half + 1, c)


# ---------------------------------------------------------------- skins

class Palette:
    def __init__(self, dark, mid, light, pale, accent, text):
        self.dark, self.mid, self.light, self.pale = dark, mid, light, pale
        self.accent, self.text = accent, text
        self.white = (255, 255, 255)
        self.disabled = mix(grey(mid), pale, 0.45)


SKINS = [
    {
        "folder": "d\u00e9faut",
        "description": "Th\u00e8me par d\u00e9faut : bleu ardoise et or",
        "font": "Verdana,8,700",
        "palette": Palette(dark=(28, 52, 98), mid=(56, 98, 160), light=(146, 178, 222),
                           pale=(228, 235, 246), accent=(224, 164, 48), text=(22, 30, 48)),
    },
    {
        "folder": "Oc\u00e9an",
        "description": "Oc\u00e9an : turquoise, sable et corail",
        "font": "Tahoma,9,700",
        "palette": Palette(dark=(8, 86, 94), mid=(22, 142, 148), light=(132, 206, 200),
                           pale=(240, 236, 220), accent=(236, 112, 84), text=(18, 48, 52)),
    },
]

COLOR_KEYS = [
    "SKIN_BORDER1_COLOR", "SKIN_BORDER2_COLOR", "SKIN_BORDER3_COLOR", "SKIN_BORDER4_COLOR",
    "SKIN_BORDER5_COLOR", "SKIN_BORDER6_COLOR", "SKIN_BORDER7_COLOR",
    "SKIN_BKG_CAPTION_COLOR", "SKIN_DISABLE_BKG_CAPTION_COLOR", "SKIN_TEXT_CAPTION_COLOR",
    "SKIN_DISABLE_TEXT_CAPTION_COLOR", "SKIN_BKG_MENU_COLOR", "SKIN_TEXT_MENU_COLOR",
    "SKIN_DISABLE_TEXT_MENU_COLOR", "SKIN_SELECTED_TEXT_MENU_COLOR", "SKIN_SELECTED_BKG_MENU_COLOR",
    "SKIN_LINE1_MENU_COLOR", "SKIN_LINE2_MENU_COLOR", "SKIN_BKG_TOOLBAR_COLOR", "SKIN_BKG_SCROLL_COLOR",
    "SKIN_TEXT_TAB_COLOR", "SKIN_SELECTED_TEXT_TAB_COLOR", "SKIN_DISABLE_TEXT_TAB_COLOR",
    "SKIN_LINE_TAB_COLOR", "SKIN_BKG_TAB_COLOR", "SKIN_SELECTED_BKG_TAB_COLOR",
    "SKIN_TEXT_TITLE_CONTROL_COLOR", "SKIN_DISABLE_TEXT_TITLE_CONTROL_COLOR", "SKIN_TEXT_CONTROL_COLOR",
    "SKIN_SELECTED_TEXT_CONTROL_COLOR", "SKIN_DISABLE_TEXT_CONTROL_COLOR", "SKIN_LINE_CONTROL_COLOR",
    "SKIN_BKG_CONTROL_COLOR", "SKIN_SELECTED_BKG_CONTROL_COLOR", "SKIN_BKG_SEARCH_COLOR",
    "SKIN_BKG_TITLE_COLOR", "SKIN_TEXT_TITLE_COLOR", "SKIN_WORLD_TITLE_COLOR",
    "SKIN_TEXT_HAB_COLOR", "SKIN_SELECTED_TEXT_HAB_COLOR", "SKIN_DISABLE_TEXT_HAB_COLOR",
    "SKIN_LINE_HAB_COLOR", "SKIN_BKG_HAB_COLOR", "SKIN_SELECTED_BKG_HAB_COLOR",
    "SKIN_BKG_DIALOG_COLOR", "SKIN_BTN_3D_COLOR", "SKIN_BKG_MEDIA_HAB_COLOR", "SKIN_TEXT_TITLE_HAB_COLOR",
]


def colors(p):
    w = p.white
    return [
        p.light, p.mid, darker(p.dark, 0.35), p.dark,                      # 0-3 frame rings
        mix(p.mid, p.dark, 0.5), lighter(p.light, 0.4), mix(p.mid, p.dark, 0.3),  # 4-6
        p.dark, grey(p.dark), w, lighter(grey(p.light), 0.2),              # 7-10 caption
        lighter(p.pale, 0.3), p.text, (128, 128, 136), w, p.mid,          # 11-15 menu
        p.light, w,                                                        # 16-17 menu lines
        mix(p.light, p.pale, 0.5), p.light,                                # 18 toolbar, 19 scroll
        p.text, p.dark, (140, 140, 148), p.mid, w, mix(p.light, p.pale, 0.4),  # 20-25 tabs
        p.dark, (140, 140, 148), p.text, w, (140, 140, 148), p.light,     # 26-31 controls
        lighter(p.pale, 0.5), p.mid, p.pale,                               # 32-34
        mix(p.light, p.pale, 0.55), p.dark, p.mid,                         # 35-37 title band
        p.text, w, (140, 140, 148), p.light, (253, 253, 250), p.mid,      # 38-43 viewer
        p.pale, p.light, p.pale, p.dark,                                   # 44-47
    ]


def color_txt(skin):
    lines = ["[Title]", "Description=" + skin["description"], "",
             "[Font]", "SKIN_WORLD_FONT=" + skin["font"], "", "[Color]"]
    for key, c in zip(COLOR_KEYS, colors(skin["palette"])):
        lines.append("%s=%d,%d,%d" % (key, c[0], c[1], c[2]))
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


# ---------------------------------------------------------------- drawings

def states_face(p, state):
    """Top colour, bottom colour, border and ink of a button face per state."""
    if state == "nor":
        return lighter(p.light, 0.55), p.light, p.mid, p.dark
    if state == "rol":
        return lighter(p.light, 0.75), lighter(p.light, 0.2), p.accent, p.dark
    if state == "sel":
        return p.mid, lighter(p.mid, 0.35), p.dark, p.white
    return lighter(p.disabled, 0.5), p.disabled, grey(p.light), lighter(grey(p.mid), 0.2)


STATE_SUFFIX = {"nor": "", "sel": "sel", "rol": "roll", "des": "dis"}


def strip(w, h, n, draw):
    img = Image(w * n, h)
    for i in range(n):
        cell = Image(w, h)
        draw(cell, i)
        img.paste(cell, i * w, 0)
    return img


def caption_button(p, glyph_name, states):
    def draw(cell, i):
        pressed = states[i]
        top, bottom = (p.accent, darker(p.accent, 0.25)) if glyph_name == "cross" else (p.mid, p.dark)
        if pressed:
            top, bottom = darker(bottom, 0.2), top
        shape(cell, 0, 0, cell.w, cell.h, 3, top, bottom, darker(p.dark, 0.4))
        glyph_fit(cell, glyph_name, 1 if pressed else 0, 1 if pressed else 0, cell.w, cell.h,
                  p.white, shadow=darker(bottom, 0.4))
    return draw


def draw_skin(skin, out):
    p = skin["palette"]
    files = {}

    def put(name, img):
        files[name] = img

    # Caption and band backgrounds.
    img = Image(256, 26)
    vgradient(img, 0, 0, 256, 26, lighter(p.mid, 0.15), p.dark)
    for x in range(256):  # a soft highlight towards the right, like light on glass
        for y in range(12):
            img.set(x, y, safe(mix(img.get(x, y), p.white, 0.10 * (x / 255) * (1 - y / 12))))
    img.fill(0, 25, 256, 1, darker(p.dark, 0.4))
    put("SKIN_BKG_CAPTION.bmp", img)

    img = Image(16, 48)
    vgradient(img, 0, 0, 16, 48, lighter(p.pale, 0.5), mix(p.light, p.pale, 0.45))
    img.fill(0, 0, 16, 1, p.white)
    put("SKIN_BKG_TOOLBAR.bmp", img)

    img = Image(16, 48)
    vgradient(img, 0, 0, 16, 48, mix(p.light, p.pale, 0.35), mix(p.light, p.mid, 0.25))
    img.fill(0, 0, 16, 1, lighter(p.light, 0.6))
    put("SKIN_BKG_SEARCH.bmp", img)

    img = Image(256, 40)
    hgradient(img, 0, 0, 256, 40, mix(p.light, p.pale, 0.3), lighter(p.pale, 0.4))
    for x in range(256):
        img.set(x, 38, safe(mix(p.accent, p.pale, x / 255)))
        img.set(x, 39, safe(mix(p.mid, p.pale, x / 255)))
    put("SKIN_BKG_TITLE.bmp", img)

    img = Image(64, 256)
    for y in range(256):
        for x in range(64):
            img.set(x, y, safe(mix(lighter(p.pale, 0.6), p.pale, 0.5 * y / 255 + 0.5 * x / 63)))
    put("monvorna_fd.bmp", img)

    base = lighter(p.pale, 0.5)
    img = Image(32, 32, base)
    for y in range(32):
        for x in range(32):
            if (x + y) % 8 == 0:
                img.set(x, y, safe(mix(base, p.light, 0.12)))
    put("font.bmp", img)

    img = Image(8, 8, p.pale)
    for y in range(8):
        for x in range(8):
            if (x + y) % 2 == 0:
                img.set(x, y, lighter(p.pale, 0.4))
    put("brush.bmp", img)

    img = Image(7, 23)
    vgradient(img, 0, 0, 7, 23, lighter(p.pale, 0.5), mix(p.light, p.pale, 0.45))
    for y in range(3, 21, 3):
        for x in (1, 4):
            img.set(x, y, p.white)
            img.set(x + 1, y + 1, p.mid)
            img.set(x, y + 1, mix(p.mid, p.white, 0.5))
            img.set(x + 1, y, mix(p.mid, p.white, 0.5))
    put("grip.bmp", img)

    # Caption buttons: 16 x 14 normal and pressed; the maximise strip holds
    # restore (0, 1) then maximise (2, 3).
    put("btnQuit.bmp", strip(16, 14, 2, caption_button(p, "cross", [0, 1])))
    put("btnReduce.bmp", strip(16, 14, 2, caption_button(p, "minimize", [0, 1])))
    restore = caption_button(p, "restore", [0, 1])
    maximize = caption_button(p, "maximize", [0, 1])
    put("btnMax.bmp", strip(16, 14, 4, lambda c, i: restore(c, i) if i < 2 else maximize(c, i - 2)))

    def small_quit(cell, i):
        state = ["nor", "rol", "sel", "des"][i]
        top, bottom = {"nor": (p.accent, darker(p.accent, 0.3)),
                       "rol": (lighter(p.accent, 0.35), p.accent),
                       "sel": (darker(p.accent, 0.4), p.accent),
                       "des": (p.disabled, grey(p.mid))}[state]
        shape(cell, 0, 0, 11, 10, 2, top, bottom, darker(p.dark, 0.3), gloss=False)
        for k in range(5):  # a small cross
            for (x, y) in ((3 + k, 2 + k), (7 - k, 2 + k)):
                cell.set(x, y + (1 if state == "sel" else 0), p.white)
    put("btnSmQuit.bmp", strip(11, 10, 4, small_quit))

    # Text buttons, list buttons and their arrows.
    for state in ("nor", "sel", "rol", "des"):
        top, bottom, border, _ = states_face(p, state)
        img = Image(80, 22)
        shape(img, 0, 0, 80, 22, 6, top, bottom, border)
        put("bouton%s.bmp" % state, img)

        img = Image(200, 20)
        shape(img, 0, 0, 200, 20, 4, top, bottom, border)
        put("boutonlist%s.bmp" % state, img)

        img = Image(200, 20)
        shape(img, 0, 0, 200, 20, 7, top, bottom, border, corners="tl tr")
        put("boutonlistprem%s.bmp" % ("dis" if state == "des" else state), img)

    img = Image(16, 20)
    triangle(img, 2, 0, 14, 20, "right", p.dark, size=7)
    put("flechelist.bmp", img)
    img = Image(16, 20)
    triangle(img, 1, 0, 14, 20, "down", p.accent, size=7)
    put("flechelistdown.bmp", img)
    img = Image(200, 20)
    shape(img, 0, 0, 200, 20, 4, lighter(p.accent, 0.75), lighter(p.accent, 0.45), p.accent)
    put("flechelistdownFond.bmp", img)

    # Scroll bar: arrows, track tile, thumb.
    def arrow(cell, i):
        direction = ["up", "up", "down", "down", "right", "right", "left", "left"][i]
        pressed = i % 2 == 1
        top, bottom = (lighter(p.light, 0.5), p.light) if not pressed else (p.mid, lighter(p.mid, 0.3))
        shape(cell, 0, 0, 15, 15, 3, top, bottom, p.mid)
        triangle(cell, 1 if pressed else 0, 1 if pressed else 0, 15, 15, direction,
                 p.white if pressed else p.dark)
    put("fleche2.bmp", strip(15, 15, 8, arrow))

    img = Image(15, 15, lighter(p.pale, 0.2))
    for y in range(15):
        for x in range(15):
            if (x + y) % 2 == 0:
                img.set(x, y, mix(p.pale, p.light, 0.3))
    put("scrollfond2.bmp", img)

    img = Image(15, 24)
    shape(img, 0, 0, 15, 24, 5, lighter(p.mid, 0.35), p.mid, p.dark)
    for y in range(2, 22):  # a lit ridge, the same on every row, so the stretched middle row matches
        img.set(5, y, lighter(img.get(5, y), 0.25))
    put("bouton.bmp", img)

    # Tabs: nine 15 x 23 pieces and the scroll button's six 8 x 23 images.
    def tab_piece(cell, i):
        kind = {0: "nor", 1: "nor", 6: "nor", 2: "sel", 3: "sel", 7: "sel", 4: "rol", 5: "rol", 8: "rol"}[i]
        part = {0: "left", 2: "left", 4: "left", 1: "right", 3: "right", 5: "right"}.get(i, "mid")
        top = {"nor": mix(p.light, p.pale, 0.5), "sel": p.white, "rol": lighter(p.accent, 0.7)}[kind]
        bottom = {"nor": p.light, "sel": lighter(p.pale, 0.4), "rol": lighter(p.light, 0.3)}[kind]
        y0 = 2 if kind != "sel" else 0
        corners = "tl" if part == "left" else "tr" if part == "right" else ""
        # Pieces are stretched or placed; draw a wide face and keep the side we need.
        face = Image(30, 23 - y0)
        shape(face, 0, 0, 30, 23 - y0, 6, top, bottom, p.mid, corners="tl tr", gloss=True)
        ox = 0 if part == "left" else 15 if part == "right" else 8
        for y in range(23 - y0):
            for x in range(15):
                cell.set(x, y0 + y, face.get(ox + x, y))
        if part == "mid":
            for x in range(15):
                cell.set(x, y0, p.mid)
        if kind != "sel":  # unselected tabs stand on the strip's base line
            for x in range(15):
                cell.set(x, 22, p.mid)
                for y in range(19, 22):
                    if cell.get(x, y) == MAGENTA:
                        cell.set(x, y, top)
    put("onglet.bmp", strip(15, 23, 9, tab_piece))

    def tab_scroll(cell, i):
        direction = "right" if i < 3 else "left"
        state = ["nor", "sel", "rol"][i % 3]
        top, bottom, border, ink = states_face(p, state)
        shape(cell, 0, 0, 8, 23, 3, top, bottom, border)
        triangle(cell, 0, 0, 8, 23, direction, ink)
    put("btnonglet.bmp", strip(8, 23, 6, tab_scroll))

    # Check and radio marks, tree glyphs, menu images.
    def check(cell, i):
        shape(cell, 0, 0, 10, 10, 2, p.white, lighter(p.pale, 0.2), p.mid, gloss=False)
        if i == 1:
            for (x, y) in ((2, 4), (3, 5), (4, 6), (5, 5), (6, 4), (7, 3)):
                cell.set(x, y, p.dark)
                cell.set(x, y + 1, p.dark)
    put("coche.bmp", strip(10, 10, 2, check))

    def radio(cell, i):
        for y in range(10):
            for x in range(10):
                d = math.hypot(x - 4.5, y - 4.5)
                if d <= 4.6:
                    cell.set(x, y, p.mid if d > 3.7 else mix(p.white, p.pale, y / 9))
                if i == 1 and d <= 2.1:
                    cell.set(x, y, p.dark if d > 1.2 else p.accent)
    put("radio.bmp", strip(10, 10, 2, radio))

    leaf_glyphs = [None, None, "doc", "picture", "sound", "film", "map", "globe", "link", "quote"]

    def tree_glyph(cell, i):
        if i < 2:
            shape(cell, 0, 0, 9, 9, 2, p.white, lighter(p.light, 0.4), p.mid, gloss=False)
            cell.fill(2, 4, 5, 1, p.dark)
            if i == 0:
                cell.fill(4, 2, 1, 5, p.dark)
            return
        small = Image(12, 12)
        glyph(small, leaf_glyphs[i], 0, 0, p.mid)
        for y in range(10):  # every second pixel row and column of the 12 x 12 mask is kept
            for x in range(10):
                sx, sy = x * 12 // 10, y * 12 // 10
                if small.get(sx, sy) != MAGENTA:
                    cell.set(x, y, small.get(sx, sy))
    put("plusmoind.bmp", strip(10, 10, 10, tree_glyph))

    world_glyphs = ["home", "book", "film", "globe", "chart", "clock", "quote", "map", "link"]

    def menu_icon(cell, i):
        glyph_fit(cell, world_glyphs[i], 0, 0, 15, 15, p.mid if i else p.dark)
    put("btsommaires.bmp", strip(15, 15, 9, menu_icon))

    # Round bar buttons and their states.
    def round_button(name, glyph_name, size=28):
        for state in ("nor", "sel", "rol", "des"):
            top, bottom, border, ink = states_face(p, state)
            img = Image(size, size)
            for y in range(size):
                for x in range(size):
                    d = math.hypot(x - (size - 1) / 2, y - (size - 1) / 2)
                    r = size / 2 - 0.3
                    if d <= r:
                        c = mix(top, bottom, y / (size - 1))
                        if d > r - 1.2:
                            c = border
                        elif y < size / 2 and d > r - 3:
                            c = lighter(c, 0.25)
                        img.set(x, y, safe(c))
            off = 1 if state == "sel" else 0
            glyph_fit(img, glyph_name, off, off, size, size, ink,
                      shadow=None if state == "des" else lighter(bottom, 0.5))
            put(name + STATE_SUFFIX[state] + ".bmp", img)

    bars = {"bthome": "home", "btency": "book", "btmedia": "film", "btatlas": "globe",
            "btstat": "chart", "btchrono": "clock", "btcita": "quote", "btreso": "map",
            "btsite": "link", "btimp": "printer", "btfavori": "star", "btint": "help",
            "btflgau": "left", "btfldrt": "right", "btcopy": "copy",
            "btrechercher": "search", "btexplorer": "tree", "btparcours": "book", "btok": "go"}
    for name, g in bars.items():
        round_button(name, g)
    files["btimpr.bmp"] = files["btimp.bmp"]

    def bullet(name, dots):
        suffix = {"nor": "", "sel": "Sel", "rol": "Roll", "des": "Dis"}
        for state in ("nor", "sel", "rol", "des"):
            top, bottom, border, ink = states_face(p, state)
            img = Image(14, 14)
            for y in range(14):
                for x in range(14):
                    d = math.hypot(x - 6.5, y - 6.5)
                    if d <= 6.7:
                        img.set(x, y, border if d > 5.6 else safe(mix(top, bottom, y / 13)))
            mark = p.accent if state == "sel" else ink
            for k in range(dots):
                cx = 6.5 + (k - (dots - 1) / 2) * 3.2
                for y in range(14):
                    for x in range(14):
                        if math.hypot(x - cx, y - 6.5) <= 1.3:
                            img.set(x, y, mark)
            put(name + suffix[state] + ".bmp", img)
    bullet("PuceSimple", 1)
    bullet("PuceElargie", 2)
    bullet("PuceIntegrale", 3)

    # Mode tabs: three tabs side by side, the active one raised, as wide as
    # the mode bar's band (225 pixels) so that they end where the field and
    # its OK button end.
    tab_w, tab_step = 81, 72
    tab_glyphs = ["search", "tree", "book"]
    for name, active in (("OngletRech", 0), ("OngletExpl", 1), ("OngletParc", 2), ("OngletInactif", -1)):
        img = Image(2 * tab_step + tab_w, 22)
        for k in range(3):
            on = k == active
            top = p.white if on else (mix(p.light, p.pale, 0.5) if active >= 0 else p.disabled)
            bottom = lighter(p.pale, 0.3) if on else (p.light if active >= 0 else grey(p.light))
            y0 = 0 if on else 3
            shape(img, k * tab_step, y0, tab_w, 22 - y0, 7, top, bottom, p.mid if active >= 0 else grey(p.mid),
                  corners="tl tr")
            glyph_fit(img, tab_glyphs[k], k * tab_step, y0, tab_w, 22 - y0,
                      p.dark if on else (p.mid if active >= 0 else grey(p.mid)))
        if active >= 0:  # the active tab is drawn last so that it overlaps its neighbours
            top, bottom = p.white, lighter(p.pale, 0.3)
            shape(img, active * tab_step, 0, tab_w, 22, 7, top, bottom, p.mid, corners="tl tr")
            glyph_fit(img, tab_glyphs[active], active * tab_step, 0, tab_w, 22, p.dark)
        put(name + ".bmp", img)

    # Side panels.
    T, R, B = 20, 8, 6
    head_top, head_bottom = lighter(p.mid, 0.2), p.dark

    line = darker(p.dark, 0.3)

    def head(w):
        img = Image(w, T)
        vgradient(img, 0, 0, w, T, head_top, head_bottom)
        img.fill(0, 0, w, 1, line)
        img.fill(0, 1, w, 1, lighter(head_top, 0.3))
        return img

    def foot(w):
        img = Image(w, B)
        vgradient(img, 0, 0, w, B, p.mid, p.dark)
        img.fill(0, B - 1, w, 1, line)
        return img

    img = head(6)
    img.fill(0, 0, 1, T, line)
    round_corners(img, 5, "tl", line)
    put("LeftPanel_SideTop.bmp", img)
    put("LeftPanel_Top.bmp", head(8))
    img = head(120)
    for x in range(120):  # an accent line that fades towards both ends
        fade = 1 - abs(x - 59.5) / 60
        img.set(x, T - 3, safe(mix(head_bottom, p.accent, fade)))
    put("LeftPanel_Top_Title.bmp", img)
    img = head(R)
    img.fill(R - 1, 0, 1, T, line)
    round_corners(img, 5, "tr", line)
    put("LeftPanel_Top_Border.bmp", img)

    def edge(name, lit_left):
        img = Image(R, 8)
        for x in range(R):
            t = x / (R - 1)
            c = mix(p.light, p.mid, t if lit_left else 1 - t)
            img.fill(x, 0, 1, 8, safe(c))
        img.fill(R - 1, 0, 1, 8, line)
        put(name, img)
    edge("LeftPanel_Border_Up.bmp", True)
    edge("LeftPanel_Border_Down.bmp", False)

    for name, direction in (("LeftPanel_Center_Border_Off.bmp", "right"), ("LeftPanel_Center_Border_On.bmp", "left")):
        img = Image(R, 64)
        hgradient(img, 0, 0, R, 64, p.mid, p.dark)
        img.fill(R - 1, 0, 1, 64, line)
        for y in range(8, 56, 4):
            img.set(3, y, p.light)
            img.set(4, y + 1, line)
        triangle(img, 0, 26, R, 12, direction, p.accent)
        put(name, img)

    img = foot(R)
    img.fill(R - 1, 0, 1, B, line)
    round_corners(img, 5, "br", line)
    put("LeftPanel_Bottom_Border.bmp", img)
    put("LeftPanel_Bottom.bmp", foot(16))
    img = foot(6)
    img.fill(0, 0, 1, B, line)
    round_corners(img, 5, "bl", line)
    put("LeftPanel_SideBottom.bmp", img)

    img = Image(16, 48)
    hgradient(img, 0, 0, 16, 48, p.dark, p.mid)
    img.fill(0, 0, 16, 1, line)
    img.fill(1, 1, 15, 1, lighter(p.mid, 0.3))
    img.fill(0, 0, 1, 48, line)
    img.fill(15, 1, 1, 47, lighter(p.mid, 0.3))
    for y in range(6, 22, 4):
        img.set(7, y, p.light)
        img.set(8, y + 1, line)
    round_corners(img, 8, "tl", line)
    put("RightPanel_Top_Border.bmp", img)
    img = Image(16, 8)
    hgradient(img, 0, 0, 16, 8, p.dark, p.mid)
    img.fill(0, 0, 1, 8, darker(p.dark, 0.3))
    img.fill(15, 0, 1, 8, lighter(p.mid, 0.3))
    put("RightPanel_Left_Border.bmp", img)

    for side in ("LeftPanel", "RightPanel"):
        for look, (pinned, over) in (("Off", (False, False)), ("On", (True, False)),
                                     ("Off_Over", (False, True)), ("On_Over", (True, True))):
            img = Image(14, 14)
            top = lighter(p.accent, 0.5) if over else lighter(p.mid, 0.45)
            bottom = p.accent if over else p.mid
            if pinned:
                top, bottom = bottom, top
            shape(img, 0, 0, 14, 14, 4, top, bottom, darker(p.dark, 0.3))
            glyph_fit(img, "pin_on" if pinned else "pin_off", 0, 0, 14, 14, p.white)
            put("%s_Button_%s.bmp" % (side, look), img)

    # Media strip: decorations and the previous and next buttons. The strip
    # reads them with a "V" before the name; plain names are kept as well.
    rail = 2048
    img = Image(145, 30)
    shape(img, 0, 0, 145, 34, 8, head_top, head_bottom, darker(p.dark, 0.3), corners="tl tr")
    img.fill(8, 29, 129, 1, p.light)
    media = {"mediabarg.bmp": img}
    for name, lit_left in (("mediabarb.bmp", True), ("mediabarh.bmp", False)):
        img = Image(8, rail)
        for x in range(8):
            t = x / 7
            img.fill(x, 0, 1, rail, safe(mix(p.mid, p.dark, t if lit_left else 1 - t)))
        media[name] = img
    img = Image(145, 11)
    shape(img, 0, -11, 145, 22, 8, p.mid, p.dark, darker(p.dark, 0.3), corners="bl br", gloss=False)
    img.fill(8, 0, 129, 1, p.light)
    media["mediabard.bmp"] = img
    img = Image(129, 5)
    vgradient(img, 0, 0, 129, 5, p.mid, p.dark)
    img.fill(0, 0, 129, 1, p.light)
    media["mediabarm.bmp"] = img
    for base, direction in (("mediabarbtng", "up"), ("mediabarbtnd", "down")):
        for state, suffix in (("nor", ""), ("des", "dis"), ("rol", "roll"), ("sel", "sel")):
            top, bottom, border, ink = states_face(p, state)
            img = Image(21, 30, p.dark)
            vgradient(img, 1, 1, 19, 28, top, bottom)
            img.fill(0, 0, 21, 1, border)
            img.fill(0, 29, 21, 1, border)
            img.fill(0, 0, 1, 30, border)
            img.fill(20, 0, 1, 30, border)
            triangle(img, 0, 0, 21, 30, direction, ink)
            media[base + suffix + ".bmp"] = img
    # The strip copies its decorations as they are: the rounded corners take
    # the strip's background (colour 32) instead of the key colour.
    strip_bkg = colors(p)[32]
    for img in (media["mediabarg.bmp"], media["mediabard.bmp"]):
        for y in range(img.h):
            for x in range(img.w):
                if img.get(x, y) == MAGENTA:
                    img.set(x, y, strip_bkg)
    for name, img in media.items():
        put(name, img)
        put("V" + name, img)

    out.mkdir(parents=True, exist_ok=True)
    for name, img in files.items():
        (out / name).write_bytes(img.bmp())
    (out / "color.txt").write_bytes(color_txt(skin))
    return files


def draw_interface(gui):
    """Pictures of the interface folder shared by every skin (drawn in the
    default skin's colours)."""
    p = SKINS[0]["palette"]
    icons = ["doc", "book", "film", "globe", "chart", "clock", "quote", "map", "link",
             "picture", "globe", "clock", "quote", "link", "sound", "star"]

    def type_icon(cell, i):
        glyph_fit(cell, icons[i], 0, 0, 16, 16, p.mid if i % 2 else p.dark)
    (gui / "EN").mkdir(parents=True, exist_ok=True)
    (gui / "EN" / "ENTypeList.bmp").write_bytes(strip(16, 16, 16, type_icon).bmp())

    def list_icon(cell, i):
        cell.fill(0, 0, 16, 15, SILVER)
        glyph_fit(cell, icons[i], 0, 0, 16, 15, p.dark if i % 2 else p.mid)
    img = Image(16 * 8, 15, SILVER)
    for i in range(8):
        cell = Image(16, 15, SILVER)
        list_icon(cell, i)
        img.paste(cell, i * 16, 0)
    (gui / "GE").mkdir(parents=True, exist_ok=True)
    (gui / "GE" / "ENiconlist.bmp").write_bytes(img.bmp())

    img = Image(129, 129, (250, 250, 247))
    for k, c in enumerate((p.mid, p.light, lighter(p.light, 0.6))):
        img.fill(k, k, 129 - 2 * k, 1, c)
        img.fill(k, 128 - k, 129 - 2 * k, 1, darker(c, 0.2))
        img.fill(k, k, 1, 129 - 2 * k, c)
        img.fill(128 - k, k, 1, 129 - 2 * k, darker(c, 0.2))
    (gui / "me").mkdir(parents=True, exist_ok=True)
    (gui / "me" / "mecarre.bmp").write_bytes(img.bmp())


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    gui = Path(argv[1])
    for skin in SKINS:
        draw_skin(skin, gui / "skins" / skin["folder"])
    draw_interface(gui)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
