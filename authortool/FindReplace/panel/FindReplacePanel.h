// The Find and Replace panel (panel 489, layout "findreplacepanel"): the
// views over the engine's section models. The search type and context
// popups, the find and replace texts of the code and text searches, the
// list of matches with the engine's count above it, and the button bar.
// The panel owns the engine and the models; every user action goes to the
// engine, and the views then show the models again.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/FindReplaceModels.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/Messaging.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"
#include "ui/pellow/PellowPanel.h"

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
class KestoFontNamePreviewPopup;
class KestoFontStylePreviewPopup;
}

namespace kestoauth {

class FindReplacePanel;

// The list of matches: location, matched items, type and an empty last
// column; a double click on a row opens the match for editing.
class FindReplaceResultTree : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    FindReplaceResultTree();
    void InitTree();
    void SetPanel(FindReplacePanel* panel) { m_panel = panel; }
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

    FindReplacePanel* m_panel = nullptr;
    // The row a single press went down on (-1 none).
    int m_pressedRow = -1;
};

// The keys of the list's column widths in the panel's state.
inline constexpr char kLocationColumnWidth[] = "LocationColumnWidth";
inline constexpr char kMatchColumnWidth[] = "MatchColumnWidth";
inline constexpr char kTypeColumnWidth[] = "TypeColumnWidth";

// The panel's minimum width from its localised text: 286 unless the text
// is a number above 0.
int FindReplaceMinimumWidth(const std::u16string& localised);

// The panel's least height for a stored search type, with OPTIONS and
// RESULT open or closed (another type than 0 to 7: 103, 243 with RESULT).
float FindReplaceMinimumHeight(int searchType, bool optionsOpen, bool resultOpen);

// How much the palette's height changes when the sections no longer fit
// (`overflow` above 0) or leave room (below 0): a docked palette always
// fits the sections exactly; a floating one does too, except that a
// section opened where there is still room leaves it as it is.
float FindReplacePaletteGrowth(bool floating, bool sectionOpened, float overflow);

// The preference of the panel's sections: a section's open state is
// stored under its name, open when the low byte is not 0.
inline constexpr char16_t kFindReplacePrefSection[] = u"FindReplacePanel";

class FindReplacePanel : public pellowhost::PellowPanel,
                         public nubraui::controls::UI_ControlHost,
                         public FindReplacePanelHost,
                         public orrin::messaging::Listener<const orrin::app::DocStatusMessage&>,
                         public orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&> {
public:
    static constexpr pellowhost::ITabType kPanelID = 489;

    FindReplacePanel(pellowhost::ITabType tabType, std::u16string title);
    ~FindReplacePanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);
    // The first Find and Replace panel that exists, or null.
    static FindReplacePanel* FindFirst();

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    // Builds the controls from the layout text and makes the engine; false
    // when the layout cannot be built.
    bool BuildControls(const std::string& layout);

    void FinishCreate() override;
    // The localised minimum width ("$$$/FNR_MIN_WIDTH", 286 when it is no
    // number above 0) and the height of the controls with the list.
    PELLOWSize GetMinSize() override;
    PELLOWSize GetInitialSize() override;
    // The one size the palette snaps to.
    void DoGetSnapSizes(std::vector<nubraui::ui::PointF>& sizes) const override { sizes.push_back({498, 244}); }
    // Greyed exactly while no document is active (a script document keeps
    // it usable).
    bool ShouldGrayForView() override;
    // The list's column widths go with the panel's state.
    void DoSaveStateData(revozodod::proplist::PropList& state) override;
    void DoLoadStateData(const revozodod::proplist::PropList& state) override;
    pellowhost::ITabType GetID() const override { return kPanelID; }
    void NotifyVisibility(bool visible) override;
    void UI_SizeChanged() override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }
    // The end of the buttons' lock: each button as it was before the click.
    bool UI_DoTimerNotify(int id) override;
    int GetButtonTimerID() const { return m_timerId; }
    std::u16string GetHelpID() override { return u"HELPID_PANEL_FINDANDREPLACE"; }

    // FindReplacePanelHost
    bool IsPanelVisible() const override;
    void SetPanelEnabled(bool enabled) override;
    void ChangeInitialFocus() override;

    // The user's actions, as the controls send them.
    void ChooseSearchType(int type);
    void ChooseSearchContext(int context);
    void TypeFindText(const std::u16string& text);
    void TypeReplaceText(const std::u16string& text);
    void ClickFindNext();
    void ClickFindAll();
    void ClickReplace();
    void ClickReplaceAll();
    // A library name chosen in the find or replace popup of the symbol,
    // sound, video and bitmap searches.
    void ChooseLibraryName(bool replace, int index);
    // A colour chosen in the find or replace swatch of the colour search.
    void ChooseColor(bool replace);
    // The font search: a family or style chosen in the find or replace
    // popups, a size check box clicked, a size typed (`field`: 0 the
    // smallest size searched, 1 the largest, 2 the size written).
    void ChooseFontFamily(bool replace);
    void ChooseFontStyle(bool replace);
    // A change message of a family or style popup as a step of the user's
    // interaction with it (typing, Return, Escape, a choice from the menu).
    void FontPopupChangedInteractively(bool replace, bool style, int changeKind);
    void ClickFontSize();
    void TypeFontSize(int field);
    // The family popups listed again from the font manager, each keeping
    // its family where it is still listed.
    void RefreshFontLists();
    // OPTIONS (6) or RESULT (10) opened or closed, as a click on its head
    // does: the open state is stored and the palette fits the sections.
    void OpenSection(int section, bool open);
    bool IsSectionOpen(int section) const { return m_sections.IsSectionOpen(section); }
    // The sub-view of a section, by its place in the column.
    nubraui::controls::UI_View* GetSectionView(int section) const
    {
        return section >= 0 && section < FindReplaceSectionContainer::kSectionCount ? m_sectionViews[section].get()
                                                                                    : nullptr;
    }
    nubraui::controls::UI_DisclosureTriangleButton* GetOptionsHead() const { return m_optionsHead.get(); }
    nubraui::controls::UI_DisclosureTriangleButton* GetResultHead() const { return m_resultHead.get(); }
    // A check box of the options shown changed.
    void ClickCodeOption();
    void ClickTextOption();
    void ClickColorOption();
    void ClickRow(int row);
    void DoubleClickRow(int row);

    // Shows the models again: popups, texts, rows, count, buttons.
    void ShowModels();

    FindReplaceManager* GetEngine() const { return m_engine.get(); }
    FindReplaceSectionContainer& GetSections() { return m_sections; }
    nubraui::controls::UI_Popup* GetSearchTypePopup() const { return m_type.get(); }
    nubraui::controls::UI_Popup* GetSearchContextPopup() const { return m_context.get(); }
    nubraui::controls::UI_TextEdit* GetFindField() const { return m_find.get(); }
    nubraui::controls::UI_TextEdit* GetReplaceField() const { return m_replace.get(); }
    nubraui::controls::UI_Popup* GetCodeFindPopup() const { return m_codeFind.get(); }
    nubraui::controls::UI_Popup* GetCodeReplacePopup() const { return m_codeReplace.get(); }
    nubraui::controls::UI_ColorSwatchButton* GetColorFindSwatch() const { return m_colorFind.get(); }
    nubraui::controls::UI_ColorSwatchButton* GetColorReplaceSwatch() const { return m_colorReplace.get(); }
    nubraui::controls::UI_Popup* GetLibraryFindPopup() const { return m_libraryFind.get(); }
    nubraui::controls::UI_Popup* GetLibraryReplacePopup() const { return m_libraryReplace.get(); }
    tarvel::KestoFontNamePreviewPopup* GetFontFindPopup() const { return m_fontFind.get(); }
    tarvel::KestoFontStylePreviewPopup* GetFontFindStylePopup() const { return m_fontFindStyle.get(); }
    tarvel::KestoFontNamePreviewPopup* GetFontReplacePopup() const { return m_fontReplace.get(); }
    tarvel::KestoFontStylePreviewPopup* GetFontReplaceStylePopup() const { return m_fontReplaceStyle.get(); }
    nubraui::controls::UI_Checkbox* GetFindSizeBox() const { return m_findSize.get(); }
    nubraui::controls::UI_Checkbox* GetReplaceSizeBox() const { return m_replaceSize.get(); }
    // 0 the smallest size searched, 1 the largest, 2 the size written.
    nubraui::controls::UI_NumberEdit* GetFontSizeField(int field) const { return m_sizeFields[field].get(); }
    // The small (0) and large (1) letter beside the sizes searched.
    tarvel::UI_StaticImage_Kesto* GetFontSizeImage(int side) const { return m_sizeLabels[side].get(); }
    FindReplaceResultTree* GetResultTree() const { return m_tree.get(); }
    nubraui::controls::UI_StaticText* GetResultInfo() const { return m_resultInfo.get(); }
    nubraui::controls::UI_TextButton* GetFindNextButton() const { return m_findNext.get(); }
    nubraui::controls::UI_TextButton* GetFindAllButton() const { return m_findAll.get(); }
    nubraui::controls::UI_TextButton* GetReplaceButton() const { return m_replaceOne.get(); }
    nubraui::controls::UI_TextButton* GetReplaceAllButton() const { return m_replaceAll.get(); }
    // The options' check boxes: code (whole word, match case, wildcard),
    // text (the same, then text field contents and frames, layers and
    // parameters), colour (text, strokes, fills).
    nubraui::controls::UI_Checkbox* GetCodeOption(int index) const { return m_codeOptions[index].get(); }
    nubraui::controls::UI_Checkbox* GetTextOption(int index) const { return m_textOptions[index].get(); }
    nubraui::controls::UI_Checkbox* GetColorOption(int index) const { return m_colorOptions[index].get(); }
    // The options section shown: 7 code, 8 text, 9 colour, -1 none.
    int GetShownOptions() const;

private:
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;
    // While the panel shows, installed or removed fonts list the families
    // again at once when the font header shows, else when it next shows.
    void ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage& message) override;
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    void ConnectControls();
    // Stacks the shown sections top to bottom. `fitPanel`: after a
    // section opened or closed or the search type changed, the palette
    // first takes the height of the stack; then the stack takes the
    // palette's height: the list is stretched and the bar goes to the
    // bottom edge.
    void RebuildLayout(bool fitPanel);
    // The sections shown and open as the models have them; a change lays
    // the column out again.
    void SyncSections();
    // The find and replace texts shown belong to the code header for a code
    // search and to the text header otherwise.
    bool ShowsCodeTexts() const;
    void ShowRows();
    // The engine's status in RESULT's head, placed against its right edge.
    void ShowResultInfo();
    // A click on a button: the four are disabled while the engine runs and
    // for 0.1 seconds after, then show the states they had before.
    void RunLocked(void (FindReplaceManager::*operation)());
    void ShowButtons();
    // The engine shows the match of the row (`edit`: for editing).
    void GoToRow(int row, bool edit);
    void ShowLibraryHeader(bool shown);
    void ShowCodeHeader(bool shown);
    void ShowColorHeader(bool shown);
    void ShowFontHeader(bool shown);
    // The style popup of one side filled for its family, keeping its style
    // where the family has it.
    void FillFontStyles(bool replace);
    // The font header's model from its popups and check boxes.
    void TakeFontChoice();

    FindReplaceSectionContainer m_sections;
    std::unique_ptr<FindReplaceManager> m_engine;
    nubraui::controls::UI_ViewP m_root;
    std::shared_ptr<nubraui::controls::UI_Popup> m_type;
    std::shared_ptr<nubraui::controls::UI_Popup> m_context;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_find;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_replace;
    std::shared_ptr<nubraui::controls::UI_Popup> m_codeFind;
    std::shared_ptr<nubraui::controls::UI_Popup> m_codeReplace;
    std::shared_ptr<nubraui::controls::UI_ColorSwatchButton> m_colorFind;
    std::shared_ptr<nubraui::controls::UI_ColorSwatchButton> m_colorReplace;
    std::shared_ptr<tarvel::KestoFontNamePreviewPopup> m_fontFind;
    std::shared_ptr<tarvel::KestoFontStylePreviewPopup> m_fontFindStyle;
    std::shared_ptr<tarvel::KestoFontNamePreviewPopup> m_fontReplace;
    std::shared_ptr<tarvel::KestoFontStylePreviewPopup> m_fontReplaceStyle;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_findSize;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_replaceSize;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_sizeFields[3];
    std::shared_ptr<tarvel::UI_StaticImage_Kesto> m_sizeLabels[2];
    // The sections' sub-views, their layout heights without head, and
    // the heads of OPTIONS and RESULT.
    std::shared_ptr<nubraui::controls::UI_View> m_sectionViews[FindReplaceSectionContainer::kSectionCount];
    float m_contentHeights[FindReplaceSectionContainer::kSectionCount] = {};
    std::shared_ptr<nubraui::controls::UI_DisclosureTriangleButton> m_optionsHead;
    std::shared_ptr<nubraui::controls::UI_DisclosureTriangleButton> m_resultHead;
    // The list's open height: a floating palette keeps what it gained by
    // stretching, a docked one starts from the layout height each time.
    float m_resultContent = 0;
    // The section whose open state changed last (-1 none).
    int m_toggledSection = -1;
    bool m_minSizeSet = false;
    // What the column showed at the last layout: header, options, the
    // open states of OPTIONS and RESULT.
    int m_laidHeader = -1;
    int m_laidOptions = -1;
    bool m_laidOpen[2] = {};
    // The font lists are filled the first time the font header shows.
    bool m_fontsDirty = true;
    // The family and style last chosen on each side (find, replace): a
    // field left empty shows them again.
    int m_fontFamilyIndex[2] = {2, 2};
    int m_fontStyleIndex[2] = {0, 0};
    // The engine's requests to list the fonts again that were answered.
    int m_fontMenuRequests = 0;
    bool m_listeningToFonts = false;
    std::shared_ptr<nubraui::controls::UI_Popup> m_libraryFind;
    std::shared_ptr<nubraui::controls::UI_Popup> m_libraryReplace;
    std::shared_ptr<FindReplaceResultTree> m_tree;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_resultInfo;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_findNext;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_findAll;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_replaceOne;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_replaceAll;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_codeOptions[3];
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_textOptions[5];
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_colorOptions[3];
    // The rows and layouts of the results model the list last showed.
    int m_shownLayouts = -1;
    int m_timerId = 0;
    bool m_locked = false;
    bool m_savedEnabled[4] = {};
    bool m_showing = false;
};

// Window > Find and Replace and Edit > Find and Replace build the panel
// (an empty registration takes it away).
void RegisterFindReplacePanel();
void UnregisterFindReplacePanel();

} // namespace kestoauth
