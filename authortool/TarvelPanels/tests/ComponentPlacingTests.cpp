// Components placed from scripts: the Components panel's placing (a
// library item of another document pasted onto the active layer and frame
// as one step, selected; a locked layer warned about), the ComponentPanel
// object's addItemToDocument with its conflict setting, its argument
// checks and reload, and the Library object's addItemToDocument and
// importSWC, over a component document in the user's Components folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <stdlib.h>

#include "AppFramework/SketchDoc.h"
#include "Components/manager/ComponentManager.h"
#include "JavaScript/Interp/JSObjComponentPanel.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Components/ComponentDefinition.h"
#include "StageView/StageView.h"
#include "TarvelPanels/ComponentList.h"
#include "TarvelPanels/ComponentPanel.h"
#include "Preferences/KSPreferences.h"
#include "Library/LibraryItemRef.h"
#include "ObjectStore/ClipContext.h"
#include "nubraui/clipboard/Clipboard.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include <sstream>
#include "XKSBinding/XKSClipboardUtilities.h"
#include "XmlCodeView/UCFKestoClient.h"

namespace jstest {
namespace {

namespace fs = std::filesystem;

// A stage view whose window shows 800 by 600 pixels.
class WindowedView : public TestStageView {
public:
    void SEV_GetClientRect(SRECT* out) override { *out = SRECT{0, 800, 0, 600}; }
};

// A package holding one ActionScript 3 component of that name.
void WriteSwc(const fs::path& path, const std::string& name)
{
    fs::create_directories(path.parent_path());
    const std::string catalog = "<?xml version=\"1.0\" encoding=\"utf-8\"?><swc><versions><swc version=\"1.2\"/>"
                                "</versions><components><component className=\"lib:" +
                                name + "\" name=\"" + name + "\"/></components></swc>";
    auto package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(path.string(),
                                                                          std::ios_base::out | std::ios_base::trunc);
    package->beginUpdate();
    for (const auto& [entry, bytes] : {std::pair<std::string, std::string>{"catalog.xml", catalog},
                                       std::pair<std::string, std::string>{"library.swf", "FWS\x0a"}}) {
        auto out = package->getFile(entry, false)->open(std::ios_base::out | std::ios_base::trunc |
                                                        std::ios_base::binary);
        out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out->close();
    }
    package->endUpdate();
    package->close();
}

class ComponentPlacingTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        // The host's folder for the case is named by the case alone in the
        // machine's temporary folder, where another process running the
        // same case empties it: the files here go to a folder of this
        // process's own, which the host's tear-down removes.
        std::error_code ignored;
        fs::remove(m_folder, ignored);
        std::string made = (fs::temp_directory_path() / "kesto_components_XXXXXX").string();
        ASSERT_NE(mkdtemp(made.data()), nullptr);
        m_folder = made;
        shown.SetPage(doc->GetFirstPage());
        shown.SetPasteboardMode(CStageView::kWithPasteboard);
        UseView(shown);
        XKSClipboardUtilities::InstallClipboardDocumentServices();
        JSObjComponentPanel::PanelServices services;
        services.copyComponentToView = [this](CLibraryItem* item, CSketchView* v) {
            ++placings;
            return kestoauth::ComponentListController::CopyComponentToView(item, v);
        };
        JSObjComponentPanel::SetPanelServices(services);
        CComponentManager::Terminate();
        CComponentManager* manager = CComponentManager::GetInstance(true);
        ASSERT_NE(manager, nullptr);
        components = fs::path(manager->GetFolder().ToUtf8());
        WriteComponentDocument(components / "User Interface" / "Knob.ksa");
        JSObjComponentPanel::ReloadComponents();
    }
    void TearDown() override
    {
        UseView(view);
        shown.SetPage(nullptr);
        JSObjComponentPanel::SetPanelServices({});
        CComponentManager::Terminate();
        std::error_code ignored;
        fs::remove_all(components / "User Interface", ignored);
        StageDocumentTest::TearDown();
    }
    // A document whose component symbol "Knob" holds a 40 by 20 pixel
    // rectangle, drawn by a script through a view of its own.
    void WriteComponentDocument(const fs::path& path) { WriteComponentDocument(path, {{u"Knob", 0}}); }
    // A component symbol of that name for each entry, with the least script
    // version it asks for.
    void WriteComponentDocument(const fs::path& path, const std::vector<std::pair<std::u16string, int>>& symbols)
    {
        fs::create_directories(path.parent_path());
        auto other = std::make_unique<CSketchDoc>(0);
        ASSERT_TRUE(other->OnNewDocument());
        TestStageView otherView;
        otherView.SetPage(other->GetFirstPage());
        fakeViews.emplace([&] { return &otherView; }, [&](CSketchDoc* d) -> CSketchView* {
                              return d == other.get() ? &otherView : d == doc.get() ? &shown : nullptr;
                          });
        for (const auto& [name, scriptVersion] : symbols) {
            CString made;
            JSInterp::ExecuteScript(Host().GetDocumentScope(other.get()),
                                    u"document.selectNone(); document.addNewRectangle({left: 0, top: 0, right: 40, "
                                    u"bottom: 20}, 0); var t = document.getTimeline(); document.selection = "
                                    u"t.layers[t.currentLayer].frames[0].elements.filter(function (e) { return "
                                    u"e.elementType == 'shape'; }); document.convertToSymbol('movie clip', '" +
                                        name + u"', 'top left').name",
                                    CString(u"make.jsks"), 1, CString(), &made);
            EXPECT_EQ(made, CString(name));
            auto* knob = dynamic_cast<CDocumentPage*>(other->GetLibraryController()->GetItems().GetItemWithPath(
                CString(name)));
            ASSERT_NE(knob, nullptr);
            knob->GetPropertySymbol().SetActionScriptClass(CString(u"ui.") + CString(name));
            knob->GetPropertySymbol().SetVisibleAsComponent(true);
            knob->GetPropertySymbol().SetMinActionScriptVersion(scriptVersion);
        }
        EXPECT_EQ(other->DoFileSaveAs(CString::FromUtf8(path.string()).GetString(), 10, false), other.get());
        other->SetModifiedFlag(false);
        Host().ReleaseDocumentScope(other.get());
        otherView.SetPage(nullptr);
        UseView(shown);
    }
    // The view the scripts find for the document.
    void UseView(CSketchView& v)
    {
        fakeViews.emplace([&v] { return &v; }, [this, &v](CSketchDoc* d) -> CSketchView* {
                              return d == doc.get() ? &v : nullptr;
                          });
    }
    CString Run(const std::u16string& script) { return RunScript(script, u"components.jsks"); }
    CString Try(const std::u16string& script)
    {
        return Run(u"try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }");
    }
    WindowedView shown;
    fs::path components;
    int placings = 0;
};

TEST_F(ComponentPlacingTest, AComponentIsPastedOnTheActiveLayerAsOneStepAndSelected)
{
    CComponentManager* manager = CComponentManager::GetInstance(true);
    CLibraryItem* knob = manager->FindComponent(CString(u"User Interface/Knob"), doc.get());
    ASSERT_NE(knob, nullptr);
    ASSERT_TRUE(kestoauth::ComponentListController::CopyComponentToView(knob, &shown));
    EXPECT_EQ(shown.CountSelectedObjects(), 1);
    EXPECT_TRUE(doc->GetLibraryController()->ItemExists(CString(u"Knob")));
    EXPECT_EQ(Run(u"document.getTimeline().layers[0].frames[0].elements.length"), CString(u"1"));
    doc->Undo();
    EXPECT_EQ(Run(u"document.getTimeline().layers[0].frames[0].elements.length"), CString(u"0"));
    // A locked layer takes nothing: the view says why.
    shown.ActiveLayer()->SetLocked(true, false);
    m_alerts.answer = 0;
    const size_t boxes = m_alerts.boxes.size();
    EXPECT_FALSE(kestoauth::ComponentListController::CopyComponentToView(knob, &shown));
    EXPECT_GT(m_alerts.boxes.size(), boxes);
    EXPECT_FALSE(kestoauth::ComponentListController::CopyComponentToView(nullptr, &shown));
}

TEST_F(ComponentPlacingTest, AnInBetweenFrameOfAClassicTweenWarnsAndItsKeyframeTakesIt)
{
    CComponentManager* manager = CComponentManager::GetInstance(true);
    CLibraryItem* knob = manager->FindComponent(CString(u"User Interface/Knob"), doc.get());
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(Run(u"document.addNewRectangle({left: 0, top: 0, right: 10, bottom: 10}, 0); document.selectAll();"
                  u"document.convertToSymbol('movie clip', 'Ball', 'top left'); var t = document.getTimeline();"
                  u"t.insertFrames(9); t.convertToKeyframes(9); t.createMotionTween(0, 9);"
                  u"t.layers[0].frames[4].tweenType"),
              CString(u"motion"));
    shown.SetActiveFrame(4);
    m_alerts.answer = 0;
    const size_t boxes = m_alerts.boxes.size();
    EXPECT_FALSE(kestoauth::ComponentListController::CopyComponentToView(knob, &shown));
    EXPECT_GT(m_alerts.boxes.size(), boxes);
    // Its keyframe takes it.
    shown.SetActiveFrame(0);
    EXPECT_TRUE(kestoauth::ComponentListController::CopyComponentToView(knob, &shown));
    EXPECT_EQ(m_alerts.boxes.size(), boxes + 1);
}

TEST_F(ComponentPlacingTest, ThePanelObjectPlacesChecksItsArgumentsAndPutsTheConflictSettingBack)
{
    doc->SetPasteConflictPreset(2);
    EXPECT_EQ(Try(u"ks.componentsPanel.addItemToDocument({x: 100, y: 100}, 'User Interface', 'Knob', 'REPLACE')"),
              CString(u"true"));
    EXPECT_EQ(doc->GetPasteConflictPreset(), 2);
    EXPECT_EQ(placings, 1);
    // The centre of the instance (its stroke half a pixel outside) lies on
    // the point.
    EXPECT_EQ(Run(u"var r = document.getSelectionRect(); [r.left, r.top, r.right, r.bottom].join()"),
              CString(u"79.5,89.5,120.5,110.5"));
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"typeof ks.componentsPanel.items", u"undefined"},
        {u"ks.componentsPanel.addItemToDocument({}, 'User Interface', 'Knob')",
         u"error: addItemToDocument: Argument number 1 is invalid."},
        {u"ks.componentsPanel.addItemToDocument({x: 0, y: 0}, 'User Interface', 'Nothing')",
         u"error: addItemToDocument: Argument number 3 is invalid."},
        {u"ks.componentsPanel.addItemToDocument({x: 0, y: 0}, 'User Interface')",
         u"error: Wrong number of arguments passed to function \"addItemToDocument\"."},
        {u"ks.componentsPanel.addVideoItemToDocument({x: 0, y: 0}, 'User Interface', 'Knob', 'u', 1.5, 2, 3, 4)",
         u"error: addVideoItemToDocument: Argument number 5 is invalid."},
        {u"ks.componentsPanel.reload()", u"true"},
        {u"ks.componentsPanel.addItemToDocument({x: 5, y: 5}, 'User Interface', 'Knob')", u"true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
    EXPECT_EQ(doc->GetPasteConflictPreset(), 2);
    // Placed again with "replace": the library's Knob is replaced, not
    // joined by a second one, and the setting is put back once more.
    EXPECT_EQ(Try(u"ks.componentsPanel.addItemToDocument({x: 5, y: 5}, 'User Interface', 'Knob', 'replace')"),
              CString(u"true"));
    EXPECT_EQ(Run(u"document.library.items.map(i => i.name).join()"), CString(u"Knob"));
    EXPECT_EQ(Run(u"document.getTimeline().layers[0].frames[0].elements.length"), CString(u"3"));
    EXPECT_EQ(doc->GetPasteConflictPreset(), 2);
}

TEST_F(ComponentPlacingTest, TheLibraryPlacesItsItemsOnTheStageAndImportsPackages)
{
    ASSERT_EQ(Try(u"ks.componentsPanel.addItemToDocument({x: 100, y: 100}, 'User Interface', 'Knob')"),
              CString(u"true"));
    Run(u"document.selectNone()");
    // Shown with the stage alone, the corner goes onto the stage's corner.
    shown.SetPasteboardMode(CStageView::kStageOnly);
    EXPECT_EQ(Try(u"document.library.addItemToDocument({x: 0, y: 0}, 'Knob')"), CString(u"true"));
    EXPECT_EQ(Run(u"var r = document.getSelectionRect(); [r.left, r.top].join()"), CString(u"0,0"));
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"document.library.addItemToDocument({x: 'a', y: 0}, 'Knob'); 'went on'", u"While e"},
        {u"document.library.addItemToDocument({x: 0, y: 0}, 'Nothing')", u"false"},
        {u"document.library.importSWC('', 'User Interface', 'x')", u"error: importSWC: Argument number 1 is invalid."},
        {u"document.library.importSWC('x', '', 'x')", u"error: importSWC: Argument number 2 is invalid."},
        {u"document.library.importSWC('x', '../x', 'x')", u"error: importSWC: Argument number 2 is invalid."},
        {u"document.library.importSWC('a/b', 'User Interface', 'x')",
         u"error: importSWC: Argument number 1 is invalid."},
        {u"document.library.importSWC('..', 'User Interface', 'x')", u"error: importSWC: Argument number 1 is invalid."},
        {u"document.library.importSWC('x', 'User Interface', '/no/such/file.swc')",
         u"error: importSWC: Argument number 3 is invalid."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script).Left(static_cast<int>(std::u16string(c.expected).size())), CString(c.expected))
            << CString(c.script).ToUtf8();
    EXPECT_FALSE(fs::exists(components / ".." / "x"));

    // A package found where the components are, whose stub movie pastes
    // nothing: false, and the copy made for it goes again.
    const fs::path package = m_folder / "Dial package.swc";
    WriteSwc(package, "Dial");
    Run(u"var swc = " + Quoted(CString::FromUtf8(package.string()).Str()) + u";");
    EXPECT_EQ(Try(u"document.library.importSWC('Dial', 'Extra', swc)"), CString(u"false"));
    EXPECT_FALSE(fs::exists(components / "Extra" / "Dial.swc"));
    EXPECT_TRUE(fs::exists(package));
    // An item already at the path: true, and no file is touched.
    Run(u"document.library.newFolder('Extra/Dial')");
    EXPECT_EQ(Try(u"document.library.importSWC('Dial', 'Extra', '/no/such/file.swc')").Left(5), CString(u"error"));
    EXPECT_EQ(Try(u"document.library.importSWC('Dial', 'Extra', swc)"), CString(u"true"));
}

// The Components panel over its own layout, on the fixture's view: the
// categories and components that suit the document's target, in natural
// order; refills only on a changed target, keeping open categories open;
// the disabled state without a view; Enter, double clicks, reload, the
// flyout menu, tooltips, drags that do not start, and the column width.
class ComponentPanelTest : public ComponentPlacingTest {
protected:
    void SetUp() override
    {
        ComponentPlacingTest::SetUp();
        WriteComponentDocument(components / "User Interface" / "Set.ksa",
                               {{u"Item10", 0}, {u"Button", 0}, {u"VUDUvavarorBox", 0}, {u"Item2", 0}});
        WriteComponentDocument(components / "Legacy" / "Old.ksa", {{u"Old", 2}});
        JSObjComponentPanel::ReloadComponents();
        kestoauth::ComponentList::SetActiveViewSource([this]() -> CSketchView* { return activeView; });
        kestoprocore::KSPreferences::WriteProfileBool(u"ComponentsPanelCategories", u"User Interface", false);
        panel = std::static_pointer_cast<kestoauth::ComponentPanel>(
            kestoauth::ComponentPanel::Make(kestoauth::ComponentPanel::kPanelID, u"Components"));
        std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / "componentpanel.xml");
        std::stringstream layout;
        layout << in.rdbuf();
        ASSERT_TRUE(panel->BuildControls(layout.str()));
        panel->UI_SetSize(208, 300);
        panel->UI_SizeChanged();
        list = panel->GetList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        panel.reset();
        kestoauth::ComponentList::SetActiveViewSource({});
        std::error_code ignored;
        fs::remove_all(components / "Legacy", ignored);
        ComponentPlacingTest::TearDown();
    }
    // "Category: a, b" for each category row.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> out;
        for (const auto& row : list->GetTopLevelRows()) {
            std::string line = list->GetCategoryName(row.get())->ToUtf8() + ":";
            for (const auto& child : row->GetChildRows())
                line += " " + CString(list->GetCellString(child.get(), 0)).ToUtf8();
            out.push_back(line);
        }
        return out;
    }
    kestoauth::ComponentList::Row* RowOf(const char16_t* name) const
    {
        CComponentManager* manager = CComponentManager::GetInstance(false);
        return manager ? list->GetRowOfItem(manager->FindComponent(CString(name), doc.get())) : nullptr;
    }
    CString Elements() { return Run(u"document.getTimeline().layers[0].frames[0].elements.length"); }
    void PlayerChanged()
    {
        ksadocmodel::messaging::GetDocumentPlayerChangedMessageBroadcaster().BroadcastMessage(
            ksadocmodel::messaging::DocumentPlayerChanged{});
    }

    CSketchView* activeView = &shown;
    std::shared_ptr<kestoauth::ComponentPanel> panel;
    kestoauth::ComponentList* list = nullptr;
};

TEST_F(ComponentPanelTest, ListsWhatSuitsTheTargetAndRefillsOnlyWhenTheTargetChanges)
{
    ASSERT_EQ(doc->GetASVersion(), 3);
    // The category whose one component asks for ActionScript 2 is left out.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"User Interface: VUDUvavarorBox Button Item2 Item10 Knob"}));
    EXPECT_TRUE(list->IsEnabled());
    EXPECT_EQ(panel->GetLastScriptVersion(), 3);
    auto* category = list->GetTopLevelRows().front().get();
    EXPECT_FALSE(list->IsRowOpen(category));
    list->NotifyOfRowDoubleClicked(category, {}, 0, 2);
    EXPECT_TRUE(list->IsRowOpen(category));
    // The same target again rebuilds nothing: the rows stay.
    PlayerChanged();
    EXPECT_EQ(list->GetTopLevelRows().front().get(), category);
    // Another script version refills; the open category stays open, and
    // what is open is kept in the preferences.
    doc->SetASVersion(2);
    PlayerChanged();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Legacy: Old", "User Interface: VUDUvavarorBox Button Item2 Item10 Knob"}));
    EXPECT_TRUE(list->IsRowOpen(list->GetTopLevelRows().back().get()));
    EXPECT_FALSE(list->IsRowOpen(list->GetTopLevelRows().front().get()));
    EXPECT_TRUE(kestoprocore::KSPreferences::GetProfileBool(u"ComponentsPanelCategories", u"User Interface", false));
    doc->SetASVersion(3);
    // No stage view: disabled, and the list suits player 10 and
    // ActionScript 3.
    activeView = nullptr;
    panel->GetController()->ListenToMessage(kestopro::DocumentViewActivationChangedMessage(nullptr));
    EXPECT_FALSE(list->IsEnabled());
    panel->PopulatePanel(true);
    EXPECT_EQ(panel->GetLastPlayerVersion(), 10);
    EXPECT_EQ(panel->GetLastScriptVersion(), 3);
    EXPECT_EQ(Listed().size(), 1u);
}

TEST_F(ComponentPanelTest, EnterAndDoubleClicksPlaceThroughTheClipboardAsOnePasteStep)
{
    // Nothing or a category selected: Enter places nothing.
    panel->HandleEnterKeyPressed();
    list->SelectRow(list->GetTopLevelRows().front().get(), true, true);
    panel->HandleEnterKeyPressed();
    EXPECT_EQ(Elements(), CString(u"0"));
    EXPECT_FALSE(list->OnSelectedRowsBeingDragged({}));
    // A component by Enter: one undoable step.
    list->SelectRow(RowOf(u"User Interface/Knob"), true, true);
    panel->HandleEnterKeyPressed();
    EXPECT_EQ(Elements(), CString(u"1"));
    EXPECT_TRUE(doc->GetLibraryController()->ItemExists(CString(u"Knob")));
    doc->Undo();
    EXPECT_EQ(Elements(), CString(u"0"));
    // The clipboard still holds it: the stage's Paste pastes it again.
    shown.HandleEditPaste(true, false);
    EXPECT_EQ(Elements(), CString(u"1"));
    // A double click places; without an active view it does nothing.
    ASSERT_NE(RowOf(u"User Interface/Button"), nullptr);
    list->NotifyOfRowDoubleClicked(RowOf(u"User Interface/Button"), {}, 0, 2);
    EXPECT_EQ(Elements(), CString(u"2"));
    activeView = nullptr;
    list->NotifyOfRowDoubleClicked(RowOf(u"User Interface/Button"), {}, 0, 2);
    EXPECT_EQ(Elements(), CString(u"2"));
    // Two rows selected: no drag.
    list->SelectRow(RowOf(u"User Interface/Item2"), true, false);
    EXPECT_FALSE(list->OnSelectedRowsBeingDragged({}));
}

// A recording drag: what was put, and the drag container while it ran.
struct RecordedDrag {
    std::string type;
    size_t bytes = 0;
    int operations = 0;
    bool fromPanel = false;
    CString category, name;
};
class RecordingDrag : public nubraui::controls::OutgoingDrag {
public:
    explicit RecordingDrag(RecordedDrag& record) : m_record(record) {}
    void PutAsBytes(const std::string& mimeType, const std::vector<uint8_t>& bytes) override
    {
        m_record.type = mimeType;
        m_record.bytes = bytes.size();
    }
    void SetDragImage(const nubraui::drawbot::BufferImageP&, nubraui::ui::PointF) override {}
    int DoDragAndDrop(int allowed) override
    {
        m_record.operations = allowed;
        if (CLibraryDragContainer* container = CClipContext::s_LibraryDragContainer)
            m_record.fromPanel = container->GetSourceIsComponentPanel(&m_record.category, &m_record.name);
        return 0;
    }

private:
    RecordedDrag& m_record;
};

TEST_F(ComponentPanelTest, ADraggedComponentCarriesItsClipboardDocumentAndNames)
{
    RecordedDrag record;
    const nubraui::controls::DragFactory previous = nubraui::controls::SetDragFactory(
        [&record](const nubraui::ui::MouseEvent&) { return std::make_unique<RecordingDrag>(record); });
    list->SelectRow(RowOf(u"User Interface/Knob"), true, true);
    EXPECT_TRUE(list->OnSelectedRowsBeingDragged({}));
    nubraui::controls::SetDragFactory(previous);
    EXPECT_EQ(record.type, nubraui::clipboard::MimeTypeOf("kClipboard_KestoDragContainer"));
    EXPECT_GT(record.bytes, 0u);
    EXPECT_EQ(record.operations, 5);
    EXPECT_TRUE(record.fromPanel);
    EXPECT_EQ(record.category, CString(u"User Interface"));
    EXPECT_EQ(record.name, CString(u"Knob"));
    EXPECT_EQ(CClipContext::s_LibraryDragContainer, nullptr);
}

TEST_F(ComponentPanelTest, ReloadFlyoutTooltipsAndColumnWidth)
{
    pellowhost::FlyoutMenu menu;
    panel->PopulateFlyoutMenu(menu);
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].text, u"Reload Components");
    EXPECT_EQ(menu.items[0].command, kestoauth::ComponentPanel::kReloadCommand);
    EXPECT_EQ(menu.items[1].command, 0u);
    // A component file added shows after Reload Components.
    WriteComponentDocument(components / "Extra" / "Dial.ksa", {{u"Dial", 0}});
    EXPECT_FALSE(panel->DoFlyoutMenuCommand(kestoauth::ComponentPanel::kReloadCommand));
    EXPECT_EQ(Listed().front(), "Extra: Dial");
    std::error_code ignored;
    fs::remove_all(components / "Extra", ignored);
    // The script object's reload goes through the open panel.
    JSObjComponentPanel::PanelServices services = JSObjComponentPanel::GetPanelServices();
    services.reloadOpenPanel = [this]() -> std::optional<bool> { return panel->ReloadComponents(); };
    JSObjComponentPanel::SetPanelServices(services);
    EXPECT_EQ(Try(u"ks.componentsPanel.reload()"), CString(u"true"));
    EXPECT_EQ(Listed().size(), 1u);
    // Without a manager a reload does nothing.
    list->RemoveAllComponents();
    CComponentManager::Terminate();
    EXPECT_FALSE(panel->ReloadComponents());
    EXPECT_EQ(CComponentManager::GetInstance(false), nullptr);
    panel->PopulatePanel(true);
    // A component without tooltip text shows its name.
    kestoauth::ComponentList::Row* knob = RowOf(u"User Interface/Knob");
    ASSERT_NE(knob, nullptr);
    list->OnRowVisibilityChanged(knob);
    EXPECT_EQ(knob->GetCellToolTip(0), u"Knob");
    // A list narrower than its margin keeps its column.
    const float width = list->GetColumnWidth(0);
    EXPECT_FLOAT_EQ(width, 208 - kestoauth::ComponentList::kColumnMargin);
    list->UI_SetSize(20, 100);
    list->UI_SizeChanged();
    EXPECT_FLOAT_EQ(list->GetColumnWidth(0), width);
}

}  // namespace
}  // namespace jstest
