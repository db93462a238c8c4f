/*
 * Words the cut-short phrase, with "row" only when rows is 1: RowsMissing(1, 1) gives "1 of 1 row
 * missing".
 */
#include "picture/cut_short.h"

namespace picture {

std::string RowsMissing(std::int64_t missing, std::int64_t rows)
{
    return std::to_string(missing) + " of " + std::to_string(rows) + (rows == 1 ? " row" : " rows") + " missing";
}

} // namespace picture
