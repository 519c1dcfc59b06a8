// The sections of the Find and Replace panel, each built from its own
// layout resource (named after the section): the search type, the five
// headers of the search types, OPTIONS with the search context, the three
// options sub-sections, RESULT with the list of matches and the button bar;
// and the container that stacks them. A section shows what the engine keeps
// in the panel's record of the sections (FindReplaceSectionContainer) and
// hands the user's changes to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/FindReplaceModels.h"
#include "TarvelPanels/InspectorSection.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

namespace nubraui::controls {
class UI_Popup;
class UI_TextEdit;
class UI_TextButton;
class UI_Checkbox;
class UI_ColorSwatchButton;
class UI_NumberEdit;
}

namespace tarvel {
class UI_StaticImage_Kesto;
class KestoPreviewPopup;
class KestoFontNamePreviewPopup;
class KestoFontStylePreviewPopup;
}

namespace revozodod::proplist {
class PropList;
}

namespace kestoauth {

class FindReplacePanel;
class FindReplaceSearchResultSection;

// The keys of the list's column widths in the panel's state.
inline constexpr char kLocationColumnWidth[] = "LocationColumnWidth";
inline constexpr char kMatchColumnWidth[] = "MatchColumnWidth";
inline constexpr char kTypeColumnWidth[] = "TypeColumnWidth";

// The preference of the panel's sections: a section's open state is
// stored under its name, open when the low byte is not 0.
inline constexpr char16_t kFindReplacePrefSection[] = u"FindReplacePanel";
// A section's stored open state under its name (only the low byte counts).
bool FindReplaceStoredOpen(const char16_t* name, bool byDefault);

// What every section has: a name (its layout, its preference key, its node
// id), a title (only OPTIONS and RESULT have one, hence a head 20 high),
// the controls of its layout, its model and, for RESULT, a status text at
// the right of its head.
class FindReplaceSection : public tarvel::InspectorSection {
public:
    // `titleKey` null: no head.
    FindReplaceSection(const char16_t* name, const char* titleKey);
    ~FindReplaceSection() override;

    // The program's own control kinds a section layout may name; none for
    // another name (the builder's kinds apply).
    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& typeName);

    virtual void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) {}
    virtual void ConnectControls() {}
    virtual void CreateModel() {}
    virtual FindReplaceModelBase* GetModel() const { return nullptr; }
    virtual bool GetDefaultIsOpen() const { return true; }
    virtual void NotifyVisibility(bool visible) {}
    // Shows again what the engine left in the panel's record for the
    // section (the popups' choices, the buttons, the rows).
    virtual void ShowRecord() {}

    void InitExtraInfoCtrl();
    // The status text in the head, placed against its right edge and drawn
    // at once (also in the middle of a search).
    void SetExtraInfo(const CString& text);
    CString GetExtraInfo() const;
    void ReLocateInfoLabel();
    nubraui::controls::UI_StaticText* GetExtraInfoLabel() const { return m_extraInfoLabel.get(); }

    void UI_SizeChanged() override;

    const char16_t* GetName() const { return m_name; }
    const char* GetTitleKey() const { return m_titleKey; }
    // The section's layout was built.
    bool IsBuilt() const { return m_built; }
    void SetBuilt(bool built) { m_built = built; }
    void SetPanel(FindReplacePanel* panel) { m_panel = panel; }
    FindReplacePanel* GetPanel() const { return m_panel; }

protected:
    // The panel's record of the sections, which the engine reads and sets.
    FindReplaceSectionContainer& Record() const;
    FindReplaceManager* Engine() const;
    // True while the panel shows its record: the controls' change messages
    // are then the panel's own, not the user's.
    bool Showing() const;

private:
    const char16_t* m_name;
    const char* m_titleKey;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_extraInfoLabel;
    FindReplacePanel* m_panel = nullptr;
    bool m_built = false;
};

// A section without head, shown only while its search type is current.
class FindReplaceSubSection : public FindReplaceSection {
public:
    explicit FindReplaceSubSection(const char16_t* name) : FindReplaceSection(name, nullptr) {}
};

// The popup of the eight search types.
class FindReplaceSearchType : public FindReplaceSection {
public:
    FindReplaceSearchType() : FindReplaceSection(u"frSearchType", nullptr) {}
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) override;
    void ConnectControls() override;
    void ShowRecord() override;
    void SetValue(int index);
    int GetValue() const;
    void DisableItem(int index, bool disable);
    nubraui::controls::UI_Popup* GetPopup() const { return m_popup.get(); }

private:
    std::shared_ptr<nubraui::controls::UI_Popup> m_popup;
};

// OPTIONS: the popup of the four search contexts; closed unless stored open.
class FindReplaceSearchContext : public FindReplaceSection {
public:
    FindReplaceSearchContext() : FindReplaceSection(u"frSearchContext", "$$$/FindReplace/Section/Name/Options=OPTIONS") {}
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) override;
    void ConnectControls() override;
    bool GetDefaultIsOpen() const override { return false; }
    void ShowRecord() override;
    void SetValue(int index);
    void DisableItem(int index, bool disable);
    nubraui::controls::UI_Popup* GetPopup() const { return m_popup.get(); }

private:
    std::shared_ptr<nubraui::controls::UI_Popup> m_popup;
};

// The code search: editable popups over the recent find and replace codes.
class FindReplaceCodeHeader : public FindReplaceSubSection {
public:
    FindReplaceCodeHeader() : FindReplaceSubSection(u"frCodeHeader") {}
    void CreateModel() override;
    FindReplaceModelBase* GetModel() const override { return m_model; }
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) override;
    void ConnectControls() override;
    void ShowRecord() override;
    nubraui::controls::UI_Popup* GetFindPopup() const { return m_find.get(); }
    nubraui::controls::UI_Popup* GetReplacePopup() const { return m_replace.get(); }

private:
    void OnFindCodeChanged();
    void OnReplaceCodeChanged();

    FindReplaceCodeHeaderModel* m_model = nullptr;
    std::shared_ptr<nubraui::controls::UI_Popup> m_find;
    std::shared_ptr<nubraui::controls::UI_Popup> m_replace;
};

// The text search: the find and replace texts.
class FindReplaceTextHeader : public FindReplaceSubSection {
public:
    FindReplaceTextHeader() : FindReplaceSubSection(u"frTextHeader") {}
    void CreateModel() override;
    FindReplaceModelBase* GetModel() const override { return m_model; }
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) override;
    void ConnectControls() override;
    void ShowRecord() override;
    nubraui::controls::UI_TextEdit* GetFindField() const { return m_find.get(); }
    nubraui::controls::UI_TextEdit* GetReplaceField() const { return m_replace.get(); }
    void OnFindTextChanged();
    void OnReplaceTextChanged();

private:
    FindReplaceTextHeaderModel* m_model = nullptr;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_find;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_replace;
};

class FindReplaceFontHeader;

// Fills the font header's four popups from the font manager and follows
// the user's interaction with them; hears of installed and removed fonts
// while the panel shows.
class FindReplaceFontHeaderController
    : public orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&> {
public:
    explicit FindReplaceFontHeaderController(FindReplaceFontHeader* header) : m_header(header) {}
    ~FindReplaceFontHeaderController() override;
    void ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage& message) override;
    // The family popups listed again from the font manager when the lists
    // are stale (or always with `force`), each keeping its family where it
    // is still listed.
    void RefreshFontList(bool force);
    // A family settled on one side: its styles listed, the style kept
    // where the family has it.
    void OnFontNameChanged(bool replace);
    void FillStyleList(bool replace);
    // A change message of a family or style popup as a step of the user's
    // interaction with it (typing, Return, Escape, a choice from the menu).
    void FontNameControlChangedInteractively(bool replace, int changeKind);
    void StyleNameControlChangedInteractively(bool replace, int changeKind);
    // The style shown on one side taken as the side's remembered style.
    void StyleChosen(bool replace);
    void ListenToFonts(bool listen);
    bool AreFontsDirty() const { return m_fontsDirty; }

private:
    FindReplaceFontHeader* m_header;
    bool m_fontsDirty = true;
    bool m_showPreview = true;
    bool m_listening = false;
    // The family and style last chosen on each side (find, replace).
    int m_fontIndex[2] = {2, 2};
    int m_styleIndex[2] = {0, 0};
};

// The font search: the families and styles to find and to put in their
// place, the size range searched and the size written.
class FindReplaceFontHeader : public FindReplaceSubSection {
public:
    FindReplaceFontHeader() : FindReplaceSubSection(u"frFontHeader") {}
    ~FindReplaceFontHeader() override;
    void CreateModel() override;
    FindReplaceModelBase* GetModel() const override { return m_model; }
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) override;
    void ConnectControls() override;
    void NotifyVisibility(bool visible) override;
    void ShowRecord() override;
    // The model's sizes and check boxes in the controls; the size fields
    // and their letters show only while their check box is on.
    void UpdateControls();
    // The lists filled again when they are stale.
    void UpdateFontMenu();
    void OnFindSizeChanged();
    void OnReplaceSizeChanged();
    // `field`: 0 the smallest size searched, 1 the largest, 2 the size written.
    void OnSizeValueChanged(int field);
    // The model's font keys and flags from the popups.
    void TakeFontChoice();

    FindReplaceFontHeaderController* GetController() const { return m_controller.get(); }
    tarvel::KestoFontNamePreviewPopup* GetFamilyPopup(bool replace) const
    {
        return (replace ? m_replaceFont : m_findFont).get();
    }
    tarvel::KestoFontStylePreviewPopup* GetStylePopup(bool replace) const
    {
        return (replace ? m_replaceStyle : m_findStyle).get();
    }
    nubraui::controls::UI_Checkbox* GetSizeBox(bool replace) const { return (replace ? m_replaceSize : m_findSize).get(); }
    nubraui::controls::UI_NumberEdit* GetSizeField(int field) const { return m_sizeFields[field].get(); }
    tarvel::UI_StaticImage_Kesto* GetSizeImage(int side) const { return m_sizeImages[side].get(); }
    bool HasAllPopups() const { return m_findFont && m_findStyle && m_replaceFont && m_replaceStyle; }
    FindReplaceFontHeaderModel& Model() const { return *m_model; }

private:
    friend class FindReplaceFontHeaderController;
    FindReplaceFontHeaderModel* m_model = nullptr;
    std::unique_ptr<FindReplaceFontHeaderController> m_controller;
    std::shared_ptr<tarvel::KestoFontNamePreviewPopup> m_findFont;
    std::shared_ptr<tarvel::KestoFontStylePreviewPopup> m_findStyle;
    std::shared_ptr<tarvel::KestoFontNamePreviewPopup> m_replaceFont;
    std::shared_ptr<tarvel::KestoFontStylePreviewPopup> m_replaceStyle;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_findSize;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_replaceSize;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_sizeFields[3];
    std::shared_ptr<tarvel::UI_StaticImage_Kesto> m_sizeImages[2];
    // The engine's requests to list the fonts again that were answered.
    int m_fontMenuRequests = 0;
};

// The colour search: the colours to find and to put in their place, red
// in both at first.
class FindReplaceColorHeader : public FindReplaceSubSection {
public:
    FindReplaceColorHeader() : FindReplaceSubSection(u"frColorHeader") {}
    void CreateModel() override;
    FindReplaceModelBase* GetModel() const override { return m_model; }
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) override;
    void ConnectControls() override;
    void ShowRecord() override;
    void ColorChanged(bool replace);
    nubraui::controls::UI_ColorSwatchButton* GetSwatch(bool replace) const { return (replace ? m_replace : m_find).get(); }

private:
    FindReplaceColorHeaderModel* m_model = nullptr;
    std::shared_ptr<nubraui::controls::UI_ColorSwatchButton> m_find;
    std::shared_ptr<nubraui::controls::UI_ColorSwatchButton> m_replace;
};

// The symbol, sound, video and bitmap searches: the library names to find
// and to use instead.
class FindReplaceSymbolHeader : public FindReplaceSubSection {
public:
    FindReplaceSymbolHeader() : FindReplaceSubSection(u"frSymbolHeader") {}
    void CreateModel() override;
    FindReplaceModelBase* GetModel() const override { return m_model; }
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) override;
    void ConnectControls() override;
    void ShowRecord() override;
    // The popups reach to 8 pixels from the right edge, so their lists
    // (never narrower than the popup) widen with the panel.
    void UI_SizeChanged() override;
    void ObjectChanged(bool replace, int index);
    nubraui::controls::UI_Popup* GetPopup(bool replace) const { return (replace ? m_replace : m_find).get(); }

private:
    FindReplaceSymbolHeaderModel* m_model = nullptr;
    std::shared_ptr<nubraui::controls::UI_Popup> m_find;
    std::shared_ptr<nubraui::controls::UI_Popup> m_replace;
};

// The check boxes of the code, text and colour options over their models.
class FindReplaceOptionsSection : public FindReplaceSubSection {
public:
    // `ids`: the check boxes' ids in the section's layout.
    FindReplaceOptionsSection(const char16_t* name, std::vector<const char*> ids)
        : FindReplaceSubSection(name), m_ids(std::move(ids))
    {
    }
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) override;
    // Every click on a box reads the boxes into the model.
    void ConnectControls() override;
    virtual void OnCheckChanged() = 0;
    nubraui::controls::UI_Checkbox* GetBox(int index) const;

protected:
    // On for any value but 0; a missing box is off.
    bool Checked(int index) const;
    void ShowCheck(int index, bool on);

private:
    std::vector<const char*> m_ids;
    std::vector<std::shared_ptr<nubraui::controls::UI_Checkbox>> m_boxes;
};

// Whole word, match case, regular expressions.
class FindReplaceCodeOptions : public FindReplaceOptionsSection {
public:
    FindReplaceCodeOptions()
        : FindReplaceOptionsSection(u"frCodeOptions",
                                    {"UI_CODE_OPTION_WHOLEWORD", "UI_CODE_OPTION_MATCHCASE", "UI_CODE_OPTION_REGEX"})
    {
    }
    void CreateModel() override;
    FindReplaceModelBase* GetModel() const override { return m_model; }
    void ShowRecord() override;
    void OnCheckChanged() override;

private:
    FindReplaceCodeOptionsModel* m_model = nullptr;
};

// Whole word, match case, regular expressions, text field contents,
// frames, layers and parameters.
class FindReplaceTextOptions : public FindReplaceOptionsSection {
public:
    FindReplaceTextOptions()
        : FindReplaceOptionsSection(u"frTextOptions",
                                    {"UI_TEXT_OPTION_WHOLEWORD", "UI_TEXT_OPTION_MATCHCASE", "UI_TEXT_OPTION_REGEX",
                                     "UI_TEXT_OPTION_TEXT_FIELD_CONTENTS", "UI_TEXT_OPTION_FRAMES_LAYERS_PARAMETERS"})
    {
    }
    void CreateModel() override;
    FindReplaceModelBase* GetModel() const override { return m_model; }
    void ShowRecord() override;
    void OnCheckChanged() override;

private:
    FindReplaceTextOptionsModel* m_model = nullptr;
};

// Text, strokes, fills.
class FindReplaceColorOptions : public FindReplaceOptionsSection {
public:
    FindReplaceColorOptions()
        : FindReplaceOptionsSection(u"frColorOptions",
                                    {"UI_COLOR_OPTION_TEXT", "UI_COLOR_OPTION_STROKE", "UI_COLOR_OPTION_FILL"})
    {
    }
    void CreateModel() override;
    FindReplaceModelBase* GetModel() const override { return m_model; }
    void ShowRecord() override;
    void OnCheckChanged() override;

private:
    FindReplaceColorOptionsModel* m_model = nullptr;
};

// The list of matches: location, matched items, type and an empty last
// column, with grid lines between the rows; a double click on a row opens
// the match for editing.
class FindReplaceResultTree : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    FindReplaceResultTree();
    void SetSection(FindReplaceSearchResultSection* section) { m_section = section; }
    // Lines under the rows (`horizontal`) and between the columns.
    void SetDrawGridLines(bool horizontal, bool vertical);
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, nubraui::controls::UI_MultiColumnTreeRow& row, uint32_t column,
                  const nubraui::ui::RectF& rect) override;
    void NotifyOfRowDoubleClicked(nubraui::controls::UI_MultiColumnTreeRow* row, nubraui::ui::PointF point,
                                  uint8_t modifiers, int clicks) override;
    // A press below the rows keeps the selection; a click (the button
    // released over the row it was pressed on) goes to the row's match,
    // also when the row was already selected.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;

private:
    // The index of the opened row at a height of the content, -1 none.
    int RowIndexAt(float y) const;

    FindReplaceSearchResultSection* m_section = nullptr;
    // The row a single press went down on (-1 none).
    int m_pressedRow = -1;
    bool m_gridRows = false;
    bool m_gridColumns = false;
};

// The rows' texts of the list, its drawing and its clicks.
class FindReplaceSearchResultController {
public:
    explicit FindReplaceSearchResultController(FindReplaceSearchResultSection* section) : m_section(section) {}
    virtual ~FindReplaceSearchResultController() = default;
    void ConnectControls();
    // The rows of the engine's record shown (appended or all again).
    void ShowRows();
    void RemoveAllRows();
    void OnResultTreeDrawCellOfRow(nubraui::drawbot::Drawbot& drawbot, nubraui::controls::UI_MultiColumnTreeRow& row,
                                   uint32_t column, const nubraui::ui::RectF& rect);
    void OnResultTreeRowSingleClickDown(int row);
    void OnResultTreeRowDoubleClicked(int row);
    void OnRowSelectionChanged();

private:
    FindReplaceSearchResultSection* m_section;
};

// RESULT: the list of matches, the engine's status in its head.
class FindReplaceSearchResultSection : public FindReplaceSection {
public:
    FindReplaceSearchResultSection();
    ~FindReplaceSearchResultSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) override;
    void ConnectControls() override;
    bool GetDefaultIsOpen() const override { return false; }
    void ShowRecord() override;
    // The tree fills the section's content.
    void UI_SizeChanged() override;
    // The engine laid its rows out (after a batch) or cleared them.
    void ForceLayout();
    void SaveColumnWidths(revozodod::proplist::PropList* state) const;
    void LoadColumnWidths(const revozodod::proplist::PropList* state);
    FindReplaceResultTree* GetTree() const { return m_tree.get(); }
    FindReplaceSearchResultController* GetController() const { return m_controller.get(); }
    // The engine goes to the match of a row (`edit`: for editing).
    void GoToRow(int row, bool edit);

private:
    friend class FindReplaceSearchResultController;
    std::shared_ptr<FindReplaceResultTree> m_tree;
    std::unique_ptr<FindReplaceSearchResultController> m_controller;
};

// The four buttons; the engine decides which are enabled, a click locks
// them all while the engine runs and for 0.1 seconds after.
class FindReplaceButtonBarSection : public FindReplaceSection {
public:
    FindReplaceButtonBarSection();
    ~FindReplaceButtonBarSection() override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls) override;
    void ConnectControls() override;
    void ShowRecord() override;
    bool UI_DoTimerNotify(int id) override;
    int GetTimerID() const { return m_timerId; }
    void EnableFindButton(bool enable);
    void EnableFindAllButton(bool enable);
    void EnableReplaceButton(bool enable);
    void EnableReplaceAllButton(bool enable);
    // A click: the states saved, all four disabled, the operation run, the
    // timer started.
    void RunLocked(void (FindReplaceManager::*operation)());
    // Find Next, Find All, Replace, Replace All.
    nubraui::controls::UI_TextButton* GetButton(int index) const { return m_buttons[index].get(); }

private:
    std::shared_ptr<nubraui::controls::UI_TextButton> m_buttons[4];
    bool m_savedEnabled[4] = {};
    int m_timerId = 0;
    bool m_locked = false;
};

// The panel's column of sections: the twelve sections in their order, each
// built from its layout; the header and options of the current search
// type shown; the shown sections stacked, the bar on the bottom edge and
// the open list stretched between; the palette fitted when a section opens
// or closes.
class FindReplaceSectionContainerView : public nubraui::controls::UI_View {
public:
    using SECTION_TYPE = FindReplaceSectionContainer::SECTION_TYPE;
    // The layout text of a section by its name; none when it cannot be read.
    using LayoutReader = std::function<std::optional<std::string>(const std::u16string& name)>;

    FindReplaceSectionContainerView(FindReplacePanel* panel, LayoutReader reader);
    ~FindReplaceSectionContainerView() override;

    void RegisterSections();
    void LoadSections();
    // Builds a section from its layout; false when the layout could not be
    // read or built (the section stays empty).
    bool LoadSection(FindReplaceSection& section);
    // The sections become children in their order, the sub-sections hidden,
    // their open states restored.
    void CreateControlsContainer();
    void DestroyControlsContainer();
    // A slot outside the twelve raises std::out_of_range.
    std::shared_ptr<FindReplaceSection> GetSection(int slot) const;
    FindReplaceModelBase* GetModel(int slot) const;
    template <class T> T* GetTypedSection(int slot) const { return dynamic_cast<T*>(GetSection(slot).get()); }
    void OpenSection(int slot, bool open);
    void UpdateCurrentSubSections(int searchType);
    void NotifyVisibility(bool visible);
    void UI_SizeChanged() override;
    void RebuildLayout(bool adjustPanel);
    // Shows the record again: the sections of the search type, the open
    // states the engine set, each section's controls.
    void ShowRecord();
    bool AllSectionsBuilt() const;

private:
    void AddSectionIntoContainer(const std::shared_ptr<FindReplaceSection>& section);
    void HookupInspectorSection(const std::shared_ptr<FindReplaceSection>& section);
    void OnSectionOpenStateChanged(tarvel::ui::SectionView* section, bool opened);
    void OnSectionOpenStateChangeFinished(tarvel::ui::SectionView* section, bool opened);
    int SlotOf(const tarvel::ui::SectionView* section) const;

    std::vector<std::shared_ptr<FindReplaceSection>> m_sectionList;
    bool m_minSizeSet = false;
    std::shared_ptr<FindReplaceSection> m_toggledSection;
    std::shared_ptr<FindReplaceSection> m_currentHeader;
    std::shared_ptr<FindReplaceSection> m_currentOptions;
    int m_shownSearchType = -1;
    FindReplacePanel* m_panel;
    LayoutReader m_reader;
    tarvel::ui::SectionView::OpenStateCallbackP m_changed;
    tarvel::ui::SectionView::OpenStateCallbackP m_finished;
    bool m_hooked = false;
};

} // namespace kestoauth
