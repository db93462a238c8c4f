"""What the PIL reference helpers print: "W H", then one line per pixel row
(top row first) of the row's bytes in hex."""
import sys


def print_rows(data, width, height, channels):
    stride = width * channels
    lines = [f"{width} {height}"]
    lines.extend(data[y * stride:(y + 1) * stride].hex() for y in range(height))
    sys.stdout.write("\n".join(lines) + "\n")


def print_decoded(decode, channels):
    """Prints the rows of the image that decode() gives, whose mode has
    `channels` bytes per pixel, and returns 0; where decode() raises (PIL
    refusing the picture), prints PIL's message and returns 2."""
    try:
        picture = decode()
    except Exception as error:  # PIL signals refusal with many exception types
        print(f"{type(error).__name__}: {error}")
        return 2
    width, height = picture.size
    print_rows(picture.tobytes(), width, height, channels)
    return 0
