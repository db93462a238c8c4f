/*
 * Loads a picture by name and sends the bitmap on. A scope guard signals Busy only around the
 * reading.
 */
#include "elements/picture_stream.h"

#include "picture/picture_loader.h"

namespace elements {
namespace {

class TBusyScope {
public:
    explicit TBusyScope(TBusySignal* signal) : signal_(signal)
    {
        if (signal_ != nullptr)
            signal_->Begin();
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
    ~TBusyScope()
    {
        if (signal_ != nullptr)
            signal_->End();
    }

private:
    TBusySignal* signal_;
};

} // namespace

void THIPictureStream::DoLoad(TData& value)
{
    const std::string name = ReadText(value, FileNameLink, FileName);
    const picture::TPictureLoad load = [&] {
        const TBusyScope busy(Busy);
        // The lambda confines TBusyScope to the load, so End runs before SendBitmap even if the
        // receivers take long.
        return picture::LoadPicture(name);
    }();
    if (load.Sent) {
        // The bitmap belongs to load and is freed when DoLoad returns, so receivers must copy what
        // they keep.
        SendBitmap(onLoad, load.Bitmap.get());
    }
}

std::vector<TPoint> THIPictureStream::Points()
{
    return {InputPoint("doLoad", Route<&THIPictureStream::DoLoad>), OutputPoint("onLoad", onLoad),
            DataLinkPoint("FileName", FileNameLink)};
}

} // namespace elements
