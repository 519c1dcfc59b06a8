// A stand-in for the library's duplicate symbol dialog that the panel's item
// operations run: until the dialog exists it answers as the user's cancel
// would. Tests put their own answers in place.
#pragma once

#include <functional>

#include "Library/LibraryItem.h"
#include "mivrel/String.h"

class CDocumentPage;
class CSketchDoc;

namespace tarvel::dialogs {

// The new symbol page, or null (cancelled): a test's answer, else the
// installed dialog (SetDuplicateSymbolDialog), else the name is asked
// through the generic prompt (a taken name keeps the proposed one).
CDocumentPage* DoDuplicateSymbolDialog(CSketchDoc* doc, CDocumentPage* page, const CString& proposedName);

// What the generic prompt answers (empty: the prompt itself runs).
using LibraryPromptAnswer = std::function<CString(const CString& prompt, const CString& text)>;
LibraryPromptAnswer SetLibraryPromptAnswer(LibraryPromptAnswer answer);

using DuplicateSymbolAnswer = std::function<CDocumentPage*(CSketchDoc*, CDocumentPage*, const CString&)>;
// Empty: the cancel answer. Answers the one it replaces.
DuplicateSymbolAnswer SetDuplicateSymbolAnswer(DuplicateSymbolAnswer answer);
// The application's Duplicate Symbol dialog; answers the one it replaces.
DuplicateSymbolAnswer SetDuplicateSymbolDialog(DuplicateSymbolAnswer dialog);

} // namespace tarvel::dialogs
