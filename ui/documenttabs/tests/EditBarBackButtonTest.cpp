// The edit bar's back button, clicked as the user clicks it: after a symbol
// edited in place, a symbol page opened from a scene and a group entered,
// the button is on and one click goes back to the level below.
#include "ui/documenttabs/StageEditBar.h"
#include "ui/documenttabs/tests/StageWindowFixture.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "kestopro/workspace/TarvelSketchView.h"

namespace {

// Finds a frame that can hold the test's objects: the scene's children are searched from the last
// one back to the first layer met, then that layer's children from the front. A missing document,
// scene, content or layer leaves a null pointer that ends the loops, so the result is null.
CPicFrame* SceneKeyframe(CSketchDoc* doc)
{
    CDocumentPage* scene = doc ? doc->GetFirstPage() : nullptr;
    CPicPage* content = scene ? scene->GetContent() : nullptr;
    CPicLayer* layer = nullptr;
    for (CPicObj* row = content ? content->GetLastChild() : nullptr; row && !layer; row = row->GetPrev())
        layer = row->GetCPicLayerPtr();
    for (CPicObj* child = layer ? layer->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (CPicFrame* frame = child->GetCPicFramePtr())
            return frame;
    return nullptr;
}

using EditBarBackButtonTest = StageWindowTest;

// The three ways in share one document and one view, so the state after each click back is also
// the start of the next way.
TEST_F(EditBarBackButtonTest, OneClickGoesBackOneLevelFromEveryWayIn)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    tarvel::StageEditBar* bar = panel->GetEditBar();
    ASSERT_TRUE(bar && bar->GetBackButton());
    TarvelSketchView* view = panel->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    CDocumentPage* scene = doc->GetFirstPage();
    CPicFrame* frame = SceneKeyframe(doc);
    ASSERT_TRUE(frame);

    // The page is labelled and added to the document before the instance attaches to it; its label
    // "Ball" is the second level expected in the path.
    auto* page = new CDocumentPage(doc);
    page->Create(doc, true);
    page->SetLabel(u"Ball");
    doc->AddSymbol(page, nullptr, true);
    auto* instance = new CPicSymbol(false);
    frame->AddChild(instance);
    instance->Attach(page);
    // The group is a CPicShape with another one inside, and its level is expected to read "Group".
    auto* group = new CPicShape;
    frame->AddChild(group);
    group->AddChild(new CPicShape);

    // The lambdas capture by reference, which holds because they run while this function's locals
    // are alive. Each path is listed from the root.
    const struct {
        const char* way;
        std::function<void()> enter;
        std::vector<std::u16string> path;
    } ways[] = {
        {"symbol in place", [&] { view->EditSymbolInPlace(instance); }, {u"Scene 1", u"Ball"}},
        // What the library, Edit Symbols and the bar's symbol menu do.
        {"symbol page", [&] { view->SetPage(page, 0, 0, -1); }, {u"Scene 1", u"Ball"}},
        {"group", [&] { view->EditGroup(group, true); }, {u"Scene 1", u"Group"}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // These are assertions because a way that starts from another page or a deeper path would
        // make the checks after it meaningless.
        ASSERT_EQ(view->GetPage(), scene);
        ASSERT_EQ(bar->GetPathLabels(), std::vector<std::u16string>{u"Scene 1"});
        // With only the root level in the path there is nothing to go back to, so the button has
        // to be off.
        EXPECT_FALSE(bar->GetBackButton()->isEnabled());
        way.enter();
        Settle();
        EXPECT_EQ(bar->GetPathLabels(), way.path);
        EXPECT_TRUE(bar->GetBackButton()->isEnabled());
        QTest::mouseClick(bar->GetBackButton(), Qt::LeftButton);
        Settle();
        // The ways in are different calls on the view, so its page, edit group and in-place state
        // are each checked, not only the labels.
        EXPECT_EQ(view->GetPage(), scene);
        EXPECT_EQ(view->GetEditGroup(), nullptr);
        EXPECT_FALSE(view->InSymbolInPlace());
        EXPECT_EQ(bar->GetPathLabels(), std::vector<std::u16string>{u"Scene 1"});
        EXPECT_FALSE(bar->GetBackButton()->isEnabled());
        // A failed EXPECT lets the loop go on, so a view left on another page is put back on the
        // scene for the next way.
        if (view->GetPage() != scene) {
            view->SetPage(scene, 0, 0, -1);
        }
    }
}

// A second symbol page opened from the first still has the scene below it.
TEST_F(EditBarBackButtonTest, FromOneSymbolPageToAnotherTheSceneStaysBelow)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    tarvel::StageEditBar* bar = panel->GetEditBar();
    TarvelSketchView* view = panel->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    auto symbol = [doc](const char16_t* name) {
        auto* page = new CDocumentPage(doc);
        page->Create(doc, true);
        page->SetLabel(name);
        doc->AddSymbol(page, nullptr, true);
        return page;
    };
    CDocumentPage* first = symbol(u"First");
    CDocumentPage* second = symbol(u"Second");
    view->SetPage(first, 0, 0, -1);
    view->SetPage(second, 0, 0, -1);
    // The second symbol page takes the place of the first instead of stacking on it: the path has
    // two levels, not three, and a single click therefore reaches the scene.
    EXPECT_EQ(bar->GetPathLabels(), (std::vector<std::u16string>{u"Scene 1", u"Second"}));
    ASSERT_TRUE(bar->GetBackButton()->isEnabled());
    QTest::mouseClick(bar->GetBackButton(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(view->GetPage(), doc->GetFirstPage());
    EXPECT_EQ(bar->GetPathLabels(), std::vector<std::u16string>{u"Scene 1"});
}

} // namespace
