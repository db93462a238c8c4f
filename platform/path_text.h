#pragma once
// The parts of a path as text: UTF-8 bytes with "/" separators. Nothing here
// looks at the disk.

#include <string>
#include <string_view>

namespace platform {

// The folder part of `path` with its trailing "/"; "" for a bare file name.
std::string_view FolderPart(std::string_view path);

// The folder holding `path` as a path to open: its folder part without the
// trailing "/", "." for a bare file name and "/" for a name in the root.
std::string FolderPath(std::string_view path);

// `name` up to its last "."; all of it when it has none.
std::string_view WithoutExtension(std::string_view name);

// From the last "." of `path` to its end, dot included; "" when there is none.
// A "." in a folder name counts: "pics.old/photo" gives ".old/photo".
std::string_view ExtensionPart(std::string_view path);

} // namespace platform
