/*
 * Decodes one icon image with the PIL helper, passing the file and image offset and reading four
 * channels.
 */
#include "tests/support/pil_icon_reference.h"

#include <string>

namespace qvtest {

PilIconImage DecodeIconImageWithPil(const std::filesystem::path& file, std::uint32_t imageOffset)
{
    return RunPilScript("pil_icon_reference.py", {file.string(), std::to_string(imageOffset)}, 4);
}

} // namespace qvtest
