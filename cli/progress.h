#pragma once
// The progress line of a run over several pictures: "[3/10] name", rewritten
// in place on a terminal ("\r" and spaces over what was longer before).

#include <cstddef>
#include <ostream>
#include <string_view>

namespace cli {

class ProgressLine {
public:
    // A disabled line writes nothing at all. `columns` is the terminal's width,
    // 0 when unknown; a line is cut to columns - 1 so that it never wraps.
    ProgressLine(std::ostream& out, bool enabled, std::size_t total, std::size_t columns);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Shows "[index/total] name", index counted from 1.
    void Show(std::size_t index, std::string_view name);
    // Blanks the line and leaves the cursor at its start, so a message can follow.
    void Clear();

private:
    void Write(std::string_view text);

    std::ostream& out_;
    bool enabled_;
    std::size_t total_;
    std::size_t columns_;
    std::size_t shown_ = 0; // length of what is on the line now
};

} // namespace cli
