#include "cli/icon_committer.h"

#include <algorithm>
#include <set>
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
    std::vector<bool> placed(batch.size(), false);
    std::set<std::string> folders;
    for (const Waiting& waiting : batch) {
        waiting.file->StartFlush();
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        placed[i] = batch[i].file->Flush();
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (placed[i]) {
            placed[i] = batch[i].file->Publish();
        }
        if (placed[i]) {
            folders.insert(batch[i].file->Folder());
        }
    }
    for (const std::string& folder : folders) {
        platform::FlushFolder(folder);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        done_(batch[i].index, convert::CommittedIcon(*batch[i].file, batch[i].icon, placed[i]));
        batch[i].file.reset();
    }
}

} // namespace cli
