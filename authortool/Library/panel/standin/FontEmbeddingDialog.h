// The font embedding dialog until its own exists: a font item's name, the
// installed font it embeds, the ranges of the embedding table it embeds
// (a check box a range) and further characters, on the layout
// "FontEmbedding". Opened on a font name that names an item (its library
// name followed by "*"), or on a font an item already embeds, it changes
// that item; on any other font name it makes a new item in the folder. No
// export settings yet.
#pragma once

#include <vector>

#include "Dialogs/TarvelIlskDialog.h"
#include "Library/LibraryItem.h"

class CFontElem;
class CSketchView;

namespace tarvel {
class UI_KestoListBox;
}

namespace tarvel::model {

class FontEmbeddingModel : public DialogModel {
public:
    FontEmbeddingModel(CSketchDoc* document, const CString& fontName, const TLibraryItemID& folder);
    // A font that is not installed, or a taken or unusable name, is
    // reported and the dialog stays. A new item is one "Create New Font
    // Symbol" step; an item's new name one "Rename Library Item" step, and
    // its new font, ranges and characters together one library step.
    bool ValidateAndApply() override;

    // The range list of the given range ids, in their order ("1|3").
    static CString RangeListOf(const std::vector<int>& ids);

    CString m_name;
    CString m_font;
    // Range ids separated by "|", as the item keeps them; an id the
    // embedding table lacks stays until the list is built anew.
    CString m_embedRanges;
    // Each character once, without tab, line feed or carriage return.
    CString m_embeddedCharacters;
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
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;

    // One row a range of the embedding table, in its order; the boxes of
    // the model's ranges are checked.
    void PopulateRanges();
    // A box was turned: the model's list becomes the checked rows' ids.
    void OnIncludeRanges();
    // The characters field changed while typed: each character kept once,
    // tab and line ends dropped, the caret kept in place.
    void OnIncludeChars();

    std::shared_ptr<UI_KestoListBox> GetRangeList() const { return m_ranges; }
    // The range id of each row.
    const std::vector<int>& GetRangeIds() const { return m_rangeIds; }

private:
    model::FontEmbeddingModel* m_model;
    nubraui::controls::UI_TextEditP m_name;
    nubraui::controls::UI_TextEditP m_font;
    nubraui::controls::UI_TextEditP m_characters;
    std::shared_ptr<UI_KestoListBox> m_ranges;
    std::vector<int> m_rangeIds;
};

// 1 when it closed with OK, 2 otherwise (also without a stage view); on OK
// the item made or changed goes to `item` when given.
int DoFontEmbeddingIlskDialog(CSketchView* view, const CString& fontName, const TLibraryItemID& folder,
                              CFontElem** item = nullptr);

} // namespace tarvel::dialogs
