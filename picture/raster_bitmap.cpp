/*
 * Holds one picture whose pixels live in plain memory (a header block plus rows), in a
 * device-independent section, or in a device-dependent bitmap, and moves them between these on
 * demand. GetHandle turns plain memory into a section over the same pixels, and DetachHandle turns
 * a section back into memory that shares them. Reformat rebuilds the storage whenever the kind,
 * size or pixel format changes. A canvas, once made, keeps the current handle selected into its DC
 * until RunDetachAction puts back what it displaced, so every step that replaces, draws from or
 * hands out the handle calls it first. Failures leave a reason in diagnostic_ and usually a
 * cleared bitmap.
 */
#include "picture/raster_bitmap.h"

#include "platform/dib_layout.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"
#include "platform/shared_pixels.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace picture {

using namespace platform;

namespace {

// Largest pixel block accepted, since block sizes are kept in a 32-bit field.
constexpr std::int64_t kMaxBlock = std::numeric_limits<std::int32_t>::max();

// The two 16-bit layouts are one format as far as the pixel bits go.
TRasterFormat Canonical(TRasterFormat format) { return format == rf16Bit565 ? rf16Bit555 : format; }

// Formats with no bit count (rfDevice and rfOther) fall back to 16-bit 5-6-5, so a request for
// rfDevice on an independent bitmap gives 16 bits per pixel.
TRasterFormat Resolved(TRasterFormat format) { return BitCountOfFormat(format) == 0 ? rf16Bit565 : format; }

// A zero-filled header block for a bottom-up picture of that size and format, or none
// when a row would not fit 32 bits.
std::unique_ptr<BITMAPINFO> NewHeader(std::int32_t width, std::int32_t height, TRasterFormat format)
{
    // A negative row size from RowSizeOf is taken to mean the row overflowed.
    if (RowSizeOf(width, BitCountOfFormat(format)) < 0)
        return nullptr;
    auto header = std::make_unique<BITMAPINFO>();
    header->bmiHeader = DibHeader(width, height, BitCountOfFormat(format));
    if (format == rf16Bit565)
        SetLayout565(*header);
    return header;
}

TPixelBlock AllocateZeroed(std::int64_t size) { return TPixelBlock::Allocate(static_cast<std::size_t>(size)); }

// The pixels of an independent bitmap, shared: memory pixels as they are, a section's through the raster layer.
TPixelBlock SharedPixelsOf(const storage::State& state)
{
    if (const auto* memory = std::get_if<storage::InMemory>(&state))
        return memory->bits.Share();
    if (const auto* section = std::get_if<storage::InSection>(&state))
        return ShareSectionPixels(section->section.Get());
    // Device and empty storage give an empty block, which Assign treats as a failure.
    return {};
}

} // namespace

int BitCountOfFormat(TRasterFormat format)
{
    // Indexed by the enum value: rfDevice 0, rf1Bit 1, rf4Bit 4, rf8Bit 8, both 16-bit layouts 16,
    // rf24Bit 24, rf32Bit 32, rfOther 0.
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
    // A zero or negative size, or a failed CreateCompatibleBitmap, gives an empty device bitmap
    // with no diagnostic; the loaders start from such a 0 x 0 bitmap.
    if (width > 0 && height > 0) {
        const ScreenDc screen;
        if (const HBITMAP handle = CreateCompatibleBitmap(screen, width, height)) {
            bitmap->storage_ = storage::Device{UniqueBitmap(handle)};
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
    auto header = NewHeader(width, height, bitmap->targetFormat_);
    if (!header)
        return bitmap;
    // For example, a row size of 4000 bytes and a height of 600000 give 2.4e9, which is above
    // kMaxBlock, so no allocation is tried and the bitmap stays empty with "No memory".
    const std::int64_t size = RowSizeOf(width, header->bmiHeader.biBitCount) * height;
    TPixelBlock bits = size > kMaxBlock ? TPixelBlock{} : AllocateZeroed(size);
    if (!bits) {
        bitmap->diagnostic_ = "No memory";
        return bitmap;
    }
    bitmap->storage_ = storage::InMemory{std::move(header), std::move(bits), static_cast<std::int32_t>(size)};
    bitmap->width_ = width;
    bitmap->height_ = height;
    return bitmap;
}

// Clear also puts back the canvas selection before the handle is released.
TRasterBitmap::~TRasterBitmap() { Clear(); }

void TRasterBitmap::RunDetachAction()
{
    // Only a canvas that GetCanvas has selected the handle into has something saved; clearing it
    // lets the next GetCanvas select again.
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

void TRasterBitmap::ReleaseStorage() { ReplaceStorage(storage::Empty{}); }

void TRasterBitmap::ReplaceStorage(storage::State state)
{
    RunDetachAction();
    storage_ = std::move(state);
    rowSize_ = 0;
}

// Kind, target format, background colour and cutShort_ survive a Clear.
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
    // Clearing first means that every failure below leaves this bitmap empty.
    Clear();
    if (source == nullptr || source->IsEmpty())
        return false;
    width_ = source->width_;
    height_ = source->height_;
    kind_ = source->kind_;
    if (kind_ == bkDevice) {
        // A device bitmap is copied whole through CopyImage; independent ones share pixels
        // instead.
        const HBITMAP copy = CopyImage(source->Handle(), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
        if (!copy) {
            Clear();
            return false;
        }
        storage_ = storage::Device{UniqueBitmap(copy)};
        return true;
    }
    // The copy shares the source's pixels until either of them writes.
    const BITMAPINFO* header = source->Header();
    const std::int32_t size = source->BitsSize();
    TPixelBlock pixels = SharedPixelsOf(source->storage_);
    // A block smaller than the size the source reports is refused rather than read past.
    if (header == nullptr || !pixels || pixels.Size() < static_cast<std::size_t>(size)) {
        Clear();
        return false;
    }
    storage_ = storage::InMemory{std::make_unique<BITMAPINFO>(*header), std::move(pixels), size};
    return true;
}

void TRasterBitmap::AdoptHandle(HBITMAP handle)
{
    Clear();
    BITMAP description{};
    // A null handle, or one GetObject cannot describe, is not stored, so the bitmap stays empty
    // and does not take it.
    if (!handle || !GetObject(handle, &description))
        return;
    width_ = description.bmWidth;
    height_ = description.bmHeight;
    storage_ = storage::Device{UniqueBitmap(handle)};
    kind_ = bkDevice;
}

HBITMAP TRasterBitmap::GetHandle()
{
    if (IsEmpty())
        return {};
    if (const HBITMAP handle = Handle())
        return handle;
    // Only plain memory can become a section here; a state with no handle and no memory gives
    // null.
    auto* memory = std::get_if<storage::InMemory>(&storage_);
    if (memory == nullptr || !memory->bits || !memory->header)
        return {};
    // The section takes the memory pixels over; nothing is copied.
    HBITMAP section;
    {
        const ScreenDc screen;
        section = CreateDIBSectionOver(screen, memory->header.get(), memory->bits, nullptr);
    }
    // On failure the storage stays in memory and the system error text goes to diagnostic_.
    if (!section) {
        const std::uint32_t code = GetLastError();
        diagnostic_ = "Can not create DIB section, error: " + std::to_string(code) + ", " + FormatSystemMessage(code);
        return {};
    }
    storage_ = storage::InSection{std::move(memory->header), UniqueBitmap(section), memory->size};
    return section;
}

HBITMAP TRasterBitmap::DetachHandle()
{
    // Switching to independent first reformats a device bitmap into memory or a section, so the
    // handle handed out below is normally a section.
    SetKind(bkIndependent);
    const HBITMAP handle = GetHandle();
    if (!handle)
        return {};
    // The handle must leave the canvas DC before the caller owns it.
    RunDetachAction();
    auto* section = std::get_if<storage::InSection>(&storage_);
    if (section == nullptr) {
        // A device-dependent bitmap is handed over whole.
        if (auto* device = std::get_if<storage::Device>(&storage_))
            static_cast<void>(device->handle.Release());
        storage_ = storage::Empty{};
        return handle;
    }
    // The memory copy shares the section's pixels until either is written.
    TPixelBlock copy = ShareSectionPixels(handle);
    // If the pixels cannot be shared, nothing is handed out and the section stays owned here.
    if (!copy)
        return {};
    static_cast<void>(section->section.Release());
    storage_ = storage::InMemory{std::move(section->header), std::move(copy), section->size};
    return handle;
}

// Leaves the pixels in plain memory and frees the canvas DC and any GDI bitmap.
void TRasterBitmap::ReleaseDeviceResources()
{
    DestroyCanvas();
    if (Handle()) {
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
        // The DC is made once; the brush colour is set only at that point, so later changes to
        // backgroundColor_ do not reach an existing canvas.
        canvas_->SetHandle(CreateCompatibleDC({}));
        canvas_->SetBrushColor(backgroundColor_);
    }
    if (!canvas_->Handle())
        canvas_->SetHandle(CreateCompatibleDC({}));
    // The bitmap is selected once, and the object it displaced is kept for RunDetachAction to put
    // back.
    if (!canvasSavedObject_)
        canvasSavedObject_ = SelectObject(canvas_->Handle(), handle);
    return canvas_.get();
}

COLORREF TRasterBitmap::ReadPixel(int x, int y)
{
    TCanvas* canvas = GetCanvas();
    // Reading through the canvas turns a memory bitmap into a section as a side effect; empty
    // bitmaps give CLR_INVALID.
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
    const auto blitHandle = [&](HBITMAP handle) {
        BITMAP description{};
        const int height = GetObject(handle, &description) ? description.bmHeight : height_;
        // A bitmap can be selected into only one DC at a time, so it leaves the canvas before the
        // memory DC takes it.
        RunDetachAction();
        const MemoryDc memory;
        const Selection selection(memory, handle);
        BitBlt(dc, x, y, width_, height, memory, 0, 0, SRCCOPY);
    };
    if (const HBITMAP handle = Handle()) {
        blitHandle(handle);
    } else if (const BITMAPINFO* header = Header()) {
        // A negative biHeight marks a top-down picture; the row count is its absolute value.
        const int height = std::abs(header->bmiHeader.biHeight);
        if (StretchDIBits(dc, x, y, width_, height, 0, 0, width_, height, ReadBits(), header, DIB_RGB_COLORS,
                          SRCCOPY) ==
            0) {
            // When StretchDIBits draws nothing, the pixels are turned into a section and blitted
            // from its handle instead.
            if (const HBITMAP made = GetHandle())
                blitHandle(made);
        }
    }
}

void TRasterBitmap::StretchDraw(HDC dc, const RECT& rect)
{
    if (IsEmpty())
        return;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const auto blitHandle = [&](HBITMAP handle) {
        RunDetachAction();
        const MemoryDc memory;
        const Selection selection(memory, handle);
        StretchBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, width_, height_, SRCCOPY);
    };
    if (const HBITMAP handle = Handle()) {
        blitHandle(handle);
    } else if (const BITMAPINFO* header = Header()) {
        if (StretchDIBits(dc, rect.left, rect.top, width, height, 0, 0, width_, height_, ReadBits(), header,
                          DIB_RGB_COLORS, SRCCOPY) <= 0) {
            if (const HBITMAP made = GetHandle())
                blitHandle(made);
        }
    }
}

void TRasterBitmap::SetWidth(std::int32_t width)
{
    // Negative sizes clamp to 0; a size of 0 makes the bitmap empty, and Reformat then does
    // nothing.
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
        // An independent bitmap first becomes device-dependent at its old size, then is rebuilt at
        // the new height.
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
    const BITMAPINFO* header = Header();
    if (kind_ == bkDevice || ReadBits() == nullptr || header == nullptr)
        return rfDevice;
    const TRasterFormat format = FormatOfBitCount(header->bmiHeader.biBitCount);
    // For example, 16 bits with BI_BITFIELDS reports rf16Bit565 and 16 bits without it rf16Bit555.
    if (format == rf16Bit555 && header->bmiHeader.biCompression == BI_BITFIELDS)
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
    // Switching between 5-5-5 and 5-6-5 on a bitmap that is already independent only records the
    // target; the pixels are not rebuilt, because Canonical maps both to one format.
    if (const BITMAPINFO* header = Header();
        header != nullptr && Canonical(FormatOfBitCount(header->bmiHeader.biBitCount)) != Canonical(format))
        Reformat();
}

void TRasterBitmap::Reformat()
{
    if (IsEmpty())
        return;
    RunDetachAction();
    // The cached row size belongs to the old layout.
    rowSize_ = 0;
    if (kind_ == bkDevice)
        ReformatToDevice();
    else
        ReformatToIndependent();
}

// The old picture goes onto a new device-dependent bitmap filled with the
// background colour. Memory pixels go on through SetDIBits, a handle by drawing.
void TRasterBitmap::ReformatToDevice()
{
    HBITMAP fresh;
    {
        const ScreenDc screen;
        fresh = CreateCompatibleBitmap(screen, width_, height_);
    }
    // On failure the picture is lost: the bitmap is cleared and then given its reason.
    if (!fresh) {
        Clear();
        diagnostic_ = "No memory";
        return;
    }
    UniqueBitmap owned(fresh);
    {
        const MemoryDc memory;
        Selection selection(memory, fresh);
        const RECT all{0, 0, width_, height_};
        FillRect(memory, &all, SolidBrushOf(ResolveColor(backgroundColor_)).Get());
        if (const std::uint8_t* bits = ReadBits()) {
            // SetDIBits needs the target bitmap out of any DC, so the fresh bitmap is deselected
            // before the rows go in.
            selection.Restore();
            SetDIBits(memory, fresh, 0, static_cast<unsigned>(height_), bits, Header(), DIB_RGB_COLORS);
        } else {
            // With no memory pixels, the old handle is drawn onto the fresh bitmap, which is still
            // selected.
            Draw(memory, 0, 0);
        }
    }
    // The old storage is released only after its picture has been copied.
    ReplaceStorage(storage::Device{std::move(owned)});
}

// The old picture is read out in the target format with GetDIBits; when that
// falls short, it is drawn onto a new section of that format instead.
void TRasterBitmap::ReformatToIndependent()
{
    std::int32_t oldHeight = height_;
    BITMAP description{};
    if (ReadBits() != nullptr && Header() != nullptr)
        oldHeight = std::abs(Header()->bmiHeader.biHeight);
    else if (Handle() && GetObject(Handle(), &description))
        oldHeight = description.bmHeight;

    const TRasterFormat format = Resolved(targetFormat_);
    const std::int64_t rowSize = RowSizeOf(width_, BitCountOfFormat(format));
    const std::int64_t size = rowSize * height_;
    if (rowSize < 0 || size > kMaxBlock) {
        Clear();
        diagnostic_ = "Bitmap size does not fit in 32 bits";
        return;
    }
    auto header = NewHeader(width_, height_, format);
    const auto bitsSize = static_cast<std::int32_t>(size);

    const MemoryDc memory;
    // Zero-filled so that rows and columns the copy does not reach are black, not stale memory.
    TPixelBlock block = AllocateZeroed(size);
    // Only rows that exist in both sizes are copied; for example, going from 100 to 150 rows
    // copies 100 lines and leaves the other 50 zero.
    const unsigned lines = static_cast<unsigned>(std::min(height_, oldHeight));
    // This may itself turn memory pixels into a section, so the copy always reads from a GDI
    // handle.
    const HBITMAP source = GetHandle();
    if (block && source &&
        GetDIBits(memory, source, 0, lines, block.Data(), header.get(), DIB_RGB_COLORS) == static_cast<int>(lines)) {
        ReplaceStorage(storage::InMemory{std::move(header), std::move(block), bitsSize});
        return;
    }
    // The unused block is freed before the section is made, so both are not held at once.
    block = {};
    UniqueBitmap section(CreateDIBSection(memory, header.get(), DIB_RGB_COLORS, nullptr));
    if (!section.Get()) {
        Clear();
        diagnostic_ = "No memory";
        return;
    }
    {
        const Selection selection(memory, section.Get());
        Draw(memory, 0, 0);
    }
    ReplaceStorage(storage::InSection{std::move(header), std::move(section), bitsSize});
}

// Null when pixels shared with a copy cannot be made this bitmap's own.
std::uint8_t* TRasterBitmap::Bits() { return storage::MakeBitsOwn(storage_) ? storage::BitsOf(storage_) : nullptr; }

std::uint8_t* TRasterBitmap::ScanLine(int y)
{
    const BITMAPINFO* header = Header();
    std::uint8_t* bits = Bits();
    if (header == nullptr || bits == nullptr)
        return nullptr;
    const std::int32_t height = header->bmiHeader.biHeight;
    const std::int64_t rows = std::abs(std::int64_t{height});
    if (y < 0 || y >= rows)
        return nullptr;
    // Bottom-up rows are stored last row first: with biHeight 480, y = 0 is stored row 479; with a
    // top-down header, y is the stored row.
    const std::int64_t row = height >= 0 ? height - 1 - y : y;
    return bits + row * ScanLineSize();
}

std::int32_t TRasterBitmap::ScanLineSize()
{
    const BITMAPINFO* header = Header();
    if (header == nullptr)
        return 0;
    // The cache is reset to 0 by Reformat and ReplaceStorage; a negative RowSizeOf result is
    // stored as 0.
    if (rowSize_ == 0)
        rowSize_ = static_cast<std::int32_t>(
            std::max<std::int64_t>(0, RowSizeOf(header->bmiHeader.biWidth, header->bmiHeader.biBitCount)));
    return rowSize_;
}

int TRasterBitmap::PaletteEntryCount() const
{
    if (IsEmpty())
        return 0;
    // Only the indexed formats have palettes, holding 2 to the power of their bit count; device
    // and deeper formats give 0.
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
    if (ReadBits() == nullptr || slot < 0 || slot > 255)
        return;
    // Any section or canvas is dropped first, so that the colour lands in the header that goes
    // with the plain-memory pixels.
    ReleaseDeviceResources();
    BITMAPINFO* header = Header();
    if (header == nullptr)
        return;
    const std::uint32_t color = ResolveColor(value);
    std::memcpy(&header->bmiColors[slot], &color, sizeof color);
}

} // namespace picture
