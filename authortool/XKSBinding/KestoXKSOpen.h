// Reading a document of the folder format into a drawing document: the
// container is opened, its main file read by a document handler, the
// document's dependency cache read (every symbol left for later is loaded
// when that fails), older documents are pre-scanned for what the reader
// left open, and the container is closed. The drawing document's opening
// (CSketchDoc::OnOpenDocument) runs these steps and its checks around them;
// its page reads load the symbols left for later (LoadDelayedSymbol).
#pragma once

#include <string>

#include "mivrel/String.h"

class CDocumentPage;
class CDocumentModel;

namespace wadr {
class CXKSFile;
}
namespace xqelt {
class QELTError;
}

struct XKSReadResult {
    bool richText = false;
    bool delayedSymbols = false;
    bool armature = false;
    bool parseError = false;
    bool missingFonts = false;
    bool cacheRead = false;
    int scanMode = 0;
};

// Opens a document folder (`folder`) or package for reading; false when it
// cannot be opened, with what the container library said in `reason` when
// it is given.
bool OpenXKSContainerForReading(const CString& containerPath, bool folder, wadr::CXKSFile*& file,
                                std::string* reason = nullptr);
// Closes a container; false when the close reported a fatal record.
bool CloseXKSContainer(wadr::CXKSFile* file);

// Reads the open document into an empty document. Raises the parse's
// record when it is fatal.
void ReadXKSIntoDocument(CDocumentModel* doc, wadr::CXKSFile* file, const CString& containerPath, bool folder,
                         float version, XKSReadResult& out);

// Writes to the Output panel, a line each, why the document's symbols that
// a read left damaged could not be read: the file and where it stopped.
void TraceDamagedItems(CDocumentModel* doc);

// Loads a symbol left for later (CDocumentPage::LoadFromXKS) from the
// document's own folder or package, or from the document being read while a
// read runs. False when the document or the symbol's file cannot be read.
bool LoadDelayedSymbol(CDocumentModel* doc, CDocumentPage* page);
