/*
 * Builds the History panel's contents from a layout resource, lays them out, and passes menu
 * commands and state changes on to its controller. FinishCreate loads the layout text;
 * BuildControls turns it into controls, wires the step list and buttons, and only then makes the
 * HistoryPanelController, which copies those control pointers. A set m_root marks the panel as
 * built; until then the list, buttons and controller may be null, so the other methods test them
 * first. Live panels are also kept in a list of plain pointers for FindFirst.
 */
#include "TarvelPanels/HistoryPanel/HistoryPanel.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"
#include "TarvelPanels/HistoryPanel/HistoryItemTree.h"
#include "TarvelPanels/HistoryPanel/HistoryPanelController.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/pellow/PanelFactory.h"

namespace tarvel {

using nubraui::ui::RectF;

namespace {

constexpr float kButtonBarHeight = 28;
constexpr float kButtonSize = 22;
constexpr float kGap = 4;

// Holds plain pointers and owns no panel: the constructor adds and the destructor removes each
// one, so an entry does not outlive its panel.
std::vector<HistoryPanel*>& LivePanels()
{
    static std::vector<HistoryPanel*> panels;
    return panels;
}

} // namespace

HistoryPanel::HistoryPanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
    LivePanels().push_back(this);
}

// The controllers go while the panel's other members still exist, because the
// HistoryPanelController's destructor calls SetFollowedView on this panel. The hosted controls are
// let go last.
HistoryPanel::~HistoryPanel()
{
    std::erase(LivePanels(), this);
    m_treeController.reset();
    m_controller.reset();
    SetHostedControls({});
}

pellowhost::PanelRef HistoryPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<HistoryPanel>(tabType, std::move(title));
}

// Panels are appended as they are constructed, so the front one is the oldest still alive.
HistoryPanel* HistoryPanel::FindFirst()
{
    return LivePanels().empty() ? nullptr : LivePanels().front();
}

// Handed to the builder's Build as a callback. The list it makes is bare until InitControls looks
// it up by ID and gives it its tree controller; an unknown class name yields null.
nubraui::controls::UI_ViewP HistoryPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"HistoryItemTree")
        return std::make_shared<HistoryItemTree>();
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<UI_PictureButton_Kesto>();
    return nullptr;
}

void HistoryPanel::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls)
{
    m_list = nubraui::ui::GetTypedControlForID<HistoryItemTree>(controls, "historyItemTree");
    m_treeController = std::make_unique<HistoryPanelTreeController>(m_list.get(), this);
    m_list->InitTree(m_treeController.get());
    m_list->SetWidth();
    m_replay = nubraui::ui::GetTypedControlForID<nubraui::controls::UI_TextButton>(controls, "historyBtnReplay");
    m_copy = utils::InitPictureButtonKesto(builder, controls, "historyBtnCopy", "Copy", kestopro::kIconMd);
    m_save = utils::InitPictureButtonKesto(builder, controls, "historyBtnSave", "Save", kestopro::kIconWide);
    // A missing picture button fails the whole build: the throw comes before the tooltips
    // dereference the pointers, and inside BuildControls' try block.
    if (!m_copy)
        nubraui::ui::ThrowInvalidTypeConversion("historyBtnCopy");
    if (!m_save)
        nubraui::ui::ThrowInvalidTypeConversion("historyBtnSave");
    m_copy->SetToolTip(LoadLocalizedText("$$$/IDR_CONTEXT_HISTORY/ID_HISTORYPALETTE_COPY=Copy Steps"));
    m_save->SetToolTip(
        LoadLocalizedText("$$$/IDR_CONTEXT_HISTORY/ID_HISTORYPALETTE_MAKE_COMMAND=Save As Command..."));
    SizeReplayButton();
}

// Must run before LayoutControls, which keeps the width set here: a caption 60 wide gives a button
// 70 wide.
void HistoryPanel::SizeReplayButton()
{
    if (!m_replay)
        return;
    const nubraui::controls::SizeF caption = nubraui::controls::MeasureText(m_replay->GetText(), m_replay->GetFont());
    const RectF frame = m_replay->GetFrame();
    m_replay->SetFrame({frame.x, frame.y, caption.width + kReplayPadding, frame.height});
}

bool HistoryPanel::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    try {
        nubraui::ui::UI_ControlIdMap controls;
        nubraui::ui::UI_NodeBuilder builder(layout, "historypanel");
        m_root = builder.Build(nullptr, controls, &HistoryPanel::InstantiateCustomControl);
        InitControls(builder, controls);
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("historypanel: ") + error.what()));
        // What was set before the failure is dropped, m_root included, so the panel counts as
        // unbuilt and a later BuildControls can try again. The tree controller goes before the
        // list whose pointer it was given.
        m_treeController.reset();
        m_list.reset();
        m_replay.reset();
        m_copy.reset();
        m_save.reset();
        m_root.reset();
        return false;
    }
    SetHostedControls({m_root});
    // No controller exists yet, so this first layout has no marker row to scroll to; the last row
    // is made visible further down instead.
    LayoutControls();
    m_controller = std::make_unique<HistoryPanelController>(this);
    m_list->SetController(m_controller.get());
    m_controller->ConnectControls();
    m_controller->UpdateButtons();
    m_controller->UpdateInspector();
    if (m_list->RowCount() > 0)
        m_list->MakeVisible(static_cast<unsigned>(m_list->RowCount() - 1));
    return true;
}

void HistoryPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    if (m_root)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    // With no resource manager or no layout text nothing is built, and SetDisabled below copes
    // with the null members.
    if (const std::optional<std::string> layout = resources ? resources->GetText("historypanel", "xml") : std::nullopt)
        BuildControls(*layout);
    SetDisabled(ShouldGrayForView());
}

void HistoryPanel::PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu)
{
    std::vector<pellowhost::FlyoutMenu::Item> view;
    const std::vector<HistoryMenuEntry>& entries = HistoryMenuEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const HistoryMenuEntry& entry = entries[i];
        if (entry.inView) {
            view.push_back({entry.id ? LoadLocalizedText(entry.key) : std::u16string(), entry.id, true, false, {}});
            // The submenu is whole once its last item is in.
            if (i + 1 == entries.size() || !entries[i + 1].inView)
                menu.AddSubmenu(LoadLocalizedText("$$$/IDR_CONTEXT_HISTORY/ID_HISTORYPALETTE_VIEW_MENU=View"),
                                std::move(view));
        } else if (!entry.id) {
            menu.AddSeparator();
        } else if (entry.id != kHistoryViewMenu) {
            // The kHistoryViewMenu entry adds nothing of its own, since the branch above adds the
            // submenu with its title after the last view item.
            menu.Add(LoadLocalizedText(entry.key), entry.id);
        }
    }
    if (m_controller)
        m_controller->EnableContextMenuItems(menu);
    menu.AddSeparator();
}

bool HistoryPanel::DoFlyoutMenuCommand(unsigned id)
{
    if (m_controller)
        m_controller->HandleMenuCommands(id);
    return false;
}

void HistoryPanel::SetDisabled(bool disabled)
{
    PellowPanel::SetDisabled(disabled);
    if (m_list) {
        m_list->SetEnabled(!disabled);
        m_list->Redraw();
    }
    // Comes last, because UpdateButtons reads whether the list is enabled.
    if (m_controller)
        m_controller->UpdateButtons();
}

void HistoryPanel::LayoutControls()
{
    const RectF bounds = UI_GetLocalRectF();
    if (!m_root)
        return;
    m_root->SetFrame({0, 0, bounds.width, bounds.height});
    // Bounds of 240 by 200 give a list 172 high and buttons at y 175, with Save at x 214 and Copy
    // at x 190. A panel lower than the bar gives the list height 0, not a negative one.
    const float bar = std::max(0.0f, bounds.height - kButtonBarHeight);
    if (m_list) {
        m_list->SetFrame({0, 0, bounds.width, bar});
        m_list->SetWidth();
        m_list->RedrawMarkedItems();
        // The panel sized anew (first shown, or docked smaller) keeps the
        // marker's row in view.
        if (const int marker = m_controller ? m_controller->GetUndoMarkerItemIndex() : -1; marker >= 0)
            m_list->MakeVisible(static_cast<unsigned>(marker));
    }
    const float y = bar + (kButtonBarHeight - kButtonSize) / 2;
    if (m_replay) {
        const RectF frame = m_replay->GetFrame();
        m_replay->SetFrame({kGap, y, frame.width, kButtonSize});
    }
    float x = bounds.width - kGap;
    // Placed from the right edge inwards, so Save is outermost; a missing button takes no room.
    for (const auto& button : {m_save, m_copy})
        if (button) {
            x -= kButtonSize;
            button->SetFrame({x, y, kButtonSize, kButtonSize});
            x -= 2;
        }
    HostedControlsMoved();
}

void HistoryPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    LayoutControls();
}

void HistoryPanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF rect = UI_GetLocalRectF();
    drawbot.FillRect({rect.x, rect.y, rect.width, rect.height},
                     nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
}

void RegisterHistoryPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(HistoryPanel::kPanelID, &HistoryPanel::Make);
}

void UnregisterHistoryPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(HistoryPanel::kPanelID, nullptr);
}

} // namespace tarvel
