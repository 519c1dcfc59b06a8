/*
 * Builds the tools panel from an XML layout and keeps it in step with the tool manager, the colour
 * manager and the active sketch view. Populate fills in the tool buttons once the manager is laid
 * out; choosing a tool goes through SetActiveToolID, which loads that tool's option buttons and
 * lays the panel out again. Clicks write to the managers, and their messages bring the shown state
 * up to date. Two maps turn ids into buttons, one for the tools and one for the options, and the
 * second is replaced whenever options are loaded. Layout only moves and sizes frames, so it must
 * run again after buttons change or the panel is resized.
 */
#include "Tools/src/panel/ToolsPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "SketchView/SelectionManager.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/ToolManager.h"
#include "Tools/src/panel/ToolOptions.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"
#include "revozodod/Locale.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace kestoauth {

using nubraui::controls::UI_View;
using nubraui::controls::UI_ViewP;
using nubraui::ui::RectF;

const char* const TabType_ToolsPanel = "ToolsPanel";

namespace {

// Returned by LayoutGrid when nothing wrapped. It is larger than a real column count, so the tests
// for fewer than 4 columns fail for a single row.
constexpr int kLayoutAllOnOneRow = 0x7FFF;
constexpr unsigned kBrushPressureProperty = 32834;
constexpr int kBrushToolID = 33503;

// Searches depth first, starting with the view itself; with duplicate ids the first match wins. A
// null view gives null.
UI_View* FindByID(UI_View* view, const std::string& id)
{
    if (!view)
        return nullptr;
    if (view->GetNodeID() == id)
        return view;
    for (const UI_ViewP& child : view->GetChildren())
        if (UI_View* found = FindByID(child.get(), id))
            return found;
    return nullptr;
}

// The pointer returned owns nothing. Members filled from it are cleared together with m_panelRoot
// when building fails.
template <class T> T* Required(const nubraui::ui::UI_ControlIdMap& ids, const std::string& id)
{
    return nubraui::ui::GetTypedControlForID<T>(ids, id).get();
}

tarvel::UI_PictureButton_Kesto* InitPictureButton(const nubraui::ui::UI_ControlIdMap& ids, const std::string& id,
                                                  const std::string& icon, kestopro::IconSize size)
{
    auto* button = Required<tarvel::UI_PictureButton_Kesto>(ids, id);
    button->SetPictureButtonImage(icon, size);
    return button;
}

bool IsDivider(const UI_View* view)
{
    return dynamic_cast<const nubraui::controls::UI_Divider*>(view) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

ToolsPanel::ToolsPanel(pellowhost::ITabType type, std::u16string name) : PellowPanel(type, std::move(name), true)
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    orrin::messaging::Listener<const ActiveToolChangedMessage&>::ListenTo(manager->GetActiveToolBroadcaster());
    orrin::messaging::Listener<const ToolsReloadedMessage&>::ListenTo(manager->GetReloadBroadcaster());
    orrin::messaging::Listener<const ToolPropertyChangedMessage&>::ListenTo(manager->GetPropertyBroadcaster());
    orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(theColorManager.m_fillChangedBroadcaster);
    orrin::messaging::Listener<const StrokeColorChangedMessage&>::ListenTo(theColorManager.m_strokeColorChangedBroadcaster);
    // Without a selection manager the panel works on, but option buttons are not refreshed on
    // selection changes.
    if (tarvel::SelectionManager* selection = tarvel::SelectionManager::GetInstance())
        orrin::messaging::Listener<const tarvel::SelectionOrFocusChangedMessage&>::ListenTo(
            selection->GetSelectionOrFocusBroadcaster());
    kestopro::Application* app = kestopro::Application::Get();
    if (app)
        app->RegisterForDocumentViewActivationChangedMessage(*this);
    orrin::messaging::Listener<const kestopro::messaging::SnapToObjectsMessage&>::ListenTo(
        kestopro::messaging::GetSnapToObjectsMessageBroadcaster());
    SetEnabledForView(app && app->GetActiveSketchView());
}

ToolsPanel::~ToolsPanel()
{
    // The application may already be gone, or may never have taken the registration, so both are
    // checked before leaving it.
    if (kestopro::Application* app = kestopro::Application::Get())
        if (app->IsRegisteredForDocumentViewActivationChangedMessage(*this))
            app->UnregisterForDocumentViewActivationChangedMessage(*this);
    // The root view is shared and may outlive the panel, so its link back has to be cut here;
    // UI_GetHostOriginOnScreen tests for that.
    if (m_panelRoot)
        m_panelRoot->ForgetPanel();
}

std::shared_ptr<ToolsPanel> ToolsPanel::Make()
{
    return std::make_shared<ToolsPanel>(
        kTabType, revozodod::config::Localizer::Get().GetLocalizedString("$$$/IDS_TOOLS_PANEL_TITLE=Tools"));
}

void ToolsPanel::SetEnabledForView(bool hasView)
{
    SetDisabled(!hasView);
    // The constructor gets here before a root exists. BuildControls later passes the stored state
    // on to the new root.
    if (m_panelRoot)
        m_panelRoot->SetEnabled(hasView);
    UI_Invalidate();
}

void ToolsPanel::CreateControlsContainer()
{
    CreateControlsFrom(kestopro::GetAppResourceManager());
}

void ToolsPanel::CreateControlsFrom(const kestopro::ResourceManager* resources)
{
    PellowPanel::CreateControlsContainer();
    // The panel then stays without controls. The layout, drawing and input methods test
    // m_panelRoot for this case.
    if (!resources)
        return;
    std::vector<std::uint8_t> bytes;
    resources->GetBinary("toolspanel", "xml", bytes);
    BuildControls(std::string(bytes.begin(), bytes.end()));
}

// The names must match the class names used in the layout text. Null means that the class is not
// one made here.
UI_ViewP ToolsPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"KestoColorSwatchButton")
        return std::make_shared<tarvel::KestoColorSwatchButton>(tarvel::KestoColorSwatchButton::kSwatchAllowNone);
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<tarvel::UI_PictureButton_Kesto>();
    if (className == u"ToolsPanelRoot")
        return std::make_shared<ToolsPanelRootView>();
    return nullptr;
}

void ToolsPanel::BuildControls(const std::string& layout, const std::string& sourceName)
{
    nubraui::ui::UI_NodeBuilder builder(layout, sourceName);
    nubraui::ui::UI_ControlIdMap ids;
    builder.Build(nullptr, ids, &ToolsPanel::InstantiateCustomControl);
    // InitControls fills the members one by one and may throw part way. Clearing them all keeps
    // none pointing into a view tree that is about to go, and the error still reaches the caller.
    try {
        InitControls(builder, ids);
    } catch (...) {
        m_panelRoot.reset();
        m_toolsContainer = m_strokeColorSubview = m_fillColorSubview = m_colorOptionsSubview = nullptr;
        m_colorContainer = m_toolOptionsContainer = nullptr;
        m_noneColorButton = m_defaultColorsButton = m_swapColorsButton = nullptr;
        m_strokeColorButton = m_fillColorButton = nullptr;
        throw;
    }
    m_panelRoot->SetPanel(this);
    const RectF local = UI_GetLocalRectF();
    m_panelRoot->SetFrame({0, 0, local.width, local.height});
    // Catches up with a disabled state set before the root existed.
    m_panelRoot->SetEnabled(!IsDisabled());

    // Only this button may be absent from the layout; the others are required by InitControls.
    if (m_noneColorButton)
        m_noneColorButton->NotifyWhenChanged([this](auto* m) { NoneColorButtonChanged(m); });
    m_defaultColorsButton->NotifyWhenChanged([this](auto* m) { DefaultColorButtonChanged(m); });
    m_swapColorsButton->NotifyWhenChanged([this](auto* m) { SwapColorButtonChanged(m); });
    m_strokeColorButton->NotifyWhenChanged([this](auto* m) { StrokeColorChanged(m); });
    // Two notices per swatch: the one above for a finished change, this one for changes while a
    // colour is still being picked.
    m_strokeColorButton->InstallNotifyLiveColorChangedFunction(
        std::make_shared<std::function<void()>>([this] { LiveStrokeColorControlChanged(); }));
    m_fillColorButton->NotifyWhenChanged([this](auto* m) { FillColorChanged(m); });
    m_fillColorButton->InstallNotifyLiveColorChangedFunction(
        std::make_shared<std::function<void()>>([this] { LiveFillColorControlChanged(); }));
}

void ToolsPanel::InitControls(nubraui::ui::UI_NodeBuilder&, nubraui::ui::UI_ControlIdMap& ids)
{
    using nubraui::controls::UI_LayoutSubView;
    InitPictureButton(ids, "StrokeColorLabel", "Edit", kestopro::kIconSm);
    InitPictureButton(ids, "FillColorLabel", "Fill", kestopro::kIconSm);
    // Reset first, so that a layout without the button leaves null and not a pointer from an
    // earlier build.
    m_noneColorButton = nullptr;
    if (nubraui::ui::GetNodeForID(ids, "ColorNoneButton"))
        m_noneColorButton = InitPictureButton(ids, "ColorNoneButton", "NoColor", kestopro::kIconXs);
    m_defaultColorsButton = InitPictureButton(ids, "DefaultColorsButton", "FillStrokeDefault", kestopro::kIconXs);
    m_swapColorsButton = InitPictureButton(ids, "SwapColorsButton", "ColorsSwap", kestopro::kIconXs);
    m_strokeColorButton = Required<tarvel::KestoColorSwatchButton>(ids, "StrokeColorButton");
    m_fillColorButton = Required<tarvel::KestoColorSwatchButton>(ids, "FillColorButton");
    m_strokeColorSubview = Required<UI_LayoutSubView>(ids, "StrokeColorSubview");
    m_fillColorSubview = Required<UI_LayoutSubView>(ids, "FillColorSubview");
    m_colorOptionsSubview = Required<UI_LayoutSubView>(ids, "ColorOptionsSubview");
    m_toolsContainer = Required<UI_LayoutSubView>(ids, "ToolsContainer");
    m_colorContainer = Required<UI_LayoutSubView>(ids, "ColorContainer");
    m_toolOptionsContainer = Required<UI_LayoutSubView>(ids, "ToolOptionsContainer");
    // Unlike the raw pointers above, this one shares ownership.
    m_panelRoot = nubraui::ui::GetTypedControlForID<ToolsPanelRootView>(ids, "ToolPanelRoot");
    // False shows the colour manager's state as it is, without asking the active tool whether
    // "none" is valid.
    ShowFill(false);
    ShowStroke(false);
}

void ToolsPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    Populate();
    kestopro::Application* app = kestopro::Application::Get();
    SetEnabledForView(app && app->GetActiveSketchView());
}

void ToolsPanel::Populate()
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    // When the manager is not laid out yet, the panel stays empty until a ToolsReloadedMessage
    // calls this again.
    if (!manager || !manager->IsLaidOut())
        return;
    // The order matters: layout needs the buttons, and UpdateActiveTool looks them up in the map
    // made by PopulateTools.
    PopulateTools();
    RelayoutControls(UI_GetLocalRectF());
    UpdateActiveTool();
}

// ---------------------------------------------------------------------------
// Tool buttons

void ToolsPanel::PopulateTools()
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    if (!manager || !m_toolsContainer)
        return;
    while (!m_toolsContainer->GetChildren().empty())
        m_toolsContainer->RemoveChild(m_toolsContainer->GetChildren().back().get());
    m_activeButtonIndex = -1;
    // A new map, since the old one refers to the buttons just removed.
    m_toolMap = std::make_unique<ToolMap>();
    const int count = manager->GetSlotCount();
    for (int i = 0; i < count; ++i) {
        CToolButtonDescriptor* slot = manager->GetToolDescriptor(i);
        if (!slot)
            continue;
        // A slot becomes a button only if its first entry has a command id. Otherwise it leaves a
        // divider if marked as a separator, or nothing.
        if (slot->GetEntryCount() > 0 && slot->GetEntry(0)->commandID != 0) {
            // The button is numbered by its slot, so numbers may have gaps: tool, separator, tool
            // gives buttons 0 and 2. The first entry comes with the button and the rest follow as
            // sub tools, in entry order.
            auto button = std::make_shared<ToolPictureButton>(i, std::make_shared<Tool>(*slot, 0));
            for (int k = 1; k < slot->GetEntryCount(); ++k)
                button->AddSubTool(std::make_shared<Tool>(*slot, k));
            m_toolMap->AddButtonToToolTab(*this, button);
        } else if (slot->isSeparator) {
            AddSeparator();
        }
    }
}

void ToolsPanel::AddItem(const std::shared_ptr<nubraui::controls::UI_InteractiveControlView>& button)
{
    if (!button || !m_toolsContainer)
        return;
    // Only the size counts here; LayoutGrid sets the position.
    button->SetFrame({0, 0, m_buttonWidth, m_buttonHeight});
    button->SetVisible(true);
    m_toolsContainer->AppendChild(button);
}

void ToolsPanel::AddSeparator()
{
    if (!m_toolsContainer)
        return;
    auto divider = std::make_shared<nubraui::controls::UI_Divider>();
    // A provisional size: AdjustSeparatorSizes replaces it on each layout.
    divider->SetFrame({0, 0, 32, 2});
    m_toolsContainer->AppendChild(divider);
}

// The index counts children of the container, dividers included, so the position of a divider
// gives null, as does one out of range.
ToolPictureButtonP ToolsPanel::GetToolPictureButton(int index) const
{
    if (!m_toolsContainer || index < 0 || index >= static_cast<int>(m_toolsContainer->GetChildren().size()))
        return nullptr;
    return std::dynamic_pointer_cast<ToolPictureButton>(m_toolsContainer->GetChildren()[static_cast<std::size_t>(index)]);
}

// Serves both kinds of button. An id found in m_toolMap switches the tool; any other id is taken
// as an option entry and becomes a property value of the selected tool.
void ToolsPanel::SetActiveToolID(int id)
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    if (m_toolMap && m_toolMap->ToolIDExists(id)) {
        if (id == m_currentToolID)
            return;
        // Stored before the tool is activated, so that a nested call with the same id, made during
        // activation, stops at the test above.
        m_currentToolID = id;
        manager->ActivateTool(id);
        LoadToolOptions(id);
        RelayoutControls(UI_GetLocalRectF());
        UI_Invalidate();
        // Has to follow LoadToolOptions, which clears it. While it is null, property messages are
        // ignored, so a half-built option row is not updated by them.
        m_shownTool = manager->GetSelectedTool();
        return;
    }
    TOOL* tool = manager ? manager->GetSelectedTool() : nullptr;
    if (!tool)
        return;
    // An option id means nothing before options have been loaded once.
    if (!m_optionMap)
        ToolMap::ThrowInvalidAccessError();
    // The option button's id is also the number of the property it sets, and the entry's index is
    // the value: the entry with index 2 writes 2.
    const int buttonID = m_optionMap->GetToolButtonIDFromToolID(id);
    int value = m_optionMap->GetToolIndexFromToolID(id);
    // Index 0 cannot tell on from off, so the button's own state decides: a toggle that is down
    // writes 1, one that is up writes 0.
    if (value == 0) {
        const ToolPictureButtonP button = m_optionMap->GetToolButtonFromToolID(id);
        value = button && button->IsDown() ? 1 : 0;
    }
    tool->SetToolProperty(static_cast<unsigned>(buttonID), value);
}

void ToolsPanel::UpdateActiveTool()
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    if (!manager)
        return;
    int id = 0, index = 0;
    manager->GetActiveToolIDandIndex(id, index);
    // An id of 0, or one without a button here, leaves the shown state unchanged.
    if (id == 0 || !m_toolMap || !m_toolMap->ToolIDExists(id))
        return;
    const ToolPictureButtonP button = m_toolMap->GetToolButtonFromToolID(id);
    if (!button)
        return;
    // A button with a single tool has no entry to pick; for a group, the index brings the active
    // tool to the front.
    if (button->GetSubToolSize() < 2)
        button->ActivateButton();
    else
        button->ActivateButton(index);
    UI_Invalidate();
}

void ToolsPanel::DoubleClickTool(int toolID)
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    if (!manager)
        return;
    int slot = -1, entry = -1;
    // Looks the tool up in the manager and not in the button map, because the click must reach the
    // tool object itself. An unknown id, or an entry without a tool, does nothing.
    if (!manager->FindToolByID(toolID, &slot, &entry))
        return;
    CToolButtonDescriptor* descriptor = manager->GetToolDescriptor(slot);
    if (!descriptor)
        return;
    if (SingleToolDescriptor* e = descriptor->GetEntry(entry))
        if (e->tool)
            e->tool->OnToolDblClk();
}

// ---------------------------------------------------------------------------
// Option buttons

void ToolsPanel::LoadToolOptions(int toolID)
{
    // Cleared first so that property messages arriving during the rebuild are ignored. Callers
    // must set it again afterwards, or the new buttons will not follow the tool.
    m_shownTool = nullptr;
    if (m_toolOptionsContainer)
        while (!m_toolOptionsContainer->GetChildren().empty())
            m_toolOptionsContainer->RemoveChild(m_toolOptionsContainer->GetChildren().back().get());
    // Replaced even when the tool has no options, so that ids of the previous tool are no longer
    // found.
    m_optionMap = std::make_unique<ToolMap>();
    ToolDescriptorList list;
    GetToolOptionDescriptorList(toolID, list);
    for (const auto& descriptor : list) {
        if (descriptor->GetEntryCount() == 0 || descriptor->GetEntry(0)->commandID == 0)
            continue;
        auto button = std::make_shared<ToolOptionButton>(descriptor->buttonID, std::make_shared<Tool>(*descriptor, 0));
        button->SetToolTip(descriptor->GetButtonToolTip());
        // Only toggles stay down. UpdateToolOptionButtonState relies on this flag to tell which
        // single buttons show an on or off state.
        button->SetSpringLoaded(descriptor->buttonKind != kOptionToggle);
        button->SetRepeatClicks(descriptor->repeatClicks);
        for (int k = 1; k < descriptor->GetEntryCount(); ++k)
            button->AddSubTool(std::make_shared<Tool>(*descriptor, k));
        AddToolOption(button);
        // Must come after the entries are added: their number decides whether the property is read
        // as an index or as on and off.
        UpdateToolOptionButtonState(button);
    }
}

void ToolsPanel::AddToolOption(const ToolOptionButtonP& button)
{
    if (!button || !m_toolOptionsContainer)
        return;
    button->SetFrame({0, 0, m_buttonWidth, m_buttonHeight});
    button->SetVisible(true);
    m_toolOptionsContainer->AppendChild(button);
    // Needs the map that LoadToolOptions creates before it calls this.
    m_optionMap->AddToMaps(*this, button, m_toolOptionsContainer);
}

void ToolsPanel::UpdateToolOptionButtonState(const ToolPictureButtonP& button)
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    TOOL* tool = manager ? manager->GetSelectedTool() : nullptr;
    if (!tool || !button)
        return;
    const unsigned property = static_cast<unsigned>(button->GetID());
    if (button->GetSubToolSize() >= 2) {
        const int value = tool->GetToolProperty(property);
        // Values outside the entries are ignored, so a group of four accepts 0 to 3. The current
        // entry is not activated again.
        if (value >= 0 && value < button->GetSubToolSize() && value != button->GetSelectedToolIndex())
            button->ActivateButton(value);
    } else if (!button->IsSpringLoaded()) {
        // Any value other than 0 shows as down. Spring-loaded buttons skip this and get only their
        // enabled state.
        button->SetDown(tool->GetToolProperty(property) != 0);
    }
    button->SetEnabled(tool->GetToolPropertyEnabled(property));
    UI_Invalidate();
}

void ToolsPanel::UpdateToolOptionButtonState(int buttonID)
{
    // Ids that are not among the options now shown are ignored, so the message handlers can pass
    // fixed ids without checking which tool is active.
    if (buttonID == 0 || !m_optionMap || !m_optionMap->ToolButtonIDExists(buttonID))
        return;
    UpdateToolOptionButtonState(m_optionMap->GetToolButtonFromToolButtonID(buttonID));
}

// ---------------------------------------------------------------------------
// Layout

void ToolsPanel::AdjustSeparatorSizes(UI_View* container, float width, float height, float insetX, float insetY)
{
    if (!container)
        return;
    for (const UI_ViewP& child : container->GetChildren()) {
        if (!IsDivider(child.get()))
            continue;
        RectF frame = child->GetFrame();
        // The insets apply on both sides: width 34 with inset 2 gives a bar 30 wide. The position
        // is left alone, so this has to run before LayoutGrid.
        frame.width = width - 2 * insetX;
        frame.height = height - 2 * insetY;
        child->SetFrame(frame);
    }
}

// Places children from left to right, wraps at the width of the bounds and shrinks the container
// to its content. With bounds 70 wide, margins and gaps of 2 and buttons 30 wide, buttons land at
// x 2 and 34; a third would need 98 and wraps. Five buttons then give rows of 2, 2 and 1, a
// container 66 wide and the result 2.
int ToolsPanel::LayoutGrid(UI_View* container, const RectF& bounds, float marginX, float marginY, float gapX,
                           float gapY, bool centre)
{
    if (!container)
        return 0;
    float x = marginX, y = marginY, rowHeight = 0, right = 0;
    int rowCount = 0, largestRow = 0;
    bool wrapped = false, singleColumn = true;
    for (const UI_ViewP& child : container->GetChildren()) {
        if (!child)
            continue;
        RectF frame = child->GetFrame();
        // A child too wide for the bounds still gets a place at the left margin. If it is the
        // first one, y does not move as the row has no height yet, but the grid counts as wrapped.
        if (x + frame.width + marginX > bounds.width) {
            if (rowHeight > 0)
                y += rowHeight + gapY;
            rowHeight = 0;
            rowCount = 0;
            wrapped = true;
            x = marginX;
        }
        frame.x = x;
        frame.y = y;
        child->SetFrame(frame);
        if (x != marginX)
            singleColumn = false;
        largestRow = std::max(largestRow, ++rowCount);
        rowHeight = std::max(rowHeight, frame.height);
        // Dividers are left out of the width: they can be as wide as the panel and would stretch
        // the container to match.
        if (x + frame.width > right && !IsDivider(child.get()))
            right = x + frame.width;
        x += frame.width + gapX;
    }
    // Takes the origin of the bounds for now; a later pass over the parent moves the container
    // into place.
    container->SetFrame({bounds.x, bounds.y, right + marginX, y + rowHeight + marginY});
    if (centre && singleColumn) {
        const float width = container->GetFrame().width;
        for (const UI_ViewP& child : container->GetChildren()) {
            if (!child)
                continue;
            RectF frame = child->GetFrame();
            const float cx = (width - frame.width) * 0.5f + bounds.x;
            // Moves a child only to the right, never left of the margin. In a container 34 wide, a
            // child 20 wide goes to 7, while one 30 wide stays at 2.
            if (cx > marginX) {
                frame.x = cx;
                child->SetFrame(frame);
            }
        }
    }
    return wrapped ? largestRow : kLayoutAllOnOneRow;
}

void ToolsPanel::RelayoutControls(const RectF& bounds)
{
    if (!m_panelRoot)
        return;
    UI_View* root = m_panelRoot.get();
    // Starts with horizontal dividers. At the bounds' width less 4, with a margin of 2 on each
    // side, a divider just fits a row of its own, so each group of tools begins on a new row.
    AdjustSeparatorSizes(m_toolsContainer, bounds.width, 2, 2, 0);
    AdjustSeparatorSizes(root, bounds.width, 2, 2, 0);
    const int columns = LayoutGrid(m_toolsContainer, bounds, 2, 0, 2, 2, true);
    int result = columns;
    // More than 34 left beside the tools means the groups need not be stacked. The dividers become
    // upright bars, 2 by 26, and everything flows again. The first count stays in columns, as the
    // centring below goes by it, while result tells whether all now fit on one row.
    if (m_toolsContainer && bounds.width - m_toolsContainer->GetFrame().width > 34) {
        AdjustSeparatorSizes(m_toolsContainer, 2, 26, 0, 0);
        result = LayoutGrid(m_toolsContainer, bounds, 2, 0, 2, 2, columns < 4);
    }
    // One row means a horizontal strip: the root's dividers stand upright too, and the colour
    // parts get top and bottom margins of 3 and 5 in place of 0.
    if (result == kLayoutAllOnOneRow) {
        AdjustSeparatorSizes(root, 2, 26, 0, 0);
        LayoutGrid(m_strokeColorSubview, bounds, 2, 3, 2, 2, true);
        LayoutGrid(m_fillColorSubview, bounds, 2, 3, 2, 2, true);
        LayoutGrid(m_colorOptionsSubview, bounds, 2, 5, 0, 2, true);
    } else {
        // In a narrow panel the dividers follow the width of the tool buttons, not of the panel.
        if (columns < 4) {
            if (m_toolsContainer)
                AdjustSeparatorSizes(m_toolsContainer, m_toolsContainer->GetFrame().width, 2, 2, 0);
            AdjustSeparatorSizes(root, m_toolsContainer ? m_toolsContainer->GetFrame().width : bounds.width, 2, 2,
                                 0);
        }
        LayoutGrid(m_strokeColorSubview, bounds, 2, 0, 2, 2, true);
        LayoutGrid(m_fillColorSubview, bounds, 2, 0, 2, 2, true);
        LayoutGrid(m_colorOptionsSubview, bounds, 2, 0, 0, 2, true);
    }
    const bool centre = columns < 4;
    // Outer containers are placed after the inner ones and the root last, because LayoutGrid reads
    // the sizes that the earlier passes gave the children.
    LayoutGrid(m_colorContainer, bounds, 2, 0, 2, 8, centre);
    LayoutGrid(m_toolOptionsContainer, bounds, 2, 0, 2, 2, centre);
    LayoutGrid(root, bounds, 2, 3, 5, 5, centre);
    if (columns <= 3) {
        RectF frame = root->GetFrame();
        // Rounded down so that the root starts on a whole unit: bounds 45 wide and a root of 34
        // leave 5.5, so x is 5.
        frame.x = std::floor((bounds.width - frame.width) * 0.5f + bounds.x);
        root->SetFrame(frame);
    }
    UI_Invalidate();
}

void ToolsPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    RelayoutControls(UI_GetLocalRectF());
}

void ToolsPanel::DoGetSnapSizes(std::vector<nubraui::ui::PointF>& sizes) const
{
    const RectF local = UI_GetLocalRectF();
    const int width = static_cast<int>(local.width);
    const int height = static_cast<int>(local.height);
    // A wide panel snaps to a horizontal strip, others to a vertical one. Equal sides count as
    // vertical, and the comparison uses sizes cut to whole numbers.
    if (width > height)
        sizes.push_back({700, 34});
    else
        sizes.push_back({34, 700});
}

RectF ToolsPanel::GetRootFrameInPanel() const
{
    return m_panelRoot ? m_panelRoot->GetFrame() : RectF{};
}

bool ToolsPanelRootView::UI_GetHostOriginOnScreen(nubraui::ui::PointF& origin) const
{
    if (!m_panel)
        return false;
    origin = m_panel->LocalToGlobal({0, 0});
    return true;
}

nubraui::ui::PointF ToolsPanel::LocalToGlobal(nubraui::ui::PointF local) const
{
    // Turns the opposite conversion around: if the global origin lies at local (-100, -40), then
    // local (5, 5) is global (105, 45). This holds as long as the two spaces differ by an offset
    // only.
    const nubraui::ui::PointF originLocal = UI_GlobalToLocal({0, 0});
    return {local.x - originLocal.x, local.y - originLocal.y};
}

UI_View* ToolsPanel::FindControl(const std::string& id) const
{
    return FindByID(m_panelRoot.get(), id);
}

// ---------------------------------------------------------------------------
// Colours

void ToolsPanel::ShowFill(bool askTool)
{
    if (!m_fillColorButton)
        return;
    TarvelColorDef colour({1, 1, 1, 1}, true);
    // True means no fill. The colour starts as white and is what the swatch shows if the call
    // leaves it unchanged.
    bool none = theColorManager.GetFillColor(&colour);
    if (askTool && none)
        if (TOOL* tool = CKestoToolManager::GetInstance()->GetActiveTool())
            if (!tool->IsNoneValidFillColor())
                none = false;
    m_fillColorButton->mNoColor = none;
    // With "none" the swatch keeps its earlier colour and only the flag changes.
    if (!none)
        m_fillColorButton->SetColor(colour);
    m_fillColorButton->Redraw();
    UI_Invalidate();
}

void ToolsPanel::ShowStroke(bool askTool)
{
    if (!m_strokeColorButton)
        return;
    // Same steps as ShowFill, but starting from black.
    TarvelColorDef colour({0, 0, 0, 1}, true);
    bool none = theColorManager.GetStrokeColor(&colour);
    if (askTool && none)
        if (TOOL* tool = CKestoToolManager::GetInstance()->GetActiveTool())
            if (!tool->IsNoneValidStrokeColor())
                none = false;
    m_strokeColorButton->mNoColor = none;
    if (!none)
        m_strokeColorButton->SetColor(colour);
    m_strokeColorButton->Redraw();
    UI_Invalidate();
}

void ToolsPanel::StrokeColorChanged(nubraui::controls::UI_ControlChangedMessage*)
{
    if (!m_strokeColorButton)
        return;
    theColorManager.SetStrokeColor(m_strokeColorButton->mNoneSelected, m_strokeColorButton->GetColorDef(), false);
    theColorManager.SetStrokeFocus();
}

void ToolsPanel::FillColorChanged(nubraui::controls::UI_ControlChangedMessage*)
{
    if (!m_fillColorButton)
        return;
    theColorManager.SetFillColor(m_fillColorButton->mNoneSelected, m_fillColorButton->GetColorDef(), false);
    theColorManager.SetFillFocus();
}

void ToolsPanel::LiveStrokeColorControlChanged()
{
    if (!m_strokeColorButton)
        return;
    // Raised only around the call, so that code reached from it can tell a change in progress from
    // a finished one. It must be lowered again, or later finished changes would pass as live.
    theColorManager.m_liveColorChange = (true);
    StrokeColorChanged(nullptr);
    theColorManager.m_liveColorChange = (false);
}

void ToolsPanel::LiveFillColorControlChanged()
{
    if (!m_fillColorButton)
        return;
    theColorManager.m_liveColorChange = (true);
    FillColorChanged(nullptr);
    theColorManager.m_liveColorChange = (false);
}

void ToolsPanel::NoneColorButtonChanged(nubraui::controls::UI_ControlChangedMessage*)
{
    // Without the button this is false, so "none" is switched off for the target. Fill is asked
    // first, and with neither as target nothing happens.
    const bool down = m_noneColorButton && m_noneColorButton->IsDown();
    if (theColorManager.TargetIsFill())
        theColorManager.SetNoneFill(down);
    else if (theColorManager.TargetIsStroke())
        theColorManager.SetNoneStroke(down);
}

void ToolsPanel::DefaultColorButtonChanged(nubraui::controls::UI_ControlChangedMessage*)
{
    theColorManager.BlackWhiteStrokeFill();
}

void ToolsPanel::SwapColorButtonChanged(nubraui::controls::UI_ControlChangedMessage*)
{
    theColorManager.SwapStrokeAndFill();
}

// ---------------------------------------------------------------------------
// Messages

void ToolsPanel::ListenToMessage(const ActiveToolChangedMessage&)
{
    UpdateActiveTool();
}

void ToolsPanel::ListenToMessage(const ToolsReloadedMessage&)
{
    Populate();
}

void ToolsPanel::ListenToMessage(const ToolPropertyChangedMessage& message)
{
    // Only the tool whose options are on show matters; changes to other tools are picked up when
    // their options are loaded.
    if (!m_shownTool || message.tool != m_shownTool)
        return;
    // This property rebuilds the whole option row and lays it out again, where others refresh a
    // single button.
    if (message.property == kBrushPressureProperty) {
        TOOL* brush = m_shownTool;
        LoadToolOptions(kBrushToolID);
        RelayoutControls(UI_GetLocalRectF());
        UI_Invalidate();
        // The reload cleared the shown tool: record the brush again so that
        // its later changes still reach its buttons.
        m_shownTool = brush;
        return;
    }
    // Works because option buttons carry the property number as their id.
    UpdateToolOptionButtonState(static_cast<int>(message.property));
}

void ToolsPanel::ListenToMessage(const FillChangedMessage&)
{
    ShowFill(true);
}

void ToolsPanel::ListenToMessage(const StrokeColorChangedMessage&)
{
    ShowStroke(true);
}

void ToolsPanel::ListenToMessage(const tarvel::SelectionOrFocusChangedMessage&)
{
    CKestoToolManager* manager = CKestoToolManager::GetInstance();
    // A new selection can change what these options show or allow, so their value and enabled
    // state are read again from the tool.
    if (manager->TheFreeXformToolIsActive(true)) {
        for (int id : {647, 646, 637, 638})
            UpdateToolOptionButtonState(id);
    } else if (manager->TheGestureIsActive(true)) {
        for (int id : {649, 651})
            UpdateToolOptionButtonState(id);
    }
}

void ToolsPanel::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    // A drawing document made active may still announce its own view before
    // its stage tab is the active stage view: the application's answer counts
    // too.
    kestopro::Application* app = kestopro::Application::Get();
    SetEnabledForView(message.GetSketchView() ||
                      (message.GetView() && app && app->GetActiveSketchView()));
}

void ToolsPanel::ListenToMessage(const kestopro::messaging::SnapToObjectsMessage&)
{
    // Has no effect unless the options on show include this button.
    UpdateToolOptionButtonState(650);
}

// ---------------------------------------------------------------------------
// Input and drawing

bool ToolsPanel::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& event)
{
    // Keys the panel does not use go on to the active sketch view, so they still work there while
    // the panel has the focus. Without such a view the key stays unhandled.
    if (PellowPanel::UI_DoKeyboardEvent(node, event))
        return true;
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    if (auto* stage = dynamic_cast<nubraui::ui::UI_SubView*>(view))
        return stage->UI_DoKeyboardEvent(node, event);
    return false;
}

std::u16string ToolsPanel::UI_GetToolTipAt(nubraui::ui::PointF point) const
{
    if (!m_panelRoot)
        return {};
    const nubraui::controls::UI_View* view = m_panelRoot.get();
    nubraui::ui::PointF local{point.x - view->GetFrame().x, point.y - view->GetFrame().y};
    // Goes down one child at a time, with the point made relative to each. With the root at (5,
    // 3), panel point (40, 50) becomes (35, 47); inside a child at (2, 20) it is (33, 27). The
    // first tool button met ends the search.
    while (const nubraui::controls::UI_View* child = view->ChildAt(local)) {
        if (const auto* button = dynamic_cast<const ToolPictureButton*>(child))
            return button->GetToolTip();
        local = {local.x - child->GetFrame().x, local.y - child->GetFrame().y};
        view = child;
    }
    return {};
}

bool ToolsPanel::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event)
{
    // The base class sees the event first, with its position unchanged, but its answer does not
    // count.
    PellowPanel::UI_DoMouseEvent(node, event);
    if (!m_panelRoot || IsDisabled())
        return false;
    const RectF root = m_panelRoot->GetFrame();
    // The root expects positions relative to itself: with the root at x 5, a click at 40 is passed
    // on as 35. The offset must match the one in UI_Draw, or clicks would miss the buttons as
    // drawn.
    nubraui::ui::MouseEvent moved(event.GetAction(), event.GetButton(), event.GetClickCount(),
                                  {event.GetPosition().x - root.x, event.GetPosition().y - root.y},
                                  event.GetModifiers(), event.GetPlatformEvent());
    const bool handled = m_panelRoot->UI_DoMouseEvent(m_panelRoot.get(), moved);
    UI_Invalidate();
    return handled;
}

bool ToolsPanel::UI_DoTimerNotify(int timer)
{
    if (nubraui::ui::InputCapture* capture = nubraui::ui::UI_NodeManager::Get(true)->GetInputCapture()) {
        // A running delay capture gets its own timer first. Other timer ids fall through to the
        // buttons.
        if (auto* delay = dynamic_cast<PopupToolDelayCapture*>(capture); delay && delay->GetTimerID() == timer) {
            nubraui::ui::UI_NodeManager::Get(true)->NotifyTimer(timer);
            UI_Invalidate();
            return true;
        }
    }
    // Tool buttons are asked before option buttons, and the first one to accept the timer ends the
    // search.
    if (m_toolsContainer)
        for (const UI_ViewP& child : m_toolsContainer->GetChildren())
            if (auto* button = dynamic_cast<ToolPictureButton*>(child.get()); button && button->UI_DoTimerNotify(timer))
                return true;
    if (m_toolOptionsContainer)
        for (const UI_ViewP& child : m_toolOptionsContainer->GetChildren())
            if (auto* button = dynamic_cast<ToolPictureButton*>(child.get()); button && button->UI_DoTimerNotify(timer))
                return true;
    return false;
}

void ToolsPanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    PellowPanel::UI_Draw(drawbot);
    if (!m_panelRoot)
        return;
    const RectF root = m_panelRoot->GetFrame();
    // Saved and restored so that the shift to the root's position does not affect what is drawn
    // after the panel.
    drawbot.SaveState();
    drawbot.Translate(root.x, root.y);
    m_panelRoot->UI_Draw(drawbot);
    drawbot.RestoreState();
}

} // namespace kestoauth
