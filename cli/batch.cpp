#include "cli/batch.h"

#include "cli/convert_picture.h"
#include "cli/output_clash.h"
#include "cli/output_name.h"
#include "cli/progress.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

int ConvertPictures(const Options& options, MessageSink messages)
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

    ProgressLine progress(messages.out, messages.terminal && !options.quiet && total > 1, total, messages.columns);
    std::size_t failed = 0;
    for (std::size_t i = 0; i < total; ++i) {
        const std::string& picture = options.pictures[i];
        const std::string& icon = icons[i];
        progress.Show(i + 1, picture);
        const ConversionResult result =
            clashes[i] ? ConversionResult{false, "its icon " + icon + " would replace the icon of " +
                                                     options.pictures[*clashes[i]] + ", given before it"}
                       : ConvertPicture(picture, icon, options.sizes, !options.outputFolder.empty());
        if (!result.converted) {
            ++failed;
            progress.Clear();
            messages.out << kProgramName << ": " << picture << ": " << result.diagnostic << '\n';
        }
    }
    progress.Clear();
    if (failed > 0) {
        messages.out << failed << " of " << total << " pictures failed\n";
    }
    messages.out.flush();
    return failed > 0 ? 1 : 0;
}

} // namespace cli
