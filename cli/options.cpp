#include "cli/options.h"

#include "cli/option_table.h"
#include "picture/picture_formats.h"

#include <getopt.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace cli {

namespace {

using platform::Failure;

// Before the list of the converter's extensions.
constexpr std::string_view kHelpHead = "Turns each PICTURE into a Windows icon file. Pictures: ";
// Between that list and the list of the window's extensions.
constexpr std::string_view kHelpWays = R"(.
Each is read as what its first bytes show, whatever its name (a PNG named .jpg
is read as a PNG); only a PCX, which they cannot show, is known by its name.

The picture is fitted into N x N pixels with its proportions kept, in one of two ways:
  white   as the window program makes it: on white, every pure white pixel
          transparent, everything else opaque (a picture with transparency
          is first flattened onto white)
  none    the picture's own transparency (PNG alpha, the BMP alpha mask, the
          icon's alpha or AND mask); the bands beside it transparent
By default an icon or cursor keeps its own transparency, each size made from
its best image (the smallest at least that size, the deepest of one size); any
other picture the window program shows (one of )";
// Between the list of the window's extensions and the options.
constexpr std::string_view kHelpDefaults = R"( that
its readers take, whatever the file's name) is made on white; the rest (PNG,
newer BMP, SVG ...) keep their own transparency. Icons with alpha are written
32-bit with their alpha; the AND mask is set where alpha is below 128, fully
transparent pixels are 0,0,0,0. A picture whose data ends early is made of
what it holds, and a line "PICTURE: cut short: ..." says so, even with -q.
A picture is turned upright by its EXIF orientation (JPEG, PNG, WebP, TIFF)
either way; without a background its colours are converted to sRGB through
the ICC profile its file embeds (see --no-color-management).

)";
// After the options, before the list of the extensions an -o name may not have.
constexpr std::string_view kHelpOutput = R"(
Without -o or -d each icon is written beside its picture as NAME.ico, NAME
being the picture's file name without its extension. An -o FILE named as a
picture ()";
constexpr std::string_view kHelpTail = R"() is refused, so that a swapped command
line never overwrites its picture. An existing icon file is replaced only
once the new one is completely written, and no picture is ever replaced by
its own icon. When two pictures would get the same icon file (a.bmp and
a.jpg, or one picture given twice), the later one fails. A picture that
fails is reported on standard error and the others are still converted.

Exit status: 0 when every picture was converted, 1 when any failed or the
output could not be written, 2 for a usage error.
)";

// getopt_long gives back a short option as its letter and a long one as
// kLongCode plus its row in the declarations.
constexpr int kLongCode = 0x100;

// The declarations as getopt_long takes them.
class GetoptTables {
public:
    GetoptTables()
    {
        for (const OptionDeclaration& option : OptionDeclarations()) {
            const int value = option.valueName.empty() ? no_argument : required_argument;
            if (option.shortName != '\0') {
                shorts_ += option.shortName;
                shorts_ += value == required_argument ? ":" : "";
            }
            longs_.push_back({option.longName, value, nullptr, kLongCode + static_cast<int>(longs_.size())});
        }
        longs_.push_back({nullptr, 0, nullptr, 0});
    }
    const char* Shorts() const { return shorts_.c_str(); }
    const option* Longs() const { return longs_.data(); }

private:
    std::string shorts_ = ":"; // a missing value comes back as ':', apart from '?'
    std::vector<option> longs_;
};

// The option getopt_long gave back as `code`; null for none of ours.
const OptionDeclaration* DeclarationOf(int code)
{
    const std::span<const OptionDeclaration> options = OptionDeclarations();
    if (code >= kLongCode && code - kLongCode < static_cast<int>(options.size())) {
        return &options[static_cast<std::size_t>(code - kLongCode)];
    }
    const auto found = std::find_if(options.begin(), options.end(),
                                    [code](const OptionDeclaration& o) { return code > 0 && o.shortName == code; });
    return found == options.end() ? nullptr : &*found;
}

// getopt_long wants a writable argv, ending in null, and reorders it: it gets copies.
class ArgumentVector {
public:
    explicit ArgumentVector(const std::vector<std::string>& arguments) : storage_{std::string(kProgramName)}
    {
        storage_.insert(storage_.end(), arguments.begin(), arguments.end());
        for (std::string& argument : storage_) {
            pointers_.push_back(argument.data());
        }
        pointers_.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(storage_.size()); }
    char** Data() { return pointers_.data(); }
    const char* operator[](int i) const { return pointers_[static_cast<std::size_t>(i)]; }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

// Why getopt_long refused what stands before `optind` (it returned ':' or '?').
std::string RefusalText(int code, const ArgumentVector& argv)
{
    const OptionDeclaration* known = DeclarationOf(optopt);
    if (known == nullptr && optopt != 0) {
        return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
    }
    if (known == nullptr) {
        return std::string("unknown or ambiguous option '") + argv[optind - 1] + "'";
    }
    if (code == ':') {
        return "option " + DisplayName(*known) + " needs a value";
    }
    // A known option refused: its long form was given a value it does not take.
    return "option " + DisplayName(*known) + " takes no value";
}

// The extensions of the pictures the converter reads that are not those of
// its outputs, between spaces.
std::string RefusedOutputExtensions()
{
    const std::span<const std::string_view> outputs = OutputExtensions();
    std::string list;
    for (const picture::PictureFormat& format : picture::kPictureFormats) {
        if (format.readByConverter && std::find(outputs.begin(), outputs.end(), format.extension) == outputs.end()) {
            if (!list.empty()) {
                list += ' ';
            }
            list += format.extension;
        }
    }
    return list;
}

} // namespace

std::string HelpText()
{
    return std::string(kHelpHead) + picture::ExtensionList(picture::PictureProgram::Converter, " ") +
           std::string(kHelpWays) + picture::ExtensionList(picture::PictureProgram::WindowLoader, " ") +
           std::string(kHelpDefaults) + OptionListText() + std::string(kHelpOutput) + RefusedOutputExtensions() +
           std::string(kHelpTail);
}

std::string VersionLine()
{
    return std::string(kProgramName) + " " + QV_VERSION + "\n";
}

platform::Expected<Options> ParseCommandLine(const std::vector<std::string>& arguments)
{
    ArgumentVector argv(arguments);
    const GetoptTables tables;
    std::vector<bool> seen(OptionDeclarations().size(), false);
    Options options;
    // The first option whose value cannot be used: an error only once the
    // whole line is read and neither --help nor --version was among it.
    platform::Outcome refused;
    opterr = 0; // the messages are ours
    optind = 0; // 0, not 1: GNU getopt starts over completely
    for (;;) {
        const int code = getopt_long(argv.Count(), argv.Data(), tables.Shorts(), tables.Longs(), nullptr);
        if (code == -1) {
            break;
        }
        const OptionDeclaration* option = DeclarationOf(code);
        if (option == nullptr) {
            return Failure{RefusalText(code, argv)};
        }
        const std::string name = DisplayName(*option);
        const auto row = static_cast<std::size_t>(option - OptionDeclarations().data());
        platform::Outcome failure = option->given == Given::Once && seen[row]
                                        ? Failure{name + " is given twice"}
                                        : option->read(name, optarg != nullptr ? optarg : "", options);
        seen[row] = true;
        if (failure && !refused) {
            refused = std::move(failure);
        }
    }
    if (options.action != Options::Action::Convert) {
        return options;
    }
    if (refused) {
        return *refused;
    }
    for (int i = optind; i < argv.Count(); ++i) {
        options.pictures.emplace_back(argv[i]);
    }
    if (platform::Outcome failure = CheckCombinations(options)) {
        return *failure;
    }
    return options;
}

} // namespace cli
