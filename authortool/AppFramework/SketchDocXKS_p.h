// Writing stages of the folder format shared by the whole-document save and
// the fragment documents: library folders, media items and symbols of a
// given list (items in the trash are left out), and the check of the
// format library's records (a fatal record is printed and thrown).
#pragma once

#include <vector>

class CDocumentPage;
class CLibraryFolder;
class CMediaElem;
class CSketchDoc;
namespace wadr {
class CXKSFile;
class IXKSHandler;
}  // namespace wadr
namespace xqelt {
class QELTError;
}

namespace sketchdocxks {

void CheckWriterRecord(xqelt::QELTError* error);
bool WriteFolders(CSketchDoc* doc, wadr::CXKSFile* file, wadr::IXKSHandler* writer,
                  const std::vector<CLibraryFolder*>& folders);
bool WriteMedia(wadr::CXKSFile* file, wadr::IXKSHandler* writer, const std::vector<CMediaElem*>& media);
bool WriteSymbols(CSketchDoc* doc, wadr::CXKSFile* file, wadr::IXKSHandler* writer,
                  const std::vector<CDocumentPage*>& symbols, int symbolArgument);

}  // namespace sketchdocxks
