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

namespace XKSUtilities {

namespace {

int32_t Clamp32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The comma-separated pieces of a text, each handed to `take`.
template <class Take>
void ForEachToken(const char* text, Take take)
{
    std::string token;
    for (const char* p = text; *p; ++p) {
        if (*p == ',') {
            take(token);
            token.clear();
        } else {
            token += *p;
        }
    }
    take(token);
}

char* NewText(const std::string& text)
{
    auto* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Payload names: the previous root and the repeat counter.
CString g_previousRootName;
int32_t g_appSessionCounter = 0;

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

int32_t PixelToTwipsRounded(double pixels)
{
    if (std::isnan(pixels))
        return 0;
    return Clamp32((pixels + (pixels < 0 ? -0.005 : 0.005)) * 20.0);
}

int32_t* StringToIntArray(const char* text, unsigned& count)
{
    count = 0;
    std::vector<int32_t> values;
    if (text && *text)
        ForEachToken(text, [&](const std::string& token) {
            values.push_back(static_cast<int32_t>(std::atoll(token.c_str())));
        });
    auto* out = new int32_t[values.size() ? values.size() : 1];
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = values[i];
    count = static_cast<unsigned>(values.size());
    return out;
}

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

std::string ExactDoubleText(double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    if (std::strtod(buffer, nullptr) == value || std::isnan(value))
        return buffer;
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
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return NewText(text);
}

void GetUniqueBinFilename(CString& name, const CString& extension)
{
    constexpr int64_t kModulus = 60466176;  // 36^5
    const auto ticks = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    const auto seconds = static_cast<int64_t>(std::time(nullptr));
    const CString root(Base36(ticks % kModulus) + Base36(seconds % kModulus));
    name = root;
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
    if (!data || !file)
        return false;
    const std::string path = name.ToUtf8();
    xqelt::IQELTOutputStream* stream = nullptr;
    xqelt::QELTError* error =
        file->openWriteAsset(path.c_str(), stream, nullptr, true, wadr::kCompressionStored, wadr::kRootBin, nullptr,
                             false);
    std::unique_ptr<xqelt::IQELTOutputStream> owned(stream);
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
        if (bytes.size() + got > 0xFFFFFFFFu)
            return false;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    data = new unsigned char[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    length = static_cast<unsigned>(bytes.size());
    return true;
}

}  // namespace XKSUtilities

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
        a = std::isnan(scaled) || scaled <= 0 ? 0 : scaled >= 255.0 ? 255 : static_cast<uint32_t>(scaled);
    }
    out.all = (a << 24) | (uint32_t(colour.m_red & 0xFF) << 16) | (uint32_t(colour.m_green & 0xFF) << 8) |
              uint32_t(colour.m_blue & 0xFF);
}

void ConvertXKSMatrixtoMATRIX(const wadr::CKSMatrix& matrix, MATRIX& out, IXKSFixedDoubleCache* cache)
{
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
    out.tx = XKSUtilities::PixelToTwipsRounded(matrix.m_tx.toDouble());
    out.ty = XKSUtilities::PixelToTwipsRounded(matrix.m_ty.toDouble());
}

void ConvertMATRIXtoXKSMatrix(const MATRIX& matrix, wadr::CKSMatrix& out, IXKSFixedDoubleCache* cache)
{
    auto real = [&](int32_t v) {
        return wadr::CKSReal(cache ? cache->GetXKSDoubleForFixed(v) : v * (1.0 / 65536.0));
    };
    out.m_a = real(matrix.a);
    out.m_b = real(matrix.b);
    out.m_c = real(matrix.c);
    out.m_d = real(matrix.d);
    out.m_tx = wadr::CKSReal(matrix.tx / 20.0);
    out.m_ty = wadr::CKSReal(matrix.ty / 20.0);
}

void decrypt_encoded_filename(CString& name)
{
    std::u16string text = name.Str();
    auto digit = [&](size_t i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
    size_t at = 0;
    while ((at = text.find(u"&#", at)) != std::u16string::npos) {
        if (!digit(at + 2) || !digit(at + 3)) {
            at += 2;
            continue;
        }
        const size_t digits = digit(at + 4) ? 3 : 2;
        unsigned code = 0;
        for (size_t i = 0; i < digits; ++i)
            code = code * 10 + unsigned(text[at + 2 + i] - u'0');
        text.replace(at, 2 + digits, 1, static_cast<char16_t>(code));
        at += 1;
    }
    name = CString(text);
}
