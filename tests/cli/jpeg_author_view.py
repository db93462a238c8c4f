"""JPEG pictures with colour profiles and orientations, and Pillow's view of them.

Usage:
  jpeg_author_view.py make OUT.jpg W H [--cmyk | --grey] [--profile P] [--segments N]
                      [--out-of-order] [--damaged] [--orientation N]
  jpeg_author_view.py view PICTURE OUT.pam [--stored] [--resize W H FILTER]

make: a picture of W x H pixels whose four quadrants are distinct, gently
shaded colours (so a turn or a mirror shows, and smooth filters agree),
saved at quality 95 without chroma subsampling; --cmyk saves CMYK (Pillow
writes Adobe's marker, the inks stored inverted), --grey one grey channel. --profile embeds the ICC
profile file P in N APP2 segments (1 by default, more when it
needs them), written into the file by
hand so that --out-of-order can store them with sequence numbers 2, 1, 3, ...
in file order; --damaged keeps the segments' ICC_PROFILE headers but cuts the
profile to its first 100 bytes and garbles them. --orientation writes an EXIF
APP1 with the orientation tag.

view: the picture as its author saw it by Pillow, written as a PAM of RGBA:
ImageCms.profileToProfile(picture, profile, sRGB, renderingIntent=0) when it
carries a profile (not with --stored), then ImageOps.exif_transpose, then with
--resize a resize by FILTER (nearest, box or lanczos).

Exits 3 when Pillow cannot be imported.
"""
import argparse
import io
import struct
import sys

try:
    from PIL import Image, ImageCms, ImageOps
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)

from author_view_reference import write_pam


def picture(width, height, cmyk, grey):
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            left, top = x < width // 2, y < height // 2
            shade = (x + y) % 24
            if top and left:
                pixels[x, y] = (210 - shade, 40 + shade, 50)
            elif top:
                pixels[x, y] = (40, 190 - shade, 60 + shade)
            elif left:
                pixels[x, y] = (50 + shade, 60, 200 - shade)
            else:
                pixels[x, y] = (230 - shade, 200, 40 + shade)
    if grey:
        return image.convert("L")
    return image.convert("CMYK") if cmyk else image


def app2_segments(profile, count, out_of_order, damaged):
    if damaged:
        profile = bytes((b * 37 + 11) & 0xFF for b in profile[:100])
    count = max(count, -(-len(profile) // 65000))  # a segment holds at most 65519 bytes of it
    size = -(-len(profile) // count)
    chunks = [profile[i * size:(i + 1) * size] for i in range(count)]
    order = list(range(count))
    if out_of_order and count > 1:
        order[0], order[1] = 1, 0
    segments = b""
    for index in order:
        body = b"ICC_PROFILE\0" + bytes([index + 1, count]) + chunks[index]
        segments += b"\xff\xe2" + struct.pack(">H", len(body) + 2) + body
    return segments


def make(args):
    image = picture(args.width, args.height, args.cmyk, args.grey)
    options = {"quality": 95, "subsampling": 0}
    if args.orientation:
        exif = Image.Exif()
        exif[0x0112] = args.orientation
        options["exif"] = exif.tobytes()
    out = io.BytesIO()
    image.save(out, "JPEG", **options)
    data = out.getvalue()
    if args.profile:
        with open(args.profile, "rb") as file:
            profile = file.read()
        # Right after SOI: the reader takes APP2 anywhere before the frame.
        data = data[:2] + app2_segments(profile, args.segments, args.out_of_order, args.damaged) + data[2:]
    with open(args.out, "wb") as file:
        file.write(data)
    return 0


def view(args):
    with Image.open(args.picture) as opened:
        profile = opened.info.get("icc_profile")
        image = ImageOps.exif_transpose(opened)
    if profile and not args.stored:
        image = ImageCms.profileToProfile(image, ImageCms.ImageCmsProfile(io.BytesIO(profile)),
                                          ImageCms.createProfile("sRGB"), renderingIntent=0, outputMode="RGB")
    image = image.convert("RGB")
    if args.resize:
        width, height, name = int(args.resize[0]), int(args.resize[1]), args.resize[2]
        filters = {"nearest": Image.NEAREST, "box": Image.BOX, "lanczos": Image.LANCZOS}
        image = image.resize((width, height), filters[name])
    write_pam(image.convert("RGBA"), args.out)
    return 0


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    maker = commands.add_parser("make")
    maker.add_argument("out")
    maker.add_argument("width", type=int)
    maker.add_argument("height", type=int)
    maker.add_argument("--cmyk", action="store_true")
    maker.add_argument("--grey", action="store_true")
    maker.add_argument("--profile")
    maker.add_argument("--segments", type=int, default=1)
    maker.add_argument("--out-of-order", action="store_true")
    maker.add_argument("--damaged", action="store_true")
    maker.add_argument("--orientation", type=int)
    viewer = commands.add_parser("view")
    viewer.add_argument("picture")
    viewer.add_argument("out")
    viewer.add_argument("--stored", action="store_true")
    viewer.add_argument("--resize", nargs=3)
    args = parser.parse_args()
    return make(args) if args.command == "make" else view(args)


if __name__ == "__main__":
    sys.exit(main())
