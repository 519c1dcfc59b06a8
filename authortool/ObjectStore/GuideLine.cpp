/*
 * Moves a page's guides between memory, the binary archive and the XML text. The binary form keeps
 * exact twips, while the XML holds whole pixels of 20 twips, so a trip through the XML drops any
 * fraction of a pixel. SetXML empties the list before it parses, whereas loading in Serialize adds
 * to whatever is there. Parsing is plain text search, not a full XML reader, and keeps the guides
 * it could read when the rest is cut short.
 */
#include "ObjectStore/GuideLine.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "mivrel/Archive.h"

void VectorOfCGuideLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<uint32_t>(size());
        for (const CGuideLine& guide : *this)
            ar << int32_t{guide.IsVertical() ? 1 : 0} << guide.Location();
        return;
    }
    uint32_t count = 0;
    ar >> count;
    // Guides are read one at a time: a damaged count ends at the end of the
    // data.
    for (uint32_t i = 0; i < count; ++i) {
        int32_t direction = 0;
        int32_t location = 0;
        ar >> direction >> location;
        // The low byte alone decides: 1 loads as vertical, 256 as horizontal.
        push_back(CGuideLine((direction & 0xFF) != 0, location));
    }
}

bool VectorOfCGuideLine::ContainsGuide(const CGuideLine* guide) const
{
    if (!guide)
        return false;
    // Equality covers orientation and location, so a differing dirty flag or other axis still
    // counts as contained.
    for (const CGuideLine& g : *this)
        if (g == *guide)
            return true;
    return false;
}

bool VectorOfCGuideLine::GetXML(CString& text) const
{
    std::string out = "<guidelines>\n";
    for (const CGuideLine& guide : *this) {
        char line[80];
        // The division truncates toward zero: 50 twips are written as 2 and come back as 40.
        std::snprintf(line, sizeof line, "<guideline direction=\"%c\">%d</guideline>\n",
                      guide.IsVertical() ? 'v' : 'h', guide.Location() / 20);
        out += line;
    }
    out += "</guidelines>\n";
    text = CString::FromUtf8(out);
    return true;
}

bool VectorOfCGuideLine::SetXML(const CString& text)
{
    // Clearing comes before the empty test, so an empty text also leaves no guides behind although
    // the result is false.
    clear();
    if (text.IsEmpty())
        return false;
    const std::string utf8 = text.ToUtf8();
    const std::string open = "<guidelines";
    const std::string close = "</guidelines";
    // The body must start after this tag, because the element search for "<guideline" would also
    // match "<guidelines".
    const size_t first = utf8.find(open);
    const size_t last = utf8.rfind(close);
    std::string body;
    if (first != std::string::npos) {
        const size_t start = first + open.size();
        // A missing closing tag takes the rest of the text; a closing tag that stands before the
        // opening one leaves the body empty.
        if (last != std::string::npos && first < last)
            body = utf8.substr(start, last - start);
        else if (last == std::string::npos)
            body = utf8.substr(start);
    }
    size_t cursor = 0;
    bool any = false;
    for (;;) {
        const size_t begin = body.find("<guideline", cursor);
        if (begin == std::string::npos)
            break;
        const size_t end = body.find("</guideline", begin + 1);
        if (end == std::string::npos)
            break;
        const std::string element = body.substr(begin, end + std::string("</guideline").size() - begin);
        cursor = end + std::string("</guideline").size();

        std::string value;
        const size_t gt = element.find('>');
        if (gt != std::string::npos) {
            const size_t lt = element.find('<', gt + 1);
            if (lt != std::string::npos)
                value = element.substr(gt + 1, lt - gt - 1);
        }
        std::string direction;
        const size_t attr = element.find("direction");
        if (attr != std::string::npos) {
            const size_t eq = element.find('=', attr);
            const size_t q1 = eq == std::string::npos ? eq : element.find('"', eq);
            const size_t q2 = q1 == std::string::npos ? q1 : element.find('"', q1 + 1);
            if (q2 != std::string::npos)
                direction = element.substr(q1 + 1, q2 - q1 - 1);
        }
        if (value.empty() || direction.empty())
            continue;
        // The C library's reading of leading digits; out-of-range values
        // saturate instead of overflowing.
        long pixels = std::strtol(value.c_str(), nullptr, 10);
        // The bound keeps the product below in 32 bits: 107374182 * 20 is 2147483640, just under
        // the limit of 2147483647.
        pixels = std::max(-107374182L, std::min(107374182L, pixels));
        // Any direction that does not begin with a small v becomes horizontal.
        CGuideLine guide(direction[0] == 'v', static_cast<int32_t>(pixels * 20));
        guide.SetDirty(true);
        push_back(guide);
        any = true;
    }
    return any;
}
