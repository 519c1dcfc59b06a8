/*
 * Keeps a tree of installed components in step with the target of the active document. Control
 * runs from FinishCreate through BuildControls and InitControls, which finds the tree and makes
 * the controller; the controller does the first forced fill and then answers messages with
 * unforced ones. PopulatePanel compares the target with the last one it filled for and rebuilds
 * the rows from the component manager. Which categories are open travels through the preferences:
 * SaveCategoryState has to run before the rows go, and PopulatePanel reads the result back. The
 * rows point to items of the manager's libraries, so they must be removed before the manager is
 * terminated.
 */
#include "TarvelPanels/ComponentPanel.h"

#include <algorithm>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Components/manager/ComponentManager.h"
#include "Components/manager/ComponentVersionReq.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/SwfPage.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/ComponentList.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include "ui/pellow/PanelFactory.h"

namespace kestoauth {

// One flag serves all panels, so a PopulatePanel call that arrives during a fill returns at once,
// whichever panel it is for.
bool componentPopulatingPanel = false;

using nubraui::controls::UI_MultiColumnTreeRow;

namespace {

constexpr const char16_t* kCategorySection = u"ComponentsPanelCategories";
// Without a document the list shows what suits this target.
constexpr int kDefaultPlayerVersion = 10;
constexpr int kDefaultScriptVersion = 3;

// The list holds bare pointers and owns nothing: the panel's constructor adds the entry and its
// destructor takes it out. As a function static it exists from the first call on, whatever the
// order of static initialization.
std::vector<ComponentPanel*>& LivePanels()
{
    static std::vector<ComponentPanel*> panels;
    return panels;
}

// Clears the running flag however a fill ends.
class PopulatingScope {
public:
    // The earlier value is not kept, so scopes must not nest: the inner one would clear the flag
    // while the outer fill still runs. PopulatePanel tests the flag before it makes a scope.
    PopulatingScope() { componentPopulatingPanel = true; }
    ~PopulatingScope() { componentPopulatingPanel = false; }
    PopulatingScope(const PopulatingScope&) = delete;
    PopulatingScope& operator=(const PopulatingScope&) = delete;
};

} // namespace

// The version requirement is asked only of document pages and SWF pages; an item of another kind
// suits every target. A null item suits none, which also keeps nulls out of the list that
// PopulatePanel sorts.
bool ComponentSuitsTarget(CLibraryItem* item, int playerVersion, const CString& playerName, int scriptVersion)
{
    if (!item)
        return false;
    // All three values must be unset. An empty name with player 10 and script 3 is still a real
    // target and goes on to the requirement checks.
    if (playerName.IsEmpty() && playerVersion <= 0 && scriptVersion <= 0)
        return true;
    if (item->IsLibraryDocumentPage())
        return DoesDocPageMatchVersionReq(dynamic_cast<CDocumentPage*>(item), playerVersion, playerName,
                                          scriptVersion);
    if (auto* clip = dynamic_cast<CSwfPage*>(item))
        return DoesSwfPageMatchVersionReq(clip, playerVersion, playerName, scriptVersion);
    return true;
}

// ----- The controller

ComponentController::ComponentController(ComponentPanel* panel) : m_panel(panel) {}

ComponentController::~ComponentController()
{
    // The tree must still exist here, so whoever owns the controller has to destroy it before
    // letting go of the list.
    if (m_panel)
        SaveCategoryState(m_panel->GetList());
    // Both bases have a StopListening, so each call names its base; an unqualified call would be
    // ambiguous.
    orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>::StopListening();
    ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::DocumentPlayerChanged>::StopListening();
}

// Expects the panel's list to be set and initialized, since the fill happens before this returns.
// The fill is forced because there are no earlier rows to keep, and it runs without a stage view
// too, for the default target.
void ComponentController::ConnectControls()
{
    if (kestopro::Application* app = kestopro::Application::Get())
        app->RegisterForDocumentViewActivationChangedMessage(*this);
    ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::DocumentPlayerChanged>::ListenTo(
        ksadocmodel::messaging::GetDocumentPlayerChangedMessageBroadcaster());
    m_panel->EnableControls(ComponentList::ActiveView() != nullptr);
    m_panel->PopulatePanel(true);
}

void ComponentController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    const bool stageView = message.GetSketchView() != nullptr;
    // Without a stage view the rows stay as they are and only the controls are disabled. With one,
    // the open categories are saved first, because a refill drops the rows that hold that state.
    // The target itself is read from ComponentList::ActiveView, not from the message.
    if (stageView) {
        m_panel->EnableControls(true);
        SaveCategoryState(m_panel->GetList());
        m_panel->PopulatePanel(false);
    }
    m_panel->EnableControls(stageView);
}

void ComponentController::ListenToMessage(const ksadocmodel::messaging::DocumentPlayerChanged&)
{
    SaveCategoryState(m_panel->GetList());
    m_panel->PopulatePanel(false);
}

// ----- The panel

ComponentPanel::ComponentPanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
    LivePanels().push_back(this);
}

ComponentPanel::~ComponentPanel()
{
    std::erase(LivePanels(), this);
    // Reset by hand because m_list is declared after m_controller and would otherwise be destroyed
    // first, while the controller's destructor still reads the tree to save its state.
    m_controller.reset();
    SetHostedControls({});
}

pellowhost::PanelRef ComponentPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<ComponentPanel>(tabType, std::move(title));
}

ComponentPanel* ComponentPanel::FindFirst()
{
    // Panels are added at the back and erasing keeps the order, so the front is the oldest one
    // still alive.
    return LivePanels().empty() ? nullptr : LivePanels().front();
}

nubraui::controls::UI_ViewP ComponentPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"ComponentList")
        return std::make_shared<ComponentList>();
    return nullptr;
}

void ComponentPanel::InitControls(nubraui::ui::UI_NodeBuilder&, const nubraui::ui::UI_ControlIdMap& controls)
{
    m_list = nubraui::ui::GetTypedControlForID<ComponentList>(controls, "ComponentItemTree");
    if (!m_list)
        return;
    // The tree is set up before the controller is made, because ConnectControls adds rows to it
    // right away.
    m_list->InitTree();
    m_list->SetVisible(true);
    m_controller = std::make_unique<ComponentController>(this);
    m_controller->ConnectControls();
    m_enterKey = std::make_shared<std::function<void()>>([this] { HandleEnterKeyPressed(); });
    m_list->InstallNotifyEnterKeyPressedFunction(m_enterKey);
}

void ComponentPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    if (m_root)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (const std::optional<std::string> layout = resources ? resources->GetText("componentpanel", "xml")
                                                            : std::nullopt)
        BuildControls(*layout);
}

// m_root marks a finished build, so a second call changes nothing. A failed build clears it again
// and may be repeated with another layout.
bool ComponentPanel::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    nubraui::ui::UI_ControlIdMap controls;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "componentpanel");
        m_root = builder.Build(nullptr, controls, &ComponentPanel::InstantiateCustomControl);
        SetHostedControls({m_root});
        // Gives the tree its size before InitControls fills it.
        LayoutControls();
        InitControls(builder, controls);
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("componentpanel: ") + error.what()));
        // Undone in this order because the controller's destructor still needs the tree.
        m_controller.reset();
        m_list.reset();
        m_root.reset();
        SetHostedControls({});
    }
    LayoutControls();
    return m_root != nullptr;
}

void ComponentPanel::PopulatePanel(bool force)
{
    if (componentPopulatingPanel || !m_list)
        return;
    const PopulatingScope running;
    int playerVersion = kDefaultPlayerVersion;
    CString playerName;
    int scriptVersion = kDefaultScriptVersion;
    CSketchView* view = ComponentList::ActiveView();
    if (CSketchDoc* doc = view ? view->GetDocument() : nullptr) {
        doc->GetVersionAndPlayerName(playerVersion, playerName);
        scriptVersion = doc->GetASVersion();
    }
    // After a fill without a document the noted target is 10, an empty name and 3. A document
    // reporting the same three values leaves the rows alone; one reporting player 11 has them
    // rebuilt.
    if (!force && playerVersion == m_lastPlayerVersion && playerName == m_lastPlayerName &&
        scriptVersion == m_lastScriptVersion)
        return;
    m_list->RemoveAllComponents();
    CComponentManager* manager = CComponentManager::GetInstance(true);
    if (!manager) {
        m_list->LayoutRows();
        return;
    }
    m_lastPlayerVersion = playerVersion;
    m_lastPlayerName = playerName;
    m_lastScriptVersion = scriptVersion;
    for (const auto& [category, items] : manager->GetCategories()) {
        if (!items)
            continue;
        std::vector<CLibraryItem*> passing;
        for (CLibraryItem* item : *items)
            if (ComponentSuitsTarget(item, playerVersion, playerName, scriptVersion))
                passing.push_back(item);
        // A category gets no row when none of its components suits the target.
        if (passing.empty())
            continue;
        // The sort is stable, so components that compare equal keep the manager's order.
        std::stable_sort(passing.begin(), passing.end(), &ComponentList::IsComponentLess);
        UI_MultiColumnTreeRow* folder = m_list->AddFolder(category);
        for (CLibraryItem* item : passing)
            m_list->AddOneLibraryItem(item, items, folder);
    }
    // The categories open as they were left.
    for (const auto& row : m_list->GetTopLevelRows()) {
        const CString* category = m_list->GetCategoryName(row.get());
        if (!category)
            continue;
        // A category with no saved state reads as false and starts closed.
        if (row->HasChild() &&
            kestoprocore::KSPreferences::GetProfileBool(kCategorySection, category->Str().c_str(), false))
            m_list->OpenRow(row.get());
        else
            m_list->CloseRow(row.get());
    }
    m_list->LayoutRows();
    m_list->Redraw();
}

bool ComponentPanel::ReloadComponents()
{
    if (!CComponentManager::GetInstance(false))
        return false;
    // What is open is noted while the rows still stand for living items.
    SaveCategoryState(m_list.get());
    // The rows hold pointers to items that end with the manager, so they go before Terminate. The
    // later fill has to be forced, since the target is usually unchanged and would otherwise count
    // as already shown.
    if (m_list)
        m_list->RemoveAllComponents();
    CComponentManager::Terminate();
    CComponentManager::GetInstance(true);
    PopulatePanel(true);
    return true;
}

void ComponentPanel::HandleEnterKeyPressed()
{
    // A category row, several selected rows or no selection give null, and then nothing is placed.
    // A missing stage view is left to CopyComponentToView, which answers false for it.
    if (CLibraryItem* item = m_list ? m_list->GetSingleSelectedItem() : nullptr)
        ComponentListController::CopyComponentToView(item, ComponentList::ActiveView());
}

// Works before the controls are built as well; then only the panel's own disabled state changes.
void ComponentPanel::EnableControls(bool enabled)
{
    if (m_root)
        m_root->SetEnabled(enabled);
    if (m_list) {
        m_list->SetEnabled(enabled);
        m_list->Redraw();
    }
    SetDisabled(!enabled);
}

void ComponentPanel::PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu)
{
    menu.Add(LoadLocalizedText("$$$/IDR_COMPONENTOPTIONS/ID_COMPONENTOPTIONS_RELOAD_COMPONENTS=Reload Components"),
             kReloadCommand, true);
    menu.AddSeparator();
}

bool ComponentPanel::DoFlyoutMenuCommand(unsigned id)
{
    if (id == kReloadCommand)
        ReloadComponents();
    return false;
}

void ComponentPanel::LayoutControls()
{
    const nubraui::ui::RectF bounds = UI_GetLocalRectF();
    if (m_root)
        m_root->SetFrame({0, 0, bounds.width, bounds.height});
    // The tree gets the same rectangle as the root, so it covers the whole panel whatever size the
    // layout gave it.
    if (m_list)
        m_list->SetFrame({0, 0, bounds.width, bounds.height});
    HostedControlsMoved();
}

void ComponentPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    LayoutControls();
}

void ComponentPanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const nubraui::ui::RectF rect = UI_GetLocalRectF();
    // The tree shows as a widget of its own over it.
    drawbot.FillRect({rect.x, rect.y, rect.width, rect.height}, nubraui::ui::GetColor(nubraui::ui::kListBackground));
}

void RegisterComponentPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(ComponentPanel::kPanelID, &ComponentPanel::Make);
}

void UnregisterComponentPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(ComponentPanel::kPanelID, nullptr);
}

} // namespace kestoauth
