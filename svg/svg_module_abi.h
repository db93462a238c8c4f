#pragma once
// The boundary between the converter and its SVG module, qvtarvel-svg.so,
// which alone links librsvg (and cairo, GLib and the fifty-odd libraries that
// come with them): the converter loads it with dlopen the first time it reads
// an SVG, so that every other picture starts without them. Plain C types on
// both sides, looked up through one symbol; a change to the table below is a
// new kSvgModuleAbi.

#include <cstddef>

extern "C" {

// A parsed document, the module's own.
struct QvSvgDocument;

// Where a function that fails writes why: one NUL-terminated text, cut to fit `capacity`.
struct QvSvgReason {
    char* text;
    std::size_t capacity;
};

struct QvSvgModuleFunctions {
    // kSvgModuleAbi of the module's build.
    int abi;
    // Parses an uncompressed SVG document of `size` bytes, whose relative
    // references resolve against `baseFile` (and outside its folder, or on
    // the network, load nothing). Null, with the reason, when it cannot.
    QvSvgDocument* (*open)(const unsigned char* bytes, std::size_t size, const char* baseFile, QvSvgReason reason);
    // The document's size in CSS pixels at 96 per inch: its width and height
    // when both are absolute lengths, else its viewBox's. 0 when it has no
    // positive size either way, 1 otherwise.
    int (*size)(QvSvgDocument* document, double* width, double* height);
    // Draws the whole document into the viewport (x, y, width, height) over a
    // cairo ARGB32 image (premultiplied alpha, one native-endian 32-bit word a
    // pixel) of `columns` x `rows` pixels, `stride` bytes a row. 1 when drawn;
    // 0 with the reason when not.
    int (*render)(QvSvgDocument* document, unsigned char* pixels, int columns, int rows, int stride, double x,
                  double y, double width, double height, QvSvgReason reason);
    void (*close)(QvSvgDocument* document);
};

// The one symbol the converter looks up: the module's functions.
const QvSvgModuleFunctions* qvtarvel_svg_module(void);
}

inline constexpr int kSvgModuleAbi = 1;
inline constexpr char kSvgModuleEntry[] = "qvtarvel_svg_module";
