/*
 * Answers questions about the raw command line and turns it into the form the application works
 * with. The information options and the display check read argc and argv directly, so they need no
 * conversion first. The launch stamp is taken from the converted list instead, because finding one
 * shortens that list; code that reads arguments by position after the program should therefore run
 * after it.
 */
#include "shell/CommandLine.h"

#include "revozodod/UTF.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

namespace kestopro {

std::string ApplicationNameAndVersion()
{
    return std::string("Kesto Pro ") + KESTO_VERSION;
}

std::string UsageText()
{
    return "usage: kestopro [options] [DOC...]\n"
           "       kestopro --publish DOC [OUT.swf]\n"
           "\n"
           "Opens each document DOC in a tab of the main window.\n"
           "\n"
           "  --quit-after-load  open the documents, print them as the Window menu lists them, and quit\n"
           "  -AlwaysRunJSKS     always run script files that are opened\n"
           "  -SilkTest          start for automated user-interface testing\n"
           "  -specifier NAME [-nostartupscreen] [-instance N]\n"
           "                     the form another application launches this one with (the launch\n"
           "                     parameters arrive through the messaging channel)\n"
           "  UnitTest           (as the first argument) run the built-in tests instead of the window\n"
           "  --publish DOC [OUT.swf]\n"
           "                     publish DOC as a SWF movie (by default beside DOC) without a window;\n"
           "                     exit status 0 written, 1 failed, 2 wrong use\n"
           "  --help             print this text and exit\n"
           "  --version          print the version and exit\n";
}

// Scanning goes left to right and stops at the first match, so "--version --help" prints the
// version alone. The result -1 cannot be confused with the success status 0.
int RunInformationOptions(int argc, const char* const* argv, std::ostream& out)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            out << UsageText();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            out << ApplicationNameAndVersion() << "\n";
            return 0;
        }
    }
    return -1;
}

bool HasDisplayFor(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        // The toolkit takes its options with one dash or two.
        const char* option = std::strncmp(argv[i], "--", 2) == 0 ? argv[i] + 1 : argv[i];
        // The option counts only when a value follows it; a trailing "-platform" falls through to
        // the environment check.
        if (std::strcmp(option, "-platform") == 0 && i + 1 < argc)
            return true;
    }
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as not set.
        if (value && *value)
            return true;
    }
    return false;
}

std::string NoDisplayText()
{
    return "kestopro: no display to show the window on (DISPLAY is not set).\n"
           "Start it on a display, run scripts/run (it starts one under Xvfb when there is none),\n"
           "or publish without a window: kestopro --publish DOC [OUT.swf]\n";
}

std::vector<std::u16string> ArgumentsFromCommandLine(int argc, const char* const* argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(revozodod::utility::UTF8to16(argv[i] ? argv[i] : ""));
    return arguments;
}

double TakeLaunchTimeStamp(std::vector<std::u16string>& arguments, double now)
{
    if (arguments.size() < 2)
        return 0;
    // This refers into the list itself, so it must not be used after the erase below.
    const std::u16string& text = arguments[1];
    if (text.empty() || text.size() > 20 || text[0] < u'0' || text[0] > u'9')
        return 0;
    double whole = 0;
    double fraction = 0;
    double scale = 1;
    bool afterPoint = false;
    for (char16_t c : text) {
        // Only the first point is accepted; a second one, as in "1.2.3", reaches the last branch
        // and rejects the whole argument. For "12.5", whole becomes 12, scale 0.1 and fraction
        // 0.5, giving 12.5.
        if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (c >= u'0' && c <= u'9') {
            if (afterPoint) {
                scale /= 10;
                fraction += (c - u'0') * scale;
            } else {
                whole = whole * 10 + (c - u'0');
            }
        } else {
            return 0;
        }
    }
    const double stamp = whole + fraction;
    if (now - stamp <= 0)
        return 0;
    arguments.erase(arguments.begin() + 1);
    return stamp;
}

} // namespace kestopro
