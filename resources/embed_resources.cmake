# Writes a C++ source holding the bytes of each resource file, for the
# platform's resource lookup. Run as a script:
#   cmake -DOUTPUT=file.cpp -DRESOURCES="NAME=path;NAME=path" -P embed_resources.cmake
# Each resource ends with one NUL byte that is not counted in its size, so a
# text resource can also be read as a C string.
set(body "")
set(entries "")
foreach(resource IN LISTS RESOURCES)
  string(REPLACE "=" ";" parts "${resource}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(TOLOWER "${name}" symbol)
  string(APPEND body "constexpr std::uint8_t k_${symbol}[] = {${bytes}0x00};\n")
  string(APPEND entries "    {\"${name}\", {k_${symbol}, ${size}}},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from the files in resources/; do not edit.
#include \"platform/resource_table.h\"

namespace platform {
namespace {
${body}} // namespace

const std::span<const TResourceEntry> kResourceTable = [] {
    static const TResourceEntry entries[] = {
${entries}    };
    return std::span<const TResourceEntry>(entries);
}();

} // namespace platform
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
