// The target records a document gives: named and unnamed clips through the
// symbols' timelines, buttons, graphics left out (with what they hold), one
// record per name in a timeline, scenes and symbols read in when they are
// not in memory; the calling object's path and the relative
// and absolute paths built from it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"

#include "SketchView/tests/SketchViewFixture.h"
#include "Dialogs/TargetModel.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "Alerts/Alerts.h"
#include "Dialogs/ItemTree.h"
#include "Dialogs/TellTargetIlskDialog.h"
#include "nubraui/controls/Controls.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace {

using tarvel::model::CTargetRec;
using tarvel::model::TargetItem;
using tarvel::model::TellTargetIlskDialogModel;

class TargetRecordTest : public ::testing::Test {
protected:
    // An instance of `page` with a behaviour (0 graphic, 1 button, 2 clip)
    // and a name, in the first keyframe of `timeline` (the scene's by default).
    CPicSymbol* Put(CDocumentPage* page, int behavior, const char16_t* name, CDocumentPage* timeline = nullptr)
    {
        CPicSymbol* instance = nullptr;
        if (timeline) {
            instance = new CPicSymbol(false);
            timeline->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(instance, CPicObj::kLast);
            instance->Attach(page);
        } else {
            instance = doc.Place(page);
        }
        instance->SetBehavior(behavior);
        if (*name)
            instance->SetInstanceName(CString(name));
        return instance;
    }
    void Fill(TellTargetIlskDialogModel& model, CTargetRec* record, TargetItem* parent)
    {
        TargetItem* item = model.AddItem(parent, record);
        for (const auto& child : record->GetChildren())
            Fill(model, child.get(), item);
    }
    std::vector<std::u16string> Rows(TellTargetIlskDialogModel& model)
    {
        std::vector<std::u16string> rows;
        for (TargetItem* item : model.GetItems())
            rows.push_back(item->GetLabel(0));
        return rows;
    }
    TargetItem* Item(TellTargetIlskDialogModel& model, const std::u16string& label)
    {
        for (TargetItem* item : model.GetItems())
            if (item->GetLabel(0) == label)
                return item;
        return nullptr;
    }

    symboltest::SymbolDocument doc;
};

TEST_F(TargetRecordTest, TheDocumentsClipsAndButtonsAreListedThroughTheirTimelines)
{
    doc.Begin();
    CDocumentPage* s1 = doc.AddSymbol(1, {5});
    CDocumentPage* s2 = doc.AddSymbol(2, {5});
    CDocumentPage* s3 = doc.AddSymbol(3, {5});
    CDocumentPage* s4 = doc.AddSymbol(4, {5});
    CPicSymbol* outer = Put(s1, 2, u"outer");
    Put(s1, 2, u"outer");                  // the same name again: one record
    CPicSymbol* button = Put(s4, 1, u"btn");
    Put(s3, 0, u"");                       // a graphic: neither it nor its clip
    Put(s4, 2, u"hidden", s3);
    CPicSymbol* unnamed = Put(s2, 2, u"", s1);
    Put(s2, 2, u"", s1);                   // unnamed of one symbol: one record
    CPicSymbol* deep = Put(s4, 2, u"deep", s2);
    doc.End();

    CString path;
    TellTargetIlskDialogModel model(path, &doc.doc);
    Fill(model, &model.GetRootRecord(), nullptr);
    EXPECT_EQ(Rows(model), (std::vector<std::u16string>{u"root", u"btn", u"outer", u"  (Symbol 2)", u"deep"}));
    EXPECT_EQ(Item(model, u"btn")->GetRecord()->GetKind(), CTargetRec::kButton);
    EXPECT_EQ(Item(model, u"deep")->GetRecord()->GetKind(), CTargetRec::kMovieClip);
    EXPECT_EQ(Item(model, u"deep")->GetRecord()->GetObject(), deep);
    CTargetRec* unnamedRecord = Item(model, u"  (Symbol 2)")->GetRecord();
    EXPECT_EQ(unnamedRecord->GetObject(), unnamed);
    EXPECT_FALSE(unnamedRecord->IsNamed());
    const std::u16string hash = unnamedRecord->GetPathComponent();
    ASSERT_EQ(hash.rfind(u"##", 0), 0u);

    // Paths from each calling object: none (a scene frame), a clip, a clip
    // inside an unnamed one, a button.
    struct Case {
        CPicObj* calling;
        std::u16string callingPath, target;
        int mode;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {nullptr, u"", u"deep", TellTargetIlskDialogModel::kRelative, u"this.outer." + hash + u".deep"},
        {nullptr, u"", u"root", TellTargetIlskDialogModel::kRelative, u"this"},
        {nullptr, u"", u"deep", TellTargetIlskDialogModel::kAbsolute, u"Object(root).outer." + hash + u".deep"},
        {nullptr, u"", u"root", TellTargetIlskDialogModel::kAbsolute, u"Object(root)"},
        {outer, u"outer.", u"outer", TellTargetIlskDialogModel::kRelative, u"this"},
        {outer, u"outer.", u"deep", TellTargetIlskDialogModel::kRelative, u"this." + hash + u".deep"},
        {outer, u"outer.", u"btn", TellTargetIlskDialogModel::kRelative, u"Object(this.parent).btn"},
        {outer, u"outer.", u"root", TellTargetIlskDialogModel::kRelative, u"Object(this.parent)"},
        {deep, u"outer." + hash + u".deep.", u"btn", TellTargetIlskDialogModel::kRelative,
         u"Object(this.parent.parent.parent).btn"},
        {button, u"btn.", u"outer", TellTargetIlskDialogModel::kRelative, u"Object(this).outer"},
        {doc.content, u"", u"outer", TellTargetIlskDialogModel::kRelative, u"this.outer"},
    };
    for (const Case& c : cases) {
        model.SetCallingObject(c.calling);
        EXPECT_EQ(model.GetPathForCallingObj().Str(), c.callingPath);
        model.m_mode = c.mode;
        model.UpdateSelectedItem(Item(model, c.target));
        EXPECT_EQ(path.Str(), c.expected) << CString(c.target).ToUtf8() << " mode " << c.mode;
    }

    // An absolute path through the unnamed clip asks for names and keeps
    // the path it had.
    alerttest::BoxDriver boxes;
    model.SetCallingObject(nullptr);
    model.GetPathForCallingObj();
    model.m_mode = TellTargetIlskDialogModel::kAbsolute;
    model.UpdateSelectedItem(Item(model, u"outer"));
    model.m_selectedItem = Item(model, u"deep");
    EXPECT_FALSE(model.UpdateTargetPath(true));
    EXPECT_EQ(path, CString(u"Object(root).outer"));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, u"All objects in path require instance names.");
}

TEST_F(TargetRecordTest, ASymbolHoldingItselfIsNotWalkedInsideItself)
{
    doc.Begin();
    CDocumentPage* s1 = doc.AddSymbol(1, {5});
    Put(s1, 2, u"a");
    Put(s1, 2, u"self", s1);
    doc.End();
    CString path;
    TellTargetIlskDialogModel model(path, &doc.doc);
    Fill(model, &model.GetRootRecord(), nullptr);
    EXPECT_EQ(Rows(model), (std::vector<std::u16string>{u"root", u"a", u"self"}));
}

// A document whose scenes and symbols are read from its store on their
// first reference, as a binary document's are, and let go again when no one
// holds them (the document keeps no pages): the second scene holds the clip
// "a" of symbol A, whose timeline holds the clip "b" of symbol B.
class StoredPagesDocument : public CSketchDoc {
public:
    StoredPagesDocument()
    {
        pages = {&scene1, &scene2, &symbolA, &symbolB};
        scene1.SetNextPage(&scene2);
        scene2.SetPrevPage(&scene1);
        SetFirstPage(&scene1);
        symbolA.SetSymbolNumber(1);
        symbolA.SetLabel(u"A");
        symbolB.SetSymbolNumber(2);
        symbolB.SetLabel(u"B");
        symbolA.SetNextPage(&symbolB);
        symbolB.SetPrevPage(&symbolA);
        SetFirstSymbol(&symbolA);
        SetKeepPagesLoaded(false);
    }
    ~StoredPagesDocument() override
    {
        CPicObj::sDeleteContext = this;
        for (CDocumentPage* page : pages)
            page->FreeContents();
        CPicObj::sDeleteContext = nullptr;
        symbolA.Orphan();
        symbolB.Orphan();
        SetFirstPage(nullptr);
        SetFirstSymbol(nullptr);
    }
    void ReadPage(CDocumentPage* page) override
    {
        ++reads[page];
        auto* content = new CPicPage;
        page->SetContent(content);
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        CPicFrame* key = layer->Create();
        key->SetDuration(1);
        CDocumentPage* symbol = page == &scene2 ? &symbolA : page == &symbolA ? &symbolB : nullptr;
        if (symbol) {
            auto* instance = new CPicSymbol(false);
            key->AddChild(instance, CPicObj::kLast);
            instance->Attach(symbol);
            instance->SetBehavior(2);
            instance->SetInstanceName(CString(symbol == &symbolA ? u"a" : u"b"));
        }
        page->SetModified(false);
    }
    void WritePage(CDocumentPage* page) override { page->SetModified(false); }

    CDocumentPage scene1{ModelOf(this)};
    CDocumentPage scene2{ModelOf(this)};
    CDocumentPage symbolA{ModelOf(this)};
    CDocumentPage symbolB{ModelOf(this)};
    std::vector<CDocumentPage*> pages;
    std::map<CDocumentPage*, int> reads;
};

TEST(TargetRecordPages, ScenesAndSymbolsNotInMemoryAreReadAndHeldWhileTheModelLives)
{
    StoredPagesDocument doc;
    for (CDocumentPage* page : doc.pages)
        ASSERT_EQ(page->GetContent(), nullptr);
    {
        CString path;
        TellTargetIlskDialogModel model(path, &doc);
        std::vector<std::u16string> rows;
        std::vector<CPicObj*> objects;
        std::function<void(CTargetRec&)> walk = [&](CTargetRec& record) {
            rows.push_back(record.GetName().Str());
            objects.push_back(record.GetObject());
            for (const auto& child : record.GetChildren())
                walk(*child);
        };
        walk(model.GetRootRecord());
        EXPECT_EQ(rows, (std::vector<std::u16string>{u"root", u"a", u"b"}));
        // The records' objects are those of the pages held in memory.
        for (CDocumentPage* page : doc.pages)
            EXPECT_NE(page->GetContent(), nullptr) << CString(page->GetName()).ToUtf8();
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(objects[1]->GetParent()->GetParent()->GetParent(), doc.scene2.GetContent());
        EXPECT_EQ(objects[2]->GetParent()->GetParent()->GetParent(), doc.symbolA.GetContent());
        EXPECT_EQ(static_cast<CPicSymbol*>(objects[2])->GetLibraryPage(), &doc.symbolB);
    }
    // The model let go of them.
    for (CDocumentPage* page : doc.pages)
        EXPECT_EQ(page->GetContent(), nullptr) << CString(page->GetName()).ToUtf8();
    EXPECT_EQ(doc.reads[&doc.scene1], 1);
    EXPECT_EQ(doc.reads[&doc.scene2], 1);
}

// A stage with the clips "ball" and "cube" (symbols Ball and Cube) on the
// scene's one keyframe, seen through a view.
struct CallingStage {
    sketchviewtest::StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    sketchviewtest::TestSketchView view;
    CDocumentPage* ballPage = nullptr;
    CDocumentPage* cubePage = nullptr;
    CPicSymbol* ball = nullptr;
    CPicSymbol* cube = nullptr;
    CallingStage()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        ball = Convert(u"Ball", u"ball", SRECT{0, 400, 0, 400}, &ballPage);
        cube = Convert(u"Cube", u"cube", SRECT{600, 900, 0, 300}, &cubePage);
        view.DeselectAll();
    }
    ~CallingStage()
    {
        TellTargetIlskDialogModel::SetScriptedObjectSource(nullptr);
        TellTargetIlskDialogModel::SetNamePrompt(nullptr);
        view.SetPage(&d.scene);
    }
    // Ball's timeline holds a clip "inner" (of Cube); the ball on the stage
    // loses its name.
    void PutInnerInUnnamedBall()
    {
        auto* inner = new CPicSymbol(false);
        ballPage->GetContent()->GetFirstChild()->GetFirstChild()->AddChild(inner, CPicObj::kLast);
        inner->Attach(cubePage);
        inner->SetBehavior(2);
        inner->SetInstanceName(CString(u"inner"));
        ball->SetInstanceName(CString());
    }
    CPicSymbol* Convert(const char16_t* label, const char16_t* name, const SRECT& bounds, CDocumentPage** page)
    {
        view.DeselectAll();
        auto* box = new CPicShape(false);
        frame->AddChild(box, CPicObj::kLast);
        sketchviewtest::AddFilledRect(box, bounds, sketchviewtest::kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        box->Select(true, true);
        CString symbolName(label);
        CDocumentPage* made = view.DoConvertToSymbol(2, symbolName, 0, kNoParentID, false, nullptr);
        if (page)
            *page = made;
        CPicSymbol* instance = nullptr;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (CPicSymbol* symbol = child->GetCPicSymbolPtr(); symbol && symbol->GetLibraryPage() == made)
                instance = symbol;
        if (instance) {
            instance->SetBehavior(2);
            instance->SetInstanceName(CString(name));
        }
        return instance;
    }
    // The model's rows and the relative path of each.
    static std::vector<std::u16string> Paths(TellTargetIlskDialogModel& model)
    {
        std::function<void(CTargetRec*, TargetItem*)> fill = [&](CTargetRec* record, TargetItem* parent) {
            TargetItem* item = model.AddItem(parent, record);
            for (const auto& child : record->GetChildren())
                fill(child.get(), item);
        };
        fill(&model.GetRootRecord(), nullptr);
        model.GetPathForCallingObj();
        std::vector<std::u16string> paths;
        for (TargetItem* item : model.GetItems())
            paths.push_back(model.PathFor(item, TellTargetIlskDialogModel::kRelative).Str());
        return paths;
    }
};

// The base of relative paths: the Actions panel's script (a frame of a
// symbol's timeline stands for the symbol's first instance), else the one
// selected object; a context that holds no script lists the root only.
TEST(TargetCallingObject, TheActionsPanelsScriptOrTheOneSelectedObjectIsTheBase)
{
    CallingStage s;
    ASSERT_TRUE(s.ball && s.cube && s.ballPage);
    CString path;
    {
        // Nothing selected: a frame script of the scene.
        TellTargetIlskDialogModel model(path, &s.d.doc, &s.view);
        EXPECT_EQ(model.GetCallingObject(), nullptr);
        EXPECT_EQ(model.GetCurrentActionContainer(), &s.frame->Actions());
        EXPECT_EQ(CallingStage::Paths(model), (std::vector<std::u16string>{u"this", u"this.ball", u"this.cube"}));
    }
    s.ball->Select(true, true);
    {
        TellTargetIlskDialogModel model(path, &s.d.doc, &s.view);
        EXPECT_EQ(model.GetCallingObject(), s.ball);
        EXPECT_FALSE(model.InvalidSelection());
        EXPECT_EQ(CallingStage::Paths(model),
                  (std::vector<std::u16string>{u"Object(this.parent)", u"this", u"Object(this.parent).cube"}));
        EXPECT_EQ(model.GetPathForCallingObj(), CString(u"ball."));
    }
    s.cube->Select(true, true);
    {
        // Two objects: no script can be written there.
        TellTargetIlskDialogModel model(path, &s.d.doc, &s.view);
        EXPECT_EQ(model.GetCallingObject(), nullptr);
        EXPECT_TRUE(model.InvalidSelection());
        EXPECT_EQ(model.GetCurrentActionContainer(), nullptr);
        EXPECT_EQ(model.GetRootRecord().GetChildCount(), 0u);
    }
    // The Actions panel outranks the selection: a frame of Ball's timeline
    // runs in its instance, a scene frame in the scene.
    CPicObj* shown = s.ballPage->GetContent()->GetFirstChild()->GetFirstChild();
    ASSERT_TRUE(shown && shown->GetCPicFramePtr());
    TellTargetIlskDialogModel::SetScriptedObjectSource([&](CSketchView* view) { return view == &s.view ? shown : nullptr; });
    {
        TellTargetIlskDialogModel model(path, &s.d.doc, &s.view);
        EXPECT_EQ(model.GetCallingObject(), s.ball);
        EXPECT_EQ(CallingStage::Paths(model)[2], u"Object(this.parent).cube");
    }
    shown = s.frame;
    {
        TellTargetIlskDialogModel model(path, &s.d.doc, &s.view);
        EXPECT_EQ(model.GetCallingObject(), s.frame);
        EXPECT_EQ(CallingStage::Paths(model), (std::vector<std::u16string>{u"this", u"this.ball", u"this.cube"}));
    }
    {
        // Without a view nothing is the base.
        TellTargetIlskDialogModel model(path, &s.d.doc, nullptr);
        EXPECT_EQ(model.GetCallingObject(), nullptr);
    }
}

// A path through an unnamed instance asks for its name: a given name is
// written into the document as one undoable step and shows in the row; a
// declined one keeps the placeholder (the absolute form then warns), and
// declining the chosen instance itself gives no path.
TEST(TargetCallingObject, AnUnnamedInstanceOnThePathIsNamedWhenTheUserGivesAName)
{
    CallingStage s;
    ASSERT_TRUE(s.ball && s.cube && s.ballPage && s.cubePage);
    s.PutInnerInUnnamedBall();

    std::vector<std::u16string> asked;
    CString answer;
    TellTargetIlskDialogModel::SetNamePrompt([&](const CString& prompt, CString& name) {
        asked.push_back(prompt.Str());
        name = answer;
        return !answer.IsEmpty();
    });
    alerttest::BoxDriver boxes(alerttest::Press(alerttest::UI_MessageBox::kButtonOK));
    CString path;
    TellTargetIlskDialogModel model(path, &s.d.doc, &s.view);
    CallingStage::Paths(model);
    auto item = [&](const std::u16string& label) -> TargetItem* {
        for (TargetItem* at : model.GetItems())
            if (at->GetLabel(0) == label)
                return at;
        return nullptr;
    };
    ASSERT_NE(item(u"inner"), nullptr);
    ASSERT_NE(item(u"  (Ball)"), nullptr);

    // Declined for the ball on the way: the placeholder stays; absolute warns.
    EXPECT_TRUE(model.UpdateSelectedItem(item(u"inner")));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], u"Instance name required to use this object as a target.\r\n <Ball>");
    EXPECT_EQ(path.Str().rfind(u"this.##", 0), 0u);
    EXPECT_FALSE(model.m_needRebuild);
    model.m_mode = TellTargetIlskDialogModel::kAbsolute;
    EXPECT_FALSE(model.UpdateTargetPath(true));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, u"All objects in path require instance names.");
    // Declined for the chosen instance itself: no path.
    EXPECT_FALSE(model.UpdateSelectedItem(item(u"  (Ball)")));
    EXPECT_EQ(path, CString());

    // Given: written, shown, and the path goes through it.
    answer = CString(u"b");
    const size_t asks = asked.size();
    EXPECT_TRUE(model.UpdateTargetPath(true));
    EXPECT_EQ(asked.size(), asks + 1);
    EXPECT_EQ(path, CString(u"Object(root).b"));
    EXPECT_EQ(s.ball->GetInstanceName(), CString(u"b"));
    EXPECT_TRUE(model.m_needRebuild);
    EXPECT_NE(item(u"b"), nullptr);
    model.m_mode = TellTargetIlskDialogModel::kRelative;
    EXPECT_TRUE(model.UpdateSelectedItem(item(u"inner")));
    EXPECT_EQ(path, CString(u"this.b.inner"));
    EXPECT_EQ(asked.size(), asks + 1);  // nothing left to ask
    s.view.HandleEditUndo();
    EXPECT_EQ(s.ball->GetInstanceName(), CString());
}

// Insert Target Path on the active view: a click through the unnamed ball,
// named in the prompt, shows the new name in the rows, which keep their
// open state and the selection.
TEST(TargetCallingObject, ANameGivenOnAClickShowsInTheRowsWhichKeepTheirState)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    CallingStage s;
    ASSERT_TRUE(s.ball && s.ballPage && s.cubePage);
    s.PutInnerInUnnamedBall();
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    fakeViews.emplace([&]() -> CSketchView* { return &s.view; });
    TellTargetIlskDialogModel::SetNamePrompt([](const CString&, CString& name) {
        name = CString(u"b");
        return true;
    });
    std::vector<std::string> log;
    dialogtest::LayoutRuns runs([&](nubraui::controls::UI_Dialog& window) {
        auto* tree = dynamic_cast<tarvel::controls::ItemTree*>(nubraui::controls::FindViewByID(window, "UI_TARGET_TREE"));
        auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "ID_Target_Path"));
        ASSERT_TRUE(tree && field);
        auto row = [&](const char16_t* label) -> tarvel::controls::ItemTree::Row* {
            for (size_t i = 0; i < tree->CountRows(false); ++i)
                if (tree->GetCellString(tree->UI_MultiColumnTree::GetRow(i), 0) == label)
                    return tree->UI_MultiColumnTree::GetRow(i);
            return nullptr;
        };
        auto state = [&](const char* when, const char16_t* clip) {
            auto* selected = tree->GetSingleSelectedItem();
            log.push_back(std::string(when) + ": " + (tree->IsRowOpen(row(u"root")) ? "root open, " : "") +
                          (row(clip) && tree->IsRowOpen(row(clip)) ? "clip open, " : "clip closed, ") +
                          (selected ? CString(selected->GetLabel(0)).ToUtf8() : std::string("none")) + ", " +
                          CString(field->GetText()).ToUtf8());
        };
        state("open", u"  (Ball)");
        tree->OpenRow(row(u"  (Ball)"));
        tree->SelectRow(row(u"inner"), true, true);
        state("named", u"b");
        EXPECT_EQ(row(u"  (Ball)"), nullptr) << "the old label is gone";
        window.RequestDefault();
    });
    CString path;
    EXPECT_EQ(tarvel::dialogs::DoTellTargetIlskDialog(path, nullptr), 1);
    fakeViews.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"open: root open, clip closed, root, this",
                                             "named: root open, clip open, inner, this.b.inner"}));
    EXPECT_EQ(path, CString(u"this.b.inner"));
    EXPECT_EQ(s.ball->GetInstanceName(), CString(u"b"));
}

// The detail level: the listed kinds are targets; clips stay in the tree as
// holders unless only screens are wanted; other words match class words.
TEST(TargetCallingObject, TheDetailLevelChoosesTheKindsOfTarget)
{
    CallingStage s;
    ASSERT_TRUE(s.ball && s.cube);
    CString path;
    TellTargetIlskDialogModel model(path, &s.d.doc, &s.view);
    EXPECT_EQ(model.GetDetailFlags(), 123u);
    EXPECT_EQ(model.GetDisplayDetailLevel(), CString(u"button, screen, movieclip, text, video, component, movie clip"));
    s.ball->SetBehavior(1);  // a button
    struct Case {
        const char16_t* level;
        uint64_t flags;
        bool buttonShown, clipInTree, clipTargeted;
    };
    for (const Case& c : {Case{u"Button", 2, true, true, false}, Case{u" movieclip ,,", 1, false, true, true},
                          Case{u"screen", 8, false, false, false}, Case{u"", 0, true, true, true},
                          Case{u"graphic, movie clip", 1, false, true, true}, Case{u"button only", 0, false, true, false}}) {
        SCOPED_TRACE(CString(c.level).ToUtf8());
        model.SetDisplayDetailLevel(CString(c.level));
        EXPECT_EQ(model.GetDetailFlags(), c.flags);
        EXPECT_EQ(model.CanDisplayObj(s.ball, true), c.buttonShown);
        EXPECT_EQ(model.CanDisplayObj(s.cube, true), c.clipInTree);
        EXPECT_EQ(model.CanDisplayObj(s.cube, false), c.clipTargeted);
    }
    EXPECT_EQ(TellTargetIlskDialogModel::GetObjectClass(s.ball), u"button");
    EXPECT_EQ(TellTargetIlskDialogModel::GetObjectClass(s.cube), u"movie clip");
    EXPECT_EQ(TellTargetIlskDialogModel::GetObjectClass(s.frame), u"frame");
    EXPECT_EQ(TellTargetIlskDialogModel::GetObjectClass(nullptr), u"selection");
}

} // namespace
