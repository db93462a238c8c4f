"""Looks for every image of an icon file in its sheet, with Python's PIL as
the independent reader of both, for tests.

Usage: pil_sheet_check.py ICON SHEET

For each image of ICON (as PIL's IcoFile decodes it into RGBA), composited
over white and over dark grey (64, 64, 64) by the sheet's documented formula
(c * a + b * (255 - a) + 127) // 255, and taken at its real size and
magnified by k = max(1, 256 // its longer side) by nearest pixel, prints one line
"W H BACKGROUND SCALE COUNT X Y": how many places of SHEET hold exactly those
pixels, and the first (X Y are -1 -1 when none does). BACKGROUND is "white"
or "grey". Exits 0; 2 with PIL's message when PIL refuses a file; 3 when PIL
cannot be imported.
"""
import sys

try:
    from PIL import Image, IcoImagePlugin
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)

BACKGROUNDS = {"white": 255, "grey": 64}


def composited_rows(image, background, scale):
    """The image over an opaque grey level, enlarged `scale` times: RGB bytes per row."""
    width, height = image.size
    data = image.tobytes()
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r, g, b, a = data[(y * width + x) * 4:(y * width + x) * 4 + 4]
            pixel = bytes((c * a + background * (255 - a) + 127) // 255 for c in (r, g, b))
            row += pixel * scale
        rows.extend([bytes(row)] * scale)
    return rows


def find(sheet_rows, target):
    """Every top-left corner where `target` (rows of RGB bytes) stands in the sheet."""
    # Searching for the row with the most distinct bytes first leaves few candidates.
    anchor = max(range(len(target)), key=lambda i: len(set(target[i])))
    places = []
    for y in range(anchor, len(sheet_rows) - (len(target) - anchor) + 1):
        row = sheet_rows[y]
        at = row.find(target[anchor])
        while at >= 0:
            top = y - anchor
            if at % 3 == 0 and all(sheet_rows[top + i][at:at + len(t)] == t for i, t in enumerate(target)):
                places.append((at // 3, top))
            at = row.find(target[anchor], at + 1)
    return places


def main(icon_path, sheet_path):
    try:
        sheet = Image.open(sheet_path).convert("RGB")
        with open(icon_path, "rb") as file:
            icon = IcoImagePlugin.IcoFile(file)
            images = [icon.frame(i).convert("RGBA") for i in range(len(icon.entry))]
    except Exception as error:  # PIL signals refusal with many exception types
        print(f"{type(error).__name__}: {error}")
        return 2
    width, height = sheet.size
    data = sheet.tobytes()
    sheet_rows = [data[y * width * 3:(y + 1) * width * 3] for y in range(height)]
    for image in images:
        w, h = image.size
        for name, level in BACKGROUNDS.items():
            for scale in sorted({1, max(1, 256 // max(w, h))}):
                places = find(sheet_rows, composited_rows(image, level, scale))
                x, y = places[0] if places else (-1, -1)
                print(f"{w} {h} {name} {scale} {len(places)} {x} {y}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
