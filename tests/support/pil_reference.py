"""Decodes one picture with Python's PIL, as an independent reference for tests.

Usage: pil_reference.py PICTURE

On success prints "W H", then one line per pixel row (top row first) holding
the row's RGB bytes in hex, and exits 0. Exits 2 with PIL's message on stdout
when PIL refuses the file, 3 when PIL cannot be imported.
"""
import sys

from pil_rows import print_decoded

try:
    from PIL import Image
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)


def main(path):
    def decode():
        with Image.open(path) as picture:
            return picture.convert("RGB")

    return print_decoded(decode, 3)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
