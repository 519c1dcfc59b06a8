// Opening a document of the folder format: the container is opened, its
// main file read by a document handler, its dependency cache read (every
// symbol left for later is loaded when that fails), older documents are
// pre-scanned for what the reader left open, and the container is closed.
// Then the checks of an opened document: the version it came from, the
// newer-version warning, the refusal of slide and form documents, unique
// library identifiers and, for ActionScript 2 documents, the switch to 3.
#pragma once

#include "XKS/SymDependCacheRead.h"
#include "mivrel/String.h"

#include <string>
#include <vector>

class CDocumentPage;
class CSketchDoc;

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
    int scanMode = 0;
    SymDependCacheContent cache;
};

// Reads the open document into an empty document.
bool ReadXKSIntoDocument(CSketchDoc* doc, wadr::CXKSFile* file, const CString& containerPath, bool folder,
                         float version, XKSReadResult& out);

// Opens the document at `path`: a folder (given as the folder or as the
// document file inside it) or a package. False when it cannot be read.
bool OpenDocumentAsXKS(CSketchDoc* doc, const CString& path, bool folder, float version,
                       XKSReadResult* result = nullptr);

// Loads a symbol whose file was left for later; the record of the parse,
// or null. Nothing is read while that file is already being read.
xqelt::QELTError* LoadSymbolFromXKS(CDocumentPage* page, CSketchDoc* doc, wadr::CXKSFile* file);

// The format version of a document (its "xksVersion"; empty gives 1.0) and
// the name of the application that made it. False when the container cannot
// be opened or has no main file.
bool GetFileXksVersion(const CString& path, bool folder, float& version, std::string& creator);

// The version character a document came from: 'K' for 2.3 and later, 'J'
// from 2.2, 'I' from 2.1, 'H' from 2.0, 'G' before.
int OpenedVersionCharacter(float version);

// The whole of opening a document of the folder format with its checks;
// messages go to the user through the alert handler.
struct XKSOpenOutcome {
    bool opened = false;
    int versionCharacter = 0;
    std::vector<std::u16string> messages;
};
XKSOpenOutcome OpenXKSDocumentWithChecks(CSketchDoc* doc, const CString& path, int documentKind);
