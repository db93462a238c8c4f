#include "elements/picture_stream.h"

#include "picture/picture_loader.h"

namespace elements {

void THIPictureStream::DoLoad(TData& value)
{
    const std::string name = ReadText(value, FileNameLink, FileName);
    const picture::TPictureLoad load = picture::LoadPicture(name);
    if (load.Loaded) {
        SendBitmap(onLoad, load.Bitmap.get());
    }
}

std::vector<TPoint> THIPictureStream::Points()
{
    return {InputPoint("doLoad", Route<&THIPictureStream::DoLoad>), OutputPoint("onLoad", onLoad),
            DataLinkPoint("FileName", FileNameLink)};
}

} // namespace elements
