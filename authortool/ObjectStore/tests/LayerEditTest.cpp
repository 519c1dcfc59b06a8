// Layer editing on a page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ObjectStore/PicPage.h"
#include "TimelineEditFixture.h"
#include "TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Exceptions.h"

namespace layeredittest {

// A drawing piece whose removal fails while armed.
class FailingPiece : public CPicShape
{
public:
    // Throws before the base class has removed anything, so the piece itself is still whole when
    // the edit has to be taken back.
    void Clear() override
    {
        if (s_armed)
            AfxThrowNotSupportedException();
        CPicShape::Clear();
    }
    // One flag for all pieces, so a test arms it just around the edit under test and setup and
    // teardown run unarmed.
    static bool s_armed;
};
bool FailingPiece::s_armed = false;

// Edits the page t.content and judges the result by the order and parents of its rows, or by text
// dumps of the page or document.
class LayerEditTest : public ::testing::Test
{
protected:
    // The rows from the top: name, then ">" and the parent's name.
    std::string Rows()
    {
        std::string out;
        // The last child of the page is the top row, so walking backwards through the siblings
        // lists the rows downwards.
        for (CPicObj* row = t.content->GetLastChild(); row; row = row->GetPrev()) {
            CPicLayer* layer = row->GetCPicLayerPtr();
            if (!out.empty())
                out += ", ";
            out += layer->GetName().ToUtf8();
            if (layer->GetParentLayer())
                out += ">" + layer->GetParentLayer()->GetName().ToUtf8();
        }
        return out;
    }
    // Gives the topmost row of that exact name, or null. Callers use the result unchecked, so the
    // name must be on the page.
    CPicLayer* Named(const char* name)
    {
        for (CPicObj* row = t.content->GetLastChild(); row; row = row->GetPrev())
            if (row->GetCPicLayerPtr()->GetName().ToUtf8() == name)
                return row->GetCPicLayerPtr();
        return nullptr;
    }
    // Rows A (top) .. D with F a folder holding B and C: "A, F, B>F, C>F, D".
    void FolderPage()
    {
        // AddLayer puts each layer above the earlier ones, so the page is built from the bottom
        // row up.
        CPicLayer* d = t.AddLayer({5}, u"D");
        CPicLayer* c = t.AddLayer({5}, u"C");
        CPicLayer* b = t.AddLayer({5}, u"B");
        CPicLayer* f = t.AddLayer({}, u"F");
        f->SetFolder();
        t.AddLayer({5}, u"A");
        // B, directly below the folder, goes in before C, so the row above each is the folder or a
        // row already inside it.
        b->SetParentFolder(f);
        c->SetParentFolder(f);
        (void)d;
    }
    // The edit must change the dump and leave exactly one undo step, since a single Undo has to
    // bring back the old text and a single Redo the new. No transaction is opened here, so it
    // suits methods that make their own; MoveLayer is wrapped in Begin and End by its test
    // instead.
    void ExpectUndoRedo(const std::function<void()>& edit)
    {
        const std::string before = DumpDocument(&t.doc, t.content);
        edit();
        const std::string after = DumpDocument(&t.doc, t.content);
        EXPECT_NE(before, after);
        t.scene.Undo();
        EXPECT_EQ(DumpDocument(&t.doc, t.content), before);
        t.scene.Redo();
        EXPECT_EQ(DumpDocument(&t.doc, t.content), after);
    }

    // Members are built in this order and destroyed in reverse, so the class scope exists before
    // the document and outlives it.
    TestClassScope classes;
    TimelineDocument t;
    RecordingAlerts alerts;
};

// The next layer and folder numbers pass over every numbered name a page
// already has, case aside, however many layers hold them.
TEST_F(LayerEditTest, TheNextNumbersPassOverEveryNameTakenWhateverItsCase)
{
    struct Case {
        const char* what;
        int layers;        // "Layer 1" .. "Layer n", but for the changes below
        int renamed;       // this one is "LAYER k" (0: none)
        int missing;       // this one is "Other" (0: none)
        int start;         // the counter before
        int expected;
    };
    // The search only counts upwards from the counter. With 120 missing, a start at 1 stops at
    // 120, but a start at 250 never looks back and ends at 401, after the last name taken.
    const Case cases[] = {
        {"the counter's name is free", 5, 0, 0, 6, 6},
        {"a page numbered 1 to 400", 400, 0, 0, 1, 401},
        {"one in capitals", 400, 200, 0, 1, 401},
        {"a gap", 400, 0, 120, 1, 120},
        {"a gap behind the counter", 400, 0, 120, 250, 401},
        {"a counter of 0, whose name no layer has", 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimelineDocument page;
        for (int n = 1; n <= c.layers; ++n) {
            // n starts at 1, so a renamed or missing value of 0 matches no layer.
            std::u16string name = n == c.renamed ? u"LAYER " : u"Layer ";
            for (char ch : std::to_string(n))
                name += static_cast<char16_t>(ch);
            page.AddLayer({1}, n == c.missing ? u"Other" : name.c_str());
        }
        page.AddLayer({}, u"Folder 1")->SetFolder();
        page.AddLayer({}, u"fOLDER 2")->SetFolder();
        // The counters are returned by reference and set only after the layers exist; the two Fix
        // calls then move them on. Folders 1 and 2 are taken, one in odd capitals, so the folder
        // counter ends at 3 in every case.
        page.content->NextLayerID() = c.start;
        page.content->NextFolderID() = 1;
        page.content->FixNextLayerID();
        page.content->FixNextFolderID();
        EXPECT_EQ(page.content->NextLayerID(), c.expected);
        EXPECT_EQ(page.content->NextFolderID(), 3);
    }
}

TEST_F(LayerEditTest, NewLayersAndFoldersAreNumberedAndColoured)
{
    CPicLayer* first = t.content->AddLayer(false, true);
    EXPECT_EQ(first->GetName().ToUtf8(), "Layer 1");
    EXPECT_TRUE(first->IsAutoNamed());
    EXPECT_EQ(first->GetLayerColor(), 0xFF4F80FFu);
    EXPECT_TRUE(first->IsCurrent());
    EXPECT_EQ(Spans(first), "[0..0]");

    // A layer named "layer 3" exists and the counter stands at 3.
    first->SetName(u"layer 3", false);
    // "layer 3" blocks number 3 despite its small letter, so the new layer takes 4 and the counter
    // moves on to 5.
    t.content->NextLayerID() = 3;
    CPicLayer* next = t.content->AddLayer(false, false);
    EXPECT_EQ(next->GetName().ToUtf8(), "Layer 4");
    EXPECT_EQ(t.content->NextLayerID(), 5);
    // Worked from the layer counter 5 and the folder counter 1, less one, modulo 8: entry 5. The
    // folder made below raises the second number to 2 and so gets entry 6.
    EXPECT_EQ(next->GetLayerColor(), CPicPage::gLayerColor[(5 + 1 - 1) % 8]);
    EXPECT_EQ(t.content->GetFirstChild(), next);  // the bottom row

    // Folders are numbered without looking at names.
    t.content->AddFolder()->SetName(u"Folder 1", true);
    // With the counter back at 1 the new folder repeats an existing name, where FixNextFolderID
    // would have moved past it.
    t.content->NextFolderID() = 1;
    CPicLayer* folder = t.content->AddFolder();
    EXPECT_EQ(folder->GetName().ToUtf8(), "Folder 1");
    EXPECT_TRUE(folder->IsFolder());
    EXPECT_TRUE(folder->IsCurrent());
    EXPECT_EQ(folder->GetLayerColor(), CPicPage::gLayerColor[(5 + 2 - 1) % 8]);

    // A new layer is as long as the page.
    t.AddLayer({7});
    EXPECT_EQ(Spans(t.content->AddLayer(false, false)), "[0..6]");
}

TEST_F(LayerEditTest, AnchorsMarkTheFirstLayerOfANewScene)
{
    // The preference lives outside the fixture, so it is on for one AddLayer call and set to 0
    // again before the checks, or later tests would get bookmarks too.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"BookmarkScenes", 1);
    t.scene.SetLabel(u"Main scene");
    CPicLayer* layer = t.content->AddLayer(false, true);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"BookmarkScenes", 0);
    CPicFrame* first = layer->FindFrame(0);
    EXPECT_TRUE(first->IsBookmark());
    // The label comes from the scene's label, with the space turned into an underscore.
    EXPECT_EQ(first->GetLabel().ToUtf8(), "Main_scene");
    EXPECT_FALSE(t.content->AddLayer(false, true)->FindFrame(0)->IsBookmark());
}

TEST_F(LayerEditTest, AddNewLayerPlacesNamesAndUndoes)
{
    FolderPage();
    ExpectUndoRedo([&] {
        CPicLayer* made = t.content->AddNewLayer(Named("B"), true, false, u"New");
        // A failed ASSERT leaves only this lambda; ExpectUndoRedo and the rest of the test carry
        // on.
        ASSERT_TRUE(made);
        EXPECT_TRUE(made->IsCurrent());
    });
    // The true after the reference row put the layer above B, and it took over B's parent F.
    EXPECT_EQ(Rows(), "A, F, New>F, B>F, C>F, D");
    // An empty name asks for a numbered one. It comes out as "Layer 2" although the page holds no
    // "Layer 1".
    t.content->AddNewLayer(Named("D"), false, false, CString());
    EXPECT_EQ(Rows(), "A, F, New>F, B>F, C>F, D, Layer 2");
    t.content->AddNewLayer(Named("A"), true, true, CString());
    EXPECT_EQ(Rows(), "Folder 1, A, F, New>F, B>F, C>F, D, Layer 2");
}

TEST_F(LayerEditTest, MotionGuidesGoAboveTheirLayer)
{
    FolderPage();
    CPicLayer* b = Named("B");
    CPicLayer* guide = nullptr;
    // Both guide and b are used again after the undo and redo, so redo must bring back the same
    // objects and not copies.
    ExpectUndoRedo([&] { guide = t.content->AddMotionGuide(b); });
    ASSERT_TRUE(guide);
    // The guide takes B's place inside F, and B becomes a row of the guide.
    EXPECT_EQ(Rows(), "A, F, Guide: B>F, B>Guide: B, C>F, D");
    EXPECT_TRUE(guide->IsGuide());
    EXPECT_EQ(b->GetGuide(), guide);
    // Layers that cannot take one: a guided layer, a guide, a folder, a mask.
    const int steps = t.UndoCount();
    EXPECT_EQ(t.content->AddMotionGuide(b), nullptr);
    EXPECT_EQ(t.content->AddMotionGuide(guide), nullptr);
    EXPECT_EQ(t.content->AddMotionGuide(Named("F")), nullptr);
    Named("D")->SetClipper(true, false);
    EXPECT_EQ(t.content->AddMotionGuide(Named("D")), nullptr);
    // A refused call must not leave even an empty undo step. Making D a mask happens outside a
    // transaction and adds none either.
    EXPECT_EQ(t.UndoCount(), steps);
}

TEST_F(LayerEditTest, MovingLayersAndFolders)
{
    struct Case
    {
        const char* moved;
        const char* ref;
        bool below;
        const char* rows;
    };
    const Case cases[] = {
        // A folder below one of its own rows: nothing.
        {"F", "B", true, "A, F, B>F, C>F, D"},
        {"F", "C", false, "A, F, B>F, C>F, D"},
        // A folder moves with its rows.
        {"F", "D", true, "A, D, F, B>F, C>F"},
        // Into the folder and out of it.
        {"A", "B", true, "F, B>F, A>F, C>F, D"},
        {"C", "A", false, "C, A, F, B>F, D"},
        {"D", "F", false, "A, D, F, B>F, C>F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moved) + (c.below ? " below " : " above ") + c.ref);
        // Deleting a row also takes it off the page, which is what ends this loop. Each case then
        // starts from a fresh FolderPage, and the rows must be looked up again.
        while (CPicObj* row = t.content->GetFirstChild())
            delete row;
        FolderPage();
        CPicLayer* moved = Named(c.moved);
        CPicLayer* ref = Named(c.ref);
        const std::string before = DumpPage(t.content);
        t.Begin();
        // The new parent is the reference row's own. A below B is given F and joins the folder; C
        // above A is given null and leaves it.
        t.content->MoveLayer(moved, ref, c.below, false, ref->GetParentLayer());
        t.End();
        EXPECT_EQ(Rows(), c.rows);
        const std::string after = DumpPage(t.content);
        t.scene.Undo();
        EXPECT_EQ(DumpPage(t.content), before);
        t.scene.Redo();
        EXPECT_EQ(DumpPage(t.content), after);
    }
}

TEST_F(LayerEditTest, ClosingAnyRowClosesItsFolder)
{
    FolderPage();
    // C is no folder, so the call acts on the one around it: F closes and becomes the current
    // layer.
    ExpectUndoRedo([&] { t.content->ExpandLayer(Named("C"), false, false); });
    EXPECT_FALSE(Named("F")->IsFolderOpen());
    EXPECT_TRUE(Named("F")->IsCurrent());
    t.content->ExpandLayer(Named("F"), true, false);
    EXPECT_TRUE(Named("F")->IsFolderOpen());

    // All folders, inside a folder or on the page.
    CPicLayer* inner = t.content->AddNewLayer(Named("B"), false, true, u"G");
    EXPECT_EQ(Rows(), "A, F, B>F, G>F, C>F, D");
    // With the last argument true, a null layer means every folder on the page, the nested G
    // included.
    t.content->ExpandLayer(nullptr, false, true);
    EXPECT_FALSE(Named("F")->IsFolderOpen());
    EXPECT_FALSE(inner->IsFolderOpen());
    // Given a folder, the same argument reaches that folder and those inside it, so G opens along
    // with F.
    t.content->ExpandLayer(Named("F"), true, true);
    EXPECT_TRUE(Named("F")->IsFolderOpen());
    EXPECT_TRUE(inner->IsFolderOpen());
}

TEST_F(LayerEditTest, DeletingLayers)
{
    FolderPage();
    CFrameSelectionList selection;
    selection.AddItem(CFrameSelection(Named("F")));
    Named("F")->SetCurrent();
    // Only F is selected, yet B and C go with it, and the one undo step has to bring back all
    // three.
    ExpectUndoRedo([&] { EXPECT_TRUE(t.content->DeleteLayers(&selection)); });
    EXPECT_EQ(Rows(), "A, D");
    // The current layer passes to the row below the deleted group, not to A above it.
    EXPECT_TRUE(Named("D")->IsCurrent());
    // The selection is emptied by the deletion, so the same list can be filled again for the next
    // one.
    EXPECT_FALSE(selection.HasSelection());

    // The only layer gives way to a fresh "Layer 1".
    selection.AddItem(CFrameSelection(Named("A")));
    Named("A")->SetCurrent();
    t.content->DeleteLayers(&selection);
    EXPECT_EQ(Rows(), "D");
    // Set far ahead to show that emptying the page restarts the numbering: the fresh layer is
    // number 1 and the counter ends at 2, not 10.
    t.content->NextLayerID() = 9;
    selection.AddItem(CFrameSelection(Named("D")));
    Named("D")->SetCurrent();
    ExpectUndoRedo([&] { t.content->DeleteLayers(&selection); });
    EXPECT_EQ(Rows(), "Layer 1");
    CPicLayer* fresh = t.content->GetLayerFromIndex(0);
    // The replacement covers frame 0 alone and does not take over D's five frames.
    EXPECT_EQ(SpansWithObjects(fresh), "[0..0]0");
    EXPECT_TRUE(fresh->IsCurrent());
    EXPECT_EQ(t.content->NextLayerID(), 2);

    // A null selection is allowed and answered with false.
    EXPECT_FALSE(t.content->DeleteLayers(nullptr));
}

TEST_F(LayerEditTest, LeavingAndJoiningGroups)
{
    CPicLayer* d = t.AddLayer({5}, u"D");
    CPicLayer* c = t.AddLayer({5}, u"C");
    CPicLayer* b = t.AddLayer({5}, u"B");
    CPicLayer* g = t.AddLayer({5}, u"G");
    g->SetGuide(true);
    // The guided rows are attached from the one next to the guide downwards, which keeps the group
    // unbroken.
    b->AttachGuide(g);
    c->AttachGuide(g);
    EXPECT_EQ(Rows(), "G, B>G, C>G, D");
    // A guided row leaves with the rows below it in the group.
    const std::string before = DumpPage(t.content);
    t.Begin();
    // C has to leave with B: if it stayed, a row outside the group would lie between it and the
    // guide.
    t.content->RemoveLayerFromGroup(b);
    t.End();
    EXPECT_EQ(Rows(), "G, B, C, D");
    t.scene.Undo();
    EXPECT_EQ(DumpPage(t.content), before);
    t.scene.Redo();
    EXPECT_EQ(Rows(), "G, B, C, D");
    // A plain row joins the group above, with the rows between.
    t.Begin();
    // For a row outside any group the same call works the other way. D joins G, and B and C
    // between them are taken in so that the group has no gap.
    t.content->RemoveLayerFromGroup(d);
    t.End();
    EXPECT_EQ(Rows(), "G, B>G, C>G, D>G");
}

TEST_F(LayerEditTest, ShowingMaskingLocksTheMaskAndItsLayers)
{
    CPicLayer* b = t.AddLayer({5}, u"B");
    CPicLayer* a = t.AddLayer({5}, u"A");
    CPicLayer* m = t.AddLayer({5}, u"M");
    m->SetClipper(true, false);
    a->AttachMask(m);
    b->AttachMask(m);
    m->FindFrame(0)->AddChild(NewDrawing(2));
    // A floating drawing stays a child of its keyframe until masking is shown; then its two edges
    // move into the keyframe's own shape and the child is gone, as the last checks show.
    m->FindFrame(0)->GetFirstChild()->SetFloater(true);
    // X is neither a mask nor masked, so there is nothing to show and the answer is false.
    EXPECT_FALSE(t.content->ShowLayerMasking(t.AddLayer({5}, u"X")));
    // Called on a masked layer, it finds the mask through it and also locks B, the mask's other
    // layer.
    ExpectUndoRedo([&] { EXPECT_TRUE(t.content->ShowLayerMasking(a)); });
    EXPECT_TRUE(m->IsLayerLocked());
    EXPECT_TRUE(a->IsLayerLocked());
    EXPECT_TRUE(b->IsLayerLocked());
    EXPECT_EQ(m->FindFrame(0)->GetFirstChild(), nullptr);
    EXPECT_EQ(m->FindFrame(0)->shape.nEdges, 2);
}

TEST_F(LayerEditTest, AnExceptionLeavesThePageAsItWas)
{
    FolderPage();
    // Two keyframes, at frames 0 and 3. The first holds an ordinary floating drawing and the
    // second the failing one, so a failure at the second must also undo work already done on the
    // first.
    CPicLayer* m = t.AddLayer({3, 3}, u"M");
    m->SetClipper(true, false);
    Named("A")->AttachMask(m);
    CPicFrame* first = m->FindFrame(0);
    first->AddChild(NewDrawing(2));
    first->GetFirstChild()->SetFloater(true);
    auto* failing = new FailingPiece;
    AddStrokes(failing, 1, 300);
    failing->SetFloater(true);
    m->FindFrame(3)->AddChild(failing);
    // Makes the deletion of D fail. D is the last layer selected below, after F and A.
    Named("D")->FindFrame(0)->AddChild(new FailingPiece);

    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };
    // The lambda keeps a reference to this list, so it has to live as long as the cases do.
    CFrameSelectionList selection;
    const Case cases[] = {
        {"delete layers", [&] {
             selection.AddItem(CFrameSelection(Named("F")));
             selection.AddItem(CFrameSelection(Named("A")));
             selection.AddItem(CFrameSelection(Named("D")));
             Named("A")->SetCurrent();
             t.content->DeleteLayers(&selection);
         }},
        {"show masking", [&] { t.content->ShowLayerMasking(Named("A")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = DumpPage(t.content);
        const int steps = t.UndoCount();
        alerts.texts.clear();
        FailingPiece::s_armed = true;
        // Nothing is caught here, so the edit must handle the exception itself: roll the page
        // back, close its transaction, add no undo step and show one alert.
        c.edit();
        FailingPiece::s_armed = false;
        EXPECT_EQ(DumpPage(t.content), before);
        EXPECT_EQ(t.UndoCount(), steps);
        EXPECT_EQ(alerts.texts.size(), 1u);
        EXPECT_EQ(t.scene.GetTransactionDepth(), 0);
    }
}

} // namespace layeredittest
