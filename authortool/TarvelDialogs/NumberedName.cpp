#include "TarvelDialogs/NumberedName.h"

#include <algorithm>

namespace tarvel {

std::u16string TryAddOne(const std::u16string& name)
{
    std::u16string text = name;
    bool bracket = false;
    if (!text.empty() && text.back() == u']') {
        text.pop_back();
        bracket = true;
    }
    size_t start = text.size();
    while (start > 0 && text[start - 1] >= u'0' && text[start - 1] <= u'9')
        --start;
    if (start == text.size())
        return {};
    // The run is counted up as text, so that no length of digits overflows.
    std::u16string run = text.substr(start);
    size_t i = run.size();
    while (i > 0) {
        --i;
        if (run[i] != u'9') {
            ++run[i];
            break;
        }
        run[i] = u'0';
        if (i == 0)
            run.insert(run.begin(), u'1');
    }
    // Leading zeros of the run are dropped, as a number written anew has none.
    const size_t firstDigit = std::min(run.find_first_not_of(u'0'), run.size() - 1);
    run.erase(0, firstDigit);
    text.replace(start, std::u16string::npos, run);
    if (bracket)
        text.push_back(u']');
    return text;
}

} // namespace tarvel
