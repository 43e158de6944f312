#!/usr/bin/python3
"""Decodes a picture file with a decoder that is not GraphicsMagick, for the tests of our
converter: Pillow, or ImageMagick for Apple PICT, which Pillow does not read.

    decode_picture.py PICTURE OUT.ppm

Writes the decoded pixels as a binary RGB PPM and prints one JSON line: the format the
decoder recognised, the decoded mode, and for JPEG files whether the quantization tables are
those of quality 75."""
import io
import json
import shutil
import subprocess
import sys

from PIL import Image


def imagemagick():
    """ImageMagick's converter: `magick` (version 7) or `convert` (version 6)."""
    for command in ("magick", "convert-im6.q16", "convert"):
        if shutil.which(command):
            return command
    raise SystemExit("ImageMagick is not installed (scripts/setup installs it)")


def jpeg_tables_of_quality_75(image):
    reference = io.BytesIO()
    Image.new("RGB", image.size).save(reference, "JPEG", quality=75)
    return Image.open(io.BytesIO(reference.getvalue())).quantization == image.quantization


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        data = f.read()
    info = {}
    try:
        image = Image.open(io.BytesIO(data))
        image.load()
        info["decoder"] = "Pillow"
    except Exception:
        # PICT: ImageMagick reads it, Pillow does not.
        converter = imagemagick()
        ppm = subprocess.run([converter, source, "ppm:-"], check=True, capture_output=True).stdout
        image = Image.open(io.BytesIO(ppm))
        image.load()
        identify = subprocess.run([converter, source, "-format", "%m", "info:"], check=True,
                                  capture_output=True, text=True).stdout
        info["decoder"] = "ImageMagick"
        info["format"] = identify.strip()
    info.setdefault("format", image.format)
    info["mode"] = image.mode
    if image.format == "JPEG":
        info["quality_75_tables"] = jpeg_tables_of_quality_75(image)
    image.convert("RGB").save(target, "PPM")
    print(json.dumps(info))


if __name__ == "__main__":
    main()
