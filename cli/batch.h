#pragma once
// A run of the converter over all the pictures of a command line.

#include "cli/options.h"

#include <unistd.h>

#include <cstddef>
#include <ostream>

namespace cli {

struct MessageSink {
    std::ostream& out;        // errors, the progress line and the summary
    bool terminal = false;    // `out` is a terminal: progress may be shown
    std::size_t columns = 0;  // the terminal's width, 0 when unknown
};

// Converts every picture of `options`, up to options.jobs at once (all
// processors when 0). A picture whose icon would be the same file as that of
// a picture before it is not converted but fails. Each failure is one line
// "qvtarvel-convert: PICTURE: reason", written when that picture is done; with
// more than one picture, on a terminal and without quiet, a progress line
// "[k/n] PICTURE" is kept up to date in place, k pictures being done and
// PICTURE the last of them; a summary "N of M pictures failed" ends a run in
// which any failed. Returns the exit status: 0 when every picture was
// converted, else 1. The icons are the same whatever the number of jobs.
// With -o - the one picture's icon is made in memory and written to
// `standardOutput` only once it is whole; a picture that fails writes nothing there.
// With a sheet (one picture only), once the icon is made the sheet is made
// from its bytes as written (the icon file read back, or the bytes sent to
// `standardOutput`) and put in place whole; a sheet that would replace the
// picture or its icon (then nothing is made), or that cannot be written, ends
// the run with one line "qvtarvel-convert: cannot write SHEET: reason" and 1.
int ConvertPictures(const Options& options, MessageSink messages, int standardOutput = STDOUT_FILENO);

} // namespace cli
