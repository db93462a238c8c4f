"""Decodes one picture with Python's PIL, as an independent reference for tests.

Usage: pil_reference.py PICTURE

On success prints "W H", then one line per pixel row (top row first) holding
the row's RGB bytes in hex, and exits 0. Exits 2 with PIL's message on stdout
when PIL refuses the file, 3 when PIL cannot be imported.
"""
import sys

from pil_rows import print_rows

try:
    from PIL import Image
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)


def main(path):
    try:
        with Image.open(path) as picture:
            rgb = picture.convert("RGB")
    except Exception as error:  # PIL signals refusal with many exception types
        print(f"{type(error).__name__}: {error}")
        return 2
    width, height = rgb.size
    data = rgb.tobytes()
    print_rows(data, width, height, 3)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
