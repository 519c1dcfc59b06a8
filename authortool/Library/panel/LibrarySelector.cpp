/*
 * Works the document popup, pin and duplicate button above a Library panel's tree. The popup's
 * choice is passed to the panel with AttachSketchDoc, and releasing the pin sends the panel back
 * to the active document through ShowDocument. The toolbar starts with controls of its own, and a
 * built layout may replace them before InitControls(panel) connects the callbacks. The pin
 * button's value is the only record of the pinned state, so its icon is refreshed from it after a
 * change.
 */
#include "Library/panel/LibrarySelector.h"

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "Library/panel/LibraryPanel.h"
#include "Utility/MasterHandlers.h"
#include "revozodod/Locale.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"
#include "ui/pellow/PanelManager.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel {

int LibrarySelector::FindLastDocIndex()
{
    // Gives -1 for an empty list, so a caller must check before using it as an index.
    return GetCount() - 1;
}

bool LibrarySelector::IsSeparator(int index)
{
    // The range test comes first because the index may be -1 when nothing is selected. Only a
    // listed entry with an empty title counts, so an index outside the list is no separator.
    return index >= 0 && static_cast<size_t>(index) < GetItems().size() &&
           GetItems()[static_cast<size_t>(index)].empty();
}

// ----- The toolbar

LibrarySelectorToolbar::LibrarySelectorToolbar()
    : m_pin(std::make_shared<UI_PictureButton_Kesto>()), m_duplicate(std::make_shared<UI_PictureButton_Kesto>()),
      m_selector(std::make_shared<LibrarySelector>())
{
    m_pin->SetPictureButtonImage("WindowPin", kestopro::kIconSm);
    m_duplicate->SetPictureButtonImage("WindowDuplicate", kestopro::kIconSm);
}

void LibrarySelectorToolbar::InitControls(LibraryPanel* panel, nubraui::ui::UI_NodeBuilder& builder,
                                          nubraui::ui::UI_ControlIdMap& ids)
{
    // A control the layout lacks leaves the constructor's one in place, so the members are never
    // null and later code uses them unchecked.
    if (auto pin = utils::InitPictureButtonKesto(builder, ids, "libraryWindowPin", "WindowPin", kestopro::kIconSm))
        m_pin = pin;
    if (auto duplicate =
            utils::InitPictureButtonKesto(builder, ids, "libraryWindowDuplicate", "WindowDuplicate", kestopro::kIconSm))
        m_duplicate = duplicate;
    if (auto selector = nubraui::ui::GetTypedControlForID<LibrarySelector>(ids, "LibrarySelector")) {
        m_selector = selector;
        m_selector->SetValue(-1);
        m_selector->SetEnabled(false);
    }
    // Connecting comes last, so that the callbacks go to the controls finally kept and not to the
    // ones just replaced.
    InitControls(panel);
}

void LibrarySelectorToolbar::InitControls(LibraryPanel* panel)
{
    m_panel = panel;
    m_selector->PopulateDocList();
    // The callbacks hold a plain pointer to this toolbar, so the controls must not report changes
    // after it is gone.
    m_selector->NotifyWhenChanged([this](auto*) { LibrarySelectorChanged(); });
    m_pin->NotifyWhenChanged([this](auto*) { PinButtonChanged(); });
    m_duplicate->NotifyWhenChanged([this](auto*) { CloneButtonChanged(); });
    UpdateSelectorTooltip(nullptr);
}

void LibrarySelectorToolbar::AddSketchDoc(CSketchDoc* doc)
{
    if (!doc || doc->IsOpenedAsLibrary())
        return;
    m_selector->AddSketchDoc(doc);
    UpdateSelectorTooltip(doc);
}

void LibrarySelectorToolbar::RemoveSketchDoc(CSketchDoc* doc)
{
    const int index = m_selector->FindDocIndex(doc);
    if (index >= 0) {
        // The pin is tested before the removal, while the index still matches the popup's
        // selection. Unpinning here keeps the pin from holding a document that is no longer
        // listed.
        if (IsDocPinned() && index == m_selector->GetSelectedIndex()) {
            m_pin->SetValue(0);
            UpdatePinIconFromState();
        }
        m_selector->RemoveSketchDoc(doc);
    }
    if (m_selector->GetCount() == 0)
        UpdateSelectorTooltip(nullptr);
}

void LibrarySelectorToolbar::SelectSketchDoc(CSketchDoc* doc)
{
    m_selector->SelectSketchDoc(doc);
}

bool LibrarySelectorToolbar::IsDocPinned() const
{
    return m_pin->GetValue() == 1;
}

void LibrarySelectorToolbar::SetDocPinned(bool pinned)
{
    m_pin->SetValue(pinned ? 1 : 0);
    UpdatePinIconFromState();
}

void LibrarySelectorToolbar::UpdateSelectorTooltip(CSketchDoc* doc)
{
    std::u16string tip = doc ? doc->GetPathName().GetString() : std::u16string();
    if (tip.empty())
        tip = KSASelector::TitleOf(doc);
    if (tip.empty()) {
        CString text;
        m_selector->GetTipText(text);
        tip = text.GetString();
    }
    if (tip.empty())
        tip = revozodod::config::Localizer::Get().GetLocalizedString(
            "$$$/IDS_LIBRARY_NOOPENDOCS=Selects library from open documents");
    m_tooltip = tip;
}

void LibrarySelectorToolbar::UpdatePinIconFromState()
{
    m_pin->SetImageBaseName(IsDocPinned() ? "WindowPinDown" : "WindowPin");
}

void LibrarySelectorToolbar::LibrarySelectorChanged()
{
    CSketchDoc* doc = m_selector->GetDocAtIndex(m_selector->GetSelectedIndex());
    if (m_panel)
        m_panel->AttachSketchDoc(doc, true);
    UpdateSelectorTooltip(doc);
}

void LibrarySelectorToolbar::PinButtonChanged()
{
    // The button already has its new value here, so "not pinned" means the pin was just released.
    // Nothing is reloaded if the active document is the one on show.
    if (!IsDocPinned() && m_panel)
        if (kestopro::Application* app = kestopro::Application::Get())
            if (CSketchDoc* active = app->GetActiveSketchDoc(); active && active != m_panel->GetDocument())
                m_panel->ShowDocument(active);
    UpdatePinIconFromState();
}

void LibrarySelectorToolbar::CloneButtonChanged()
{
    const std::optional<pellowhost::ITabType> id = GetUnusedLibraryPanelID();
    if (!id) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_LIBRARY_MAX=Unable to open a new Library Panel.  The limit "
                                           "of^nten open Library Panels has been reached.",
                                           0, false);
        return;
    }
    pellowhost::PanelManager::Instance().ShowPanel(*id, pellowhost::PanelManager::kShow, false);
}

std::optional<pellowhost::ITabType> GetUnusedLibraryPanelID()
{
    // The last id is included. A closed panel's id counts as unused, and the id is not reserved:
    // until its panel is shown, another call returns the same one.
    for (pellowhost::ITabType id = LibraryPanel::kID; id <= LibraryPanel::kLastID; ++id) {
        const pellowhost::PanelRef panel = pellowhost::PanelManager::Instance().GetPanel(id);
        if (!panel || panel->IsPanelClosed())
            return id;
    }
    return std::nullopt;
}

} // namespace tarvel
