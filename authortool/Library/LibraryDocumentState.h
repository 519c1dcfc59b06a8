// The library state a drawing document holds (CDocumentModel::LibraryState),
// reached through the functions of ObjectStore/LibraryDocument.h.
#pragma once

#include <vector>

#include "Library/LibraryItem.h"
#include "ObjectStore/LibraryDocument.h"
#include "mivrel/String.h"

struct CLibraryDocumentState
{
    CLibraryController* controller = nullptr;  // not owned
    CString sharedLibURL;
    TVectorOfLibraryItems folders;  // every folder of the document, trash included
    TVectorOfLibraryItems awaitingDestruction;
    CString documentPath;
    // Library paths whose LIBRARY directories go at the next save.
    std::vector<CString> xksFoldersToDelete;
    // True when the document was last read or written in the form it is
    // saved in now; otherwise every folder's directory is added afresh.
    bool xksFormInStep = false;
};
