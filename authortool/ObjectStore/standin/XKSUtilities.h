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



// What the folder reader and writer tell the objects while they run (the
// reading handler of the folder binding).
class CMediaElem;
class CKestoXKSHandler
{
public:
    virtual ~CKestoXKSHandler() = default;
    // A folder-format document is being read.
    static inline bool m_processingXKSFile = false;
    // A copy to the clipboard is being written.
    static inline bool m_performingCopyToClipboardOperation = false;
    // The reading handler while a document is read, with the document's
    // open file; null otherwise.
    static inline CKestoXKSHandler* m_pDOMDocumentHandler = nullptr;
    wadr::CXKSFile* m_file = nullptr;
    // Gives a media item imported again from its source copy the name its
    // element carries.
    virtual void SetMediaItemName(CMediaElem* item, const char* itemName) {}
};

namespace XKSUtilities {

// The forms of the payload functions of XKS/XKSConversions.h that the
// object tree uses. Writes the bytes as the binary file `name` of the
// document; false with no bytes or when the file cannot be written whole.
bool WriteBinaryToXKSPackage(wadr::CXKSFile* file, const CString& name, const void* bytes, size_t length);
// Reads the binary file `name` of the document into `bytes`; true and the
// bytes unchanged when there is no such file, false when it cannot be read.
bool ReadBinaryFromXKSPackage(wadr::CXKSFile* file, const CString& name, std::vector<uint8_t>& bytes);

} // namespace XKSUtilities
