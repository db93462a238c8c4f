#include "cli/icon_committer.h"

#include <algorithm>
#include <map>
#include <utility>

namespace cli {

IconCommitter::IconCommitter(std::size_t maxWaiting, Done done)
    : maxWaiting_(std::max<std::size_t>(maxWaiting, 1)), done_(std::move(done)), thread_([this] { Run(); })
{
}

IconCommitter::~IconCommitter()
{
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_.notify_one();
    thread_.join();
}

void IconCommitter::Submit(std::size_t index, std::string icon, std::unique_ptr<platform::TAtomicFileStream> file)
{
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return waiting_.size() < maxWaiting_; });
        waiting_.push_back({index, std::move(icon), std::move(file)});
    }
    work_.notify_one();
}

void IconCommitter::Run()
{
    for (;;) {
        std::vector<Waiting> batch;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
            if (waiting_.empty()) {
                return; // closing, and nothing left
            }
            batch.swap(waiting_);
        }
        room_.notify_all();
        CommitAll(batch);
    }
}

void IconCommitter::CommitAll(std::vector<Waiting>& batch)
{
    // Flushing every file before any rename lets the disk take the flushes
    // together, and no name ever points at a file that is not on the disk.
    // The writes all start first: a journalling file system then puts the
    // whole batch into one commit rather than one commit per file.
    std::vector<platform::Outcome> commits(batch.size());
    const auto step = [](platform::TAtomicFileStream& file, bool done) {
        return done ? platform::Outcome{} : platform::Failure{file.Diagnostic()};
    };
    for (const Waiting& waiting : batch) {
        waiting.file->StartFlush();
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        commits[i] = step(*batch[i].file, batch[i].file->Flush());
    }
    std::map<std::string, platform::Outcome> folders;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!commits[i]) {
            commits[i] = step(*batch[i].file, batch[i].file->Publish());
        }
        if (!commits[i]) {
            folders.emplace(batch[i].file->Folder(), platform::Outcome{});
        }
    }
    // A folder that cannot be flushed fails every icon put in it: each is in
    // its place but could still be lost.
    for (auto& [folder, flushed] : folders) {
        flushed = platform::FlushFolder(folder);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!commits[i]) {
            commits[i] = folders.at(batch[i].file->Folder());
        }
        done_(batch[i].index, convert::CommittedIcon(batch[i].icon, commits[i]));
        batch[i].file.reset();
    }
}

} // namespace cli
