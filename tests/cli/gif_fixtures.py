"""Writes the GIF pictures of the GIF tests, made by ImageMagick's convert,
by Pillow, or byte by byte where neither writes such a file (a local colour
map, a frame beyond the screen, indices past the colour map).

Usage: gif_fixtures.py NAME OUT
Exits 0 having written OUT, 3 when a tool it needs is missing (with why),
1 for an unknown NAME.
"""
import shutil
import struct
import subprocess
import sys

try:
    from PIL import Image
except ImportError as error:
    Image = None
    PIL_ERROR = str(error)


def missing(why):
    print(why)
    sys.exit(3)


def need_pil():
    if Image is None:
        missing(f"PIL cannot be imported: {PIL_ERROR}")


def magick(*arguments):
    if shutil.which("convert") is None:
        missing("ImageMagick's convert is not installed")
    subprocess.run(["convert", *arguments], check=True)


def lzw(indices, min_code):
    """The indices as LZW codes of literal values only, a clear code before
    the table would need wider codes: valid data any decoder reads."""
    clear = 1 << min_code
    size = min_code + 1
    out = bytearray()
    bits = 0
    count = 0

    def emit(code):
        nonlocal bits, count
        bits |= code << count
        count += size
        while count >= 8:
            out.append(bits & 255)
            bits >>= 8
            count -= 8

    emit(clear)
    run = 0
    for index in indices:
        emit(index)
        run += 1
        if run == (1 << size) - clear - 3:
            emit(clear)
            run = 0
    emit(clear + 1)
    if count:
        out.append(bits & 255)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + out[i:i + 255] for i in range(0, len(out), 255))
    return bytes([min_code]) + blocks + b"\0"


def colour_map(colours):
    bits = max(1, (len(colours) - 1).bit_length())
    padded = colours + [(0, 0, 0)] * ((1 << bits) - len(colours))
    return bits, b"".join(bytes(c) for c in padded)


def gif(screen, global_colours, frame, local_colours=None, min_code=8):
    """screen (w, h); frame (x, y, w, h, indices)."""
    data = b"GIF89a" + struct.pack("<HH", *screen)
    if global_colours:
        bits, table = colour_map(global_colours)
        data += bytes([0x80 | (bits - 1), 0, 0]) + table
    else:
        data += bytes([0, 0, 0])
    x, y, w, h, indices = frame
    flags = 0
    table = b""
    if local_colours:
        bits, table = colour_map(local_colours)
        flags = 0x80 | (bits - 1)
    data += b"," + struct.pack("<HHHHB", x, y, w, h, flags) + table + lzw(indices, min_code)
    return data + b";"


def pattern(w, h, count):
    return [(x * 7 + y * 3 + (x * y) // 5) % count for y in range(h) for x in range(w)]


def colours(count, seed):
    return [((i * 53 + seed) % 256, (i * 101 + 2 * seed) % 256, (i * 29 + 40 + seed) % 256) for i in range(count)]


def write(out, data):
    with open(out, "wb") as file:
        file.write(data)


def pil_picture():
    """A 48 x 48 RGB picture of diagonal bands and a disc."""
    need_pil()
    picture = Image.new("RGB", (48, 48))
    picture.putdata([((x * 5) % 256, (y * 5) % 256, ((x + y) * 40) % 256) for y in range(48) for x in range(48)])
    return picture


def make(name, out):
    if name == "plain-magick":
        magick("rose:", "-resize", "48x48!", "-interlace", "none", out)
    elif name == "87a-magick":
        magick("rose:", "-resize", "48x48!", "-colors", "32", "GIF87:" + out)
    elif name == "noisy-magick":
        # Detailed enough that its LZW data is long: a cut through it lands mid-picture.
        magick("-size", "48x48", "-seed", "7", "plasma:fractal", "-interlace", "none", out)
    elif name == "noisy-interlaced-magick":
        magick("-size", "48x48", "-seed", "7", "plasma:fractal", "-interlace", "GIF", out)
    elif name == "transparent-magick":
        magick("-size", "48x48", "xc:none", "-fill", "#c03020", "-draw", "circle 24,24 24,6",
               "-fill", "#2040e0", "-draw", "rectangle 4,30 20,44", out)
    elif name == "interlaced-magick":
        magick("rose:", "-resize", "48x48!", "-interlace", "GIF", out)
    elif name == "animation-magick":
        # The first frame 20 x 30 at (10, 6) on a 48 x 48 screen, a full second frame.
        magick("-dispose", "none", "-size", "20x30", "-page", "48x48+10+6", "gradient:yellow-blue",
               "-size", "48x48", "-page", "+0+0", "xc:red", out)
    elif name == "interlaced-transparent-pillow":
        picture = pil_picture().quantize(64)
        picture.save(out, interlace=True, transparency=5)
    elif name == "local-map":
        write(out, gif((48, 48), colours(4, 9), (0, 0, 48, 48, pattern(48, 48, 16)), colours(16, 77)))
    elif name == "beyond-screen":
        write(out, gif((40, 40), colours(32, 3), (8, 8, 40, 40, pattern(40, 40, 32))))
    elif name == "zero-screen":
        write(out, gif((0, 0), colours(32, 5), (4, 4, 44, 44, pattern(44, 44, 32))))
    elif name == "beyond-map":
        write(out, gif((48, 48), colours(4, 1), (0, 0, 48, 48, pattern(48, 48, 256))))
    elif name == "early-end":
        # The frame's end code after 20 rows and 5 pixels of its 48.
        write(out, gif((48, 48), colours(32, 8), (0, 0, 48, 48, pattern(48, 48, 32)[:48 * 20 + 5])))
    elif name == "no-map":
        write(out, gif((48, 48), [], (0, 0, 48, 48, pattern(48, 48, 256))))
    else:
        print(f"no fixture {name}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(make(sys.argv[1], sys.argv[2]))
