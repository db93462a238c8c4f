#pragma once
// Files that are not regular files, for tests of what refuses them: a FIFO
// nobody writes to (opening it to read would wait for ever) and a socket.

#include <string>

namespace qvtest {

// Each makes the file at `path` and returns `path`; the test fails when it cannot.
std::string MakeFifo(const std::string& path);
std::string MakeSocket(const std::string& path);

// A character device every system has.
inline constexpr const char* kDevice = "/dev/null";

} // namespace qvtest
