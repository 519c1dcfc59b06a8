/*
 * Scans a script once from left to right, skipping whole string literals and keeping a stack of
 * open brackets, and returns at the first fault found. The last non-blank unit outside strings is
 * remembered, which is how a gap between commas or brackets is noticed.
 */
#include "ScriptCheck.h"

#include <vector>

namespace historytest {

std::string CheckScript(const std::u16string& s, bool requireArguments)
{
    std::vector<char16_t> stack;
    char16_t previous = 0;   // the last unit outside strings that is not blank
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'\'' || c == u'"') {
            size_t j = i + 1;
            for (; j < s.size() && s[j] != c; ++j) {
                // Steps over the escaped unit, so an escaped quote does not end the string.
                if (s[j] == u'\\')
                    ++j;
                else if (s[j] == u'\n' || s[j] == u'\r' || s[j] == 0x2028 || s[j] == 0x2029)
                    return "line terminator inside a string at " + std::to_string(j);
                else if (s[j] < 0x20)
                    return "control character inside a string at " + std::to_string(j);
            }
            // A trailing backslash can carry j one past the size, hence the >= test.
            if (j >= s.size())
                return "unterminated string at " + std::to_string(i);
            i = j;
            // A string counts as an argument, so ('a', 'b') has no gap.
            previous = u'\'';
            continue;
        }
        if (c == u'%')
            return "placeholder left at " + std::to_string(i);
        if (c == u'(' || c == u'[' || c == u'{') {
            stack.push_back(c);
        } else if (c == u')' || c == u']' || c == u'}') {
            const char16_t open = c == u')' ? u'(' : c == u']' ? u'[' : u'{';
            if (stack.empty() || stack.back() != open)
                return "unbalanced bracket at " + std::to_string(i);
            // Catches \"(a, )\" but lets \"()\" pass, since a call may have no arguments.
            if (requireArguments && previous == u',')
                return "empty argument before " + std::to_string(i);
            stack.pop_back();
        } else if (requireArguments && c == u',' && (previous == u',' || previous == u'(' || previous == u'{')) {
            return "empty argument at " + std::to_string(i);
        }
        if (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t')
            previous = c;
    }
    if (!stack.empty())
        return "unclosed bracket";
    return std::string();
}

} // namespace historytest
