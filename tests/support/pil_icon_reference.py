"""Decodes one image of an icon file with Python's PIL, as an independent
reference for tests.

Usage: pil_icon_reference.py ICON OFFSET

Decodes the image whose directory entry gives the image offset OFFSET. On
success prints "W H", then one line per pixel row (top row first) holding the
row's RGBA bytes in hex, and exits 0. The colour under a transparent pixel is
kept as the file has it. Exits 2 with PIL's message on stdout when PIL refuses
the image, 3 when PIL cannot be imported.
"""
import sys

from pil_rows import print_rows

try:
    from PIL import IcoImagePlugin
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)


def main(path, offset):
    try:
        with open(path, "rb") as file:
            icon = IcoImagePlugin.IcoFile(file)
            # PIL sorts the entries by size; find ours by where its image starts.
            matches = [i for i, entry in enumerate(icon.entry) if entry["offset"] == offset]
            if not matches:
                print(f"no entry with image offset {offset}")
                return 2
            rgba = icon.frame(matches[0]).convert("RGBA")
            width, height = rgba.size
            data = rgba.tobytes()
    except Exception as error:  # PIL signals refusal with many exception types
        print(f"{type(error).__name__}: {error}")
        return 2
    print_rows(data, width, height, 4)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
