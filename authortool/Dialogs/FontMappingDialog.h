// Font Mapping: the fonts a document's text names that the system lacks,
// each with the installed font that stands in for it in the missing-font
// map (FontManagement/FontMap.h). The model lists the mappings of one
// document (or every mapping when there is none), picks defaults for fonts
// that have no substitute yet, and on OK writes the chosen substitutes back
// into the map and its file. The dialog shows them in a three-column tree
// and edits the selected rows. The check on showing a document opens the
// dialog once per open document. Its layout is "FontMapping".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Dialogs/ItemTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

class CFontMap;
class CPicObj;
class CSketchDoc;

namespace kestopro {
class Application;
}

namespace nubraui::controls {
class UI_Checkbox;
class UI_StaticText;
class UI_View;
} // namespace nubraui::controls

namespace tarvel {
class KestoFontNamePreviewPopup;
class KestoFontStylePreviewPopup;
} // namespace tarvel

namespace tarvel::model {

// One mapping: column 0 the missing font, 1 the substitute's family (or
// "System Default Font"), 2 its style.
class FontMappingItem : public controls::ItemTreeNode {
public:
    std::u16string GetLabel(unsigned column) const override;

    CString missingFontName;
    CString substituteFamily;
    CString substituteStyle;
};

class FontMappingDialogModel : public DialogModel {
public:
    using Nodes = std::vector<controls::ItemTreeNode*>;

    explicit FontMappingDialogModel(CSketchDoc* document) : DialogModel(document) {}
    ~FontMappingDialogModel() override;

    // Lists the document's missing fonts (the active view's document when
    // none was given; every mapping without one) and picks defaults.
    void Initialize() override;
    // Items without a substitute show "System Default Font"; when one was
    // defaulted every item's substitute is stored in the map and saved.
    void ChooseDefaults();
    // Marks the document's missing fonts listed in the map.
    void UpdateKestoDocFontMappings();
    void UpdateKestoObjectFontMappings(CPicObj* object);
    // The nodes take the family, style and font key.
    void UpdateFontItems(const Nodes* nodes, const CString& family, const CString& style, uint32_t key);
    // The nodes take the style and key; a node showing "System Default Font"
    // takes the key's family.
    void UpdateFontItems(const Nodes* nodes, const CString& style, uint32_t key);
    // The nodes (every item for none) go back to the system default.
    void UseDefaultFont(const Nodes* nodes);
    // The nodes' mappings are marked deleted and the nodes go.
    void DeleteFonts(const Nodes* nodes);
    // Stores every item's substitute in the map and saves it; writes the
    // don't-show preference. Always true.
    bool ValidateAndApply() override;

    int IndexOf(const controls::ItemTreeNode* node) const;
    FontMappingItem* ItemAt(size_t index) const { return static_cast<FontMappingItem*>(mappingItems[index]); }

    Nodes mappingItems;              // FontMappingItem, owned
    std::vector<uint32_t> fontKeys;  // the substitute key of each item, 0 the system default
    CFontMap* fontMap = nullptr;
    bool listAllMappings = true;
    bool showDialogOnOpen = true;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class FontMappingDialog : public TarvelIlskDialog, public controls::ItemTreeContainer {
public:
    explicit FontMappingDialog(model::FontMappingDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    ~FontMappingDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    // "placeholder" the tree, "combobox" the font popups.
    void InitCustomControlMap(CustomControlMap& map) override;
    // Mappings deleted in this run come back.
    void HandleCancelButton() override;

    void HandleSingleClick(controls::ItemTreeNode*) override {}
    void HandleDoubleClick(controls::ItemTreeNode*, unsigned) override {}
    void UpdateSelection(std::vector<controls::ItemTreeNode*>& selected) override;
    using controls::ItemTreeContainer::UpdateSelection;

    void PopulateCombos();
    // The tree again from the model's items, sorted, with `select` selected.
    void InitializeTree(std::vector<controls::ItemTreeNode*>* select);
    void EnableControls(bool on);
    void UpdateFamilyAndStylePopups(controls::ItemTreeNode* node);

    void OnDeleteButton();
    void OnSysdefButton();
    void OnMappingFontChanged();
    void OnMappingStyleChanged();
    void OnDontShowAgainChanged();

    controls::ItemTree* GetTree() const { return m_tree.get(); }
    KestoFontNamePreviewPopup* GetFamilyPopup() const { return m_family.get(); }
    KestoFontStylePreviewPopup* GetStylePopup() const { return m_style.get(); }
    nubraui::controls::UI_View* GetDeleteButton() const { return m_delete.get(); }
    nubraui::controls::UI_View* GetDefaultButton() const { return m_default.get(); }
    nubraui::controls::UI_Checkbox* GetDontShowBox() const { return m_dontShow.get(); }
    nubraui::controls::UI_StaticText* GetExplanation() const { return m_text.get(); }

private:
    std::vector<controls::ItemTreeNode*> Selection() const;
    void RefillStyles();
    void RestorePreviews();

    model::FontMappingDialogModel* m_model;
    uint32_t m_missingColumn = 0;
    uint32_t m_mappedColumn = 0;
    uint32_t m_styleColumn = 0;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::unique_ptr<controls::ItemTreeController> m_controller;
    std::shared_ptr<nubraui::controls::UI_View> m_delete;
    std::shared_ptr<nubraui::controls::UI_View> m_default;
    std::shared_ptr<KestoFontNamePreviewPopup> m_family;
    std::shared_ptr<KestoFontStylePreviewPopup> m_style;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_dontShow;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_label;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_text;
};

// The dialog on the model: 1 after OK, 2 otherwise.
int ShowFontMappingDialog(model::FontMappingDialogModel* model);
// A model on the document (null: the active one, or every mapping);
// `dontShow` only picks the defaults and answers 2. 1 after OK.
int DoFontMappingDialog(CSketchDoc* document, bool dontShow);
// The check when a document is shown: at most once per open document, not
// for a folder-format document that met no missing font, not when the
// preference turns the dialog off; the dialog only when a mapping is listed.
void DoMissingFontCheckAndShow(CSketchDoc* document);
// The application's Font Mapping command: the dialog on the active
// document (every mapping without one); after OK the fonts count as
// changed, so every document's texts apply the map again.
void InstallFontMappingDialog(kestopro::Application& app);

} // namespace tarvel::dialogs
