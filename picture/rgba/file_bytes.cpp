/*
 * Loads a whole file into memory for the readers that work on bytes. Files above
 * kMaxPictureFileBytes are refused before a buffer of the file's size is allocated.
 */
#include "picture/rgba/file_bytes.h"

#include "platform/diagnostic.h"
#include "platform/stream.h"

namespace picture {

Outcome FileSizeProblem(std::int64_t size)
{
    if (size > kMaxPictureFileBytes) {
        return Failure{"The file is " + std::to_string(size) + " bytes, more than any picture read"};
    }
    return std::nullopt;
}

Expected<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path)
{
    platform::TFileStream stream = platform::TFileStream::OpenRead(path);
    if (!stream.IsOpen()) {
        return Failure{platform::CannotOpenDiagnostic(stream.OpenError())};
    }
    const std::int64_t size = stream.Size();
    if (const Outcome problem = FileSizeProblem(size)) {
        // Returns before the buffer is sized, so an oversized file is never allocated.
        return *problem;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!ReadExact(stream, bytes.data(), size)) {
        return Failure{"Cannot read the file"};
    }
    return bytes;
}

} // namespace picture
