"""Pictures with colour profiles and orientations, and Pillow's view of them.

Usage:
  colour_fixtures.py png OUT.png REF.pam W H MODE [options]
  colour_fixtures.py bmp5 OUT.bmp REF.pam W H [options]

Writes a picture of W x H pixels of varied, saturated colours (distinct in
each quadrant, so that a turn or a mirror shows) and REF.pam, RGBA: the
picture as its author saw it by Pillow, the independent reference. That is
ImageCms.profileToProfile(picture, profile, sRGB, renderingIntent=0) when the
profile is one to use (alpha put back as stored), then ImageOps.exif_transpose,
then, with --resize, a Lanczos resize.

MODE (png): RGB, RGBA (partial alpha) or L.
Options:
  --profile P       embed the ICC profile file P
  --garbage         embed bytes that are no profile (the reference: stored colours)
  --unused          the embedded profile is not to be used (the reference: stored colours)
  --orientation N   EXIF orientation N (eXIf chunk)
  --interlace       Adam7 interlacing
  --resize W H      resize the reference with Lanczos
  --linked PATH     (bmp5) a linked profile naming PATH instead of an embedded one
  --outside         (bmp5) the embedded profile's offset points past the file's end

A BMP with a 124-byte header is written byte by byte (Pillow cannot write
one): 32 bits per pixel, BI_BITFIELDS with an alpha mask, bottom-up, the
profile after the pixels. Exits 3 when Pillow cannot be imported.
"""
import argparse
import struct
import sys

try:
    from PIL import Image, ImageCms, ImageOps
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)

from author_view_reference import profile_of, rgba_picture, write_reference


def as_author_saw(picture, profile_bytes, use_profile):
    if profile_bytes and use_profile:
        import io

        source = ImageCms.ImageCmsProfile(io.BytesIO(profile_bytes))
        srgb = ImageCms.createProfile("sRGB")
        if picture.mode == "L":
            picture = ImageCms.profileToProfile(picture, source, srgb, renderingIntent=0, outputMode="RGB")
        else:
            alpha = picture.getchannel("A") if picture.mode == "RGBA" else None
            picture = ImageCms.profileToProfile(picture.convert("RGB"), source, srgb, renderingIntent=0)
            if alpha is not None:
                picture.putalpha(alpha)
    return picture.convert("RGBA")


def write_png(args, picture, profile):
    options = {}
    if profile:
        options["icc_profile"] = profile
    if args.orientation:
        exif = Image.Exif()
        exif[0x0112] = args.orientation
        options["exif"] = exif.tobytes()
    if args.interlace:
        options["interlace"] = 1
    picture.save(args.out, "PNG", **options)


def write_bmp5(args, picture, profile):
    width, height = picture.size
    pixels = b"".join(
        bytes((b, g, r, a)) for y in reversed(range(height)) for (r, g, b, a) in
        (picture.getpixel((x, y)) for x in range(width)))
    header_size = 124
    pixels_at = 14 + header_size
    if args.linked:
        profile = args.linked.encode("latin-1") + b"\0"
        space = b"KNIL"  # 'LINK' read as a little-endian word
    else:
        space = b"DEBM"  # 'MBED'
    profile_at = header_size + len(pixels)  # from the start of the info header
    if args.outside:
        profile_at += 1000
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, 32, 3, len(pixels), 2835, 2835, 0, 0)
    info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    info += space + bytes(36) + bytes(12)
    info += struct.pack("<IIII", 4, profile_at, len(profile), 0)  # intent: LCS_GM_IMAGES (perceptual)
    assert len(info) == header_size
    total = pixels_at + len(pixels) + len(profile)
    head = b"BM" + struct.pack("<IHHI", total, 0, 0, pixels_at)
    with open(args.out, "wb") as file:
        file.write(head + info + pixels + profile)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["png", "bmp5"])
    parser.add_argument("out")
    parser.add_argument("reference")
    parser.add_argument("width", type=int)
    parser.add_argument("height", type=int)
    parser.add_argument("mode", nargs="?", default="RGBA", choices=["RGB", "RGBA", "L"])
    parser.add_argument("--profile")
    parser.add_argument("--garbage", action="store_true")
    parser.add_argument("--unused", action="store_true")
    parser.add_argument("--orientation", type=int, default=0)
    parser.add_argument("--interlace", action="store_true")
    parser.add_argument("--resize", type=int, nargs=2)
    parser.add_argument("--linked")
    parser.add_argument("--outside", action="store_true")
    args = parser.parse_args()

    picture = rgba_picture(args.width, args.height)
    if args.mode == "RGB":
        picture = picture.convert("RGB")
    elif args.mode == "L":
        picture = picture.convert("L")
    profile = profile_of(args)
    if args.kind == "png":
        write_png(args, picture, profile)
    else:
        write_bmp5(args, picture, profile)

    use = bool(profile) and not (args.garbage or args.unused or args.linked or args.outside)
    if args.kind == "png":
        # Pillow reads the file back: its profile and its eXIf orientation.
        with Image.open(args.out) as opened:
            opened.load()
            profile = opened.info.get("icc_profile", b"")
            seen = as_author_saw(ImageOps.exif_transpose(opened), profile, use)
    else:
        seen = as_author_saw(picture, profile, use)
    write_reference(seen, args.resize, args.reference)
    return 0


if __name__ == "__main__":
    sys.exit(main())
