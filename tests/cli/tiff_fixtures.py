"""Writes the pictures the TIFF tests start from into a folder, with Pillow.

Usage: tiff_fixtures.py FOLDER
       tiff_fixtures.py turn PICTURE N OUT.png

The second form writes Pillow's decoding of PICTURE, which has no orientation
tag, turned by ImageOps.exif_transpose as orientation N turns it: the
picture that file's rows with the tag N show. (Pillow before 10 turns a TIFF
by its tag as it loads it, and exif_transpose would then turn it once more;
so the rows are read untagged.)

base.png     48 x 48 RGBA: colour blocks and ramps, opaque above, alpha
             ramping from 0 to 255 below
opaque.png   the same without alpha
grid.tif     256 x 256 RGBA, unassociated alpha: red = x, green = 255 - x,
             blue = x ^ y, alpha = y; every colour value under every alpha
tagged.tif   48 x 48 RGB carrying a private tag libtiff does not know
plain.tif    48 x 48 RGB, uncompressed, its directory before its pixels
Exits 3 when PIL cannot be imported.
"""
import os
import sys

try:
    from PIL import Image, ImageOps
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)


def base():
    picture = Image.new("RGBA", (48, 48))
    for y in range(48):
        for x in range(48):
            alpha = 255 if y < 24 else min(255, x * 5 + (y - 24) * 3)
            blue = (x + y) * 2 if (x // 8 + y // 8) % 2 else 255 - (x + y) * 2
            picture.putpixel((x, y), (x * 5, y * 5, blue, alpha))
    return picture


def grid():
    data = bytearray()
    for y in range(256):
        for x in range(256):
            data += bytes((x, 255 - x, x ^ y, y))
    return Image.frombytes("RGBA", (256, 256), bytes(data))


def main(folder):
    picture = base()
    picture.save(os.path.join(folder, "base.png"))
    opaque = picture.convert("RGB")
    opaque.save(os.path.join(folder, "opaque.png"))
    grid().save(os.path.join(folder, "grid.tif"), compression="raw")
    opaque.save(os.path.join(folder, "tagged.tif"), compression="raw", tiffinfo={65000: "private"})
    opaque.save(os.path.join(folder, "plain.tif"), compression="raw")
    return 0


def turn(path, orientation, out):
    with Image.open(path) as opened:
        opened.load()
        picture = opened.convert("RGBA")
    picture.getexif()[0x0112] = orientation
    ImageOps.exif_transpose(picture).save(out)
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "turn":
        sys.exit(turn(sys.argv[2], int(sys.argv[3]), sys.argv[4]))
    sys.exit(main(sys.argv[1]))
