#include "platform/diagnostic.h"

#include <system_error>

namespace platform {

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

} // namespace

std::string Explained(std::string_view context, std::string_view reason)
{
    std::string text(context);
    if (reason.empty())
        return text;
    text += ": ";
    const std::size_t first = text.size();
    text += reason;
    const bool abbreviation = reason.size() > 1 && IsUpper(reason[1]);
    if (IsUpper(text[first]) && !abbreviation)
        text[first] = static_cast<char>(text[first] - 'A' + 'a');
    return text;
}

std::string CannotOpenDiagnostic(int error)
{
    // generic_category's text is strerror's, without strerror's shared buffer.
    return Explained("Cannot open the file", std::generic_category().message(error));
}

} // namespace platform
