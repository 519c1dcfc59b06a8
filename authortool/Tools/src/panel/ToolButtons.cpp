/*
 * Implements the tool buttons of the Tools panel, which hold one or more tools with one selected.
 * A press runs through UI_DoMouseEvent and SendButtonChangedMessage to ChangeButton, which moves
 * the panel's active index. A single tool is then reported at once, while a newly chosen group
 * waits in a PopupToolDelayCapture: an early release picks the selected tool, a longer hold opens
 * the menu. Buttons find their panel by climbing the view tree, so they must be placed in one
 * before they are pressed. ToolMap records those places, to get from a tool or button id back to
 * the button.
 */
#include "Tools/src/panel/ToolButtons.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "DrawingTools/ToolManager.h"
#include "Tools/src/panel/ToolPopupMenu.h"
#include "Tools/src/panel/ToolsPanel.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"
#include "revozodod/Locale.h"
#include "revozodod/UTF.h"

namespace kestoauth {

using nubraui::controls::UI_Picture;
using nubraui::controls::UI_PictureP;
using nubraui::controls::UI_View;
using nubraui::ui::MouseEvent;

namespace {

constexpr uint8_t kAltOnly = nubraui::ui::kModOption;
constexpr float kPopupDelaySeconds = 0.25f;
constexpr double kMenuReleaseSeconds = 0.1;
constexpr int kGroupMarkColour = 282;
constexpr int kGroupMarkDisabledColour = 283;

std::u16string ReplaceAll(std::u16string text, std::u16string_view what, std::u16string_view with)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or the loop would not end.
    for (std::size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

bool LooksLikeImage(const std::vector<uint8_t>& bytes)
{
    // Only the leading bytes are compared, so a file cut short can still pass here; the decoding
    // in ReadIconFile rejects it.
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin()))
        return true;
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// A regular file of at most 1 MiB holding a PNG or JPEG image, else null.
UI_PictureP ReadIconFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    const auto size = std::filesystem::file_size(path, error);
    // The size is checked before the buffer is made, so a huge file costs no memory.
    if (error || size == 0 || size > kMaxCustomIconBytes)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<std::size_t>(size));
    // A file that has shrunk since it was measured gives fewer bytes than asked for, and the read
    // fails.
    if (!in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size)))
        return nullptr;
    if (!LooksLikeImage(*bytes))
        return nullptr;
    // Decoded once as the application's supplier reads pictures: a file it
    // cannot read (cut short, or claiming more pixels than it may) is none.
    if (nubraui::drawbot::DrawSupplier* supplier = nubraui::drawbot::GetDrawSupplier())
        if (!supplier->DecodeImage(bytes->data(), bytes->size()))
            return nullptr;
    // The picture keeps the encoded bytes; the decoded result above served as a test and is
    // dropped. Without a supplier the signature check alone decides.
    auto picture = std::make_shared<UI_Picture>();
    picture->name = path.filename().string();
    picture->bytes = std::move(bytes);
    return picture;
}

bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::filesystem::path Variant(const std::filesystem::path& file, const std::string& prefix, const std::string& suffix)
{
    // For icons/pen.png, the prefix "x2_" and the suffix "_D" give icons/x2_pen_D.png.
    return file.parent_path() /
           (prefix + file.stem().string() + suffix + file.extension().string());
}

} // namespace

// ---------------------------------------------------------------------------
// Tool

Tool::Tool(CToolButtonDescriptor& slot, int index)
{
    // Without an entry at this index, the id, name and icon path keep their defaults; the base
    // name and size are still asked of the slot.
    if (SingleToolDescriptor* entry = slot.GetEntry(index)) {
        m_toolID = entry->commandID;
        m_name = entry->menuString.Str();
        m_customIconPath = entry->iconFile.Str();
    }
    m_pngBaseName = slot.GetPNGBaseResName(index).ToUtf8();
    m_iconSize = slot.GetIconSize(index);
}

Tool::Tool(int toolID, std::u16string name, std::string pngBaseName, int iconSize)
    : m_toolID(toolID), m_name(std::move(name)), m_pngBaseName(std::move(pngBaseName)), m_iconSize(iconSize)
{
}

std::u16string Tool::GetToolTipString() const
{
    if (m_shortcut.empty())
        return m_name;
    std::u16string format = revozodod::config::Localizer::Get().GetLocalizedString(
        "$$$/nubraworkspace/sharedui/Tools/ToolButton/ToolTipFormatString=@0 (@1)");
    // The shortcut first, so that a name holding "@1" stays as it is.
    format = ReplaceAll(std::move(format), u"@1", m_shortcut);
    // The name goes in last and in one place, so marks inside it are not expanded. With the
    // unlocalized format, "Pencil" and "Y" give "Pencil (Y)".
    const std::size_t at = format.find(u"@0");
    if (at != std::u16string::npos)
        format.replace(at, 2, m_name);
    return format;
}

UI_PictureP Tool::GetCustomToolImage(unsigned, double scale)
{
    const bool altTheme = kestopro::IconOptions().GetBrightness() == 1;
    const bool hiRes = scale > 1;
    // Four slots cache the image, by theme and resolution. The references pick the pair for the
    // current theme, and the image read below is stored through them.
    UI_PictureP& hiSlot = altTheme ? m_imageAltThemeHiRes : m_imageNormalHiRes;
    UI_PictureP& loSlot = altTheme ? m_imageAltTheme : m_imageNormal;
    if (hiRes && hiSlot)
        return hiSlot;
    if (loSlot)
        return loSlot;
    if (m_customIconPath.empty())
        return nullptr;

    const std::filesystem::path file(revozodod::utility::UTF16to8(m_customIconPath));
    std::filesystem::path chosen = file;
    bool chosenHiRes = false;
    bool fellBack = false;
    // The alternate theme tries the x2_ file with _D, then the _D file, then the plain file. Here
    // any scale above 1 asks for the x2_ file; the normal theme looks for its own from 2 up.
    if (altTheme) {
        const std::filesystem::path x2 = Variant(file, "x2_", "_D");
        const std::filesystem::path dark = Variant(file, "", "_D");
        if (hiRes && Exists(x2)) {
            chosen = x2;
            chosenHiRes = true;
        } else if (Exists(dark)) {
            chosen = dark;
        } else {
            fellBack = true;
            // The plain file may already be loaded for the normal theme; both slots then share one
            // picture and the disk is not read.
            if (m_imageNormal) {
                m_imageAltTheme = m_imageNormal;
                return m_imageAltTheme;
            }
        }
    } else if (scale >= 2) {
        const std::filesystem::path x2 = Variant(file, "x2_", "");
        if (Exists(x2)) {
            chosen = x2;
            chosenHiRes = true;
        }
    }
    UI_PictureP image = ReadIconFile(chosen);
    // A failure is not cached, so the next request tries the file again.
    if (!image)
        return nullptr;
    (chosenHiRes ? hiSlot : loSlot) = image;
    // The fallback image came from the plain file, so it serves the normal theme as well.
    if (fellBack)
        m_imageNormal = image;
    return image;
}

// ---------------------------------------------------------------------------
// Finding the panel

ToolsPanel& FindToolsPanel(const UI_View& view)
{
    // The topmost view must be a ToolsPanelRootView with a panel. A button that is outside a
    // panel, or already taken out of it, ends in the exception, which the menu and timer code
    // below catches.
    const UI_View* top = &view;
    while (top->GetParentView())
        top = top->GetParentView();
    if (const auto* root = dynamic_cast<const ToolsPanelRootView*>(top))
        if (root->GetPanel())
            return *root->GetPanel();
    throw revozodod::Exception("$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.");
}

namespace {

int ChildIndex(const UI_View& view)
{
    // The position among the parent's children is what the panel uses as button index; -1 means
    // the view has no parent or is not listed there.
    const UI_View* parent = view.GetParentView();
    if (!parent)
        return -1;
    const auto& children = parent->GetChildren();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == &view)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// ToolPictureButton

ToolPictureButton::ToolPictureButton(int buttonID, ToolP tool)
    : m_buttonID(buttonID), m_menuTimerID(nubraui::ui::UI_NodeManager::Get(true)->GetUniqueTimerID())
{
    SetNodeID("ToolPictureButton");
    // The tool must be in the list before the calls below, which read the selected tool.
    m_tools.push_back(std::move(tool));
    SetPictureButtonImage(GetSelectedTool()->GetBasePNGName(),
                          static_cast<kestopro::IconSize>(GetSelectedTool()->GetIconSize()));
    SetImageSupplyFunction([this](nubraui::controls::UI_PictureSupplyMessage* message) {
        GetPictureButtonImage(message);
    });
    SetSpringLoaded(false);
    SetWantsKeyboardFocus(false);
    UpdateToolTip();
}

ToolPictureButton::~ToolPictureButton() = default;

void ToolPictureButton::UpdateToolTip()
{
    SetShownToolTip(GetSelectedTool()->GetToolTipString());
}

void ToolPictureButton::SetSelectedToolIndex(int index)
{
    // An index outside the group is ignored and the selection stays.
    if (index < 0 || index >= GetSubToolSize())
        return;
    if (index != m_selectedToolIndex) {
        m_selectedToolIndex = index;
        UpdateToolTip();
        Redraw();
    }
    SetPictureButtonImage(GetSelectedTool()->GetBasePNGName(),
                          static_cast<kestopro::IconSize>(GetSelectedTool()->GetIconSize()));
}

void ToolPictureButton::GetPictureButtonImage(nubraui::controls::UI_PictureSupplyMessage* message)
{
    // A custom icon wins over the named image; without one, or if it cannot be read, the base
    // class supplies the picture.
    if (UI_PictureP image = GetSelectedTool()->GetCustomToolImage(message->GetStateFlags(), GetViewScaleFactor())) {
        message->SetImage(std::move(image));
        return;
    }
    UI_PictureButton_Kesto::GetPictureButtonImage(message);
}

bool ToolPictureButton::ChangeButton()
{
    // Makes this the panel's active button and returns whether that was a change, which callers
    // use to decide if the tool must be reported. Pressing the active button again just keeps it
    // down and returns false.
    ToolsPanel& panel = FindToolsPanel(*this);
    const int index = ChildIndex(*this);
    if (index == panel.GetActiveButtonIndex()) {
        SetDown(true);
        return false;
    }
    if (panel.GetActiveButtonIndex() >= 0)
        if (ToolPictureButtonP active = panel.GetToolPictureButton(panel.GetActiveButtonIndex()))
            if (active->IsDown())
                active->SetDown(false);
    // The panel has no active button while this one goes down; the new index is set once the
    // button states are settled.
    panel.SetActiveButtonIndex(-1);
    SetDown(true);
    panel.SetActiveButtonIndex(index);
    return true;
}

void ToolPictureButton::ToolChanged()
{
    FindToolsPanel(*this).SetActiveToolID(GetSelectedTool()->GetToolID());
}

void ToolPictureButton::ActivateButton()
{
    if (ChangeButton())
        ToolChanged();
}

void ToolPictureButton::ActivateButton(int index)
{
    // The tool is reported once if either the button or the tool within it changed. On the active
    // button, going from index 0 to 2 is reported, while asking for 0 again is not.
    const bool changed = ChangeButton();
    if (index != m_selectedToolIndex) {
        SetSelectedToolIndex(index);
        ToolChanged();
    } else if (changed) {
        ToolChanged();
    }
}

void ToolPictureButton::SendChange()
{
    // Sends a full begin, continue and end sequence with the modifiers last stored, without
    // touching the selected tool or the active button.
    BeginInteractiveChange();
    ContinueInteractiveChange(m_modifierFlags);
    SendValueChanged();
}

void ToolPictureButton::SendButtonChangedMessage(uint8_t modifiers)
{
    m_modifierFlags = modifiers;
    const bool changed = ChangeButton();
    // The pending event is set only while a press is being handled, so a call from elsewhere takes
    // the direct route below, even for a group.
    if (GetSubToolSize() >= 2 && m_pendingMouseEvent) {
        // A group that was already active opens its menu at once. One that has just become active
        // waits for the release or the delay, and its tool is reported later by PopupTool.
        if (!changed) {
            PopupToolMenu();
        } else {
            auto self = std::static_pointer_cast<ToolPictureButton>(shared_from_this());
            // The capture gets a shared pointer, which keeps the button alive until the gesture
            // ends.
            nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(
                std::make_shared<PopupToolDelayCapture>(self, kPopupDelaySeconds, true, *m_pendingMouseEvent));
        }
        return;
    }
    if (changed) {
        ToolChanged();
        SendValueChanged();
    }
}

void ToolPictureButton::PopupTool(bool sendChange, bool released)
{
    // An early release with Alt as the only modifier steps to the next tool and wraps round: with
    // three tools, index 2 goes to 0. Alt together with Shift does not count, because the
    // modifiers are compared for equality.
    if (released && GetSubToolSize() >= 2 &&
        nubraui::ui::ScriptedKeyState::Get().GetModifiers() == kAltOnly) {
        SetSelectedToolIndex((m_selectedToolIndex + 1) % GetSubToolSize());
        ToolChanged();
        SendValueChanged();
        return;
    }
    // The delay ran out with the button still held. The capture is ended before the menu opens, so
    // that the menu can take over the mouse.
    if (!released) {
        nubraui::ui::UI_NodeManager::Get(true)->EndInputCapture(true);
        PopupToolMenu();
    }
    if (sendChange) {
        ToolChanged();
        SendValueChanged();
    }
}

void ToolPictureButton::PopupToolMenu()
{
    // One menu at a time: the pointer stays set until the timer started in PopupToolMenuChanged
    // clears it.
    if (m_popupMenu)
        return;
    m_popupMenu = std::make_shared<ToolPopupMenu>(
        [this](const ToolPopupMenuChangedMessage& message) { PopupToolMenuChanged(message); });
    std::vector<ToolPopupMenuButton> rows;
    // Rows are added in tool order, so the index the menu reports is directly a tool index.
    for (int i = 0; i < GetSubToolSize(); ++i)
        rows.push_back({GetTool(i), i == m_selectedToolIndex});
    m_popupMenu->AddButtons(std::move(rows));
    // The button's frame is moved by the panel root's offset and then made global: a button at (4,
    // 60) under a root at (0, 20) gives (4, 80) before LocalToGlobal. Outside a panel the local
    // frame is used as it is.
    const nubraui::ui::RectF local = GetRootFrame();
    nubraui::ui::RectF global = local;
    try {
        ToolsPanel& panel = FindToolsPanel(*this);
        const nubraui::ui::RectF root = panel.GetRootFrameInPanel();
        global.x += root.x;
        global.y += root.y;
        const nubraui::ui::PointF origin = panel.LocalToGlobal({global.x, global.y});
        global.x = origin.x;
        global.y = origin.y;
    } catch (const revozodod::Exception&) {
    }
    // Keep the menu alive while its presenter runs: it may report at once.
    std::shared_ptr<ToolPopupMenu> menu = m_popupMenu;
    menu->DoPopup(global);
    // The menu's window takes the rest of the gesture (its release): the
    // panel's views forget the press, or the next press would come here.
    try {
        if (nubraui::controls::UI_View* root = FindToolsPanel(*this).GetPanelRoot())
            root->UI_DoMouseEvent(root, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 0, {-1, -1}, 0));
    } catch (const revozodod::Exception&) {
    }
}

void ToolPictureButton::PopupToolMenuChanged(const ToolPopupMenuChangedMessage& message)
{
    const int index = message.GetToolIndex();
    // A negative index, or the tool already selected, changes nothing and is not reported; the
    // menu is still released below.
    if (index >= 0 && index != m_selectedToolIndex) {
        m_modifierFlags = nubraui::ui::ScriptedKeyState::Get().GetModifiers();
        SetSelectedToolIndex(index);
        ToolChanged();
        SendValueChanged();
    }
    try {
        // The menu is calling this method, so it is not destroyed here but by a short timer. With
        // no panel to run the timer the pointer is dropped now, and the copy held in PopupToolMenu
        // keeps the menu alive until DoPopup returns.
        FindToolsPanel(*this).UI_InstallTimer(kMenuReleaseSeconds, m_menuTimerID);
    } catch (const revozodod::Exception&) {
        m_popupMenu.reset();
    }
}

bool ToolPictureButton::UI_DoTimerNotify(int timer)
{
    // Timers with another id are left to other handlers by returning false.
    if (timer != m_menuTimerID)
        return false;
    m_popupMenu.reset();
    try {
        // Removing the timer on its first notice makes it fire once for each menu.
        FindToolsPanel(*this).UI_RemoveTimer(m_menuTimerID);
    } catch (const revozodod::Exception&) {
    }
    return true;
}

bool ToolPictureButton::UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& event)
{
    // The double click is tested first, since the repeat filter below would otherwise turn it away
    // when repeat clicks are off.
    if (event.GetAction() == MouseEvent::kPress && event.GetButton() == 1 && event.GetClickCount() == 2 &&
        GetSubToolSize() > 0) {
        FindToolsPanel(*this).DoubleClickTool(GetSelectedTool()->GetToolID());
        return true;
    }
    if (!m_repeatClicks && event.GetClickCount() > 1)
        return false;
    if (event.GetAction() == MouseEvent::kPress && event.GetButton() == 1) {
        // A disabled button takes the press without acting, so it does not pass on to another
        // view.
        if (!IsEnabled())
            return true;
        // The pointer refers to the caller's event and is valid only during this call. The earlier
        // value is put back afterwards, so a nested press does not clear the outer one.
        const MouseEvent* previous = m_pendingMouseEvent;
        m_pendingMouseEvent = &event;
        double pressure = 0, angle = 0;
        if (CKestoToolManager* manager = CKestoToolManager::GetInstance())
            manager->GetPressureAndAngleFromEvent(event, &pressure, &angle);
        SendButtonChangedMessage(event.GetModifiers());
        m_pendingMouseEvent = previous;
        return true;
    }
    // Releases count as handled; moves and presses of other buttons do not.
    return event.GetAction() == MouseEvent::kRelease;
}

void ToolPictureButton::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    UI_PictureButton_Kesto::UI_Draw(drawbot);
    if (GetSubToolSize() < 2)
        return;
    // Groups get a small triangle in the far corner, measured from the button's own origin: a 30
    // by 30 button has its corners at (28, 28), (28, 24.5) and (24.5, 28).
    const nubraui::ui::RectF rect = GetFrame();
    const float cx = rect.width - 2;
    const float cy = rect.height - 2;
    nubraui::drawbot::Path path;
    path.MoveTo(cx, cy);
    path.LineTo(cx, cy - 3.5f);
    path.LineTo(cx - 3.5f, cy);
    path.LineTo(cx, cy);
    drawbot.FillPath(path, nubraui::ui::GetColor(IsEnabled() ? kGroupMarkColour : kGroupMarkDisabledColour));
}

// ---------------------------------------------------------------------------
// ToolOptionButton

ToolOptionButton::ToolOptionButton(int buttonID, ToolP tool) : ToolPictureButton(buttonID, std::move(tool))
{
    // Replaces the value false set by the base constructor.
    SetSpringLoaded(true);
}

void ToolOptionButton::SetToolTip(std::u16string text)
{
    m_toolTip = std::move(text);
    UpdateToolTip();
}

void ToolOptionButton::UpdateToolTip()
{
    // A text given through SetToolTip wins over the selected tool's name; setting an empty text
    // brings the name back.
    if (!m_toolTip.empty())
        SetShownToolTip(m_toolTip);
    else
        ToolPictureButton::UpdateToolTip();
}

void ToolOptionButton::SendButtonChangedMessage(uint8_t modifiers)
{
    // A group opens its menu on the press itself, with no delay and without becoming the active
    // button first.
    if (GetSubToolSize() >= 2) {
        PopupToolMenu();
        return;
    }
    // A toggle changes its down state before it reports, so that the panel
    // reads the new state.
    if (!IsSpringLoaded())
        SetDown(!IsDown());
    ToolPictureButton::SendButtonChangedMessage(modifiers);
}

// ---------------------------------------------------------------------------
// PopupToolDelayCapture

PopupToolDelayCapture::PopupToolDelayCapture(ToolPictureButtonP button, float delay, bool sendChange,
                                             const MouseEvent& press)
    : InputCapture(button.get(), press),
      m_timerID(nubraui::ui::UI_NodeManager::Get(true)->GetUniqueTimerID()),
      m_delay(delay),
      m_sendChange(sendChange),
      m_button(std::move(button))
{
}

void PopupToolDelayCapture::Begin()
{
    try {
        // If no panel is found, no timer runs and End alone finishes the gesture.
        FindToolsPanel(*m_button).UI_InstallTimer(m_delay, m_timerID);
    } catch (const revozodod::Exception&) {
    }
}

void PopupToolDelayCapture::DoTimerNotify(int timer)
{
    if (timer != m_timerID || m_done)
        return;
    // Set before PopupTool is called, because that ends this capture: End then sees the flag and
    // does not report a second time.
    m_done = true;
    try {
        FindToolsPanel(*m_button).UI_RemoveTimer(m_timerID);
    } catch (const revozodod::Exception&) {
    }
    // Keep the button while it ends this capture.
    ToolPictureButtonP button = m_button;
    button->PopupTool(m_sendChange, false);
}

void PopupToolDelayCapture::End()
{
    // Getting here before the delay ran out counts as a release, which selects the tool without a
    // menu.
    if (m_done)
        return;
    m_done = true;
    try {
        FindToolsPanel(*m_button).UI_RemoveTimer(m_timerID);
    } catch (const revozodod::Exception&) {
    }
    m_button->PopupTool(m_sendChange, true);
}

// ---------------------------------------------------------------------------
// ToolMap

void ToolMap::AddButtonToToolTab(ToolsPanel& panel, const ToolPictureButtonP& button)
{
    // The button must be in the panel before it is mapped, since AddToMaps reads its position
    // among the children.
    panel.AddItem(button);
    AddToMaps(panel, button, nullptr);
}

void ToolMap::AddToMaps(ToolsPanel& panel, const ToolPictureButtonP& button, UI_View* container)
{
    const int index = ChildIndex(*button);
    // Button 7 in third place with tools 10 and 11 gives m_buttons[7] = {-1, 2}, m_tools[10] = {0,
    // 2} and m_tools[11] = {1, 2}. An id that is already mapped keeps its first entry. Positions
    // are stored, so children must not be reordered afterwards.
    m_buttons.emplace(button->GetID(), ToolData{-1, index, &panel, container});
    for (int k = 0; k < button->GetSubToolSize(); ++k)
        m_tools.emplace(button->GetTool(k)->GetToolID(), ToolData{k, index, &panel, container});
}

void ToolMap::ThrowInvalidAccessError()
{
    throw revozodod::Exception("$$$/nubraworkspace/sharedui/Error/InvalidToolMapAccess=Invalid tool map access.");
}

const ToolMap::ToolData& ToolMap::Find(const std::map<int, ToolData>& map, int key) const
{
    const auto it = map.find(key);
    // An unknown id throws, so the reference returned always points to a real entry.
    if (it == map.end())
        ThrowInvalidAccessError();
    return it->second;
}

ToolPictureButtonP ToolMap::ButtonOf(const ToolData& data)
{
    // Without a container the index counts the panel's own buttons; otherwise it counts the
    // container's children. A position out of range there, or a child of another type, gives null.
    if (!data.container)
        return data.panel->GetToolPictureButton(data.buttonIndex);
    const auto& children = data.container->GetChildren();
    if (data.buttonIndex < 0 || data.buttonIndex >= static_cast<int>(children.size()))
        return nullptr;
    return std::dynamic_pointer_cast<ToolPictureButton>(children[static_cast<std::size_t>(data.buttonIndex)]);
}

ToolPictureButtonP ToolMap::GetToolButtonFromToolID(int toolID) const
{
    return ButtonOf(Find(m_tools, toolID));
}

ToolPictureButtonP ToolMap::GetToolButtonFromToolButtonID(int buttonID) const
{
    return ButtonOf(Find(m_buttons, buttonID));
}

int ToolMap::GetToolButtonIDFromToolID(int toolID) const
{
    const ToolPictureButtonP button = GetToolButtonFromToolID(toolID);
    // The result is -1 when no button stands at the mapped place; an unknown tool id throws before
    // that.
    return button ? button->GetID() : -1;
}

int ToolMap::GetToolIndexFromToolID(int toolID) const
{
    // This is the tool's place within its button's group, not the button's place in the panel.
    return Find(m_tools, toolID).toolIndex;
}

} // namespace kestoauth
