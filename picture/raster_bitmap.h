#pragma once
// TRasterBitmap: the one in-memory picture type. Its pixels live in plain
// memory laid out device-independently (header block plus rows), in a
// device-independent section, or in a device-dependent bitmap, and move
// between these places on demand.

#include "picture/raster_storage.h"
#include "platform/canvas.h"
#include "platform/gdi_types.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace platform {
class TStream;
}

namespace picture {

enum TBitmapKind : std::uint8_t { bkIndependent = 0, bkDevice = 1 };

enum TRasterFormat : std::uint8_t {
    rfDevice = 0,
    rf1Bit = 1,
    rf4Bit = 2,
    rf8Bit = 3,
    rf16Bit555 = 4,
    rf16Bit565 = 5,
    rf24Bit = 6,
    rf32Bit = 7,
    rfOther = 8,
};

int BitCountOfFormat(TRasterFormat format);
// 1, 4, 8, 16, 24, 32 give their format (16 counts as 5-5-5); any other count rfOther.
TRasterFormat FormatOfBitCount(int bitCount);
class TRasterBitmap {
public:
    static std::unique_ptr<TRasterBitmap> CreateDeviceBitmap(std::int32_t width, std::int32_t height);
    static std::unique_ptr<TRasterBitmap> CreateIndependentBitmap(std::int32_t width, std::int32_t height,
                                                                  TRasterFormat format);

    TRasterBitmap() = default;
    TRasterBitmap(const TRasterBitmap&) = delete;
    TRasterBitmap& operator=(const TRasterBitmap&) = delete;
    ~TRasterBitmap();

    void Clear();
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    // BMP reading: success leaves a non-empty bitmap, failure a cleared one with
    // the stream back where it started and the reason in Diagnostic().
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(platform::TStream& stream);

    bool Assign(const TRasterBitmap* source);
    void AdoptHandle(platform::HBITMAP handle);
    platform::HBITMAP GetHandle();
    platform::HBITMAP DetachHandle();
    void ReleaseDeviceResources();
    platform::TCanvas* GetCanvas();

    platform::COLORREF ReadPixel(int x, int y);
    void WritePixel(int x, int y, platform::COLORREF color);
    void Draw(platform::HDC dc, int x, int y);
    void StretchDraw(platform::HDC dc, const platform::RECT& rect);
    // Replaces the pixels by a device monochrome mask of the same size: 1 where the
    // pixel equals `color` (system colours resolved), 0 elsewhere. An empty bitmap stays as it is.
    void ConvertToMask(platform::COLORREF color);
    platform::RECT BoundsRect() const { return {0, 0, width_, height_}; }

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    void SetWidth(std::int32_t width);
    void SetHeight(std::int32_t height);
    TBitmapKind Kind() const { return kind_; }
    void SetKind(TBitmapKind kind);
    TRasterFormat GetPixelFormat() const;
    void SetPixelFormat(TRasterFormat format);

    std::uint8_t* ScanLine(int y);
    std::int32_t ScanLineSize();
    int PaletteEntryCount() const;
    void SetPaletteEntry(int slot, std::uint32_t value);

    // The storage, for readers and writers that work on the rows directly.
    const platform::BITMAPINFO* Header() const { return storage::HeaderOf(storage_); }
    platform::BITMAPINFO* Header() { return storage::HeaderOf(storage_); }
    // Pixels shared with a copy are made this bitmap's own before they are
    // handed out for writing, as ScanLine does; the address may change then.
    std::uint8_t* Bits();
    const std::uint8_t* Bits() const { return storage::BitsOf(storage_); }
    std::int32_t BitsSize() const { return storage::SizeOf(storage_); }
    bool BitsInSection() const { return std::holds_alternative<storage::InSection>(storage_); }
    platform::HBITMAP Handle() const { return storage::HandleOf(storage_); }
    TRasterFormat TargetFormat() const { return targetFormat_; }
    platform::COLORREF BackgroundColor() const { return backgroundColor_; }

    // Why the last load or section creation failed; empty when nothing failed.
    const std::string& Diagnostic() const { return diagnostic_; }
    // After a load whose pixel data ended early, what is missing (the rows
    // after those read stay as they were made); empty after a whole one.
    const std::string& CutShort() const { return cutShort_; }

private:
    // The pixels for reading, shared or not.
    const std::uint8_t* ReadBits() const { return storage::BitsOf(storage_); }
    void Reformat();
    void ReformatToDevice();
    void ReformatToIndependent();
    void RunDetachAction();
    void DestroyCanvas();
    // Releases handle, pixels and header, keeping width and height.
    void ReleaseStorage();
    // Puts `state` in place of the current storage, which is released first.
    void ReplaceStorage(storage::State state);
    bool ReadBmp(platform::TStream& stream);

    std::int32_t height_ = 0;
    std::int32_t width_ = 0;
    std::unique_ptr<platform::TCanvas> canvas_;
    std::int32_t rowSize_ = 0;
    platform::COLORREF backgroundColor_ = 0;
    platform::HGDIOBJ canvasSavedObject_{};
    TBitmapKind kind_ = bkIndependent;
    TRasterFormat targetFormat_ = rfDevice;
    storage::State storage_;
    std::string diagnostic_;
    std::string cutShort_;
};

} // namespace picture
