"""Writes the converter's test pictures made by other programs: PNGs of every
colour type and bit depth (interlaced and not, with and without tRNS), BMPs
with 108- and 124-byte headers and RLE8, and icons with PNG and 256-pixel
images, by PIL and ImageMagick.

Usage: make_rgba_fixtures.py FOLDER

Prints one line per file written: "NAME". Exits 3 when PIL or ImageMagick
cannot be used, with the reason.
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

try:
    from PIL import Image, ImageDraw
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)

if shutil.which("convert") is None:
    print("ImageMagick's convert is not installed")
    sys.exit(3)


def base(width=23, height=17, levels=None):
    """A picture with colour, gradients and partial transparency."""
    picture = Image.new("RGBA", (width, height))
    for y in range(height):
        for x in range(width):
            r, g, b = (x * 11) % 256, (y * 15) % 256, (x * y * 3) % 256
            a = 255 if x < width // 3 else (0 if x > 2 * width // 3 else (x * 37 + y * 5) % 256)
            picture.putpixel((x, y), (r, g, b, a))
    return picture


def gray_levels(width, height, depth):
    """Grays every depth stores exactly: multiples of 255 / (2^depth - 1)."""
    top = (1 << depth) - 1
    picture = Image.new("L", (width, height))
    for y in range(height):
        for x in range(width):
            picture.putpixel((x, y), ((x + 3 * y) % (top + 1)) * 255 // top)
    return picture


ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def write_gray_png(path, picture, depth, interlaced):
    """Low-depth grays, which neither PIL nor ImageMagick writes on request."""
    width, height = picture.size
    top = (1 << depth) - 1

    def packed_rows(xs, ys):
        data = b""
        for y in ys:
            bits = "".join(format(picture.getpixel((x, y)) * top // 255, f"0{depth}b") for x in xs)
            bits += "0" * (-len(bits) % 8)
            data += b"\0" + bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
        return data

    if interlaced:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            xs, ys = range(x0, width, dx), range(y0, height, dy)
            if len(xs) and len(ys):
                raw += packed_rows(xs, ys)
    else:
        raw = packed_rows(range(width), range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, depth, 0, 0, 0, 1 if interlaced else 0)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
                   chunk(b"IEND", b""))


def magick(source, target, *options):
    subprocess.run(["convert", source, *options, target], check=True, capture_output=True)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    written = []

    def out(name):
        written.append(name)
        return os.path.join(folder, name)

    source = os.path.join(folder, "source.png")
    base().save(source)
    # Colour types and depths through ImageMagick's own PNG writer.
    for depth in (1, 2, 4):
        for interlace in ("none", "png"):
            write_gray_png(out(f"gray{depth}-{interlace}.png"), gray_levels(19, 13, depth), depth, interlace == "png")
    for depth in (8, 16):
        gray = os.path.join(folder, f"gray-source-{depth}.png")
        gray_levels(19, 13, 8).save(gray)
        for interlace in ("none", "png"):
            magick(gray, out(f"gray{depth}-{interlace}.png"), "-interlace", interlace,
                   "-define", f"png:bit-depth={depth}", "-define", "png:color-type=0")
        os.remove(gray)
    for depth in (8, 16):
        for interlace in ("none", "png"):
            magick(source, out(f"rgba{depth}-{interlace}.png"), "-interlace", interlace,
                   "-define", f"png:bit-depth={depth}", "-define", "png:color-type=6")
            magick(source, out(f"graya{depth}-{interlace}.png"), "-interlace", interlace, "-colorspace", "gray",
                   "-define", f"png:bit-depth={depth}", "-define", "png:color-type=4")
            magick(source, out(f"rgb{depth}-{interlace}.png"), "-interlace", interlace, "-alpha", "off",
                   "-define", f"png:bit-depth={depth}", "-define", "png:color-type=2")
    # Palettes of 1, 2, 4 and 8 bits, with and without tRNS, through PIL.
    for depth in (1, 2, 4, 8):
        count = 1 << depth
        picture = Image.new("P", (21, 11))
        picture.putpalette([v for i in range(count) for v in ((i * 67) % 256, (i * 29) % 256, (i * 101) % 256)])
        for y in range(11):
            for x in range(21):
                picture.putpixel((x, y), (x + y) % count)
        picture.save(out(f"palette{depth}.png"), bits=depth)
        picture.save(out(f"palette{depth}-trns.png"), bits=depth,
                     transparency=bytes((i * 90) % 256 for i in range(count)))
    # One transparent colour in RGB and gray (tRNS).
    rgb = base().convert("RGB")
    rgb.putpixel((1, 1), (9, 8, 7))
    rgb.save(out("rgb8-trns.png"), transparency=(9, 8, 7))
    gray = gray_levels(19, 13, 8)
    gray.save(out("gray8-trns.png"), transparency=85)

    # BMPs: ImageMagick's 108- and 124-byte headers with alpha masks, RLE8.
    magick(source, out("rgba-v5.bmp"), "-define", "bmp:format=bmp5")
    magick(source, out("rgba-v4.bmp"), "-define", "bmp:format=bmp4")
    palette = os.path.join(folder, "palette-source.png")
    base().convert("RGB").quantize(40).save(palette)
    subprocess.run(["convert", palette, "-type", "Palette", "-compress", "RLE", "BMP3:" + out("rle8.bmp")],
                   check=True, capture_output=True)
    os.remove(palette)

    # Icons: PIL (PNG images) and ImageMagick (classic 32-bit images, PNG at 256).
    logo = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    draw = ImageDraw.Draw(logo)
    draw.ellipse((16, 16, 240, 240), fill=(30, 90, 200, 255))
    draw.rectangle((96, 96, 160, 160), fill=(250, 200, 20, 128))
    logo_file = os.path.join(folder, "logo-source.png")
    logo.save(logo_file)
    logo.save(out("pil.ico"), sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])
    magick(logo_file, out("magick.ico"), "-define", "icon:auto-resize=256,48,32,16")
    logo.save(out("logo.png"))
    os.remove(logo_file)
    os.remove(source)

    # A photo-like picture: smooth shading with texture, no hard edges, for scaling by area.
    import math
    photo = Image.new("RGB", (800, 600))
    photo.putdata([(int(128 + 100 * math.sin(x / 37.0) * math.cos(y / 23.0)), (x * 255) // 800,
                    int(128 + 60 * math.sin((x + 2 * y) / 9.0) + 60 * math.cos(y / 50.0)))
                   for y in range(600) for x in range(800)])
    photo.save(out("photo.jpg"), quality=90)
    # Soft transparency: colour and alpha both shaded.
    soft = Image.new("RGBA", (300, 200))
    soft.putdata([(x * 255 // 300, 200 - y, int(128 + 100 * math.sin(x / 17.0)),
                   int(255 * (0.5 + 0.5 * math.cos(math.hypot(x - 150, y - 100) / 40.0))))
                  for y in range(200) for x in range(300)])
    soft.save(out("soft.png"))
    sys.stdout.write("\n".join(written) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
