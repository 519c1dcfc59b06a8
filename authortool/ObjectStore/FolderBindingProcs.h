// What the object tree asks of the document folder's binding (the reading
// handler and the clipboard documents, which stand above the tree): a
// symbol file read late, the objects of a keyframe moved through a
// clipboard document, and the layers, keyframes and library content taken
// out of or gathered for such a document. The application installs them
// when it makes its first document (InstallFolderBindingProcs in
// XKSBinding/XKSBindingInstall.h); tests that need them install them too. Without
// them each call fails and changes nothing: no symbol is read, nothing is
// copied or pasted, no layer, keyframe or library item is gathered.
#pragma once

#include <cstdint>
#include <vector>

#include "mivrel/String.h"

class CClipContext;
class CDocumentModel;
class CDocumentPage;
class CLibraryItem;
class CPicFrame;
class CPicLayer;
class CPicObj;
class TLibraryItemID;
class TVectorOfPicObj;
namespace wadr {
class CXKSFile;
}
namespace xqelt {
class QELTError;
}

namespace folderbinding {

// Reads the symbol file `href` (under the library folder) of the document
// open as `file` into `doc`, unless the document's reader is reading it
// already (then null at once). The record of a failed read, or null.
using ReadSymbolFileProc = xqelt::QELTError* (*)(CDocumentModel* doc, wadr::CXKSFile* file, const CString& href);

struct Procs
{
    ReadSymbolFileProc readSymbolFile = nullptr;
    // XKSClipboardUtilities::CopyObjectsToClipboard
    bool (*copyObjectsToClipboard)(CDocumentModel* doc, const TVectorOfPicObj& objects, const char*& bytes,
                                   uint64_t& count) = nullptr;
    // XKSClipboardUtilities::ReadObjectsFromClipboard
    bool (*readObjectsFromClipboard)(CDocumentModel* doc, CDocumentPage* page, const TLibraryItemID& folder,
                                     const std::vector<unsigned char>& bytes, TVectorOfPicObj& objects,
                                     bool fromComponentsPanel) = nullptr;
    // XKSClipboardUtilities::GetLayersFromClipboardDoc, GetFramesFromLayer,
    // GetFrameItemReferences
    void (*getLayersFromClipboardDoc)(CDocumentModel* clipboard, CClipContext* context,
                                      std::vector<CPicLayer*>& layers) = nullptr;
    void (*getFramesFromLayer)(CDocumentModel* clipboard, CClipContext* context, CPicLayer* layer,
                               std::vector<CPicFrame*>& frames) = nullptr;
    void (*getFrameItemReferences)(CDocumentModel* clipboard, CClipContext* context, CPicFrame* frame) = nullptr;
    // XKSClipboardUtilities::CollectLibraryContent
    void (*collectLibraryContent)(CDocumentModel* doc, const std::vector<CPicObj*>& objects,
                                  std::vector<CLibraryItem*>& folders, std::vector<CLibraryItem*>& items) = nullptr;
};

void SetProcs(const Procs& procs);
const Procs& GetProcs();

// The installed procedures, or the failure of each when none is installed
// (false, or nothing appended).
bool CopyObjectsToClipboard(CDocumentModel* doc, const TVectorOfPicObj& objects, const char*& bytes,
                            uint64_t& count);
bool ReadObjectsFromClipboard(CDocumentModel* doc, CDocumentPage* page, const TLibraryItemID& folder,
                              const std::vector<unsigned char>& bytes, TVectorOfPicObj& objects,
                              bool fromComponentsPanel);
void GetLayersFromClipboardDoc(CDocumentModel* clipboard, CClipContext* context, std::vector<CPicLayer*>& layers);
void GetFramesFromLayer(CDocumentModel* clipboard, CClipContext* context, CPicLayer* layer,
                        std::vector<CPicFrame*>& frames);
void GetFrameItemReferences(CDocumentModel* clipboard, CClipContext* context, CPicFrame* frame);
void CollectLibraryContent(CDocumentModel* doc, const std::vector<CPicObj*>& objects,
                           std::vector<CLibraryItem*>& folders, std::vector<CLibraryItem*>& items);

}  // namespace folderbinding
