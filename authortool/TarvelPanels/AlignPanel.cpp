/*
 * Shows a panel of align, distribute and match-size buttons with a to-stage checkbox, built from
 * an XML layout, and passes each press to AlignSelection for the active view. The panel creates
 * the controls first and the controller after them, because the controller picks up the control
 * pointers in its constructor. The checkbox mirrors the "AlignToPage" preference, which is written
 * when the user changes the box and read again when a message arrives or a view becomes active.
 */
#include "TarvelPanels/AlignPanel.h"

#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/PanelActiveView.h"
#include "Utility/TraceHost.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/pellow/PanelFactory.h"

namespace kestoauth {

// The position in this table identifies a button everywhere: the panel and the controller index
// their button arrays by it, and ButtonPressed receives it. The three numbers are the horizontal,
// vertical and match codes, of which exactly one is nonzero per row. Both directions share a
// scheme: 1 to 3 align, 4 spaces evenly, 5 to 7 distribute. A new row needs kAlignButtonCount to
// be changed too.
const std::array<AlignButton, kAlignButtonCount> kAlignButtons = {{
    {"LeftButton", "AlignLeft", 1, 0, 0},
    {"HCenterButton", "AlignCenter", 2, 0, 0},
    {"RightButton", "AlignRight", 3, 0, 0},
    {"TopButton", "AlignTop", 0, 1, 0},
    {"VCenterButton", "AlignMiddle", 0, 2, 0},
    {"BottomButton", "AlignBottom", 0, 3, 0},
    {"DTopButton", "DistributeTopEdge", 0, 5, 0},
    {"DVCenterButton", "DistributeVerticalCenter", 0, 6, 0},
    {"DBottomButton", "DistributeBottomEdge", 0, 7, 0},
    {"DLeftButton", "DistributeLeftEdge", 5, 0, 0},
    {"DHCenterButton", "DistributeHorizontalCenter", 6, 0, 0},
    {"DRightButton", "DistributeRightEdge", 7, 0, 0},
    {"WidthButton", "MatchWidth", 0, 0, 1},
    {"HeightButton", "MatchHeight", 0, 0, 2},
    {"WHButton", "MatchHeightAndWidth", 0, 0, 3},
    {"SpaceVButton", "DistributeSpaceVert", 0, 4, 0},
    {"SpaceHButton", "DistributeSpaceHoriz", 4, 0, 0},
}};

namespace {

bool ToStageSetting()
{
    return kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"AlignToPage", 0) != 0;
}

}  // namespace

// ----- The controller

AlignController::AlignController(AlignPanel* panel) : m_panel(panel), m_toStage(ToStageSetting())
{
    for (int i = 0; i < kAlignButtonCount; ++i)
        m_buttons[i] = panel->GetButton(i);
    m_toStageBox = panel->GetToStageBox();
}

AlignController::~AlignController()
{
    // Undoes the registration made in ConnectControls, so that the application does not call a
    // destroyed controller; both places allow for there being no application.
    if (kestopro::Application* app = kestopro::Application::Get())
        app->UnregisterForDocumentViewActivationChangedMessage(*this);
}

void AlignController::ConnectControls()
{
    for (int i = 0; i < kAlignButtonCount; ++i)
        if (m_buttons[i])
            m_buttons[i]->NotifyWhenChanged([this, i](auto*) { ButtonPressed(i); });
    if (m_toStageBox)
        m_toStageBox->NotifyWhenChanged([this](auto*) { ToStageChanged(); });
    orrin::messaging::Listener<const kestopro::messaging::AlignToStageMessage&>::ListenTo(
        kestopro::messaging::GetAlignToStageMessageBroadcaster());
    if (kestopro::Application* app = kestopro::Application::Get())
        app->RegisterForDocumentViewActivationChangedMessage(*this);
    // Sets the enabled state and the checkbox at once, instead of waiting for the first activation
    // message.
    DocumentViewActivationChanged(PanelActiveView());
}

void AlignController::ButtonPressed(int button)
{
    if (button < 0 || button >= kAlignButtonCount)
        return;
    const AlignButton& b = kAlignButtons[button];
    // Button 7, for example, calls AlignObjects with 0, 6, 0 and the cached flag; the preference
    // is not read per press.
    AlignPanel::AlignObjects(b.horizontal, b.vertical, b.match, m_toStage);
}

void AlignController::ToStageChanged()
{
    // Only the value 1 counts as on; any other value, or a missing checkbox, gives off.
    m_toStage = m_toStageBox && m_toStageBox->GetValue() == 1;
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", m_toStage ? 1 : 0);
}

void AlignController::ReadSetting()
{
    m_toStage = ToStageSetting();
    if (m_toStageBox)
        m_toStageBox->SetValue(m_toStage ? 1 : 0);
}

void AlignController::ListenToMessage(const kestopro::messaging::AlignToStageMessage&)
{
    // The message only signals that the setting changed, and its content is not used. Without a
    // checkbox it is ignored, and the flag is then refreshed at the next view activation.
    if (m_panel && m_toStageBox)
        ReadSetting();
}

void AlignController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    DocumentViewActivationChanged(message.GetSketchView());
}

void AlignController::DocumentViewActivationChanged(CSketchView* view)
{
    // With no view the panel is disabled and the flag keeps its old value; the setting is read
    // again once a view is there.
    m_panel->SetDisabled(view == nullptr);
    if (view)
        ReadSetting();
}

// ----- The panel

AlignPanel::AlignPanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
}

AlignPanel::~AlignPanel()
{
    // The controller keeps a raw pointer to this panel, so it goes first, while the panel's
    // members and base still exist.
    m_controller.reset();
}

pellowhost::PanelRef AlignPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<AlignPanel>(tabType, std::move(title));
}

void AlignPanel::AlignObjects(int horizontal, int vertical, int match, bool toStage)
{
    // The view is looked up at the time of the call, so the command goes to whichever view is
    // active then.
    AlignSelection(PanelActiveView(), horizontal, vertical, match, toStage);
}

nubraui::controls::UI_ViewP AlignPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<tarvel::UI_PictureButton_Kesto>();
    return nullptr;
}

void AlignPanel::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls)
{
    for (int i = 0; i < kAlignButtonCount; ++i)
        m_buttons[i] = tarvel::utils::InitPictureButtonKesto(builder, controls, kAlignButtons[i].id,
                                                             kAlignButtons[i].icon, kestopro::kIconMd);
    m_toStageBox = nubraui::ui::GetTypedControlForID<nubraui::controls::UI_Checkbox>(controls, "ToStageControl");
    // Runs before the controller connects its handlers, so setting the initial value does not
    // reach ToStageChanged.
    if (m_toStageBox)
        m_toStageBox->SetValue(ToStageSetting() ? 1 : 0);
}

bool AlignPanel::BuildControls(const std::string& layout)
{
    // A second call keeps the existing controls, which also prevents the handlers from being
    // connected twice.
    if (m_root)
        return true;
    nubraui::ui::UI_ControlIdMap controls;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "alignpanel");
        m_root = builder.Build(nullptr, controls, &AlignPanel::InstantiateCustomControl);
        SetHostedControls({m_root});
        InitControls(builder, controls);
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("alignpanel: ") + error.what()));
        // Drops everything that was built halfway. With m_root empty again, a later call can start
        // afresh instead of returning true at the top.
        m_buttons = {};
        m_toStageBox.reset();
        m_root.reset();
        SetHostedControls({});
        return false;
    }
    HostedControlsMoved();
    m_controller = std::make_unique<AlignController>(this);
    m_controller->ConnectControls();
    return true;
}

void AlignPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    // If BuildControls has already succeeded with another layout, the one from the resources is
    // not loaded. A missing resource leaves the panel without controls or controller.
    if (m_root)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (const std::optional<std::string> layout = resources ? resources->GetText("alignpanel", "xml") : std::nullopt)
        BuildControls(*layout);
}

void AlignPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    HostedControlsMoved();
}

void RegisterAlignPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(AlignPanel::kPanelID, &AlignPanel::Make);
}

}  // namespace kestoauth
