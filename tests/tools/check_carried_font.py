"""Generates the player's carried glyphs again, into a temporary file, and compares them with
the checked-in player/carried_font/carried_font_data.cpp byte for byte."""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FOLDER = os.path.join(ROOT, "player", "carried_font")


def main():
    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, "carried_font_data.cpp")
        subprocess.run([sys.executable, os.path.join(FOLDER, "make_carried_font.py"), fresh],
                       check=True)
        with open(fresh, "rb") as f:
            generated = f.read()
    with open(os.path.join(FOLDER, "carried_font_data.cpp"), "rb") as f:
        checked_in = f.read()
    if generated != checked_in:
        sys.exit("player/carried_font/carried_font_data.cpp differs from what "
                 "make_carried_font.py generates: run it and commit its output")
    print("carried glyphs match their generator")


if __name__ == "__main__":
    main()
