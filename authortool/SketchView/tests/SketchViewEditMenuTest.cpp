// The stage's Edit menu: the Undo and Redo texts through a Clear and its
// undo, the enablers with and without a selection, and the Duplicate
// offset at different zooms.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/StageClipboard.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// Stands in for the object transfer code: the selection is its own copy.
class DuplicatingView : public TestSketchView
{
public:
    // Only counts the call and reports success. With no copy made the selection stays on the
    // probe, so the offset that follows reaches the probe's Transform.
    bool DuplicateSelection() override
    {
        ++duplicates;
        return true;
    }
    int duplicates = 0;
};

// A selectable object that keeps the matrices it is given.
class EditMenuProbe : public CPicObj
{
public:
    explicit EditMenuProbe(SRECT box) : m_box(box) {}
    // Widens the caller's rectangle instead of replacing it, so bounds gathered over several
    // objects add up.
    void GetBounds(CPicBounds* bounds, bool, bool) override { RectUnion(&bounds->m_rect, &m_box, &bounds->m_rect); }
    void Transform(MATRIX* m, bool, bool, bool) override
    {
        SaveUndo(0);
        got.push_back(*m);
    }
    std::vector<MATRIX> got;

private:
    SRECT m_box;
};

struct EditMenuScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    DuplicatingView view;
    EditMenuScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
    }
    // The qualified name is needed: inside the class, a plain UndoText would find this member
    // itself.
    std::string UndoText() { return sketchviewtest::UndoText(view); }
    std::string RedoText()
    {
        CString text;
        // CanEditRedo also fills in the text, so it has to run before the strings are joined. The
        // one string then checks both the state and the wording, as in "off Redo " when there is
        // no step.
        const bool on = view.CanEditRedo(text);
        return (on ? "on " : "off ") + text.ToUtf8();
    }
};

TEST(SketchViewEditMenu, UndoAndRedoNameTheClearStep)
{
    EditMenuScene s;
    auto* box = new CPicShape(false);
    s.frame->AddChild(box);
    AddFilledRect(box, SRECT{0, 1000, 0, 1000}, kRed);
    box->SetObjectBits(CPicShape::kDrawingObject);
    // Building the scene records no step, so Undo starts disabled and its text ends after the
    // space where a step name would go.
    EXPECT_EQ("off Undo ", s.UndoText());
    EXPECT_EQ("off Redo ", s.RedoText());
    EXPECT_FALSE(s.view.CanEditClear());
    EXPECT_FALSE(s.view.CanEditCopy());
    EXPECT_FALSE(s.view.CanEditDeselectAll());
    // Select All is offered without a selection, unlike the three commands above.
    EXPECT_TRUE(s.view.CanEditSelectAll());

    box->Select(true, true);
    EXPECT_TRUE(s.view.CanEditClear());
    EXPECT_TRUE(s.view.CanEditCopy());
    EXPECT_TRUE(s.view.CanEditDeselectAll());
    EXPECT_TRUE(s.view.CanMoveSelection());
    s.view.HandleEditClear();
    EXPECT_EQ(nullptr, s.frame->GetFirstChild());
    EXPECT_EQ("on Undo Delete", s.UndoText());
    EXPECT_FALSE(s.view.CanEditClear());

    s.view.HandleEditUndo();
    // Undo brings back the same object at the same address, not a copy of it.
    EXPECT_EQ(box, s.frame->GetFirstChild());
    EXPECT_EQ("off Undo ", s.UndoText());
    EXPECT_EQ("on Redo Delete", s.RedoText());
    s.view.HandleEditRedo();
    EXPECT_EQ(nullptr, s.frame->GetFirstChild());
    EXPECT_EQ("on Undo Delete", s.UndoText());
}

TEST(SketchViewEditMenu, DuplicateMovesTenDevicePixels)
{
    struct Case {
        const char* name;
        SFIXED scale;
        int32_t offset;
    };
    // Ten device pixels in document units: 10 * 65536 / 3277 is about 200 at 100 %. Doubling the
    // scale halves the offset, so the distance on screen stays the same.
    const Case cases[] = {
        {"200 %", 6554, 100},
        {"100 %", 3277, 200},
        {"50 %", 1638, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditMenuScene s;
        s.view.Zoom(c.scale, nullptr);
        auto* probe = new EditMenuProbe(SRECT{0, 1000, 0, 1000});
        s.frame->AddChild(probe);
        EXPECT_FALSE(s.view.CanEditDuplicate());
        probe->SetSelected(true);
        ASSERT_TRUE(s.view.CanEditDuplicate());
        s.view.HandleEditDuplicate();
        EXPECT_EQ(1, s.view.duplicates);
        ASSERT_EQ(1u, probe->got.size());
        EXPECT_EQ(c.offset, probe->got[0].tx);
        EXPECT_EQ(c.offset, probe->got[0].ty);
        EXPECT_EQ("on Undo Duplicate", s.UndoText());
    }
}

} // namespace

namespace {

TEST(SketchViewEditMenu, SelectAllWhileEditingTextIsOneStep)
{
    EditMenuScene s;
    auto* text = new CPicText;
    s.frame->AddChild(text);
    text->SetText(CString(u"Hello"));
    s.view.ActivateText(text);
    EXPECT_TRUE(s.view.CanEditSelectAll());
    // Active text without selected characters has nothing to clear, but Deselect All is on because
    // it can end the editing, as the last lines show.
    EXPECT_FALSE(s.view.CanEditClear());
    EXPECT_TRUE(s.view.CanEditDeselectAll());
    s.view.HandleEditSelectAll();
    EXPECT_TRUE(text->HasSelection());
    EXPECT_EQ(0, text->selStart);
    EXPECT_EQ(5, text->selEnd);   // every character; the closing paragraph mark is not selectable
    EXPECT_TRUE(s.view.CanEditClear());
    EXPECT_EQ("on Undo Select All Text", s.UndoText());
    s.view.HandleEditDeselectAll();
    EXPECT_EQ(nullptr, s.view.ActiveText());
}

} // namespace

namespace {

using namespace sketchviewtest;

// With nothing to redo, Redo repeats the newest step through the script
// runner: offered only with a runner installed, and a Delete only while
// something is selected; the runner gets the step to replay.
TEST(SketchViewEditMenu, RedoRepeatsTheNewestStepWhenThereIsNothingToRedo)
{
    EditMenuScene s;
    auto addBox = [&](int32_t x) {
        auto* box = new CPicShape(false);
        s.frame->AddChild(box);
        AddFilledRect(box, SRECT{x, x + 1000, 0, 1000}, kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        return box;
    };
    // Deleting the first box makes a Delete the newest step. The second box adds no step of its
    // own and only supplies something to select.
    addBox(0)->Select(true, true);
    s.view.HandleEditClear();
    CPicShape* second = addBox(2000);
    std::vector<int> ran;
    for (bool runner : {false, true}) {
        SCOPED_TRACE(runner);
        auto previous = stageclipboard::SetScriptRunner(
            runner ? stageclipboard::ScriptRunner([&](const TransactionDescriptor& step, CDocumentPage*) {
                // The runner notes the step type and deletes nothing, so the original Delete is
                // still the newest step for the undo at the end.
                ran.push_back(step.GetEditType());
                return true;
            })
                   : stageclipboard::ScriptRunner());
        second->Select(false, true);
        EXPECT_EQ("off Redo ", s.RedoText());
        second->Select(true, true);
        // The selection is the same in both passes here; the installed runner alone turns the
        // disabled Redo into a Repeat.
        EXPECT_EQ(runner ? "on Repeat Delete" : "off Redo ", s.RedoText());
        // Redo is called in both passes, but without a runner nothing is replayed, which is why
        // ran holds a single entry afterwards.
        s.view.HandleEditRedo();
        stageclipboard::SetScriptRunner(previous);
    }
    EXPECT_EQ(ran, std::vector<int>{30});
    // A step to redo comes first.
    s.view.HandleEditUndo();
    EXPECT_EQ("on Redo Delete", s.RedoText());
}

} // namespace
