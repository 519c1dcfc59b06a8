/*
 * Adapts the toolkit's popups: menus that ask for custom drawing, a picture popup that resolves
 * its images from a list of icon names and sizes, a list-box popup, and a popup background. The
 * picture popup is filled by Init and then AddImage, and an icon's position in that list is the
 * index it is found by. The list box keeps highlight and selection in step and uses a flag with a
 * timer to swallow the click that follows a close by mouse.
 */
#include "ui/UI_TarvelControls_Kesto/Popups.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

#include <cmath>

namespace tarvel {

// ----- UI_Popup_Kesto

UI_Popup_Kesto::UI_Popup_Kesto() : UI_Popup(0, false)
{
    SetShouldUseCustomDrawnMenu(true);
}

void UI_Popup_Kesto::SetupUIEnabler(const char* featureKey, int minPlayerVersion, int minScriptVersion)
{
    // The popup is both the enabler and the control it governs. The setup evaluates the version at
    // once, so a popup not yet in a parent can be disabled here but gets its overlay only on a
    // later update.
    SetupPlayerVersionEnabler(*this, this, featureKey, minPlayerVersion, minScriptVersion);
}

// ----- KestoPicturePopup

KestoPicturePopup::KestoPicturePopup()
{
    SetShouldUseCustomDrawnMenu(true);
}

void KestoPicturePopup::Init()
{
    // The function captures this object, so it must not be called after the popup is gone. Init
    // also empties the icon list, so it has to run before the AddImage calls.
    SetImageSupplyFunction([this](UI_PictureSupplyMessage* message) { GetPicturePopupImage(message); });
    m_iconItems.clear();
}

void KestoPicturePopup::AddImage(const std::string& name, kestopro::IconSize size)
{
    m_iconItems.emplace_back(name, size);
}

std::string KestoPicturePopup::GetIconName(long index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_iconItems.size())
        return "unknown";
    return m_iconItems[static_cast<size_t>(index)].first;
}

kestopro::IconSize KestoPicturePopup::GetIconSize(long index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_iconItems.size())
        return kestopro::kIconNone;
    return m_iconItems[static_cast<size_t>(index)].second;
}

void KestoPicturePopup::GetPicturePopupImage(UI_PictureSupplyMessage* message)
{
    if (!message)
        return;
    std::string name = "unknown";
    kestopro::IconSize size = kestopro::kIconNone;
    // A single icon serves whatever the value is. With more, the popup's value is rounded to an
    // index; one out of range, such as -1, yields the "unknown" name with no icon size.
    if (m_iconItems.size() == 1) {
        name = m_iconItems.front().first;
        size = m_iconItems.front().second;
    } else if (auto* popup = dynamic_cast<nubraui::controls::UI_PicturePopup*>(message->GetControl())) {
        const long value = static_cast<long>(std::lround(popup->GetValue()));
        name = GetIconName(value);
        size = GetIconSize(value);
    }
    kestopro::IconOptions options(size, kestopro::kIconNormal);
    options.SetScaleFactor(static_cast<unsigned>(std::lround(message->GetScaleFactor())));
    message->SetImage(GetIconPicture(name, options));
}

nubraui::controls::UI_PictureP KestoPicturePopup::GetItemPicture(size_t index, double scaleFactor)
{
    // Items with custom icons ask the item image function.
    if (HasItemImageFunction())
        return UI_PicturePopup::GetItemPicture(index, scaleFactor);
    if (index >= m_iconItems.size())
        return nullptr;
    kestopro::IconOptions options(m_iconItems[index].second, kestopro::kIconNormal);
    // Rounds to a whole scale of at least 1: 1.5 becomes 2, and 0.4 becomes 1 rather than 0.
    options.SetScaleFactor(static_cast<unsigned>(std::max(1L, std::lround(scaleFactor))));
    return GetIconPicture(m_iconItems[index].first, options);
}

// ----- UI_PopupListBox_Kesto

UI_PopupListBox_Kesto::UI_PopupListBox_Kesto(int listWidth, int listMaxHeight)
    : UI_PopupListBox(listWidth, listMaxHeight),
      m_guardTimer(nubraui::ui::UI_NodeManager::Get(true)->GetUniqueTimerID())
{
    if (GetPopupList())
        GetPopupList()->SetItemSelectedCallback([this] { PopupSelChanged(); });
}

int UI_PopupListBox_Kesto::GetValue() const
{
    return GetPopupList() ? static_cast<int>(GetPopupList()->GetFirstSelected()) : -1;
}

void UI_PopupListBox_Kesto::SetValue(int index)
{
    if (const nubraui::controls::UI_ListBoxP& list = GetPopupList()) {
        // Here -1 clears the selection, 0 and up selects and highlights that item, and anything
        // lower leaves the list as it was.
        if (index == -1) {
            list->DeselectAllItems();
        } else if (index >= 0) {
            list->SelectItem(static_cast<size_t>(index), true, true);
            list->HighlightItem(static_cast<size_t>(index));
        }
    }
    UI_InteractiveControlView::SetValue(index);
    // Only -1 on an enabled control shows as unknown; a disabled control with -1 still counts as
    // known.
    if (index != -1 || !IsEnabled())
        SetValueKnown();
    else
        SetValueUnknown();
    Redraw();
}

void UI_PopupListBox_Kesto::PopupSelChanged()
{
    UI_PopupListBox::PopupSelChanged();
    const nubraui::controls::UI_ListBoxP& list = GetPopupList();
    if (!list)
        return;
    // Highlight is made to follow selection, so an item that was highlighted but is no longer
    // selected loses its highlight.
    for (size_t i = 0; i < list->GetItemCount(); ++i) {
        if (list->IsItemSelected(i))
            list->SetItemHighlighted(i, true);
        else if (list->GetItem(i)->IsHighlighted())
            list->SetItemHighlighted(i, false);
    }
}

void UI_PopupListBox_Kesto::DoPopupMenu(int options)
{
    // Selecting on mouse-up is switched on before the list opens and off again in
    // PopupWindowClosing, so it holds only while the list is up.
    if (GetPopupList())
        GetPopupList()->SetSelectableOnMouseUp(true);
    UI_PopupListBox::DoPopupMenu(options);
}

void UI_PopupListBox_Kesto::PopupWindowClosing(bool byMouse)
{
    // The press that closed the list must not open it again.
    if (byMouse) {
        m_reopenGuard = true;
        // The timer lowers the guard if no mouse event arrives in time, so a later, separate click
        // still opens the list.
        UI_InstallTimer(kReopenGuardSeconds, m_guardTimer, true);
    }
    if (GetPopupList())
        GetPopupList()->SetSelectableOnMouseUp(false);
    UI_PopupListBox::PopupWindowClosing(byMouse);
    RefreshCollapsedItem(false);
}

bool UI_PopupListBox_Kesto::UI_DoTimerNotify(int id)
{
    const bool answer = UI_PopupListBox::UI_DoTimerNotify(id);
    if (id != m_guardTimer)
        return answer;
    m_reopenGuard = false;
    UI_RemoveTimer(m_guardTimer);
    return true;
}

bool UI_PopupListBox_Kesto::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    // The first mouse event under the guard only takes the focus and lowers the guard; the next
    // one reaches the base class and can open the list.
    if (m_reopenGuard) {
        UI_GainKeyboardFocus(3);
        m_reopenGuard = false;
        return true;
    }
    return UI_PopupListBox::UI_DoMouseEvent(node, mouse);
}

// ----- UI_PopupBG_Kesto

void UI_PopupBG_Kesto::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const nubraui::controls::RectF frame = GetFrame();
    drawbot.SaveState();
    drawbot.FillRect({0, 0, frame.width, frame.height}, nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
    drawbot.StrokeRect({0.5f, 0.5f, 0.5f + (frame.width - 1), 0.5f + (frame.height - 1)},
                       nubraui::ui::GetColor(nubraui::ui::kPopupFrameColor), 1);
    DrawChildren(drawbot);
    drawbot.RestoreState();
}

} // namespace tarvel
