#include "picture/raster_bitmap.h"

#include "platform/dib_layout.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace picture {

using namespace platform;

namespace {

constexpr std::int64_t kMaxBlock = std::numeric_limits<std::int32_t>::max();

// The two 16-bit layouts are one format as far as the pixel bits go.
TRasterFormat Canonical(TRasterFormat format) { return format == rf16Bit565 ? rf16Bit555 : format; }

TRasterFormat Resolved(TRasterFormat format) { return BitCountOfFormat(format) == 0 ? rf16Bit565 : format; }

// A zero-filled header block for a bottom-up picture of that size and format, or none
// when a row would not fit 32 bits.
std::unique_ptr<BITMAPINFO> NewHeader(std::int32_t width, std::int32_t height, TRasterFormat format)
{
    if (RowSizeOf(width, BitCountOfFormat(format)) < 0)
        return nullptr;
    auto header = std::make_unique<BITMAPINFO>();
    BITMAPINFOHEADER& h = header->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<std::uint16_t>(BitCountOfFormat(format));
    if (format == rf16Bit565)
        SetLayout565(*header);
    return header;
}

std::uint8_t* AllocateZeroed(std::int64_t size)
{
    return static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1));
}

} // namespace

int BitCountOfFormat(TRasterFormat format)
{
    static constexpr int kBitCounts[] = {0, 1, 4, 8, 16, 16, 24, 32, 0};
    return format <= rfOther ? kBitCounts[format] : 0;
}

TRasterFormat FormatOfBitCount(int bitCount)
{
    switch (bitCount) {
    case 1:
        return rf1Bit;
    case 4:
        return rf4Bit;
    case 8:
        return rf8Bit;
    case 16:
        return rf16Bit555;
    case 24:
        return rf24Bit;
    case 32:
        return rf32Bit;
    default:
        return rfOther;
    }
}

std::unique_ptr<TRasterBitmap> TRasterBitmap::CreateDeviceBitmap(std::int32_t width, std::int32_t height)
{
    auto bitmap = std::make_unique<TRasterBitmap>();
    bitmap->kind_ = bkDevice;
    if (width > 0 && height > 0) {
        const ScreenDc screen;
        bitmap->handle_ = CreateCompatibleBitmap(screen, width, height);
        if (bitmap->handle_) {
            bitmap->width_ = width;
            bitmap->height_ = height;
        }
    }
    return bitmap;
}

std::unique_ptr<TRasterBitmap> TRasterBitmap::CreateIndependentBitmap(std::int32_t width, std::int32_t height,
                                                                      TRasterFormat format)
{
    auto bitmap = std::make_unique<TRasterBitmap>();
    bitmap->kind_ = bkIndependent;
    if (width <= 0 || height <= 0)
        return bitmap;
    bitmap->targetFormat_ = Resolved(format);
    bitmap->header_ = NewHeader(width, height, bitmap->targetFormat_);
    if (!bitmap->header_)
        return bitmap;
    const std::int64_t size = std::int64_t{bitmap->ScanLineSize()} * height;
    if (size > kMaxBlock || !(bitmap->ownedBits_ = OwnedBits(AllocateZeroed(size)))) {
        bitmap->Clear();
        bitmap->diagnostic_ = "No memory";
        return bitmap;
    }
    bitmap->bits_ = bitmap->ownedBits_.get();
    bitmap->bitsSize_ = static_cast<std::int32_t>(size);
    bitmap->width_ = width;
    bitmap->height_ = height;
    return bitmap;
}

TRasterBitmap::~TRasterBitmap() { Clear(); }

void TRasterBitmap::RunDetachAction()
{
    if (canvas_ && canvasSavedObject_) {
        SelectObject(canvas_->Handle(), canvasSavedObject_);
        canvasSavedObject_ = {};
    }
}

void TRasterBitmap::DestroyCanvas()
{
    RunDetachAction();
    canvas_.reset();
}

void TRasterBitmap::ReleaseStorage()
{
    RunDetachAction();
    if (handle_)
        DeleteObject(handle_);
    handle_ = {};
    ownedBits_.reset();
    bits_ = nullptr;
    bitsSize_ = 0;
    header_.reset();
    rowSize_ = 0;
    bitsInSection_ = false;
}

void TRasterBitmap::Clear()
{
    DestroyCanvas();
    ReleaseStorage();
    width_ = 0;
    height_ = 0;
    diagnostic_.clear();
}

bool TRasterBitmap::Assign(const TRasterBitmap* source)
{
    Clear();
    if (source == nullptr || source->IsEmpty())
        return false;
    width_ = source->width_;
    height_ = source->height_;
    kind_ = source->kind_;
    if (kind_ == bkDevice) {
        handle_ = CopyImage(source->handle_, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
        if (!handle_) {
            Clear();
            return false;
        }
        return true;
    }
    if (!source->header_ || !source->bits_ || !(ownedBits_ = OwnedBits(AllocateZeroed(source->bitsSize_)))) {
        Clear();
        return false;
    }
    header_ = std::make_unique<BITMAPINFO>(*source->header_);
    bits_ = ownedBits_.get();
    bitsSize_ = source->bitsSize_;
    std::memcpy(bits_, source->bits_, static_cast<std::size_t>(bitsSize_));
    return true;
}

void TRasterBitmap::AdoptHandle(HBITMAP handle)
{
    Clear();
    BITMAP description{};
    if (!handle || !GetObject(handle, &description))
        return;
    width_ = description.bmWidth;
    height_ = description.bmHeight;
    handle_ = handle;
    kind_ = bkDevice;
}

HBITMAP TRasterBitmap::GetHandle()
{
    if (IsEmpty())
        return {};
    if (handle_)
        return handle_;
    if (bits_ == nullptr || !header_)
        return {};
    void* sectionBits = nullptr;
    HBITMAP section;
    {
        const ScreenDc screen;
        section = CreateDIBSection(screen, header_.get(), DIB_RGB_COLORS, &sectionBits);
    }
    if (!section) {
        const std::uint32_t code = GetLastError();
        diagnostic_ = "Can not create DIB section, error: " + std::to_string(code) + ", " + FormatSystemMessage(code);
        return {};
    }
    BITMAP description{};
    GetObject(section, &description);
    const std::int64_t sectionSize = std::int64_t{description.bmWidthBytes} * description.bmHeight;
    std::memcpy(sectionBits, bits_, static_cast<std::size_t>(std::min<std::int64_t>(bitsSize_, sectionSize)));
    ownedBits_.reset();
    bits_ = static_cast<std::uint8_t*>(sectionBits);
    bitsInSection_ = true;
    handle_ = section;
    return handle_;
}

HBITMAP TRasterBitmap::DetachHandle()
{
    SetKind(bkIndependent);
    const HBITMAP handle = GetHandle();
    if (!handle)
        return {};
    RunDetachAction();
    if (bitsInSection_) {
        OwnedBits copy(AllocateZeroed(bitsSize_));
        if (!copy)
            return {};
        std::memcpy(copy.get(), bits_, static_cast<std::size_t>(bitsSize_));
        ownedBits_ = std::move(copy);
        bits_ = ownedBits_.get();
    }
    bitsInSection_ = false;
    handle_ = {};
    return handle;
}

void TRasterBitmap::ReleaseDeviceResources()
{
    DestroyCanvas();
    if (handle_) {
        if (const HBITMAP handle = DetachHandle())
            DeleteObject(handle);
    }
}

TCanvas* TRasterBitmap::GetCanvas()
{
    if (IsEmpty())
        return nullptr;
    const HBITMAP handle = GetHandle();
    if (!handle)
        return nullptr;
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>();
        canvas_->SetHandle(CreateCompatibleDC({}));
        canvas_->SetBrushColor(backgroundColor_);
    }
    if (!canvas_->Handle())
        canvas_->SetHandle(CreateCompatibleDC({}));
    if (!canvasSavedObject_)
        canvasSavedObject_ = SelectObject(canvas_->Handle(), handle);
    return canvas_.get();
}

COLORREF TRasterBitmap::ReadPixel(int x, int y)
{
    TCanvas* canvas = GetCanvas();
    return canvas != nullptr ? GetPixel(canvas->Handle(), x, y) : CLR_INVALID;
}

void TRasterBitmap::WritePixel(int x, int y, COLORREF color)
{
    if (TCanvas* canvas = GetCanvas())
        SetPixel(canvas->Handle(), x, y, ResolveColor(color));
}

void TRasterBitmap::Draw(HDC dc, int x, int y)
{
    if (IsEmpty())
        return;
    const auto blitHandle = [&] {
        BITMAP description{};
        const int height = GetObject(handle_, &description) ? description.bmHeight : height_;
        RunDetachAction();
        const MemoryDc memory;
        const Selection selection(memory, handle_);
        BitBlt(dc, x, y, width_, height, memory, 0, 0, SRCCOPY);
    };
    if (handle_) {
        blitHandle();
    } else if (header_) {
        const int height = std::abs(header_->bmiHeader.biHeight);
        if (StretchDIBits(dc, x, y, width_, height, 0, 0, width_, height, bits_, header_.get(), DIB_RGB_COLORS,
                          SRCCOPY) == 0 &&
            GetHandle())
            blitHandle();
    }
}

void TRasterBitmap::StretchDraw(HDC dc, const RECT& rect)
{
    if (IsEmpty())
        return;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const auto blitHandle = [&] {
        RunDetachAction();
        const MemoryDc memory;
        const Selection selection(memory, handle_);
        StretchBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, width_, height_, SRCCOPY);
    };
    if (handle_) {
        blitHandle();
    } else if (header_) {
        if (StretchDIBits(dc, rect.left, rect.top, width, height, 0, 0, width_, height_, bits_, header_.get(),
                          DIB_RGB_COLORS, SRCCOPY) <= 0 &&
            GetHandle())
            blitHandle();
    }
}

void TRasterBitmap::SetWidth(std::int32_t width)
{
    width = std::max(width, 0);
    if (width != width_) {
        width_ = width;
        Reformat();
    }
}

void TRasterBitmap::SetHeight(std::int32_t height)
{
    height = std::max(height, 0);
    if (height != height_) {
        SetKind(bkDevice);
        height_ = height;
        Reformat();
    }
}

void TRasterBitmap::SetKind(TBitmapKind kind)
{
    if (kind != kind_) {
        kind_ = kind;
        Reformat();
    }
}

TRasterFormat TRasterBitmap::GetPixelFormat() const
{
    if (kind_ == bkDevice || bits_ == nullptr || !header_)
        return rfDevice;
    const TRasterFormat format = FormatOfBitCount(header_->bmiHeader.biBitCount);
    if (format == rf16Bit555 && header_->bmiHeader.biCompression == BI_BITFIELDS)
        return rf16Bit565;
    return format;
}

void TRasterBitmap::SetPixelFormat(TRasterFormat format)
{
    if (IsEmpty() || GetPixelFormat() == format)
        return;
    if (format == rfDevice) {
        SetKind(bkDevice);
        return;
    }
    targetFormat_ = format;
    SetKind(bkIndependent);
    if (header_ && Canonical(FormatOfBitCount(header_->bmiHeader.biBitCount)) != Canonical(format))
        Reformat();
}

void TRasterBitmap::Reformat()
{
    if (IsEmpty())
        return;
    RunDetachAction();
    rowSize_ = 0;

    std::int32_t oldHeight = height_;
    BITMAP description{};
    if (bits_ != nullptr && header_)
        oldHeight = std::abs(header_->bmiHeader.biHeight);
    else if (handle_ && GetObject(handle_, &description))
        oldHeight = description.bmHeight;

    const MemoryDc memory;
    if (kind_ == bkDevice) {
        HBITMAP fresh;
        {
            const ScreenDc screen;
            fresh = CreateCompatibleBitmap(screen, width_, height_);
        }
        if (!fresh) {
            Clear();
            diagnostic_ = "No memory";
            return;
        }
        {
            Selection selection(memory, fresh);
            const SolidBrush brush(ResolveColor(backgroundColor_));
            const RECT all{0, 0, width_, height_};
            FillRect(memory, &all, brush);
            if (bits_ != nullptr) {
                selection.Restore();
                SetDIBits(memory, fresh, 0, static_cast<unsigned>(height_), bits_, header_.get(), DIB_RGB_COLORS);
            } else {
                Draw(memory, 0, 0);
            }
        }
        ReleaseStorage();
        handle_ = fresh;
        return;
    }

    const TRasterFormat format = Resolved(targetFormat_);
    const std::int64_t rowSize = RowSizeOf(width_, BitCountOfFormat(format));
    const std::int64_t size = rowSize * height_;
    if (rowSize < 0 || size > kMaxBlock) {
        Clear();
        diagnostic_ = "Bitmap size does not fit in 32 bits";
        return;
    }
    auto fresh = NewHeader(width_, height_, format);

    // Zero-filled so that rows and columns the copy does not reach are black, not stale memory.
    OwnedBits block(AllocateZeroed(size));
    const unsigned lines = static_cast<unsigned>(std::min(height_, oldHeight));
    const HBITMAP source = GetHandle();
    const bool copied =
        block && source && GetDIBits(memory, source, 0, lines, block.get(), fresh.get(), DIB_RGB_COLORS) ==
                               static_cast<int>(lines);
    HBITMAP section{};
    void* sectionBits = nullptr;
    if (!copied) {
        block.reset();
        section = CreateDIBSection(memory, fresh.get(), DIB_RGB_COLORS, &sectionBits);
        if (section) {
            const Selection selection(memory, section);
            Draw(memory, 0, 0);
        }
    }
    ReleaseStorage();
    if (!block && !section) {
        Clear();
        diagnostic_ = "No memory";
        return;
    }
    header_ = std::move(fresh);
    bitsSize_ = static_cast<std::int32_t>(size);
    if (block) {
        ownedBits_ = std::move(block);
        bits_ = ownedBits_.get();
    } else {
        bits_ = static_cast<std::uint8_t*>(sectionBits);
        handle_ = section;
        bitsInSection_ = true;
    }
}

std::uint8_t* TRasterBitmap::ScanLine(int y)
{
    if (!header_ || bits_ == nullptr)
        return nullptr;
    const std::int32_t height = header_->bmiHeader.biHeight;
    const std::int64_t rows = std::abs(std::int64_t{height});
    if (y < 0 || y >= rows)
        return nullptr;
    const std::int64_t row = height >= 0 ? height - 1 - y : y;
    return bits_ + row * ScanLineSize();
}

std::int32_t TRasterBitmap::ScanLineSize()
{
    if (!header_)
        return 0;
    if (rowSize_ == 0)
        rowSize_ = static_cast<std::int32_t>(
            std::max<std::int64_t>(0, RowSizeOf(header_->bmiHeader.biWidth, header_->bmiHeader.biBitCount)));
    return rowSize_;
}

int TRasterBitmap::PaletteEntryCount() const
{
    if (IsEmpty())
        return 0;
    switch (GetPixelFormat()) {
    case rf1Bit:
        return 2;
    case rf4Bit:
        return 16;
    case rf8Bit:
        return 256;
    default:
        return 0;
    }
}

void TRasterBitmap::SetPaletteEntry(int slot, std::uint32_t value)
{
    if (bits_ == nullptr || slot < 0 || slot > 255)
        return;
    ReleaseDeviceResources();
    if (!header_)
        return;
    const std::uint32_t color = ResolveColor(value);
    std::memcpy(&header_->bmiColors[slot], &color, sizeof color);
}

} // namespace picture
