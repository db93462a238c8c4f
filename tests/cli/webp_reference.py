"""Pillow's reading of a WebP, as an independent reference for the WebP tests.

Usage: webp_reference.py PICTURE OUT.pam [W H]

Writes the picture in RGBA as a PAM file, turned by its EXIF orientation
through ImageOps.exif_transpose (an animation's first frame: the
canvas of libwebp's WebPAnimDecoder, through Pillow's binding of it, since the
image Pillow makes of an animation without the alpha flag drops the
transparency of the canvas around an offset frame); with W H, first resized to W x H with Image.LANCZOS. Exits 2
with Pillow's message when it refuses the file, 3 when it cannot be imported.
"""
import sys

try:
    from PIL import Image, ImageOps
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)

from author_view_reference import write_reference


def first_frame(path):
    from PIL import _webp

    with open(path, "rb") as file:
        decoder = _webp.WebPAnimDecoder(file.read())
    width, height = decoder.get_info()[:2]
    data, _ = decoder.get_next()
    return Image.frombytes("RGBA", (width, height), data)


def main(path, out, size):
    try:
        with Image.open(path) as opened:
            orientation = opened.getexif().get(0x0112)
            if getattr(opened, "is_animated", False) or opened.info.get("loop") is not None:
                picture = first_frame(path)
            else:
                picture = opened.convert("RGBA")
    except OSError as error:
        print(error)
        return 2
    if orientation:
        picture.getexif()[0x0112] = orientation
        picture = ImageOps.exif_transpose(picture)
    write_reference(picture, size, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else None))
