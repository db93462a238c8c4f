"""Scales a picture by exact area averaging, as an independent reference for
the converter's area filter: each output pixel is the average of the source
area it covers, partly covered source pixels weighed by the part covered, on
alpha-premultiplied values (c * a / 255, unrounded), rounded to nearest at the end.

Usage: area_reference.py PICTURE W H

Prints the result in premultiplied RGBA as pil_rows prints, and exits 0; exits
2 with PIL's message when PIL refuses the file, 3 when PIL cannot be imported.
"""
import sys

from pil_rows import print_decoded

try:
    from PIL import Image
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)


def spans(source, target):
    """For each target pixel, the (source pixel, covered width) pairs."""
    scale = source / target
    result = []
    for t in range(target):
        start, end = t * scale, (t + 1) * scale
        parts = []
        i = int(start)
        while i < end and i < source:
            covered = min(end, i + 1) - max(start, i)
            if covered > 0:
                parts.append((i, covered))
            i += 1
        result.append(parts)
    return result


def area_average(picture, width, height):
    source_width, source_height = picture.size
    data = picture.tobytes()
    premultiplied = []
    for p in range(0, len(data), 4):
        a = data[p + 3]
        premultiplied.append((data[p] * a / 255, data[p + 1] * a / 255, data[p + 2] * a / 255, a))
    columns = spans(source_width, width)
    rows = spans(source_height, height)
    area = (source_width / width) * (source_height / height)
    out = bytearray()
    for parts_y in rows:
        for parts_x in columns:
            sums = [0.0, 0.0, 0.0, 0.0]
            for y, wy in parts_y:
                line = y * source_width
                for x, wx in parts_x:
                    weight = wx * wy
                    pixel = premultiplied[line + x]
                    for c in range(4):
                        sums[c] += pixel[c] * weight
            out.extend(min(255, int(s / area + 0.5)) for s in sums)
    return Image.frombytes("RGBA", (width, height), bytes(out))


def main(path, width, height):
    def decode():
        with Image.open(path) as opened:
            picture = opened.convert("RGBA")
        return area_average(picture, width, height)

    return print_decoded(decode, 4)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3])))
