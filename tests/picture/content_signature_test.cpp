// The format a file's first bytes name: fixed signatures at the first byte,
// and an SVG's root element after whatever XML prolog drawing programs write.

#include "picture/picture_formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using picture::PictureProgram;
using picture::PictureReader;

// Takes exactly the view's length, so NUL bytes stay only where the view was built with an
// explicit length.
std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

TEST(ContentSignature, NamesTheFormatTheFirstBytesShow)
{
    // Filling with '-' + 1 keeps "--" out of the comment's body. Cut to kContentPeekBytes, the
    // case expects no match because the close and the root are not among the bytes examined.
    const std::string longComment = "<!--" + std::string(5000, '-' + 1) + "-->\n<svg>";
    // A RIFF file needs WEBP at offset 8 whatever its size field holds. A TIFF's byte order must
    // agree with the byte order of 42 or 43. An icon directory must have type 1 or 2, and "<svgx>"
    // is not an svg root.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* extension; // of the row found; null when none
    } cases[] = {
        {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, ".png"},
        {"icon", {0, 0, 1, 0, 1, 0}, ".ico"},
        {"cursor", {0, 0, 2, 0, 1, 0}, ".cur"},
        {"icon directory of another type", {0, 0, 3, 0, 1, 0}, nullptr},
        {"gzip", {0x1F, 0x8B, 8, 0}, ".svgz"},
        {"WebP, any RIFF size", {'R', 'I', 'F', 'F', 0xF0, 0x3F, 0, 0x7C, 'W', 'E', 'B', 'P', 'V', 'P', '8'}, ".webp"},
        {"RIFF of another form", {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'W', 'A', 'V', 'E'}, nullptr},
        {"RIFF cut before its form", {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'W', 'E', 'B'}, nullptr},
        {"GIF 87a", Bytes("GIF87a\x10\x00"), ".gif"},
        {"GIF 89a", Bytes("GIF89a"), ".gif"},
        {"GIF of no version", Bytes("GIF88a"), nullptr},
        {"TIFF little-endian", {'I', 'I', 42, 0, 8, 0, 0, 0}, ".tif"},
        {"TIFF big-endian", {'M', 'M', 0, 42, 0, 0, 0, 8}, ".tif"},
        {"BigTIFF little-endian", {'I', 'I', 43, 0, 8, 0, 0, 0}, ".tif"},
        {"BigTIFF big-endian", {'M', 'M', 0, 43, 0, 8, 0, 0}, ".tif"},
        {"TIFF byte order mixed", {'I', 'I', 0, 42}, nullptr},
        {"bare root", Bytes("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), ".svg"},
        {"root ending the bytes", Bytes("<svg"), ".svg"},
        {"root closing at once", Bytes("<svg>"), ".svg"},
        {"byte order mark, declaration, comment",
         Bytes("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- Generator: a drawing program -->\n\t<svg width=\"1\">"),
         ".svg"},
        {"DOCTYPE with an internal subset",
         Bytes("<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\" [\n"
               "  <!ENTITY ns_flows \"http://ns.example/Flows/\">\n  <!ENTITY gt \"'>'\">\n]>\n<svg>"),
         ".svg"},
        {"processing instruction", Bytes("<?xml-stylesheet href=\"a.css\"?><svg>"), ".svg"},
        {"another root", Bytes("<?xml version=\"1.0\"?><html>"), nullptr},
        {"a longer name", Bytes("<svgx>"), nullptr},
        {"comment past the bytes read", Bytes(longComment.substr(0, picture::kContentPeekBytes)), nullptr},
        {"unclosed declaration", Bytes("<?xml version=\"1.0\" <svg>"), nullptr},
        {"text", Bytes("svg"), nullptr},
        {"nothing", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const picture::PictureFormat* format = picture::FindFormatOfContent(c.bytes, PictureProgram::Converter);
        if (c.extension == nullptr) {
            // gtest evaluates the streamed message only when the expectation fails, that is when
            // format is non-null, so the dereference never touches null.
            EXPECT_EQ(format, nullptr) << format->extension;
            continue;
        }
        // Stopping here keeps the next line from dereferencing a null format.
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->extension, c.extension);
    }
}

// The window reads icons by their extension alone, and no cursor.
TEST(ContentSignature, TheWindowReadsNoSvgAndNoCursor)
{
    // The explicit length keeps all four bytes of a cursor directory start, NULs included.
    EXPECT_EQ(picture::FindFormatOfContent(Bytes(std::string_view("\0\0\2\0", 4)), PictureProgram::WindowLoader),
              nullptr);
    EXPECT_EQ(picture::FindPictureFormat(".cur", PictureProgram::WindowLoader), nullptr);
    // For the converter, .cur and .svgz go to the Ico and Svg readers, though the window loader
    // has neither extension.
    ASSERT_NE(picture::FindPictureFormat(".cur", PictureProgram::Converter), nullptr);
    EXPECT_EQ(picture::FindPictureFormat(".cur", PictureProgram::Converter)->reader, PictureReader::Ico);
    EXPECT_EQ(picture::FindFormatOfContent(Bytes("<svg>"), PictureProgram::WindowLoader), nullptr);
    EXPECT_EQ(picture::FindPictureFormat(".svg", PictureProgram::WindowLoader), nullptr);
    ASSERT_NE(picture::FindPictureFormat(".svgz", PictureProgram::Converter), nullptr);
    EXPECT_EQ(picture::FindPictureFormat(".svgz", PictureProgram::Converter)->reader, PictureReader::Svg);
}

} // namespace
