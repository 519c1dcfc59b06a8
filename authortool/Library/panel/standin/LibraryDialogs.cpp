/*
 * Asks for the name of a duplicated symbol and makes the copy. An installed answer takes over the
 * whole operation, after it an installed dialog, and otherwise the generic prompt, whose text can
 * be answered by a callback as well. Each setter hands back the callback it replaces, so a caller
 * can restore it.
 */
#include "Library/panel/standin/LibraryDialogs.h"
#include "AppFramework/SketchDocModel.h"

#include <utility>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocLibrary.h"
#include "Dialogs/GenericPromptIlskDialog.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryTransaction.h"
#include "Library/panel/LibraryItemModel.h"
#include "Library/panel/LibraryPanelModel.h"
#include "Utility/Localizer.h"

namespace tarvel::dialogs {

namespace {

// Built on first use, so a setter may be called even while other static objects are being
// initialised.
DuplicateSymbolAnswer& DuplicateAnswer()
{
    static DuplicateSymbolAnswer answer;
    return answer;
}

DuplicateSymbolAnswer& DuplicateDialog()
{
    static DuplicateSymbolAnswer dialog;
    return dialog;
}

LibraryPromptAnswer& PromptAnswer()
{
    static LibraryPromptAnswer answer;
    return answer;
}

CString Prompt(const char* key, const CString& text)
{
    const CString prompt(LoadLocalizedText(key).c_str());
    return PromptAnswer() ? PromptAnswer()(prompt, text) : DoGenericPromptIlskDialog(prompt, text);
}

} // namespace

LibraryPromptAnswer SetLibraryPromptAnswer(LibraryPromptAnswer answer)
{
    return std::exchange(PromptAnswer(), std::move(answer));
}

CDocumentPage* DoDuplicateSymbolDialog(CSketchDoc* doc, CDocumentPage* page, const CString& proposedName)
{
    if (DuplicateAnswer())
        return DuplicateAnswer()(doc, page, proposedName);
    if (DuplicateDialog())
        return DuplicateDialog()(doc, page, proposedName);
    CLibraryController* controller = doc ? LibraryOf(*doc).GetLibraryController() : nullptr;
    if (!controller || !page)
        return nullptr;
    // The name through the prompt; the copy is the library's own.
    const CString name = Prompt("$$$/LibraryPanel/DuplicatePrompt=Duplicate symbol as:", proposedName);
    // An empty name counts as cancel; nothing has been copied yet.
    if (name.IsEmpty())
        return nullptr;
    CLibraryItem* copy = controller->DuplicateItem(page);
    if (!copy)
        return nullptr;
    CString given;
    copy->GetNameForLibrary(given);
    // The copy already carries a name from the library. The result of the rename is not looked at:
    // if the wish is refused, the copy remains under the name it has.
    if (!(given == name))
        LibraryItemModel::SetLibraryItemName(doc, copy, name);
    // Null when the copied item is not a page.
    return dynamic_cast<CDocumentPage*>(copy);
}

DuplicateSymbolAnswer SetDuplicateSymbolAnswer(DuplicateSymbolAnswer answer)
{
    return std::exchange(DuplicateAnswer(), std::move(answer));
}

DuplicateSymbolAnswer SetDuplicateSymbolDialog(DuplicateSymbolAnswer dialog)
{
    return std::exchange(DuplicateDialog(), std::move(dialog));
}

} // namespace tarvel::dialogs
