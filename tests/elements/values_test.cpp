// Conversions between value kinds and the readers every input routine uses.

#include "elements/link.h"
#include "picture/raster_bitmap.h"
#include "tests/elements/harness/scheme_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using elements::TData;
using elements::TEventLink;
using schemetest::SchemeHarness;

// A raw tag that matches no named kind, used to check each conversion's fallback for unknown
// kinds.
TData Tagged(std::uint8_t tag)
{
    TData value;
    value.Tag = tag;
    return value;
}

// Text is read from its first character: at most one sign, then decimal digits up to the first
// non-digit; otherwise 0. 2147483648 is 2^31, which wraps to the smallest int32. Reals round half
// to even and then wrap modulo 2^32: 4294967299.0 is 2^32 + 3, giving 3. NaN and infinity give 0.
TEST(ValueConversions, ValueToIntFollowsTheTable)
{
    // A real bitmap for the bitmap case, which must give 0 like the other non-numeric kinds.
    picture::TRasterBitmap bitmap;
    struct Case {
        const char* name;
        TData value;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"integer", TData::Int(-7), -7},
        {"digits", TData::Text("96"), 96},
        {"digits then letters", TData::Text("12abc"), 12},
        {"leading space is not skipped", TData::Text(" 5"), 0},
        {"empty text", TData::Text(""), 0},
        {"plus sign", TData::Text("+7"), 7},
        {"minus sign", TData::Text("-3"), -3},
        {"sign without digits", TData::Text("-"), 0},
        {"two signs", TData::Text("+-5"), 0},
        {"leading zeros", TData::Text("007"), 7},
        {"hexadecimal is not read", TData::Text("0x1F"), 0},
        {"largest integer", TData::Text("2147483647"), 2147483647},
        {"one above wraps", TData::Text("2147483648"), std::numeric_limits<std::int32_t>::min()},
        {"smallest integer", TData::Text("-2147483648"), std::numeric_limits<std::int32_t>::min()},
        {"2^32 + 1 wraps to 1", TData::Text("4294967297"), 1},
        {"long digit run wraps modulo 2^32", TData::Text("99999999999999999999"), 1661992959},
        {"real 2.5 to even 2", TData::Real(2.5), 2},
        {"real 3.5 to even 4", TData::Real(3.5), 4},
        {"real -2.5 to even -2", TData::Real(-2.5), -2},
        {"real -3.5 to even -4", TData::Real(-3.5), -4},
        {"real 0.5 to even 0", TData::Real(0.5), 0},
        {"real 2.4 down", TData::Real(2.4), 2},
        {"real 2.6 up", TData::Real(2.6), 3},
        {"real -2.6 down", TData::Real(-2.6), -3},
        {"real 207.5 to even 208", TData::Real(207.5), 208},
        {"real 2^32 + 3 wraps", TData::Real(4294967299.0), 3},
        {"not a number", TData::Real(std::nan("")), 0},
        {"infinity", TData::Real(std::numeric_limits<double>::infinity()), 0},
        {"none", TData(), 0},
        {"bitmap", TData::Bitmap(&bitmap), 0},
        {"unknown kind", Tagged(5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elements::ValueToInt(c.value), c.expected);
    }
}

// Reals print without trailing zeros or binary noise: 128.0 becomes "128", and 0.1 stays "0.1".
// None, bitmap and unknown kinds all give empty text.
TEST(ValueConversions, ValueToTextFollowsTheTable)
{
    picture::TRasterBitmap bitmap;
    struct Case {
        const char* name;
        TData value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"integer", TData::Int(96), "96"},
        {"negative integer", TData::Int(-42), "-42"},
        {"smallest integer", TData::Int(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
        {"text as it is", TData::Text(" иконка "), " иконка "},
        {"real with a fraction", TData::Real(2.5), "2.5"},
        {"whole real", TData::Real(128.0), "128"},
        {"real that has no short binary form", TData::Real(0.1), "0.1"},
        {"negative real", TData::Real(-207.5), "-207.5"},
        {"none", TData(), ""},
        {"bitmap", TData::Bitmap(&bitmap), ""},
        {"unknown kind", Tagged(5), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elements::ValueToText(c.value), c.expected);
    }
}

// Only the vkBitmap kind yields a pointer, and it is the one the value was built with.
TEST(ValueConversions, OnlyABitmapValueGivesABitmap)
{
    picture::TRasterBitmap bitmap;
    EXPECT_EQ(elements::ValueToBitmap(TData::Bitmap(&bitmap)), &bitmap);
    for (const TData& value : {TData(), TData::Int(1), TData::Text("x"), TData::Real(1)}) {
        EXPECT_EQ(elements::ValueToBitmap(value), nullptr) << "tag " << int(value.Tag);
    }
}

// Text is held by value, so appending to the copy leaves the original as it was.
TEST(ValueConversions, CopyingAValueDuplicatesItsText)
{
    TData original = TData::Text("cat");
    TData copy = original;
    copy.TextValue += "s";
    EXPECT_EQ(original.TextValue, "cat");
    EXPECT_EQ(copy.TextValue, "cats");
    EXPECT_TRUE(TData().IsNone());
}

// The readers, with the link either asking an element that answers or left unconnected.
class Readers : public ::testing::Test {
protected:
    // Dispatch is on for every test, so links to the answering elements are live.
    Readers() { h.Start(); }

    // Each call adds a new TAnswer to the harness. Links built in a loop each get their own
    // answering element, kept until the fixture ends.
    TEventLink Answering(TData answer) { return elements::LinkTo(h.Answer(std::move(answer)), "Value"); }

    SchemeHarness h;
    // A default-built link, connected to nothing.
    TEventLink unconnected;
};

// The priority is a connected link, then a non-empty default, then the incoming value converted to
// text. Only that last path consumes the value, leaving it as none; a link or a default leaves it
// for another reader.
TEST_F(Readers, ReadTextTakesTheLinkThenANonEmptyDefaultThenTheValue)
{
    struct Case {
        const char* name;
        bool connected; // the link answers "linked"
        TData incoming;
        std::string fallback;
        std::string expected;
        bool consumed; // the incoming value is vkNone afterwards
    };
    const std::vector<Case> cases = {
        {"connected link wins over value and default", true, TData::Text("in"), "default", "linked", false},
        {"empty default takes the value", false, TData::Text("in"), "", "in", true},
        {"value converted to text", false, TData::Int(48), "", "48", true},
        {"non-empty default wins over the value", false, TData::Text("in"), "default", "default", false},
        {"no value gives the default", false, TData(), "default", "default", false},
        {"no value and no default", false, TData(), "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TEventLink link = c.connected ? Answering(TData::Text("linked")) : unconnected;
        TData value = c.incoming;
        EXPECT_EQ(elements::ReadText(value, link, c.fallback), c.expected);
        // A value that started as none stays none whichever path was taken, so it counts as
        // consumed.
        EXPECT_EQ(value.IsNone(), c.consumed || c.incoming.IsNone());
    }
}

// Same order as ReadText, with zero playing the part of the empty default. "12abc" reads as 12 by
// the ValueToInt rules.
TEST_F(Readers, ReadIntTakesTheLinkThenANonZeroDefaultThenTheValue)
{
    struct Case {
        const char* name;
        bool connected; // the link answers the text "64"
        TData incoming;
        std::int32_t fallback;
        std::int32_t expected;
        bool consumed;
    };
    const std::vector<Case> cases = {
        {"connected link wins", true, TData::Int(5), 9, 64, false},
        {"zero default takes the value", false, TData::Text("12abc"), 0, 12, true},
        {"non-zero default wins", false, TData::Int(5), 9, 9, false},
        {"no value gives the default", false, TData(), 9, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TEventLink link = c.connected ? Answering(TData::Text("64")) : unconnected;
        TData value = c.incoming;
        EXPECT_EQ(elements::ReadInt(value, link, c.fallback), c.expected);
        EXPECT_EQ(value.IsNone(), c.consumed || c.incoming.IsNone());
    }
}

// The first reader leaves the value as none, so every later reader sees no value: empty text, 0,
// or none.
TEST_F(Readers, TheIncomingValueServesOnlyTheFirstUnconnectedReader)
{
    TData value = TData::Text("once");
    EXPECT_EQ(elements::ReadText(value, unconnected), "once");
    EXPECT_EQ(elements::ReadText(value, unconnected), "");
    EXPECT_EQ(elements::ReadInt(value, unconnected, 0), 0);
    EXPECT_TRUE(elements::ReadValue(value, unconnected).IsNone());
}

// Unlike the text and integer readers, any default other than none wins over the value. A
// connected link's answer is copied out without touching the value.
TEST_F(Readers, ReadValueCopiesTheAnswerTheValueOrTheDefault)
{
    TData value = TData::Int(1);
    EXPECT_EQ(elements::ReadValue(value, Answering(TData::Text("linked"))).TextValue, "linked");
    EXPECT_EQ(value.IntValue, 1) << "a connected link leaves the value alone";

    const TData taken = elements::ReadValue(value, unconnected);
    EXPECT_EQ(taken.Kind(), elements::vkInteger);
    EXPECT_EQ(taken.IntValue, 1);
    EXPECT_TRUE(value.IsNone());

    TData other = TData::Int(2);
    const TData fallback = elements::ReadValue(other, unconnected, TData::Real(0.5));
    EXPECT_EQ(fallback.Kind(), elements::vkReal);
    EXPECT_EQ(other.IntValue, 2) << "a default that is not vkNone leaves the value alone";
}

// A bitmap answer from the link wins. With no link, the incoming bitmap is taken and the value
// consumed. A value that is not a bitmap gives null and stays, and a link answering an integer
// also gives null.
TEST_F(Readers, ReadBitmapTakesOnlyBitmaps)
{
    picture::TRasterBitmap mine;
    picture::TRasterBitmap linked;

    TData value = TData::Bitmap(&mine);
    EXPECT_EQ(elements::ReadBitmap(value, Answering(TData::Bitmap(&linked))), &linked);
    EXPECT_EQ(elements::ReadBitmap(value, unconnected), &mine);
    EXPECT_TRUE(value.IsNone());

    TData text = TData::Text("not a picture");
    EXPECT_EQ(elements::ReadBitmap(text, unconnected), nullptr);
    EXPECT_EQ(text.TextValue, "not a picture") << "a value that is not a bitmap is not consumed";
    EXPECT_EQ(elements::ReadBitmap(text, Answering(TData::Int(3))), nullptr);
}

} // namespace
