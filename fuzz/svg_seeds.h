#pragma once
// The SVG fuzz target's hand-written seeds: small documents that each reach a
// part of librsvg (shapes and paths, paint servers, clipping and masking,
// filters, references, text, embedded pictures, style sheets, the XML
// prolog's DTD), every way a document states its size or fails to, broken
// ones, and gzip-compressed ones (one cut short, one compressed twice) for
// our own unpacking.

#include <cstdint>
#include <vector>

namespace fuzzseeds {

std::vector<std::vector<std::uint8_t>> SvgSeeds();

} // namespace fuzzseeds
