// The folder binding's procedures that the object tree calls
// (ObjectStore/FolderBindingProcs.h): the reader of a symbol file left for
// later and the clipboard documents' copying utilities.
#pragma once

#include "mivrel/String.h"

class CDocumentModel;
namespace wadr {
class CXKSFile;
}
namespace xqelt {
class QELTError;
}

// Installs them (folderbinding::SetProcs). The drawing document does it
// when it is made, and so does InstallClipboardDocumentServices; tests
// and fuzzers that read or paste through a document of their own call it.
void InstallFolderBindingProcs();

// The binding's reader of a symbol file (folderbinding::ReadSymbolFileProc):
// a reader of its own reads `href` under the library folder of `file` into
// `doc`; a file that the document's reader is reading already is not read
// (null).
xqelt::QELTError* ReadSymbolFileWithBinding(CDocumentModel* doc, wadr::CXKSFile* file, const CString& href);
