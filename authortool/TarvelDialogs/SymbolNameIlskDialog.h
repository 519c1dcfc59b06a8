// The name prompt of a symbol copy (Duplicate Symbol, and the Swap Symbol
// dialog's Duplicate): the generic prompt over the layout "SymbolName",
// whose OK refuses a name of more than 64 characters, an empty name, or
// one that another item of the copy's folder has.
#pragma once

#include "Dialogs/GenericPromptIlskDialog.h"
#include "Library/LibraryItem.h"

namespace tarvel::model {

class SymbolNameIlskDialogModel : public GenericPromptIlskDialogModel {
public:
    SymbolNameIlskDialogModel(const CString& proposed, const TVectorOfLibraryItems* items, const TLibraryItemID* parent);
    // "/" and "\" in the name become "-".
    bool ValidateAndApply() override;

    static constexpr int kMaxChars = 64;

private:
    const TVectorOfLibraryItems* m_items;
    const TLibraryItemID* m_parent;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

// The name entered, empty for Cancel.
CString DoSymbolNameIlskDialog(const TVectorOfLibraryItems& items, const TLibraryItemID& parent,
                               const CString& proposed);

} // namespace tarvel::dialogs
