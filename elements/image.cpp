/*
 * Shows a raster picture in a Qt window by painting it into an offscreen device-dependent bitmap
 * selected into a memory context, then drawing that bitmap 1:1 in paintEvent. THIImage owns the
 * picture and the background brush. The anonymous TPreviewWidget owns the context and the surface,
 * and it reports left clicks and resizes through callbacks. A resize event, placement, Resize and
 * DoLoad all end in PaintSurface, which fits the surface to the window, paints the preview and
 * asks for a repaint.
 */
#include "elements/image.h"

#include "elements/link.h"
#include "icon/preview_painter.h"
#include "picture/raster_bitmap.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"
#include "platform/qt/bitmap_image.h"
#include "platform/qt/window_dc.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <functional>

namespace elements {
namespace {

// The preview's window: a surface of the raster layer the size of the window,
// selected into a context of its own, shown as it is.
class TPreviewWidget final : public QWidget, public platform::TSurfaceWindow {
public:
    TPreviewWidget(QWidget* parent, std::function<void()> pressed, std::function<void()> resized)
        : QWidget(parent), pressed_(std::move(pressed)), resized_(std::move(resized))
    {
        // The surface covers the whole window, so Qt need not erase the background before
        // paintEvent.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    ~TPreviewWidget() override
    {
        // The destructor body runs before the members are destroyed, so the surface is deselected
        // before surface_ frees it.
        if (previous_)
            platform::SelectObject(dc_, previous_);
    }

    platform::HDC SurfaceDc() const override { return dc_; }

    // Makes the surface match the window's size; its pixels are then to be painted.
    void FitSurface()
    {
        // The -1 x -1 start size forces a surface to be created on the first call.
        if (surfaceSize_ == size() && surface_)
            return;
        // The old surface is deselected before Reset replaces it.
        if (previous_)
            platform::SelectObject(dc_, previous_);
        const platform::ScreenDc screen;
        surface_.Reset(platform::CreateCompatibleBitmap(screen, width(), height()));
        // When no bitmap is created, nothing is selected and previous_ stays empty, so neither the
        // destructor nor the next fit restores anything.
        previous_ = surface_ ? platform::SelectObject(dc_, surface_.Get()) : platform::HGDIOBJ{};
        surfaceSize_ = size();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, platform::ImageOfBitmap(surface_.Get()));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            pressed_();
    }

    void resizeEvent(QResizeEvent* /*event*/) override { resized_(); }

private:
    std::function<void()> pressed_;
    std::function<void()> resized_;
    platform::MemoryDc dc_;
    platform::UniqueBitmap surface_;
    platform::HGDIOBJ previous_{};
    QSize surfaceSize_{-1, -1};
};

} // namespace

THIImage::THIImage() : picture_(picture::TRasterBitmap::CreateDeviceBitmap(0, 0)) {}

THIImage::~THIImage() = default;

QWidget* THIImage::CreateControl(QWidget* parent)
{
    // The brush is made once, from Color as it stands when the window is created.
    background_ = platform::SolidBrushOf(platform::ResolveColor(Color));
    auto* widget = new TPreviewWidget(
        parent, [this] { SendNone(onClick); }, [this] { PaintSurface(); });
    return widget;
}

void THIImage::PaintSurface()
{
    // Control() is the widget made by CreateControl, so the downcast holds; it is null before the
    // window exists, and then nothing is painted.
    auto* widget = static_cast<TPreviewWidget*>(Control());
    if (widget == nullptr)
        return;
    widget->FitSurface();
    const platform::RECT client{0, 0, widget->width(), widget->height()};
    icon::PaintPreview(widget->SurfaceDc(), client, *picture_, background_.Get());
    widget->update();
}

void THIImage::Place(QWidget& control)
{
    // The base placement runs first, so the surface is fitted to the placed size.
    THIWin::Place(control);
    PaintSurface();
}

void THIImage::Resize(std::int32_t width, std::int32_t height)
{
    Control()->resize(width, height);
    // A window not shown yet gets its resize event only when shown; the surface must follow now.
    PaintSurface();
}

void THIImage::DoLoad(TData& value)
{
    picture::TRasterBitmap* bitmap = ReadBitmap(value, PictureLink);
    if (bitmap == nullptr)
        return;
    picture_->Assign(bitmap);
    // Painting before the auto-size step means a NoAutoSize window also shows the new picture;
    // with auto-size, Resize paints again at the new size.
    PaintSurface();
    if (!NoAutoSize && Control() != nullptr) {
        Width = picture_->Width();
        Height = picture_->Height();
        Resize(Width, Height);
    }
}

std::vector<TPoint> THIImage::Points()
{
    auto points = THIWin::Points();
    points.push_back(InputPoint("doLoad", Route<&THIImage::DoLoad>));
    points.push_back(OutputPoint("onClick", onClick));
    points.push_back(DataLinkPoint("Picture", PictureLink));
    return points;
}

} // namespace elements
