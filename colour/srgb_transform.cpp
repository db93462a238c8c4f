/*
 * Builds a conversion of pixels to sRGB from an embedded ICC profile with lcms2 and picks one of
 * three paths, which Convert then follows: a 256-entry grey table for grey profiles, a
 * MatrixShaper for RGB profiles it accepts, or a full lcms2 transform otherwise. Each conversion
 * gets its own lcms2 context. That context's user data is an Errors record, so the first message
 * lcms2 logs while reading the profile or building a transform can become the failure's reason.
 * The profile's colour space is checked against the pixel layout before any transform is made.
 * Only the lcms2 path keeps the context after For returns.
 */
#include "colour/srgb_transform.h"

#include "colour/matrix_shaper.h"

#include <lcms2.h>

#include <mutex>
#include <type_traits>
#include <utility>

namespace colour {

namespace {

// Deleter for the Profile handle, so each profile For opens is closed on every early return.
struct ProfileClose {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

// Deleter for the Context handle; the context is deleted wherever its Lcms goes, including when
// For returns early.
struct ContextDelete {
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDelete>;

// lcms2's first error of one context, for the warning.
struct Errors {
    // Guards `first`, because lcms2 may call KeepError from any thread using the context, such as
    // concurrent Convert calls.
    std::mutex lock;
    std::string first;
};

// Log handler installed on each context; the error code is ignored, and only the first non-null
// message is kept while later ones are dropped.
void KeepError(cmsContext context, cmsUInt32Number, const char* text)
{
    auto* errors = static_cast<Errors*>(cmsGetContextUserData(context));
    const std::lock_guard<std::mutex> hold(errors->lock);
    if (errors->first.empty() && text != nullptr) {
        errors->first = text;
    }
}

// The fallback text when lcms2 logged nothing; otherwise its first message is prefixed, as in "the
// profile is damaged: <message>".
std::string Damaged(Errors& errors, const char* otherwise)
{
    const std::lock_guard<std::mutex> hold(errors.lock);
    return errors.first.empty() ? std::string(otherwise) : "the profile is damaged: " + errors.first;
}

// The colour space a profile's header names (bytes 16 to 19, big-endian),
// read as the number it is: a damaged profile may name none of lcms2's
// signatures, which its enumeration cannot hold.
std::uint32_t ColourSpaceOf(std::span<const std::uint8_t> profile)
{
    constexpr std::size_t kColourSpaceAt = 16;
    // Profiles shorter than 20 bytes give 0, which matches none of the signatures For accepts.
    if (profile.size() < kColourSpaceAt + 4) {
        return 0;
    }
    const std::uint8_t* at = profile.data() + kColourSpaceAt;
    // Assembled most significant byte first, so the value compares directly with lcms2's cmsSig
    // constants.
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// The profile's kind, with its article: "an RGB profile".
std::string ProfileKind(std::uint32_t space)
{
    switch (space) {
    case cmsSigRgbData: return "an RGB profile";
    case cmsSigGrayData: return "a grey profile";
    case cmsSigCmykData: return "a CMYK profile";
    case cmsSigLabData: return "a Lab profile";
    case cmsSigXYZData: return "an XYZ profile";
    default: return "a profile of another colour space";
    }
}

bool IsCmyk(PixelLayout layout)
{
    return layout == PixelLayout::Cmyk || layout == PixelLayout::InvertedCmyk;
}

} // namespace

// Members are destroyed in reverse order: the transform is deleted in the destructor body before
// its context, and `errors` outlives the context that points at it; being separately allocated,
// its address stays fixed for the context's user data.
struct SrgbTransform::Lcms {
    std::unique_ptr<Errors> errors;
    Context context;
    cmsHTRANSFORM transform = nullptr;

    ~Lcms()
    {
        if (transform != nullptr) {
            cmsDeleteTransform(transform);
        }
    }
};

// Defaulted here, where Lcms and MatrixShaper are complete types, as the unique_ptr members
// require.
SrgbTransform::SrgbTransform(SrgbTransform&&) noexcept = default;
SrgbTransform& SrgbTransform::operator=(SrgbTransform&&) noexcept = default;
SrgbTransform::~SrgbTransform() = default;

platform::Expected<SrgbTransform> SrgbTransform::For(std::span<const std::uint8_t> profile, PixelLayout layout)
{
    auto lcms = std::make_unique<Lcms>();
    lcms->errors = std::make_unique<Errors>();
    // The Errors record becomes the context's user data, which KeepError reads back.
    lcms->context.reset(cmsCreateContext(nullptr, lcms->errors.get()));
    if (!lcms->context) {
        return platform::Failure{"lcms2 cannot be started"};
    }
    cmsContext const context = lcms->context.get();
    // Installed before the profile is opened, so parsing errors are recorded too.
    cmsSetLogErrorHandlerTHR(context, KeepError);
    const Profile source(cmsOpenProfileFromMemTHR(context, profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    if (!source) {
        return platform::Failure{Damaged(*lcms->errors, "the profile is damaged")};
    }
    const Profile srgb(cmsCreate_sRGBProfileTHR(context));
    if (!srgb) {
        return platform::Failure{Damaged(*lcms->errors, "lcms2 cannot make an sRGB profile")};
    }
    const std::uint32_t space = ColourSpaceOf(profile);
    // CMYK layouts need a CMYK profile; RGBA and BGR layouts take an RGB or a grey profile.
    const bool fits = IsCmyk(layout) ? space == cmsSigCmykData : space == cmsSigRgbData || space == cmsSigGrayData;
    if (!fits) {
        // A valid profile may still not fit what its picture is decoded to
        // (a CMYK TIFF comes out of libtiff as RGB).
        return platform::Failure{"it is " + ProfileKind(space) + ", and the picture is decoded as " +
                                 (IsCmyk(layout) ? "CMYK" : "RGB")};
    }
    SrgbTransform result;
    result.layout_ = layout;
    if (space == cmsSigGrayData) {
        // 256 grey levels converted once; each channel is then looked up.
        const cmsHTRANSFORM grey = cmsCreateTransformTHR(context, source.get(), TYPE_GRAY_8, srgb.get(), TYPE_RGB_8,
                                                         INTENT_PERCEPTUAL, 0);
        if (grey == nullptr) {
            return platform::Failure{Damaged(*lcms->errors, "lcms2 cannot convert with the profile")};
        }
        // Every grey level 0 to 255 as input, so one transform call fills the whole table.
        std::array<std::uint8_t, 256> levels{};
        for (int i = 0; i < 256; ++i) {
            levels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        }
        result.grey_ = std::make_unique<std::array<std::array<std::uint8_t, 3>, 256>>();
        cmsDoTransform(grey, levels.data(), result.grey_->data(), 256);
        // Only the table is kept; this transform and, as `lcms` is not moved into the result, the
        // context too are freed when For returns.
        cmsDeleteTransform(grey);
        return result;
    }
    // CMYK layouts never try the matrix path; a null MatrixShaper falls through to lcms2's
    // pipeline.
    if (!IsCmyk(layout)) {
        result.matrix_ = MatrixShaper::For(context, source.get());
        if (result.matrix_) {
            return result;
        }
    }
    // Defaults for Rgba: four bytes in and out, with alpha copied through unchanged by
    // cmsFLAGS_COPY_ALPHA.
    cmsUInt32Number inFormat = TYPE_RGBA_8;
    cmsUInt32Number outFormat = TYPE_RGBA_8;
    cmsUInt32Number flags = cmsFLAGS_COPY_ALPHA;
    switch (layout) {
    case PixelLayout::Rgba: break;
    case PixelLayout::Bgr:
        inFormat = outFormat = TYPE_BGR_8;
        flags = 0;
        break;
    case PixelLayout::Cmyk:
        // Four bytes of ink in, three bytes of blue, green, red out; no alpha to copy.
        inFormat = TYPE_CMYK_8;
        outFormat = TYPE_BGR_8;
        flags = 0;
        break;
    case PixelLayout::InvertedCmyk:
        // The _REV format reads 255 as no ink.
        inFormat = TYPE_CMYK_8_REV;
        outFormat = TYPE_BGR_8;
        flags = 0;
        break;
    }
    lcms->transform = cmsCreateTransformTHR(context, source.get(), inFormat, srgb.get(), outFormat,
                                            INTENT_PERCEPTUAL, flags);
    if (lcms->transform == nullptr) {
        return platform::Failure{Damaged(*lcms->errors, "lcms2 cannot convert with the profile")};
    }
    // Only this path keeps the context and transform alive for Convert.
    result.lcms_ = std::move(lcms);
    return result;
}

void SrgbTransform::Convert(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const
{
    // After a successful For exactly one of matrix_, lcms_ and grey_ is set, so these checks pick
    // the path For built.
    if (matrix_) {
        const bool rgba = layout_ == PixelLayout::Rgba;
        // Matrix conversions only see Rgba (4 bytes, red at 0) or Bgr (3 bytes, red at 2).
        matrix_->Convert(in, out, count, rgba ? 4 : 3, rgba ? 0 : 2);
        return;
    }
    if (lcms_) {
        cmsDoTransform(lcms_->transform, in, out, static_cast<cmsUInt32Number>(count));
        return;
    }
    const auto& table = *grey_;
    const std::size_t bytes = layout_ == PixelLayout::Rgba ? 4 : 3;
    for (std::size_t i = 0; i < count; ++i, in += bytes, out += bytes) {
        // Red, green, blue, or blue, green, red: either way each channel its own.
        const std::size_t red = layout_ == PixelLayout::Rgba ? 0 : 2;
        const std::size_t blue = 2 - red;
        // Each channel indexes the table by its own value, e.g. a BGR pixel 10, 20, 30 gives
        // out[2] = table[30][0], out[1] = table[20][1], out[0] = table[10][2].
        out[red] = table[in[red]][0];
        out[1] = table[in[1]][1];
        out[blue] = table[in[blue]][2];
        if (bytes == 4) {
            // Alpha is copied through unchanged.
            out[3] = in[3];
        }
    }
}

} // namespace colour
