// The Find and Replace panel (panel 489): the engine and the column of its
// twelve sections (FindReplaceSections.h). The panel owns the engine and the
// record of the sections the engine reads; every user action goes to the
// engine, and the sections then show the record again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/FindReplaceModels.h"
#include "FindReplace/panel/FindReplaceSections.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"

namespace kestoauth {

// The panel's minimum width from its localised text: 286 unless the text
// is a number above 0.
int FindReplaceMinimumWidth(const std::u16string& localised);

// The panel's least height for a stored search type, with OPTIONS and
// RESULT open or closed (another type than 0 to 7: 103, 243 with RESULT).
float FindReplaceMinimumHeight(int searchType, bool optionsOpen, bool resultOpen);

// How much the palette's height changes when the sections no longer fit
// (`overflow` above 0) or leave room (below 0): a docked palette always
// fits the sections exactly; a floating one does too, except that a
// section opened where there is still room leaves the palette as it is
// (no value: its sizes are not set at all).
std::optional<float> FindReplacePaletteGrowth(bool floating, bool sectionOpened, float overflow);

class FindReplacePanel : public pellowhost::PellowPanel,
                         public nubraui::controls::UI_ControlHost,
                         public FindReplacePanelHost,
                         public orrin::messaging::Listener<const orrin::app::DocStatusMessage&> {
public:
    static constexpr pellowhost::ITabType kPanelID = 489;
    using SectionSlot = FindReplaceSectionContainer::SECTION_TYPE;

    // The sections are built from their layouts at once (`reader`: the
    // layout texts by section name; none reads the application's
    // resources).
    FindReplacePanel(pellowhost::ITabType tabType, std::u16string title,
                     FindReplaceSectionContainerView::LayoutReader reader = {});
    ~FindReplacePanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);
    // The first Find and Replace panel that exists, or null.
    static FindReplacePanel* FindFirst();

    // Puts the sections into the panel and gives the engine the record of
    // the sections; false when a section's layout was not built (that
    // section stays empty, the others work).
    bool BuildControls();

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
    // The button bar and the timer that ends its lock.
    FindReplaceButtonBarSection* GetButtonBar() const;
    int GetButtonTimerID() const;
    std::u16string GetHelpID() override { return u"HELPID_PANEL_FINDANDREPLACE"; }
    // Whether the panel's host widget exists (its creation finished).
    bool IsCreated() const { return m_created; }

    // FindReplacePanelHost
    bool IsPanelVisible() const override;
    void SetPanelEnabled(bool enabled) override;
    void ChangeInitialFocus() override;

    // The user's actions, as the controls send them.
    void ChooseSearchType(int type);
    void ChooseSearchContext(int context);
    // The find and replace texts of the current search type (code or text).
    void TypeFindText(const std::u16string& text);
    void TypeReplaceText(const std::u16string& text);
    void ClickFindNext();
    void ClickFindAll();
    void ClickReplace();
    void ClickReplaceAll();
    // OPTIONS (6) or RESULT (10) opened or closed, as a click on its head
    // does: the open state is stored and the palette fits the sections.
    void OpenSection(int section, bool open);
    bool IsSectionOpen(int section) const { return m_sections.IsSectionOpen(section); }
    void ClickRow(int row);
    void DoubleClickRow(int row);

    // Shows the record again: popups, texts, rows, count, buttons.
    void ShowModels();
    // True while the panel shows its record.
    bool IsShowing() const { return m_showing; }
    bool& Showing() { return m_showing; }

    FindReplaceManager* GetEngine() const { return m_engine.get(); }
    FindReplaceSectionContainer& GetSections() { return m_sections; }
    FindReplaceSectionContainerView* GetContainer() const { return m_container.get(); }
    template <class T> T* Section(int slot) const
    {
        return m_container ? m_container->GetTypedSection<T>(slot) : nullptr;
    }
    // The section of a slot, as a view (null outside the twelve).
    FindReplaceSection* GetSectionView(int section) const;

    // The controls of the sections, for the callers that drive them.
    nubraui::controls::UI_Popup* GetSearchTypePopup() const;
    nubraui::controls::UI_Popup* GetSearchContextPopup() const;
    nubraui::controls::UI_TextEdit* GetFindField() const;
    nubraui::controls::UI_TextEdit* GetReplaceField() const;
    nubraui::controls::UI_Popup* GetCodeFindPopup() const;
    nubraui::controls::UI_Popup* GetCodeReplacePopup() const;
    nubraui::controls::UI_ColorSwatchButton* GetColorFindSwatch() const;
    nubraui::controls::UI_ColorSwatchButton* GetColorReplaceSwatch() const;
    nubraui::controls::UI_Popup* GetLibraryFindPopup() const;
    nubraui::controls::UI_Popup* GetLibraryReplacePopup() const;
    FindReplaceFontHeader* GetFontHeader() const;
    tarvel::KestoFontNamePreviewPopup* GetFontFindPopup() const;
    tarvel::KestoFontStylePreviewPopup* GetFontFindStylePopup() const;
    tarvel::KestoFontNamePreviewPopup* GetFontReplacePopup() const;
    tarvel::KestoFontStylePreviewPopup* GetFontReplaceStylePopup() const;
    nubraui::controls::UI_Checkbox* GetFindSizeBox() const;
    nubraui::controls::UI_Checkbox* GetReplaceSizeBox() const;
    // 0 the smallest size searched, 1 the largest, 2 the size written.
    nubraui::controls::UI_NumberEdit* GetFontSizeField(int field) const;
    // The small (0) and large (1) letter beside the sizes searched.
    tarvel::UI_StaticImage_Kesto* GetFontSizeImage(int side) const;
    FindReplaceResultTree* GetResultTree() const;
    nubraui::controls::UI_StaticText* GetResultInfo() const;
    nubraui::controls::UI_TextButton* GetFindNextButton() const;
    nubraui::controls::UI_TextButton* GetFindAllButton() const;
    nubraui::controls::UI_TextButton* GetReplaceButton() const;
    nubraui::controls::UI_TextButton* GetReplaceAllButton() const;
    // The open and close buttons in the heads of OPTIONS and RESULT.
    nubraui::controls::UI_PictureButton* GetOptionsHead() const;
    nubraui::controls::UI_PictureButton* GetResultHead() const;
    // The options' check boxes: code (whole word, match case, wildcard),
    // text (the same, then text field contents and frames, layers and
    // parameters), colour (text, strokes, fills).
    nubraui::controls::UI_Checkbox* GetCodeOption(int index) const;
    nubraui::controls::UI_Checkbox* GetTextOption(int index) const;
    nubraui::controls::UI_Checkbox* GetColorOption(int index) const;
    // The options section shown: 7 code, 8 text, 9 colour, -1 none.
    int GetShownOptions() const;

private:
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;

    // The record of the sections, which the engine reads and sets; the
    // sections show it.
    FindReplaceSectionContainer m_sections;
    std::unique_ptr<FindReplaceManager> m_engine;
    std::shared_ptr<FindReplaceSectionContainerView> m_container;
    bool m_showing = false;
    bool m_built = false;
    bool m_created = false;
};

// Window > Find and Replace and Edit > Find and Replace build the panel
// (an empty registration takes it away).
void RegisterFindReplacePanel();
void UnregisterFindReplacePanel();

} // namespace kestoauth
