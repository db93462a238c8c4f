#include "elements/format_str.h"

#include <cstdint>

namespace elements {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

THIFormatStr::THIFormatStr(int argCount) : Arg(argCount > 0 ? static_cast<std::size_t>(argCount) : 0) {}

void THIFormatStr::DoFormat(TData& value)
{
    std::string s = Pattern;
    // Positions are 1-based as in the rule above: s[p - 1] is character p.
    // The last character never starts a placeholder.
    std::size_t p = 1;
    while (!Arg.empty() && p < s.size()) {
        if (s[p - 1] != '%') {
            ++p;
            continue;
        }
        const std::size_t start = p;
        ++p;
        if (s[p - 1] == '%') {
            s.erase(start - 1, 1); // p is now the character after the remaining "%"
            continue;
        }
        std::uint16_t n = 0;
        while (p <= s.size() && IsDigit(s[p - 1])) {
            n = static_cast<std::uint16_t>(n * 10 + (s[p - 1] - '0'));
            ++p;
        }
        if (n >= 1 && n <= Arg.size()) {
            s.erase(start - 1, p - start);
            const std::string inserted = ReadText(value, Arg[n - 1]);
            s.insert(start - 1, inserted);
            p = SkipInserted ? start + inserted.size() : start;
        }
    }
    SendText(onFormatted, std::move(s));
}

std::vector<TPoint> THIFormatStr::Points()
{
    std::vector<TPoint> points{InputPoint("doFormat", Route<&THIFormatStr::DoFormat>),
                               OutputPoint("onFormatted", onFormatted)};
    for (std::size_t i = 0; i < Arg.size(); ++i) {
        points.push_back(DataLinkPoint(NumberedName("Arg", i + 1), Arg[i]));
    }
    return points;
}

} // namespace elements
