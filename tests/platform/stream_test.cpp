/*
 * Tests the byte streams. Memory and file streams share Seek, Read, Write, Position and CopyFrom,
 * and these tests pin their edge cases. The memory-stream tests are tables of cases, each run on a
 * fresh stream. The file-stream tests use files written to a temporary folder and check that
 * unopenable paths read as empty, closed streams. The copy tests check that CopyFrom writes at the
 * target's position and advances the source by exactly the bytes copied.
 */
#include "platform/stream.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::SeekOrigin;
using platform::TFileStream;
using platform::TMemoryStream;
using Bytes = std::vector<std::uint8_t>;

Bytes Counting(std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Byte i is the low eight bits of i * 7 + 3. Byte 4 is 31, and byte 37 wraps to 6 (262 -
        // 256), so any misplaced byte shows up.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

// ---- memory stream -----------------------------------------------------------

struct SeekCase {
    const char* name;
    std::int64_t from;
    std::int64_t offset;
    SeekOrigin origin;
    std::int64_t expected; // result and new position; -1: refused, position unchanged
};

TEST(MemoryStreamTest, SeekFromEachOriginAndRefusesNegativePositions)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // On the 10-byte stream, "end backwards" gives 10 - 1 = 9, and "past the end" gives 15, which
    // is accepted. "negative from end" gives 10 - 11 = -1, which is refused. 4 plus the largest
    // int64 would overflow, and the seek is refused.
    const SeekCase cases[] = {
        {"begin", 4, 3, SeekOrigin::Begin, 3},
        {"current forwards", 4, 2, SeekOrigin::Current, 6},
        {"current backwards", 4, -4, SeekOrigin::Current, 0},
        {"end backwards", 4, -1, SeekOrigin::End, 9},
        {"past the end", 4, 5, SeekOrigin::End, 15},
        {"negative from begin", 4, -1, SeekOrigin::Begin, -1},
        {"negative from current", 4, -5, SeekOrigin::Current, -1},
        {"negative from end", 4, -11, SeekOrigin::End, -1},
        {"overflowing", 4, kMax, SeekOrigin::Current, -1},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stream per case, so a refused seek can be checked against c.from.
        TMemoryStream stream(Counting(10));
        stream.SetPosition(c.from);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected);
        EXPECT_EQ(stream.Position(), c.expected < 0 ? c.from : c.expected);
    }
}

struct ReadCase {
    const char* name;
    std::int64_t from;
    std::int64_t count;
    std::int64_t expected;
};

TEST(MemoryStreamTest, ReadStopsAtTheEnd)
{
    const Bytes source = Counting(10);
    // "across the end" starts at 8 of 10 and asks for 20, so it gets the 2 bytes left. Reading at
    // or past the end, or asking for zero or a negative count, gives 0.
    const ReadCase cases[] = {
        {"inside", 2, 4, 4},       {"up to the end", 6, 4, 4}, {"across the end", 8, 20, 2},
        {"at the end", 10, 1, 0},  {"past the end", 15, 3, 0}, {"nothing asked", 3, 0, 0},
        {"negative count", 3, -2, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream(source);
        stream.SetPosition(c.from);
        // 0xEE marks bytes the read must not touch. The check after the loop looks at the first
        // byte past the count that was read.
        Bytes buffer(32, 0xEE);
        ASSERT_EQ(stream.Read(buffer.data(), c.count), c.expected);
        EXPECT_EQ(stream.Position(), c.from + c.expected);
        for (std::int64_t i = 0; i < c.expected; ++i) {
            EXPECT_EQ(buffer[i], source[c.from + i]) << "byte " << i;
        }
        EXPECT_EQ(buffer[c.expected], 0xEE) << "wrote past what it read";
    }
}

TEST(MemoryStreamTest, WriteOverwritesExtendsAndFillsHolesWithZeros)
{
    TMemoryStream stream(Bytes{1, 2, 3, 4});
    const std::uint8_t data[] = {9, 8, 7};

    // Overwriting in the middle keeps the size at 4.
    stream.SetPosition(1);
    EXPECT_EQ(stream.Write(data, 2), 2);
    EXPECT_EQ(stream.Bytes(), (Bytes{1, 9, 8, 4}));

    stream.SetPosition(3);
    // From position 3, the first byte overwrites the 4 and the other two extend the stream to 6.
    EXPECT_EQ(stream.Write(data, 3), 3);
    EXPECT_EQ(stream.Bytes(), (Bytes{1, 9, 8, 9, 8, 7}));
    EXPECT_EQ(stream.Position(), 6);

    // Seeking to 6 + 2 = 8 is allowed. The write there leaves bytes 6 and 7 as zeros and makes the
    // size 9.
    EXPECT_EQ(stream.Seek(2, SeekOrigin::End), 8);
    EXPECT_EQ(stream.Write(data, 1), 1);
    EXPECT_EQ(stream.Bytes(), (Bytes{1, 9, 8, 9, 8, 7, 0, 0, 9}));
    EXPECT_EQ(stream.Size(), 9);

    EXPECT_EQ(stream.Write(data, 0), 0);
    // A negative count writes nothing and leaves the size unchanged.
    EXPECT_EQ(stream.Write(data, -1), 0);
    EXPECT_EQ(stream.Size(), 9);

    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
}

// ---- file stream -------------------------------------------------------------

class FileStreamTest : public testing::Test {
protected:
    std::string WriteFile(const std::string& name, const Bytes& bytes) { return dir.WriteFile(name, bytes); }
    qvtest::TempFolder dir{"qv-stream-"};
};

// For each path, the stream stays closed with OpenError holding an errno value or kNotRegularFile,
// and it behaves as an empty stream: size 0, a read of 0 bytes and position 0.
TEST_F(FileStreamTest, AFileThatCannotBeOpenedReadsAsNothing)
{
    struct Case {
        const char* name;
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"missing", dir / "missing.bmp", ENOENT},
        {"a folder", dir.path().string(), EISDIR},
        // Refused at once: opening a FIFO nobody writes to would otherwise wait for ever.
        {"a FIFO", qvtest::MakeFifo(dir / "fifo.bmp"), platform::kNotRegularFile},
        {"a socket, which the system refuses to open", qvtest::MakeSocket(dir / "socket.bmp"), ENXIO},
        {"a device", qvtest::kDevice, platform::kNotRegularFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileStream stream = TFileStream::OpenRead(c.path);
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(stream.OpenError(), c.error);
        EXPECT_EQ(stream.Size(), 0);
        std::uint8_t byte = 0;
        EXPECT_EQ(stream.Read(&byte, 1), 0);
        EXPECT_EQ(stream.Position(), 0);
    }
}

TEST_F(FileStreamTest, ReadsSeeksAndRefusesToWrite)
{
    const Bytes content = Counting(200'000); // more than one pread chunk of the copy
    TFileStream stream = TFileStream::OpenRead(WriteFile("data.bin", content));
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.OpenError(), 0);
    EXPECT_EQ(stream.Size(), 200'000);

    Bytes buffer(content.size() + 10);
    EXPECT_EQ(stream.Read(buffer.data(), 5), 5);
    EXPECT_EQ(stream.Position(), 5);
    // From position 5, asking for 300,000 bytes gets the 199,995 that are left.
    EXPECT_EQ(stream.Read(buffer.data() + 5, 300'000), 199'995) << "a read across the end stops there";
    buffer.resize(content.size());
    EXPECT_EQ(buffer, content);
    EXPECT_EQ(stream.Read(buffer.data(), 1), 0);

    EXPECT_EQ(stream.Seek(-3, SeekOrigin::End), 199'997);
    std::uint8_t tail[3] = {};
    EXPECT_EQ(stream.Read(tail, 3), 3);
    EXPECT_EQ(tail[2], content.back());
    // The refused seek leaves the position at 200,000, where the tail read ended.
    EXPECT_EQ(stream.Seek(-1, SeekOrigin::Begin), -1);
    EXPECT_EQ(stream.Position(), 200'000);
    // Seeking past the end is accepted, but a read there gets nothing.
    EXPECT_EQ(stream.Seek(10, SeekOrigin::End), 200'010);
    EXPECT_EQ(stream.Read(tail, 3), 0);

    // The stream was opened for reading, so Write returns 0 and the size stays the same.
    EXPECT_EQ(stream.Write(tail, 3), 0);
    EXPECT_EQ(stream.Size(), 200'000);
}

TEST_F(FileStreamTest, MovingKeepsTheFileAndThePosition)
{
    TFileStream first = TFileStream::OpenRead(WriteFile("a.bin", Counting(10)));
    first.SetPosition(4);
    TFileStream second = std::move(first);
    EXPECT_FALSE(first.IsOpen()); // the moved-from stream owns no file
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(second.Position(), 4);
    std::uint8_t byte = 0;
    EXPECT_EQ(second.Read(&byte, 1), 1);
    EXPECT_EQ(byte, Counting(10)[4]);

    // Move-assigning a newly opened stream replaces the old file, and the position goes back to 0
    // from 5.
    second = TFileStream::OpenRead(WriteFile("b.bin", Bytes{42}));
    EXPECT_EQ(second.Position(), 0);
    EXPECT_EQ(second.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 42);
}

// ---- copying -----------------------------------------------------------------

TEST(CopyFromTest, CopiesUpToCountFromTheSourcePosition)
{
    struct Case {
        const char* name;
        std::size_t sourceSize;
        std::int64_t from;
        std::int64_t count;
        std::int64_t expected;
    };
    // "cut by the source's end" starts at 90 of 100, so only 10 bytes are copied. "source at its
    // end" starts at 100 and copies nothing.
    const Case cases[] = {
        {"part", 100, 10, 40, 40},
        {"cut by the source's end", 100, 90, 40, 10},
        {"several chunks", 200'000, 3, 150'000, 150'000},
        {"nothing asked", 100, 0, 0, 0},
        {"negative count", 100, 0, -5, 0},
        {"source at its end", 100, 100, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes content = Counting(c.sourceSize);
        TMemoryStream source(content);
        source.SetPosition(c.from);
        // The single 0xAA byte with the position at 1 makes copied bytes land after it. An intact
        // first byte shows the copy started at the target's position.
        TMemoryStream target(Bytes{0xAA});
        target.SetPosition(1);

        EXPECT_EQ(target.CopyFrom(source, c.count), c.expected);
        EXPECT_EQ(source.Position(), c.from + c.expected);
        Bytes expected{0xAA};
        // The expected result is 0xAA followed by the source's bytes from `from` for `expected`
        // bytes.
        expected.insert(expected.end(), content.begin() + c.from, content.begin() + c.from + c.expected);
        EXPECT_EQ(target.Bytes(), expected);
    }
}

TEST_F(FileStreamTest, CopyIntoAReadOnlyStreamCopiesNothingAndLeavesTheSource)
{
    TFileStream target = TFileStream::OpenRead(WriteFile("t.bin", Counting(4)));
    TMemoryStream source(Counting(50));
    source.SetPosition(7);
    // The target is read-only, so nothing is copied and the source position stays at 7.
    EXPECT_EQ(target.CopyFrom(source, 20), 0);
    EXPECT_EQ(source.Position(), 7);
    EXPECT_EQ(target.Size(), 4);
}

} // namespace
