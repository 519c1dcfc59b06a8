// Stand-ins for the library's dialogs that the panel's item operations run
// (the duplicate symbol dialog, the update media dialog): until the dialogs
// exist each answers as the user's cancel would. Tests put their own
// answers in place.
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
// 1 when the user updated, 2 cancelled.
int DoUpdateMediaIlskDialog(CSketchDoc* doc, const TVectorOfLibraryItems& items, const CString& text);

// What the generic prompt answers (empty: the prompt itself runs).
using LibraryPromptAnswer = std::function<CString(const CString& prompt, const CString& text)>;
LibraryPromptAnswer SetLibraryPromptAnswer(LibraryPromptAnswer answer);

using DuplicateSymbolAnswer = std::function<CDocumentPage*(CSketchDoc*, CDocumentPage*, const CString&)>;
using UpdateMediaAnswer = std::function<int(CSketchDoc*, const TVectorOfLibraryItems&, const CString&)>;
// Empty: the cancel answer. Both answer the one they replace.
DuplicateSymbolAnswer SetDuplicateSymbolAnswer(DuplicateSymbolAnswer answer);
UpdateMediaAnswer SetUpdateMediaAnswer(UpdateMediaAnswer answer);
// The application's Duplicate Symbol dialog; answers the one it replaces.
DuplicateSymbolAnswer SetDuplicateSymbolDialog(DuplicateSymbolAnswer dialog);

} // namespace tarvel::dialogs
