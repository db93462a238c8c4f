#include "cli/batch.h"

#include "cli/convert_picture.h"
#include "cli/output_name.h"
#include "cli/progress.h"

namespace cli {

int ConvertPictures(const Options& options, MessageSink messages)
{
    const std::size_t total = options.pictures.size();
    ProgressLine progress(messages.out, messages.terminal && !options.quiet && total > 1, total, messages.columns);
    std::size_t failed = 0;
    for (std::size_t i = 0; i < total; ++i) {
        const std::string& picture = options.pictures[i];
        progress.Show(i + 1, picture);
        const std::string icon = IconPathFor(picture, options.outputFile, options.outputFolder);
        const ConversionResult result = ConvertPicture(picture, icon, options.sizes, !options.outputFolder.empty());
        if (!result.converted) {
            ++failed;
            progress.Clear();
            messages.out << kProgramName << ": " << picture << ": " << result.reason << '\n';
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
