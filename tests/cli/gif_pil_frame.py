"""Pillow's first frame of a GIF in RGBA: Image.open(PATH).convert("RGBA"),
with ImageFile.LOAD_TRUNCATED_IMAGES when --truncated is given.

Usage: gif_pil_frame.py PATH [--truncated]
Prints "W H", then one line per pixel row (top first) of hex RGBA bytes, and
exits 0; exits 2 with Pillow's message when it refuses the file, 3 when PIL
cannot be imported.
"""
import sys

try:
    from PIL import Image, ImageFile
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)


def main(path, truncated):
    ImageFile.LOAD_TRUNCATED_IMAGES = truncated
    try:
        with Image.open(path) as opened:
            picture = opened.convert("RGBA")
    except Exception as error:  # Pillow refuses with many exception types
        print(f"{type(error).__name__}: {error}")
        return 2
    width, height = picture.size
    data = picture.tobytes()
    lines = [f"{width} {height}"]
    lines.extend(data[y * width * 4:(y + 1) * width * 4].hex() for y in range(height))
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], "--truncated" in sys.argv[2:]))
