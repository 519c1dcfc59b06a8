#include "shell/CommandLine.h"

#include "revozodod/UTF.h"

namespace kestopro {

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
    const std::u16string& text = arguments[1];
    if (text.empty() || text.size() > 20 || text[0] < u'0' || text[0] > u'9')
        return 0;
    double whole = 0;
    double fraction = 0;
    double scale = 1;
    bool afterPoint = false;
    for (char16_t c : text) {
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
