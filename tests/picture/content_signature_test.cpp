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

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

TEST(ContentSignature, NamesTheFormatTheFirstBytesShow)
{
    const std::string longComment = "<!--" + std::string(5000, '-' + 1) + "-->\n<svg>";
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* extension; // of the row found; null when none
    } cases[] = {
        {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, ".png"},
        {"gzip", {0x1F, 0x8B, 8, 0}, ".svgz"},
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
            EXPECT_EQ(format, nullptr) << format->extension;
            continue;
        }
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->extension, c.extension);
    }
}

TEST(ContentSignature, TheWindowReadsNoSvg)
{
    EXPECT_EQ(picture::FindFormatOfContent(Bytes("<svg>"), PictureProgram::WindowLoader), nullptr);
    EXPECT_EQ(picture::FindPictureFormat(".svg", PictureProgram::WindowLoader), nullptr);
    ASSERT_NE(picture::FindPictureFormat(".svgz", PictureProgram::Converter), nullptr);
    EXPECT_EQ(picture::FindPictureFormat(".svgz", PictureProgram::Converter)->reader, PictureReader::Svg);
}

} // namespace
