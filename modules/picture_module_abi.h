#pragma once
// The boundary between the converter and a picture module (qvtarvel-webp.so,
// qvtarvel-gif.so, qvtarvel-tiff.so): each decodes one format through the
// library made for it, which only the module links. Plain C types on both
// sides, looked up through one symbol; a change to the table below is a new
// kPictureModuleAbi.

#include <cstddef>

extern "C" {

// An open picture, the module's own.
struct QvPicture;

// Where the module writes a line for the converter: one NUL-terminated text,
// cut to fit `capacity`.
struct QvText {
    char* text;
    std::size_t capacity;
};

// What decode gives back.
enum QvDecoded {
    kQvFailed = 0,   // nothing usable; the note says why
    kQvWhole = 1,    // every pixel decoded
    kQvCutShort = 2, // the data ended early; the note says what is missing ("12 of 480 rows missing")
};

// What the file says of how its picture is seen. The bytes belong to the
// open picture and stay until it is closed.
struct QvPictureFacts {
    const unsigned char* iccProfile; // the embedded ICC profile; null when it has none
    std::size_t iccProfileSize;
    const unsigned char* exif;       // an EXIF block (TIFF-structured) for the converter to read; null when none
    std::size_t exifSize;
    int orientation;                 // the orientation, 1 to 8, where the format stores it itself; 0 when not
};

struct QvPictureModuleFunctions {
    // kPictureModuleAbi of the module's build.
    int abi;
    // 1 when decode scales: it takes any size up to the picture's own and
    // decodes to it directly; 0 when it takes the picture's own size only.
    int scales;
    // Opens the file at `path` and reads as far as the size of the picture
    // it shows (an animation's first frame, a TIFF's first page). Null, with
    // the reason, when it cannot, or when the picture has more than 2^27 pixels.
    QvPicture* (*open)(const char* path, int* width, int* height, QvText reason);
    // Decodes the picture into `rgba`: `width` x `height` pixels of 8-bit red,
    // green, blue and alpha (not premultiplied), rows as the file stores
    // them, top first, 4 * width bytes a row, which the caller has filled with
    // zeros. Rows a cut-short file lacks stay as the module leaves them.
    int (*decode)(QvPicture* picture, int width, int height, unsigned char* rgba, QvText note);
    void (*close)(QvPicture* picture);
    // The open picture's facts; null for a format that carries none.
    void (*facts)(QvPicture* picture, QvPictureFacts* facts);
};

// The one symbol the converter looks up: the module's functions.
const QvPictureModuleFunctions* qvtarvel_picture_module(void);
}

inline constexpr int kPictureModuleAbi = 2;
inline constexpr char kPictureModuleEntry[] = "qvtarvel_picture_module";
