/*
 * Builds failure texts by joining a context and a reason. The reason's first letter is lower-cased
 * unless its second letter is also upper-case, which marks an abbreviation.
 */
#include "platform/diagnostic.h"

#include <system_error>

namespace platform {

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

} // namespace

std::string AsPhrase(std::string_view reason)
{
    std::string text(reason);
    // For example "No such file" becomes "no such file" and "JPEG data" keeps its case. A
    // one-letter "A" has no second letter, so it becomes "a".
    const bool abbreviation = reason.size() > 1 && IsUpper(reason[1]);
    if (!text.empty() && IsUpper(text[0]) && !abbreviation)
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string Explained(std::string_view context, std::string_view reason)
{
    std::string text(context);
    if (reason.empty())
        return text;
    return text + ": " + AsPhrase(reason);
}

std::string CannotOpenDiagnostic(int error)
{
    // generic_category's text is strerror's, without strerror's shared buffer.
    return Explained("Cannot open the file", std::generic_category().message(error));
}

} // namespace platform
