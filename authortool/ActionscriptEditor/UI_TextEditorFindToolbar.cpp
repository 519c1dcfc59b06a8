/*
 * Binds the layout's controls to the bar's members, turns their change messages into search and
 * replace calls on the TextEditorContainer, and stacks the bar's rows. InitControls has to run
 * before ConnectControls, which attaches the handlers and then brings the controls into line with
 * the stored state. The search and replace texts are copied from the boxes when they are needed,
 * so m_searchText and m_replaceText are snapshots. Showing or hiding a row goes through ReLayout,
 * which also resizes an open bar. Controls and container may be null, and the methods check for
 * that before use.
 */
#include "ActionscriptEditor/UI_TextEditorFindToolbar.h"

#include <algorithm>

#include "ActionscriptEditor/TextEditorContainer.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace kestoauth {

using namespace nubraui::controls;

namespace {

template <class T>
std::shared_ptr<T> Control(const nubraui::ui::UI_ControlIdMap& controls, const char* id)
{
    // The cast gives null for a control of another type as well as for a null node, which is why
    // the members are tested before use.
    return std::dynamic_pointer_cast<T>(nubraui::ui::GetNodeForID(controls, id));
}

} // namespace

void UI_TextEditorFindToolbar::InitControls(nubraui::ui::UI_NodeBuilder& builder,
                                            const nubraui::ui::UI_ControlIdMap& controls)
{
    using tarvel::utils::InitPictureButtonKesto;
    m_searchBox = Control<UI_SearchBox>(controls, "UI_ACTIONSCRIPT_FINDBAR_EDIT");
    // Escape ends the box's edit session (and closes the bar); Return keeps it.
    if (m_searchBox)
        m_searchBox->SetCancelOnEscape(true);
    m_prev = InitPictureButtonKesto(builder, controls, "UI_ACTIONSCRIPT_FINDBAR_PREV_BUTTON", "Up", kestopro::kIconSm);
    m_next = InitPictureButtonKesto(builder, controls, "UI_ACTIONSCRIPT_FINDBAR_NEXT_BUTTON", "Down", kestopro::kIconSm);
    m_options = InitPictureButtonKesto(builder, controls, "UI_ACTIONSCRIPT_FINDBAR_SEARCH_OPTIONS_BUTTON",
                                       "AdvancedSettings", kestopro::kIconSm);
    // The options handler reads IsDown as the wanted state of the row, so the button has to stay
    // down after a click instead of springing back.
    if (m_options)
        m_options->SetSpringLoaded(false);
    m_advanced =
        InitPictureButtonKesto(builder, controls, "UI_ACTIONSCRIPT_FINDBAR_ADVANCED_BUTTON", "Advanced", kestopro::kIconMd);
    m_close = InitPictureButtonKesto(builder, controls, "UI_ACTIONSCRIPT_FINDBAR_CLOSE_BUTTON", "Clear", kestopro::kIconSm);
    m_replaceBox = Control<UI_TextEdit>(controls, "UI_ACTIONSCRIPT_FINDBAR_REPLACE_EDIT");
    m_replace = Control<UI_TextButton>(controls, "UI_ACTIONSCRIPT_FINDBAR_REPLACE_BUTTON");
    m_replaceAll = Control<UI_TextButton>(controls, "UI_ACTIONSCRIPT_FINDBAR_REPLACEALL_BUTTON");
    m_wholeWord = Control<UI_Checkbox>(controls, "UI_ACTIONSCRIPT_OPTIONS_WHOLEWORD");
    m_matchCase = Control<UI_Checkbox>(controls, "UI_ACTIONSCRIPT_OPTIONS_MATCHCASE");
    m_findSection = nubraui::ui::GetNodeForID(controls, "UI_ACTIONSCRIPT_FIND_SECTION");
    m_replaceSection = nubraui::ui::GetNodeForID(controls, "UI_ACTIONSCRIPT_REPLACE_SECTION");
    m_optionsSection = nubraui::ui::GetNodeForID(controls, "UI_ACTIONSCRIPT_OPTIONS_SECTION");
    m_mode = Control<UI_Popup>(controls, "UI_ACTIONSCRIPT_FINDBAR_FIND_REPLACE_POPUP");
    if (m_mode)
        m_mode->SetShouldUseCustomDrawnMenu(true);
    // Taken while the bar still has its layout height, before ReLayout can shrink it; OpenHeight
    // subtracts the hidden rows from this value.
    m_fullOpenHeight = GetFrame().height;
}

// The handlers capture a bare this and look at m_container when they fire, so for them the
// container may be set later. The two check boxes take their values from the container here, so it
// has to be set before this call for them to show its flags.
void UI_TextEditorFindToolbar::ConnectControls()
{
    if (m_searchBox)
        m_searchBox->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            switch (message->kind) {
            case kChangeCommitted:
                UpdateFindButtons();
                // A commit for another reason refreshes the buttons without searching.
                if (m_searchBox->GetCommitReason() == UI_TextEdit::kCommitReturn)
                    HandleEditFindNext();
                break;
            case kChangeCancelled:
                if (m_container)
                    m_container->ToggleFindToolbar();
                break;
            default:
                UpdateFindButtons();
                break;
            }
        });
    // Wraps an action without arguments as a change handler. The action is copied into the
    // closure, and an absent control is skipped.
    auto on = [](const auto& control, auto action) {
        if (control)
            control->NotifyWhenChanged([action](UI_ControlChangedMessage*) { action(); });
    };
    on(m_prev, [this] { HandleEditFindPrev(); });
    on(m_next, [this] { HandleEditFindNext(); });
    on(m_options, [this] { SetShowOptionsState(m_options->IsDown()); });
    on(m_advanced, [this] {
        if (m_container)
            m_container->FindAdvanced();
    });
    on(m_close, [this] {
        if (m_container)
            m_container->ToggleFindToolbar();
    });
    on(m_replaceBox, [this] {
        if (m_container)
            m_replaceText = m_replaceBox->GetText();
    });
    on(m_replace, [this] { HandleReplace(); });
    on(m_replaceAll, [this] { HandleReplaceAll(); });
    on(m_wholeWord, [this] {
        if (m_container)
            m_container->SetWholeWord(m_wholeWord->GetValue() != 0);
    });
    on(m_matchCase, [this] {
        if (m_container)
            m_container->SetMatchCase(m_matchCase->GetValue() != 0);
    });
    // Index 1 is find and replace, matching the SetPopupIndex call below; another index hides the
    // replace row.
    on(m_mode, [this] { SetShowReplaceState(tarvel::utils::GetPopupIndex(*m_mode) == 1); });

    // From here on the controls take the stored state. The two SetShow calls run even without a
    // popup or options button, so that the rows still match the flags.
    UpdateFindButtons();
    if (m_mode)
        tarvel::utils::SetPopupIndex(*m_mode, m_showReplace ? 1 : 0);
    SetShowReplaceState(m_showReplace);
    if (m_options)
        m_options->SetDown(m_showOptions);
    SetShowOptionsState(m_showOptions);
    if (m_container) {
        if (m_wholeWord)
            m_wholeWord->SetValue(m_container->GetWholeWord() ? 1 : 0);
        if (m_matchCase)
            m_matchCase->SetValue(m_container->GetMatchCase() ? 1 : 0);
    }
    UpdateAdvancedButton();
}

void UI_TextEditorFindToolbar::ReadSearchBox()
{
    if (m_searchBox)
        m_searchText = m_searchBox->GetText();
}

// Refreshes m_searchText as a side effect; without a box it keeps its earlier value.
bool UI_TextEditorFindToolbar::CanEditFindNext()
{
    if (!m_searchBox)
        return false;
    ReadSearchBox();
    return !m_searchText.empty();
}

bool UI_TextEditorFindToolbar::CanEditFindPrev()
{
    return CanEditFindNext();
}

bool UI_TextEditorFindToolbar::HandleEditFindNext()
{
    // Empty text is passed on too, for instance on Return in an empty box: the test for it lies in
    // CanEditFindNext, which drives the buttons.
    if (m_searchBox && m_container) {
        ReadSearchBox();
        m_container->FindNext(m_searchText);
    }
    return true;
}

bool UI_TextEditorFindToolbar::HandleEditFindPrev()
{
    if (m_searchBox && m_container) {
        ReadSearchBox();
        m_container->FindPrev(m_searchText);
    }
    return true;
}

void UI_TextEditorFindToolbar::HandleReplace()
{
    if (!m_searchBox || !m_replaceBox || !m_container)
        return;
    // Both boxes are read again, so the container gets what they hold now, whether or not a change
    // message came first. An empty replacement is passed on like any other.
    ReadSearchBox();
    m_replaceText = m_replaceBox->GetText();
    m_container->ReplaceOnce(m_searchText, m_replaceText);
}

void UI_TextEditorFindToolbar::HandleReplaceAll()
{
    if (!m_searchBox || !m_replaceBox || !m_container)
        return;
    ReadSearchBox();
    m_replaceText = m_replaceBox->GetText();
    m_container->ReplaceAll(m_searchText, m_replaceText);
}

void UI_TextEditorFindToolbar::SetSearchText(const std::u16string& text)
{
    if (!m_searchBox)
        return;
    // Without a line break find_first_of gives npos and substr keeps the whole text. "foo\nbar"
    // becomes "foo", and a text that starts with a break becomes empty.
    m_searchBox->SetText(text.substr(0, text.find_first_of(u"\n\r")));
    m_searchBox->SetSelection(0, -1);
    UpdateFindButtons();
}

void UI_TextEditorFindToolbar::ShowSection(const UI_ViewP& section, bool show)
{
    if (!section)
        return;
    section->SetEnabled(show);
    section->SetVisible(show);
}

void UI_TextEditorFindToolbar::SetShowReplaceState(bool show)
{
    // The flag is set first because ReLayout and OpenHeight read it to decide which rows count.
    m_showReplace = show;
    ShowSection(m_replaceSection, show);
    ReLayout();
}

void UI_TextEditorFindToolbar::SetShowOptionsState(bool show)
{
    m_showOptions = show;
    ShowSection(m_optionsSection, show);
    ReLayout();
}

void UI_TextEditorFindToolbar::SetFocus(bool focus)
{
    if (focus) {
        if (m_searchBox)
            m_searchBox->UI_GainKeyboardFocus(3);
        return;
    }
    // The focus leaves the bar: a control of it gives the focus up.
    for (nubraui::ui::UI_SubView* focused = nubraui::ui::UI_SubView::UI_GetKeyboardFocus(); focused;
         focused = focused->UI_GetParent()) {
        // The walk climbs through the parents, so focus in a control nested inside a section is
        // found too. Focus outside the bar runs the walk to null and stays where it is.
        if (focused == this) {
            // By now focused is the bar itself, so the control that really holds the focus is
            // asked for again.
            nubraui::ui::UI_SubView::UI_GetKeyboardFocus()->UI_LoseKeyboardFocus();
            return;
        }
    }
}

// With a full height of 90 and rows of 30 each, the initial state (replace shown, options hidden)
// gives 60, and both hidden gives 30.
float UI_TextEditorFindToolbar::OpenHeight() const
{
    float height = m_fullOpenHeight;
    if (!m_showReplace && m_replaceSection)
        height -= m_replaceSection->GetFrame().height;
    if (!m_showOptions && m_optionsSection)
        height -= m_optionsSection->GetFrame().height;
    return height;
}

void UI_TextEditorFindToolbar::ReLayout()
{
    // The find row is the anchor for the left edge and top of the others; without it there is
    // nothing to stack against.
    if (!m_findSection)
        return;
    const RectF find = m_findSection->GetFrame();
    float bottom = find.y + find.height;
    const float left = find.x;
    if (m_showReplace && m_replaceSection) {
        RectF frame = m_replaceSection->GetFrame();
        frame.x = left;
        frame.y = bottom;
        m_replaceSection->SetFrame(frame);
        bottom = frame.y + frame.height;
    }
    // Follows whatever is shown above: with a find row from 0 to 30 and a replace row 30 high it
    // starts at 60, or at 30 while the replace row is hidden.
    if (m_showOptions && m_optionsSection) {
        RectF frame = m_optionsSection->GetFrame();
        frame.x = left;
        frame.y = bottom;
        m_optionsSection->SetFrame(frame);
    }
    // Only an open bar takes the new height.
    if (!IsVisible() || GetFrame().height <= 0 || (m_container && m_container->IsFindToolbarSliding()))
        return;
    // Hidden, zero-height and sliding bars have returned by now, with their rows restacked but
    // their own height untouched.
    const float height = OpenHeight();
    if (m_container)
        m_container->SetHeight(height);
    RectF frame = GetFrame();
    frame.height = height;
    SetFrame(frame);
}

void UI_TextEditorFindToolbar::UpdateFindButtons()
{
    const bool enabled = CanEditFindNext();
    if (m_prev)
        m_prev->SetEnabled(enabled);
    if (m_next)
        m_next->SetEnabled(enabled);
}

void UI_TextEditorFindToolbar::UpdateAdvancedButton()
{
    // CanFindAdvanced is static, so the button can be updated before a container is set.
    if (m_advanced)
        m_advanced->SetEnabled(TextEditorContainer::CanFindAdvanced());
}

void UI_TextEditorFindToolbar::UI_SizeChanged()
{
    UI_LayoutSubView::UI_SizeChanged();
    const float width = GetFrame().width;
    // Changes the widths alone; the vertical places of the rows belong to ReLayout.
    for (const UI_ViewP& section : {m_findSection, m_replaceSection, m_optionsSection}) {
        if (!section)
            continue;
        RectF frame = section->GetFrame();
        frame.width = width;
        section->SetFrame(frame);
    }
    if (m_close) {
        RectF frame = m_close->GetFrame();
        // A bar 400 wide and a button 20 wide give x 376, a margin of 4. The max holds the button
        // at 0 when the bar is too narrow for both.
        frame.x = std::max(0.0f, width - frame.width - 4);
        m_close->SetFrame(frame);
    }
}

void UI_TextEditorFindToolbar::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF local = UI_GetLocalRectF();
    // One unit above the lower edge, so that the line falls inside the bar. The children are drawn
    // after it and lie over it.
    const float y = local.y + local.height - 1;
    drawbot.StrokeLine(local.x, y, local.x + local.width, y, nubraui::ui::GetColor(kThemeLineColor), 1);
    DrawChildren(drawbot);
}

} // namespace kestoauth
