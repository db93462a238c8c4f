#include "picture/rgba/file_bytes.h"

#include "platform/diagnostic.h"
#include "platform/stream.h"

#include <new>

namespace picture {

Expected<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path)
{
    platform::TFileStream stream = platform::TFileStream::OpenRead(path);
    if (!stream.IsOpen()) {
        return Failure{platform::CannotOpenDiagnostic(stream.OpenError())};
    }
    const std::int64_t size = stream.Size();
    if (size > kMaxPictureFileBytes) {
        return Failure{"The file is " + std::to_string(size) + " bytes, more than any picture read"};
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return Failure{"No memory"};
    }
    if (!ReadExact(stream, bytes.data(), size)) {
        return Failure{"Cannot read the file"};
    }
    return bytes;
}

} // namespace picture
