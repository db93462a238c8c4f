// The SVG module (qvtarvel-svg.so): the functions of svg_module_abi.h over
// librsvg. It is the only code that links librsvg; see svg_module_abi.h.

#include "svg/svg_module_abi.h"

#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Deleter that drops one GLib reference, so each GObjectPtr in Open releases the stream or file it
// holds on every return, whether or not librsvg made a handle.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Frees the GError that librsvg or cairo code allocates on failure; ErrorPtr owns it until Tell
// has copied its message. A null pointer is never passed here, since unique_ptr skips its deleter
// when empty.
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Ends the image surface that wraps the caller's pixels; the pixel buffer stays the caller's,
// because cairo does not own data given to cairo_image_surface_create_for_data.
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
// Ends the drawing context, dropping its reference on the surface.
struct ContextDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// Writes nothing when the caller gave no buffer. Text is passed as an argument to "%s", never as
// the format, so a '%' in a librsvg message prints as itself; snprintf cuts it to capacity - 1
// characters plus the NUL.
void Tell(QvSvgReason reason, const char* text)
{
    if (reason.text != nullptr && reason.capacity > 0) {
        std::snprintf(reason.text, reason.capacity, "%s", text);
    }
}

// Uses librsvg's own message when there is one, else the fixed `otherwise` text.
void Tell(QvSvgReason reason, const ErrorPtr& error, const char* otherwise)
{
    Tell(reason, error && error->message != nullptr ? error->message : otherwise);
}

RsvgHandle* HandleOf(QvSvgDocument* document)
{
    return reinterpret_cast<RsvgHandle*>(document);
}

// Parses the whole document from memory and hands the handle back as the opaque QvSvgDocument that
// Size, Render and Close cast back with HandleOf.
QvSvgDocument* Open(const unsigned char* bytes, std::size_t size, const char* baseFile, QvSvgReason reason)
{
    // The stream borrows the bytes: librsvg reads them all before this returns.
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(bytes, static_cast<gssize>(size), nullptr));
    // With a base file librsvg resolves a reference only to a file in the
    // base's folder or below it (or a data: address), never elsewhere or on the network.
    const GObjectPtr<GFile> base(g_file_new_for_path(baseFile));
    GError* failure = nullptr;
    // No RSVG_HANDLE_FLAG_UNLIMITED: librsvg's limits on the document's depth,
    // elements and references stay in force.
    RsvgHandle* const handle =
        rsvg_handle_new_from_stream_sync(stream.get(), base.get(), RSVG_HANDLE_FLAGS_NONE, nullptr, &failure);
    // Wrapped on both paths: on success `failure` stays null and the wrapper frees nothing.
    const ErrorPtr error(failure);
    if (handle == nullptr) {
        Tell(reason, error, "it is not an SVG document");
        return nullptr;
    }
    // At 96 dots per inch, absolute units become CSS pixels as the module's size contract states;
    // a width of 1in gives 96 and 72pt also gives 96.
    rsvg_handle_set_dpi(handle, 96.0);
    return reinterpret_cast<QvSvgDocument*>(handle);
}

bool Usable(double width, double height)
{
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

// A width and height that are absolute lengths are tried first. A viewBox is used only when they
// are missing or relative. When the absolute size converts but is zero or negative, the result is
// 0 with those values written out, and the viewBox is not consulted.
int Size(QvSvgDocument* document, double* width, double* height)
{
    RsvgHandle* const handle = HandleOf(document);
    gdouble w = 0, h = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        *width = w;
        *height = h;
        return Usable(w, h) ? 1 : 0;
    }
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    // The four null outputs skip width and height: only the viewBox and whether it exists are
    // read.
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    if (!hasViewBox || !Usable(viewBox.width, viewBox.height)) {
        return 0;
    }
    *width = viewBox.width;
    *height = viewBox.height;
    return 1;
}

int Render(QvSvgDocument* document, unsigned char* pixels, int columns, int rows, int stride, double x, double y,
           double width, double height, QvSvgReason reason)
{
    // cairo checks `stride` against the ARGB32 format and the column count; a bad combination
    // leaves the surface in an error state, reported below with cairo's own text.
    const std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, columns, rows, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        Tell(reason, cairo_status_to_string(cairo_surface_status(surface.get())));
        return 0;
    }
    bool drawn = false;
    {
        // The context lives in this inner scope so it is destroyed, and its drawing finished,
        // before the surface is flushed.
        const std::unique_ptr<cairo_t, ContextDestroy> context(cairo_create(surface.get()));
        const RsvgRectangle viewport{x, y, width, height};
        GError* failure = nullptr;
        drawn = rsvg_handle_render_document(HandleOf(document), context.get(), &viewport, &failure) != FALSE;
        const ErrorPtr error(failure);
        if (!drawn) {
            Tell(reason, error, "it cannot be drawn");
        } else if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
            Tell(reason, cairo_status_to_string(cairo_status(context.get())));
            drawn = false;
        }
    }
    // Flushing makes every pending drawing land in `pixels` before the caller reads them; it also
    // runs after a failed draw.
    cairo_surface_flush(surface.get());
    return drawn ? 1 : 0;
}

void Close(QvSvgDocument* document)
{
    if (document != nullptr) {
        g_object_unref(HandleOf(document));
    }
}

// Field order matches QvSvgModuleFunctions: the ABI number, then open, size, render and close. It
// has static storage, so the pointer handed out stays valid while the library is loaded.
constexpr QvSvgModuleFunctions kFunctions{kSvgModuleAbi, Open, Size, Render, Close};

} // namespace

// The one symbol given default visibility, found by name (kSvgModuleEntry) by the converter's
// loader.
extern "C" __attribute__((visibility("default"))) const QvSvgModuleFunctions* qvtarvel_svg_module(void)
{
    return &kFunctions;
}
