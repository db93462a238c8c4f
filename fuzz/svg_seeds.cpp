/*
 * Builds the SVG fuzz seeds as byte vectors. Nine themed documents, seven size cases and four
 * broken documents are copied from raw string literals. One document with embedded pictures is
 * added; its PNG is made at run time and base64-encoded into a data URL. Three gzip seeds follow,
 * made with zlib: the shapes document compressed once, the same compressed twice, and the
 * paint-server document compressed and then cut to half its length. The helpers and literals keep
 * no state, so each call of SvgSeeds builds a fresh vector of 24 seeds.
 */
#include "fuzz/svg_seeds.h"

#include "tests/support/png_fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace fuzzseeds {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters one for one, so a seed holds exactly the literal's bytes with no
// terminating zero.
Bytes BytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Standard base64 with '=' padding: each group of up to three bytes is packed big-endian into 24
// bits and read out as four 6-bit digits, with missing bytes counted as zeros. For the single byte
// 0x4D, group is 0x4D0000 and the digits are 19 and 16, giving "TQ"; the last two places become
// "==".
std::string Base64(const Bytes& bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        // Only the final group can be shorter than three bytes; count is then 1 or 2.
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            group = group << 8 | (i < count ? bytes[at + i] : 0u);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            // A group of count bytes carries count + 1 meaningful digits, and the rest of the four
            // are padding.
            text += i <= count ? kDigits[group >> (18 - 6 * i) & 63] : '=';
        }
    }
    return text;
}

// The whole of `bytes` as one gzip stream (what a .svgz file holds).
Bytes Gzipped(const Bytes& bytes)
{
    // Zero-initialising the stream leaves zalloc, zfree and opaque null, so zlib uses its default
    // allocator.
    z_stream stream{};
    // A window of 16 + MAX_WBITS makes zlib write a gzip header and trailer instead of a zlib
    // wrapper.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib cannot compress");
    }
    // The buffer is at least deflateBound, so one deflate call with Z_FINISH has room for the
    // whole stream; the extra 32 bytes are a margin over the bound.
    Bytes packed(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    const int status = deflate(&stream, Z_FINISH);
    // The buffer is trimmed to what was written before zlib's state is freed; if deflate did not
    // finish, the error below is raised only after deflateEnd.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("zlib cannot compress");
    }
    return packed;
}

// A 3 x 2 PNG with some transparency, for an embedded picture.
std::string DataPng()
{
    // Six RGBA pixels, row by row: red rises 0, 40, ... 200, blue falls 255, 215, ... 55, and only
    // the first pixel has alpha 0, so the picture holds both opaque and fully transparent pixels.
    Bytes rgba;
    for (std::uint8_t i = 0; i < 6; ++i) {
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 40), 90, static_cast<std::uint8_t>(255 - i * 40),
                                 static_cast<std::uint8_t>(i == 0 ? 0 : 255)});
    }
    // The 24 pixel bytes go to the test support's PNG maker as 3 x 2, and the PNG file is inlined
    // as a data URL so the seed needs no separate file.
    return "data:image/png;base64," + Base64(testsupport::MakePng(3, 2, rgba));
}

// Every basic shape element, dash, cap, join and fill-rule settings, a rotation about a point, and
// a path mixing relative and absolute command letters, including an arc.
const char* const kShapes = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
<rect x="1" y="1" width="30" height="30" rx="4" fill="#3465a4" stroke="#204a87" stroke-width="2"/>
<circle cx="16" cy="16" r="8" fill="none" stroke="white" stroke-dasharray="3 1" stroke-linecap="round"/>
<ellipse cx="16" cy="24" rx="10" ry="3" fill-opacity="0.5"/>
<line x1="0" y1="0" x2="32" y2="32" stroke="red" transform="rotate(10 16 16)"/>
<polyline points="2,30 8,20 14,28 20,18" fill="none" stroke="yellow" stroke-linejoin="bevel"/>
<polygon points="20,4 28,4 24,12" fill="green" fill-rule="evenodd"/>
<path d="M4 4 h6 v6 z m10 0 c2 -2 4 2 6 0 s4 2 6 0 q2 4 0 6 t-4 2 a3 2 30 1 0 -6 0 L4 12 Z" fill="orange"/>
</svg>)svg";

// Gradients and patterns that inherit from another through an href (one with xlink:href, one with
// plain href), the reflect and repeat spread methods, user-space and bounding-box units, a pattern
// painted with a radial gradient, and a stroke naming a fallback colour after its url.
const char* const kPaintServers = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="20">
<defs>
<linearGradient id="a" x1="0" y1="0" x2="1" y2="1" spreadMethod="reflect" gradientTransform="scale(0.5)">
<stop offset="0" stop-color="#f00"/><stop offset="0.5" stop-color="#0f0" stop-opacity="0.3"/><stop offset="1" stop-color="#00f"/>
</linearGradient>
<linearGradient id="b" xlink:href="#a" gradientUnits="userSpaceOnUse" x1="0" x2="40"/>
<radialGradient id="c" cx="50%" cy="50%" r="50%" fx="30%" fy="30%" spreadMethod="repeat">
<stop offset="0" stop-color="white"/><stop offset="1" stop-color="black"/>
</radialGradient>
<pattern id="d" width="4" height="4" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">
<rect width="2" height="2" fill="url(#c)"/>
</pattern>
<pattern id="e" href="#d" viewBox="0 0 8 8" width="0.25" height="0.5" preserveAspectRatio="xMidYMid slice"/>
</defs>
<rect width="20" height="10" fill="url(#a)"/>
<rect x="20" width="20" height="10" fill="url(#b)" stroke="url(#c) red"/>
<rect y="10" width="20" height="10" fill="url(#d)"/>
<rect x="20" y="10" width="20" height="10" fill="url(#e)"/>
</svg>)svg";

// A clip path that is itself clipped, bounding-box and user-space units, an alpha mask, a
// luminance mask with bounding-box content units, group opacity, and a blend mode set in a style
// attribute.
const char* const kClipsAndMasks = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<defs>
<clipPath id="clip" clipPathUnits="objectBoundingBox"><circle cx="0.5" cy="0.5" r="0.4"/></clipPath>
<clipPath id="clip2" clip-path="url(#clip)"><rect x="0" y="0" width="12" height="24" clip-rule="evenodd"/></clipPath>
<mask id="mask" maskUnits="userSpaceOnUse" x="0" y="0" width="24" height="24" mask-type="alpha">
<rect width="24" height="24" fill="white" opacity="0.5"/><circle cx="12" cy="12" r="6" fill="black"/>
</mask>
<mask id="luminance" maskContentUnits="objectBoundingBox"><rect width="1" height="0.5" fill="#888"/></mask>
</defs>
<g clip-path="url(#clip2)" opacity="0.8"><rect width="24" height="24" fill="teal"/></g>
<rect width="24" height="24" fill="purple" mask="url(#mask)"/>
<rect x="4" y="4" width="16" height="16" fill="gold" mask="url(#luminance)" style="mix-blend-mode: multiply"/>
</svg>)svg";

// Three filter chains: a drop shadow built from primitives joined by named results, a chain on
// implicit previous results through noise, transfer functions, compositing, morphology,
// convolution, lighting and blending, and one of flood, tile, drop shadow, specular lighting and
// displacement. The last rect also lists CSS filter functions after the url.
const char* const kFilters = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">
<defs>
<filter id="f" x="-20%" y="-20%" width="140%" height="140%" color-interpolation-filters="sRGB">
<feGaussianBlur in="SourceAlpha" stdDeviation="2" result="blur"/>
<feOffset in="blur" dx="2" dy="3" result="shadow"/>
<feColorMatrix in="shadow" type="matrix" values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0 0 0 0.5 0" result="soft"/>
<feMerge><feMergeNode in="soft"/><feMergeNode in="SourceGraphic"/></feMerge>
</filter>
<filter id="g" filterUnits="userSpaceOnUse" x="0" y="0" width="48" height="48">
<feTurbulence baseFrequency="0.1" numOctaves="2" seed="3" type="fractalNoise"/>
<feComponentTransfer><feFuncA type="table" tableValues="0 1 0"/><feFuncR type="gamma" exponent="2"/></feComponentTransfer>
<feComposite in2="SourceGraphic" operator="in"/>
<feMorphology radius="1" operator="dilate"/>
<feConvolveMatrix order="3" kernelMatrix="0 1 0 1 -4 1 0 1 0"/>
<feDiffuseLighting surfaceScale="2"><feDistantLight azimuth="45" elevation="30"/></feDiffuseLighting>
<feBlend in2="SourceGraphic" mode="screen"/>
</filter>
<filter id="h"><feFlood flood-color="red" flood-opacity="0.5"/><feTile/><feDropShadow dx="1" dy="1"/>
<feSpecularLighting specularExponent="8"><fePointLight x="10" y="10" z="20"/></feSpecularLighting>
<feDisplacementMap in="SourceGraphic" scale="4" xChannelSelector="R"/></filter>
</defs>
<rect x="8" y="8" width="24" height="24" fill="#c00" filter="url(#f)"/>
<circle cx="30" cy="30" r="14" fill="blue" filter="url(#g)"/>
<rect x="2" y="30" width="10" height="10" filter="url(#h) blur(1px) drop-shadow(1px 1px 1px black)"/>
</svg>)svg";

// References that resolve, one naming an absent id, and a group whose use refers to the group
// itself. Also a symbol with its own viewBox, markers at every vertex, a nested svg with visible
// overflow, a switch whose children both carry conditions, and a link.
const char* const kReferences = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="30" height="30">
<defs>
<symbol id="s" viewBox="0 0 10 10" preserveAspectRatio="xMinYMax meet"><path id="p" d="M0 0 L10 5 L0 10 z"/></symbol>
<marker id="m" markerWidth="4" markerHeight="4" refX="2" refY="2" orient="auto-start-reverse"><circle cx="2" cy="2" r="2"/></marker>
<g id="loop"><use xlink:href="#loop"/></g>
</defs>
<use href="#s" x="2" y="2" width="10" height="10" fill="green"/>
<use xlink:href="#p" transform="translate(15 15) scale(1.2)" stroke="black"/>
<use href="#missing"/>
<path d="M2 28 L10 20 L18 28" fill="none" stroke="gray" marker-start="url(#m)" marker-mid="url(#m)" marker-end="url(#m)"/>
<svg x="20" y="0" width="10" height="10" viewBox="0 0 1 1" overflow="visible"><rect width="1" height="1" fill="pink"/></svg>
<switch><rect systemLanguage="xx" width="5" height="5"/><rect requiredExtensions="" width="3" height="3"/></switch>
<a href="#p"><rect x="25" y="25" width="4" height="4"/></a>
</svg>)svg";

// Text with a nested tspan that is shifted and restyled, end anchoring with right-to-left
// direction and preserved spaces, and non-ASCII character references under a forced text length.
const char* const kText = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="24" font-family="sans-serif">
<text x="2" y="12" font-size="10" font-weight="bold" letter-spacing="1" text-decoration="underline">Ico<tspan dy="2" fill="red" font-style="italic">n</tspan></text>
<text x="62" y="22" font-size="8" text-anchor="end" direction="rtl" writing-mode="lr-tb" xml:space="preserve">  a  b </text>
<text x="2" y="22" font-size="6" font-family="serif" baseline-shift="super" textLength="30" lengthAdjust="spacingAndGlyphs">&#x263A; &#xE9;t&#xE9;</text>
</svg>)svg";

// A CDATA style sheet with an @import of an absent file and many selector kinds (class, id, :not,
// child, sibling, attribute, :first-child, :nth-child). It also uses !important, calc, a custom
// property with a fallback, and colours in rgb percentages and hsl.
const char* const kStyleSheet = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
<style type="text/css"><![CDATA[
@import url(other.css);
rect { fill: #abc; stroke: currentColor; color: rgb(10%, 20%, 30%) }
.dark, #second:not(.dark) > circle { fill: hsl(120, 50%, 25%) !important; }
g rect:first-child { stroke-width: calc(1px + 0.5px); }
[data-x="1"] + rect ~ circle { opacity: .5; visibility: hidden; }
circle:nth-child(2n+1) { display: inline; paint-order: stroke markers fill; }
]]></style>
<g id="second"><rect class="dark" width="8" height="8" data-x="1" style="fill: var(--c, blue)"/><rect x="8" width="8" height="8"/>
<circle cx="8" cy="12" r="3" fill="red"/></g>
</svg>)svg";

// An XML declaration, a comment, and a DOCTYPE with an external identifier and an internal subset
// whose entities nest: shifted expands square, which expands colour, and both are used in the
// body. A style-sheet processing instruction and foreign-namespace metadata follow.
const char* const kPrologAndEntities = R"svg(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!-- an icon drawn in an editor -->
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd" [
<!ENTITY colour "#4e9a06">
<!ENTITY square "<rect width='6' height='6' fill='&colour;'/>">
<!ENTITY shifted "<g transform='translate(6 6)'>&square;</g>">
]>
<?xml-stylesheet type="text/css" href="style.css"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" version="1.1" width="12" height="12" inkscape:version="1.0">
<title>Squares</title><desc>two &amp; more</desc>
<metadata><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"/></metadata>
&square;&shifted;
</svg>)svg";

// Absolute units (mm, in, pt, cm, pc), font-relative units (em, ex) and percentages, a general
// matrix combined with a skew, and a non-scaling stroke under rotation.
const char* const kUnitsAndTransforms = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="0.25in">
<g transform="matrix(1 0 0.2 1 0 0) skewY(5)"><rect x="1pt" y="0.1cm" width="2em" height="50%" font-size="4pt" fill="navy"/></g>
<rect x="50%" width="3ex" height="1pc" fill="none" stroke="black" stroke-width="0.5mm" vector-effect="non-scaling-stroke" transform="rotate(-5)"/>
</svg>)svg";

// Unusual sizes and proportions, and ways a size is missing or broken.
const char* const kSizes[] = {
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-5 -5 20 10"><circle r="5"/></svg>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="3"><rect width="12" height="3"/></svg>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="100%" viewBox="0 0 1 300" preserveAspectRatio="none"><rect width="1" height="300" fill="red"/></svg>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="0.001" height="5000"/>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg"><rect width="10" height="10"/></svg>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="-4" height="4" viewBox="0 0 0 4"/>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect x="3" y="2" width="1" height="3" fill="#fff"/></svg>)svg",
};

// Broken on purpose: the reader must say why in one line.
const char* const kBroken[] = {
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"></svg>)svg",
    R"svg(<svg width="4" height="4"><rect width="4" height="4"/></svg>)svg",
    R"svg(<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml"/>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><path d="M 1 1 L 2 x"/><rect fill="url(#"/></svg>)svg",
};

// The only document put together at run time: the PNG data URL is spliced into the first image's
// href. The other images use an inline SVG data URL with percent-encoded markup, a relative file
// name, a name that climbs to the parent directory, and an feImage naming a remote address.
Bytes EmbeddedPictures()
{
    return BytesOf(R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="12" height="8">
<image width="6" height="4" preserveAspectRatio="none" style="image-rendering: pixelated" xlink:href=")svg" +
                   DataPng() + R"svg("/>
<image x="6" width="6" height="4" href="data:image/svg+xml;utf8,%3Csvg xmlns='http://www.w3.org/2000/svg' width='2' height='2'%3E%3Crect width='1' height='1'/%3E%3C/svg%3E"/>
<image y="4" width="6" height="4" href="picture.png"/>
<image x="6" y="4" width="6" height="4" href="../picture.png"/>
<filter id="fetched"><feImage href="http://localhost/x.png"/></filter>
<rect width="12" height="8" filter="url(#fetched)"/>
</svg>)svg");
}

} // namespace

// The order is fixed (themed documents, size cases, broken documents, the embedded-picture
// document, then the gzip seeds), so each seed keeps its position on every call.
std::vector<Bytes> SvgSeeds()
{
    std::vector<Bytes> seeds;
    for (const char* document : {kShapes, kPaintServers, kClipsAndMasks, kFilters, kReferences, kText, kStyleSheet,
                                 kPrologAndEntities, kUnitsAndTransforms}) {
        seeds.push_back(BytesOf(document));
    }
    for (const char* document : kSizes) {
        seeds.push_back(BytesOf(document));
    }
    for (const char* document : kBroken) {
        seeds.push_back(BytesOf(document));
    }
    seeds.push_back(EmbeddedPictures());
    // The same document gzipped once and twice; in the second form the gzip stream's content is
    // itself gzip data.
    seeds.push_back(Gzipped(BytesOf(kShapes)));
    seeds.push_back(Gzipped(Gzipped(BytesOf(kShapes))));
    Bytes cutShort = Gzipped(BytesOf(kPaintServers));
    // Halving the length drops the gzip trailer and part of the compressed data, so the stream
    // stops before its end.
    cutShort.resize(cutShort.size() / 2);
    seeds.push_back(cutShort);
    return seeds;
}

} // namespace fuzzseeds
