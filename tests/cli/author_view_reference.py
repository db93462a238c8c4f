"""What the scripts beside this one share: the picture they make, the profile
they embed, and the picture as its author saw it by Pillow, written as a PAM
file of RGBA (DEPTH 4, TUPLTYPE RGB_ALPHA) for the tests to read back.

Imported by the scripts after their own import of PIL, which exits 3 when
Pillow is missing.
"""
from PIL import Image


def rgba_picture(width, height):
    """W x H pixels of varied, saturated colours, distinct in each quadrant
    (so that a turn or a mirror shows), with partial alpha."""
    picture = Image.new("RGBA", (width, height))
    bases = [(230, 30, 40), (20, 200, 60), (40, 60, 220), (240, 200, 20)]
    for y in range(height):
        for x in range(width):
            quadrant = (2 if y >= height // 2 else 0) + (1 if x >= width // 2 else 0)
            r, g, b = bases[quadrant]
            r = (r + 7 * x) % 250
            g = (g + 11 * y) % 250
            b = (b + 5 * (x + y)) % 250
            alpha = (40 + 9 * x + 13 * y) % 256
            picture.putpixel((x, y), (r, g, b, max(alpha, 1)))
    return picture


def profile_of(args):
    """The profile bytes to embed: --garbage's bytes that are no profile, the
    file --profile names, or none."""
    if args.garbage:
        return bytes(range(7, 250)) * 3
    if args.profile:
        with open(args.profile, "rb") as file:
            return file.read()
    return b""


def write_pam(picture, path):
    """Writes an RGBA picture as a PAM file."""
    with open(path, "wb") as pam:
        pam.write(f"P7\nWIDTH {picture.width}\nHEIGHT {picture.height}\nDEPTH 4\nMAXVAL 255\n"
                  "TUPLTYPE RGB_ALPHA\nENDHDR\n".encode("ascii"))
        pam.write(picture.tobytes())


def write_reference(seen, resize, path):
    """Writes the author's view `seen`, first resized with Lanczos to
    `resize` (W, H) when it is given."""
    if resize:
        seen = seen.resize(tuple(resize), Image.LANCZOS)
    write_pam(seen, path)
