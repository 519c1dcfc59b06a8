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
// What the folder reader and writer are doing (the reading handler sets it).
#include "ObjectStore/FolderReadState.h"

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




namespace XKSUtilities {

// The forms of the payload functions of XKS/XKSConversions.h that the
// object tree uses. Writes the bytes as the binary file `name` of the
// document; false with no bytes or when the file cannot be written whole.
bool WriteBinaryToXKSPackage(wadr::CXKSFile* file, const CString& name, const void* bytes, size_t length);
// Reads the binary file `name` of the document into `bytes`; true and the
// bytes unchanged when there is no such file, false when it cannot be read.
bool ReadBinaryFromXKSPackage(wadr::CXKSFile* file, const CString& name, std::vector<uint8_t>& bytes);

} // namespace XKSUtilities
