"""Scales a picture with the Lanczos 3 or Mitchell kernel in float64, straight
from the filters' definition, as an independent reference for the converter:

  for an axis taken from n to m pixels, s = n / m; output pixel i is centred at
  (i + 0.5) * s; input pixel j weighs k((j + 0.5 - centre) / max(1, s)) for
  every j with |j + 0.5 - centre| < support * max(1, s); the weights are
  divided by their sum. Across, then down, on alpha-premultiplied values
  (c * a / 255, unrounded); rounded to nearest at the end, alpha clamped to
  0..255 and each colour to 0..alpha.

"area" averages instead: output pixel i covers [i * s, (i + 1) * s) and each
input pixel weighs the part of it covered, divided by s.

With "linear" each colour is decoded from sRGB to linear light (c / 12.92 up
to 0.04045, ((c + 0.055) / 1.055) ** 2.4 above) before it is premultiplied
(linear * a); at the end alpha is rounded as above, and where it is not 0
the straight colour (premultiplied over the unrounded alpha, clamped to
0..1) is encoded as the 8-bit value whose decoding is nearest. The result is
printed in straight RGBA, as an icon stores it.

Usage: resample_reference.py PICTURE W H [lanczos|mitchell|area] [linear]
(default lanczos, in sRGB values)

PICTURE is any picture PIL reads, or a file whose name ends in ".rows" holding
straight RGBA as pil_rows prints it. Prints the result in premultiplied RGBA
as pil_rows prints, and exits 0; exits 2 with PIL's message when PIL refuses
the file, 3 when PIL is needed and cannot be imported.
"""
import math
import sys

from pil_rows import print_decoded, print_rows


def sinc(x):
    if x == 0:
        return 1.0
    return math.sin(math.pi * x) / (math.pi * x)


def lanczos3(x):
    return sinc(x) * sinc(x / 3) if abs(x) < 3 else 0.0


def mitchell(x):
    b = c = 1 / 3
    x = abs(x)
    if x < 1:
        return ((12 - 9 * b - 6 * c) * x ** 3 + (-18 + 12 * b + 6 * c) * x ** 2 + (6 - 2 * b)) / 6
    if x < 2:
        return ((-b - 6 * c) * x ** 3 + (6 * b + 30 * c) * x ** 2 + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6
    return 0.0


KERNELS = {"lanczos": (lanczos3, 3), "mitchell": (mitchell, 2)}


def area_weights(n, m):
    """For each output pixel, the input pixels it covers and by how much."""
    s = n / m
    result = []
    for i in range(m):
        start, end = i * s, (i + 1) * s
        result.append([(j, (min(end, j + 1) - max(start, j)) / s)
                       for j in range(int(start), min(n, math.ceil(end))) if min(end, j + 1) > max(start, j)])
    return result


def decoded(value):
    c = value / 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


DECODED = [decoded(v) for v in range(256)]


def encoded(linear):
    """The 8-bit value whose decoding is nearest to `linear`."""
    linear = min(1.0, max(0.0, linear))
    c = linear * 12.92 if linear <= 0.0031308 else 1.055 * linear ** (1 / 2.4) - 0.055
    guess = min(255, max(0, round(c * 255)))
    return min(range(max(0, guess - 1), min(255, guess + 1) + 1), key=lambda v: abs(DECODED[v] - linear))


def axis_weights(name, n, m):
    """For each output pixel, its (input pixel, normalised weight) pairs."""
    if name == "area":
        return area_weights(n, m)
    kernel, support = KERNELS[name]
    s = n / m
    stretch = max(1.0, s)
    result = []
    for i in range(m):
        centre = (i + 0.5) * s
        taken = [(j, kernel((j + 0.5 - centre) / stretch)) for j in range(n)
                 if abs(j + 0.5 - centre) < support * stretch]
        total = sum(w for _, w in taken)
        result.append([(j, w / total) for j, w in taken])
    return result


def resample(width, height, rgba, out_width, out_height, name, linear=False):
    premultiplied = []
    for p in range(0, len(rgba), 4):
        a = rgba[p + 3]
        if linear:
            premultiplied.append(tuple(DECODED[rgba[p + c]] * a for c in range(3)) + (float(a),))
        else:
            premultiplied.append((rgba[p] * a / 255, rgba[p + 1] * a / 255, rgba[p + 2] * a / 255, float(a)))
    columns = axis_weights(name, width, out_width)
    rows = axis_weights(name, height, out_height)
    across = []
    for y in range(height):
        line = premultiplied[y * width:(y + 1) * width]
        across.append([tuple(sum(w * line[j][c] for j, w in taps) for c in range(4)) for taps in columns])
    out = bytearray()
    for taps in rows:
        for x in range(out_width):
            value = [sum(w * across[j][x][c] for j, w in taps) for c in range(4)]
            alpha = min(255, max(0, math.floor(value[3] + 0.5)))
            if linear:
                out.extend(encoded(v / value[3]) if alpha else 0 for v in value[:3])
            else:
                out.extend(min(alpha, max(0, math.floor(v + 0.5))) for v in value[:3])
            out.append(alpha)
    return bytes(out)


def read_rows(path):
    with open(path) as file:
        lines = file.read().split()
    width, height = int(lines[0]), int(lines[1])
    return width, height, bytes.fromhex("".join(lines[2:2 + height]))


def main(path, out_width, out_height, name, linear):
    if path.endswith(".rows"):
        width, height, rgba = read_rows(path)
        print_rows(resample(width, height, rgba, out_width, out_height, name, linear), out_width, out_height, 4)
        return 0
    try:
        from PIL import Image
    except ImportError as error:
        print(f"PIL cannot be imported: {error}")
        return 3

    def decode():
        with Image.open(path) as opened:
            picture = opened.convert("RGBA")
        data = resample(*picture.size, picture.tobytes(), out_width, out_height, name, linear)
        return Image.frombytes("RGBA", (out_width, out_height), data)

    return print_decoded(decode, 4)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] if len(sys.argv) > 4 else "lanczos",
                  sys.argv[5:6] == ["linear"]))
