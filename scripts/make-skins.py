#!/usr/bin/python3
# Writes the program's 58 skins into resources/:
#
#   resources/skins/01.she .. 58.she   one skin block each, in the skin kit's format (below)
#   resources/skins.qrc                the Qt resource file listing them (":/skins/NN.she")
#   resources/skins/README.md          the list of skins with their names and main colours
#
# Every skin is drawn from one hue of a wheel of 29 and comes dark (odd numbers) and light
# (even numbers): 2k+1 is the dark and 2k+2 the light skin of hue k. The colours are picked by
# relative luminance, so every hue gets the same contrast between text, controls and window.
# Skin 34, the light skin of hue 16 (青禾, a soft rice-seedling green), dresses the program at
# start-up. No colour is pure black: the program's black picture view stays the only black.
#
# Skin block format (all numbers little-endian):
#   offset 0  4 bytes  ".SHE"
#   offset 4  1 byte   format version, 1
#   offset 5  1 byte   flags, 0
#   offset 6  2 bytes  number of sections
#   then each section: a 4-byte ASCII tag, a 32-bit length, that many bytes of UTF-8 text
#     "NAME"  the skin's name
#     "PALT"  palette lines "Role=#rrggbb" (all colour groups) or "Group:Role=#rrggbb",
#             role and group named as in QPalette
#     "QSS "  the Qt style sheet of the skin
#     "AERO"  a style sheet added to it while the aero look is switched on
#   A reader skips sections it does not know.
#
# The output is deterministic: running the script twice gives the same bytes.
#
# Usage:  /usr/bin/python3 scripts/make-skins.py

import colorsys
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "resources")
SKIN_DIR = os.path.join(RES, "skins")

HUE_COUNT = 29
START_UP_HUE = 16  # skin 34
START_UP_HUE_DEG = 152.0

HUE_NAMES = [
    "藕荷", "桃红", "胭脂", "海棠", "朱砂", "珊瑚", "橘橙", "琥珀", "缃黄", "松花",
    "柳黄", "嫩绿", "豆绿", "竹青", "翠绿", "碧玉", "青禾", "青瓷", "松石", "湖水",
    "天青", "蔚蓝", "宝蓝", "群青", "靛蓝", "黛紫", "丁香", "紫藤", "雪青",
]
assert len(HUE_NAMES) == HUE_COUNT


def hue_of(k):
    """Evenly spaced hues, placed so that hue 16 is the start-up green."""
    return (START_UP_HUE_DEG + (k - START_UP_HUE) * 360.0 / HUE_COUNT) % 360.0


def luminance(rgb):
    def linear(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def tone(hue_deg, saturation, target_luminance):
    """The colour of the given hue and HLS saturation whose relative luminance is the target."""
    low, high = 0.0, 1.0
    for _ in range(40):
        mid = (low + high) / 2.0
        rgb = colorsys.hls_to_rgb(hue_deg / 360.0, mid, saturation)
        if luminance(rgb) < target_luminance:
            low = mid
        else:
            high = mid
    rgb = colorsys.hls_to_rgb(hue_deg / 360.0, (low + high) / 2.0, saturation)
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(c * 255))) for c in rgb)


# (saturation, relative luminance) of every colour a skin uses, for light and dark skins.
LIGHT = {
    "window": (0.28, 0.88),
    "chrome_top": (0.30, 0.95),
    "chrome": (0.34, 0.86),
    "chrome_bottom": (0.36, 0.78),
    "base": (0.40, 0.985),
    "alternate": (0.30, 0.93),
    "button_top": (0.30, 0.97),
    "button": (0.28, 0.89),
    "button_hover": (0.45, 0.84),
    "border": (0.18, 0.42),
    "border_soft": (0.22, 0.64),
    "text": (0.30, 0.022),
    "disabled_text": (0.10, 0.28),
    "placeholder": (0.12, 0.36),
    "accent": (0.55, 0.16),
    "accent_strong": (0.60, 0.09),
    "accent_soft": (0.55, 0.70),
    "accent_pressed": (0.55, 0.56),
    "accent_text": (0.20, 1.0),
    "tooltip": (0.55, 0.94),
    "light": (0.30, 0.99),
    "midlight": (0.28, 0.94),
    "mid": (0.20, 0.52),
    "dark": (0.20, 0.34),
    "shadow": (0.20, 0.10),
    "link": (0.70, 0.10),
    "link_visited": (0.45, 0.08),
}
DARK = {
    "window": (0.12, 0.030),
    "chrome_top": (0.16, 0.055),
    "chrome": (0.16, 0.040),
    "chrome_bottom": (0.16, 0.027),
    "base": (0.12, 0.050),
    "alternate": (0.12, 0.058),
    "button_top": (0.14, 0.070),
    "button": (0.14, 0.050),
    "button_hover": (0.30, 0.090),
    "border": (0.14, 0.150),
    "border_soft": (0.14, 0.070),
    "text": (0.12, 0.80),
    "disabled_text": (0.06, 0.20),
    "placeholder": (0.08, 0.30),
    "accent": (0.50, 0.19),
    "accent_strong": (0.55, 0.45),
    "accent_soft": (0.40, 0.10),
    "accent_pressed": (0.45, 0.14),
    "accent_text": (0.20, 1.0),
    "tooltip": (0.25, 0.07),
    "light": (0.12, 0.12),
    "midlight": (0.12, 0.075),
    "mid": (0.12, 0.035),
    "dark": (0.12, 0.016),
    "shadow": (0.12, 0.008),
    "link": (0.70, 0.40),
    "link_visited": (0.45, 0.30),
}


def colours_of(k, dark):
    hue = hue_of(k)
    return {name: tone(hue, s, y) for name, (s, y) in (DARK if dark else LIGHT).items()}


def palette_text(c):
    lines = [
        ("Window", c["window"]),
        ("WindowText", c["text"]),
        ("Base", c["base"]),
        ("AlternateBase", c["alternate"]),
        ("ToolTipBase", c["tooltip"]),
        ("ToolTipText", c["text"]),
        ("PlaceholderText", c["placeholder"]),
        ("Text", c["text"]),
        ("Button", c["button"]),
        ("ButtonText", c["text"]),
        ("BrightText", c["accent_text"]),
        ("Light", c["light"]),
        ("Midlight", c["midlight"]),
        ("Mid", c["mid"]),
        ("Dark", c["dark"]),
        ("Shadow", c["shadow"]),
        ("Highlight", c["accent"]),
        ("HighlightedText", c["accent_text"]),
        ("Link", c["link"]),
        ("LinkVisited", c["link_visited"]),
        ("Disabled:WindowText", c["disabled_text"]),
        ("Disabled:Text", c["disabled_text"]),
        ("Disabled:ButtonText", c["disabled_text"]),
        ("Disabled:Highlight", c["border_soft"]),
    ]
    return "".join("%s=%s\n" % line for line in lines)


# Only the window chrome and the controls are styled, each by its class: a plain QWidget or a
# QLabel (the picture view, notes with their own colours) never matches, and input fields take
# their background from their own palette, so a control that sets its palette keeps it. A tool
# button styled here has every part styled: the arrow part of a drop-down button (a style sheet
# that leaves it out gets a black block) and the toolbar's overflow button, whose padding would
# leave its chevron no room.
STYLE_SHEET = """\
QMenuBar {{
    background-color: {chrome};
    color: {text};
    border-bottom: 1px solid {border_soft};
}}
QMenuBar::item {{
    background: transparent;
    padding: 3px 9px;
    border-radius: 3px;
}}
QMenuBar::item:selected {{
    background-color: {accent_soft};
}}
QMenuBar::item:pressed {{
    background-color: {accent};
    color: {accent_text};
}}
QMenu {{
    background-color: {base};
    color: {text};
    border: 1px solid {border};
    padding: 4px 0px;
}}
QMenu::item {{
    padding: 4px 24px 4px 26px;
    background: transparent;
}}
QMenu::item:selected {{
    background-color: {accent_soft};
    color: {text};
}}
QMenu::item:disabled {{
    color: {disabled_text};
}}
QMenu::separator {{
    height: 1px;
    background-color: {border_soft};
    margin: 4px 8px;
}}
QToolBar {{
    background-color: {chrome};
    border: none;
    spacing: 1px;
    padding: 1px 2px;
}}
QToolBar::separator {{
    width: 1px;
    background-color: {border_soft};
    margin: 5px 4px;
}}
QToolButton {{
    color: {text};
    background-color: transparent;
    border: 1px solid transparent;
    border-radius: 4px;
    padding: 1px 3px;
}}
QToolButton:hover {{
    background-color: {accent_soft};
    border-color: {border_soft};
}}
QToolButton:pressed, QToolButton:checked {{
    background-color: {accent_pressed};
    border-color: {border};
}}
QToolButton:disabled {{
    color: {disabled_text};
}}
QToolButton[popupMode="1"] {{
    padding-right: 13px;
}}
QToolButton::menu-button {{
    background: transparent;
    border: 1px solid transparent;
    border-top-right-radius: 4px;
    border-bottom-right-radius: 4px;
    width: 12px;
}}
QToolButton::menu-button:hover {{
    border-left-color: {border_soft};
}}
QToolButton#qt_toolbar_ext_button {{
    padding: 0px;
    border: none;
}}
QPushButton {{
    color: {text};
    background-color: {button};
    border: 1px solid {border_soft};
    border-radius: 4px;
    padding: 2px 4px;
}}
QPushButton:hover {{
    background-color: {button_hover};
    border-color: {border};
}}
QPushButton:pressed {{
    background-color: {accent_pressed};
}}
QPushButton:default {{
    border-color: {accent};
}}
QPushButton:disabled {{
    color: {disabled_text};
    background-color: {window};
    border-color: {border_soft};
}}
QLineEdit {{
    background-color: palette(base);
    color: palette(text);
    border: 1px solid {border_soft};
    border-radius: 3px;
    padding: 1px 3px;
    selection-background-color: {accent};
    selection-color: {accent_text};
}}
QLineEdit:focus {{
    border-color: {accent};
}}
QLineEdit:disabled {{
    color: {disabled_text};
}}
QGroupBox {{
    border: 1px solid {border_soft};
    border-radius: 4px;
    margin-top: 8px;
    padding-top: 4px;
}}
QGroupBox::title {{
    subcontrol-origin: margin;
    left: 8px;
    padding: 0px 3px;
    color: {accent_strong};
}}
QStatusBar {{
    background-color: {chrome};
    color: {text};
    border-top: 1px solid {border_soft};
}}
QToolTip {{
    background-color: {tooltip};
    color: {text};
    border: 1px solid {border_soft};
    padding: 2px 4px;
}}
"""

# The aero look: the menu bar and the toolbar become one softly lit band, buttons get a sheen.
AERO_STYLE_SHEET = """\
QMenuBar {{
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 {chrome_top}, stop: 1 {chrome});
    border-bottom: none;
}}
QToolBar {{
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 {chrome}, stop: 1 {chrome_bottom});
    border-bottom: 1px solid {border_soft};
}}
QToolButton:hover {{
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 {chrome_top}, stop: 1 {accent_soft});
}}
QPushButton {{
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 {button_top}, stop: 1 {button});
}}
QPushButton:hover {{
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 {button_top}, stop: 1 {button_hover});
}}
QPushButton:pressed {{
    background: {accent_pressed};
}}
QPushButton:disabled {{
    background: {window};
}}
QStatusBar {{
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 {chrome}, stop: 1 {chrome_bottom});
}}
"""


def section(tag, text):
    data = text.encode("utf-8")
    assert len(tag) == 4
    return tag.encode("ascii") + struct.pack("<I", len(data)) + data


def skin_block(number):
    k = (number - 1) // 2
    dark = number % 2 == 1
    colours = colours_of(k, dark)
    name = HUE_NAMES[k] + ("·深" if dark else "·浅")
    sections = [
        section("NAME", name),
        section("PALT", palette_text(colours)),
        section("QSS ", STYLE_SHEET.format(**colours)),
        section("AERO", AERO_STYLE_SHEET.format(**colours)),
    ]
    header = b".SHE" + struct.pack("<BBH", 1, 0, len(sections))
    return header + b"".join(sections), name, colours


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def main():
    os.makedirs(SKIN_DIR, exist_ok=True)
    rows = []
    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '  <qresource prefix="/">']
    for number in range(1, 59):
        block, name, colours = skin_block(number)
        write_if_changed(os.path.join(SKIN_DIR, "%02d.she" % number), block)
        qrc.append("    <file>skins/%02d.she</file>" % number)
        rows.append("| %d | %s | %s | %s | %s | %d |" % (
            number, name, colours["window"], colours["chrome"], colours["accent"], len(block)))
    qrc += ["  </qresource>", "</RCC>", ""]
    write_if_changed(os.path.join(RES, "skins.qrc"), "\n".join(qrc).encode("utf-8"))

    readme = [
        "# QingHe skins",
        "",
        "The 58 skin blocks of the program, written by `scripts/make-skins.py` (do not edit them",
        "by hand; the script describes the block format). Odd numbers are dark, even numbers",
        "light; skin 34 dresses the program at start-up.",
        "",
        "| number | name | window | menu bar and toolbar | selection | bytes |",
        "| --- | --- | --- | --- | --- | --- |",
    ] + rows + [""]
    write_if_changed(os.path.join(SKIN_DIR, "README.md"), "\n".join(readme).encode("utf-8"))


if __name__ == "__main__":
    main()
