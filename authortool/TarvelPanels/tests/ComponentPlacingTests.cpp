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
#include "Stage/StageView.h"
#include "TarvelPanels/standin/ComponentList.h"
#include "XKS/XKSClipboardUtilities.h"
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
    void WriteComponentDocument(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        auto other = std::make_unique<CSketchDoc>(0);
        ASSERT_TRUE(other->OnNewDocument());
        TestStageView otherView;
        otherView.SetPage(other->GetFirstPage());
        JSUtility::SetViewSources({[&] { return &otherView; }, [&](CSketchDoc* d) -> CSketchView* {
                                       return d == other.get() ? &otherView : d == doc.get() ? &shown : nullptr;
                                   }});
        CString made;
        JSInterp::ExecuteScript(Host().GetDocumentScope(other.get()),
                                u"document.addNewRectangle({left: 0, top: 0, right: 40, bottom: 20}, 0);"
                                u"document.selectAll(); document.convertToSymbol('movie clip', 'Knob', 'top left').name",
                                CString(u"make.jsks"), 1, CString(), &made);
        EXPECT_EQ(made, CString(u"Knob"));
        auto* knob = dynamic_cast<CDocumentPage*>(other->GetLibraryController()->GetItems().GetItemWithPath(
            CString(u"Knob")));
        ASSERT_NE(knob, nullptr);
        knob->GetPropertySymbol().SetActionScriptClass(CString(u"ui.Knob"));
        knob->GetPropertySymbol().SetVisibleAsComponent(true);
        EXPECT_EQ(other->DoFileSaveAs(CString::FromUtf8(path.string()).GetString(), 10, false), other.get());
        other->SetModifiedFlag(false);
        Host().ReleaseDocumentScope(other.get());
        otherView.SetPage(nullptr);
        UseView(shown);
    }
    // The view the scripts find for the document.
    void UseView(CSketchView& v)
    {
        JSUtility::SetViewSources({[&v] { return &v; }, [this, &v](CSketchDoc* d) -> CSketchView* {
                                       return d == doc.get() ? &v : nullptr;
                                   }});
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

}  // namespace
}  // namespace jstest
