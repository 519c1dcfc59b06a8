// The scene pages of the stage view: navigation past trashed scenes, the
// symbols in name order, the scenes menu, a new scene as one step; and
// entering what is selected and leaving the edited group.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Geometry/ShapeSelect.h"
#include "SceneDocument.h"
#include "SketchViewFixture.h"
#include "orrin/Menus.h"

namespace {

using namespace sketchviewtest;

// The scene document with the symbols a test adds.
struct ScenesDoc : SceneDocument {
    CDocumentPage* AddSymbol(const char16_t* name)
    {
        auto* page = new CDocumentPage(&d.doc);
        page->Create(&d.doc, true);
        page->SetLabel(name);
        CDocumentPage* last = d.doc.GetFirstSymbol();
        while (last && last->GetNextPage())
            last = last->GetNextPage();
        d.doc.AddSymbol(page, last, false);
        made.push_back(page);
        return page;
    }
    std::string Shown() const { return view.GetPage() ? view.GetPage()->GetName().ToUtf8() : "-"; }
};

TEST(SketchViewScenes, NavigationSkipsTrashedScenesAndItsEnablersAgree)
{
    ScenesDoc s;
    s.AddScene(u"Gone A", true);
    s.AddScene(u"Scene 2");
    s.AddScene(u"Gone B", true);
    s.view.SetPage(&s.d.scene);

    struct Step {
        void (CSketchView::*command)();
        const char* expected;
    } steps[] = {
        {&CSketchView::OnPageNext, "Scene 2"},
        // Only trashed scenes follow: Next stays.
        {&CSketchView::OnPageNext, "Scene 2"},
        {&CSketchView::OnPagePrevious, "Scene 1"},
        {&CSketchView::OnPagePrevious, "Scene 1"},
        {&CSketchView::OnPageLast, "Scene 2"},
        {&CSketchView::OnPageFirst, "Scene 1"},
    };
    for (const Step& step : steps) {
        (s.view.*step.command)();
        SCOPED_TRACE(step.expected);
        EXPECT_EQ(s.Shown(), step.expected);
        const bool onFirst = s.Shown() == "Scene 1";
        EXPECT_EQ(s.view.UpdatePageFirst(), !onFirst);
        EXPECT_EQ(s.view.UpdatePagePrevious(), !onFirst);
        EXPECT_EQ(s.view.UpdatePageNext(), onFirst);
        EXPECT_EQ(s.view.UpdatePageLast(), onFirst);
    }

    // The page keys take the same way.
    EXPECT_TRUE(s.view.HandleNavigationKeyDown(121, 0, 0, false, false, false));
    EXPECT_EQ(s.Shown(), "Scene 2");
    EXPECT_TRUE(s.view.HandleNavigationKeyDown(115, 0, 0, false, false, false));
    EXPECT_EQ(s.Shown(), "Scene 1");
    // With Control the key is used up and nothing moves.
    EXPECT_TRUE(s.view.HandleNavigationKeyDown(119, 0, 0, false, true, false));
    EXPECT_EQ(s.Shown(), "Scene 1");
}

TEST(SketchViewScenes, ChangeSceneRecordsTheSceneIndexItsReplayShows)
{
    ScenesDoc s;
    s.AddScene(u"Gone", true);
    CDocumentPage* two = s.AddScene(u"Scene 2");
    s.view.SetPage(&s.d.scene);
    s.d.doc.FreeTransactions(0);
    s.view.ChangePage(two, 0);
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    s.d.doc.GetUndoDescriptors(undo, redo, out);
    ASSERT_FALSE(undo.empty());
    EXPECT_EQ(undo.back().GetEditType(), 265);
    int32_t index = -1;
    ASSERT_EQ(undo.back().GetArguments(1, &index), 1);
    // The replay is editScene(index): the trashed page before is no scene.
    EXPECT_EQ(index, 1);
}

// The library's sorted order: symbol pages keep the document's order
// (no library item orders itself before another).
TEST(SketchViewScenes, ASymbolsTimelineWalksTheSymbolsInTheLibrarysOrder)
{
    ScenesDoc s;
    CDocumentPage* b = s.AddSymbol(u"beta");
    s.AddSymbol(u"Alpha");
    s.AddSymbol(u"gamma");
    std::vector<std::string> order;
    for (CDocumentPage* page = s.d.doc.GetFirstSymbol(); page; page = page->GetNextPage())
        order.push_back(page->GetName().ToUtf8());
    ASSERT_EQ(order.size(), 3u);
    s.view.SetPage(b);
    s.view.OnPageFirst();
    EXPECT_EQ(s.Shown(), order[0]);
    s.view.OnPageNext();
    EXPECT_EQ(s.Shown(), order[1]);
    s.view.OnPageNext();
    EXPECT_EQ(s.Shown(), order[2]);
    s.view.OnPageNext();
    EXPECT_EQ(s.Shown(), order[2]);
    s.view.OnPagePrevious();
    EXPECT_EQ(s.Shown(), order[1]);
    s.view.OnPageLast();
    EXPECT_EQ(s.Shown(), order[2]);
}

TEST(SketchViewScenes, TheScenesMenuListsAtMost32PagesAndShowsTheChosenOne)
{
    ScenesDoc s;
    s.AddScene(u"Trashed", true);
    for (int i = 2; i <= 40; ++i)
        s.AddScene(CString::FromUtf8("Scene " + std::to_string(i)).Str().c_str());
    s.view.SetPage(&s.d.scene);

    orrin::uisupport::Menu menu(u"goto", u"Go To");
    for (int i = 0; i < 6; ++i)
        menu.AppendItem(u"fixed", 100 + i);
    menu.AppendItem(u"stale", 999);
    bool checked = false;
    CString name;
    ASSERT_TRUE(s.view.OnUpdatePageList(&menu, 5000, checked, name));
    EXPECT_TRUE(checked);
    EXPECT_EQ(name.ToUtf8(), "Scene 1");
    ASSERT_EQ(menu.GetItemCount(), 6 + 31);
    EXPECT_EQ(menu.GetItemText(5), u"Scene 1");
    EXPECT_TRUE(menu.GetItem(5).checked);
    EXPECT_EQ(menu.GetItemText(6), u"Scene 2");
    EXPECT_EQ(menu.GetItemCommand(6), 5000);
    EXPECT_EQ(menu.GetItemText(36), u"Scene 32");
    EXPECT_FALSE(menu.GetItem(36).checked);

    ASSERT_TRUE(s.view.OnUpdatePageList(3, checked, name));
    EXPECT_EQ(name.ToUtf8(), "Scene 4");
    EXPECT_FALSE(checked);
    s.view.OnPageList(3);
    EXPECT_EQ(s.Shown(), "Scene 4");
    ASSERT_TRUE(s.view.OnUpdatePageList(3, checked, name));
    EXPECT_TRUE(checked);
    // Outside 1 to 31 nothing is named; past the end nothing is shown.
    name = CString(u"kept");
    ASSERT_TRUE(s.view.OnUpdatePageList(32, checked, name));
    EXPECT_EQ(name.ToUtf8(), "kept");
    s.view.OnPageList(60);
    EXPECT_EQ(s.Shown(), "Scene 4");
}

TEST(SketchViewScenes, AddSceneIsOneStepAfterTheCurrentSceneOrAfterTheLastFromASymbol)
{
    ScenesDoc s;
    CDocumentPage* second = s.AddScene(u"Scene 2");
    CDocumentPage* symbol = s.AddSymbol(u"Sym");
    std::vector<std::string> events;
    sketchviewtest::ScriptEventRecorder recorder([&](const std::string& event) { events.push_back(event); });
    s.view.SetPage(&s.d.scene);
    s.d.doc.SetScenesChanged(false);
    s.view.OnPageAddpage();
    EXPECT_TRUE(s.d.doc.GetScenesChanged()) << "the document's scenes changed";
    CDocumentPage* made = s.view.GetPage();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(s.d.scene.GetNextPage(), made);
    EXPECT_EQ(made->GetNextPage(), second);
    EXPECT_FALSE(made->IsSymbol());
    ASSERT_NE(made->GetContent(), nullptr);
    EXPECT_EQ(s.view.ActiveFrame(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"layerChanged", "frameChanged"}));
    EXPECT_EQ(UndoText(s.view), "on Undo New Scene");

    // Undone, the scene goes to the trash and navigation passes it by (the
    // document destroys it with the history).
    s.view.HandleEditUndo();
    EXPECT_TRUE(CSketchDoc::IsInTrash(made));
    s.view.SetPage(&s.d.scene);
    s.view.OnPageNext();
    EXPECT_EQ(s.view.GetPage(), second);

    // From a symbol's timeline the new scene follows the last scene.
    s.view.SetPage(symbol);
    s.view.OnPageAddpage();
    CDocumentPage* fromSymbol = s.view.GetPage();
    ASSERT_NE(fromSymbol, symbol);
    s.made.push_back(fromSymbol);
    EXPECT_EQ(second->GetNextPage(), fromSymbol);
    EXPECT_EQ(fromSymbol->GetNextPage(), nullptr);
}

TEST(SketchViewScenes, DeletePageNeedsADocument)
{
    ScenesDoc s;
    CDocumentPage* second = s.AddScene(u"Scene 2");
    DeletePage(second, nullptr);
    EXPECT_FALSE(CSketchDoc::IsInTrash(second));
    DeletePage(second, &s.d.doc);
    EXPECT_TRUE(CSketchDoc::IsInTrash(second));
    // The document destroys it with the history.
    s.made.pop_back();
}

// One keyframe with loose art, a drawing object and a group holding one.
struct EnterScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* object = AddDrawingBox(frame, SRECT{0, 1000, 0, 1000});
    TestSketchView view;
    EnterScene()
    {
        AddFilledRect(frame, SRECT{3000, 4000, 0, 1000}, kRed);
        layer->SetCurrent();
        view.SetPage(&d.scene);
    }
};

TEST(SketchViewScenes, EnterTakesADrawingObjectButNotLooseArt)
{
    {
        EnterScene s;
        ShapeSelectAll(&s.frame->shape, true);
        EXPECT_FALSE(s.view.CanSelectionEnterGroup());
        s.view.OnGroupEntergroup();
        EXPECT_FALSE(s.view.InGroup());
    }
    {
        // A drawing object counts as shape selection for the row's enabler,
        // yet the command enters it; a group enables the row.
        EnterScene s;
        s.object->Select(true, true);
        EXPECT_FALSE(s.view.CanSelectionEnterGroup());
        EXPECT_TRUE(s.view.CanEditInPlace());
        auto* group = new CPicShape(false);
        s.frame->AddChild(group);
        group->AddChild(new CPicShape(false));
        s.view.DeselectAll();
        group->Select(true, true);
        EXPECT_TRUE(s.view.CanSelectionEnterGroup());
        s.view.DeselectAll();
        s.object->Select(true, true);
        s.view.OnGroupEntergroup();
        EXPECT_EQ(s.view.GetEditGroup(), s.object);
        s.view.OnGroupExitgroup();
        EXPECT_FALSE(s.view.InGroup());
    }
    {
        // Edit in place of a drawing object enters it the same way.
        EnterScene s;
        s.object->Select(true, true);
        s.view.OnCmdButtonEditInPlace();
        EXPECT_EQ(s.view.GetEditGroup(), s.object);
    }
    {
        // Two objects: neither enters.
        EnterScene s;
        CPicShape* other = AddDrawingBox(s.frame, SRECT{5000, 6000, 0, 1000});
        s.object->Select(true, true);
        other->Select(true, true);
        EXPECT_FALSE(s.view.CanSelectionEnterGroup());
        EXPECT_FALSE(s.view.CanEditInPlace());
    }
}

TEST(SketchViewScenes, LeavingAGroupEmptiedInsideRemovesItAsAStepOfItsOwn)
{
    EnterScene s;
    auto* group = new CPicShape(false);
    s.frame->AddChild(group);
    group->AddChild(new CPicShape(false));
    group->Select(true, true);
    s.view.OnGroupEntergroup();
    ASSERT_EQ(s.view.GetEditGroup(), group);
    group->GetFirstChild()->Clear();
    s.view.OnGroupExitgroup();
    EXPECT_FALSE(s.view.InGroup());
    for (CPicObj* child = s.frame->GetFirstChild(); child; child = child->GetNext())
        EXPECT_NE(child, group);
    TransactionDescriptor step;
    ASSERT_TRUE(s.d.doc.GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 1);
    // Nothing is edited: leaving does nothing.
    s.view.OnGroupExitgroup();
    EXPECT_FALSE(s.view.InGroup());
}

} // namespace
