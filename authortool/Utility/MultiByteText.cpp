#include "Utility/MultiByteText.h"

#include "Utility/KestoMaps.h"

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::atomic<int> g_systemCodePage{0};
std::atomic<OldTextByteMapping> g_oldTextMapping{nullptr};

int CodePageFromLocale()
{
    const char* lang = std::getenv("LC_ALL");
    if (!lang || !*lang)
        lang = std::getenv("LC_CTYPE");
    if (!lang || !*lang)
        lang = std::getenv("LANG");
    std::string l = lang ? lang : "";
    auto starts = [&](const char* p) { return l.rfind(p, 0) == 0; };
    if (starts("ja"))
        return 932;
    if (starts("zh_TW") || starts("zh_HK"))
        return 950;
    if (starts("zh"))
        return 936;
    if (starts("ko"))
        return 949;
    if (starts("tr"))
        return 1254;
    if (starts("ru") || starts("uk") || starts("bg") || starts("be") || starts("sr"))
        return 1251;
    if (starts("pl") || starts("cs") || starts("hu") || starts("sk") || starts("sl") || starts("hr") || starts("ro"))
        return 1250;
    if (starts("el"))
        return 1253;
    if (starts("he"))
        return 1255;
    if (starts("ar"))
        return 1256;
    if (starts("th"))
        return 874;
    return 1252;
}

int Resolve(int codePage)
{
    return codePage == -1 ? CUTFConversion::GetSystemCodePage() : codePage;
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter Open(int codePage)
{
    std::vector<std::string> names;
    switch (codePage) {
    case 65001: names = {"UTF-8"}; break;
    case 1200: names = {"UTF-16LE"}; break;
    case 932: names = {"windows-31j", "ibm-943_P15A-2003"}; break;
    case 936: names = {"windows-936", "GBK"}; break;
    case 949: names = {"windows-949"}; break;
    case 950: names = {"windows-950"}; break;
    case 10000: names = {"macintosh"}; break;
    default:
        names = {"windows-" + std::to_string(codePage), "ibm-" + std::to_string(codePage),
                 "cp" + std::to_string(codePage)};
    }
    for (const auto& n : names) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* c = ucnv_open(n.c_str(), &status);
        if (U_SUCCESS(status) && c) {
            UErrorCode s2 = U_ZERO_ERROR;
            ucnv_setSubstChars(c, "?", 1, &s2);
            return Converter(c);
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open("windows-1252", &status);
    return Converter(U_SUCCESS(status) ? c : nullptr);
}

// Converts UTF-16 to the code page; per character so that output can stop at
// a character boundary.
std::string ToBytes(const char16_t* src, size_t count, int codePage, bool* usedDefault)
{
    std::string out;
    Converter cnv = Open(Resolve(codePage));
    if (!cnv || count == 0)
        return out;
    out.resize(count * size_t(UCNV_GET_MAX_BYTES_FOR_STRING(1, ucnv_getMaxCharSize(cnv.get()))) + 8);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(cnv.get(), out.data(), int32_t(out.size()), reinterpret_cast<const UChar*>(src),
                                int32_t(count), &status);
    if (U_FAILURE(status))
        n = 0;
    out.resize(size_t(std::max(n, 0)));
    if (usedDefault) {
        *usedDefault = false;
        // A "?" that did not come from a "?" marks a character without a form.
        size_t questionMarks = size_t(std::count(src, src + count, u'?'));
        if (size_t(std::count(out.begin(), out.end(), '?')) > questionMarks)
            *usedDefault = true;
    }
    return out;
}

std::u16string FromBytes(const char* src, size_t bytes, int codePage)
{
    std::u16string out;
    Converter cnv = Open(Resolve(codePage));
    if (!cnv || bytes == 0)
        return out;
    out.resize(bytes * 2 + 4);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(cnv.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), src,
                              int32_t(bytes), &status);
    if (U_FAILURE(status))
        n = 0;
    out.resize(size_t(std::max(n, 0)));
    return out;
}

size_t Terminated16(const char16_t* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

}  // namespace

int CUTFConversion::GetSystemCodePage()
{
    int cp = g_systemCodePage.load();
    if (cp <= 0) {
        cp = CodePageFromLocale();
        g_systemCodePage.store(cp);
    }
    return cp;
}

void CUTFConversion::SetSystemCodePage(int codePage)
{
    g_systemCodePage.store(codePage > 0 ? codePage : 0);
}

int CUTFConversion::WideCharToMBChar(const char16_t* src, int count, char* dst, int dstSize, int codePage)
{
    if (!src)
        return 0;
    size_t n = count < 0 ? Terminated16(src) : size_t(count);
    if (!dst) {
        return int(ToBytes(src, n, codePage, nullptr).size());
    }
    if (dstSize <= 0)
        return 0;
    std::string bytes = ToBytes(src, n, codePage, nullptr);
    size_t room = size_t(dstSize) - 1;
    if (bytes.size() > room) {
        // Keep whole characters only.
        size_t units = 0, used = 0;
        while (units < n) {
            size_t step = (src[units] >= 0xD800 && src[units] <= 0xDBFF && units + 1 < n) ? 2 : 1;
            size_t len = ToBytes(src + units, step, codePage, nullptr).size();
            if (used + len > room)
                break;
            used += len;
            units += step;
        }
        bytes.resize(used);
    }
    std::memcpy(dst, bytes.data(), bytes.size());
    dst[bytes.size()] = 0;
    return int(bytes.size());
}

int CUTFConversion::MBCharToWideChar(const char* src, int bytes, char16_t* dst, int dstCount, int codePage)
{
    if (!src)
        return 0;
    bool terminated = bytes <= 0;
    size_t n = terminated ? std::strlen(src) : size_t(bytes);
    std::u16string text = FromBytes(src, n, codePage);
    if (terminated)
        text.push_back(0);
    if (!dst)
        return int(text.size());
    size_t m = std::min(text.size(), size_t(std::max(dstCount, 0)));
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(m), dst);
    return int(m);
}

namespace SketchUtilities {

int ConvertWideStrToMBStr(CString& result, const char16_t* source, int size, int codePage, signed char* usedDefault)
{
    if (!source) {
        result.Empty();
        return 0;
    }
    size_t n = size < 0 ? Terminated16(source) : size_t(size);
    bool missing = false;
    std::string bytes = ToBytes(source, n, codePage, &missing);
    std::u16string held(bytes.begin(), bytes.end());
    for (auto& c : held)
        c = char16_t(static_cast<unsigned char>(c));
    result = CString(held);
    if (usedDefault)
        *usedDefault = missing ? 1 : 0;
    return int(bytes.size());
}

int ConvertMBStrToWideStr(const char* source, unsigned size, CString& result, int codePage)
{
    std::u16string text = source ? FromBytes(source, size, codePage) : std::u16string();
    result = CString(text);
    return int(text.size() * 2);
}

}  // namespace SketchUtilities

void SetOldTextByteMapping(OldTextByteMapping mapping)
{
    g_oldTextMapping.store(mapping);
}

MBCString::MBCString(const CString& text)
    : m_bytes(ToBytes(text.GetString(), size_t(text.GetLength()), -1, nullptr))
{
}

void MBCString::getCString(CString& out) const
{
    out = CString(FromBytes(m_bytes.data(), m_bytes.size(), -1));
}

CArchive& operator<<(CArchive& ar, const MBCString& text)
{
    const std::string& b = text.Bytes();
    ar.WriteStringLength(b.size(), false);
    if (!b.empty())
        ar.Write(b.data(), b.size());
    return ar;
}

namespace {

// A length prefix after its first byte of 0xFF was read.
uint64_t ReadLongLength(CArchive& ar, bool* wideMarker)
{
    uint16_t w;
    ar >> w;
    if (w == 0xFFFE && wideMarker) {
        *wideMarker = true;
        return 0;
    }
    if (w < 0xFFFE)
        return w;
    uint32_t d;
    ar >> d;
    return d == 0xFFFFFFFFu ? 0 : d;
}

uint64_t ReadPrefix(CArchive& ar, bool* wideMarker)
{
    uint8_t b;
    ar >> b;
    if (b < 0xFF)
        return b;
    return ReadLongLength(ar, wideMarker);
}

// Reads `count` bytes in pieces, so that a damaged length fails at the end
// of the data instead of asking for memory it never fills.
std::string ReadBytes(CArchive& ar, uint64_t count)
{
    std::string out;
    const uint64_t kPiece = 1 << 16;
    while (count > 0) {
        size_t n = size_t(std::min(count, kPiece));
        size_t at = out.size();
        out.resize(at + n);
        ar.ReadExact(out.data() + at, n);  // raises endOfFile when short
        count -= n;
    }
    return out;
}

}  // namespace

CArchive& operator>>(CArchive& ar, MBCString& text)
{
    bool wide = false;
    uint64_t length = ReadPrefix(ar, &wide);
    if (wide) {
        uint64_t units = ReadPrefix(ar, nullptr);
        std::string raw = ReadBytes(ar, units * 2);
        std::u16string u(size_t(units), u'\0');
        for (size_t i = 0; i < u.size(); ++i)
            u[i] = char16_t(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8));
        text.SetBytes(ToBytes(u.data(), u.size(), -1, nullptr));
        return ar;
    }
    std::string bytes = ReadBytes(ar, length);
    if (OldTextByteMapping map = g_oldTextMapping.load())
        map(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size()));
    text.SetBytes(std::move(bytes));
    return ar;
}

void KestoCMapStringToString::SerializeMBCS(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(size_t(GetCount()));
        POSITION pos = GetStartPosition();
        while (pos) {
            CString key, value;
            GetNextAssoc(pos, key, value);
            ar << MBCString(key) << MBCString(value);
        }
        return;
    }
    size_t count = ar.ReadCount();
    for (size_t i = 0; i < count; ++i) {
        MBCString k, v;
        ar >> k >> v;
        CString key, value;
        k.getCString(key);
        v.getCString(value);
        SetAt(key, value);
    }
}

void KestoCMapStringToOb::SerializeMBCS(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(size_t(GetCount()));
        POSITION pos = GetStartPosition();
        while (pos) {
            CString key;
            CObject* object = nullptr;
            GetNextAssoc(pos, key, object);
            ar << MBCString(key);
            ar.WriteObject(object);
        }
        return;
    }
    size_t count = ar.ReadCount();
    for (size_t i = 0; i < count; ++i) {
        MBCString k;
        ar >> k;
        CString key;
        k.getCString(key);
        CObject* object = ar.ReadObject(nullptr);
        SetAt(key, object);
    }
}

void ReplaceLineFeeds(CString& text)
{
    const std::u16string& in = text.Str();
    std::u16string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == u'\r') {
            out += u"/n/r";
            if (i + 1 < in.size() && in[i + 1] == u'\n')
                ++i;
        } else {
            out.push_back(in[i]);
        }
    }
    text = CString(out);
}

void RebuildLineFeeds(CString& text)
{
    text.Replace(u"/n/r", u"\r");
}
