"""What the PIL reference helpers print: "W H", then one line per pixel row
(top row first) of the row's bytes in hex."""
import sys


def print_rows(data, width, height, channels):
    stride = width * channels
    lines = [f"{width} {height}"]
    lines.extend(data[y * stride:(y + 1) * stride].hex() for y in range(height))
    sys.stdout.write("\n".join(lines) + "\n")
