// The font embedding dialog until its own exists: a font item's name and
// the installed font it embeds, on the layout "FontEmbedding". Opened on a
// font name that names an item (its library name followed by "*"), it
// changes that item; on any other font name it makes a new item in the
// folder. No character ranges or export settings yet.
#pragma once

#include "Dialogs/TarvelIlskDialog.h"
#include "Library/LibraryItem.h"

class CFontElem;
class CSketchView;

namespace tarvel::model {

class FontEmbeddingModel : public DialogModel {
public:
    FontEmbeddingModel(CSketchDoc* document, const CString& fontName, const TLibraryItemID& folder);
    // A font that is not installed, or a taken or unusable name, is
    // reported and the dialog stays. A new item is one "Create New Font
    // Symbol" step; an item's new name one "Rename Library Item" step and
    // its new font one library step.
    bool ValidateAndApply() override;

    CString m_name;
    CString m_font;
    // The item changed, or null for a new one; the new one after OK.
    CFontElem* m_item = nullptr;

private:
    TLibraryItemID m_folder;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class FontEmbeddingIlskDialog : public TarvelIlskDialog {
public:
    explicit FontEmbeddingIlskDialog(model::FontEmbeddingModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::FontEmbeddingModel* m_model;
    nubraui::controls::UI_TextEditP m_name;
    nubraui::controls::UI_TextEditP m_font;
};

// 1 when it closed with OK, 2 otherwise (also without a stage view); on OK
// the item made or changed goes to `item` when given.
int DoFontEmbeddingIlskDialog(CSketchView* view, const CString& fontName, const TLibraryItemID& folder,
                              CFontElem** item = nullptr);

} // namespace tarvel::dialogs
