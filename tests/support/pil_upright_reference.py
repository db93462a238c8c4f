"""Decodes one picture with Python's PIL and turns it upright by its EXIF
orientation (ImageOps.exif_transpose), as an independent reference for tests.

Usage: pil_upright_reference.py PICTURE [truncated]

Prints as pil_reference.py does. With "truncated", a file cut short is
decoded as far as its data goes.
"""
import sys

from pil_rows import print_decoded

try:
    from PIL import Image, ImageFile, ImageOps
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)


def main(path, truncated):
    ImageFile.LOAD_TRUNCATED_IMAGES = truncated

    def decode():
        with Image.open(path) as picture:
            return ImageOps.exif_transpose(picture).convert("RGB")

    return print_decoded(decode, 3)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:] == ["truncated"]))
