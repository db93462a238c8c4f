"""WebP and TIFF pictures with colour profiles and orientations, and Pillow's
view of them.

Usage: module_facts_fixtures.py webp|tiff OUT REF.pam W H MODE [options]

Writes a picture of W x H pixels (author_view_reference.py's: varied, saturated
colours, distinct in each quadrant) with Pillow, and REF.pam, RGBA: the picture
as its author saw it by Pillow. That is Pillow's decoding of the file, through
ImageCms.profileToProfile(picture, profile, sRGB, renderingIntent=0) when it
carries a profile to use (alpha put back as stored), then turned by
ImageOps.exif_transpose, then, with --resize, resized with Lanczos.

A TIFF is turned from Pillow's decoding of the same pixels written without the
orientation tag: Pillow before 10 turns a TIFF by its tag as it loads it, and
exif_transpose would then turn it once more.

MODE: RGB, RGBA (partial alpha), L (tiff: grey) or CMYK (tiff: RGB made CMYK
by Pillow).
Options:
  --profile P       embed the ICC profile file P
  --garbage         embed bytes that are no profile (the reference: stored colours)
  --unused          the embedded profile is not to be used (the reference: stored colours)
  --orientation N   orientation N (webp: an EXIF chunk; tiff: tag 274)
  --lossy           (webp) lossy, quality 90; lossless otherwise
  --frames          (webp) an animation: the picture, then a frame of one colour
  --cwebp           (webp) written as a JPEG carrying the profile and orientation,
                    made WebP by cwebp -metadata icc,exif
  --source PNG      the picture is PNG (resized to W x H) instead of the made one
  --resize W H      resize the reference with Lanczos
Exits 3 when Pillow cannot be imported.
"""
import argparse
import io
import subprocess
import sys

try:
    from PIL import Image, ImageCms, ImageOps
except ImportError as error:
    print(f"PIL cannot be imported: {error}")
    sys.exit(3)

from author_view_reference import profile_of, rgba_picture, write_reference


def save(args, picture, path, profile, orientation):
    options = {}
    if profile:
        options["icc_profile"] = profile
    if args.kind == "webp" and args.cwebp:
        exif = Image.Exif()
        exif[0x0112] = orientation or 1
        jpeg = f"{path}.jpg"
        picture.convert("RGB").save(jpeg, "JPEG", quality=95, exif=exif.tobytes(), icc_profile=profile or None)
        subprocess.run(["cwebp", "-quiet", "-q", "95", "-metadata", "icc,exif", jpeg, "-o", path], check=True)
    elif args.kind == "webp":
        if orientation:
            exif = Image.Exif()
            exif[0x0112] = orientation
            options["exif"] = exif.tobytes()
        if args.lossy:
            options["quality"] = 90
        else:
            options["lossless"] = True
        if args.frames:
            options.update(save_all=True, duration=100, loop=0,
                           append_images=[Image.new(picture.mode, picture.size, "orange")])
        picture.save(path, "WEBP", **options)
    else:
        if orientation:
            options["tiffinfo"] = {0x0112: orientation}
        picture.save(path, "TIFF", compression="tiff_lzw", **options)


def as_author_saw(picture, profile, use):
    alpha = picture.getchannel("A") if picture.mode == "RGBA" else None
    if profile and use:
        source = ImageCms.ImageCmsProfile(io.BytesIO(profile))
        srgb = ImageCms.createProfile("sRGB")
        colours = picture if picture.mode in ("CMYK", "L") else picture.convert("RGB")
        picture = ImageCms.profileToProfile(colours, source, srgb, renderingIntent=0, outputMode="RGB")
    picture = picture.convert("RGB").convert("RGBA")
    if alpha is not None:
        picture.putalpha(alpha)
    return picture


def turned(picture, orientation):
    if orientation:
        picture.getexif()[0x0112] = orientation
    return ImageOps.exif_transpose(picture)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["webp", "tiff"])
    parser.add_argument("out")
    parser.add_argument("reference")
    parser.add_argument("width", type=int)
    parser.add_argument("height", type=int)
    parser.add_argument("mode", nargs="?", default="RGBA", choices=["RGB", "RGBA", "L", "CMYK"])
    parser.add_argument("--profile")
    parser.add_argument("--garbage", action="store_true")
    parser.add_argument("--unused", action="store_true")
    parser.add_argument("--orientation", type=int, default=0)
    parser.add_argument("--lossy", action="store_true")
    parser.add_argument("--frames", action="store_true")
    parser.add_argument("--cwebp", action="store_true")
    parser.add_argument("--source")
    parser.add_argument("--resize", type=int, nargs=2)
    args = parser.parse_args()

    if args.source:
        with Image.open(args.source) as opened:
            picture = opened.convert("RGB").resize((args.width, args.height), Image.LANCZOS)
    else:
        picture = rgba_picture(args.width, args.height)
    if args.mode != "RGBA":
        picture = picture.convert(args.mode)
    profile = profile_of(args)
    save(args, picture, args.out, profile, args.orientation)
    use = bool(profile) and not (args.garbage or args.unused)

    if args.kind == "webp":
        with Image.open(args.out) as opened:
            opened.load()
            seen = as_author_saw(ImageOps.exif_transpose(opened), opened.info.get("icc_profile", b""), use)
    else:
        untagged = io.BytesIO()
        save(args, picture, untagged, profile, 0)
        with Image.open(untagged) as opened:
            opened.load()
            seen = turned(as_author_saw(opened, opened.info.get("icc_profile", b""), use), args.orientation)
    write_reference(seen, args.resize, args.reference)
    return 0


if __name__ == "__main__":
    sys.exit(main())
