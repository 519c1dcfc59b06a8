#include "ui/UI_TarvelControls_Kesto/Popups.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Menus.h"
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
    SetupPlayerVersionEnabler(*this, this, featureKey, minPlayerVersion, minScriptVersion);
}

void UI_Popup_Kesto::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const nubraui::ui::RectF frame = GetFrame();
    const float alpha = IsEnabled() ? 1.0f : 0.45f;
    nubraui::drawbot::ColorRGBA ink = nubraui::ui::GetColor(nubraui::ui::kListText);
    ink.alpha *= alpha;
    nubraui::drawbot::ColorRGBA edge = nubraui::ui::GetColor(nubraui::ui::kGridLineColor);
    edge.alpha *= alpha;
    drawbot.StrokeRect({0.5f, 0.5f, frame.width - 0.5f, frame.height - 0.5f}, edge, 1);
    const double value = GetValue();
    const auto& items = GetItems();
    if (!IsValueUnknown() && value >= 0 && value < static_cast<double>(items.size())) {
        const float size = GetFontSize();
        drawbot.DrawTextInWidth(items[static_cast<size_t>(value)].c_str(), 4, frame.height / 2 + size * 0.35f,
                                nubraui::controls::TextPointsOfPixels(size), ink, frame.width - 16);
    }
    const float ax = frame.width - 8;
    const float ay = frame.height / 2 - 1;
    for (int i = 0; i < 3; ++i)
        drawbot.StrokeLine(ax - 2.5f + static_cast<float>(i) * 0.5f, ay + static_cast<float>(i),
                           ax + 2.5f - static_cast<float>(i) * 0.5f, ay + static_cast<float>(i), ink, 1);
}

bool UI_Popup_Kesto::UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse)
{
    if (!IsEnabled() || mouse.GetAction() != nubraui::ui::MouseEvent::kPress || mouse.GetButton() != 1)
        return false;
    orrin::uisupport::Menu menu(u"popup", u"");
    const auto& items = GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        menu.AppendItem(items[i], static_cast<std::int32_t>(i + 1));
        menu.EnableItem(static_cast<int>(i), !IsItemDisabled(i));
        menu.CheckItem(static_cast<int>(i), !IsValueUnknown() && GetValue() == static_cast<double>(i));
    }
    const std::int32_t chosen = nubraui::ui::UI_DoContextMenu(menu, this, {0, GetFrame().height});
    if (chosen > 0 && static_cast<size_t>(chosen) <= items.size()) {
        SetValueKnown();
        UI_UserChose(static_cast<size_t>(chosen - 1));
    }
    return true;
}

// ----- KestoPicturePopup

KestoPicturePopup::KestoPicturePopup()
{
    SetShouldUseCustomDrawnMenu(true);
}

void KestoPicturePopup::Init()
{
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
        if (index == -1) {
            list->DeselectAllItems();
        } else if (index >= 0) {
            list->SelectItem(static_cast<size_t>(index), true, true);
            list->HighlightItem(static_cast<size_t>(index));
        }
    }
    UI_InteractiveControlView::SetValue(index);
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
    for (size_t i = 0; i < list->GetItemCount(); ++i) {
        if (list->IsItemSelected(i))
            list->SetItemHighlighted(i, true);
        else if (list->GetItem(i)->IsHighlighted())
            list->SetItemHighlighted(i, false);
    }
}

void UI_PopupListBox_Kesto::DoPopupMenu(int options)
{
    if (GetPopupList())
        GetPopupList()->SetSelectableOnMouseUp(true);
    UI_PopupListBox::DoPopupMenu(options);
}

void UI_PopupListBox_Kesto::PopupWindowClosing(bool byMouse)
{
    // The press that closed the list must not open it again.
    if (byMouse) {
        m_reopenGuard = true;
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
