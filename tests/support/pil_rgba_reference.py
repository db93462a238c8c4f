"""Decodes one picture with Python's PIL into RGBA, as an independent
reference for tests; optionally scaled by Pillow's box filter.

Usage: pil_rgba_reference.py PICTURE [W H]

Without W H: the picture in RGBA (16-bit grays keep their high byte, as 16-bit
colour does in PIL). With W H: the picture resized to W x H with Image.BOX, in
PIL's premultiplied "RGBa" mode, the values Pillow averages. Prints "W H",
then one line per pixel row (top row first) of hex RGBA bytes, and exits 0.
Exits 2 with PIL's message when PIL refuses the file, 3 when PIL cannot be imported.
"""
import sys

from pil_rows import print_decoded

try:
    from PIL import Image
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)


def rgba(picture):
    if picture.mode in ("I", "I;16", "I;16B"):
        # 16-bit gray: the high byte, as for 16-bit colour.
        gray = picture.point(lambda v: v / 256).convert("L")
        return gray.convert("RGBA")
    return picture.convert("RGBA")


def main(path, size):
    def decode():
        with Image.open(path) as opened:
            opened.load()
            picture = rgba(opened)
        return picture.convert("RGBa").resize(size, Image.BOX) if size else picture

    return print_decoded(decode, 4)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else None))
