#pragma once
// Puts written icons in place on a thread of its own. Flushing a file and its
// folder to the disk takes milliseconds in which the converting threads can
// decode the next pictures instead of waiting.
//
// The thread takes every icon waiting at that moment, flushes each file, then
// renames each into place, then flushes each of their folders once, and only
// then reports them. No file gets its icon's name before its own flush, so a
// crash at any moment leaves each icon file either as it was or whole and
// new, never partial or empty; an icon reported converted is on the disk. An
// icon whose folder cannot be flushed is reported failed, though it is in its
// place: a crash could still lose it.

#include "convert/convert_picture.h"
#include "platform/atomic_file.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cli {

class IconCommitter {
public:
    // Called on the committer's thread once an icon is in place or has failed.
    using Done = std::function<void(std::size_t index, convert::ConversionResult result)>;

    // At most `maxWaiting` icons wait at once; Submit blocks beyond that, so
    // the open files stay few however far the converting threads run ahead.
    IconCommitter(std::size_t maxWaiting, Done done);
    // Commits everything submitted, then ends the thread.
    ~IconCommitter();
    IconCommitter(const IconCommitter&) = delete;
    IconCommitter& operator=(const IconCommitter&) = delete;

    // `file` holds the whole icon of the picture numbered `index`, for the icon file `icon`.
    void Submit(std::size_t index, std::string icon, std::unique_ptr<platform::TAtomicFileStream> file);

private:
    struct Waiting {
        std::size_t index;
        std::string icon;
        std::unique_ptr<platform::TAtomicFileStream> file;
    };

    void Run();
    void CommitAll(std::vector<Waiting>& batch);

    const std::size_t maxWaiting_;
    const Done done_;
    std::mutex mutex_;
    std::condition_variable work_; // the committer waits for icons, or for closing
    std::condition_variable room_; // submitters wait for room among the waiting icons
    std::vector<Waiting> waiting_;
    bool closing_ = false;
    std::thread thread_; // last: started once everything it uses is ready
};

} // namespace cli
