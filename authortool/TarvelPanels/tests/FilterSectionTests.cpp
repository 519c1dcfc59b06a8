// The filter section without a window: the rows the controller builds from
// the selected clips, linked blur values, what several clips share, the
// structural edits and their undo steps, and the section's menus, buttons
// and value controls.
#include <gtest/gtest.h>

#include <map>

#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "Geometry/GradientEffect.h"
#include "History/EditType.h"
#include "History/Undo.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/GraphicEffectObjects.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TarvelPanels/FilterSection.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "XML/FilterPresets.h"
#include "XMLParser/LibXML2ParseHandler.h"
#include "Dialogs/ItemTree.h"
#include "Dialogs/tests/ItemTreeClicks.h"
#include "nubraui/controls/Dialog.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include "mivrel/Collections.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace {

using namespace tarvel;
using nubraui::controls::FilterEditor_MultiColumnTree;
using nubraui::controls::UI_MultiColumnTreeRow;

// Runs a filter section against a small document and compares three things that must agree: the
// rows of the tree, the effects on the clips and the undo steps. The view is a stub that supplies
// a selection list and a screen rectangle. A test places clips and selects them, which makes the
// controller read their filters into its working motion and build the rows. Edits go through the
// controller or the section and return to the clips as new effect lists. Row ids, controls and
// effect pointers are looked up again after edits, since a refresh can replace them.
class FsView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

struct FsStep {
    int editType;
};

// The caller owns the new effect. In these tests it is passed on to Clip, which deletes it.
CGraphicEffect* FsBlur(float x, float y, int quality = 1)
{
    auto* blur = new CBlurEffect;
    blur->SetBlurX(x);
    blur->SetBlurY(y);
    blur->SetQuality(quality);
    return blur;
}

struct FsFixture : ::testing::Test {
    FsFixture()
    {
        // The document and the view have to show the same scene, because the clips are selected in
        // the one and looked for through the other.
        d.doc.SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        // The function is shared by all controllers and captures this fixture. It is set before
        // the section is made and has to be cleared before the fixture goes.
        FilterSectionController::SetActiveViewFunction([this] { return &view; });
        section = PISection::Make<FilterSection>();
        // Column 0 holds the names, which the helpers below read back, and column 1 the values.
        tree = std::make_shared<FilterEditor_MultiColumnTree>(1, 18);
        tree->AddColumn(140);
        tree->AddColumn(100);
        section->SetupFiltersPITree(tree);
        addPopup = std::make_shared<KestoPicturePopup>();
        deleteButton = std::make_shared<UI_PictureButton_Kesto>();
        optionsPopup = std::make_shared<KestoPicturePopup>();
        section->SetupButtons(addPopup, deleteButton, optionsPopup);
        page = d.AddSymbol(1, {10});
    }
    // The section goes while the view function still works, and then the function is cleared so
    // that no later controller calls into a dead fixture.
    ~FsFixture() override
    {
        section.reset();
        FilterSectionController::SetActiveViewFunction({});
    }

    // Places an instance of the symbol and gives it the filters in the order passed. It takes over
    // the effects and deletes them once the clip has its own list, so callers pass fresh objects
    // and must not touch them afterwards.
    CPicSymbol* Clip(std::vector<CGraphicEffect*> filters)
    {
        CPicSymbol* clip = d.Place(page);
        clip->SetBehavior(2);
        // Without filters the clip is left as placed, so it may have no effect list at all. Kinds
        // and BlurOf allow for that.
        if (!filters.empty()) {
            CObList list;
            for (CGraphicEffect* f : filters)
                list.AddTail(f);
            clip->ChangeGraphicEffectsList(&list, false, false, -1, -1);
            for (CGraphicEffect* f : filters)
                delete f;
        }
        return clip;
    }
    // Makes the given clips the whole selection and then tells the controller, since nothing else
    // here announces a change of selection. An empty list deselects everything.
    void Select(const std::vector<CPicSymbol*>& clips)
    {
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext())
            o->SetSelected(false);
        for (CPicSymbol* c : clips)
            c->SetSelected(true);
        Controller().SynchronizeToCurrentSelection();
    }
    FilterSectionController& Controller() { return *section->GetFilterController(); }
    // The visible undo steps, newest first.
    std::vector<int> Steps() const
    {
        std::vector<int> steps;
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older) {
            const int type = u->m_descriptor.GetEditType();
            const EditTypeInfo* info = FindEditTypeInfo(type);
            // Steps flagged as phantom are passed over. A type with no entry in the table is still
            // counted, so an unknown step cannot slip by.
            if (info && (info->typeFlags & kEditFlagPhantom))
                continue;
            steps.push_back(type);
        }
        return steps;
    }
    // Reads the clip itself and not the section's rows, so it shows what an edit really stored. A
    // clip without a list gives an empty vector.
    static std::vector<int> Kinds(CPicObj* clip)
    {
        std::vector<int> kinds;
        const CObList* list = clip->GetGraphicEffect()->GetFilters();
        if (list)
            for (POSITION p = list->GetHeadPosition(); p;)
                kinds.push_back(static_cast<CGraphicEffect*>(list->GetNext(p))->GetEffectID());
        return kinds;
    }
    // Gives null when the clip has no list or the filter is of another kind. The pointer leads
    // into the clip's current list, so ask again after each edit.
    static CBlurEffect* BlurOf(CPicObj* clip, int index)
    {
        const CObList* list = clip->GetGraphicEffect()->GetFilters();
        return list ? dynamic_cast<CBlurEffect*>(list->GetAt(list->FindIndex(index))) : nullptr;
    }
    // The row id of the first row whose name is `name` under the filter row
    // at `filter`.
    int64_t SettingRow(int filter, const char16_t* name) const
    {
        // The name is the text shown, such as "Blur X", and not the property's id. A missing
        // filter or an unknown name gives -1.
        const auto& top = tree->GetTopLevelRows();
        if (static_cast<size_t>(filter) >= top.size())
            return -1;
        for (const auto& child : top[static_cast<size_t>(filter)]->GetChildRows())
            if (child->GetCellText(0) == name)
                return section->RecordOf(child.get())->rowId;
        return -1;
    }
    std::vector<std::u16string> TopNames() const
    {
        std::vector<std::u16string> names;
        for (const auto& row : tree->GetTopLevelRows())
            names.push_back(row->GetCellText(0));
        return names;
    }

    // Members end in reverse order, so the document and the view outlast the section and the tree
    // that refer to them.
    symboltest::SymbolDocument d;
    FsView view;
    std::shared_ptr<FilterSection> section;
    std::shared_ptr<FilterEditor_MultiColumnTree> tree;
    std::shared_ptr<KestoPicturePopup> addPopup;
    std::shared_ptr<UI_PictureButton_Kesto> deleteButton;
    std::shared_ptr<KestoPicturePopup> optionsPopup;
    CDocumentPage* page;
};

// ---------------------------------------------------------------------------
// Binding

// Each setting row takes its kind of value, its unit and the bounds its
// property gives from the property's class: every class of the filters
// once (constant and keyframed numbers, Bezier numbers, lists, flags,
// colours, gradients).
TEST_F(FsFixture, EachSettingRowTakesItsKindUnitAndBoundsFromItsPropertysClass)
{
    // These three filters together have a property of every class in the table below.
    Select({Clip({new CDropShadowEffect, new CBevelEffect, new CGradientBevelEffect})});
    ASSERT_EQ(tree->GetTopLevelRows().size(), 3u);
    struct Expected {
        FilterSectionValueType kind;
        FilterSectionUnitsType unit;
        bool bounded;
        double lo, hi;
    };
    // By the setting's name after the filter's ("DropShadow_BlurX": BlurX).
    const std::map<std::u16string, Expected> expected{
        {u"BlurX", {kFilterValueDouble, kFilterUnitPixels, true, 0, 255}},
        {u"BlurY", {kFilterValueDouble, kFilterUnitPixels, true, 0, 255}},
        {u"Strength", {kFilterValueDouble, kFilterUnitPercent, true, 0, 25500}},
        {u"Quality", {kFilterValueQualityList, kFilterUnitNone, true, 1, 3}},
        {u"Angle", {kFilterValueDouble, kFilterUnitDegrees, true, 0, 360}},
        {u"Distance", {kFilterValueDouble, kFilterUnitPixels, true, -255, 255}},
        {u"Knockout", {kFilterValueBool, kFilterUnitNone, false, 0, 0}},
        {u"InnerShadow", {kFilterValueBool, kFilterUnitNone, false, 0, 0}},
        {u"HideObject", {kFilterValueBool, kFilterUnitNone, false, 0, 0}},
        {u"Color", {kFilterValueColor, kFilterUnitNone, false, 0, 0}},
        {u"ShadowColor", {kFilterValueColor, kFilterUnitNone, false, 0, 0}},
        {u"HilightColor", {kFilterValueColor, kFilterUnitNone, false, 0, 0}},
        {u"Type", {kFilterValueTypeList, kFilterUnitNone, true, 0, 2}},
        {u"Gradient", {kFilterValueBevelGradient, kFilterUnitNone, false, 0, 0}},
    };
    // Counts the rows checked, so a tree without settings cannot pass by skipping the loops. Of
    // the 29, 10 belong to the drop shadow and the other 19 to the two bevels.
    size_t seen = 0;
    for (const auto& top : tree->GetTopLevelRows())
        for (const auto& child : top->GetChildRows()) {
            auto* row = dynamic_cast<PropertyRow*>(section->RecordOf(child.get()));
            ASSERT_TRUE(row);
            const std::string label = CString(row->id.c_str()).ToUtf8();
            // The key is what follows the first underscore, so "DropShadow_BlurX" and
            // "Bevel_BlurX" share one entry. An id without an underscore would be looked up whole,
            // because npos + 1 is 0.
            const auto it = expected.find(row->id.substr(row->id.find(u'_') + 1));
            ASSERT_NE(it, expected.end()) << label;
            EXPECT_EQ(row->type.value.type, it->second.kind) << label;
            EXPECT_EQ(row->type.value.unit, it->second.unit) << label;
            // Both start at 0, the value the table gives for unbounded rows, so a refused question
            // must leave them as they are.
            double lo = 0, hi = 0;
            EXPECT_EQ(row->type.GetMinValue(lo), it->second.bounded) << label;
            EXPECT_EQ(row->type.GetMaxValue(hi), it->second.bounded) << label;
            EXPECT_EQ(lo, it->second.lo) << label;
            EXPECT_EQ(hi, it->second.hi) << label;
            ++seen;
        }
    EXPECT_EQ(seen, 29u);

    // Values of each class go to their property and come back.
    const int64_t knockout = SettingRow(0, u"Knockout");
    // Starting from true makes the false read below proof that the value was written.
    bool flag = true;
    ASSERT_TRUE(Controller().GetPropertyValue(knockout, flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(Controller().SetPropertyValue(knockout, true));
    ASSERT_TRUE(Controller().GetPropertyValue(knockout, flag));
    EXPECT_TRUE(flag);
    const int64_t quality = SettingRow(1, u"Quality");
    // The type of the argument picks the kind of value: a list takes an unsigned number, and
    // asking for the same row as a double is refused below.
    EXPECT_TRUE(Controller().SetPropertyValue(quality, 3u));
    unsigned level = 0;
    ASSERT_TRUE(Controller().GetPropertyValue(quality, level));
    EXPECT_EQ(level, 3u);
    double wrongKind = 0;
    EXPECT_FALSE(Controller().GetPropertyValue(quality, wrongKind)) << "a list is no number";
}

TEST_F(FsFixture, OneClipGivesACategoryRowPerFilterWithItsSettings)
{
    CPicSymbol* clip = Clip({new CDropShadowEffect, FsBlur(4, 2)});
    Select({clip});
    EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"Drop Shadow", u"Blur"}));
    // The rows follow the order of the clip's filters, so index 1 is the blur in the tree and in
    // the clip alike.
    const auto& blurRow = tree->GetTopLevelRows()[1];
    ASSERT_EQ(blurRow->GetChildRows().size(), 3u);
    EXPECT_EQ(blurRow->GetChildRows()[0]->GetCellText(0), u"Blur X");
    EXPECT_EQ(blurRow->GetChildRows()[2]->GetCellText(0), u"Quality");
    EXPECT_EQ(tree->GetTopLevelRows()[0]->GetChildRows().size(), 10u);

    // Every setting row reads its own property.
    double x = 0, y = 0;
    ASSERT_TRUE(Controller().GetPropertyValue(SettingRow(1, u"Blur X"), x));
    ASSERT_TRUE(Controller().GetPropertyValue(SettingRow(1, u"Blur Y"), y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);
    PropertyRow* quality = section->FindPropertyRow(SettingRow(1, u"Quality"));
    ASSERT_TRUE(quality);
    EXPECT_EQ(quality->type.value.type, kFilterValueQualityList);
    // One item for each level that the quality's bounds of 1 to 3 allow.
    EXPECT_EQ(quality->itemKeys.size(), 3u);
    PropertyRow* blurX = section->FindPropertyRow(SettingRow(1, u"Blur X"));
    EXPECT_EQ(blurX->type.value.unit, kFilterUnitPixels);
    EXPECT_TRUE(blurX->linkable);

    // A refresh of the same clip with equal lists rebuilds nothing.
    const UI_MultiColumnTreeRow* before = tree->GetTopLevelRows()[0].get();
    Controller().SynchronizeToCurrentSelection();
    // Comparing addresses is enough: a rebuild would have made a new row object, even with the
    // same text.
    EXPECT_EQ(tree->GetTopLevelRows()[0].get(), before);
}

TEST_F(FsFixture, LinkedBlurKeepsTheRatioOfTheEditStart)
{
    const struct {
        float x, y;
        double newX, expectedY;
    } cases[] = {{4, 2, 8, 4}, {0, 5, 3, 3}};
    // In the first case X doubles from 4 to 8, so Y goes from 2 to 4. In the second X starts at 0
    // and gives no ratio, so Y simply takes the new X, 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext())
            o->SetSelected(false);
        CPicSymbol* clip = Clip({FsBlur(c.x, c.y)});
        Select({clip});
        const int64_t row = SettingRow(0, u"Blur X");
        // Every value edit runs as Pre, Set, Post. The ratio belongs to the values the edit began
        // with, not to those of the last change within it.
        Controller().PreSetPropertyValue(row);
        EXPECT_TRUE(Controller().SetPropertyValue(row, c.newX));
        Controller().PostSetPropertyValue(row);
        ASSERT_TRUE(BlurOf(clip, 0));
        EXPECT_EQ(BlurOf(clip, 0)->GetBlurX(), c.newX);
        EXPECT_EQ(BlurOf(clip, 0)->GetBlurY(), c.expectedY);
    }
    // With the link off, Y stays.
    section->LockButtonChanged();
    const int64_t row = SettingRow(0, u"Blur X");
    Controller().PreSetPropertyValue(row);
    Controller().SetPropertyValue(row, 9.0);
    Controller().PostSetPropertyValue(row);
    // The last clip is the one from the second case, where Y ended at 3. X moves to 9 and Y must
    // not follow.
    EXPECT_EQ(BlurOf(d.key->GetLastChild(), 0)->GetBlurY(), 3);
}

TEST_F(FsFixture, ClipsShareTheirFiltersOnlyWhenTheListsAreEqual)
{
    CPicSymbol* a = Clip({FsBlur(4, 4)});
    CPicSymbol* b = Clip({FsBlur(4, 4)});
    // The lists are equal, so the two clips show one common set of rows, and an edit in it writes
    // to both.
    Select({a, b});
    ASSERT_EQ(TopNames(), (std::vector<std::u16string>{u"Blur"}));
    const int64_t row = SettingRow(0, u"Blur X");
    section->LockButtonChanged();
    Controller().PreSetPropertyValue(row);
    Controller().SetPropertyValue(row, 6.0);
    Controller().PostSetPropertyValue(row);
    EXPECT_EQ(BlurOf(a, 0)->GetBlurX(), 6);
    EXPECT_EQ(BlurOf(b, 0)->GetBlurX(), 6);

    // Nothing selected: no rows, and no object stays current.
    Select({});
    EXPECT_TRUE(TopNames().empty());
    EXPECT_EQ(Controller().GetCurrentObject(), nullptr);

    CPicSymbol* c = Clip({new CDropShadowEffect});
    Select({a, c});
    // By now the first clip has a blur and the third a drop shadow. Lists that differ give no
    // rows, though both clips stay selected.
    EXPECT_TRUE(TopNames().empty());
    Controller().AddCategoryItemAtIndex(0, 2);
    // The working motion was empty for this selection, so the added glow becomes the whole list of
    // both clips. The blur and the drop shadow they had are replaced.
    EXPECT_EQ(Kinds(a), (std::vector<int>{kGlowEffectID}));
    EXPECT_EQ(Kinds(c), (std::vector<int>{kGlowEffectID}));
}

// ---------------------------------------------------------------------------
// Edits

TEST_F(FsFixture, EachStructuralEditIsOneStepWithItsType)
{
    CPicSymbol* clip = Clip({});
    Select({clip});
    // Placing and selecting the clip may leave steps of their own, so the comparison counts from
    // here.
    const size_t start = Steps().size();

    // The number is a place in the list of filters to add: 5 is the gradient bevel, 0 the drop
    // shadow, 1 the blur.
    Controller().AddCategoryItemAtIndex(0, 5);
    EXPECT_EQ(Kinds(clip), (std::vector<int>{kGradientBevelEffectID}));
    Controller().AddCategoryItemAtIndex(0, 0);
    Controller().AddCategoryItemAtIndex(0, 1);
    EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"Gradient Bevel", u"Drop Shadow", u"Blur"}));

    // A removal the motion refuses records nothing.
    const size_t beforeRefused = Steps().size();
    // Only three filters exist, so position 7 is refused, and a refused edit must not leave an
    // empty step behind.
    Controller().RemoveCategoryItemAtIndex(0, 7);
    EXPECT_EQ(Steps().size(), beforeRefused);

    // The target is the gap before the filter now at that position. Moving 0 to 2 therefore puts
    // the gradient bevel between the drop shadow and the blur, not after the blur.
    Controller().MoveFilter(tree.get(), 0, 2);
    EXPECT_EQ(Kinds(clip), (std::vector<int>{kDropShadowEffectID, kGradientBevelEffectID, kBlurEffectID}));
    Controller().EnableFilterItemAtIndex(0, 0, false);
    // A disabled filter keeps its row but loses its settings, and enabling it brings them back.
    EXPECT_FALSE(tree->GetTopLevelRows()[0]->HasChild());
    Controller().EnableFilterItemAtIndex(0, 0, true);
    EXPECT_TRUE(tree->GetTopLevelRows()[0]->HasChild());
    Controller().RemoveCategoryItemAtIndex(0, 1);
    EXPECT_EQ(Kinds(clip), (std::vector<int>{kDropShadowEffectID, kBlurEffectID}));
    Controller().RemoveAllCategoryItems(0);
    EXPECT_TRUE(Kinds(clip).empty());

    std::vector<int> steps = Steps();
    // The newest steps come first, so shortening the vector drops the older ones from before the
    // test's edits.
    steps.resize(steps.size() - start);
    // Read backwards: three adds (364), disable (368), enable (367), remove (365), remove all
    // (371). The direct MoveFilter call shows no step here, because a reorder gets its step from
    // the drag around it.
    EXPECT_EQ(steps, (std::vector<int>{371, 365, 367, 368, 364, 364, 364}));

    // Undo takes the steps back one by one.
    d.doc.Undo();
    EXPECT_EQ(Kinds(clip), (std::vector<int>{kDropShadowEffectID, kBlurEffectID}));
}

// A clip in a motion span records its keyframe in every step, also when
// the keyframe still holds the mark of an earlier record (a value edit's
// opening step leaves it), so each Undo takes back exactly its own edit.
TEST_F(FsFixture, MotionClipsRecordTheirKeyframeInEveryStep)
{
    CPicSymbol* clip = Clip({FsBlur(4, 4)});
    // The frame is given some length before the motion object is made over it.
    d.key->SetDuration(10);
    int last = 0;
    CFrameSelection frames;
    ASSERT_TRUE(d.key->CreateNewMotionObject(nullptr, last, frames));
    d.doc.FreeTransactions(0);
    ASSERT_TRUE(clip->BelongsToMotionObject());
    Select({clip});
    // Counts the frame records in the newest step alone. With no step at all the answer is 0.
    const auto keyframeRecords = [this] {
        int n = 0;
        if (CUndoTransaction* u = d.doc.GetCurrentUndo())
            for (CUndoItem* item = u->m_items; item; item = item->m_next)
                n += dynamic_cast<CPicFrameUndoItem*>(item) != nullptr;
        return n;
    };

    // A value edit's opening step records the keyframe, and nothing in it
    // changes the frame, so no update clears its mark.
    const int64_t row = SettingRow(0, u"Blur X");
    Controller().PreSetPropertyValue(row);
    EXPECT_EQ(keyframeRecords(), 1);
    Controller().PostSetPropertyValue(row);
    // The frame still carries the mark from the first edit, as nothing changed it in between. The
    // new step must record it all the same, or its Undo would have nothing to restore.
    Controller().PreSetPropertyValue(row);
    EXPECT_EQ(keyframeRecords(), 1);
    Controller().PostSetPropertyValue(row);

    Controller().AddCategoryItemAtIndex(0, 0);
    EXPECT_EQ(keyframeRecords(), 1);
    Controller().AddCategoryItemAtIndex(0, 2);
    EXPECT_EQ(keyframeRecords(), 1);
    EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"Blur", u"Drop Shadow", u"Glow"}));

    d.doc.Undo();
    // Undo changes the document without going through the controller, so the rows are stale until
    // it reads the selection again.
    Controller().SynchronizeToCurrentSelection();
    EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"Blur", u"Drop Shadow"}));
    d.doc.Undo();
    Controller().SynchronizeToCurrentSelection();
    EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"Blur"}));
}

TEST_F(FsFixture, ReorderIsOneFilterOrderStep)
{
    CPicSymbol* clip = Clip({new CDropShadowEffect, FsBlur(1, 1), new CGlowEffect});
    Select({clip});
    const size_t start = Steps().size();
    // Takes the place of the system's drag. It performs the drop from within DoDragAndDrop,
    // because the reorder's step is open only while that call runs.
    struct Recorder : nubraui::controls::OutgoingDrag {
        void PutAsBytes(const std::string&, const std::vector<uint8_t>&) override {}
        void SetDragImage(const nubraui::drawbot::BufferImageP&, nubraui::controls::PointF) override {}
        int DoDragAndDrop(int allowed) override
        {
            // The drop happens while the drag runs.
            (*drop)();
            // Answers with every operation that was allowed, so the caller takes the drag as
            // accepted.
            return allowed;
        }
        // Points to the local function below, which outlives the drag.
        std::function<void()>* drop;
    };
    // Dropping the first row on the third puts it before the third, so shadow, blur, glow becomes
    // blur, shadow, glow.
    std::function<void()> drop = [&] {
        section->MoveFilter(tree->GetTopLevelRows()[0].get(), tree->GetTopLevelRows()[2].get());
    };
    // The factory is shared by the whole process. The previous one is kept and put back once the
    // drag is over.
    auto previous = nubraui::controls::SetDragFactory([&](const nubraui::ui::MouseEvent&) {
        auto r = std::make_unique<Recorder>();
        r->drop = &drop;
        return r;
    });
    // The drag takes the selected rows, so the row to move is selected first.
    tree->SelectRow(tree->GetTopLevelRows()[0].get(), true, true);
    EXPECT_TRUE(tree->OnSelectedRowsBeingDragged(nubraui::ui::MouseEvent(3, 1, 1, {30, 5}, 0)));
    nubraui::controls::SetDragFactory(std::move(previous));
    EXPECT_EQ(Kinds(clip), (std::vector<int>{kBlurEffectID, kDropShadowEffectID, kGlowEffectID}));
    ASSERT_EQ(Steps().size(), start + 1);
    // The drag and the move inside it together make a single step of type 366.
    EXPECT_EQ(Steps().front(), 366);
}

TEST_F(FsFixture, ResetOneSettingAndEmptyPaste)
{
    CPicSymbol* clip = Clip({FsBlur(7, 9, 3)});
    Select({clip});
    Controller().ResetProperty(SettingRow(0, u"Blur X"));
    ASSERT_TRUE(BlurOf(clip, 0));
    // The test asks only that X has left 7, without fixing the default. Y and the quality stay,
    // even though the blur link is on: a reset touches just the one property.
    EXPECT_NE(BlurOf(clip, 0)->GetBlurX(), 7);
    EXPECT_EQ(BlurOf(clip, 0)->GetBlurY(), 9);
    EXPECT_EQ(BlurOf(clip, 0)->GetQuality(), 3);

    // The clipboard is shared, and this test does not empty it. The check runs only when it holds
    // no filters, where a paste must not add a step.
    if (!HasFiltersClipboard()) {
        const size_t before = Steps().size();
        Controller().OnClipboardPaste();
        EXPECT_EQ(Steps().size(), before);
    }
}

TEST_F(FsFixture, AFailedConversionAppliesNothing)
{
    CPicSymbol* clip = Clip({FsBlur(3, 3)});
    Select({clip});
    // The working copy holds a filter kind the document cannot take back.
    unsigned index = 0;
    // The working copy is changed directly, which leaves the clip's own list untouched until the
    // filters are applied.
    ASSERT_TRUE(Controller().GetMotion()->RemoveAllFilters());
    Controller().GetMotion()->GetFiltersContainer()->AddPropertyContainer(u"Unknown_Filter");
    (void)index;
    Controller().ApplyFiltersToSelectedObjects(-1, -1);
    // The conversion has to fail before anything is written, so the clip keeps its blur and does
    // not end up with an empty list.
    EXPECT_EQ(Kinds(clip), (std::vector<int>{kBlurEffectID}));
}

// ---------------------------------------------------------------------------
// The section

TEST_F(FsFixture, MenusAndButtonsFollowTheRowsAndPresets)
{
    CPicSymbol* clip = Clip({});
    Select({clip});
    section->ReloadPresetMenu(false);
    // Which presets exist depends on the user's folder, so the exact size is checked only when
    // there are none. Item 7 opens the preset list and has nothing to edit then.
    if (section->GetPresetManager()->GetPresetNames().empty()) {
        EXPECT_EQ(optionsPopup->GetItems().size(), 8u);
        EXPECT_TRUE(optionsPopup->IsItemDisabled(7));
    }
    // The items at 0, 1 and 4 need a filter to work on, and the clip has none yet.
    EXPECT_TRUE(optionsPopup->IsItemDisabled(0));
    EXPECT_TRUE(optionsPopup->IsItemDisabled(1));
    EXPECT_TRUE(optionsPopup->IsItemDisabled(4));
    EXPECT_FALSE(deleteButton->IsEnabled());
    EXPECT_EQ(addPopup->GetItems().size(), 11u);

    for (int i = 0; i < 5; ++i)
        section->AddFilterButtonChanged(i);
    EXPECT_EQ(Kinds(clip).size(), 5u);
    // The third of five rows is chosen so that it has neighbours on both sides.
    tree->SelectRow(tree->GetTopLevelRows()[2].get(), true, true);
    EXPECT_TRUE(deleteButton->IsEnabled());
    section->DeleteFilterButtonChanged();
    ASSERT_EQ(Kinds(clip).size(), 4u);
    ASSERT_EQ(tree->GetSelectedRows().size(), 1u);
    // After the delete the row above takes the selection: row 2 went, so row 1 is selected and the
    // button can be pressed again.
    EXPECT_EQ(section->TopLevelIndex(tree->GetSelectedRows()[0]), 1);
}

TEST_F(FsFixture, ModifierClickOnAnEyeSwitchesTheOthers)
{
    CPicSymbol* clip = Clip({new CDropShadowEffect, FsBlur(1, 1), new CGlowEffect});
    Select({clip});
    auto enabled = [&] {
        std::vector<bool> on;
        const CObList* list = clip->GetGraphicEffect()->GetFilters();
        for (POSITION p = list->GetHeadPosition(); p;)
            on.push_back(static_cast<CGraphicEffect*>(list->GetNext(p))->IsEnabled());
        return on;
    };
    // The second argument holds the modifier keys of the click. With 0x10 the clicked filter stays
    // on and the others go off.
    section->EnableFilterButtonChanged(1, 0x10);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false}));
    // The clicked filter is already the only one on, so the same click now switches all of them
    // on.
    section->EnableFilterButtonChanged(1, 0x10);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));
    // Without a modifier the click toggles its own filter and leaves the others alone.
    section->EnableFilterButtonChanged(2, 0);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false}));
}

// A disabled filter's row (shown without its settings) has its name drawn
// disabled; a click on a row's disclosure triangle selects that row.
TEST_F(FsFixture, DisabledFiltersDrawDisabledAndADisclosureSelects)
{
    CPicSymbol* clip = Clip({new CDropShadowEffect, FsBlur(1, 1)});
    Select({clip});
    // A plain click on the second eye turns the blur off, and its row then drops its settings.
    section->EnableFilterButtonChanged(1, 0);
    ASSERT_EQ(tree->GetTopLevelRows().size(), 2u);
    UI_MultiColumnTreeRow* shadow = tree->GetTopLevelRows()[0].get();
    UI_MultiColumnTreeRow* blur = tree->GetTopLevelRows()[1].get();
    EXPECT_FALSE(blur->HasChild());
    EXPECT_TRUE(section->IsRowNameDisabled(blur));
    EXPECT_FALSE(section->IsRowNameDisabled(shadow));
    ASSERT_TRUE(shadow->HasChild());
    // Settings of an enabled filter are drawn as enabled too.
    EXPECT_FALSE(section->IsRowNameDisabled(shadow->GetChildRows()[0].get()));

    // The other row is selected first, so the click has to move the selection and not merely keep
    // it.
    tree->SelectRow(blur, true, true);
    const nubraui::controls::RectF cell = shadow->GetCellRect(0);
    // The press lands 10 to the left of the name's cell, where the triangle is, and 8 below its
    // top.
    tree->UI_DoMouseEvent(tree.get(), nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1,
                                                              {cell.x - 10, cell.y + 8}, 0));
    EXPECT_TRUE(shadow->IsOpen());
    EXPECT_TRUE(shadow->IsSelected());
    EXPECT_FALSE(blur->IsSelected());
}

TEST_F(FsFixture, ValueControlsShowAndSendTheirValues)
{
    CPicSymbol* clip = Clip({FsBlur(4, 4, 2), new CGlowEffect});
    Select({clip});
    // The rows are opened and laid out before their value controls are asked for.
    tree->OpenRow(tree->GetTopLevelRows()[0].get());
    tree->OpenRow(tree->GetTopLevelRows()[1].get());
    tree->LayoutRows();

    // Quality 2 shows the second item.
    UI_MultiColumnTreeRow* qualityRow = section->GetTreeRow(SettingRow(0, u"Quality"));
    auto* popup = dynamic_cast<nubraui::controls::UI_Popup*>(section->GetValueControl(qualityRow));
    ASSERT_TRUE(popup);
    // Qualities run from 1 to 3 and the popup's items from 0, so quality 2 is item 1.
    EXPECT_EQ(popup->GetValue(), 1);

    // A drag is one step.
    const size_t before = Steps().size();
    UI_MultiColumnTreeRow* xRow = section->GetTreeRow(SettingRow(0, u"Blur X"));
    auto* number = dynamic_cast<UI_HotTextNumber_Kesto*>(section->GetValueControl(xRow));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->GetNumber(), 4);
    EXPECT_EQ(number->GetUnitLabel(), u"px");
    // The number beside the control is the phase of the drag: 0 begins it, 1 is a change and 2
    // ends it.
    section->ValueNumberChanged(xRow, {number, 0});
    section->ValueNumberChanged(xRow, {number, 1});
    // The value is still 4, so beginning a drag and reporting no change leaves no step.
    EXPECT_EQ(Steps().size(), before);
    for (double v : {5.0, 6.0, 7.0}) {
        number->SetNumber(v);
        section->ValueNumberChanged(xRow, {number, 1});
    }
    section->ValueNumberChanged(xRow, {number, 2});
    // The changes to 5, 6 and 7 share the step that the drag opened, so one Undo would take back
    // the whole drag.
    EXPECT_EQ(Steps().size(), before + 1);
    EXPECT_EQ(Steps().front(), 293);
    EXPECT_EQ(BlurOf(clip, 0)->GetBlurX(), 7);
    // A NaN reaching the row is refused.
    number->nubraui::controls::UI_InteractiveControlView::SetValue(std::nan(""));
    section->ValueNumberChanged(xRow, {number, 1});
    section->ValueNumberChanged(xRow, {number, 2});
    // Neither the change nor the end of the drag may carry the NaN to the clip, so the last good
    // value stays.
    EXPECT_EQ(BlurOf(clip, 0)->GetBlurX(), 7);

    // 50 % grey is 127, 127, 127, 255.
    UI_MultiColumnTreeRow* colourRow = section->GetTreeRow(SettingRow(1, u"Color"));
    // Each channel is scaled to 255 and cut off: 0.5 gives 127.5 and so 127, and the full alpha
    // gives 255.
    section->ColorControlChanged(colourRow, {0.5f, 0.5f, 0.5f, 1.0f});
    PropertyRow* colour = section->FindPropertyRow(SettingRow(1, u"Color"));
    const uint8_t* rgba = colour->type.value.value.rgba;
    EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::vector<int>{127, 127, 127, 255}));

    // Typed 7.9 in an integer row sets 7.
    const int64_t intRow = section->AddProperty(0, u"Count", kFilterValueInt, kFilterUnitNone, u"", false, true,
                                                false, false, false, u"Test_Count", 0, nullptr);
    UI_MultiColumnTreeRow* countRow = section->GetTreeRow(intRow);
    // This row was added by hand with no property behind it, so its controls are created by hand
    // as well.
    section->CreateControlsForPropertyRow(countRow);
    auto* count = dynamic_cast<UI_HotTextNumber_Kesto*>(section->GetValueControl(countRow));
    ASSERT_TRUE(count);
    count->SetNumber(7.9);
    section->ValueNumberChanged(countRow, {count, 1});
    // The fraction is dropped, not rounded, or 7.9 would give 8.
    EXPECT_EQ(section->FindPropertyRow(intRow)->type.value.value.i, 7);
}

TEST(FilterSectionValues, LegalizeAndSelectionTypes)
{
    FilterSectionValueManager v(kFilterValueUInt, kFilterUnitNone), lo(kFilterValueUInt, kFilterUnitNone),
        hi(kFilterValueUInt, kFilterUnitNone);
    lo.value.u = 1;
    hi.value.u = 3;
    v.value.u = 9;
    v.Legalize(lo, hi, true, true);
    // 9 lies above the upper bound of 3 and is pulled back to it.
    EXPECT_EQ(v.value.u, 3u);
    FilterSectionValueManager d(kFilterValueDouble, kFilterUnitNone), dlo(kFilterValueDouble, kFilterUnitNone),
        dhi(kFilterValueDouble, kFilterUnitNone);
    dhi.value.d = 255;
    d.value.d = 300;
    d.Legalize(dlo, dhi, true, true);
    EXPECT_EQ(d.value.d, 255);
    // A mismatched kind is left alone.
    d.value.d = 300;
    d.Legalize(lo, hi, true, true);
    // The bounds are unsigned and the value is a double. The kinds do not match, so 300 stays
    // although the bound says 3.
    EXPECT_EQ(d.value.d, 300);

    // No view is needed to ask which selection types the section supports.
    FilterSectionController::SetActiveViewFunction({});
    auto section = PISection::Make<FilterSection>();
    for (int type : {1, 2, 8, 9, 10, 12})
        EXPECT_TRUE(section->SectionSupportsSelectionType(type)) << type;
    for (int type : {0, 3, 4, 5, 13, 27, 40})
        EXPECT_FALSE(section->SectionSupportsSelectionType(type)) << type;
}

} // namespace

namespace {

TEST_F(FsFixture, PresetsAreSavedAskedAboutAndApplied)
{
    // The test runner has to provide this folder, and the presets are written below it, away from
    // the user's own.
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_TRUE(root);
    const std::string homes = std::string(root) + "/filter_preset_homes";
    setenv("KESTO_HOME_ROOT", homes.c_str(), 1);
    kestopro::InitParserFactory();
    // A fresh section reads the presets of this home.
    section = PISection::Make<FilterSection>();
    // The new section gets its own tree. The popups and the button are those of the fixture, now
    // tied to this section.
    section->SetupFiltersPITree(tree = std::make_shared<FilterEditor_MultiColumnTree>(1, 18));
    section->SetupButtons(addPopup, deleteButton, optionsPopup);

    std::vector<CString> names{CString(u"a/b"), CString(u"Soft"), CString(u"Soft"), CString(u"Soft"), CString()};
    // The hook and the dialog driver share this position, so both draw their names from the one
    // list in order.
    size_t asked = 0;
    int overwriteQuestions = 0;
    // This answer is No, given to every question about overwriting.
    int answer = 7;
    FilterSection::GetPresetUI().askName = [&](const CString&) {
        return asked < names.size() ? names[asked++] : CString();
    };
    FilterSection::GetPresetUI().askOverwrite = [&](const CString&) {
        ++overwriteQuestions;
        return answer;
    };
    // The name dialog gets the next name typed, or is cancelled.
    kestopro::App app;
    // The name dialog builds its controls from a layout, so the application needs the resources
    // before it opens.
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        const CString typed = asked < names.size() ? names[asked++] : CString();
        auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "UI_INPUT_TEXT"));
        // A window without the field, or a name list that has run out, is cancelled, so no dialog
        // stays waiting.
        if (!field || typed.IsEmpty()) {
            window.RequestCancel();
            return;
        }
        field->UI_UserEditedText(typed.Str());
        window.RequestDefault();
    });

    CPicSymbol* clip = Clip({FsBlur(6, 6)});
    Select({clip});
    // The path-like name is refused by the manager; "Soft" is saved.
    section->OnPresetSaveAs();
    FilterSection::GetPresetUI().askName = {};
    // With the hook cleared, this save goes through the real name dialog, which the driver fills
    // in.
    section->OnPresetSaveAs();
    const auto& presetNames = section->GetPresetManager()->GetPresetNames();
    ASSERT_EQ(std::count(presetNames.begin(), presetNames.end(), CString(u"Soft")), 1);
    EXPECT_EQ(std::count(presetNames.begin(), presetNames.end(), CString(u"a/b")), 0);
    // Saving "Soft" again asks; No asks for a name again (cancelled here).
    asked = 2;
    section->OnPresetSaveAs();
    // From position 2 the names are Soft, Soft and an empty one. Each Soft brings a question that
    // is answered No, and the empty name then cancels the dialog, which makes two questions.
    EXPECT_EQ(overwriteQuestions, 2);

    // The menu lists the preset after a separator; choosing it applies it.
    ASSERT_GT(optionsPopup->GetItems().size(), 9u);
    // The fixed items take the places 0 to 7, the separator 8, and the presets start at 9.
    EXPECT_TRUE(optionsPopup->GetItems()[8].empty());
    // 0 can stand for not found because presets never come before item 9.
    size_t soft = 0;
    for (size_t i = 9; i < optionsPopup->GetItems().size(); ++i)
        if (optionsPopup->GetItems()[i] == u"Soft")
            soft = i;
    ASSERT_GT(soft, 0u);
    CPicSymbol* other = Clip({new CGlowEffect});
    Select({other});
    // The section expects the place in the whole menu, not the place among the presets.
    section->AddFilterPresetsButtonChanged(static_cast<int>(soft));
    // The preset replaces the filters the clip had: the glow is gone and the blur alone remains.
    EXPECT_EQ(Kinds(other), (std::vector<int>{kBlurEffectID}));
    EXPECT_EQ(BlurOf(other, 0)->GetBlurX(), 6);

    // The hooks, the dialog driver and the environment variable outlive the test, so they are put
    // back for those that follow.
    FilterSection::GetPresetUI() = {};
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    unsetenv("KESTO_HOME_ROOT");
}

// A gradient row shows every stop of its filter's gradient, and a gradient
// chosen in its swatch's popup becomes the filter's gradient, every stop, as
// one step; a solid colour chosen there changes nothing.
TEST_F(FsFixture, GradientRowsTakeEveryStopOfTheChosenGradient)
{
    auto* glow = new CGradientGlowEffect;
    glow->SetStopCount(3);
    glow->SetPositionColor(0, 0, SRGB{.all = 0x00FF0000u});
    // The stops differ in alpha as well as in colour (0, 0x80 and 0xFF), so a conversion that lost
    // the alpha would show.
    glow->SetPositionColor(1, 128, SRGB{.all = 0x8000FF00u});
    glow->SetPositionColor(2, 255, SRGB{.all = 0xFF0000FFu});
    CPicSymbol* clip = Clip({glow});
    Select({clip});
    tree->OpenRow(tree->GetTopLevelRows()[0].get());
    tree->LayoutRows();
    UI_MultiColumnTreeRow* row = section->GetTreeRow(SettingRow(0, u"Gradient"));
    ASSERT_TRUE(row);
    auto* swatch = dynamic_cast<KestoColorSwatchButton*>(section->GetValueControl(row));
    ASSERT_TRUE(swatch);
    const SHAPE_FILL* shown = swatch->GetColorDef().GetShapeFill();
    ASSERT_EQ(shown->gradCount, 3);
    EXPECT_EQ(shown->posArray[1], 128);
    EXPECT_EQ(shown->colorArray[1].all, 0x8000FF00u);
    EXPECT_EQ(shown->colorArray[2].all, 0xFF0000FFu);

    // Reads the stops from the clip at each call. If the filter is missing or of another kind the
    // vector is empty and the comparison fails.
    const auto stops = [&] {
        const CObList* list = clip->GetGraphicEffect()->GetFilters();
        auto* g = dynamic_cast<CGradientGlowEffect*>(list->GetAt(list->FindIndex(0)));
        std::vector<std::pair<int, uint32_t>> out;
        for (int i = 0; g && i < g->GetStopCount(); ++i)
            out.emplace_back(g->GetPosition(i), g->GetGradientColor(i).all);
        return out;
    };
    // Opens the popup, sets the colour and closes with the change kept, as a user would. An
    // assertion inside leaves only this function, so the callers wrap it to stop the test as well.
    const auto choose = [&](const TarvelColorDef& color) {
        swatch->ShowPopup(true);
        auto* popup = dynamic_cast<KestoColorSwatchPopup*>(swatch->GetPopup());
        ASSERT_TRUE(popup);
        popup->SetColor(color, true);
        popup->CloseSavingChanges(true);
    };

    SHAPE_FILL four{};
    four.style = SHAPE_FILL::fillLinearGradient;
    four.gradCount = 4;
    // The stops are unevenly spaced, and there is one more than before, so neither the old count
    // nor even spacing could pass for the right result.
    const uint8_t ratios[] = {0, 40, 200, 255};
    const uint32_t words[] = {0xFF112233u, 0x80445566u, 0x40778899u, 0xFFAABBCCu};
    for (int i = 0; i < 4; ++i) {
        four.posArray[i] = ratios[i];
        four.colorArray[i].all = words[i];
    }
    TarvelColorDef gradient(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true);
    gradient.SetShapeFill(four);
    const size_t before = Steps().size();
    ASSERT_NO_FATAL_FAILURE(choose(gradient));
    const std::vector<std::pair<int, uint32_t>> expected{
        {0, 0xFF112233u}, {40, 0x80445566u}, {200, 0x40778899u}, {255, 0xFFAABBCCu}};
    EXPECT_EQ(stops(), expected);
    EXPECT_EQ(Steps().size(), before + 1);
    // The edit refreshes the rows and may give the row a new control, so the swatch is looked up
    // again. The choose function captures the variable by reference and uses the new one.
    swatch = dynamic_cast<KestoColorSwatchButton*>(section->GetValueControl(section->GetTreeRow(SettingRow(0, u"Gradient"))));
    ASSERT_TRUE(swatch);
    EXPECT_EQ(swatch->GetColorDef().GetShapeFill()->gradCount, 4) << "the refresh shows the new stops";

    // A solid colour is no gradient: nothing changes, no step.
    ASSERT_NO_FATAL_FAILURE(choose(TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true)));
    EXPECT_EQ(stops(), expected);
    EXPECT_EQ(Steps().size(), before + 1);
    // The swatch has to go back to the filter's gradient too, and not show the refused colour.
    EXPECT_EQ(swatch->GetColorDef().GetShapeFill()->gradCount, 4);

    // Undo brings the three stops back.
    d.doc.Undo();
    // The gradient was a single step, so one Undo restores the filter's first gradient.
    EXPECT_EQ(stops().size(), 3u);
}

// Edit presets... in the section runs the preset list: Delete and a
// rename in place (a taken name refused) change the preset files on OK
// only; names freed by one rename are taken by another without a file
// being lost.
TEST_F(FsFixture, EditPresetsDeletesAndRenamesThroughItsList)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_TRUE(root);
    const std::string homes = std::string(root) + "/filter_preset_edit_homes";
    // Presets left by an earlier run would upset the exact lists expected below, so the folder is
    // emptied first.
    std::filesystem::remove_all(homes);
    setenv("KESTO_HOME_ROOT", homes.c_str(), 1);
    kestopro::InitParserFactory();
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    section = PISection::Make<FilterSection>();
    section->SetupFiltersPITree(tree = std::make_shared<FilterEditor_MultiColumnTree>(1, 18));
    section->SetupButtons(addPopup, deleteButton, optionsPopup);
    CPicSymbol* clip = Clip({FsBlur(6, 6)});
    Select({clip});
    for (const char16_t* name : {u"Hard", u"Soft", u"Wide"}) {
        // The name is captured by value, as the hook is kept beyond this line and called from
        // within the save.
        FilterSection::GetPresetUI().askName = [name](const CString&) { return CString(name); };
        section->OnPresetSaveAs();
    }
    // Without the hooks, questions and refusals appear as real dialogs, which the driver below
    // answers.
    FilterSection::GetPresetUI() = {};
    const auto names = [&] { return section->GetPresetManager()->GetPresetNames(); };
    ASSERT_EQ(names(), (std::vector<CString>{CString(u"Hard"), CString(u"Soft"), CString(u"Wide")}));
    EXPECT_FALSE(optionsPopup->IsItemDisabled(7));

    using nubraui::controls::UI_Dialog;
    // Gives null for a window without the list, which is how the driver tells a message box from
    // the preset list.
    const auto list = [](UI_Dialog& window) {
        return dynamic_cast<tarvel::controls::ItemTree*>(nubraui::controls::FindViewByID(window, "UI_ITEM_TREE"));
    };
    const auto labels = [&](UI_Dialog& window) {
        std::vector<std::u16string> shown;
        for (tarvel::controls::ItemTreeNode* row : list(window)->GetOpenedItems())
            shown.push_back(row->GetLabel(0));
        return shown;
    };
    // Finds the row by the label it has now, so after an earlier rename the new name has to be
    // used.
    const auto rename = [&](UI_Dialog& window, const char16_t* from, const char16_t* to) {
        tarvel::controls::ItemTree* tree = list(window);
        tree->SetCellString(tree->GetRow(itemtreetest::ItemLabelled(*tree, from)), 0, to);
    };
    // Cancel comes first because it must leave the files alone: the second pass again expects the
    // three presets it started with.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        int runs = 0;
        std::vector<std::u16string> first, afterDelete, afterRefusal, afterRename;
        UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
            if (!list(window)) {
                // The refusal's message box.
                window.RequestDefault();
                return;
            }
            // Message boxes have returned above, so this counts only openings of the list itself.
            ++runs;
            first = labels(window);
            // The item at 1 is Soft, and Delete acts on the clicked item.
            itemtreetest::ClickItem(*list(window), list(window)->GetOpenedItems().at(1));
            dynamic_cast<nubraui::controls::UI_TextButton*>(nubraui::controls::FindViewByID(window, "UI_DELETE"))
                ->Click();
            afterDelete = labels(window);
            // "Hard" is taken; Wide becomes Zed, then Hard takes the name
            // Wide freed (renaming in list order would write Hard over
            // Wide before Wide moves).
            rename(window, u"Wide", u"Hard");
            afterRefusal = labels(window);
            rename(window, u"Wide", u"Zed");
            rename(window, u"Hard", u"Wide");
            afterRename = labels(window);
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        section->OnPresetEdit();
        UI_Dialog::SetScriptedModalDriver(nullptr);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(first, (std::vector<std::u16string>{u"Hard", u"Soft", u"Wide"}));
        EXPECT_EQ(afterDelete, (std::vector<std::u16string>{u"Hard", u"Wide"}));
        // A refused rename leaves the list exactly as it was after the delete.
        EXPECT_EQ(afterRefusal, afterDelete);
        EXPECT_EQ(afterRename, (std::vector<std::u16string>{u"Wide", u"Zed"}));
        if (ok)
            EXPECT_EQ(names(), (std::vector<CString>{CString(u"Wide"), CString(u"Zed")}));
        else
            EXPECT_EQ(names(), (std::vector<CString>{CString(u"Hard"), CString(u"Soft"), CString(u"Wide")}));
    }
    // The menu lists the presets as they are now.
    std::vector<std::u16string> menu(optionsPopup->GetItems().begin() + 9, optionsPopup->GetItems().end());
    // The comparison starts at item 9, after the fixed items and the separator, so it covers the
    // presets alone.
    EXPECT_EQ(menu, (std::vector<std::u16string>{u"Wide", u"Zed"}));

    unsetenv("KESTO_HOME_ROOT");
}

} // namespace
