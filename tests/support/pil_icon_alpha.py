"""Reads the alpha of every image of icon files with Python's PIL, as an
independent reference for tests.

Usage: pil_icon_alpha.py ICON...

For each ICON, in order, and each image in it, prints a line
"N OFFSET W H" (N: the file's place in the list from 0, OFFSET: the image's
offset from its directory entry) and then a line of the image's alpha bytes
in hex, rows top to bottom, as PIL's IcoFile decodes the image into RGBA (the
alpha bytes of a 32-bit image, the AND mask of the others). A file PIL
refuses gives "N refused MESSAGE". Exits 0, or 3 when PIL cannot be imported.
"""
import sys

try:
    from PIL import IcoImagePlugin
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)


def alphas(number, path):
    lines = []
    try:
        with open(path, "rb") as file:
            icon = IcoImagePlugin.IcoFile(file)
            for index, entry in enumerate(icon.entry):
                rgba = icon.frame(index).convert("RGBA")
                width, height = rgba.size
                lines.append(f"{number} {entry['offset']} {width} {height}")
                lines.append(rgba.getchannel("A").tobytes().hex())
    except Exception as error:  # PIL signals refusal with many exception types
        message = f"{type(error).__name__}: {error}".replace("\n", " ")
        return [f"{number} refused {message}"]
    return lines


def main(paths):
    out = []
    for number, path in enumerate(paths):
        out.extend(alphas(number, path))
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
