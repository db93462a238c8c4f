"""Icons and cursors given to the converter as pictures, made by other programs.

Usage: icon_source_fixtures.py FOLDER

Draws the images with Pillow, has icoutils' icotool store each one alone as a
classic image of a chosen depth (icotool -c -b DEPTH), and joins the stored
images, or PNG files kept whole, into one file per case in the order given:

  depths.ico    8 and 32 bits at 16, 32 and 48 pixels, the 8-bit one first
  shadow.ico    one 48-pixel 32-bit image: a disc with a soft shadow
  tie.ico       two 32-bit images of 16 pixels
  rgb-png.ico   a 24-bit RGB PNG, then a 32-bit classic image, 16 pixels
  rgba-png.ico  an 8-bit classic image, then an RGBA PNG, 16 pixels
  pointer.cur   a cursor (type 2, hotspot 3, 5): 8 and 32 bits at 32 pixels
  pointer.ico   the same images as an icon (type 1), for Pillow's IcoFile

Exits 3 when Pillow cannot be imported, 4 when icotool is missing or fails.
"""
import os
import shutil
import struct
import subprocess
import sys

try:
    from PIL import Image, ImageDraw
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)


def shadowed_disc(size):
    """A red disc over a black shadow whose alpha falls off softly."""
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    centre = (size - 1) / 2
    radius = size * 0.32
    for y in range(size):
        for x in range(size):
            # The shadow: below right of the disc, fading over a third of the size.
            sx, sy = x - centre - size * 0.08, y - centre - size * 0.08
            outside = max(0.0, (sx * sx + sy * sy) ** 0.5 - radius)
            shadow = max(0, int(180 * (1 - outside / (size * 0.3))))
            image.putpixel((x, y), (0, 0, 0, shadow))
            dx, dy = x - centre, y - centre
            if dx * dx + dy * dy <= radius * radius:
                image.putpixel((x, y), (200 + x % 40, 30 + y % 20, 30, 255))
    return image


def flat(size):
    """Opaque, two colours: what an 8-bit image keeps exactly."""
    image = Image.new("RGBA", (size, size), (20, 40, 220, 255))
    ImageDraw.Draw(image).rectangle([size // 4, size // 4, size // 2, size // 2], fill=(0, 200, 0, 255))
    return image


def gradient(size, alpha):
    image = Image.new("RGBA" if alpha else "RGB", (size, size))
    for y in range(size):
        for x in range(size):
            pixel = (255 - 9 * x, 120 + 5 * y, 60)
            image.putpixel((x, y), pixel + ((40 + 13 * x) % 256,) if alpha else pixel)
    return image


def stored(folder, name, image, depth):
    """The one image icotool stores for `image` at `depth` bits: its entry and data."""
    png = os.path.join(folder, name + ".png")
    ico = os.path.join(folder, name + "-alone.ico")
    image.save(png)
    subprocess.run(["icotool", "-c", "-b", str(depth), "-o", ico, png], check=True, capture_output=True)
    with open(ico, "rb") as file:
        data = file.read()
    entry = data[6:22]
    size, offset = struct.unpack("<II", entry[8:16])
    return entry[:8], data[offset:offset + size]


def kept_whole(folder, name, image):
    """A PNG file as an icon's image: its entry's first fields and its bytes."""
    png = os.path.join(folder, name + ".png")
    image.save(png)
    with open(png, "rb") as file:
        data = file.read()
    width, height = image.size
    bits = 32 if image.mode == "RGBA" else 24
    return struct.pack("<BBBBHH", width % 256, height % 256, 0, 0, 1, bits), data


def joined(path, kind, images, hotspot=None):
    """An icon (kind 1) or cursor (kind 2) file of `images` in order."""
    head = struct.pack("<HHH", 0, kind, len(images))
    offset = len(head) + 16 * len(images)
    entries, data = b"", b""
    for fields, bytes_ in images:
        if hotspot is not None:
            fields = fields[:4] + struct.pack("<HH", *hotspot)
        entries += fields + struct.pack("<II", len(bytes_), offset + len(data))
        data += bytes_
    with open(path, "wb") as file:
        file.write(head + entries + data)


def main(folder):
    if shutil.which("icotool") is None:
        print("icotool (package icoutils) is not installed")
        return 4
    try:
        depths = []
        for size in (16, 32, 48):
            depths.append(stored(folder, f"flat-{size}", flat(size), 8))
            depths.append(stored(folder, f"shadow-{size}", shadowed_disc(size), 32))
        joined(os.path.join(folder, "depths.ico"), 1, depths)
        joined(os.path.join(folder, "shadow.ico"), 1, [depths[5]])
        second = stored(folder, "second-16", gradient(16, True), 32)
        joined(os.path.join(folder, "tie.ico"), 1, [depths[1], second])
        joined(os.path.join(folder, "rgb-png.ico"), 1, [kept_whole(folder, "rgb-16", gradient(16, False)), second])
        joined(os.path.join(folder, "rgba-png.ico"), 1, [depths[0], kept_whole(folder, "rgba-16", gradient(16, True))])
        joined(os.path.join(folder, "pointer.cur"), 2, depths[2:4], hotspot=(3, 5))
        joined(os.path.join(folder, "pointer.ico"), 1, depths[2:4])
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"icotool failed: {error}")
        return 4
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
