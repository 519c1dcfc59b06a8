/*
 * Implements printf-style formatting for CString over an array of tagged arguments. FormatList
 * parses each specification itself, takes arguments in order and converts them by their recorded
 * kind, not by what the format claims. Numbers and pointers go through snprintf with a rebuilt
 * narrow format, while characters and strings are padded directly as UTF-16. An argument that is
 * absent or of an unsuitable kind adds no text.
 */
#include "mivrel/String.h"

#include <cstdio>
#include <string>

namespace {

using mivrel::FormatArg;

long long ArgAsSigned(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::kSigned: return a.i;
    case FormatArg::kUnsigned: return static_cast<long long>(a.u);
    case FormatArg::kDouble: return static_cast<long long>(a.d);
    default: return 0;
    }
}

// lengthBits comes from the length modifier: -1 gives 65535 at 16 bits and 4294967295 at 32.
// Values that are not negative keep all their bits, whatever the modifier.
unsigned long long ArgAsUnsigned(const FormatArg& a, int lengthBits)
{
    unsigned long long v = 0;
    switch (a.kind) {
    case FormatArg::kSigned: v = static_cast<unsigned long long>(a.i); break;
    case FormatArg::kUnsigned: v = a.u; break;
    case FormatArg::kDouble: v = static_cast<unsigned long long>(a.d); break;
    default: return 0;
    }
    // A negative int printed with %u or %x shows its bits at the argument's width.
    if (a.kind == FormatArg::kSigned && a.i < 0 && lengthBits < 64)
        v &= (1ull << lengthBits) - 1;
    return v;
}

double ArgAsDouble(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::kSigned: return static_cast<double>(a.i);
    case FormatArg::kUnsigned: return static_cast<double>(a.u);
    case FormatArg::kDouble: return a.d;
    default: return 0.0;
    }
}

// Also false for null, which is what the caller gets once the arguments have run out.
bool IsNumber(const FormatArg* a)
{
    return a && (a->kind == FormatArg::kSigned || a->kind == FormatArg::kUnsigned || a->kind == FormatArg::kDouble);
}

void AppendAscii(std::u16string& out, const char* text)
{
    // Going through unsigned char keeps bytes above 127 from being sign-extended into 0xFFxx
    // units.
    for (; *text; ++text)
        out.push_back(static_cast<unsigned char>(*text));
}

// Width counts UTF-16 units and is a minimum: "ab" at width 5 gets three spaces, and longer text
// is not cut.
void AppendPadded(std::u16string& out, std::u16string_view text, int width, bool left)
{
    size_t pad = width > 0 && static_cast<size_t>(width) > text.size() ? width - text.size() : 0;
    if (!left)
        out.append(pad, u' ');
    out.append(text);
    if (left)
        out.append(pad, u' ');
}

} // namespace

void CString::FormatList(const char16_t* format, const mivrel::FormatArg* args, size_t count)
{
    // The result is built apart and swapped in at the end, so the format and text arguments may
    // point into this same string.
    std::u16string out;
    size_t next = 0;
    // Each call uses up one argument, even if its kind then turns out not to fit, so later
    // specifications keep their places.
    auto take = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };

    for (const char16_t* p = format; p && *p; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        ++p;
        if (*p == u'%') {
            out.push_back(u'%');
            continue;
        }
        std::string flags;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
            flags.push_back(static_cast<char>(*p++));
        // -1 stands for no width given, which differs from a written 0.
        int width = -1;
        if (*p == u'*') {
            const FormatArg* a = take();
            width = a ? static_cast<int>(ArgAsSigned(*a)) : 0;
            // As in printf, a negative width from an argument means left alignment: -5 becomes the
            // flag '-' and width 5.
            if (width < 0) {
                flags.push_back('-');
                width = -width;
            }
            ++p;
        } else {
            // Digits are taken only while width is below 100000, so the value stays at or under
            // 999999 and cannot overflow an int.
            while (*p >= u'0' && *p <= u'9' && width < 100000)
                width = (width < 0 ? 0 : width * 10) + (*p++ - u'0');
        }
        int precision = -1;
        if (*p == u'.') {
            ++p;
            // A lone point means precision 0. A negative value from an argument stays negative and
            // is later treated as no precision.
            precision = 0;
            if (*p == u'*') {
                const FormatArg* a = take();
                precision = a ? static_cast<int>(ArgAsSigned(*a)) : 0;
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9' && precision < 100000)
                    precision = precision * 10 + (*p++ - u'0');
            }
        }
        // Both limits keep padded output within reach of the fixed buffer below.
        if (width > 4096)
            width = 4096;
        if (precision > 4096)
            precision = 4096;
        int bits = 32;
        for (;;) {
            if (*p == u'h') {
                // The first h selects 16 bits and a second one 8.
                bits = bits == 16 ? 8 : 16;
                ++p;
            } else if (*p == u'l' || *p == u'L' || *p == u'z' || *p == u'j' || *p == u't') {
                bits = 64;
                ++p;
            } else if (*p == u'I' && p[1] == u'6' && p[2] == u'4') {
                bits = 64;
                p += 3;
            } else {
                break;
            }
        }
        char16_t conv = *p;
        // The format ended inside a specification, so the fragment is dropped: "abc%5" gives
        // "abc". Leaving the loop here also keeps its ++p from stepping over the terminator.
        if (conv == 0)
            break;

        // Built by appends only: GCC 12 at -O3 misreads the inlined inserts of
        // `"." + std::to_string(n)` as overlapping copies of huge lengths.
        std::string narrowFormat = "%";
        // Length modifiers are left out, since the value is passed at a fixed type: "%-6hd"
        // becomes "%-6lld", and 42 prints as "42" and four spaces.
        narrowFormat += flags;
        if (width >= 0)
            narrowFormat += std::to_string(width);
        if (precision >= 0) {
            narrowFormat += '.';
            narrowFormat += std::to_string(precision);
        }
        // Holds 4264 bytes, enough for a 4096-wide field; snprintf cuts anything longer and still
        // terminates it.
        char buf[4200 + 64];
        const FormatArg* a = nullptr;
        switch (conv) {
        case u'd':
        case u'i':
            a = take();
            if (IsNumber(a)) {
                narrowFormat += "lld";
                snprintf(buf, sizeof buf, narrowFormat.c_str(), ArgAsSigned(*a));
                AppendAscii(out, buf);
            }
            break;
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            a = take();
            if (IsNumber(a)) {
                narrowFormat += "ll";
                narrowFormat.push_back(static_cast<char>(conv));
                snprintf(buf, sizeof buf, narrowFormat.c_str(), ArgAsUnsigned(*a, bits));
                AppendAscii(out, buf);
            }
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            a = take();
            if (IsNumber(a)) {
                narrowFormat.push_back(static_cast<char>(conv));
                snprintf(buf, sizeof buf, narrowFormat.c_str(), ArgAsDouble(*a));
                AppendAscii(out, buf);
            }
            break;
        case u'c':
        case u'C':
            a = take();
            if (a && (a->kind == FormatArg::kSigned || a->kind == FormatArg::kUnsigned)) {
                // Keeps the low 16 bits, so one argument yields one UTF-16 unit; a character
                // beyond U+FFFF needs a string argument.
                char16_t ch = static_cast<char16_t>(a->kind == FormatArg::kSigned ? a->i : static_cast<long long>(a->u));
                AppendPadded(out, std::u16string_view(&ch, 1), width, flags.find('-') != std::string::npos);
            }
            break;
        case u's':
        case u'S':
            a = take();
            if (a && (a->kind == FormatArg::kText16 || a->kind == FormatArg::kText8)) {
                std::u16string text;
                if (a->kind == FormatArg::kText16)
                    text = a->s16 ? a->s16 : u"(null)";
                else
                    text = mivrel::Utf8ToUtf16(a->s8 ? a->s8 : "(null)");
                // Precision cuts after conversion and so counts UTF-16 units, not UTF-8 bytes:
                // "%5.3s" with "abcdef" gives two spaces and "abc".
                if (precision >= 0 && static_cast<size_t>(precision) < text.size())
                    text.resize(precision);
                AppendPadded(out, text, width, flags.find('-') != std::string::npos);
            }
            break;
        case u'p':
            a = take();
            if (a) {
                narrowFormat += "p";
                // An argument of another kind is printed as a null pointer; its value is not
                // reinterpreted as an address.
                snprintf(buf, sizeof buf, narrowFormat.c_str(), a->kind == FormatArg::kPointer ? a->p : nullptr);
                AppendAscii(out, buf);
            }
            break;
        default:
            // Unknown conversion: shown as written.
            out.push_back(u'%');
            out.push_back(conv);
            break;
        }
    }
    m_text.swap(out);
}
