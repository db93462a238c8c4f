#pragma once
// A picture made into an icon by the built converter, and the icon's images
// read back by Pillow, for tests that compare icons made with and without an
// option.

#include "tests/support/pil_reference.h"
#include "tests/support/temp_folder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace clitest {

using IconBytes = std::vector<std::uint8_t>;

// Writes `picture` as `name` into `folder`, converts it with `arguments` (-q and
// -o are added) and returns the icon file's bytes; empty, with a test
// failure, when the converter fails.
IconBytes IconOf(const qvtest::TempFolder& folder, const std::string& name, const std::vector<std::uint8_t>& picture,
                 const std::vector<std::string>& arguments);

// Every image of the icon file `bytes` (written to `folder`) as Pillow decodes
// it into RGBA, in the order of the icon's directory; a test failure and no
// images when Pillow refuses one; a skip-worthy Unavailable status in the first
// image when Pillow cannot be run.
std::vector<qvtest::PilImage> ImagesByPil(const qvtest::TempFolder& folder, const IconBytes& bytes);

} // namespace clitest
