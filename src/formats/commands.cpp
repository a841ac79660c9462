// Each command reads everything it needs and checks it before it writes anything, and names
// the file and what is wrong with it when it refuses.
#include "formats/commands.h"

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/files.h"
#include "formats/formats.h"
#include "formats/png.h"
#include "pc/dosfiles.h"
#include "text/cp437.h"
#include "text/names.h"

namespace formats {

namespace {

// The extensions of the formats that are read (art, or any), written, or both with nothing lost.
enum class Kind { ArtRead, Read, Written, Exact };
// Walks the format table in its order and keeps the formats that pass the test for `kind`. With
// `all` false it takes the first extension of each format and stops there; with `all` true it goes
// on to a null entry or the end of the list. Exact asks for a reader, a writer and no substitution
// function, so a format that may swap glyphs is not offered as an exact copy.
std::vector<std::string> extensions(Kind kind, bool all) {
    std::vector<std::string> found;
    for (const FormatInfo& info : allFormats()) {
        bool wanted = kind == Kind::ArtRead   ? info.read && info.format != Format::TitlePage
                      : kind == Kind::Read    ? info.read != nullptr
                      : kind == Kind::Written ? info.write != nullptr
                                              : info.read && info.write && !info.substitutions;
        for (const char* extension : info.extensions) {
            if (!wanted || !extension) break;
            found.push_back(extension);
            if (!all) break;
        }
    }
    return found;
}

// The words --to (written) and --from-format (read) take: the extensions without their dots.
std::vector<std::string> words(Kind kind) {
    std::vector<std::string> words = extensions(kind, false);
    for (std::string& word : words) word.erase(0, 1);
    return words;
}

// `last` goes before the final item and `separator` before those between: a, b and c with ", " and
// " or " give "a, b or c", and two items give "a or b". One item stands alone, and an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& items, const char* separator, const char* last) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
        out += (i == 0 ? "" : i + 1 == items.size() ? last : separator) + items[i];
    return out;
}

// The lists of extensions and words come from the format table through extensions() and words(),
// so a format added there shows up in this text without an edit here. `written` keeps its dots,
// because it is joined straight onto OUT.
std::string commandUsage() {
    std::string written = joined(extensions(Kind::Written, false), "|", "|"),
                to = joined(words(Kind::Written), "|", "|");
    std::string usage =
        "usage: tpedit cat PAGE [--color never|always|auto] [--ice|--no-ice] [input options]\n";
    usage += "       tpedit export PAGE OUT" + written + " [options]\n";
    usage += "       tpedit export PAGE - --to " + to + " [options]\n";
    usage += "       tpedit export PAGE... --to " + to + " [--out-dir DIR] [options]\n";
    usage += "       tpedit export PAGE... --sheet OUT.png [--columns N] [options]\n";
    usage +=
        "       tpedit import ART PAGE [--create] [input options]\n"
        "       tpedit info FILE\n"
        "\n"
        "PAGE is a title file (.NFO is added when the name has none) or any art file import reads\n"
        "(" +
        joined(extensions(Kind::ArtRead, true), " ", " ") +
        "); - is standard input.\n"
        "input options: --from COL,ROW  --width N  --from-format " +
        joined(words(Kind::Read), "|", "|") +
        "\n"
        "export options: --dots 8|9  --scale 1..8  --aspect  --transparent  (PNG)\n"
        "                --ice|--no-ice  --layout canvas|screen  --strict  --dos  --no-sauce\n"
        "                --title T  --author A  --group G  --color never|always|auto\n"
        "man tpedit explains each command and option.\n";
    return usage;
}

// Thrown for a mistake in the command line itself. runCommand() turns it into exit status 2 and a
// pointer to --help, where other failures give status 1, so the choice between this and
// std::runtime_error decides what the caller of the program sees.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Options with a value, and those without, each command takes.
struct CommandLine {
    std::vector<std::string> positional;
    // Keyed by the option's name with its dashes. An option given twice keeps its last value. One
    // given as --name= is present with an empty value, which is why some callers ask count() and
    // not value().
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    bool has(const std::string& flag) const { return flags.count(flag) > 0; }
    // `otherwise` stands in only for an option that was not given; an empty value that was given
    // comes back empty.
    std::string value(const std::string& name, const std::string& otherwise = "") const {
        auto it = values.find(name);
        return it == values.end() ? otherwise : it->second;
    }
};

// Sorts the words after argv[0], the command's own name, into positional arguments, options with
// values and flags. What a command may take is decided by the two sets it passes, so an option
// missing from both is refused here and the command's code does not have to look for strays.
CommandLine parse(int argc, char** argv, const std::set<std::string>& valueOptions,
                  const std::set<std::string>& flagOptions) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone - is shorter than two characters and so counts as positional, which lets it stand
        // for standard input or output. After -- every word is positional, so a file name may
        // begin with a dash.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        size_t equals = arg.find('=');
        // Without an equals sign `equals` is npos and substr() gives the whole word. With one,
        // --scale=3 splits into the name --scale and the value 3; only the first equals sign
        // splits, so a value may hold others.
        std::string name = arg.substr(0, equals);
        if (valueOptions.count(name)) {
            if (equals != std::string::npos) {
                line.values[name] = arg.substr(equals + 1);
            } else if (i + 1 < argc) {
                // The next word is the value whatever it looks like, a leading dash included, and
                // the increment keeps the loop from reading it again as an argument.
                line.values[name] = argv[++i];
            } else {
                throw UsageError(name + " needs a value");
            }
        } else if (flagOptions.count(arg)) {
            // A flag is matched by the whole word and not by `name`, so --ice=1 is refused as
            // unknown and not taken as --ice.
            line.flags.insert(arg);
        } else {
            throw UsageError("unknown option " + text::shellWord(arg));
        }
    }
    return line;
}

// Reads a whole decimal number between `low` and `high`, both included, or refuses the option by
// name.
int number(const std::string& given, const std::string& option, int low, int high) {
    char* end = nullptr;
    long value = strtol(given.c_str(), &end, 10);
    // An empty string needs its own test: strtol would return 0 with `end` on the terminator, just
    // as for a good number. In 12x `end` stops at the x, which is refused. A number too large for
    // long comes back as the limit of long and fails the range test, and that test has to come
    // before the cast to int.
    if (given.empty() || *end != '\0' || value < low || value > high) {
        throw UsageError(option + " takes a number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not " + text::shellWord(given));
    }
    return static_cast<int>(value);
}

// Column and row count from 0: 10,20 puts the page's top left corner at column 10 of row 20. A
// second comma stays in the row's part and number() refuses it there.
Placement placementOf(const CommandLine& line) {
    Placement placement;
    std::string from = line.value("--from");
    if (!from.empty()) {
        size_t comma = from.find(',');
        if (comma == std::string::npos)
            throw UsageError("--from takes COL,ROW, not " + text::shellWord(from));
        placement.column = number(from.substr(0, comma), "--from", 0, 65535);
        placement.row = number(from.substr(comma + 1), "--from", 0, 65535);
    }
    // The width is set only when the option is there, and its lower limit is 1, because the BIN
    // and title page readers take a width above 0 as one the user gave.
    if (line.values.count("--width")) placement.width = number(line.value("--width"), "--width", 1, 4096);
    return placement;
}

// Command-line text as the CP437 bytes SAUCE holds.
std::string sauceField(const CommandLine& line, const std::string& option, size_t size) {
    // The length is checked after the conversion, since SAUCE counts CP437 bytes: an é is two
    // bytes in UTF-8 but one here. Text that is too long is refused and not cut.
    std::optional<std::string> out = text::cp437FromUtf8(line.value(option));
    if (!out) throw UsageError(option + " is not UTF-8 text of characters CP437 has");
    if (out->size() > size) {
        throw UsageError(option + " is " + std::to_string(out->size()) + " characters; SAUCE holds " +
                         std::to_string(size));
    }
    return *out;
}

// A SAUCE field taken over from an input is held to the rule of one given on the command line:
// no control characters, which other tools would send to a terminal as they are.
std::string keptSauceField(const std::string& field, const std::string& option, const std::string& path) {
    // The bytes are read as unsigned: where char is signed, CP437 letters from 80h up would be
    // negative, fall below 0x20 and be refused as control characters.
    for (unsigned char c : field) {
        if (c < 0x20)
            throw std::runtime_error(shownName(path) + ": its SAUCE " + option.substr(2) +
                                     " holds control characters; " + option + " gives it another");
    }
    return field;
}

// The local date as eight digits, year first, the form SAUCE uses for its date field.
std::string today() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char text[16];
    strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// nullopt means no colours. With auto that is the answer unless the output is a terminal; with
// always the depth still comes from the environment, even when the output is a file or a pipe.
std::optional<text::ColourDepth> colourFor(const CommandLine& line, bool toTerminal) {
    std::string mode = line.value("--color", "auto");
    if (mode != "never" && mode != "always" && mode != "auto")
        throw UsageError("--color takes never, always or auto");
    if (mode == "never" || (mode == "auto" && !toTerminal)) return std::nullopt;
    return text::colourDepthFrom(getenv("COLORTERM"), getenv("TERM"));
}

// Where the page lies in the inputs and, when their names do not say it (always so for standard
// input), their format.
struct InputOptions {
    Placement placement;
    std::optional<Format> format;
};

InputOptions inputOptionsOf(const CommandLine& line) {
    InputOptions options{placementOf(line), std::nullopt};
    if (line.values.count("--from-format")) {
        options.format = formatOfWord(line.value("--from-format"), false);
        if (!options.format)
            throw UsageError("--from-format takes " + joined(words(Kind::Read), ", ", " or "));
    }
    return options;
}

struct Input {
    std::string path;  // "standard input" for -
    bool standardInput = false;
    // Has no initial value: readInput() sets it from --from-format, from the file's name or from
    // the content before it reads the art.
    Format format;
    Art art;
    uint64_t size = 0;   // in bytes
    bool empty = false;  // the file holds no byte
    SauceSplit split;    // where the data ends and its SAUCE record, of an art file
};

// A file, or standard input for "-".
Input readInput(const std::string& name, const InputOptions& options) {
    Input input;
    // `source` below reads from one of these two, so both are declared at the function's level and
    // live until the art has been read.
    Bytes bytes;
    std::optional<InputFile> file;
    if (name == "-") {
        input.path = StandardInputName;
        input.standardInput = true;
        bytes = readStandardInput();
        // Standard input has no name to go by, so without --from-format the bytes themselves have
        // to tell the format.
        input.format = options.format ? *options.format : formatOfContent(bytes);
    } else {
        // With --from-format the name is only resolved to a file and its extension has no say.
        // Otherwise findInput() gives both the path and, through its second argument, the format.
        if (options.format) {
            input.format = *options.format;
            input.path = pc::resolveDosName(name.c_str());
        } else {
            input.path = findInput(name, input.format);
        }
        // An empty path has two causes that need different messages. If the name still resolves to
        // a file, the file is there but its format is not known; if not, there is no such file.
        // When --from-format was given, the path came from this same lookup, so the second message
        // is the one that follows.
        if (input.path.empty()) {
            if (!pc::resolveDosName(name.c_str()).empty()) {
                throw std::runtime_error(shownName(name) + ": not a file that tpedit reads (a title file, " +
                                         joined(extensions(Kind::ArtRead, true), ", ", " or ") +
                                         "; --from-format names the format of any other)");
            }
            throw std::runtime_error(shownName(name) + ": no such file");
        }
        file.emplace(input.path);
    }
    Source source = file ? file->source() : Source(bytes);
    input.size = source.size();
    input.empty = input.size == 0;
    // The readers throw BadInput with only what is wrong, as they do not know the file's name; it
    // is put in front here. A title page is not searched for SAUCE, so its `split` keeps its
    // initial state.
    try {
        if (input.format != Format::TitlePage) input.split = splitSauce(source);
        input.art = readArt(input.format, source, options.placement);
    } catch (const BadInput& bad) {
        throw std::runtime_error(shownName(input.path) + ": " + bad.what());
    }
    return input;
}

// Standard input and the output - are not compared, as neither is a path. The qualifier is needed:
// inside this namespace the plain name finds this function and hides the one that takes two paths.
bool sameFile(const Input& input, const std::string& path) {
    return !input.standardInput && path != "-" && formats::sameFile(input.path, path);
}

// An art file that leaves the page blank is not what the user meant.
Input readPage(const std::string& name, const InputOptions& options) {
    // The commands that need a page come through here, while info uses readInput() so that it can
    // describe a file with no cell on the page. The tests run from the narrowest cause to the
    // widest: an empty file, then data without a cell, then art that lies wholly outside the page,
    // where the art's size is given to help choose another --from.
    Input input = readInput(name, options);
    const Art& art = input.art;
    if (art.cellsOnPage) return input;
    if (input.empty) throw std::runtime_error(shownName(input.path) + ": is empty: there is no page in it");
    if (!art.cellsLeftOut)
        throw std::runtime_error(shownName(input.path) + ": holds no cell: there is no page in it");
    const Placement& at = options.placement;
    throw std::runtime_error(shownName(input.path) + ": the page at --from " + std::to_string(at.column) +
                             "," + std::to_string(at.row) + " holds no cell of the art (" +
                             std::to_string(art.width) + " x " + std::to_string(art.height) + " cells)");
}

// iCE colours as the command line sets them; nullopt leaves them to the file.
std::optional<bool> iceOption(const CommandLine& line) {
    // Three answers and not two: callers use value_or(input.art.ice), so nullopt lets each file's
    // own setting through, while an explicit --no-ice overrides a file that asks for iCE colours.
    if (line.has("--ice") && line.has("--no-ice")) throw UsageError("--ice and --no-ice together");
    if (line.has("--ice")) return true;
    if (line.has("--no-ice")) return false;
    return std::nullopt;
}

int cat(int argc, char** argv) {
    CommandLine line =
        parse(argc, argv, {"--color", "--from", "--width", "--from-format"}, {"--ice", "--no-ice"});
    if (line.positional.size() != 1) throw UsageError("cat takes one PAGE");
    std::optional<bool> ice = iceOption(line);
    Input input = readPage(line.positional[0], inputOptionsOf(line));
    WriteOptions options;
    options.colours = colourFor(line, isatty(STDOUT_FILENO));
    options.ice = ice.value_or(input.art.ice);
    Bytes text = writeText(input.art.page, options);
    // The flush is part of the check: stdout may hold the bytes in its buffer, and an error such
    // as a full disk then shows only when they are flushed.
    if (fwrite(text.data(), 1, text.size(), stdout) != text.size() || fflush(stdout) != 0)
        throw std::runtime_error("cannot write the page out");
    return 0;
}

struct Export {
    std::string data;
    std::vector<Substitution> substituted;
};

// The format must have a writer; exportPages() checks that before it calls. A format without a
// substitution function yields an empty list, which the caller reads as an exact copy.
Export render(const Page& page, Format format, const WriteOptions& options) {
    const FormatInfo& info = formatInfo(format);
    Bytes bytes = info.write(page, options);
    return {std::string(bytes.begin(), bytes.end()),
            info.substitutions ? info.substitutions(page, options) : std::vector<Substitution>{}};
}

std::set<Format> formatsWithSauce() {
    std::set<Format> found;
    for (const FormatInfo& info : allFormats()) {
        if (info.write && info.sauceDataType != SauceNone) found.insert(info.format);
    }
    return found;
}

// The export options that shape only some formats, and what they shape.
struct FormatOption {
    const char* name;
    std::set<Format> formats;
    // Completes the refusal's sentence after "it sets", so it has to be a noun phrase.
    const char* shapes;
};
// An option that is not listed, such as --ice or --from, is accepted for every output format. The
// array is built at namespace scope, normally before main begins, and formatsWithSauce() runs
// then, so allFormats() must be usable during static initialisation.
const FormatOption formatOptions[] = {
    {"--dots", {Format::Png}, "a PNG's cell width"},
    {"--scale", {Format::Png}, "a PNG's size"},
    {"--aspect", {Format::Png}, "a PNG's pixels"},
    {"--transparent", {Format::Png}, "a PNG's background"},
    {"--layout", {Format::Ansi}, "an ANSI file's lines"},
    {"--dos", {Format::Ansi}, "the glyphs an ANSI file avoids"},
    {"--strict", {Format::Ansi}, "what becomes of glyphs ANSI cannot carry"},
    {"--no-sauce", {Format::Bin}, "whether a BIN file has a SAUCE record"},
    {"--title", formatsWithSauce(), "the SAUCE record"},
    {"--author", formatsWithSauce(), "the SAUCE record"},
    {"--group", formatsWithSauce(), "the SAUCE record"},
    {"--color", {Format::Text}, "a text file's colours"},
};

// An option given for a format it does not shape would be dropped without a word.
void refuseOptionsOtherFormatsTake(const CommandLine& line, Format format, const std::string& outName) {
    // Each name is looked up among both flags and values, as the table does not say which kind an
    // option is. For example, --dots 9 with OUT.bin is refused because --dots lists only PNG.
    for (const FormatOption& option : formatOptions) {
        if ((line.has(option.name) || line.values.count(option.name)) && !option.formats.count(format))
            throw UsageError(std::string(option.name) + " does not apply to " + shownName(outName) +
                             ": it sets " + option.shapes);
    }
}

// Without a slash rfind() gives npos, and npos + 1 wraps to 0, so the whole name is kept;
// art/A.NFO gives A.NFO.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// PAGE... --sheet OUT.png: the pages in a grid, each with its file's name under it.
int exportSheet(const CommandLine& line, const WriteOptions& options, std::optional<bool> ice,
                const InputOptions& inputs) {
    // The cheap checks on options and size come first, then each page is read, and the file is
    // written last, so a refusal leaves no sheet behind. In this mode each positional argument is
    // a page, and the output's name comes from --sheet.
    std::string out = line.value("--sheet");
    if (line.values.count("--to") || line.values.count("--out-dir"))
        throw UsageError("--sheet makes one file: it does not go with --to or --out-dir");
    if (formatOfExtension(out) != Format::Png)
        throw UsageError("--sheet makes a PNG; " + shownName(out) + " is not a .png");
    if (line.positional.empty()) throw UsageError("export --sheet needs at least one PAGE");
    refuseOptionsOtherFormatsTake(line, Format::Png, out);
    int count = static_cast<int>(line.positional.size());
    // About square by default.
    int columns = 1;
    while (columns * columns < count) ++columns;
    if (line.values.count("--columns")) columns = number(line.value("--columns"), "--columns", 1, 1000);
    // More columns than pages would only add empty cells to the grid: --columns 8 with 3 pages
    // makes 3.
    columns = std::min(columns, count);
    SheetSize size = sheetSize(count, columns, options.png);
    std::string pixels = std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
    // The size follows from the counts and PNG options alone, so a sheet that is too large is
    // refused before a page is read or its pixels are allocated.
    if (size.width * size.height > MaxSheetPixels) {
        throw UsageError("a sheet of " + std::to_string(count) + " pages is " + pixels + ", more than " +
                         std::to_string(MaxSheetPixels) + "; a smaller --scale or fewer pages make it fit");
    }
    std::vector<SheetPage> pages;
    for (const std::string& name : line.positional) {
        Input input = readPage(name, inputs);
        if (sameFile(input, out)) throw std::runtime_error(shownName(out) + ": is an input; not overwritten");
        // The caption is the file's name in CP437, with ? passed as the fallback character; the
        // result is used without a test, so this form of the call has to give a value. Each page
        // carries its own iCE setting, as one sheet may mix files.
        pages.push_back(
            {input.art.page, *text::cp437FromUtf8(baseName(input.path), '?'), ice.value_or(input.art.ice)});
    }
    Bytes png;
    try {
        png = writeSheet(pages, columns, options);
    } catch (const std::bad_alloc&) {
        // Caught here and not left to runCommand(), whose message could not name the sheet or its
        // size in pixels.
        throw std::runtime_error(shownName(out) + ": not enough memory for a sheet of " + pixels);
    }
    writeAtomically(out, std::string(png.begin(), png.end()));
    return 0;
}

// Works in stages: options, then a list of (page, output) jobs, then the reading and rendering of
// each job into memory, then the check of outputs against inputs, and the writing last. A new
// check belongs before the writing stage, so that a refusal leaves the disk as it was.
int exportPages(int argc, char** argv) {
    CommandLine line =
        parse(argc, argv,
              {"--to", "--out-dir", "--layout", "--title", "--author", "--group", "--color", "--from",
               "--width", "--dots", "--scale", "--sheet", "--columns", "--from-format"},
              {"--ice", "--no-ice", "--strict", "--dos", "--no-sauce", "--aspect", "--transparent"});
    std::optional<bool> ice = iceOption(line);
    WriteOptions options;
    options.sauce = !line.has("--no-sauce");
    options.dos = line.has("--dos");
    std::string layout = line.value("--layout", "canvas");
    if (layout != "canvas" && layout != "screen") throw UsageError("--layout takes canvas or screen");
    options.layout = layout == "screen" ? AnsiLayout::Screen : AnsiLayout::Canvas;
    options.date = today();
    if (line.values.count("--dots")) options.png.dots = number(line.value("--dots"), "--dots", 8, 9);
    if (line.values.count("--scale")) options.png.scale = number(line.value("--scale"), "--scale", 1, 8);
    options.png.aspect = line.has("--aspect");
    options.png.transparent = line.has("--transparent");
    InputOptions reading = inputOptionsOf(line);
    // The sheet branches off before the jobs are made, because there the second positional
    // argument is another page and not an output.
    if (line.values.count("--sheet")) return exportSheet(line, options, ice, reading);
    if (line.values.count("--columns")) throw UsageError("--columns goes with --sheet");

    // What goes where: PAGE OUT, PAGE - --to FORMAT (standard output), or PAGE... --to FORMAT
    // [--out-dir DIR].
    std::vector<std::pair<std::string, std::string>> jobs;
    std::optional<Format> toFormat;
    if (line.values.count("--to")) {
        toFormat = formatOfWord(line.value("--to"), true);
        if (!toFormat) throw UsageError("--to takes " + joined(words(Kind::Written), ", ", " or "));
    }
    // Only a - in second place of exactly two arguments means standard output; a - elsewhere is an
    // input.
    bool toStandardOutput = line.positional.size() == 2 && line.positional[1] == "-";
    options.colours = colourFor(line, toStandardOutput && isatty(STDOUT_FILENO));
    // With --to, each positional argument is an input, the last one too: A.NFO B.NFO --to bin
    // makes two files and does not write to B.NFO.
    if (toFormat && !toStandardOutput) {
        if (line.positional.empty()) throw UsageError("export --to needs at least one PAGE");
        for (const std::string& page : line.positional) {
            if (page == "-")
                throw UsageError(
                    "a page from standard input goes to OUT, or to - (standard output) with --to");
            // With --to bin, art/A.NFO has the base A and the folder art, and becomes art/A.bin,
            // or out/A.bin with --out-dir out. The test for a dot past position 0 keeps a name
            // such as .art whole, which would otherwise be left with no base.
            std::string base = page.substr(page.rfind('/') == std::string::npos ? 0 : page.rfind('/') + 1);
            size_t dot = base.rfind('.');
            if (dot != std::string::npos && dot > 0) base.resize(dot);
            std::string folder = line.value("--out-dir");
            if (folder.empty())
                folder = page.rfind('/') == std::string::npos ? "" : page.substr(0, page.rfind('/'));
            jobs.emplace_back(page, (folder.empty() ? "" : folder + "/") + base + "." + line.value("--to"));
        }
    } else {
        if (line.positional.size() != 2) throw UsageError("export takes PAGE OUT, or PAGE... --to FORMAT");
        if (line.values.count("--out-dir")) throw UsageError("--out-dir goes with PAGE... --to");
        // The name - has no extension to tell the format by.
        if (toStandardOutput && !toFormat)
            throw UsageError("export to standard output (-) needs --to FORMAT");
        jobs.emplace_back(line.positional[0], line.positional[1]);
    }

    // Every input is read and every output made before the first is written.
    std::vector<Export> exports;
    std::set<std::string> outputs;
    std::vector<Input> inputs;
    options.onePage = jobs.size() == 1;
    for (const auto& [pageName, outName] : jobs) {
        std::optional<Format> format = toFormat ? toFormat : formatOfExtension(outName);
        // The second half of the test matters for a format that is read but not written: its
        // extension is known, yet render() would call a null writer.
        if (!format || !formatInfo(*format).write) {
            throw UsageError(shownName(outName) + ": the name says no format tpedit writes (" +
                             joined(extensions(Kind::Written, false), ", ", ", ") + ")");
        }
        refuseOptionsOtherFormatsTake(line, *format, outName);
        // insert() reports false for a name already in the set. Two inputs can meet in one output:
        // a/X.NFO and b/X.NFO with --out-dir out --to bin would both become out/X.bin, and the
        // second would replace the first.
        if (!outputs.insert(outName).second)
            throw std::runtime_error(shownName(outName) + ": named as the output twice");
        if (outName == "-" && *format != Format::Text && isatty(STDOUT_FILENO)) {
            throw std::runtime_error(std::string("standard output is a terminal, not a place for ") +
                                     formatInfo(*format).name + " bytes (tpedit cat shows a page)");
        }
        Input input = readPage(pageName, reading);
        inputs.push_back(input);
        // A page taken from an art file keeps its SAUCE names and iCE colours unless told otherwise.
        WriteOptions these = options;
        // `these` is a fresh copy for each job, so one file's iCE setting and SAUCE names do not
        // pass to the next.
        these.ice = ice.value_or(input.art.ice);
        const Sauce* kept = input.art.sauce ? &*input.art.sauce : nullptr;
        // The command line wins, then the input's own SAUCE field, then an empty string. The
        // member pointer picks which field of the record is kept, so title, author and group share
        // the same rule and differ only in size.
        auto field = [&](const std::string& option, size_t size, const std::string Sauce::*member) {
            if (line.values.count(option)) return sauceField(line, option, size);
            return kept ? keptSauceField(kept->*member, option, input.path) : std::string();
        };
        these.title = field("--title", SauceTitleSize, &Sauce::title);
        these.author = field("--author", SauceAuthorSize, &Sauce::author);
        these.group = field("--group", SauceGroupSize, &Sauce::group);
        exports.push_back(render(input.art.page, *format, these));
        for (const Substitution& s : exports.back().substituted) {
            fprintf(stderr,
                    "tpedit: %s: cell %d,%d (column,row): glyph %02Xh cannot be written in %s; written as "
                    "%02Xh\n",
                    shownName(input.path).c_str(), s.column, s.row, s.glyph, formatInfo(*format).name,
                    s.writtenAs);
        }
        if (!exports.back().substituted.empty()) {
            fprintf(stderr, "tpedit: %s: use %s for an exact copy%s\n", shownName(outName).c_str(),
                    joined(extensions(Kind::Exact, false), ", ", " or ").c_str(),
                    line.has("--strict") ? "; nothing written (--strict)" : "");
            // Returning here leaves nothing written for the earlier pages either, because their
            // output is still only in `exports`.
            if (line.has("--strict")) return 1;
        }
    }
    // Each output is compared with every input and not just its own, since one job's output could
    // be the file another job was read from. The comparison waits until the inputs are read, as it
    // needs their resolved paths.
    for (size_t i = 0; i < jobs.size(); ++i) {
        for (const Input& input : inputs) {
            if (sameFile(input, jobs[i].second))
                throw std::runtime_error(shownName(jobs[i].second) + ": is an input; not overwritten");
        }
    }
    // Folders are made only after the last check, so a refused command does not leave empty ones.
    if (!line.value("--out-dir").empty()) makeFolders(line.value("--out-dir"));
    // exports[i] belongs to jobs[i]: the loop above adds one for each job, in order, or leaves the
    // function.
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].second == "-") {
            writeStandardOutput(exports[i].data);
        } else {
            writeAtomically(jobs[i].second, exports[i].data);
        }
    }
    return 0;
}

// `widthFrom` is a phrase set by the reader: a BIN file without a usable width gives "width
// guessed from its size; --width N sets it", and one with SAUCE gives "width from SAUCE".
std::string widthText(const Art& art) {
    return art.widthGuessed ? "width guessed from " + art.widthFrom + "; --width N sets it"
                            : "width from " + art.widthFrom;
}

// The art's notes, its font's compared with the VGA font when the PNG module can load that.
std::vector<std::string> artNotes(const Art& art) {
    pc::VgaFont vga;
    std::string error;
    // The module is tried only for art that brings its own font. If it cannot be loaded, null is
    // passed, the notes are made without the comparison and the error text is dropped, as this is
    // no reason to fail the command. The pointer is to a local and is good only for this call.
    return notes(art, art.font && vgaFontFromModule(&vga, &error) ? &vga : nullptr);
}

int importArt(int argc, char** argv) {
    CommandLine line = parse(argc, argv, {"--from", "--width", "--from-format"}, {"--create"});
    if (line.positional.size() != 2) throw UsageError("import takes ART PAGE");
    // The art is read and found to hold a page before the target is touched, so an unreadable
    // input cannot cost the user an existing title file.
    Input input = readPage(line.positional[0], inputOptionsOf(line));
    bool create = line.has("--create");
    std::string target;
    if (create) {
        target = createTitleFile(line.positional[1], input.art.page);
    } else {
        // A title file as the editor finds one, whatever else its name ends in (A.NFO.ans).
        target = pc::resolveDosName(titleFileName(line.positional[1]).c_str());
        if (target.empty()) {
            throw std::runtime_error(shownName(titleFileName(line.positional[1])) +
                                     ": no such title file (--create makes a new one)");
        }
        if (sameFile(input, target))
            throw std::runtime_error(shownName(target) + ": is the input; not overwritten");
        writeTitlePage(target, input.art.page, false);
    }

    const Art& art = input.art;
    std::string summary =
        shownName(input.path) + " -> " + shownName(target) + ": " + formatInfo(input.format).name;
    if (input.format != Format::TitlePage) {
        summary += " " + std::to_string(art.width) + " x " + std::to_string(art.height) + " (" +
                   widthText(art) + ")";
    }
    Placement placement = placementOf(line);
    summary += ", page from " + std::to_string(placement.column) + "," + std::to_string(placement.row);
    if (art.cellsLeftOut) summary += "; cells outside it left out";
    if (art.mappedColours > 0)
        summary +=
            "; " + std::to_string(art.mappedColours) + " cells in colours mapped to the nearest VGA colour";
    int blinking = 0;
    // Attributes sit at the odd offsets, and bit 7 shifted down is 0 or 1, so the sum counts the
    // cells that have it: 9Fh adds 1, 1Fh adds 0. With iCE colours that bit meant a bright
    // background in the art, but the editor shows it as blink, so the user is told.
    for (int i = 1; i < PageBytes; i += 2) blinking += art.page[static_cast<size_t>(i)] >> 7;
    if (art.ice && blinking > 0) {
        summary += "; " + std::to_string(blinking) +
                   " cells with a bright background (iCE colours) blink in the editor";
    }
    std::vector<std::string> ignored = artNotes(art);
    if (!ignored.empty()) {
        summary += "; ignored:";
        for (size_t i = 0; i < ignored.size(); ++i) summary += (i ? ", " : " ") + ignored[i];
    }
    printf("%s\n", summary.c_str());
    return 0;
}

// Masks 6 and 18h each pick out a field of two bits, compared as a whole and not bit by bit. A
// field that matches neither of its two values adds nothing, and when nothing is added the text is
// "none".
std::string flagsText(uint8_t flags) {
    std::string text;
    auto add = [&](const char* what) { text += (text.empty() ? "" : ", ") + std::string(what); };
    if (flags & SauceNonBlink) add("iCE colours");
    if ((flags & 6) == SauceLetters8) add("8-dot cells");
    if ((flags & 6) == SauceLetters9) add("9-dot cells");
    if ((flags & 0x18) == SauceAspectLegacy) add("4:3 aspect");
    if ((flags & 0x18) == SauceAspectSquare) add("square pixels");
    return text.empty() ? "none" : text;
}

void printSauce(const SauceSplit& split) {
    if (const Sauce* s = split.sauce ? &*split.sauce : nullptr) {
        printf("SAUCE title \"%s\", author \"%s\", group \"%s\", date %s\n", shownText(s->title).c_str(),
               shownText(s->author).c_str(), shownText(s->group).c_str(), shownText(s->date).c_str());
        printf("  %s, TInfo %u %u %u %u, flags %02Xh (%s), font \"%s\"\n",
               sauceTypeText(s->dataType, s->fileType).c_str(), s->tinfo[0], s->tinfo[1], s->tinfo[2],
               s->tinfo[3], s->flags, flagsText(s->flags).c_str(), shownText(s->font).c_str());
        // The record's FileSize is only reported: the data's length comes from the split, and a
        // record that disagrees with it is pointed out here.
        printf("  FileSize %u%s\n", s->fileSize,
               s->fileSize == split.dataLength ? " (the data's size)" : " (not the data's size; not used)");
        for (const std::string& comment : s->comments) printf("  comment: %s\n", shownText(comment).c_str());
    } else {
        printf("no SAUCE record\n");
    }
}

// The size in pixels a PNG's header gives, or empty when it is no PNG.
std::string pngSize(const Bytes& bytes) {
    static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                        0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // The 16 bytes compared are the PNG signature and the start of the IHDR chunk, its length of
    // 13 and its name. Width and height follow at 16 and 20, so 24 bytes are enough, and the size
    // test comes first to keep the reads inside them.
    if (bytes.size() < 24 || !std::equal(std::begin(signature), std::end(signature), bytes.begin()))
        return "";
    auto word = [&](size_t at) {
        // PNG numbers have their high byte first: 00 00 02 80 is 2 x 256 + 128 = 640. The top byte
        // is widened before the shift, as 80h or more shifted by 24 does not fit in a signed int.
        return static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
               bytes[at + 3];
    };
    return std::to_string(word(16)) + " x " + std::to_string(word(20)) + " pixels";
}

// The lines of a text's first `end` bytes, counted a stretch at a time.
uint64_t countLines(const Source& source, uint64_t end) {
    uint64_t lines = 0;
    for (uint64_t at = 0; at < end;) {
        // At most 1 MiB is held at a time, so a large text does not have to fit in memory.
        Bytes stretch = source.bytes(at, static_cast<size_t>(std::min<uint64_t>(end - at, 1 << 20)));
        // An empty stretch means the source gave less than `end` promised; without this exit `at`
        // would stop moving and the loop would not finish.
        if (stretch.empty()) break;
        lines += static_cast<uint64_t>(std::count(stretch.begin(), stretch.end(), '\n'));
        at += stretch.size();
    }
    return lines;
}

// A file of a format tpedit writes but does not read (a PNG, text), or of none, told by its size
// and its SAUCE record.
int infoOfOther(const std::string& name) {
    std::string path = pc::resolveDosName(name.c_str());
    if (path.empty()) throw std::runtime_error(shownName(name) + ": no such file");
    InputFile file(path);
    const Source& source = file.source();
    SauceSplit split = splitSauce(source);
    std::optional<Format> format = formatOfExtension(path);
    std::string kind = format ? formatInfo(*format).name : "";
    // A file named as a PNG whose header does not match is still listed, only without a size in
    // pixels.
    if (format == Format::Png && !pngSize(source.bytes(0, 24)).empty())
        kind += " " + pngSize(source.bytes(0, 24));
    if (format == Format::Text) {
        uint64_t lines = countLines(source, split.dataLength);
        kind += ", " + std::to_string(lines) + (lines == 1 ? " line" : " lines");
    }
    // With neither a known extension nor a SAUCE record there is nothing to tell beyond the byte
    // count, so this is an error; either one alone is enough to go on.
    if (!format && !split.sauce) {
        throw std::runtime_error(shownName(name) + ": not a file that tpedit reads (a title file, " +
                                 joined(extensions(Kind::ArtRead, true), ", ", " or ") +
                                 "), and no SAUCE record");
    }
    printf("%s: %s%llu bytes", shownName(path).c_str(), kind.empty() ? "" : (kind + ", ").c_str(),
           static_cast<unsigned long long>(source.size()));
    if (split.sauce) printf(" (%zu before SAUCE)", split.dataLength);
    printf("\n");
    printSauce(split);
    for (const std::string& note : split.notes) printf("note: %s\n", note.c_str());
    return 0;
}

int info(int argc, char** argv) {
    CommandLine line = parse(argc, argv, {}, {});
    if (line.positional.size() != 1) throw UsageError("info takes one FILE");
    Format readable;
    // Only whether a path was found matters here: readInput() looks the name up again and sets the
    // format itself. A name that findInput() does not take goes to infoOfOther(), which also
    // reports a missing file.
    if (findInput(line.positional[0], readable).empty()) return infoOfOther(line.positional[0]);
    Input input = readInput(line.positional[0], {});
    const SauceSplit& split = input.split;
    const Art& art = input.art;
    printf("%s: %s, %llu bytes", shownName(input.path).c_str(), formatInfo(input.format).name,
           static_cast<unsigned long long>(input.size));
    // A title page has a fixed size and was not searched for SAUCE, so the lines on width, record
    // and notes below do not apply to it.
    if (input.format == Format::TitlePage) {
        printf("; the page is its first %d bytes\n", PageBytes);
        return 0;
    }
    printf(" (%zu of data), %d x %d cells, %s\n", split.dataLength, art.width, art.height,
           widthText(art).c_str());
    printSauce(split);
    for (const std::string& note : artNotes(art)) printf("note: %s\n", note.c_str());
    return 0;
}

}  // namespace

// These words must match the ones runCommand() tests: there, a word it does not recognise falls
// through to info().
bool isCommand(const char* word) {
    return strcmp(word, "cat") == 0 || strcmp(word, "export") == 0 || strcmp(word, "import") == 0 ||
           strcmp(word, "info") == 0;
}

int runCommand(int argc, char** argv) {
    std::string command = argv[0];
    // Help is looked for before the command parses its arguments, so it is shown even when the
    // rest of the line is wrong. The search stops at --, after which -h is a file name.
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(commandUsage().c_str(), stdout);
            return 0;
        }
    }
    // The order of the handlers counts: UsageError, bad_alloc and length_error all derive from
    // std::exception, so the general handler has to come last or it would take them first. The
    // status is 2 for a wrong command line and 1 for other failures.
    try {
        if (command == "cat") return cat(argc, argv);
        if (command == "export") return exportPages(argc, argv);
        if (command == "import") return importArt(argc, argv);
        return info(argc, argv);
    } catch (const UsageError& error) {
        fprintf(stderr, "tpedit %s: %s (try tpedit %s --help)\n", command.c_str(), error.what(),
                command.c_str());
        return 2;
    } catch (const std::bad_alloc&) {
        // What the library calls it is no message for a user.
        fprintf(stderr, "tpedit %s: not enough memory\n", command.c_str());
        return 1;
    } catch (const std::length_error&) {
        // The standard containers throw length_error when asked for more than they can ever hold,
        // which for the user is the same as running out of memory.
        fprintf(stderr, "tpedit %s: not enough memory\n", command.c_str());
        return 1;
    } catch (const std::exception& error) {
        fprintf(stderr, "tpedit: %s\n", error.what());
        return 1;
    }
}

}  // namespace formats
