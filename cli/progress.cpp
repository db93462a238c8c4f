#include "cli/progress.h"

#include <string>

namespace cli {

namespace {

// Cuts `text` to at most `length` bytes without splitting a UTF-8 character.
void CutUtf8(std::string& text, std::size_t length)
{
    if (text.size() <= length) {
        return;
    }
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length; // text[length] continues a character that starts before the cut
    }
    text.resize(length);
}

} // namespace

ProgressLine::ProgressLine(std::ostream& out, bool enabled, std::size_t total, std::size_t columns)
    : out_(out), enabled_(enabled), total_(total), columns_(columns)
{
}

ProgressLine::~ProgressLine()
{
    Clear();
}

void ProgressLine::Show(std::size_t index, std::string_view name)
{
    if (!enabled_) {
        return;
    }
    // Appended piece by piece: GCC 12 at -O2 warns falsely (-Wrestrict) about "[" + std::string.
    std::string text(1, '[');
    text += std::to_string(index);
    text += '/';
    text += std::to_string(total_);
    text += "] ";
    text += name;
    if (columns_ > 1) {
        CutUtf8(text, columns_ - 1);
    }
    Write(text);
}

void ProgressLine::Clear()
{
    if (!enabled_ || shown_ == 0) {
        return;
    }
    Write({});
    out_ << '\r';
    out_.flush();
}

void ProgressLine::Write(std::string_view text)
{
    out_ << '\r' << text;
    if (text.size() < shown_) {
        out_ << std::string(shown_ - text.size(), ' ');
    }
    shown_ = text.size();
    out_.flush();
}

} // namespace cli
