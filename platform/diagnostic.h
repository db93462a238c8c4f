#pragma once
// Building the texts that say why something failed. Every result type keeps
// its reason as a diagnostic: Diagnostic() on a class, `diagnostic` in a struct.

#include <string>
#include <string_view>

namespace platform {

// `reason` with its first letter lower-cased, to follow other words; a reason
// starting with an upper-case word (an abbreviation such as "JPEG") keeps its case.
std::string AsPhrase(std::string_view reason);

// "`context`: `reason`", the reason's first letter lower-cased so that it reads
// as the rest of one sentence. A reason starting with an upper-case word (an
// abbreviation such as "JPEG" or "DIB") keeps its case; an empty reason adds nothing.
std::string Explained(std::string_view context, std::string_view reason);

// "Cannot open the file: " and the system's text for `error` (an errno value).
std::string CannotOpenDiagnostic(int error);

} // namespace platform
