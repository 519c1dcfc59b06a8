#include "ObjectStore/standin/XKSUtilities.h"

#include <chrono>
#include <ctime>
#include <string>

#include "XKS/XKSIOFile.h"
#include "mivrel/String.h"

namespace {

constexpr int64_t kBase36Five = 60466176;  // 36^5
constexpr int kBinRoot = 1;

CString Base36(int64_t value)
{
    static const char16_t digits[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
    if (value == 0)
        return CString(u"0");
    const bool negative = value < 0;
    uint64_t v = negative ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    std::u16string text;
    while (v) {
        text.insert(text.begin(), digits[v % 36]);
        v /= 36;
    }
    if (negative)
        text.insert(text.begin(), u'-');
    return CString(text.c_str());
}

CString g_previousRootName;
int g_appSessionCounter = 0;

} // namespace

namespace XKSUtilities {

void GetUniqueBinFilename(CString& name, const CString& extension)
{
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    const auto tick32 = static_cast<int32_t>(static_cast<uint32_t>(ticks));
    const int64_t seconds = static_cast<int64_t>(std::time(nullptr));
    CString root = Base36(tick32 % kBase36Five);
    root += Base36(seconds % kBase36Five);
    name = root;
    if (root == g_previousRootName) {
        g_appSessionCounter = g_appSessionCounter >= 32767 ? 0 : g_appSessionCounter + 1;
        CString counter;
        counter.Format(u"%d", g_appSessionCounter);
        name += counter;
    } else {
        g_previousRootName = root;
    }
    if (!extension.IsEmpty()) {
        name += u".";
        name += extension;
    }
}

bool WriteBinaryToXKSPackage(wadr::CXKSFile* file, const CString& name, const void* bytes, size_t length)
{
    if (!file || !bytes || length == 0 || length > 0xFFFFFFFFu)
        return false;
    CXksIoFile out(CXksIoFile::kXksIoDocumentFile);
    if (!out.Open(name.GetString(), CXksIoFile::kXksIoWrite, file, kBinRoot, nullptr))
        return false;
    const bool written = out.Write(bytes, static_cast<unsigned>(length));
    out.Close();
    return written;
}

bool ReadBinaryFromXKSPackage(wadr::CXKSFile* file, const CString& name, std::vector<uint8_t>& bytes)
{
    if (!file)
        return false;
    CXksIoFile in(CXksIoFile::kXksIoDocumentFile);
    if (!in.Open(name.GetString(), CXksIoFile::kXksIoRead, file, kBinRoot, nullptr))
        return true;
    std::vector<uint8_t> buffer(in.GetSize());
    const unsigned read = buffer.empty() ? 0 : in.Read(buffer.data(), static_cast<unsigned>(buffer.size()));
    in.Close();
    buffer.resize(read);
    bytes = std::move(buffer);
    return true;
}

} // namespace XKSUtilities

void decrypt_encoded_filename(CString& name)
{
    std::u16string text = name.GetString();
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    size_t at = 0;
    while ((at = text.find(u"&#", at)) != std::u16string::npos) {
        if (at + 3 < text.size() && digit(text[at + 2]) && digit(text[at + 3])) {
            size_t count = 2;
            if (at + 4 < text.size() && digit(text[at + 4]))
                count = 3;
            unsigned code = 0;
            for (size_t i = 0; i < count; ++i)
                code = code * 10 + static_cast<unsigned>(text[at + 2 + i] - u'0');
            text.replace(at, 2 + count, 1, static_cast<char16_t>(code & 0xFFFF));
            at += 1;
        } else {
            at += 2;
        }
    }
    name = CString(text.c_str());
}
