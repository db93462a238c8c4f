#pragma once
// How a reader says that a picture's data ended before the picture did and
// what it read before that is kept: the converter shows the phrase after the
// picture's name ("photo.jpg: cut short: 12 of 480 rows missing").

#include <cstdint>
#include <string>
#include <string_view>

namespace picture {

// For a format that cannot tell how much is missing.
inline constexpr std::string_view kDataEndsEarly = "the data ends before the picture does";

// "`missing` of `rows` rows missing".
std::string RowsMissing(std::int64_t missing, std::int64_t rows);

} // namespace picture
