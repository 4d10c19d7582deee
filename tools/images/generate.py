#!/usr/bin/env python3
"""Draws every picture of Talvermind Zavu's look and writes resources/.

Each picture is described here as SVG and rendered to PNG with rsvg-convert
(Debian package librsvg2-bin). The folder pictures of the element palette are
drawn from the folder shapes' own outlines, read from the standard element
library's source. The script also writes resources/zavu.qrc, which lists the
pictures as ":/png/<resource id>.png", the program's icon as
":/icon/101/<side>.png" and every file of resources/sample/ as
":/sample/<file name>".

    python3 tools/images/generate.py            # everything
    python3 tools/images/generate.py --svg DIR  # also keep the SVG sources in DIR

One look throughout: dark greys of the window (#292929 title bar, #1d1d1d
dialogs), the deep blue behind the page (#112d3d), line icons in the text
colour #d4dfec drawn on a 48-unit grid with round 3-unit strokes, one accent
blue (#3aa6dd) for the part of an icon that matters, green for "new", red for
"delete" and amber for "play".
"""

import argparse
import colorsys
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RESOURCES = os.path.join(ROOT, "resources")
LIBRARY_SOURCE = os.path.join(ROOT, "ElementEngine", "StandardLibrary", "StandardElementLibrary.cpp")

# ---- Palette -----------------------------------------------------------------

INK = "#d4dfec"            # the look's text colour
WHITE = "#ffffff"
MUTED = "#8c99a6"
ACCENT = "#3aa6dd"
ACCENT_LIGHT = "#8fd0f2"
ACCENT_DEEP = "#1b5f86"
GREEN = "#43c186"
RED = "#e8625a"
AMBER = "#f3a93c"
TITLE_BAR = "#292929"      # Brush2
DIALOG = "#1d1d1d"         # Brush3
DEEP = "#112d3d"           # Brush6
PANEL = "#212428"          # middle of the bottom panel's band
FONT = "Liberation Sans, Arial, DejaVu Sans, sans-serif"
SERIF = "Liberation Serif, Times New Roman, DejaVu Serif, serif"


def hsb(hue, saturation, brightness):
    r, g, b = colorsys.hsv_to_rgb(hue, saturation, brightness)
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def mix(a, b, t):
    """Colour between a and b (hex strings), t in 0..1."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(x + (y - x) * t) for x, y in zip(ca, cb))


# The toolbar band runs from TOOLBAR_TOP at its top row to TOOLBAR_BOTTOM at its
# last; the toolbar's buttons and separators copy the rows they stand on.
TOOLBAR_TOP = "#303236"
TOOLBAR_BOTTOM = "#25272a"
TOOLBAR_HEIGHT = 80


def toolbar_colour(y):
    return mix(TOOLBAR_TOP, TOOLBAR_BOTTOM, y / TOOLBAR_HEIGHT)


# ---- SVG helpers -------------------------------------------------------------

class Svg:
    """One picture: a size, gradient definitions and a body."""

    def __init__(self, width, height, view=None):
        self.width = width
        self.height = height
        self.view = view or (width, height)
        self.defs = []
        self.body = []
        self.ids = 0

    def new_id(self, prefix):
        self.ids += 1
        return "%s%d" % (prefix, self.ids)

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units="objectBoundingBox"):
        gid = self.new_id("g")
        s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (o, c, a)
                    for o, c, a in _stops(stops))
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s" gradientUnits="%s">%s'
                         '</linearGradient>' % (gid, x1, y1, x2, y2, units, s))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, units="objectBoundingBox"):
        gid = self.new_id("r")
        s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (o, c, a)
                    for o, c, a in _stops(stops))
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s" gradientUnits="%s">%s'
                         '</radialGradient>' % (gid, cx, cy, r, units, s))
        return "url(#%s)" % gid

    def add(self, *elements):
        self.body.extend(elements)
        return self

    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %s %s">'
                '<defs>%s</defs>%s</svg>' % (self.width, self.height, self.view[0], self.view[1],
                                             "".join(self.defs), "".join(self.body)))


def _stops(stops):
    for stop in stops:
        if len(stop) == 2:
            yield stop[0], stop[1], 1
        else:
            yield stop


def attrs(**kw):
    return "".join(' %s="%s"' % (k.rstrip("_").replace("_", "-"), v) for k, v in kw.items() if v is not None)


def rect(x, y, w, h, rx=0, **kw):
    return "<rect%s/>" % attrs(x=x, y=y, width=w, height=h, rx=rx or None, **kw)


def circle(cx, cy, r, **kw):
    return "<circle%s/>" % attrs(cx=cx, cy=cy, r=r, **kw)


def path(d, **kw):
    return "<path%s/>" % attrs(d=d, **kw)


def text(x, y, content, size, fill=INK, family=FONT, weight="normal", anchor="middle", style="normal", **kw):
    return "<text%s>%s</text>" % (attrs(x=x, y=y, font_family=family, font_size=size, font_weight=weight,
                                        font_style=style, text_anchor=anchor, fill=fill, **kw),
                                  escape(content))


def wordmark(x, y, size, anchor="start"):
    """ "Talvermind Zavu" with the second word bold in the light accent."""
    return ('<text%s>Talvermind <tspan font-weight="bold" fill="%s">Zavu</tspan></text>'
            % (attrs(x=x, y=y, font_family=FONT, font_size=size, fill=INK, text_anchor=anchor), ACCENT_LIGHT))


def group(content, **kw):
    return "<g%s>%s</g>" % (attrs(**kw), "".join(content) if isinstance(content, list) else content)


def lines(d, colour=INK, width=3, **kw):
    """Stroked line work with round ends, the icons' drawing style."""
    return path(d, fill="none", stroke=colour, stroke_width=width, stroke_linecap="round",
                stroke_linejoin="round", **kw)


def shape(d, fill, colour=INK, width=3, **kw):
    return path(d, fill=fill, stroke=colour, stroke_width=width, stroke_linecap="round",
                stroke_linejoin="round", **kw)


# ---- Icons (48 x 48 grid) ----------------------------------------------------

def icon(body, size=48, grid=48):
    svg = Svg(size, size, (grid, grid))
    svg.add(*body)
    return svg


def badge(cx, cy, colour=GREEN, sign="plus", r=9):
    """A small round mark at a corner of an icon: plus (new), check (apply)."""
    out = [circle(cx, cy, r + 1.5, fill=DIALOG, fill_opacity=0.85), circle(cx, cy, r, fill=colour)]
    if sign == "plus":
        out.append(lines("M%s %s h%s M%s %s v%s" % (cx - r * 0.5, cy, r, cx, cy - r * 0.5, r), WHITE, 2.6))
    elif sign == "check":
        out.append(lines("M%s %s l%s %s l%s %s" % (cx - r * 0.45, cy, r * 0.32, r * 0.34, r * 0.6, -r * 0.66),
                         WHITE, 2.4))
    elif sign == "out":
        out.append(lines("M%s %s l%s %s M%s %s h%s v%s" % (cx - r * 0.4, cy + r * 0.4, r * 0.8, -r * 0.8,
                                                         cx - r * 0.15, cy - r * 0.4, r * 0.55, r * 0.55),
                         WHITE, 2.2))
    return out


def page_icon():
    return icon([shape("M12 5 H28 L37 14 V41 a2 2 0 0 1 -2 2 H12 a2 2 0 0 1 -2 -2 V7 a2 2 0 0 1 2 -2 Z",
                       INK, fill_opacity=0.08),
                 lines("M28 5 V14 H37"),
                 lines("M16 22 H30 M16 29 H26", MUTED, 2.5)] + badge(36, 37))


def open_icon():
    return icon([lines("M6 36 V11 a2 2 0 0 1 2 -2 h10 l4 4 h15 a2 2 0 0 1 2 2 v6"),
                 shape("M6 38 L12 22 a2 2 0 0 1 2 -1.5 H43 a1.5 1.5 0 0 1 1.4 2 L39 38 Z", ACCENT,
                       fill_opacity=0.9)])


def save_icon():
    return icon([shape("M10 6 H32 L41 15 V39 a3 3 0 0 1 -3 3 H10 a3 3 0 0 1 -3 -3 V9 a3 3 0 0 1 3 -3 Z",
                       INK, fill_opacity=0.08),
                 lines("M15 6 V15 H30 V6"),
                 shape("M14 42 V28 a2 2 0 0 1 2 -2 H32 a2 2 0 0 1 2 2 V42", ACCENT, fill_opacity=0.9),
                 lines("M19 32 H29 M19 37 H26", WHITE, 2)])


def help_web_icon():
    return icon([circle(22, 25, 17, fill=INK, fill_opacity=0.08, stroke=INK, stroke_width=3),
                 lines("M16.5 20.5 a5.6 5.6 0 1 1 7.6 5.2 c-1.4 .6 -2.1 1.6 -2.1 3.1 v1.2", INK, 3.2),
                 circle(22, 35.5, 2, fill=INK)] + badge(37, 11, ACCENT, "out", 8.5))


def pointer_icon():
    return icon([shape("M14 6 L14 37 L21.5 30 L26.8 41.5 L32 39.2 L26.8 27.8 L37 27.8 Z", INK, INK, 2.5)])


def node(x, y, w=13, h=11, fill=None, colour=INK, filled_opacity=0.9):
    return rect(x, y, w, h, 3, fill=fill or "none", fill_opacity=filled_opacity if fill else None,
                stroke=colour, stroke_width=2.6)


def plus_in(cx, cy, half=3.5, colour=WHITE):
    return lines("M%s %s h%s M%s %s v%s" % (cx - half, cy, 2 * half, cx, cy - half, 2 * half), colour, 2.4)


def free_connect_icon():
    return icon([node(4, 6), node(4, 31),
                 lines("M17 11.5 C24 11.5 24 20 28 22.5 M17 36.5 C24 36.5 24 28 28 25.5", INK, 2.6),
                 rect(28, 16.5, 16, 15, 3.5, fill=ACCENT, stroke=ACCENT_LIGHT, stroke_width=1.5),
                 plus_in(36, 24)])


def hierarchy_icon():
    return icon([node(17.5, 4),
                 lines("M24 15 V21 M11 29 V24 a3 3 0 0 1 3 -3 H34 a3 3 0 0 1 3 3 V29", INK, 2.6),
                 node(4.5, 29),
                 rect(29, 28, 16, 15, 3.5, fill=ACCENT, stroke=ACCENT_LIGHT, stroke_width=1.5),
                 plus_in(37, 35.5)])


def add_tool_icon():
    return icon([rect(7, 7, 34, 34, 7, fill=INK, fill_opacity=0.08, stroke=INK, stroke_width=3,
                      stroke_dasharray="6 4.2", stroke_linecap="round"),
                 lines("M24 15 V33 M15 24 H33", ACCENT, 4)])


def pan_icon():
    return icon([lines("M24 5 V43 M5 24 H43"),
                 lines("M18.5 10.5 L24 5 L29.5 10.5 M18.5 37.5 L24 43 L29.5 37.5 "
                       "M10.5 18.5 L5 24 L10.5 29.5 M37.5 18.5 L43 24 L37.5 29.5"),
                 circle(24, 24, 6, fill=ACCENT, stroke=DIALOG, stroke_width=2)])


def animate_2d_icon():
    return icon([rect(5, 9, 38, 30, 6, fill=INK, fill_opacity=0.08, stroke=INK, stroke_width=3),
                 shape("M20 16.5 L32 24 L20 31.5 Z", AMBER, AMBER, 2.5)])


def animate_3d_icon():
    return icon([shape("M6 17 H30 V41 H6 Z", INK, INK, 3, fill_opacity=0.08),
                 lines("M6 17 L15 8 H39 L30 17 M39 8 V32 L30 41"),
                 shape("M13.5 22.5 L24.5 29 L13.5 35.5 Z", AMBER, AMBER, 2.5)])


def pan_top_left_icon():
    return icon([lines("M7 21 V9 a2 2 0 0 1 2 -2 H21", INK, 3.5),
                 lines("M40 40 L15 15 M15 28 V15 H28", ACCENT, 3.5)])


def reset_zoom_icon():
    return icon([circle(20, 20, 14, fill=INK, fill_opacity=0.08, stroke=INK, stroke_width=3),
                 lines("M30.5 30.5 L42 42", INK, 5),
                 text(20, 24.5, "1:1", 12, ACCENT_LIGHT, weight="bold")])


def arrow_icon(direction):
    d = "M17 9 L32 24 L17 39" if direction == "right" else "M31 9 L16 24 L31 39"
    return icon([lines(d, INK, 5)])


def landscape_page(x=5, y=9, w=30, h=24):
    return [rect(x, y, w, h, 3, fill=INK, fill_opacity=0.08, stroke=INK, stroke_width=3),
            lines("M%s %s l6 -6 l5 5 l4 -3 l6 6" % (x + 5, y + h - 6), MUTED, 2.2)]


def new_page_icon():
    return icon(landscape_page() + badge(36, 36))


def move_icon(direction):
    if direction == "left":
        tile = rect(22, 12, 21, 24, 3, fill=INK, fill_opacity=0.08, stroke=INK, stroke_width=3)
        arrow = lines("M19 24 H5 M11 18 L5 24 L11 30", ACCENT, 3.5)
    else:
        tile = rect(5, 12, 21, 24, 3, fill=INK, fill_opacity=0.08, stroke=INK, stroke_width=3)
        arrow = lines("M29 24 H43 M37 18 L43 24 L37 30", ACCENT, 3.5)
    return icon([tile, arrow])


def edit_icon():
    return icon([shape("M9 39 L11 30 L32 9 a2.8 2.8 0 0 1 4 0 L39 12 a2.8 2.8 0 0 1 0 4 L18 37 Z", ACCENT, INK,
                       2.8, fill_opacity=0.9),
                 lines("M28 13 L35 20 M11 30 L18 37", INK, 2.8),
                 lines("M24 43 H41", MUTED, 2.6)])


def delete_icon():
    return icon([lines("M8 13 H40 M19 13 V9 a2 2 0 0 1 2 -2 H27 a2 2 0 0 1 2 2 V13", RED, 3),
                 shape("M12 13 L14 40 a3 3 0 0 0 3 3 H31 a3 3 0 0 0 3 -3 L36 13", RED, RED, 3,
                       fill_opacity=0.15),
                 lines("M20 20 V35 M28 20 V35", RED, 2.6)])


def movement_path(scale=1.0, dx=0, dy=0):
    def p(x, y):
        return "%s %s" % (dx + x * scale, dy + y * scale)
    return [lines("M%s C%s %s %s" % (p(6, 40), p(14, 10), p(26, 44), p(36, 14)), INK, 2.8,
                  stroke_dasharray="0.1 5.5"),
            circle(dx + 6 * scale, dy + 40 * scale, 3.8 * scale, fill=INK),
            circle(dx + 19.5 * scale, dy + 27 * scale, 3.8 * scale, fill=INK),
            shape("M%s L%s L%s Z" % (p(30, 12), p(40, 8), p(38, 19)), ACCENT, ACCENT, 2.4)]


def add_movement_icon():
    return icon(movement_path(0.92, 0, 0) + badge(37, 37))


def table(x, y, w, h):
    return [rect(x, y, w, h, 3, fill=INK, fill_opacity=0.08, stroke=INK, stroke_width=2.8),
            rect(x + 1.4, y + 1.4, w - 2.8, 6.5, 1.5, fill=ACCENT),
            lines("M%s %s H%s M%s %s H%s M%s %s V%s" % (x, y + 8 + (h - 8) / 2, x + w, x, y + 8 + (h - 8) * 0.75 + 1,
                                                      x + w, x + w / 2, y + 8, y + h), INK, 1.8)]


def new_data_icon():
    return icon(table(5, 7, 30, 29) + badge(36, 37))


def apply_data_icon():
    return icon(table(4, 5, 22, 20) +
                [lines("M15 30 V36 a3 3 0 0 0 3 3 H25", ACCENT, 3),
                 lines("M22 35 L26 39 L22 43", ACCENT, 3),
                 rect(29, 29, 15, 15, 4, fill=ACCENT, fill_opacity=0.25, stroke=INK, stroke_width=2.6)])


def letter_icon(letter, family=FONT, weight="bold", style="normal", mark=None):
    body = [text(24, 36 if mark != "under" else 32, letter, 34, INK, family, weight, style=style)]
    if mark == "under":
        body.append(lines("M12 42 H36", ACCENT, 3.5))
    elif mark == "strike":
        body.append(lines("M8 24.5 H40", ACCENT, 3.5))
    return icon(body)


def align_icon(kind):
    rows = [(40, 0), (28, 1), (40, 0), (24, 1)]
    d = []
    for i, (length, short) in enumerate(rows):
        y = 11 + i * 9
        if kind == "left":
            x0 = 7
        elif kind == "right":
            x0 = 41 - length
        else:
            x0 = 24 - length / 2
        d.append("M%s %s H%s" % (x0, y, x0 + length - 7 + 7 * (1 - short) * 0))
    return icon([lines(" ".join(d[i] for i in (0, 2)), INK, 3.5),
                 lines(" ".join(d[i] for i in (1, 3)), ACCENT, 3.5)])


def show_arrow_icon():
    return icon([lines("M5 24 H32", INK, 3.5),
                 shape("M30 13.5 L44 24 L30 34.5 Z", ACCENT, ACCENT, 2.5)])


# ---- Panel selector icons (64 x 64 grid) ---------------------------------------

def selector(body):
    return icon(body, 64, 64)


def general_selector():
    return selector([lines("M8 12 H42 M8 22 H36 M8 32 H28 M8 42 H20", INK, 3.5),
                     shape("M30 56 L32 47 L50 29 a3.2 3.2 0 0 1 4.5 0 L58 32.5 a3.2 3.2 0 0 1 0 4.5 L40 55 Z",
                           ACCENT, INK, 3, fill_opacity=0.9),
                     lines("M46 33 L54 41", INK, 3)])


def elements_selector():
    return selector([circle(18, 18, 11, fill=INK, fill_opacity=0.08, stroke=INK, stroke_width=3.5),
                     rect(35, 7, 22, 22, 4, fill=ACCENT, fill_opacity=0.9, stroke=ACCENT_LIGHT, stroke_width=1.5),
                     shape("M7 56 L18.5 35 L30 56 Z", INK, INK, 3.5, fill_opacity=0.08),
                     shape("M46 34 L57 45 L46 56 L35 45 Z", INK, INK, 3.5, fill_opacity=0.08)])


def pages_selector():
    return selector([lines("M22 8 H52 a4 4 0 0 1 4 4 V40", MUTED, 3),
                     lines("M16 14 H46 a4 4 0 0 1 4 4 V46", INK, 3.2),
                     rect(8, 20, 36, 36, 4, fill="#2a2f35", stroke=INK, stroke_width=3.5),
                     rect(12.5, 24.5, 27, 7, 2, fill=ACCENT),
                     lines("M14 39 H38 M14 47 H30", MUTED, 2.8)])


def movements_selector():
    return selector([lines("M9 52 C18 14 35 58 50 18", INK, 3.6, stroke_dasharray="0.1 7"),
                     circle(9, 52, 5, fill=INK), circle(28.5, 36, 5, fill=INK),
                     shape("M43 14 L57 9 L54 24 Z", ACCENT, ACCENT, 3),
                     rect(40, 38, 18, 13, 3, fill="none", stroke=MUTED, stroke_width=2.6),
                     circle(49, 44.5, 3, fill=MUTED)])


def data_selector():
    return selector([lines("M8 8 V56 H58", INK, 3.5),
                     rect(16, 36, 9, 14, 2, fill=INK, fill_opacity=0.85),
                     rect(30, 20, 9, 30, 2, fill=ACCENT),
                     rect(44, 28, 9, 22, 2, fill=INK, fill_opacity=0.85)])


def colors_selector():
    return selector([circle(24, 24, 15, fill=RED, fill_opacity=0.85),
                     circle(40, 24, 15, fill=GREEN, fill_opacity=0.8),
                     circle(32, 39, 15, fill=ACCENT, fill_opacity=0.8),
                     circle(32, 32, 29, fill="none", stroke=INK, stroke_width=2.5, stroke_opacity=0.5)])


# ---- The logo ------------------------------------------------------------------

def logo_mark(svg, x, y, size, simple=False):
    """The program's mark: a Z drawn as a diagram, three nodes joined by
    connections, ending in a play sign: a diagram that becomes an animation."""
    s = size / 100.0
    back = svg.linear([(0, "#2590c6"), (1, "#0d3348")], 0, 0, 1, 1)
    shine = svg.linear([(0, WHITE, 0.22), (0.5, WHITE, 0)], 0, 0, 0, 1)
    out = [rect(0, 0, 100, 100, 22, fill=back)]
    if not simple:
        out.append(rect(0, 0, 100, 100, 22, fill=shine))
        out.append(rect(1, 1, 98, 98, 21, fill="none", stroke=WHITE, stroke_opacity=0.18, stroke_width=2))
    width = 9 if simple else 7
    out.append(lines("M28 29 H70 L30 71 H62", WHITE, width))
    out.append(rect(17, 18, 22, 22, 5, fill=WHITE))
    out.append(circle(70, 29, 10 if not simple else 12, fill=WHITE))
    out.append(circle(30, 71, 10 if not simple else 12, fill=WHITE))
    out.append(shape("M62 57 L84 71 L62 85 Z", AMBER, AMBER, 5 if not simple else 7))
    return group(out, transform="translate(%s %s) scale(%s)" % (x, y, s))


def logo(size):
    svg = Svg(size, size)
    svg.add(logo_mark(svg, 0, 0, size, simple=size <= 24))
    return svg


# ---- Bands, buttons and tiles --------------------------------------------------

def title_logo():
    svg = Svg(287, 50)
    svg.add(rect(0, 0, 287, 50, fill=TITLE_BAR),
            logo_mark(svg, 11, 8, 34),
            wordmark(56, 32, 21))
    return svg


def toolbar_band():
    svg = Svg(45, 80)
    svg.add(rect(0, 0, 45, 80, fill=svg.linear([(0, TOOLBAR_TOP), (1, TOOLBAR_BOTTOM)])),
            rect(0, 0, 45, 1, fill="#3a3c40"),
            rect(0, 79, 45, 1, fill="#151618"))
    return svg


def panel_band():
    svg = Svg(163, 250)
    svg.add(rect(0, 0, 163, 250, fill=svg.linear([(0, "#25292d"), (0.5, PANEL), (1, "#1c1e21")])),
            rect(0, 0, 163, 3, fill=svg.linear([(0, ACCENT_DEEP), (0.5, ACCENT), (1, ACCENT_DEEP)], 0, 0, 1, 0)),
            rect(0, 3, 163, 2, fill="#141618", fill_opacity=0.8))
    return svg


def menu_title(label, width, hovered):
    svg = Svg(width, 50)
    svg.add(rect(0, 0, width, 50, fill=TITLE_BAR))
    if hovered:
        svg.add(rect(4, 6, width - 8, 38, 7, fill=svg.linear([(0, "#3c4248"), (1, "#33383d")])),
                rect(width / 2 - 18, 39, 36, 3, 1.5, fill=ACCENT))
    svg.add(text(width / 2, 31, label, 19, WHITE if hovered else INK))
    return svg


def menu_item_hover():
    svg = Svg(330, 50)
    svg.add(rect(0, 0, 330, 50, fill=DIALOG),
            rect(2, 3, 326, 44, 7, fill=svg.linear([(0, "#284457"), (1, "#1f374a")], 0, 0, 1, 0)),
            rect(2, 10, 4, 30, 2, fill=ACCENT))
    return svg


CHIP_STYLES = {
    # state: (fill top, fill bottom, border, border width)
    "normal": ("#2d3136", "#262a2e", "#3a4047", 1),
    "normal2": ("#2a2d31", "#232629", "#353a40", 1),
    "hovered": ("#394048", "#30363c", "#5b6875", 1.2),
    "hovered2": ("#363c43", "#2d3338", "#566370", 1.2),
    "selected": ("#1f4a66", "#173a50", ACCENT, 2),
    "selected2": ("#1d4761", "#16374c", ACCENT, 2),
    "pressed": ("#173a50", "#133044", ACCENT_DEEP, 2),
}


def chip(width, height, state, background, radius=8, inset=2):
    """A rounded button face on the colour of what lies behind the button."""
    top, bottom, border, border_width = CHIP_STYLES[state]
    svg = Svg(width, height)
    svg.add(rect(0, 0, width, height, fill=background))
    svg.add(rect(inset, inset, width - 2 * inset, height - 2 * inset, radius,
                 fill=svg.linear([(0, top), (1, bottom)]), stroke=border, stroke_width=border_width))
    if state.startswith("selected") or state.startswith("hovered"):
        svg.add(rect(inset + 3, inset + 1.5, width - 2 * inset - 6, 1.2, 0.6, fill=WHITE,
                     fill_opacity=0.12 if state.startswith("hovered") else 0.18))
    return svg


def toolbar_button(state):
    # The buttons stand 7 rows below the band's top and are 60 high.
    svg = Svg(60, 60)
    svg.add(rect(0, 0, 60, 60, fill=svg.linear([(0, toolbar_colour(7)), (1, toolbar_colour(67))])))
    if state != "normal":
        top, bottom, border, border_width = CHIP_STYLES[state]
        svg.add(rect(2, 2, 56, 56, 9, fill=svg.linear([(0, top), (1, bottom)]), stroke=border,
                     stroke_width=border_width))
    return svg


def toolbar_separator():
    svg = Svg(26, 76)
    svg.add(rect(0, 0, 26, 76, fill=svg.linear([(0, toolbar_colour(0)), (1, toolbar_colour(76))])),
            rect(12, 14, 1, 48, fill=svg.linear([(0, "#141517", 0), (0.5, "#141517"), (1, "#141517", 0)])),
            rect(13, 14, 1, 48, fill=svg.linear([(0, "#4a4e53", 0), (0.5, "#4a4e53"), (1, "#4a4e53", 0)])))
    return svg


def simple_button(hovered):
    svg = Svg(330, 50)
    if hovered:
        svg.add(rect(0, 0, 330, 50, fill=svg.linear([(0, "#454b52"), (1, "#363b41")])),
                rect(0, 47, 330, 3, fill=ACCENT, fill_opacity=0.7))
    else:
        svg.add(rect(0, 0, 330, 50, fill=svg.linear([(0, "#363a3f"), (1, "#2b2f33")])))
    svg.add(rect(0, 0, 330, 1, fill=WHITE, fill_opacity=0.08))
    return svg


def smooth_curve(points):
    """A path through the points whose pieces leave and reach each point level,
    like a connection's curve."""
    d = "M%s %s" % points[0]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        mid = (x0 + x1) / 2
        d += " C%s %s %s %s %s %s" % (mid, y0, mid, y1, x1, y1)
    return d


def band(at_bottom):
    """The picture band of dialogs and the message box: connection curves and
    nodes over a fade from the dialog's grey into the page's deep blue."""
    w, h = 1250, 300
    svg = Svg(w, h)
    if at_bottom:
        fade = svg.linear([(0, DIALOG), (0.3, DIALOG), (1, "#0d2634")])
        mask_stops = [(0, WHITE, 0), (0.35, WHITE, 0.2), (1, WHITE, 1)]
    else:
        fade = svg.linear([(0, "#0d2634"), (0.7, DIALOG), (1, DIALOG)])
        mask_stops = [(0, WHITE, 1), (0.65, WHITE, 0.2), (1, WHITE, 0)]
    mask = svg.new_id("m")
    svg.defs.append('<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" width="%d" height="%d">'
                    '<rect x="0" y="0" width="%d" height="%d" fill="%s"/></mask>'
                    % (mask, w, h, w, h, svg.linear(mask_stops)))
    art = []
    curves = [
        (0.95, 2.5, 0.55, [(-20, 250), (260, 120), (520, 300), (760, 170), (1000, 60), (1270, 190)]),
        (0.75, 1.6, 0.4, [(-20, 200), (300, 260), (560, 110), (840, 240), (1060, 150), (1270, 230)]),
        (0.85, 3.5, 0.22, [(-20, 280), (240, 200), (470, 230), (700, 110), (980, 210), (1270, 120)]),
        (0.6, 1.2, 0.45, [(-20, 150), (330, 210), (620, 170), (900, 290), (1110, 110), (1270, 160)]),
    ]
    for i, (lightness, width, opacity, points) in enumerate(curves):
        if not at_bottom:
            points = [(x, h - y) for x, y in points]
        d = smooth_curve(points)
        colour = mix(ACCENT_DEEP, ACCENT_LIGHT, lightness)
        art.append(path(d, fill="none", stroke=colour, stroke_width=width, stroke_opacity=opacity))
        for x, y in points[1:-1]:
            glow = svg.radial([(0, ACCENT_LIGHT, 0.35 * opacity / 0.55), (1, ACCENT_LIGHT, 0)])
            art.append(circle(x, y, 16, fill=glow))
            art.append(circle(x, y, 3.5 if i != 2 else 5, fill=colour, fill_opacity=min(1, opacity + 0.3)))
    svg.add(rect(0, 0, w, h, fill=fade), group(art, mask="url(#%s)" % mask))
    return svg


# ---- Cursors (32 x 32, hot spot in the middle) -------------------------------------

def crosshair():
    d = "M16 2.5 V11 M16 21 V29.5 M2.5 16 H11 M21 16 H29.5"
    return [lines(d, "#000000", 4.2, stroke_opacity=0.85), lines(d, WHITE, 2),
            circle(16, 16, 1.6, fill=WHITE, stroke="#000000", stroke_width=1)]


def insert_cursor():
    svg = Svg(32, 32)
    svg.add(*crosshair())
    svg.add(rect(19.5, 20.5, 11, 9, 2.5, fill=ACCENT, stroke="#000000", stroke_width=1.2),
            lines("M25 22.7 V27.3 M22.7 25 H27.3", WHITE, 1.6))
    return svg


def connect_cursor():
    svg = Svg(32, 32)
    svg.add(*crosshair())
    svg.add(lines("M21.5 28 C24 28 24 21.5 28.5 21.5", "#000000", 3.6),
            lines("M21.5 28 C24 28 24 21.5 28.5 21.5", WHITE, 1.6),
            circle(21, 28, 2.8, fill=WHITE, stroke="#000000", stroke_width=1.1),
            circle(28.5, 21.5, 2.8, fill=ACCENT, stroke="#000000", stroke_width=1.1))
    return svg


# ---- About and Credits ---------------------------------------------------------

def card(svg, w, h):
    back = svg.linear([(0, "#133447"), (0.55, "#0f2737"), (1, "#0b1c27")], 0, 0, 1, 1)
    out = [rect(0, 0, w, h, 22, fill=back),
           rect(1, 1, w - 2, h - 2, 21, fill="none", stroke=ACCENT_LIGHT, stroke_opacity=0.18, stroke_width=2)]
    # a few connection curves and nodes, like the bands
    curves = [(0.22, [(w * 0.5, h + 10), (w * 0.68, h * 0.9), (w * 0.84, h * 0.96), (w + 10, h * 0.72)]),
              (0.14, [(w * 0.42, h + 10), (w * 0.64, h * 0.97), (w * 0.8, h * 0.9), (w + 10, h * 0.92)])]
    for opacity, points in curves:
        d = smooth_curve(points)
        out.append(path(d, fill="none", stroke=ACCENT_LIGHT, stroke_opacity=opacity, stroke_width=2))
        for x, y in points[1:-1]:
            out.append(circle(x, y, 5, fill=ACCENT_LIGHT, fill_opacity=opacity + 0.2))
    clip = svg.new_id("c")
    svg.defs.append('<clipPath id="%s"><rect x="0" y="0" width="%s" height="%s" rx="22"/></clipPath>'
                    % (clip, w, h))
    return group(out, clip_path="url(#%s)" % clip)


def about():
    w, h = 900, 370
    svg = Svg(w, h)
    svg.add(card(svg, w, h),
            logo_mark(svg, 60, 85, 180),
            wordmark(290, 150, 58),
            text(292, 196, "Diagrams that move: draw, connect, animate.", 24, INK, anchor="start"),
            text(292, 232, "Animations and videos from your diagrams, in 2D, 3D and VR 360.", 18, MUTED,
                 anchor="start"),
            rect(292, 262, 190, 34, 17, fill=ACCENT, fill_opacity=0.18, stroke=ACCENT, stroke_opacity=0.6,
                 stroke_width=1.5),
            text(387, 285, "Release 2018.5013", 16, ACCENT_LIGHT))
    return svg


CREDITS_LIBRARIES = [
    ("Qt", "windows and pictures"),
    ("GLEW and Mesa", "OpenGL drawing"),
    ("libvpx and libwebm", "WebM video"),
    ("libyuv", "colour conversion"),
    ("FFmpeg", "Windows Media video"),
    ("libcurl", "update check"),
    ("RapidXML", "documents"),
    ("Boost.Geometry", "polygon overlaps"),
    ("Crypto++", "checksums"),
    ("Liberation fonts", "interface text"),
]


def credits():
    w, h = 900, 400
    svg = Svg(w, h)
    svg.add(card(svg, w, h),
            logo_mark(svg, 50, 40, 60),
            text(130, 82, "Credits", 40, WHITE, anchor="start"),
            text(131, 114, "Talvermind Zavu stands on the work of many open-source projects.", 18, MUTED,
                 anchor="start"))
    for i, (name, role) in enumerate(CREDITS_LIBRARIES):
        column, row = divmod(i, 5)
        x = 131 + column * 400
        y = 172 + row * 38
        svg.add(circle(x - 15, y - 6, 4, fill=ACCENT),
                text(x, y, name, 20, WHITE, anchor="start"),
                text(x + 190, y, role, 15, MUTED, anchor="start"))
    svg.add(text(131, 368, "Thank you to everyone who builds, tests and draws with it.", 17, ACCENT_LIGHT,
                 anchor="start", style="italic"))
    return svg


# ---- Palette pictures drawn from the shapes ------------------------------------------

# The palette's tile brush (LINEAR_UP from hue 0.0888, saturation 0.24,
# brightness 0.72 to brightness 0.92 without saturation), so that these
# pictures match the shapes the palette draws itself.
TILE_LOW = "#b7a38b"
TILE_HIGH = "#eaeaea"


def read_library_source():
    try:
        with open(LIBRARY_SOURCE, encoding="utf-8") as f:
            return f.read()
    except OSError:
        sys.exit("The standard element library's source is missing: %s" % LIBRARY_SOURCE)


def resolve_string(source, argument):
    """A string literal, or the literal a named constant of the file holds."""
    if argument.startswith('"'):
        return argument.strip('"')
    found = re.search(r'\b%s\s*=\s*"([^"]*)"' % re.escape(argument), source)
    if not found:
        sys.exit("Constant %s not found in %s" % (argument, LIBRARY_SOURCE))
    return found.group(1)


def resolve_flags(source, argument):
    """The scaling flags a part-flag function sets, as a set such as
    {"StayTop", "StayLeft"}."""
    found = re.search(r'\b%s\s*=\s*\[[^\]]*\]\s*\([^)]*\)\s*\{([^}]*)\}' % re.escape(argument), source)
    body = found.group(1) if found else argument
    return set(re.findall(r"((?:Stay|Fill)(?:Top|Bottom|Left|Right))InScale", body))


def folder_parts(source, name):
    """The reference box and the parts of folder shape `name`, read from the
    library's source: the outline path (its second argument) gives the
    reference size, each makePart(path, flags) a part polygon and its flags."""
    found = re.search(r'markedShape\(\s*"%s"\s*,\s*("[^"]*"|\w+)' % re.escape(name), source)
    if not found:
        sys.exit("Shape %s not found in %s" % (name, LIBRARY_SOURCE))
    outline = parse_polygon(re.sub(r"\b[UIOP]\b", " ", resolve_string(source, found.group(1))))
    reference = (max(x for x, _ in outline), max(y for _, y in outline))
    statement = source[found.start():source.find(";", found.start())]
    parts = [(parse_polygon(resolve_string(source, argument)), resolve_flags(source, flags))
             for argument, flags in re.findall(r'makePart\(\s*("[^"]*"|\w+)\s*,\s*(\w+)\s*\)', statement)]
    if not parts:
        sys.exit("No parts found for shape %s" % name)
    return reference, parts


def parse_polygon(path_text):
    """Points of a path made of M, L and Z commands (the folders' paths)."""
    if re.search(r"[^MLZ\s\d.\-]", path_text):
        sys.exit("Unexpected command in folder path %r" % path_text)
    numbers = [float(n) for n in re.findall(r"-?\d+(?:\.\d+)?", path_text)]
    return list(zip(numbers[0::2], numbers[1::2]))


def place_part(points, flags, reference, size):
    """A part's polygon at an element size, following the part's scaling: below
    the reference size everything scales; above it a side that stays keeps its
    distance to the element's edge and a part that fills stretches over the
    room the others leave."""

    def axis(value, lowest, highest, ref, actual, stay_low, stay_high, fill_low, fill_high):
        if actual <= ref:
            return value * actual / ref
        if stay_low and not stay_high:
            return value
        if stay_high and not stay_low:
            return actual - (ref - value)
        if fill_low and not fill_high:
            # keeps its low side, and its high side's margin to the element's edge
            return value * (actual - (ref - highest)) / highest if highest else value
        if fill_high and not fill_low:
            span = ref - lowest
            return actual - (ref - value) * (actual - lowest) / span if span else value
        return value * actual / ref

    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return [(axis(x, min(xs), max(xs), reference[0], size[0], "StayLeft" in flags, "StayRight" in flags,
                  "FillLeft" in flags, "FillRight" in flags),
             axis(y, min(ys), max(ys), reference[1], size[1], "StayBottom" in flags, "StayTop" in flags,
                  "FillBottom" in flags, "FillTop" in flags))
            for x, y in points]


def folder_icon(source, name):
    reference, parts = folder_parts(source, name)
    # The folder at a typical size on a page: 300 by 225 pixels.
    size = (300.0, 225.0)
    placed = [place_part(points, flags, reference, size) for points, flags in parts]
    box = 84.0
    scale = box / max(size)
    ox = (96 - size[0] * scale) / 2
    oy = (96 - size[1] * scale) / 2
    svg = Svg(96, 96)
    gradient = svg.linear([(0, TILE_HIGH), (1, TILE_LOW)], 0, oy, 0, oy + size[1] * scale, "userSpaceOnUse")
    tab_gradient = svg.linear([(0, mix(TILE_HIGH, TILE_LOW, 0.25)), (1, mix(TILE_HIGH, TILE_LOW, 0.45))],
                              0, oy, 0, oy + 20, "userSpaceOnUse")
    # Draw the tab first so the body lies over its lower half, as on the page.
    def is_tab(index):
        return any(flag.startswith("Stay") for flag in parts[index][1])

    for index in sorted(range(len(placed)), key=lambda i: 0 if is_tab(i) else 1):
        points = placed[index]
        d = "M" + " L".join("%.2f %.2f" % (ox + x * scale, oy + (size[1] - y) * scale) for x, y in points) + " Z"
        svg.add(path(d, fill=tab_gradient if is_tab(index) else gradient, stroke=WHITE, stroke_opacity=0.55,
                     stroke_width=1, stroke_linejoin="round"))
    return svg


def pie_icon():
    """A four-slice pie chart in the hues of the chart's own colours (0, 0.34,
    0.6 and 0.17), a little softened, with its white radius lines."""
    svg = Svg(96, 96)
    cx, cy, r = 48, 48, 41
    values = [0.38, 0.27, 0.2, 0.15]
    colours = [hsb(hue, 0.78, 0.95) for hue in (0, 0.34, 0.6, 0.17)]
    angle = -values[0] * math.pi  # the first slice points right, as in the editor
    radii = []
    for value, colour in zip(values, colours):
        end = angle + value * 2 * math.pi
        x0, y0 = cx + r * math.cos(angle), cy - r * math.sin(angle)
        x1, y1 = cx + r * math.cos(end), cy - r * math.sin(end)
        large = 1 if value > 0.5 else 0
        svg.add(path("M%s %s L%.3f %.3f A%s %s 0 %d 0 %.3f %.3f Z" % (cx, cy, x0, y0, r, r, large, x1, y1),
                     fill=colour))
        radii.append((x1, y1))
        angle = end
    svg.add(circle(cx, cy, r, fill=svg.radial([(0, WHITE, 0), (0.75, WHITE, 0), (1, "#000000", 0.12)])))
    for x, y in radii:
        svg.add(lines("M%s %s L%.3f %.3f" % (cx, cy, x, y), WHITE, 2))
    return svg


# ---- The catalogue -----------------------------------------------------------------

def catalogue(source):
    """(image number, file name, width, height, picture) for every member ImageN."""
    items = [
        (1, "title-bar-logo", title_logo()),
        (2, "toolbar-band", toolbar_band()),
        (3, "panel-band", panel_band()),
        (4, "menu-file", menu_title("File", 121, False)),
        (5, "menu-file-hovered", menu_title("File", 121, True)),
        (6, "menu-edit", menu_title("Edit", 121, False)),
        (7, "menu-edit-hovered", menu_title("Edit", 121, True)),
        (8, "menu-view", menu_title("View", 121, False)),
        (9, "menu-view-hovered", menu_title("View", 121, True)),
        (12, "menu-presentation", menu_title("Presentation", 180, False)),
        (13, "menu-presentation-hovered", menu_title("Presentation", 180, True)),
        (14, "menu-help", menu_title("Help", 121, False)),
        (15, "menu-help-hovered", menu_title("Help", 121, True)),
        (16, "menu-item-hovered", menu_item_hover()),
        (17, "about", about()),
        (18, "credits", credits()),
        (19, "toolbar-button", toolbar_button("normal")),
        (20, "toolbar-button-hovered", toolbar_button("hovered")),
        (21, "toolbar-button-selected", toolbar_button("selected")),
        (22, "toolbar-separator", toolbar_separator()),
        (23, "icon-new", page_icon()),
        (24, "icon-open", open_icon()),
        (25, "icon-save", save_icon()),
        (26, "icon-help-web-page", help_web_icon()),
        (27, "icon-default-tool", pointer_icon()),
        (28, "icon-free-add-and-connect-tool", free_connect_icon()),
        (29, "icon-hierarchical-add-and-connect-tool", hierarchy_icon()),
        (30, "icon-add-tool", add_tool_icon()),
        (34, "icon-pan-and-zoom-tool", pan_icon()),
        (37, "icon-animate-2d", animate_2d_icon()),
        (39, "selector-general", general_selector()),
        (40, "selector-elements", elements_selector()),
        (41, "selector-pages", pages_selector()),
        (42, "selector-movements", movements_selector()),
        (43, "selector-data", data_selector()),
        (46, "selector-button", chip(80, 80, "normal", PANEL, 12)),
        (47, "selector-button-hovered", chip(80, 80, "hovered", PANEL, 12)),
        (48, "selector-button-selected", chip(80, 80, "selected", PANEL, 12)),
        (49, "row1-button", chip(60, 60, "normal", PANEL, 10)),
        (50, "row1-button-hovered", chip(60, 60, "hovered", PANEL, 10)),
        (51, "row1-button-selected", chip(60, 60, "selected", PANEL, 10)),
        (52, "scroll-button", chip(40, 180, "normal", PANEL, 10)),
        (53, "scroll-button-hovered", chip(40, 180, "hovered", PANEL, 10)),
        (54, "scroll-button-pressed", chip(40, 180, "pressed", PANEL, 10)),
        (55, "arrow-right", arrow_icon("right")),
        (56, "arrow-left", arrow_icon("left")),
        (57, "tile", chip(104, 104, "normal", PANEL, 12)),
        (58, "tile-hovered", chip(104, 104, "hovered", PANEL, 12)),
        (59, "tile-selected", chip(104, 104, "selected", PANEL, 12)),
        (60, "tile-odd", chip(104, 104, "normal2", PANEL, 12)),
        (61, "tile-odd-hovered", chip(104, 104, "hovered2", PANEL, 12)),
        (62, "tile-odd-selected", chip(104, 104, "selected2", PANEL, 12)),
        (63, "icon-new-page", new_page_icon()),
        (65, "icon-move-left", move_icon("left")),
        (66, "icon-move-right", move_icon("right")),
        (67, "icon-animate-3d", animate_3d_icon()),
        (68, "selector-colors", colors_selector()),
        (69, "icon-edit", edit_icon()),
        (70, "icon-delete", delete_icon()),
        (71, "icon-add-movement", add_movement_icon()),
        (73, "icon-new-data-source", new_data_icon()),
        (74, "icon-bold", letter_icon("B")),
        (75, "icon-italic", letter_icon("I", SERIF, "bold", "italic")),
        (76, "icon-underline", letter_icon("U", mark="under")),
        (77, "icon-strikethrough", letter_icon("S", mark="strike")),
        (78, "icon-align-left", align_icon("left")),
        (79, "icon-align-center", align_icon("center")),
        (80, "icon-align-right", align_icon("right")),
        (81, "cursor-insert", insert_cursor()),
        (82, "cursor-connect", connect_cursor()),
        (87, "icon-show-arrow", show_arrow_icon()),
        (92, "simple-button", simple_button(False)),
        (93, "simple-button-hovered", simple_button(True)),
        (94, "tall-tile", chip(104, 220, "normal", PANEL, 12)),
        (95, "tall-tile-hovered", chip(104, 220, "hovered", PANEL, 12)),
        (96, "tall-tile-selected", chip(104, 220, "selected", PANEL, 12)),
        (97, "row2-button", chip(60, 60, "normal2", PANEL, 14)),
        (98, "row2-button-hovered", chip(60, 60, "hovered", PANEL, 14)),
        (99, "row2-button-selected", chip(60, 60, "selected", PANEL, 14)),
        (100, "icon-pan-to-top-left", pan_top_left_icon()),
        (101, "icon-reset-zoom", reset_zoom_icon()),
        (103, "shape-pie-chart", pie_icon()),
        (104, "icon-apply-data-source", apply_data_icon()),
        (105, "logo-large", logo(240)),
        (106, "button-square", chip(60, 60, "normal2", DIALOG, 14)),
        (107, "logo-small", logo(48)),
        (108, "shape-folder-left", folder_icon(source, "E17")),
        (109, "shape-folder-right", folder_icon(source, "E18")),
        (110, "band-bottom", band(True)),
        (111, "band-top", band(False)),
    ]
    return items


ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]


def resource_id(number):
    return number + 101 if number <= 105 else number + 102


def render(svg, target, keep_dir=None):
    renderer = shutil.which("rsvg-convert")
    if not renderer:
        sys.exit("rsvg-convert is needed (Debian package librsvg2-bin)")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg.text())
        source = f.name
    try:
        subprocess.run([renderer, "--width", str(svg.width), "--height", str(svg.height), "--format", "png",
                        "--output", target, source], check=True)
        if keep_dir:
            shutil.copy(source, os.path.join(keep_dir, os.path.basename(target)[:-4] + ".svg"))
    finally:
        os.unlink(source)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--svg", help="also write the SVG sources into this folder")
    parser.add_argument("--out", default=RESOURCES, help="resources folder (default: %(default)s)")
    args = parser.parse_args()

    images_dir = os.path.join(args.out, "images")
    icon_dir = os.path.join(args.out, "icon")
    for folder in (images_dir, icon_dir) + ((args.svg,) if args.svg else ()):
        os.makedirs(folder, exist_ok=True)

    source = read_library_source()
    entries = []
    for number, name, svg in catalogue(source):
        file_name = "image%03d-%s.png" % (number, name)
        render(svg, os.path.join(images_dir, file_name), args.svg)
        entries.append('    <file alias="png/%d.png">images/%s</file>' % (resource_id(number), file_name))
    for size in ICON_SIZES:
        file_name = "zavu-%d.png" % size
        render(logo(size), os.path.join(icon_dir, file_name), args.svg)
        entries.append('    <file alias="icon/101/%d.png">icon/%s</file>' % (size, file_name))

    # Other built-in files (the sample document ":/sample/207.tbx") are kept in
    # resources/sample/ and listed as they are.
    sample_dir = os.path.join(args.out, "sample")
    if os.path.isdir(sample_dir):
        for file_name in sorted(os.listdir(sample_dir)):
            entries.append('    <file alias="sample/%s">sample/%s</file>' % (file_name, file_name))

    with open(os.path.join(args.out, "zavu.qrc"), "w", encoding="utf-8") as f:
        f.write("<!-- Written by tools/images/generate.py -->\n<RCC>\n  <qresource prefix=\"/\">\n")
        f.write("\n".join(entries))
        f.write("\n  </qresource>\n</RCC>\n")
    print("%d files listed in %s" % (len(entries), os.path.join(args.out, "zavu.qrc")))


if __name__ == "__main__":
    main()
