/*
 * Writes an ICO file to a stream in three parts: the directory header, one directory entry per
 * image, then the images' bytes in the same order. FileWriter keeps a running offset that starts
 * past the header and room for every declared entry, and it stamps each entry with the offset its
 * image will have. One WriteIcoFile takes ready entries; the other asks a callback for each entry,
 * writes its directory entry at once and keeps the entries until all images are written. Any
 * failure stops writing and is returned; an empty Outcome means success.
 */
#include "icon/ico_file.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace icon {

namespace {

using picture::ICONDIR;
using picture::ICONDIRENTRY;
using platform::Failure;
using platform::Outcome;

// dwImageOffset is 32 bits, so no image may end past this offset.
constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();

// Why a file cannot hold `count` images, or nothing when it can.
Outcome CountProblem(std::uint64_t count)
{
    // The directory's count field is 16 bits.
    if (count <= std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    return Failure{"an ICO file holds at most 65535 icons, not " + std::to_string(count)};
}

std::string OfIcon(const char* part, std::size_t index) { return part + (" of icon " + std::to_string(index)); }

// Writes the parts of one file in order; each entry points past the images
// of the entries before it, all of them past the directory.
class FileWriter {
public:
    // offset_ begins where the first image will go: after the header and all declared entries,
    // whether or not that many entries are written.
    FileWriter(platform::TStream& stream, std::uint16_t declared)
        : stream_(stream), declared_(declared), offset_(sizeof(ICONDIR) + std::uint64_t{declared} * sizeof(ICONDIRENTRY))
    {
    }

    Outcome Header()
    {
        const ICONDIR head{0, picture::kIcoTypeIcon, declared_};
        return Put(&head, sizeof head, "the icon directory");
    }

    Outcome Entry(const IconEntry& entry, std::size_t index)
    {
        // Checked before the entry is written. With images of 100 and 200 bytes, the second starts
        // 100 bytes after the first.
        if (offset_ + entry.data.size() > kMaxOffset)
            return Failure{"the icons are too large for an ICO file"};
        // Works on a copy, so the caller's entry keeps its own offset field.
        ICONDIRENTRY directory = entry.directory;
        directory.dwImageOffset = static_cast<std::uint32_t>(offset_);
        offset_ += entry.data.size();
        return Put(&directory, sizeof directory, OfIcon("the directory entry", index));
    }

    Outcome Images(std::span<const IconEntry> entries)
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (Outcome failed = Put(entries[i].data.data(), entries[i].data.size(), OfIcon("the image", i)))
                return failed;
        return std::nullopt;
    }

private:
    Outcome Put(const void* data, std::size_t size, const std::string& what)
    {
        // An empty image writes nothing, so a zero-byte write never reaches the stream.
        if (size == 0)
            return std::nullopt;
        const auto wanted = static_cast<std::int64_t>(size);
        const std::int64_t written = stream_.Write(data, wanted);
        if (written == wanted)
            return std::nullopt;
        // A negative return from Write is reported as 0 bytes taken.
        return Failure{"short write: the stream took " + std::to_string(std::max<std::int64_t>(written, 0)) + " of " +
                       std::to_string(size) + " bytes of " + what};
    }

    platform::TStream& stream_;
    std::uint16_t declared_;
    std::uint64_t offset_;
};

} // namespace

Outcome WriteIcoFile(platform::TStream& stream, std::int64_t declared, int listed, const EntryMaker& make)
{
    // A negative declared count is treated as zero.
    if (Outcome failed = CountProblem(static_cast<std::uint64_t>(std::max<std::int64_t>(declared, 0))))
        return failed;
    FileWriter writer(stream, static_cast<std::uint16_t>(std::max<std::int64_t>(declared, 0)));
    if (Outcome failed = writer.Header())
        return failed;
    std::vector<IconEntry> made;
    // At most declared entries are made; when listed is smaller, the header still states declared.
    for (std::int64_t i = 0; i < std::min<std::int64_t>(listed, declared); ++i) {
        platform::Expected<IconEntry> entry = make(static_cast<int>(i));
        if (!entry)
            return Failure{entry.Diagnostic()};
        if (Outcome failed = writer.Entry(*entry, made.size()))
            return failed;
        // The entries are kept so their images can follow all the directory entries; the index
        // given to Entry is the count made so far, which equals i.
        made.push_back(std::move(*entry));
    }
    return writer.Images(made);
}

Outcome WriteIcoFile(platform::TStream& stream, std::span<const IconEntry> entries)
{
    if (Outcome failed = CountProblem(entries.size()))
        return failed;
    FileWriter writer(stream, static_cast<std::uint16_t>(entries.size()));
    if (Outcome failed = writer.Header())
        return failed;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (Outcome failed = writer.Entry(entries[i], i))
            return failed;
    return writer.Images(entries);
}

} // namespace icon
