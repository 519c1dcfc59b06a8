// Stand-in for the folder-format binding's utilities, holding what the
// shape objects use. The binding replaces this header's content; callers
// keep including it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "XKS/XKSConversions.h"
// The reading handler tells the objects what the folder reader and writer
// are doing (CKestoXKSHandler::m_processingXKSFile and the like).
#include "XKS/KestoXKS.h"

class CSketchDoc;
class CString;
struct SHAPE_FILL;
struct SHAPE_LINE;
namespace wadr {
class CXKSFile;
class IXKSHandler;
}
namespace xqelt {
class QELTError;
}

// One fill style (property 13) or one stroke style (property 31) element;
// the writer's error record or null.
xqelt::QELTError* WriteXKSFill(wadr::IXKSHandler* handler, CSketchDoc* doc, SHAPE_FILL& fill, signed char flag);
xqelt::QELTError* WriteXKSStroke(wadr::IXKSHandler* handler, CSketchDoc* doc, SHAPE_LINE& line, signed char flag);




// The separate script files of a document folder, for the frames whose
// scripts live in them. No store is installed until the folder binding
// provides one: reading then finds no file and writing fails.
class XKSScriptFileStore
{
public:
    virtual ~XKSScriptFileStore() = default;
    virtual bool Read(wadr::CXKSFile* file, const std::string& name, std::string& text) = 0;
    virtual bool Write(wadr::CXKSFile* file, const std::string& name, const std::string& text) = 0;
};
inline XKSScriptFileStore* theXKSScriptFileStore = nullptr;

namespace XKSUtilities {

// Integers joined by commas ("1,5,7"); the empty text for none.
inline std::string IntArrayToString(const std::vector<int32_t>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

// The integers of a comma-separated text; a piece that is not a number
// counts as 0, values beyond 32 bits are held at its ends.
inline std::vector<int32_t> StringToIntArray(const char* text)
{
    std::vector<int32_t> out;
    if (!text || !*text)
        return out;
    const char* p = text;
    for (;;) {
        char* end = nullptr;
        long long v = std::strtoll(p, &end, 10);
        if (v > INT32_MAX)
            v = INT32_MAX;
        if (v < INT32_MIN)
            v = INT32_MIN;
        out.push_back(static_cast<int32_t>(v));
        const char* comma = p;
        while (*comma && *comma != ',')
            ++comma;
        if (!*comma)
            break;
        p = comma + 1;
    }
    return out;
}

// A text made safe to stand in one CDATA section: every "]]>" is split
// across two sections.
inline std::string NormalizeCDATASection(const std::string& text)
{
    std::string out;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find("]]>", from);
        if (at == std::string::npos) {
            out.append(text, from, std::string::npos);
            return out;
        }
        out.append(text, from, at - from);
        out += "]]]]><![CDATA[>";
        from = at + 3;
    }
}

// The forms of the payload functions of XKS/XKSConversions.h that the
// object tree uses. Writes the bytes as the binary file `name` of the
// document; false with no bytes or when the file cannot be written whole.
bool WriteBinaryToXKSPackage(wadr::CXKSFile* file, const CString& name, const void* bytes, size_t length);
// Reads the binary file `name` of the document into `bytes`; true and the
// bytes unchanged when there is no such file, false when it cannot be read.
bool ReadBinaryFromXKSPackage(wadr::CXKSFile* file, const CString& name, std::vector<uint8_t>& bytes);

inline bool WriteActionscriptFileToXKS(wadr::CXKSFile* file, const std::string& name, const std::string& text)
{
    return theXKSScriptFileStore && theXKSScriptFileStore->Write(file, name, text);
}

inline bool ReadActionscriptFileFromXKS(wadr::CXKSFile* file, const std::string& name, std::string& text)
{
    return theXKSScriptFileStore && theXKSScriptFileStore->Read(file, name, text);
}

} // namespace XKSUtilities
