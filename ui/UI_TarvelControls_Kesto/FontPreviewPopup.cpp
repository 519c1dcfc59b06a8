/*
 * Runs a font popup whose rows draw themselves from a font list kept beside the item list. A row
 * holds an index into that font list, so both have to be filled in the same order, with a blank
 * info for a separator. InteractionPhase turns a change message into a phase, and
 * PreviewChangedInteractively uses it to complete typed text, go back to the starting item or
 * report a choice to apply. The start index, typed index and typed length carry an interaction
 * from one change to the next.
 */
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"

#include "Preferences/KSPreferences.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "AppMessages/Messages.h"

#include <algorithm>

namespace tarvel {

namespace {

constexpr char16_t kAppSection[] = u"Application";

// Accepts 0 to 4 and answers 1 for anything else: a stored 4 stays 4, while 5 or -1 becomes 1.
int PreviewSizePreference()
{
    const int size = kestoprocore::KSPreferences::GetProfileInt(kAppSection, u"TextMenuPreviewSize", 1);
    return size < 0 || size > 4 ? 1 : size;
}

bool ShowPreviewPreference()
{
    return kestoprocore::KSPreferences::GetProfileBool(kAppSection, u"ShowTextMenuPreview", true);
}

} // namespace

// ----- KestoPreviewItem

void KestoPreviewItem::KestoInit(const std::u16string& text, uint32_t id, nubraui::drawbot::RectT<float>& rect,
                                 int index, bool separator)
{
    // The incoming rectangle holds edges, while the local one takes an origin and a size.
    SetLocalRect({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    InitLabel(text);
    m_menuId = id;
    // Position in the popup's font list, which DrawItem uses to find the font info.
    m_fontIndex = index;
    m_divider = separator;
    if (separator)
        SetSelectable(false);
}

void KestoPreviewItem::DrawItem(nubraui::drawbot::Drawbot& drawbot, int)
{
    const nubraui::controls::RectF local = GetLocalRect();
    const nubraui::drawbot::RectT<float> rect{0, 0, local.width, local.height};
    nubraui::drawbot::ColorRGBA back = nubraui::ui::GetColor(nubraui::ui::kListBackground);
    nubraui::drawbot::ColorRGBA text = nubraui::ui::GetColor(nubraui::ui::kListText);
    if (!m_divider) {
        // The highlight wins over a background colour set on the item.
        if (IsHighlighted()) {
            back = {0, 0, 0.8f, 1};
            text = nubraui::ui::GetColor(nubraui::ui::kListHighlightText);
        } else if (GetBackgroundColor()) {
            back = nubraui::ui::GetColor(*GetBackgroundColor());
        }
        SetLabelTextColor(text);
        // DrawDItem paints the name below, so the label is hidden to keep the text from being
        // drawn twice. It still holds the text that the searches compare.
        GetLabel().SetVisible(false);
    }
    drawbot.FillRect(rect, back);
    if (m_divider) {
        // The line sits at half the row's height: a row 24 high gets it at 12.
        const float y = rect.top + local.height / 2;
        drawbot.StrokeLine(rect.left, y, rect.right, y, {0, 0, 0, 1}, 1);
        return;
    }
    CFontInfo* info = m_popup ? m_popup->GetFontInfo(m_fontIndex) : nullptr;
    if (!info)
        return;
    // GetFontName gives a reference, so this stores the label in the font info itself and later
    // draws find it filled.
    if (info->GetFontName().GetLength() == 0)
        info->GetFontName() = CString(GetLabelText());
    drawbot.SaveState();
    drawbot.ClipToRect(rect);
    info->DrawDItem(&drawbot, rect, m_popup->GetMaxFontNameSize(1, false), back, text, m_checked, IsHighlighted(),
                    IsSelected());
    drawbot.RestoreState();
}

// ----- KestoPreviewPopup

KestoPreviewPopup::KestoPreviewPopup(int listWidth, int listMaxHeight)
    : UI_PopupListBox_Kesto(listWidth, listMaxHeight), m_previewSize(PreviewSizePreference())
{
    if (GetPopupList()) {
        // SetValue(-1) clears the selection, so the list has to allow having none.
        GetPopupList()->SetAllowsNoSelection(true);
        GetPopupList()->SetDeselectAllOnEmptyClick(false);
    }
}

KestoPreviewPopup::~KestoPreviewPopup() = default;

// Answers null for a negative index, a popup without a list or an item of another class. Callers
// rely on this and pass -1 freely.
KestoPreviewItem* KestoPreviewPopup::Entry(int index) const
{
    if (index < 0 || !GetPopupList())
        return nullptr;
    return dynamic_cast<KestoPreviewItem*>(GetPopupList()->GetItem(static_cast<size_t>(index)));
}

void KestoPreviewPopup::ShowInField(const std::u16string& text, int from)
{
    // The base class is named on purpose: this class's own SetValueString would look the text up
    // and select an item, while here only the field changes.
    UI_Popup::SetValueString(text);
    if (from >= 0)
        SetValueSelection(from, -1);
}

void KestoPreviewPopup::SetValue(int index)
{
    // The old mark is cleared before the new one is set, so one row at most is marked through this
    // path. Going from 3 to -1 unmarks row 3, and marking -1 does nothing.
    if (m_checkedIndex != index)
        SetCheckMark(m_checkedIndex, false);
    SetCheckMark(index, true);
    m_checkedIndex = index;
    UI_PopupListBox_Kesto::SetValue(index);
}

int KestoPreviewPopup::AddString(const CString& text, uint32_t id)
{
    const bool separator = text.Str() == kSeparator;
    // A separator is stored with an empty label. The text searches reject empty text, so they
    // cannot land on it.
    const std::u16string entry = separator ? std::u16string() : text.Str();
    const nubraui::controls::RectF frame = GetFrame();
    nubraui::drawbot::RectT<float> rect{0, 0, frame.width, frame.height};
    // Zero means that no height has been measured yet, and the row then takes the closed popup's
    // height.
    if (m_rowHeight != 0)
        rect.bottom = rect.top + m_rowHeight;
    const int index = AddItem(entry, id, rect, separator);
    if (separator)
        DisableItem(static_cast<size_t>(index));
    return index;
}

// Affects rows added afterwards; existing rows keep their height.
void KestoPreviewPopup::UpdateItemHeight()
{
    m_rowHeight = static_cast<int16_t>(m_fontMenuData.GetIdealRowSize(1, true));
}

void KestoPreviewPopup::ResizeExtraListItem(int index)
{
    if (const nubraui::controls::UI_ListBoxP& list = GetPopupList(); list && index >= 0)
        list->SetItemHeight(static_cast<size_t>(index), GetFrame().height);
}

void KestoPreviewPopup::SetupState()
{
    const int nameWidth = m_fontMenuData.GetMaxFontNameSize(1, true);
    int16_t sampleWidth = 0;
    if (m_showPreview) {
        m_fontMenuData.GetMaxItemHeight(1, true);
        sampleWidth = static_cast<int16_t>(m_fontMenuData.GetMaxSampleSize(true) + 22);
    }
    // With names 100 wide and samples 50 wide, the sample part is 72, so a family popup is 100 +
    // 72 + 25 + 44 = 241 wide and a style popup 217. Without the preview the family popup is 169.
    const int width = nameWidth + sampleWidth + 25 + (m_stylePopup ? 20 : 44);
    const int height = m_fontMenuData.GetMenuSize(1, true) + 4;
    SetListSize(static_cast<float>(width), static_cast<float>(height));
}

void KestoPreviewPopup::SetShowPreview(bool show)
{
    // The size is read again each time, so a changed preference leads to a new layout even when
    // the show flag stays the same.
    const int size = PreviewSizePreference();
    if (show == m_showPreview && size == m_previewSize)
        return;
    m_showPreview = show;
    m_previewSize = size;
    SetupState();
}

void KestoPreviewPopup::ChangeToOwnerDraw(bool ownerDraw)
{
    // GrabFontInfo appends, so the old infos have to go first. The preview flag is read before
    // SetupState because the width depends on it.
    m_fontMenuData.ClearFontInfo();
    m_ownerDraw = ownerDraw;
    GrabFontInfo();
    m_showPreview = ShowPreviewPreference();
    SetupState();
}

void KestoPreviewPopup::GrabFontInfo()
{
    const int count = GetCount();
    if (count == 0)
        return;
    // Remembers the selection by text, since it is looked up again after the loop. If the text is
    // no longer in the list, the first entry takes its place.
    std::u16string current = GetValueString();
    if (FindStringExact(current) < 0)
        current = GetItemValueString(0);
    for (int i = 0; i < count; ++i) {
        const KestoPreviewItem* entry = Entry(i);
        const std::u16string label = entry ? entry->GetLabelText() : std::u16string();
        // A separator still gets a blank info, which keeps the indices aligned: for A, separator,
        // B the info for B is number 2, as is its row.
        if (label.empty())
            m_fontMenuData.AddFontInfo(CFontInfo::GetFontInfoInstance(0, CString(), false));
        else
            m_fontMenuData.AddFontInfo(CFontInfo::GetFontInfoInstance(entry->m_menuId, CString(label), m_stylePopup));
    }
    const int found = FindStringExact(current);
    SetValue(found < 0 ? 0 : found);
}

// Pending entries are not counted, so the answer stays 0 until AddItemsDone has filled the list.
int KestoPreviewPopup::GetCount() const
{
    return GetPopupList() ? static_cast<int>(GetPopupList()->GetItemCount()) : 0;
}

// Clears the base popup's items and the list's rows, but not the font list, which callers clear
// with ClearFontInfo. The checked index is reset so that the next SetValue does not try to unmark
// a removed row.
void KestoPreviewPopup::ResetContent()
{
    RemoveAllItems();
    if (GetPopupList())
        GetPopupList()->RemoveAllItems();
    m_checkedIndex = -1;
}

std::u16string KestoPreviewPopup::GetValueString() const
{
    // Popup type 2 answers with the base popup's text. Other types answer with the selected row's
    // label, or empty text when nothing is selected.
    if (GetPopupType() == 2)
        return UI_Popup::GetValueString();
    const KestoPreviewItem* entry = Entry(GetValue());
    return entry ? entry->GetLabelText() : std::u16string();
}

std::u16string KestoPreviewPopup::GetItemValueString(int index) const
{
    const KestoPreviewItem* entry = Entry(index);
    return entry ? entry->GetLabelText() : std::u16string();
}

// Text that matches no entry selects the first one.
void KestoPreviewPopup::SetValueString(const std::u16string& text, bool)
{
    const int found = FindStringExact(text);
    SetValue(found < 0 ? 0 : found);
    RefreshCollapsedItem(false);
}

int KestoPreviewPopup::FindStringExact(const std::u16string& text) const
{
    if (text.empty())
        return -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (Entry(i) && Entry(i)->GetLabelText() == text)
            return i;
    }
    return -1;
}

// Finds the first entry that starts with the text, ignoring case: "ar" in Batang, Arial, Arial
// Black answers 1. Empty text is rejected up front, as it would otherwise match the first entry.
int KestoPreviewPopup::FindStringLeft(const std::u16string& text) const
{
    if (text.empty())
        return -1;
    const CString typed(text);
    for (int i = 0; i < GetCount(); ++i) {
        const KestoPreviewItem* entry = Entry(i);
        if (!entry)
            continue;
        const std::u16string label = entry->GetLabelText();
        if (label.size() < text.size())
            continue;
        if (CString(label.substr(0, text.size())).CompareNoCase(typed.GetString()) == 0)
            return i;
    }
    return -1;
}

uint32_t KestoPreviewPopup::GetItemData(int index) const
{
    const KestoPreviewItem* entry = index < GetCount() ? Entry(index) : nullptr;
    return entry ? entry->m_menuId : 0;
}

void KestoPreviewPopup::SetCheckMark(int index, bool checked)
{
    if (KestoPreviewItem* entry = Entry(index))
        entry->m_checked = checked;
}

void KestoPreviewPopup::RemoveItem(uint32_t index)
{
    if (static_cast<int64_t>(index) >= GetCount())
        return;
    GetPopupList()->RemoveItem(index);
    RemoveItemAt(index);
    // Keeps the checked index on the same row: with 5 checked, removing 2 makes it 4, removing 5
    // makes it -1 and removing 7 leaves it alone.
    if (m_checkedIndex == static_cast<int32_t>(index))
        m_checkedIndex = -1;
    else if (m_checkedIndex > static_cast<int32_t>(index))
        --m_checkedIndex;
}

bool KestoPreviewPopup::IsItemDividerLine(uint32_t index) const
{
    if (!GetPopupList() || static_cast<int64_t>(index) >= GetCount())
        return false;
    const KestoPreviewItem* entry = Entry(static_cast<int>(index));
    return entry && entry->m_divider;
}

// Steps over any run of separators and stops at the ends without wrapping. In A, separator, B a
// step down from 0 goes to 2; another step finds nothing and leaves the selection as it is.
void KestoPreviewPopup::NextItem(bool forward)
{
    const int cur = GetValue();
    const int count = GetCount();
    int n = 0;
    if (forward) {
        n = cur + 1;
        while (n < count && IsItemDividerLine(static_cast<uint32_t>(n)))
            ++n;
    } else {
        n = cur - 1;
        while (n >= 0 && IsItemDividerLine(static_cast<uint32_t>(n)))
            --n;
    }
    if (n < 0 || n >= count || IsItemDividerLine(static_cast<uint32_t>(n)))
        return;
    SetValue(n);
    // The flag is up while the change is reported, so that phase 1 takes the selected item instead
    // of treating the field's text as typed. The earlier value is put back afterwards.
    const bool was = m_stepping;
    m_stepping = true;
    if (!IsChangePending())
        BeginInPlaceEdit(3);
    ContinueInteractiveChange(0);
    m_stepping = was;
}

bool KestoPreviewPopup::PreviewChangedInteractively(int kind)
{
    const int value = GetValue();
    switch (kind) {
    case 0:
        m_startIndex = m_typedIndex = value;
        m_typedLength = static_cast<int32_t>(GetValueString().size());
        ShowInField(GetValueString());
        return false;
    case 1: {
        // An arrow step is a choice at once: the field shows the whole name selected, and true
        // tells the owner to apply it.
        if (m_stepping) {
            m_typedIndex = value;
            const std::u16string text = GetValueString();
            m_typedLength = static_cast<int32_t>(text.size());
            ShowInField(text, 0);
            return true;
        }
        // Reads the field's raw text through the base class, because this class's version may
        // answer with the selected row's label.
        std::u16string typed = UI_Popup::GetValueString();
        if (typed.empty())
            return false;
        int idx = FindStringLeft(typed);
        if (idx < 0) {
            // Nothing starts with the whole text, so the part before the selection start is tried
            // alone. A start of 0 or less leaves empty text, which matches nothing.
            const int s = GetValueSelectionStart();
            typed = typed.substr(0, static_cast<size_t>(std::max(0, s)));
            idx = FindStringLeft(typed);
            if (idx < 0) {
                SetValue(m_typedIndex);
                const std::u16string label = GetItemValueString(m_typedIndex);
                const int length = static_cast<int>(label.size());
                // Drops the character that broke the match. With Arial shown, typing "Arix" leaves
                // the selection start at 4, so p is 3 and the field shows Arial with "al"
                // selected. A position outside the label selects the whole name.
                const int p = (s >= 1 && s <= length + 1) ? s - 1 : 0;
                ShowInField(label, p);
                return false;
            }
        }
        const int32_t length = static_cast<int32_t>(typed.size());
        // Completes only when the match changes or the text grows. Deleting from "Ari" to "Ar"
        // with the same match just records length 2, so the deleted letter is not filled in again;
        // typing it once more completes as before.
        if (idx != m_typedIndex || length > m_typedLength) {
            SetValue(idx);
            m_typedIndex = idx;
            const std::u16string label = GetItemValueString(idx);
            m_typedLength = length;
            // Typing "ar" for Arial shows the entry's own spelling with "ial" selected, so the
            // next key replaces the completed part. When the whole name has been typed, nothing is
            // selected.
            ShowInField(label, static_cast<int>(label.size()) > length ? length : -1);
        } else {
            m_typedLength = length;
        }
        return false;
    }
    case 2:
        m_interacting = false;
        // Ending on the starting item reports nothing to apply. A start of -1, set by
        // ForgetInteractionStart, makes any selected item count as a change.
        if (value == m_startIndex)
            return false;
        ShowInField(GetValueString());
        m_startIndex = value;
        return true;
    case 3:
        m_interacting = false;
        SetValue(m_startIndex);
        return false;
    default:
        return false;
    }
}

int KestoPreviewPopup::InteractionPhase(int changeKind)
{
    switch (changeKind) {
    case nubraui::controls::kChangeEditing:
        // Later edits of the same interaction must not move the start, or a cancel would go back
        // to a half-typed match.
        if (!m_interacting) {
            // The field already holds the first typed character: the item
            // shown is where the interaction starts, the field stays.
            m_interacting = true;
            m_startIndex = m_typedIndex = GetValue();
            m_typedLength = static_cast<int32_t>(GetValueString().size());
        }
        return 1;
    case nubraui::controls::kChangeCancelled:
        m_interacting = false;
        return 3;
    case nubraui::controls::kChangeCommitted:
        m_interacting = false;
        return 2;
    default: {
        m_interacting = false;
        const int chosen = GetValue();
        if (chosen >= 0 && chosen < GetCount())
            SetValueString(GetItemValueString(chosen), true);
        // Without this, choosing the item that was already shown would equal the start and phase 2
        // would answer false.
        ForgetInteractionStart();
        return 2;
    }
    }
}

bool KestoPreviewPopup::ChoiceCompleted(int changeKind)
{
    const int phase = InteractionPhase(changeKind);
    const bool completed = PreviewChangedInteractively(phase);
    // Phase 0 makes the item now shown the start of the next interaction. It answers false, so the
    // result is taken before it runs.
    if (phase >= 2)
        PreviewChangedInteractively(0);
    return completed;
}

bool KestoPreviewPopup::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    const nubraui::controls::UI_ListBoxP& list = GetPopupList();
    if (mouse.GetAction() == nubraui::ui::MouseEvent::kPress && !IsReopenGuarded() && list) {
        if (list->GetItemCount() >= 2) {
            // The last row is scrolled to first and the selected row second, so the selected row
            // decides where the list ends up.
            list->ScrollRectIntoView(list->GetItemRect(list->GetItemCount() - 1));
            if (GetValue() >= 0)
                list->ScrollRectIntoView(list->GetItemRect(static_cast<size_t>(GetValue())));
        }
    }
    return UI_PopupListBox_Kesto::UI_DoMouseEvent(node, mouse);
}

bool KestoPreviewPopup::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key)
{
    // Plain up and down arrows are consumed even when there is no further item. Other keys, and
    // arrows with modifiers, go to the base class.
    if (key.GetAction() == nubraui::ui::KeyboardEvent::kPress && key.GetModifiers() == 0) {
        if (key.GetKeyCode() == nubraui::ui::kKeyUp) {
            NextItem(false);
            return true;
        }
        if (key.GetKeyCode() == nubraui::ui::kKeyDown) {
            NextItem(true);
            return true;
        }
    }
    return UI_PopupListBox_Kesto::UI_DoKeyboardEvent(node, key);
}

namespace {

KestoPreviewPopup::StageTextMenuHooks& TheStageTextMenuHooks()
{
    // One set of hooks serves every popup. Being local to the function, it is built on first use
    // and is ready however early the hooks are set.
    static KestoPreviewPopup::StageTextMenuHooks hooks;
    return hooks;
}

} // namespace

// Replaces both hooks together. Either may be empty, since callers test a hook before calling it.
void KestoPreviewPopup::SetStageTextMenuHooks(StageTextMenuHooks hooks)
{
    TheStageTextMenuHooks() = std::move(hooks);
}

void KestoPreviewPopup::DoPopupMenu(int)
{
    // An open menu is left alone, so the message and the opening hook run once per opening.
    if (IsPopupShowing())
        return;
    if (m_stageTextMenu) {
        // The text sections' font lists are brought up to date first.
        kestopro::messaging::GetTextPIFontMenuUpdatedMessageBroadcaster().BroadcastMessage({});
        // Stage text keeps its edit while the menu is open.
        if (TheStageTextMenuHooks().opening)
            TheStageTextMenuHooks().opening();
    }
    UI_PopupListBox_Kesto::DoPopupMenu(0);
}

void KestoPreviewPopup::PopupWindowClosing(bool byMouse)
{
    if (!IsPopupShowing())
        return;
    // The base class closes the window first, so the hook runs after that work is done.
    UI_PopupListBox_Kesto::PopupWindowClosing(byMouse);
    // The chosen font is applied: typing goes on on the stage.
    if (m_stageTextMenu && TheStageTextMenuHooks().closed)
        TheStageTextMenuHooks().closed();
}

void KestoPreviewPopup::FillCollapsedItemSpace(nubraui::drawbot::Drawbot& drawbot,
                                               const nubraui::controls::RectF& rect)
{
    // The face shows the text field's text (no preview).
    UI_PopupListBox_Kesto::FillCollapsedItemSpace(drawbot, rect);
}

// ----- The two kinds

template <class Item>
KestoFontPreviewPopupOf<Item>::KestoFontPreviewPopupOf(int listWidth, int listMaxHeight, bool stylePopup)
    : KestoPreviewPopup(listWidth, listMaxHeight)
{
    SetPopupType(1);
    m_stylePopup = stylePopup;
}

template <class Item>
int KestoFontPreviewPopupOf<Item>::AddItem(const std::u16string& text, uint32_t id,
                                           nubraui::drawbot::RectT<float>& rect, bool separator)
{
    auto item = std::make_shared<Item>(this);
    // The position among the pending entries serves as the font index. It equals the row's place
    // in the list when the list was empty before filling.
    const int index = static_cast<int>(m_pendingItems.size());
    item->KestoInit(text, id, rect, index, separator);
    m_pendingItems.push_back(item);
    // The base popup gets the text right away, while the drawn row waits for AddItemsDone.
    UI_Popup::AddItem(text);
    return index;
}

template <class Item>
void KestoFontPreviewPopupOf<Item>::AddItemsDone()
{
    if (GetPopupList()) {
        // The list takes pointers to its own item type, so the typed pointers are copied into a
        // vector of that type. Ownership is shared, so clearing the pending entries does not
        // destroy the rows.
        std::vector<nubraui::controls::UI_ListBoxItemP> items(m_pendingItems.begin(), m_pendingItems.end());
        GetPopupList()->AppendItemSet(items);
    }
    m_pendingItems.clear();
}

// The template's member functions are defined in this source file, and the header declares these
// two instantiations extern. Another item type needs a line in both places to link.
template class KestoFontPreviewPopupOf<KestoFontNamePreviewItem>;
template class KestoFontPreviewPopupOf<KestoFontStylePreviewItem>;

} // namespace tarvel
