/*
 * Turns numbers, colours, points, matrices and file names between their text or record forms and
 * the in-memory ones, and moves payload and script bytes in and out of an open container. Number
 * lists pass through growable buffers before they are copied into caller-owned arrays, and the
 * vector overloads wrap those array versions and free them. Memory blocks travel through the
 * binary payload functions, while both script reads share one private reader. Package reads assign
 * their outputs only after the whole stream is in, so callers must initialise them first. Unique
 * file names depend on a previous root and a counter kept for the whole process.
 */
#include "XKS/XKSConversions.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "XKS/WadrelClient.h"
#include "mivrel/GlobalMemory.h"

namespace XKSUtilities {

namespace {

// The comma-separated pieces of a text, each handed to `take`.
template <class Take>
void ForEachToken(const char* text, Take take)
{
    // Commas split without trimming or merging, so "1,,2," gives four pieces: "1", "", "2" and "".
    std::string token;
    for (const char* p = text; *p; ++p) {
        if (*p == ',') {
            take(token);
            token.clear();
        } else {
            token += *p;
        }
    }
    // The last piece has no comma after it, so it is handed over here; an empty text therefore
    // yields one empty piece.
    take(token);
}

// Copies the text with its terminating zero into an array the caller must release with delete[].
char* NewText(const std::string& text)
{
    auto* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Payload names: the previous root and the repeat counter.
CString g_previousRootName;
// Goes up only when a root repeats and is not reset when the root changes, so the first repeat of
// a later root may carry a number above 1.
int32_t g_appSessionCounter = 0;

// Takes digits from the low end and inserts each at the front: 71 gives remainder 35 (z), then 1,
// so "1z". Zero needs its own case because the loop would leave the text empty.
std::u16string Base36(int64_t value)
{
    static const char16_t digits[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
    if (value == 0)
        return u"0";
    const bool negative = value < 0;
    uint64_t v = negative ? uint64_t(-value) : uint64_t(value);
    std::u16string out;
    while (v) {
        out.insert(out.begin(), digits[v % 36]);
        v /= 36;
    }
    if (negative)
        out.insert(out.begin(), u'-');
    return out;
}

}  // namespace

// The number of pieces is unknown until the text ends, so values collect in a vector and are then
// copied to an array of the right size.
int32_t* StringToIntArray(const char* text, unsigned& count)
{
    count = 0;
    std::vector<int32_t> values;
    // Without this test an empty text would count as one empty piece and give a single 0 instead
    // of no values.
    if (text && *text)
        ForEachToken(text, [&](const std::string& token) {
            // Parsing in 64 bits and then narrowing keeps the low 32 bits, so an unsigned
            // 4294967295 comes out as -1.
            values.push_back(static_cast<int32_t>(std::atoll(token.c_str())));
        });
    // An empty result still owns a one-element array whose content is not set; count alone tells
    // how much may be read.
    auto* out = new int32_t[values.size() ? values.size() : 1];
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = values[i];
    count = static_cast<unsigned>(values.size());
    return out;
}

// Relies on the C locale using a point for decimals, since the comma is the separator here.
double* StringToDoubleArray(const char* text, unsigned& count)
{
    count = 0;
    std::vector<double> values;
    if (text && *text)
        ForEachToken(text, [&](const std::string& token) { values.push_back(std::atof(token.c_str())); });
    auto* out = new double[values.size() ? values.size() : 1];
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = values[i];
    count = static_cast<unsigned>(values.size());
    return out;
}

char* IntArrayToString(const int32_t* values, unsigned count)
{
    if (!values || count == 0)
        return nullptr;
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += std::to_string(values[i]);
    }
    return NewText(text);
}

std::string IntArrayToString(const std::vector<int32_t>& values)
{
    // The array form of unique_ptr matches the array new in NewText, and the null returned for no
    // values becomes the empty text below.
    std::unique_ptr<char[]> text(IntArrayToString(values.data(), static_cast<unsigned>(values.size())));
    return text ? std::string(text.get()) : std::string();
}

std::vector<int32_t> StringToIntArray(const char* text)
{
    unsigned count = 0;
    std::unique_ptr<int32_t[]> values(StringToIntArray(text, count));
    return std::vector<int32_t>(values.get(), values.get() + count);
}

std::string ExactDoubleText(double value)
{
    // Room for the longest "%f" text: the largest double has 309 digits before the point, plus a
    // sign, the point and six decimals.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    // NaN never equals itself, so it is let through by name; otherwise it would fail every
    // read-back test below.
    if (std::strtod(buffer, nullptr) == value || std::isnan(value))
        return buffer;
    // Tries rising precision until the text reads back equal. For 1e-7, "%f" gives "0.000000",
    // which reads as 0, and one digit then gives "1e-07". Seventeen significant digits are enough
    // for any finite double.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value)
            return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

char* DoubleArrayToString(const double* values, unsigned count)
{
    if (!values || count == 0)
        return nullptr;
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += ExactDoubleText(values[i]);
    }
    return NewText(text);
}

char* ByteArrayToString(const unsigned char* bytes, size_t count)
{
    if (!bytes || count == 0)
        return nullptr;
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // The high half comes first: 0x3F gives 3 and then 15, written "3F".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return NewText(text);
}

void GetUniqueBinFilename(CString& name, const CString& extension)
{
    constexpr int64_t kModulus = 60466176;  // 36^5
    // The cast wraps the millisecond count to 32 bits, so it can be negative; the remainder keeps
    // that sign and Base36 then writes a leading "-".
    const auto ticks = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    const auto seconds = static_cast<int64_t>(std::time(nullptr));
    const CString root(Base36(ticks % kModulus) + Base36(seconds % kModulus));
    name = root;
    // Two calls within the same millisecond and second share a root. The first gets the bare root,
    // the next ones the root with 1, 2 and so on when the counter starts at 0; the remembered root
    // never includes the counter.
    if (root == g_previousRootName) {
        g_appSessionCounter = g_appSessionCounter >= 32767 ? 0 : g_appSessionCounter + 1;
        name += CString::FromUtf8(std::to_string(g_appSessionCounter));
    } else {
        g_previousRootName = root;
    }
    if (!extension.IsEmpty()) {
        name += u".";
        name += extension;
    }
}

bool WriteBinaryToXKSPackage(wadr::CXKSFile* file, const CString& name, const unsigned char* data, unsigned length)
{
    // Null data is refused even when the length is 0, so a caller writing an empty payload must
    // still pass a valid pointer.
    if (!data || !file)
        return false;
    const std::string path = name.ToUtf8();
    xqelt::IQELTOutputStream* stream = nullptr;
    xqelt::QELTError* error =
        file->openWriteAsset(path.c_str(), stream, nullptr, true, wadr::kCompressionStored, wadr::kRootBin, nullptr,
                             false);
    // Ownership is taken before the error is looked at, so a stream handed back together with an
    // error is still deleted.
    std::unique_ptr<xqelt::IQELTOutputStream> owned(stream);
    // A returned error stops the write only at error severity; a milder one lets it go on.
    if (error && error->m_severity == xqelt::kQELTSeverityError)
        return false;
    if (!stream)
        return false;
    return stream->writeBytes(data, length) == length;
}

bool ReadBinaryFromXKSPackage(wadr::CXKSFile* file, const char* name, unsigned char*& data, unsigned& length)
{
    if (!file || !name)
        return false;
    wadr::IKSItem* item = nullptr;
    xqelt::QELTError* error = file->findFolderItem(name, item, wadr::kRootBin);
    if (error && error->m_severity == xqelt::kQELTSeverityError)
        return false;
    // A missing payload counts as success, and the caller recognises it by data still holding its
    // initial value.
    if (!item)
        return true;
    xqelt::IQELTInputStream* stream = nullptr;
    error = file->openReadAsset(item, stream);
    std::unique_ptr<xqelt::IQELTInputStream> owned(stream);
    if (!stream || (error && error->m_severity == xqelt::kQELTSeverityError))
        return false;
    // Sized by what is really there, not by the size the entry states.
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (;;) {
        const size_t got = stream->readBytes(buffer, sizeof buffer);
        if (got == 0)
            break;
        // The length is reported in 32 bits, so a longer payload fails rather than being cut to
        // its low bits.
        if (bytes.size() + got > 0xFFFFFFFFu)
            return false;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    // An empty payload still gets an array, which keeps it distinct from a missing one, where data
    // is not assigned.
    data = new unsigned char[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    length = static_cast<unsigned>(bytes.size());
    return true;
}

bool WriteXKSHandle(wadr::CXKSFile* file, const char* name, void* const& handle)
{
    if (!handle)
        return false;
    const size_t size = GlobalSize(handle);
    if (size > 0xFFFFFFFFu)
        return false;
    // The bytes are copied out so that the block is locked only during the copy and not while the
    // container is written.
    std::vector<unsigned char> bytes(size);
    if (size) {
        const void* locked = GlobalLock(handle);
        if (!locked)
            return false;
        std::memcpy(bytes.data(), locked, size);
        GlobalUnlock(handle);
    }
    // An empty block has no bytes to hand over: it is written as an empty
    // payload.
    static const unsigned char kNone = 0;
    return WriteBinaryToXKSPackage(file, CString::FromUtf8(name ? name : ""), size ? bytes.data() : &kNone,
                                   static_cast<unsigned>(size));
}

bool ReadXKSHandle(wadr::CXKSFile* file, const char* name, void*& handle)
{
    unsigned char* data = nullptr;
    unsigned length = 0;
    const bool ok = ReadBinaryFromXKSPackage(file, name, data, length);
    std::unique_ptr<unsigned char[]> owned(data);
    // Whatever the handle held before is overwritten without being freed, so the caller must
    // release an old block first.
    handle = nullptr;
    if (ok && data && length > 0) {
        MemoryHandle block = GlobalAlloc(kMemoryMovable, length);
        if (void* bytes = GlobalLock(block)) {
            std::memcpy(bytes, data, length);
            GlobalUnlock(block);
            handle = block;
        } else {
            GlobalFree(block);
        }
    }
    return ok;
}

bool WriteActionscriptFileToXKS(wadr::CXKSFile* file, const std::string& name, const std::string& text)
{
    if (!file || name.empty())
        return false;
    xqelt::IQELTOutputStream* stream = nullptr;
    xqelt::QELTError* error = file->openWriteAsset(name.c_str(), stream, nullptr, true, wadr::kCompressionDeflated,
                                                   wadr::kRootScripts, nullptr, false);
    std::unique_ptr<xqelt::IQELTOutputStream> owned(stream);
    if (error && error->m_severity == xqelt::kQELTSeverityError)
        return false;
    // A short write loses part of the script: it is a failure.
    return stream && stream->writeBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()) == text.size();
}

namespace {

// The script file's bytes into `text`; `found` false (and `text` untouched)
// when there is no such file.
bool ReadScriptFile(wadr::CXKSFile* file, const char* name, std::string& text, bool& found)
{
    // Cleared before any return, so a failed read never reports a file as found.
    found = false;
    if (!file || !name || !*name)
        return false;
    wadr::IKSItem* item = nullptr;
    xqelt::QELTError* error = file->findFolderItem(name, item, wadr::kRootScripts);
    if (error && error->m_severity == xqelt::kQELTSeverityError)
        return false;
    if (!item)
        return true;
    xqelt::IQELTInputStream* stream = nullptr;
    error = file->openReadAsset(item, stream);
    std::unique_ptr<xqelt::IQELTInputStream> owned(stream);
    if (!stream || (error && error->m_severity == xqelt::kQELTSeverityError))
        return false;
    // Collected apart from the output, so text changes only once the stream has been read to its
    // end.
    std::string read;
    char buffer[65536];
    for (;;) {
        const size_t got = stream->readBytes(reinterpret_cast<uint8_t*>(buffer), sizeof buffer);
        if (got == 0)
            break;
        read.append(buffer, got);
    }
    text = std::move(read);
    found = true;
    return true;
}

}  // namespace

bool ReadActionscriptFileFromXKS(wadr::CXKSFile* file, const std::string& name, std::string& text)
{
    // Whether the file exists is dropped here; a caller that needs to know must compare the text
    // with what it passed in.
    bool found = false;
    return ReadScriptFile(file, name.c_str(), text, found);
}

bool WriteActionscriptFileToXKS(wadr::CXKSFile* file, const CString& name, const CString& text)
{
    return WriteActionscriptFileToXKS(file, name.ToUtf8(), text.ToUtf8());
}

bool ReadActionscriptFileFromXKS(wadr::CXKSFile* file, const char* name, CString& text)
{
    std::string read;
    bool found = false;
    if (!ReadScriptFile(file, name, read, found))
        return false;
    // Without this test a missing file would replace the caller's text with an empty one.
    if (found)
        text = CString::FromUtf8(read);
    return true;
}

double* Matrix3DToDoubleArray(const Matrix3D& matrix, unsigned)
{
    auto* out = new double[16];
    for (int i = 0; i < 16; ++i)
        out[i] = matrix.m[i];
    return out;
}

std::string NormalizeCDATASection(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            out += '\n';
            // Skips the second half of a pair so that it gives one line end: "a\r\n\r\rb" becomes
            // "a\n\n\nb".
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

}  // namespace XKSUtilities

char* normalizeCDATASection(const char* utf8)
{
    return XKSUtilities::NewText(XKSUtilities::NormalizeCDATASection(utf8 ? utf8 : ""));
}

void ConvertSRGBtoXKSColor(const SRGB& colour, wadr::CKSColor& out, wadr::CKSReal& alpha)
{
    out.m_red = colour.rgb.red;
    out.m_green = colour.rgb.green;
    out.m_blue = colour.rgb.blue;
    alpha = wadr::CKSReal(colour.rgb.alpha / 255.0);
}

void ConvertXKSColortoSRGB(const wadr::CKSColor& colour, SRGB& out, const wadr::CKSReal* alpha)
{
    uint32_t a = 255;
    if (alpha) {
        const double scaled = alpha->toDouble() * 255.0;
        // NaN and negative alpha give 0 and anything from 1 up gives 255, so the cast sees only
        // values in range; 0.5 scales to 127.5 and becomes 127.
        a = std::isnan(scaled) || scaled <= 0 ? 0 : scaled >= 255.0 ? 255 : static_cast<uint32_t>(scaled);
    }
    // Alpha takes the top byte, then red, green and blue: 255, 0x12, 0x34 and 0x56 make
    // 0xFF123456. The masks keep higher bits of a channel out of its neighbour.
    out.all = (a << 24) | (uint32_t(colour.m_red & 0xFF) << 16) | (uint32_t(colour.m_green & 0xFF) << 8) |
              uint32_t(colour.m_blue & 0xFF);
}

// The target comes first in both point conversions, unlike in the colour and matrix ones.
void ConvertXFFixedPointPointtoSPOINT(SPOINT& out, const wadr::CXKFixedPointPoint& point)
{
    out.x = point.m_x;
    out.y = point.m_y;
}

void ConvertSPOINTtoXFFixedPointPoint(wadr::CXKFixedPointPoint& out, const SPOINT& point)
{
    out.m_x = point.x;
    out.m_y = point.y;
}

void ConvertXKSMatrixtoMATRIX(const wadr::CKSMatrix& matrix, MATRIX& out, IXKSFixedDoubleCache* cache)
{
    // Converts one of the four scale and skew entries. Without a cache 1.5 becomes 98304; the
    // range tests come before the cast because casting an out-of-range double to an integer is
    // undefined.
    auto fixed = [&](const wadr::CKSReal& r) {
        if (cache)
            return cache->GetFixedForXKSDouble(r.toDouble());
        const double scaled = r.toDouble() * 65536.0;
        if (std::isnan(scaled))
            return int32_t(0);
        if (scaled >= 2147483647.0)
            return INT32_MAX;
        if (scaled <= -2147483648.0)
            return INT32_MIN;
        return static_cast<int32_t>(scaled);
    };
    out.a = fixed(matrix.m_a);
    out.b = fixed(matrix.m_b);
    out.c = fixed(matrix.m_c);
    out.d = fixed(matrix.m_d);
    // Translation is a pixel distance, not a 16.16 factor, so it bypasses the cache: 2.5 pixels
    // give 50 twips.
    out.tx = XKSUtilities::PixelToTwipsRounded(matrix.m_tx.toDouble());
    out.ty = XKSUtilities::PixelToTwipsRounded(matrix.m_ty.toDouble());
}

void decrypt_encoded_filename(CString& name)
{
    std::u16string text = name.Str();
    // The bounds test lets the loop probe past the end of the text, and capturing by reference
    // makes it see each replacement.
    auto digit = [&](size_t i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
    size_t at = 0;
    while ((at = text.find(u"&#", at)) != std::u16string::npos) {
        // Fewer than two digits is no code: the two marker characters stay as they are and the
        // search goes on behind them.
        if (!digit(at + 2) || !digit(at + 3)) {
            at += 2;
            continue;
        }
        // A third digit is taken whenever there is one, so "&#47x" becomes "/x" and "&#047"
        // becomes "/". The largest code is 999, which fits one UTF-16 unit.
        const size_t digits = digit(at + 4) ? 3 : 2;
        unsigned code = 0;
        for (size_t i = 0; i < digits; ++i)
            code = code * 10 + unsigned(text[at + 2 + i] - u'0');
        text.replace(at, 2 + digits, 1, static_cast<char16_t>(code));
        // Steps past the decoded character so that it cannot start another code: "&#38#47" becomes
        // "&#47" and stays so.
        at += 1;
    }
    name = CString(text);
}
