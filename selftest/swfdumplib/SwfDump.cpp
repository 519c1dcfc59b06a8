/*
 * Turns command-line arguments into settings on a CInputScript, lets it dump the input file, and
 * provides the two printf-style writers for the text. SwfDump first collects options and paths,
 * which may be mixed in any order, then sets the base name and starts the parse. The writers share
 * one global flag, so dumps in the same process are not independent of each other.
 */
#include "selftest/swfdumplib/SwfDump.h"

#include "selftest/swfdumplib/CInputScript.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <new>

namespace swfdumplib {

// Gates dumpstr: the tag loop sets it to the opposite of the brief option at
// the start of every tag and the dump clears it when the tag loop ends.
bool allowEmitDuringDumpStr = false;

int dumpstr(FILE* out, char const* format, ...)
{
    // Suppresses the text alone; the caller's arguments have already been evaluated, including
    // reads that advance the input.
    if (!allowEmitDuringDumpStr || !out) return 1;
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    return 1;
}

int dumpxmlstr(FILE* out, char const* format, ...)
{
    // Does not consult the brief flag, so opening and closing elements stay paired when details
    // are silenced.
    if (!out) return 1;
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    return 1;
}

void usage()
{
    std::fputs("updated October 5, 2009\n"
               "usage: swfdump [-a][-i][-s][-t][-o][-b][-r][-c] inputFile [outputFile]\n"
               "\n"
               "       -a dumps all data (tag, image, sound)\n"
               "       -i dumps image data (image)\n"
               "       -s dumps sound data (sound)\n"
               "       -t dumps full tag data\n"
               "       -o dumps tag and action offsets\n"
               "       -b dumps brief tag data\n"
               "       -c extracts AS3 bytecode to .abc files (in current directory)\n"
               "       -d extracts binary data to .swf files (in current directory)\n"
               "       -x suppress metadata from dump and adjust fileoffsets\n"
               "\n",
               stderr);
}

namespace {

// The name between the last folder separator and a ".swf" extension (any
// letter case), or null when the name does not end in ".swf".
std::unique_ptr<std::string> BaseNameOf(const char* path)
{
    const size_t len = std::strlen(path);
    // Exactly four characters could be no more than the extension, with no name before it. The
    // check also keeps the pointer below inside the string.
    if (len <= 4) return nullptr;
    const char* ext = path + len - 4;
    if (ext[0] != '.' || std::tolower(static_cast<unsigned char>(ext[1])) != 's'
        || std::tolower(static_cast<unsigned char>(ext[2])) != 'w'
        || std::tolower(static_cast<unsigned char>(ext[3])) != 'f')
        return nullptr;
    const char* start = path;
    // Both slash styles count as separators, so dir\Movie.SWF gives Movie. A path such as dir/.swf
    // gives an empty name, not null.
    for (const char* p = path; p < ext; ++p)
        if (*p == '/' || *p == '\\') start = p + 1;
    return std::make_unique<std::string>(start, ext);
}

} // namespace

int SwfDump(int argc, char const** argv)
{
    if (argc < 2) {
        usage();
        return -1;
    }
    std::unique_ptr<CInputScript> script(new (std::nothrow) CInputScript);
    if (!script) {
        std::fputs("Couldn't allocate CInputScript\n", stderr);
        return -1;
    }
    const char* input = nullptr;
    const char* outputPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg) continue;
        if (arg[0] == '-') {
            // Options are a dash and one letter. A lone dash or a combined form such as -ab is
            // skipped without a message.
            if (std::strlen(arg) != 2) continue;
            switch (std::tolower(static_cast<unsigned char>(arg[1]))) {
            case 'a':
                script->optFullTagData = 1;
                script->optImageData = 1;
                script->optSoundData = 1;
                break;
            case 't': script->optFullTagData = 1; break;
            case 'i': script->optImageData = 1; break;
            case 's': script->optSoundData = 1; break;
            case 'b': script->optBrief = 1; break;
            case 'o': script->optOffsets = 1; break;
            case 'c': script->optExtractAbc = true; break;
            case 'd': script->optExtractBinary = true; break;
            case 'x': script->optSuppressMetadata = true; break;
            default: std::fprintf(stderr, "Ignoring invalid option: %c\n", arg[1]); break;
            }
            continue;
        }
        // The first plain argument is the input and the second the output; further ones replace
        // the output path.
        if (!input)
            input = arg;
        else
            outputPath = arg;
    }
    if (!input) {
        usage();
        return -1;
    }
    // Must precede ParseFile, which runs the whole dump. The name stays null for an input without
    // the .swf extension.
    script->baseName = BaseNameOf(input);
    script->ParseFile(input, outputPath);
    return 0;
}

} // namespace swfdumplib
