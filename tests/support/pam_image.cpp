/*
 * Reads a PAM file into an Rgba. It checks for the P7 magic, reads WIDTH, HEIGHT and DEPTH from
 * the header's key and value pairs, and takes the bytes after ENDHDR as pixels. Other keys, such
 * as MAXVAL, are read and ignored.
 */
#include "tests/support/pam_image.h"

#include "tests/support/file_contents.h"

#include <sstream>
#include <string>

namespace qvtest {

Rgba ReadPam(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t end = text.find("ENDHDR\n");
    Rgba image;
    if (text.rfind("P7\n", 0) != 0 || end == std::string::npos)
        return image;
    std::istringstream header(text.substr(3, end - 3));
    std::string key;
    std::string value;
    int depth = 0;
    while (header >> key >> value) {
        if (key == "WIDTH")
            image.width = std::stoi(value);
        else if (key == "HEIGHT")
            image.height = std::stoi(value);
        else if (key == "DEPTH")
            depth = std::stoi(value);
    }
    // 7 is the length of "ENDHDR\n". A 2 x 3 picture then needs exactly 24 bytes after it; one
    // byte more or less gives an empty result.
    const std::size_t start = end + 7;
    if (depth != 4 || bytes.size() != start + std::size_t(image.width) * image.height * 4)
        return Rgba{};
    image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    return image;
}

} // namespace qvtest
