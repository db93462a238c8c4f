#pragma once
// An SVG document, parsed once and drawn at any size: the converter's reader
// of .svg and .svgz (gzip-compressed) files, through the SVG module.

#include "picture/rgba/rgba_image.h"
#include "platform/result.h"
#include "svg/svg_module_abi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace svg {

// The largest document read, uncompressed: far beyond any drawing made into
// an icon, and a bound on what a small compressed file can unpack to.
inline constexpr std::size_t kMaxSvgBytes = std::size_t{64} << 20;

// Where the document is drawn in the picture Render makes, in its pixels.
struct Viewport {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

class SvgDocument {
public:
    // The document of the file at `path`, whose relative references resolve in the file's own folder.
    static platform::Expected<SvgDocument> Read(const std::string& path);
    // The document of `bytes` (gzip-compressed or not), whose relative
    // references resolve against `baseFile`.
    static platform::Expected<SvgDocument> Parse(std::span<const std::uint8_t> bytes, const std::string& baseFile);

    // Its size in CSS pixels (see QvSvgModuleFunctions::size), both positive.
    double Width() const { return width_; }
    double Height() const { return height_; }

    // A width x height picture of the document drawn into `viewport`,
    // transparent wherever nothing is drawn; alpha not premultiplied.
    platform::Expected<picture::RgbaImage> Render(std::int32_t width, std::int32_t height,
                                                  const Viewport& viewport) const;

private:
    struct Close {
        const QvSvgModuleFunctions* module;
        void operator()(QvSvgDocument* document) const { module->close(document); }
    };

    SvgDocument(const QvSvgModuleFunctions* module, QvSvgDocument* document, double width, double height)
        : module_(module), document_(document, Close{module}), width_(width), height_(height)
    {
    }

    const QvSvgModuleFunctions* module_;
    std::unique_ptr<QvSvgDocument, Close> document_;
    double width_;
    double height_;
};

} // namespace svg
