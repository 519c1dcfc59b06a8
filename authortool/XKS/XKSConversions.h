// Conversions between the folder format's values and the object model's:
// pixels (decimal) and twips, colour channels with an alpha between 0 and 1
// and packed colour words, six-real matrices and 16.16 matrices, arrays of
// numbers and their comma-separated text, encoded file names, unique payload
// file names, and payload files inside an open document.
//
// Texts and arrays returned as raw pointers are made with array new and
// belong to the caller (delete[]).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "XKS/XKSValueRecords.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

namespace wadr {
class CXKSFile;
}

// Keeps 16.16 values read from a document exact when they are written back:
// the drawing document implements it.
class IXKSFixedDoubleCache
{
public:
    virtual ~IXKSFixedDoubleCache() = default;
    virtual double GetXKSDoubleForFixed(int32_t value) = 0;
    virtual int32_t GetFixedForXKSDouble(double value) = 0;
};

namespace XKSUtilities {

// Pixels to twips: 0.005 added away from zero, times 20, truncated toward
// zero (so 0.994 gives 19 and 0.996 gives 20). Values beyond the 32-bit
// range are held at its ends; NaN gives 0.
// (Inline: the shape code uses it without linking this library.)
inline int32_t PixelToTwipsRounded(double pixels)
{
    if (pixels != pixels)
        return 0;
    const double twips = (pixels + (pixels < 0 ? -0.005 : 0.005)) * 20.0;
    if (twips >= 2147483647.0)
        return INT32_MAX;
    if (twips <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(twips);
}

// The integers (atol, 32 bits) or doubles (atof) of a comma-separated text;
// empty pieces give 0. Tokens may be of any length. count receives the
// number of values; an empty or null text gives an empty array.
int32_t* StringToIntArray(const char* text, unsigned& count);
double* StringToDoubleArray(const char* text, unsigned& count);
// "1,-2,30"; null for no values. Doubles are written with six decimals when
// that text reads back as the same double, else with the shortest text that
// does, so no value changes on a save.
char* IntArrayToString(const int32_t* values, unsigned count);
char* DoubleArrayToString(const double* values, unsigned count);
// Two upper-case hexadecimal digits a byte; null for no bytes.
char* ByteArrayToString(const unsigned char* bytes, size_t count);
// The text form of one double used by DoubleArrayToString.
std::string ExactDoubleText(double value);
// The same on vectors: the empty text for no values.
std::string IntArrayToString(const std::vector<int32_t>& values);
std::vector<int32_t> StringToIntArray(const char* text);

// A new payload file name: a root from the tick count and the time in
// seconds (each modulo 36^5, in base 36), followed by a counter when the
// root repeats the previous one, and "." and the extension when it is not
// empty.
void GetUniqueBinFilename(CString& name, const CString& extension);

// Writes the bytes as the binary payload `name` (root 1, stored); true only
// when every byte was written.
bool WriteBinaryToXKSPackage(wadr::CXKSFile* file, const CString& name, const unsigned char* data,
                             unsigned length);
// Reads the payload `name`: true with data (new[]) and length set to the
// bytes actually read; true with the outputs untouched when there is no such
// payload; false when it cannot be read (the outputs untouched).
bool ReadBinaryFromXKSPackage(wadr::CXKSFile* file, const char* name, unsigned char*& data, unsigned& length);

// A movable memory block (mivrel/GlobalMemory.h) written whole as the binary
// payload `name`; false for no block or a failed write.
bool WriteXKSHandle(wadr::CXKSFile* file, const char* name, void* const& handle);
// Reads the payload `name` into a new movable block (null when the payload
// is missing or empty); the answer of ReadBinaryFromXKSPackage.
bool ReadXKSHandle(wadr::CXKSFile* file, const char* name, void*& handle);

// Script files of a document (their own root, deflated). The write is true
// only when the whole text was written; the read is true with the text
// unchanged when there is no such file, false when it cannot be read.
bool WriteActionscriptFileToXKS(wadr::CXKSFile* file, const CString& name, const CString& text);
bool ReadActionscriptFileFromXKS(wadr::CXKSFile* file, const char* name, CString& text);
// The same on UTF-8 texts (the forms the object tree holds).
bool WriteActionscriptFileToXKS(wadr::CXKSFile* file, const std::string& name, const std::string& text);
bool ReadActionscriptFileFromXKS(wadr::CXKSFile* file, const std::string& name, std::string& text);

// The 16 elements of the 3D matrix in storage order, widened (new[16]); the
// count is not used.
double* Matrix3DToDoubleArray(const Matrix3D& matrix, unsigned count);

// Multi-line text given to a CDATA section with its line endings made one
// kind: "\r\n" and a lone "\r" become "\n".
std::string NormalizeCDATASection(std::string_view utf8);

}  // namespace XKSUtilities

// NormalizeCDATASection on a zero-terminated text; a new text (delete[]),
// the empty text for null.
char* normalizeCDATASection(const char* utf8);

// Colours: the channels of the word and its alpha byte / 255.
void ConvertSRGBtoXKSColor(const SRGB& colour, wadr::CKSColor& out, wadr::CKSReal& alpha);
// The word of the channels (low 8 bits each) and alpha (255 x alpha,
// truncated; 255 without one).
void ConvertXKSColortoSRGB(const wadr::CKSColor& colour, SRGB& out, const wadr::CKSReal* alpha);

// Points: the format's point carries twips already.
void ConvertXFFixedPointPointtoSPOINT(SPOINT& out, const wadr::CXKFixedPointPoint& point);
void ConvertSPOINTtoXFFixedPointPoint(wadr::CXKFixedPointPoint& out, const SPOINT& point);

// Matrices: a to d through the cache when there is one (else x 65536,
// truncated, and back / 65536), tx and ty as pixels. The written forms of
// the reals are cleared.
void ConvertXKSMatrixtoMATRIX(const wadr::CKSMatrix& matrix, MATRIX& out, IXKSFixedDoubleCache* cache);
// (Inline: the shape code uses it without linking this library.)
inline void ConvertMATRIXtoXKSMatrix(const MATRIX& matrix, wadr::CKSMatrix& out, IXKSFixedDoubleCache* cache)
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

// Decodes in place the "&#" and two or three decimal digits that the
// writer puts into file names for characters a file name cannot hold.
void decrypt_encoded_filename(CString& name);

// The largest reserved file of a document (metadata, publish or mobile
// settings, the persistent data) that a read takes whole.
inline constexpr size_t kReservedFileLimit = 64u * 1024u * 1024u;
