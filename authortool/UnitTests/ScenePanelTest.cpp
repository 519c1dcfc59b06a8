/*
 * Runs a scene model against live documents and checks its answers by reading pages back from the
 * document and the stage view. A test opens a new or media document, binds the model to the active
 * stage view through the shared helpers, and leaves closing to an AutoCloseDocument held in the
 * test. Binding works on whatever document is active, so opening has to come first. The panel test
 * goes through the workspace instead and needs no document, while the menu test drives the stage
 * view's page commands and uses the model to number the result.
 */
#include "UnitTests/ScenePanelTest.h"

#include <memory>
#include <sstream>
#include <string>

#include "SketchView/SceneModel.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "TarvelPanels/ScenePanel.h"
#include "orrin/Commands.h"
#include "orrin/Menus.h"
#include "selftest/harness/KestoUnitTests.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace KestoUnitTests {

using kestoauth::SceneModel;
using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

constexpr pellowhost::ITabType kDocumentTab = 1025;
constexpr pellowhost::ITabType kScenePanel = 272;
constexpr pellowhost::ITabType kOutputPanel = 383;

// The document's current scene: the one its stage view shows last, or
// its first when none was shown.
CDocumentPage* CurrentScene(CSketchDoc* doc)
{
    if (!doc)
        return nullptr;
    return doc->GetCurrentPage() ? doc->GetCurrentPage() : doc->GetFirstPage();
}

// Null without an application as well as without a stage view; BindActiveDocument turns both into
// one assertion.
CSketchView* ActiveView()
{
    kestopro::App* app = kestopro::App::GetApp();
    return app ? app->GetActiveSketchView() : nullptr;
}

// The active document under its guard and the model bound to the active
// stage view (the first four binding steps).
void BindActiveDocument(SceneModel& sceneModel, std::unique_ptr<AutoCloseDocument>& closer)
{
    kestopro::App* app = kestopro::App::GetApp();
    kestopro::BaseDocument* doc = app ? app->GetActiveDocument() : nullptr;
    KS_UNITTEST_ASSERT(doc != NULL);
    // The guard is filled before the tab and view are looked up, so from here on the document
    // belongs to the caller's closer whatever the later checks find.
    closer = std::make_unique<AutoCloseDocument>(doc);
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    // Only the presence of a document tab matters here; the panel found is not used further.
    pellowhost::PanelRef tabPanel = pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, kDocumentTab);
    KS_UNITTEST_ASSERT(tabPanel != NULL);
    CSketchView* view = ActiveView();
    KS_UNITTEST_ASSERT(view != NULL);
    // The model is handed the view alone and reports its document from there, so GetSketchDoc is
    // asked only after this call.
    sceneModel.SetSketchView(view);
}

// The binding of a new or media document with the model's own checks.
CSketchDoc* BindAndCheckModel(SceneModel& sceneModel, std::unique_ptr<AutoCloseDocument>& closer)
{
    BindActiveDocument(sceneModel, closer);
    CSketchDoc* skDoc = sceneModel.GetSketchDoc();
    KS_UNITTEST_ASSERT(skDoc != NULL);
    KS_UNITTEST_ASSERT(sceneModel.GetSketchView() != NULL);
    // The pointer is borrowed: closer decides when the document closes, and the result must not be
    // used after that.
    return skDoc;
}

// Passes no file, which gives the fresh document that the tests expect to hold exactly one scene.
// Without an application nothing is opened, and the binding that follows asserts on the missing
// document.
void OpenNewDocument()
{
    if (kestopro::App* app = kestopro::App::GetApp())
        app->OpenDocument(nullptr, false);
}

bool SameText(const CString& a, const CString& b)
{
    return a.Str() == b.Str();
}

} // namespace

// Registers the cases by member pointer. FileReadTest is not among them because it takes extra
// arguments; FilesTest calls it once per media file.
nubraunittesting::TestSuite* ScenePanelTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<ScenePanelTest>("Files", &ScenePanelTest::FilesTest));
    suite->AddTest(new TestCase<ScenePanelTest>("ModelSmoke", &ScenePanelTest::ModelSmokeTest));
    suite->AddTest(new TestCase<ScenePanelTest>("ModelFIQA", &ScenePanelTest::ModelFIQATest));
    suite->AddTest(new TestCase<ScenePanelTest>("ModelStress", &ScenePanelTest::ModelStressTest));
    suite->AddTest(new TestCase<ScenePanelTest>("Panel", &ScenePanelTest::PanelTest));
    suite->AddTest(new TestCase<ScenePanelTest>("GotoMenu", &ScenePanelTest::GotoMenuTest));
    return suite;
}

void ScenePanelTest::FilesTest(const TestContext& ctx)
{
    // The last value is the exact number of scenes stored in the file, so an edit to a media
    // document that adds or removes a scene needs the same change here.
    static constexpr struct {
        const char* folder;
        const char* file;
        int scenes;
    } kFiles[] = {
        {"Performance", "elephant.ksa", 5},
        {"Performance", "huge.ksa", 14},
        {"Performance", "vorlen_elements_site.ksa", 3},
        {"scene", "afourscenes.ksa", 4},
        {"scene", "scenetest100empty.ksa", 100},
        {"scene", "10_scene_test.ksa", 10},
        {"scene", "10_named_scene_test.ksa", 10},
        {"scene", "40_scene_test.ksa", 40},
    };
    for (const auto& file : kFiles)
        FileReadTest(ctx, file.folder, file.file, file.scenes);
}

// Each call has its own model and guard, both local, so one file's document is released before
// FilesTest goes on to the next.
void ScenePanelTest::FileReadTest(const TestContext&, const char* folder, const char* fileName, int inNumScenesValid)
{
    const Dir dir = GetTestDir(folder);
    File testFile(dir, revozodod::utility::AsciiToUTF16(fileName));
    const UTF8String path = revozodod::utility::UTF16to8(testFile.FullPath());
    // Checked before opening, because the binding below knows nothing of the file name and could
    // only report a missing or unexpected active document.
    KS_UNITTEST_ASSERT_MSG(testFile.Exists(), "File missing from tst dir: " << path);

    SceneModel sceneModel;
    std::unique_ptr<AutoCloseDocument> closer;
    if (kestopro::App* app = kestopro::App::GetApp())
        app->OpenDocument(&testFile, false);
    BindActiveDocument(sceneModel, closer);
    const int numScenes = sceneModel.NumScenes();
    KS_UNITTEST_ASSERT_MSG(numScenes == inNumScenesValid, "Number of Scenes Invalid in file: " << path);
}

// One document is carried through all the steps, and each step relies on the names, order and
// count left by the one before. A scene added, renamed or moved in between changes the numbers and
// names expected further down.
void ScenePanelTest::ModelSmokeTest(const TestContext&)
{
    SceneModel sceneModel;
    std::unique_ptr<AutoCloseDocument> closer;
    OpenNewDocument();
    CSketchDoc* skDoc = BindAndCheckModel(sceneModel, closer);

    KS_UNITTEST_ASSERT(sceneModel.NumScenes() == 1);
    const int numScenes1 = sceneModel.NumScenes();
    sceneModel.AddScene();
    const int numScenes2 = sceneModel.NumScenes();
    KS_UNITTEST_ASSERT(numScenes1 == numScenes2 - 1);
    KS_UNITTEST_ASSERT(sceneModel.NumScenes() == 2);

    CDocumentPage* docPage = SceneModel::FirstDocPage(skDoc);
    const CString pageName = docPage->GetName();
    // Pages are compared by address: the lookup by name has to return the very page in the
    // document, not an equal one.
    CDocumentPage* docPage2 = SceneModel::FindDocPage(skDoc, pageName);
    KS_UNITTEST_ASSERT(docPage == docPage2);

    CString uniqueSceneName = pageName;
    // The name is changed in place. It starts as one already taken by the first scene, so it must
    // come back different.
    sceneModel.FindUniqueName(uniqueSceneName);
    KS_UNITTEST_ASSERT(!SameText(uniqueSceneName, pageName));

    const CString newName(u"TheNewName");
    KS_UNITTEST_ASSERT(sceneModel.RenameScene(docPage, newName));
    const CString pageName3 = docPage->GetName();
    KS_UNITTEST_ASSERT(SameText(newName, pageName3));
    KS_UNITTEST_ASSERT(sceneModel.NumScenes() == 2);

    CDocumentPage* firstPage = SceneModel::FirstDocPage(skDoc);
    CDocumentPage* secondPage = SceneModel::NextDocPage(firstPage);
    KS_UNITTEST_ASSERT(firstPage);
    KS_UNITTEST_ASSERT(secondPage);
    // Null marks the end of the walk: the second of two scenes has no successor, and its
    // predecessor is the first.
    KS_UNITTEST_ASSERT(sceneModel.NextDocPage(secondPage) == NULL);
    KS_UNITTEST_ASSERT(sceneModel.PrevDocPage(skDoc, secondPage) == firstPage);
    KS_UNITTEST_ASSERT(sceneModel.FindDocPage(skDoc, newName) == firstPage);
    const CString scene2Name(u"Scene 2");
    // The added scene got its default name from its position, and renaming the first scene did not
    // touch it.
    KS_UNITTEST_ASSERT(sceneModel.FindDocPage(skDoc, scene2Name) == secondPage);

    const CString firstPageName = firstPage->GetName();
    // A name held by another scene is refused with false.
    KS_UNITTEST_ASSERT(sceneModel.RenameScene(secondPage, firstPageName) == false);

    // Scene numbers count from 0, and the number from the bound model must agree with the one
    // worked out from an explicit document.
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(firstPage) == 0);
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(secondPage) == 1);
    KS_UNITTEST_ASSERT(sceneModel.GetDocPageNumber(skDoc, firstPage) == 0);
    KS_UNITTEST_ASSERT(sceneModel.GetDocPageNumber(skDoc, secondPage) == 1);

    const int numScenesBeforeDelete = sceneModel.NumScenes();
    sceneModel.DeleteScene(firstPage);
    // Looks for the name saved before the deletion, so the deleted page itself need not be asked.
    CDocumentPage* docPageDeleted = SceneModel::FindDocPage(skDoc, firstPageName);
    KS_UNITTEST_ASSERT(docPageDeleted == NULL);
    KS_UNITTEST_ASSERT(sceneModel.NumScenes() == numScenesBeforeDelete - 1);
    KS_UNITTEST_ASSERT(sceneModel.NumScenes() == 1);
    sceneModel.DeleteScene(docPage);
    KS_UNITTEST_ASSERT(sceneModel.NumScenes() == 1);

    const CString testSceneName(u"Test Scene");
    // Fetched again because the old pointer means the deleted page; the first scene is now the
    // former second one.
    firstPage = SceneModel::FirstDocPage(skDoc);
    KS_UNITTEST_ASSERT(sceneModel.RenameScene(firstPage, testSceneName));
    // Copies take the source's name with " copy" added, then the lowest number that continues the
    // series. Three duplicates of "Test Scene" give "copy", "copy 2" and "copy 3".
    const CString secondPageName = sceneModel.DuplicateScene(firstPage)->GetName();
    KS_UNITTEST_ASSERT(secondPageName == u"Test Scene copy");
    CDocumentPage* thirdPage = sceneModel.DuplicateScene(firstPage);
    const CString thirdPageName = thirdPage->GetName();
    KS_UNITTEST_ASSERT(thirdPageName == u"Test Scene copy 2");
    const CString fourthPageName = sceneModel.DuplicateScene(firstPage)->GetName();
    KS_UNITTEST_ASSERT(fourthPageName == u"Test Scene copy 3");
    // Copying a copy continues the same series instead of stacking suffixes: "Test Scene copy 2"
    // yields "Test Scene copy 4". With the original that makes five scenes.
    CDocumentPage* fifthPage = sceneModel.DuplicateScene(thirdPage);
    const CString fifthPageName = fifthPage->GetName();
    KS_UNITTEST_ASSERT(fifthPageName == u"Test Scene copy 4");
    KS_UNITTEST_ASSERT(sceneModel.NumScenes() == 5);

    // Selecting a scene has to reach the stage view, so the page is read back from the view and
    // not from the model.
    sceneModel.SelectScene(firstPage);
    KS_UNITTEST_ASSERT(sceneModel.GetSketchView()->GetPage() == firstPage);
    sceneModel.SelectScene(fifthPage);
    KS_UNITTEST_ASSERT(sceneModel.GetSketchView()->GetPage() == fifthPage);
    sceneModel.SelectScene(thirdPage);
    KS_UNITTEST_ASSERT(sceneModel.GetSketchView()->GetPage() == thirdPage);

    // The pointers are taken anew by position, since the order of the duplicates has not been
    // checked. From here thirdPage is the page at number 2, whichever copy that is.
    firstPage = SceneModel::FirstDocPage(skDoc);
    secondPage = SceneModel::NextDocPage(firstPage);
    thirdPage = SceneModel::NextDocPage(secondPage);
    // A scene is placed before the second argument, and null means the end. With A B C D E and C
    // as thirdPage, the moves give C A B D E (number 0), A B D E C (number 4) and A C B D E
    // (number 1).
    sceneModel.MoveScene(thirdPage, firstPage);
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(thirdPage) == 0);
    sceneModel.MoveScene(thirdPage, NULL);
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(thirdPage) == 4);
    sceneModel.MoveScene(thirdPage, secondPage);
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(thirdPage) == 1);
}

// Checks that names from the FIQAStrings constants come back from the page unchanged after a
// rename.
void ScenePanelTest::ModelFIQATest(const TestContext&)
{
    SceneModel sceneModel;
    std::unique_ptr<AutoCloseDocument> closer;
    OpenNewDocument();
    CSketchDoc* skDoc = BindAndCheckModel(sceneModel, closer);

    KS_UNITTEST_ASSERT(sceneModel.NumScenes() == 1);
    const int numScenes1 = sceneModel.NumScenes();
    sceneModel.AddScene();
    const int numScenes2 = sceneModel.NumScenes();
    KS_UNITTEST_ASSERT(numScenes1 == numScenes2 - 1);
    KS_UNITTEST_ASSERT(numScenes2 == 2);

    CDocumentPage* firstPage = SceneModel::FirstDocPage(skDoc);
    CDocumentPage* secondPage = SceneModel::NextDocPage(firstPage);
    const CString testSceneName_HA(FIQAStrings::kLocString_HA);
    KS_UNITTEST_ASSERT(sceneModel.RenameScene(firstPage, testSceneName_HA));
    const CString firstPageName = firstPage->GetName();
    KS_UNITTEST_ASSERT(SameText(testSceneName_HA, firstPageName));
    const CString testSceneName_MB(FIQAStrings::kLocString_MB);
    // The two strings have to differ, as a name already used by the first scene would be refused.
    KS_UNITTEST_ASSERT(sceneModel.RenameScene(secondPage, testSceneName_MB));
    const CString secondPageName = secondPage->GetName();
    KS_UNITTEST_ASSERT(SameText(testSceneName_MB, secondPageName));
}

// Adds scenes through one bound model without a break; the scene of the new document counts too,
// so 1 + 100 gives 101.
void ScenePanelTest::ModelStressTest(const TestContext&)
{
    SceneModel sceneModel;
    std::unique_ptr<AutoCloseDocument> closer;
    OpenNewDocument();
    BindAndCheckModel(sceneModel, closer);

    KS_UNITTEST_ASSERT(sceneModel.NumScenes() == 1);
    for (int i = 0; i < 100; ++i)
        sceneModel.AddScene();
    const int numScenes = sceneModel.NumScenes();
    KS_UNITTEST_ASSERT(numScenes == 101);
}

void ScenePanelTest::PanelTest(const TestContext&)
{
    // Both state objects are made before the workspace is touched, because the toggle below may
    // change which panels are shown.
    PreserveTabPanelState output(kOutputPanel);
    PreserveTabPanelState scenes(kScenePanel);
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    // The call is a toggle, so it may run only while the panel is hidden; otherwise it would hide
    // the panel being tested.
    if (!pellowhost::PellowWorkspaceUtil::TabIsShown(workSpaceP, kScenePanel))
        pellowhost::PellowWorkspaceUtil::ToggleTabState(workSpaceP, kScenePanel);
    const pellowhost::PanelRef tab = pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, kScenePanel);
    // The cast gives null for a missing tab and for a panel of another type, so one assertion
    // covers both. The reference in tab stays alive while the raw pointer is used.
    auto* scenePanelP = dynamic_cast<kestoauth::ScenePanel*>(tab.get());
    KS_UNITTEST_ASSERT(scenePanelP != NULL);
    KS_UNITTEST_ASSERT(scenePanelP->GetDuplicateButton() != NULL);
    KS_UNITTEST_ASSERT(scenePanelP->GetAddButton() != NULL);
    KS_UNITTEST_ASSERT(scenePanelP->GetDeleteButton() != NULL);
    KS_UNITTEST_ASSERT(scenePanelP->GetSceneList() != NULL);
}

void ScenePanelTest::GotoMenuTest(const TestContext& ctx)
{
    SceneModel sceneModel;
    std::unique_ptr<AutoCloseDocument> closer;
    OpenFile(ctx, "10_scene_test.ksa", "scene");
    CSketchDoc* skDoc = BindAndCheckModel(sceneModel, closer);
    KS_UNITTEST_ASSERT(sceneModel.NumScenes() == 10);
    // Dereferenced without a check: the binding above could find a document only through a
    // non-null application.
    kestopro::App& theApp = *kestopro::App::GetApp();

    CDocumentPage* currentScene = CurrentScene(skDoc);
    // The media document is expected to open on its last scene, which is where the navigation
    // below starts.
    KS_UNITTEST_ASSERT(currentScene->GetName() == u"Scene 10");
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(currentScene) == 9);

    // The update call answers whether the command is available: there is no next scene after
    // number 9, and further down no previous one before number 0.
    KS_UNITTEST_ASSERT(theApp.GetActiveSketchView()->UpdatePageNext() == false);
    theApp.GetActiveSketchView()->OnPageFirst();
    currentScene = CurrentScene(skDoc);
    KS_UNITTEST_ASSERT(currentScene->GetName() == u"Scene 1");
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(currentScene) == 0);

    KS_UNITTEST_ASSERT(theApp.GetActiveSketchView()->UpdatePagePrevious() == false);
    // CurrentScene is asked again after every command, since the pointer held before still means
    // the scene that was left.
    theApp.GetActiveSketchView()->OnPageNext();
    currentScene = CurrentScene(skDoc);
    KS_UNITTEST_ASSERT(currentScene->GetName() == u"Scene 2");
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(currentScene) == 1);

    theApp.GetActiveSketchView()->OnPageLast();
    currentScene = CurrentScene(skDoc);
    KS_UNITTEST_ASSERT(currentScene->GetName() == u"Scene 10");
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(currentScene) == 9);

    theApp.GetActiveSketchView()->OnPagePrevious();
    currentScene = CurrentScene(skDoc);
    KS_UNITTEST_ASSERT(currentScene->GetName() == u"Scene 9");
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(currentScene) == 8);

    // The enablement of the scene items fills the Go To menu.
    orrin::uisupport::EnablementParms parms;
    parms.commandID = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Goto.Scene");
    orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms);
    // The count is valid only after the enablement update. Ten scenes leave five of the 15 items
    // for other entries.
    KS_UNITTEST_ASSERT(theApp.GetGotoMenu()->GetItemCount() == 15);
    // The list index counts from 0, so 2 leads to "Scene 3".
    theApp.GetActiveSketchView()->OnPageList(2);
    currentScene = CurrentScene(skDoc);
    KS_UNITTEST_ASSERT(currentScene->GetName() == u"Scene 3");
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(currentScene) == 2);

    // Picks the last scene from the menu size: 15 - 6 = 9, the index of "Scene 10". A change in
    // the number of other menu items shifts this result.
    theApp.GetActiveSketchView()->OnPageList(theApp.GetGotoMenu()->GetItemCount() - 6);
    currentScene = CurrentScene(skDoc);
    KS_UNITTEST_ASSERT(currentScene->GetName() == u"Scene 10");
    KS_UNITTEST_ASSERT(sceneModel.GetSceneNumber(currentScene) == 9);
}

} // namespace KestoUnitTests
