// The Font Embedding dialog: the document's font items in a tree by family
// with a plus and a minus button; for the selected one its name, family
// and style, the character ranges with their glyph counts and further
// characters, the estimated glyph count, the font's information, the
// outline format and, on the second tab, its linkage. Every edit goes
// into the model's records; OK applies them all as one step.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Dialogs/FontEmbeddingModel.h"
#include "Dialogs/FontEmbeddingRanges.h"
#include "Dialogs/FontEmbeddingTree.h"
#include "Dialogs/LinkagePropertiesDialog.h"

class CSketchView;

namespace kestoprocore {
class UrlOpener;
}

namespace tarvel {
class KestoFontNamePreviewPopup;
class KestoFontStylePreviewPopup;
class UI_KestoListBox;
}

namespace nubraui::controls {
class UI_RadioButton;
class UI_TabContainer;
}

namespace tarvel::dialogs {

class FontEmbeddingIlskDialog;

class FontEmbDlgTreeController : public FontEmbeddingTreeController {
public:
    FontEmbDlgTreeController(FontEmbeddingTree* tree, FontEmbeddingIlskDialog* dialog)
        : FontEmbeddingTreeController(tree), m_dialog(dialog)
    {
    }
    void SelectionChangedHandler() override;

private:
    FontEmbeddingIlskDialog* m_dialog;
};

class FontEmbeddingIlskDialog : public LinkagePropertiesDialog {
public:
    static constexpr int kRevertTimer = FontEmbeddingTree::kDialogTimer;
    static constexpr double kRevertDelay = 0.25;

    FontEmbeddingIlskDialog(model::FontEmbeddingModel* model, const CString* fontName, const TLibraryItemID& folder);
    ~FontEmbeddingIlskDialog() override;

    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void ChangeInitialSize() override;
    void UpdateAllDisabledStates() override;

    // ----- Fonts and the tree
    void PopulateCombos();
    void OnFontName(int familyIndex);
    void OnStyleName(int styleIndex);
    bool PopulateTree();
    void PutFontIntoTree(model::EmbeddedFont& font);
    void OnSelectionChanged();
    void UpdatePanelsFromRow(FontEmbeddingTreeNode* row);
    void DisableControls(bool disableEditing, bool disableMinus);
    void EnableRadio(bool enable);
    void UpdateCheckboxesInDialogFromModel();

    // ----- Handlers
    void OnPlusButton();
    void OnMinusButton();
    void OnSymbolName(int kind);
    void RevertSymbolName();
    void OnFontCombo(int kind);
    void OnStyleCombo(int kind);
    void OnDefineFont3();
    void OnDefineFont4();
    // Opens the font vendor's page on the shown font in the web browser.
    void OnFontInfoButton();

    // ----- Ranges
    void PopulateRanges();
    void RepopulateRanges();
    void UpdateRanges(const CString& list);
    void OnIncludeRanges();
    void OnIncludeChars(int kind);
    void UpdateGlyphCount();

    FontEmbeddingTree* GetTree() const { return m_tree.get(); }
    UI_KestoListBox* GetRangeList() const { return m_ranges.get(); }
    const std::vector<RangeMapItemData>& GetRangeRows() const { return m_rangeRows; }
    nubraui::controls::UI_TextEdit* GetNameField() const { return m_name.get(); }
    nubraui::controls::UI_TextEdit* GetCharactersField() const { return m_characters.get(); }
    nubraui::controls::UI_StaticText* GetGlyphCountText() const { return m_glyphCount.get(); }
    KestoFontNamePreviewPopup* GetFamilyPopup() const { return m_family.get(); }
    KestoFontStylePreviewPopup* GetStylePopup() const { return m_style.get(); }
    nubraui::controls::UI_RadioButton* GetClassicRadio() const { return m_classic.get(); }
    nubraui::controls::UI_RadioButton* GetDefineFont4Radio() const { return m_defineFont4.get(); }
    nubraui::controls::UI_View* GetMinusButton() const { return m_minus.get(); }
    // How often the range labels were counted for a font (not from the
    // cache), for tests.
    int CountingPasses() const { return m_countingPasses; }
    // The glyph counter of a real font key; the font manager's by default.
    using CounterSource = std::function<GlyphCounter(uint32_t realKey)>;
    static void SetCounterSource(CounterSource source);
    // The font information page, before the font's query.
    static constexpr const char* kFontInfoAddress = "https://fonts.kestopro.example/fontinfo";
    // What opens the font information page (null: the desktop's opener).
    static void SetUrlOpener(std::shared_ptr<kestoprocore::UrlOpener> opener);

private:
    GlyphCounter CounterFor(uint32_t realKey) const;
    uint32_t RealKey() const;

    model::FontEmbeddingModel* m_model;
    const CString* m_pendingFontName;
    std::unique_ptr<FontEmbDlgTreeController> m_treeController;
    std::vector<RangeMapItemData> m_rangeRows;
    std::map<uint32_t, std::vector<int32_t>> m_glyphCountCache;
    bool m_inSelectionChange = false;
    int m_countingPasses = 0;

    std::shared_ptr<FontEmbeddingTree> m_tree;
    std::shared_ptr<nubraui::controls::UI_TabContainer> m_tabs;
    std::shared_ptr<nubraui::controls::UI_View> m_plus;
    std::shared_ptr<nubraui::controls::UI_View> m_minus;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_name;
    std::shared_ptr<KestoFontNamePreviewPopup> m_family;
    std::shared_ptr<KestoFontStylePreviewPopup> m_style;
    std::shared_ptr<UI_KestoListBox> m_ranges;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_characters;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_glyphCount;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_copyright;
    std::shared_ptr<nubraui::controls::UI_View> m_moreInfo;
    std::shared_ptr<nubraui::controls::UI_View> m_help;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_classic;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_defineFont4;
};

// Runs the dialog on the view's document; OK has applied the edits. The
// font name (a font, or a font item's name followed by "*") is selected,
// or added as a new font, when the dialog opens. 1 when it closed with OK,
// 2 otherwise (also without a view or document).
int DoFontEmbeddingIlskDialog(CSketchView* view, const CString* fontName, const TLibraryItemID& folder);

} // namespace tarvel::dialogs
