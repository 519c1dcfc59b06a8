#include "Utility/Hashing.h"

#include "mivrel/Archive.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <crypt.h>
#include <md5.h>

#include <cstring>
#include <random>

namespace {

const char kCryptAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

void To64(std::u16string& out, unsigned long v, int n)
{
    while (n-- > 0) {
        out.push_back(char16_t(kCryptAlphabet[v & 0x3F]));
        v >>= 6;
    }
}

}  // namespace

namespace SketchUtilities {

CString MD5HashData(const unsigned char* data, unsigned long size)
{
    MD5_CTX ctx;
    MD5Init(&ctx);
    if (data && size)
        MD5Update(&ctx, data, size);
    unsigned char d[16];
    MD5Final(d, &ctx);
    std::u16string out;
    out.reserve(22);
    static const int groups[5][3] = {{0, 6, 12}, {1, 7, 13}, {2, 8, 14}, {3, 9, 15}, {4, 10, 5}};
    for (const auto& g : groups)
        To64(out, (static_cast<unsigned long>(d[g[0]]) << 16) | (static_cast<unsigned long>(d[g[1]]) << 8) | d[g[2]], 4);
    To64(out, d[11], 2);
    return CString(out);
}

}  // namespace SketchUtilities

std::string MD5Crypt(const char* password)
{
    std::random_device rd;
    std::uniform_int_distribution<int> pick(0, 63);
    std::string setting = "$1$";
    setting.push_back(kCryptAlphabet[pick(rd)]);
    setting.push_back(kCryptAlphabet[pick(rd)]);
    setting.push_back('$');
    struct crypt_data data;
    std::memset(&data, 0, sizeof data);
    const char* result = crypt_r(password ? password : "", setting.c_str(), &data);
    if (!result || result[0] != '$')
        return {};
    return result;
}

KestoUUID::KestoUUID()
{
    GenerateUUID();
}

bool KestoUUID::GenerateUUID()
{
    try {
        boost::uuids::random_generator gen;
        boost::uuids::uuid id = gen();
        std::memcpy(bytes.data(), id.data, 16);
        return true;
    } catch (...) {
        bytes.fill(0);
        return false;
    }
}

void KestoUUID::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint8_t(0);
        ar.Write(bytes.data(), bytes.size());
    } else {
        uint8_t ignored;
        ar >> ignored;
        ar.ReadExact(bytes.data(), bytes.size());
    }
}

CString KestoUUID::ToText() const
{
    static const char hex[] = "0123456789abcdef";
    std::u16string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back(u'-');
        out.push_back(char16_t(hex[bytes[i] >> 4]));
        out.push_back(char16_t(hex[bytes[i] & 15]));
    }
    return CString(out);
}

bool KestoUUID::FromText(const CString& text)
{
    if (text.GetLength() != 36)
        return false;
    auto digit = [](char16_t c) {
        return c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                                       : -1;
    };
    std::array<std::uint8_t, 16> read{};
    int at = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            if (text[at] != u'-')
                return false;
            ++at;
        }
        const int high = digit(text[at]);
        const int low = digit(text[at + 1]);
        if (high < 0 || low < 0)
            return false;
        read[size_t(i)] = static_cast<std::uint8_t>(high * 16 + low);
        at += 2;
    }
    bytes = read;
    return true;
}
