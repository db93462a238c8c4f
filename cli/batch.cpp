#include "cli/batch.h"

#include "convert/convert_picture.h"
#include "convert/icon_sheet_file.h"
#include "cli/icon_committer.h"
#include "cli/output_clash.h"
#include "cli/output_name.h"
#include "cli/progress.h"
#include "cli/standard_output.h"
#include "platform/diagnostic.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace cli {

namespace {

constexpr std::size_t kMaxWaitingIcons = 64;

// The processors this process may run on, which a container or `taskset` may
// make fewer than the machine has.
std::size_t AvailableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// Pictures that are done, in the order they got done; the converting threads
// and the committer put them in, the thread that prints takes them out.
class FinishedQueue {
public:
    void Put(std::size_t index, convert::ConversionResult result)
    {
        {
            const std::lock_guard lock(mutex_);
            finished_.emplace_back(index, std::move(result));
        }
        added_.notify_one();
    }

    std::pair<std::size_t, convert::ConversionResult> Take()
    {
        std::unique_lock lock(mutex_);
        added_.wait(lock, [this] { return !finished_.empty(); });
        auto next = std::move(finished_.front());
        finished_.pop_front();
        return next;
    }

private:
    std::mutex mutex_;
    std::condition_variable added_;
    std::deque<std::pair<std::size_t, convert::ConversionResult>> finished_;
};

// What the converter says of one picture's icon: of the picture itself, and
// of each size picture (-s N=FILE) under that picture's own name.
struct IconNotes {
    convert::PictureNotes picture;
    std::vector<convert::SizePictureNotes> sizePictures;

    bool Empty() const { return picture.Empty() && sizePictures.empty(); }
};

// A picture's name as the messages show it: an empty one as '', which would
// otherwise leave nothing between the colons.
std::string Shown(const std::string& picture)
{
    return picture.empty() ? "''" : picture;
}

convert::ConversionResult ClashFailure(const Options& options, const std::vector<std::string>& icons, std::size_t earlier,
                              std::size_t index)
{
    return platform::Failure{"its icon " + icons[index] + " would replace the icon of " +
                             Shown(options.pictures[earlier]) + ", given before it"};
}

// Converts the picture numbered `index` and commits its icon; what the
// converter says of the picture goes to `notes`.
convert::ConversionResult ConvertOne(const Options& options, const std::vector<std::string>& icons, std::size_t index,
                                     IconNotes& notes)
{
    convert::PendingIcon pending = convert::WriteIcon(options.pictures[index], icons[index], options.sizes,
                                                      !options.outputFolder.empty(), options.icon, options.sizePictures);
    if (!pending) {
        return platform::Failure{pending.Diagnostic()};
    }
    notes = {std::move(pending->notes), std::move(pending->sizePictureNotes)};
    platform::TAtomicFileStream& file = *pending->file;
    return convert::CommittedIcon(icons[index],
                                  file.Commit() ? platform::Outcome{} : platform::Failure{file.Diagnostic()});
}

// Converts and commits every picture on this thread, one after another.
template <typename Report>
void ConvertOnThisThread(const Options& options, const std::vector<std::string>& icons,
                         const std::vector<std::optional<std::size_t>>& clashes, std::vector<IconNotes>& notes,
                         MessageSink& messages, const Report& report)
{
    const std::size_t total = options.pictures.size();
    ProgressLine progress(messages.out, messages.terminal && !options.quiet && total > 1, total, messages.columns);
    for (std::size_t i = 0; i < total; ++i) {
        const convert::ConversionResult failure =
            clashes[i] ? ClashFailure(options, icons, *clashes[i], i) : ConvertOne(options, icons, i, notes[i]);
        if (failure || !notes[i].Empty()) {
            progress.Clear();
        }
        report(i, failure);
        progress.Show(i + 1, options.pictures[i]);
    }
    progress.Clear();
}

// Converts every picture on `options.jobs` threads (by default one per
// available processor), each icon committed by the committer's thread, and
// reports each picture as it finishes, from this thread only so that lines
// never mix. False, with nothing done, when the system gives no thread for
// the committer. Each picture's entry of `notes` is written by the job
// that converts it, and read here only once that picture is reported.
template <typename Report>
bool ConvertInParallel(const Options& options, const std::vector<std::string>& icons,
                       const std::vector<std::optional<std::size_t>>& clashes, std::vector<IconNotes>& notes,
                       MessageSink& messages, const Report& report)
{
    const std::size_t total = options.pictures.size();
    const std::size_t jobs = std::min(
        options.jobs > 0 ? static_cast<std::size_t>(options.jobs) : std::min<std::size_t>(AvailableProcessors(), kMaxJobs),
        total);
    FinishedQueue finished;
    // Each picture is converted by one job from start to end, in its own
    // memory; the icons go to the committer, which reports them once they are on the disk.
    // The more icons wait, the more share one commit of the file system's
    // journal, which costs as much for one file as for many. Each holds
    // only an open file, its bytes being on their way to the disk.
    std::optional<IconCommitter> committer;
    try {
        committer.emplace(kMaxWaitingIcons, [&finished](std::size_t index, convert::ConversionResult result) {
            finished.Put(index, std::move(result));
        });
    } catch (const std::system_error&) {
        return false; // no thread for the committer: nothing was taken yet
    }
    std::atomic<std::size_t> next{0};
    const auto convert = [&] {
        for (std::size_t i = next++; i < total; i = next++) {
            if (clashes[i]) {
                finished.Put(i, ClashFailure(options, icons, *clashes[i], i));
                continue;
            }
            convert::PendingIcon pending = convert::WriteIcon(options.pictures[i], icons[i], options.sizes,
                                                              !options.outputFolder.empty(), options.icon,
                                                              options.sizePictures);
            if (pending) {
                notes[i] = {std::move(pending->notes), std::move(pending->sizePictureNotes)};
                committer->Submit(i, icons[i], std::move(pending->file));
            } else {
                finished.Put(i, platform::Failure{pending.Diagnostic()});
            }
        }
    };
    std::vector<std::jthread> workers;
    workers.reserve(jobs);
    try {
        for (std::size_t j = 0; j < jobs; ++j) {
            workers.emplace_back(convert);
        }
    } catch (const std::system_error&) {
        // The system gives no more threads: the jobs that started share the
        // pictures, or this thread converts them when none could start.
        if (workers.empty()) {
            convert();
        }
    }

    ProgressLine progress(messages.out, messages.terminal && !options.quiet, total, messages.columns);
    for (std::size_t done = 1; done <= total; ++done) {
        const auto [index, failure] = finished.Take();
        if (failure || !notes[index].Empty()) {
            progress.Clear();
        }
        report(index, failure);
        progress.Show(done, options.pictures[index]);
    }
    progress.Clear();
    return true;
}

// The icon of the one picture of -o -, written to `output`; the bytes written
// are kept in `written` for the sheet, what the converter says of the picture in `notes`.
convert::ConversionResult ConvertToStandardOutput(const Options& options, int output,
                                                  std::vector<std::uint8_t>& written, IconNotes& notes)
{
    auto icon = convert::IconBytes(options.pictures.front(), options.sizes, options.icon, options.sizePictures);
    if (!icon) {
        return platform::Failure{icon.Diagnostic()};
    }
    notes = {std::move(icon->notes), std::move(icon->sizePictureNotes)};
    if (const platform::Outcome failed = WriteAll(output, std::as_bytes(std::span(icon->bytes)))) {
        return platform::Failure{platform::Explained("cannot write the icon to standard output", failed->diagnostic)};
    }
    written = std::move(icon->bytes);
    return std::nullopt;
}

// Why the sheet must not be written where it is asked for: over the picture,
// a size picture or the icon, which the run reads or makes.
platform::Outcome SheetClash(const Options& options, const std::string& icon)
{
    const std::string& sheet = options.sheetFile;
    if (convert::WouldReplace(options.pictures.front(), sheet)) {
        return platform::Failure{"cannot write " + sheet + ": it would replace the picture itself"};
    }
    for (const convert::SizePicture& given : options.sizePictures) {
        if (convert::WouldReplace(given.picture, sheet)) {
            return platform::Failure{"cannot write " + sheet + ": it would replace the picture of size " +
                                     std::to_string(given.size)};
        }
    }
    if (!options.ToStandardOutput() && convert::WouldReplace(icon, sheet)) {
        return platform::Failure{"cannot write " + sheet + ": it would replace the icon"};
    }
    return std::nullopt;
}

} // namespace

int ConvertPictures(const Options& options, MessageSink messages, int standardOutput)
{
    const std::size_t total = options.pictures.size();
    std::vector<std::string> icons;
    icons.reserve(total);
    for (const std::string& picture : options.pictures) {
        icons.push_back(IconPathFor(picture, options.outputFile, options.outputFolder));
    }
    // Found before anything is written: once converted, the first icon would
    // be a file on disk that the later picture cannot tell from an old icon.
    const std::vector<std::optional<std::size_t>> clashes = EarlierSameIcon(icons);

    // What the converter says of each picture (its data ended early, its
    // colour profile could not be used): said even with -q, which quiets the
    // progress and the summary, not what is wrong with a picture.
    std::vector<IconNotes> notes(total);
    std::size_t failed = 0;
    const auto report = [&](std::size_t index, const convert::ConversionResult& failure) {
        for (const std::string& line : notes[index].picture.Lines()) {
            messages.out << kProgramName << ": " << Shown(options.pictures[index]) << ": " << line << '\n';
        }
        for (const convert::SizePictureNotes& sizePicture : notes[index].sizePictures) {
            for (const std::string& line : sizePicture.notes.Lines()) {
                messages.out << kProgramName << ": " << Shown(sizePicture.picture) << ": " << line << '\n';
            }
        }
        if (failure) {
            ++failed;
            messages.out << kProgramName << ": " << Shown(options.pictures[index]) << ": " << failure->diagnostic << '\n';
        }
    };
    // A sheet's failure is not the picture's: one line of its own, without the summary.
    const auto sheetFailed = [&](const platform::Outcome& failure) {
        messages.out << kProgramName << ": " << failure->diagnostic << '\n';
        messages.out.flush();
        return 1;
    };
    const bool withSheet = !options.sheetFile.empty();
    if (withSheet) {
        if (const platform::Outcome clash = SheetClash(options, icons.front())) {
            return sheetFailed(clash);
        }
    }
    std::vector<std::uint8_t> writtenToOutput;
    if (options.ToStandardOutput()) {
        report(0, ConvertToStandardOutput(options, standardOutput, writtenToOutput, notes.front()));
    } else if (total == 1) {
        // One picture leaves nothing to overlap: converting and committing it
        // on this thread spares the hand-offs between threads, each of which
        // waits for a processor and costs more than it saves.
        ConvertOnThisThread(options, icons, clashes, notes, messages, report);
    } else {
        if (!ConvertInParallel(options, icons, clashes, notes, messages, report)) {
            ConvertOnThisThread(options, icons, clashes, notes, messages, report);
        }
    }
    if (failed > 0) {
        messages.out << failed << " of " << total << " pictures failed\n";
    }
    messages.out.flush();
    if (failed > 0) {
        return 1;
    }
    // Decoded from the bytes as they were written: the file on the disk, or
    // what went to standard output.
    if (withSheet) {
        const platform::Outcome sheet = options.ToStandardOutput()
                                            ? convert::WriteIconSheet(writtenToOutput, options.sheetFile)
                                            : convert::WriteIconSheetOfFile(icons.front(), options.sheetFile);
        if (sheet) {
            return sheetFailed(sheet);
        }
    }
    return 0;
}

} // namespace cli
