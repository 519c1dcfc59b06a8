/*
 * Runs the timeline's layer and frame commands on an open document and checks the page's layers
 * and keyframes after each one. A case opens a document, binds a TimelineCase to it, selects rows
 * or frames through the track control, calls a command on the model, the view or the track
 * control, and then reads the result back by walking the page's objects. Selection and command
 * share the track control's selection list, so a selection has to be made before the command that
 * takes the list. The document must be open before the case is bound, because binding works on the
 * active document.
 */
#include "UnitTests/TimelinePanelTest.h"

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/CustomEase.h"
#include "Dialogs/LayerPropertiesIlskDialog.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "mivrel/Exceptions.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

#include <array>
#include <memory>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using tarvel::TarvelTrackControl;

namespace {

// Both numbers are handed to the transaction that SelectFrames opens; nothing else here reads
// them.
constexpr int kSelectFramesKind = 261;
constexpr int kSelectFramesEditType = 116;
// These two are values for the dialog model's m_type. The smoke test reads the normal one back
// through GetLayerType and the mask one through GetLayerUIType.
constexpr int kNormalLayerIndex = 0;
constexpr int kMaskLayerIndex = 3;

// Looks for an open timeline tab first and toggles the tab only when none is found, then looks
// again. The order matters: a toggle is not a plain "open", so it must not run on a tab that is
// already there. A tab that is not a TarvelTimelinePanel counts as not found, because the cast
// gives null.
tarvel::TarvelTimelinePanel* FindTimelinePanel()
{
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    auto find = [&] {
        return dynamic_cast<tarvel::TarvelTimelinePanel*>(
            pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, TimelinePanelTest::kTimelineTabType).get());
    };
    tarvel::TarvelTimelinePanel* timelinePanel = find();
    if (!timelinePanel) {
        pellowhost::PellowWorkspaceUtil::ToggleTabState(workSpaceP, TimelinePanelTest::kTimelineTabType);
        timelinePanel = find();
    }
    KS_UNITTEST_ASSERT(timelinePanel != NULL);
    return timelinePanel;
}

// Null goes in and null comes out, here and in the walkers below, so calls can be nested and a
// walk simply ends at null when it runs off the list.
CPicLayer* AsLayer(CPicObj* obj)
{
    return obj ? obj->GetCPicLayerPtr() : nullptr;
}

CPicFrame* AsFrame(CPicObj* obj)
{
    return obj ? obj->GetCPicFramePtr() : nullptr;
}

// The rows go from the page's last layer (the top row) down.
CPicLayer* TopLayer(CPicPage* page)
{
    return page ? AsLayer(page->GetLastChild()) : nullptr;
}

// One row down is the previous sibling, because the top row is the last child. Above goes the
// other way, to the next sibling.
CPicLayer* Below(CPicLayer* layer)
{
    return layer ? AsLayer(layer->GetPrev()) : nullptr;
}

CPicLayer* Above(CPicLayer* layer)
{
    return layer ? AsLayer(layer->GetNext()) : nullptr;
}

// A layer's children are keyframes, not single frames: each covers a span with a duration. A layer
// of 10 frames with keys at frames 0 and 9 has two children, with durations 9 and 1.
CPicFrame* FirstKey(CPicLayer* layer)
{
    return layer ? AsFrame(layer->GetFirstChild()) : nullptr;
}

CPicFrame* LastKey(CPicLayer* layer)
{
    return layer ? AsFrame(layer->GetLastChild()) : nullptr;
}

CPicFrame* NextKey(CPicFrame* frame)
{
    return frame ? AsFrame(frame->GetNext()) : nullptr;
}

CPicFrame* PrevKey(CPicFrame* frame)
{
    return frame ? AsFrame(frame->GetPrev()) : nullptr;
}

// True for a classic tween alone. Unlike the walkers above, this and the two tests below read the
// frame directly, so the caller must have ruled out null.
bool IsMotion(CPicFrame* frame)
{
    return frame->GetSpanType() == CPicFrame::kClassicTween;
}

bool IsStatic(CPicFrame* frame)
{
    return frame->GetSpanType() == CPicFrame::kStatic;
}

bool CustomEaseDataExists(CPicFrame* frame)
{
    return frame->HasCustomEaseArray();
}

// Asserts that the application object exists, so callers can chain calls on the result.
kestopro::App* TheApp()
{
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    return app;
}

// The opening of a case: the active document under its guard, the track
// control, the view and the model on its page.
struct TimelineCase {
    // The timeline panel is put back as it was (closed, if the case opened it).
    PreserveTabPanelState timelineTab{TimelinePanelTest::kTimelineTabType};
    // Members are destroyed in reverse order: the model goes first, then the guard for the
    // document, and the panel's former state is restored last. Keep this order when adding
    // members.
    std::unique_ptr<AutoCloseDocument> closer;
    TarvelTrackControl* trackControl = nullptr;
    CSketchView* view = nullptr;
    std::unique_ptr<TimelineModel> model;
    // Both accessors go through pointers that BindTimelineCase fills in, so they may not be called
    // before it.
    CFrameSelectionList* List() const { return trackControl->GetFrameSelectionList(); }
    CPicPage* Page() const { return view->PageObj(); }
};

// Where the case takes its view from: the application's active view or the track control's current
// one. Using both across the cases exercises each route.
enum class ViewFrom { App, TrackControl };

// Fills the case from the active document. The guard takes the document before anything else is
// looked up, so it is already held if a later check ends the case. The view has to be known before
// the model, which is built from the view's page and page object.
void BindTimelineCase(TimelineCase& c, ViewFrom from, int expectedLayers)
{
    kestopro::BaseDocument* doc = TheApp()->GetActiveDocument();
    KS_UNITTEST_ASSERT(doc != NULL);
    c.closer = std::make_unique<AutoCloseDocument>(doc);
    c.trackControl = TimelinePanelTest::GetCurrentTrackControl();
    KS_UNITTEST_ASSERT(c.trackControl != NULL);
    c.view = from == ViewFrom::App ? TheApp()->GetActiveSketchView() : c.trackControl->GetCurrentView();
    KS_UNITTEST_ASSERT(c.view != NULL);
    c.model = std::make_unique<TimelineModel>(c.view->GetPage(), c.view->PageObj());
    // The layer count is passed a second time as the message, so a failure shows the number found.
    KS_UNITTEST_ASSERT_MSG(c.trackControl->GetNumLayers() == expectedLayers, c.trackControl->GetNumLayers());
}

// Opens a document without a file and expects exactly one layer. The cases build on that count:
// five more layers make 6, a thousand more make 1001.
void OpenNewTimelineCase(TimelineCase& c, ViewFrom from)
{
    TheApp()->OpenDocument(nullptr, false);
    BindTimelineCase(c, from, 1);
}

// Creates the layer through the model, so its position depends on the current selection, and names
// it directly on the layer rather than through the properties dialog's model.
CPicLayer* MakeNamedLayer(TimelineModel& model, const char16_t* name, bool folder = false)
{
    CPicLayer* layer = model.MakeNewLayer(folder);
    KS_UNITTEST_ASSERT(layer != NULL);
    layer->SetName(CString(name), false);
    return layer;
}

// A missing layer gives false, so the assertion around it fails instead of null being read.
bool NameIs(CPicLayer* layer, const char16_t* name)
{
    return layer && layer->GetName() == CString(name);
}

// Goes from the top row down and steps on from the current layer after the check has run, so a
// check must not delete the layer it is given. On a page without layers the check is not called at
// all.
template <class Check>
void ForEveryLayer(CPicPage* page, Check check)
{
    for (CPicLayer* layerIter = TopLayer(page); layerIter; layerIter = Below(layerIter))
        check(layerIter);
}

} // namespace

nubraunittesting::Test* TimelinePanelTest::CreateTest()
{
    // The suite and its cases are created with new; each case is handed to the suite and the suite
    // to the caller as a raw pointer.
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    // Pairs the name a case is listed under with the method it runs. A new case needs a row here,
    // or it is never added to the suite.
    static constexpr struct {
        const char* name;
        void (TimelinePanelTest::*method)(const TestContext&);
    } kCases[] = {
        {"Model", &TimelinePanelTest::ModelTest},
        {"LayerPropertiesDialogModelSmoke", &TimelinePanelTest::LayerPropertiesDialogModelSmokeTest},
        {"LayerPropertiesFIQA", &TimelinePanelTest::LayerPropertiesFIQATest},
        {"LayerPropertiesStress", &TimelinePanelTest::LayerPropertiesStressTest},
        {"LayerContextMenu", &TimelinePanelTest::LayerContextMenuTest},
        {"LayerButtons", &TimelinePanelTest::LayerButtonsTest},
        {"FramesStaticTest", &TimelinePanelTest::FramesStaticTest},
        {"FramesClassicsTweensTest", &TimelinePanelTest::FramesClassicsTweensTest},
        {"FramesClassicsTweensCustomEaseTest", &TimelinePanelTest::FramesClassicsTweensCustomEaseTest},
    };
    for (const auto& c : kCases)
        suite->AddTest(new TestCase<TimelinePanelTest>(c.name, c.method));
    return suite;
}

// Checks for an active document before it looks for the panel, which may open the tab as a side
// effect.
tarvel::TarvelTimelinePanel* TimelinePanelTest::GetTimelinePanel()
{
    kestopro::BaseDocument* doc = TheApp()->GetActiveDocument();
    KS_UNITTEST_ASSERT(doc != NULL);
    return FindTimelinePanel();
}

// Makes no check for a document and none on the result, so BindTimelineCase does both around the
// call.
TarvelTrackControl* TimelinePanelTest::GetCurrentTrackControl()
{
    return FindTimelinePanel()->GetTrackControl();
}

// Selects a layer by its row, 0 being the top one. With replace the row takes over the selection;
// without it the row joins the rows already listed, which is how several layers are picked for one
// delete.
void TimelinePanelTest::SelectLayer(int row, bool replace)
{
    TarvelTrackControl* trackControl = GetTimelinePanel()->GetTrackControl();
    KS_UNITTEST_ASSERT(trackControl != NULL);
    if (replace)
        trackControl->ResetLayerList();
    // Read before SetSelectedLayer below overwrites it, because the layer selection call needs
    // both the new and the former layer.
    CPicLayer* previousLayer = trackControl->SelectedLayer();
    CPicLayer* layer = trackControl->FindLayerByIndex(trackControl->GetFirstLayer(), row);
    KS_UNITTEST_ASSERT_MSG(layer != NULL, "row " << row);
    CFrameSelectionList* list = trackControl->GetFrameSelectionList();
    // The new entry goes in before entry 0 is taken out. If the row is already the selected layer,
    // nothing is taken out.
    list->AddItem(CFrameSelection(layer));
    if (replace && layer != previousLayer)
        list->RemoveByIndex(0);
    trackControl->SetSelectedLayer(layer);
    trackControl->F4_DoLayerSelection(layer, previousLayer, false, false, false);
}

// Selects frameCount frames from the zero-based firstFrame on the given row. Without a track
// control, layer or view it returns quietly, so the former selection stays and a wrong row shows
// up only in the caller's later checks.
void TimelinePanelTest::SelectFrames(int row, int firstFrame, int frameCount, bool replace)
{
    TarvelTrackControl* trackControl = GetTimelinePanel()->GetTrackControl();
    if (!trackControl)
        return;
    CPicLayer* layer = trackControl->FindLayerByIndex(trackControl->GetFirstLayer(), row);
    CSketchView* view = trackControl->GetCurrentView();
    if (!layer || !view)
        return;
    const CFrameSelection selection(layer, firstFrame, frameCount);
    // The selection is changed inside a transaction on the view's page. The track control's
    // display update comes after the transaction has ended.
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(kSelectFramesKind, TransactionDescriptor(kSelectFramesEditType));
    try {
        // Without this clear the new range joins the ranges already selected. FramesStaticTest
        // relies on that to select frames on two rows.
        if (replace)
            trackControl->ClearSelection(false);
        trackControl->SetSelection(selection);
        // Makes this the active layer, so after several calls the model's ActiveLayer is the row
        // selected last.
        layer->SetCurrent();
    } catch (CException* e) {
        block.AbortTransaction(e);
    }
    block.EndTransaction();
    trackControl->F4_UpdateSelection(nullptr);
}

// ---- Layer cases.

void TimelinePanelTest::ModelTest(const TestContext&)
{
    // Builds a stack of layers that each start in a different state, then checks that the "others"
    // commands change the selected layer and the rest in opposite directions.
    TimelineCase c;
    OpenNewTimelineCase(c, ViewFrom::App);
    TarvelTrackControl* trackControl = c.trackControl;
    TimelineModel& model = *c.model;

    CPicLayer* initial = model.SelectedLayer();
    KS_UNITTEST_ASSERT(initial != NULL);
    initial->SetName(CString(u"Initial Layer"), false);
    CPicLayer* added = MakeNamedLayer(model, u"Added Layer");
    KS_UNITTEST_ASSERT(trackControl->GetNumLayers() == 2);
    // The new layer is expected directly above the layer that was selected, so the initial layer
    // is the next one down.
    CPicLayer* layerBelowCurrent = Below(added);
    KS_UNITTEST_ASSERT(NameIs(layerBelowCurrent, u"Initial Layer"));

    // Takes the selection list as it stands after the creation, with no selection call in between.
    // The check below shows that the added layer went and the initial one is selected again.
    model.OnLayerDelete(c.List());
    KS_UNITTEST_ASSERT(trackControl->GetNumLayers() == 1);
    KS_UNITTEST_ASSERT(NameIs(model.SelectedLayer(), u"Initial Layer"));

    CPicLayer* hiddenLayer = MakeNamedLayer(model, u"Hidden Layer");
    // The new value is the opposite of the current one, so the assertion after it also fails if a
    // new layer starts out hidden. The locked and outlined layers below are set up in the same
    // way.
    hiddenLayer->SetHidden(!hiddenLayer->IsHidden(), true);
    KS_UNITTEST_ASSERT(hiddenLayer->IsHidden());
    CPicLayer* lockedLayer = MakeNamedLayer(model, u"Locked Layer");
    lockedLayer->SetLocked(!lockedLayer->IsLayerLocked(), true);
    KS_UNITTEST_ASSERT(lockedLayer->IsLayerLocked());
    CPicLayer* outlinedLayer = MakeNamedLayer(model, u"Outlined Layer");
    outlinedLayer->SetOutlineViewMode(!outlinedLayer->OutlineViewMode());
    KS_UNITTEST_ASSERT(outlinedLayer->OutlineViewMode());
    CPicLayer* folderLayer = MakeNamedLayer(model, u"Folder Layer", true);
    KS_UNITTEST_ASSERT(folderLayer->IsFolder());
    KS_UNITTEST_ASSERT(NameIs(Below(folderLayer), u"Outlined Layer"));

    // The selected layer is the hidden one, so the command has to show it and hide the other four.
    // Starting from a visible layer would not prove the first half.
    trackControl->SetSelectedLayer(hiddenLayer);
    model.OnLayerOptionsHideOthers(nullptr);
    KS_UNITTEST_ASSERT(!hiddenLayer->IsHidden());
    ForEveryLayer(c.Page(), [&](CPicLayer* layerIter) {
        if (layerIter != hiddenLayer)
            KS_UNITTEST_ASSERT(layerIter->IsHidden());
    });
    // Again the selected layer starts in the state the others must end in: it is locked, and has
    // to come out unlocked while the rest become locked.
    trackControl->SetSelectedLayer(lockedLayer);
    model.OnLayerOptionsLockOthers(nullptr);
    KS_UNITTEST_ASSERT(!lockedLayer->IsLayerLocked());
    ForEveryLayer(c.Page(), [&](CPicLayer* layerIter) {
        if (layerIter != lockedLayer)
            KS_UNITTEST_ASSERT(layerIter->IsLayerLocked());
    });
    trackControl->SetSelectedLayer(outlinedLayer);
    model.OutlineLayerCommand(false, true, true, false);
    KS_UNITTEST_ASSERT(!outlinedLayer->OutlineViewMode());
    ForEveryLayer(c.Page(), [&](CPicLayer* layerIter) {
        if (layerIter != outlinedLayer)
            KS_UNITTEST_ASSERT(layerIter->OutlineViewMode());
    });

    // By now layers are hidden and locked, and there is no separate unlock call: show all is
    // expected to clear both. The outline state is reset by its own command on the next line.
    model.OnLayerOptionsShowAll();
    model.OutlineLayerCommand(true, false, false, true);
    ForEveryLayer(c.Page(), [&](CPicLayer* layerIter) {
        KS_UNITTEST_ASSERT(!layerIter->IsHidden());
        KS_UNITTEST_ASSERT(!layerIter->IsLayerLocked());
        KS_UNITTEST_ASSERT(!layerIter->OutlineViewMode());
    });
}

namespace {

// One layer properties step: the model made for the layer, its name and
// one change set, applied as one step.
template <class Change>
void ApplyLayerProperties(CSketchView* view, CPicLayer* layer, const char16_t* name, Change change)
{
    // The model is made from the layer, so a step states just the name and the values it changes.
    // The name is set before the change runs, and the result is applied once, after both.
    tarvel::model::LayerPropertiesDialogModel model(view, layer);
    model.m_name = CString(name);
    change(model);
    tarvel::sketch_controller::ApplyLayerPropertiesChanges(view, &model);
}

} // namespace

// Renames the first layer, then gives each table row a new layer of its own, so one row's setting
// cannot hide a failure in the next.
void TimelinePanelTest::LayerPropertiesDialogModelSmokeTest(const TestContext&)
{
    TimelineCase c;
    OpenNewTimelineCase(c, ViewFrom::TrackControl);
    using Model = tarvel::model::LayerPropertiesDialogModel;
    CPicLayer* layer = c.model->ActiveLayer();
    KS_UNITTEST_ASSERT(layer != NULL);
    ApplyLayerProperties(c.view, layer, u"Renamed Layer", [](Model&) {});
    KS_UNITTEST_ASSERT(NameIs(layer, u"Renamed Layer"));

    // The lambdas capture nothing, so they convert to these plain function pointers. A null check
    // means that the layer's name alone is verified, and text is then not used.
    struct Row {
        const char16_t* name;
        void (*change)(Model&);
        bool (*check)(CPicLayer*);
        const char* text;
    };
    // The height row shows how the index counts: index 2 stands for a multiplier of 3, or 300%,
    // hence the "minus 1" in its check. The maskee row must stay directly before the mask row, as
    // the last two rows, because the loop below treats them by position.
    static const Row kRows[] = {
        {u"Hidden Layer", [](Model& m) { m.m_visible = false; }, [](CPicLayer* l) { return l->IsHidden(); },
         "layer->Visible() == FALSE"},
        {u"Locked Layer", [](Model& m) { m.m_locked = true; }, [](CPicLayer* l) { return l->IsLayerLocked(); },
         "layer->Locked() == TRUE"},
        {u"View as Outline", [](Model& m) { m.m_outline = true; },
         [](CPicLayer* l) { return l->OutlineViewMode() != 0; }, "layer->OutlineViewMode() == TRUE"},
        {u"Red Outline Color", [](Model& m) { m.m_colour = 0xFFFF0000; },
         [](CPicLayer* l) { return l->GetLayerColor() == 0xFFFF0000; }, "layer->GetLayerColor() == 0xFFFF0000"},
        {u"Layer Height is 300%", [](Model& m) { m.m_heightIndex = 2; },
         [](CPicLayer* l) { return l->GetHeightMultiplier() - 1 == 2; }, "layer->GetHeightMultiplier() - 1 == 2"},
        {u"Normal Layer Type", [](Model& m) { m.m_type = kNormalLayerIndex; },
         [](CPicLayer* l) { return l->GetLayerType() == kNormalLayerIndex; }, "layer->layerType == normalLayerIndex"},
        {u"Folder Layer Type", [](Model& m) { m.m_type = 5; }, [](CPicLayer* l) { return l->IsFolder(); },
         "layer->IsFolder()"},
        {u"Guide Layer Type", [](Model& m) { m.m_type = 1; }, [](CPicLayer* l) { return l->IsGuide(); },
         "layer->IsGuide()"},
        {u"Maskee Layer Type", [](Model& m) { m.m_type = 4; }, nullptr, nullptr},
        {u"Mask Layer Type", [](Model& m) { m.m_type = kMaskLayerIndex; },
         [](CPicLayer* l) { return l->GetLayerUIType() == kMaskLayerIndex; },
         "maskLayer->GetLayerUIType() == maskLayerIndex"},
    };
    const size_t count = std::size(kRows);
    for (size_t i = 0; i < count; ++i) {
        const Row& row = kRows[i];
        CPicLayer* newLayer = c.model->MakeNewLayer(false);
        KS_UNITTEST_ASSERT(newLayer != NULL);
        // True for the last two rows: with 10 rows, i = 8 (maskee) and i = 9 (mask). Their new
        // layer is explicitly made the selected one before the type is applied.
        if (i + 2 >= count)
            c.trackControl->SetSelectedLayer(newLayer);
        ApplyLayerProperties(c.view, newLayer, row.name, row.change);
        KS_UNITTEST_ASSERT_MSG(NameIs(newLayer, row.name), "layer->name : row " << i);
        if (row.check)
            KS_UNITTEST_ASSERT_MSG(row.check(newLayer), row.text);
    }
}

// Sends two test strings through the dialog model as layer names, one on the first layer and one
// on a new layer. Each name must come back equal to the whole string.
void TimelinePanelTest::LayerPropertiesFIQATest(const TestContext&)
{
    TimelineCase c;
    OpenNewTimelineCase(c, ViewFrom::App);
    CPicLayer* layer = c.model->ActiveLayer();
    KS_UNITTEST_ASSERT(layer != NULL);
    ApplyLayerProperties(c.view, layer, FIQAStrings::kLocString_HA, [](auto&) {});
    KS_UNITTEST_ASSERT(layer->GetName() == CString(FIQAStrings::kLocString_HA));
    layer = c.model->MakeNewLayer(false);
    KS_UNITTEST_ASSERT(layer != NULL);
    ApplyLayerProperties(c.view, layer, FIQAStrings::kLocString_MB, [](auto&) {});
    KS_UNITTEST_ASSERT(layer->GetName() == CString(FIQAStrings::kLocString_MB));
}

void TimelinePanelTest::LayerPropertiesStressTest(const TestContext&)
{
    TimelineCase c;
    OpenNewTimelineCase(c, ViewFrom::TrackControl);
    // The results are not checked one by one; a creation that fails shows up in the total, which
    // must be the first layer plus 1000.
    for (int i = 0; i < 1000; ++i)
        c.model->MakeNewLayer(false);
    const int numLayers = c.trackControl->GetNumLayers();
    KS_UNITTEST_ASSERT_MSG(numLayers == 1001, numLayers);
}

void TimelinePanelTest::LayerContextMenuTest(const TestContext&)
{
    TimelineCase c;
    OpenNewTimelineCase(c, ViewFrom::App);
    TarvelTrackControl* trackControl = c.trackControl;
    TimelineModel& model = *c.model;
    CFrameSelectionList* list = c.List();
    // With the first layer this gives six rows, so the top layer has others beneath it to lock and
    // hide.
    for (int i = 0; i < 5; ++i)
        model.MakeNewLayer(false);

    // Lock and hide others from the top layer.
    CPicLayer* layer = TopLayer(c.Page());
    KS_UNITTEST_ASSERT(layer != NULL);
    trackControl->SetSelectedLayer(layer);
    model.OnLayerOptionsLockOthers(nullptr);
    model.OnLayerOptionsHideOthers(nullptr);
    KS_UNITTEST_ASSERT(!layer->IsHidden());
    KS_UNITTEST_ASSERT(!layer->IsLayerLocked());
    // The walk starts one row below the selected layer. The null check makes sure that the loop
    // has at least one layer to look at.
    CPicLayer* layerIter = Below(layer);
    KS_UNITTEST_ASSERT(layerIter != NULL);
    for (; layerIter; layerIter = Below(layerIter))
        KS_UNITTEST_ASSERT(layerIter->IsHidden());
    model.OnLayerOptionsShowAll();
    KS_UNITTEST_ASSERT(TopLayer(c.Page()) != NULL);
    ForEveryLayer(c.Page(), [](CPicLayer* l) {
        KS_UNITTEST_ASSERT(!l->IsHidden());
        KS_UNITTEST_ASSERT(!l->IsLayerLocked());
    });

    // A new layer goes directly above the selected one, top or bottom.
    SelectLayer(0, true);
    // Taken once, before both additions, so the second check expects plus 2. With six layers here
    // the counts go to 7 and then 8.
    int numLayers = trackControl->GetNumLayers();
    CPicLayer* selectedLayer = TopLayer(c.Page());
    layer = model.MakeNewLayer(false);
    KS_UNITTEST_ASSERT(trackControl->GetNumLayers() == (numLayers + 1));
    KS_UNITTEST_ASSERT(Below(layer) == selectedLayer);
    // The layer count has grown since the first addition, so the bottom row is worked out anew.
    SelectLayer(trackControl->GetNumLayers() - 1, true);
    selectedLayer = model.SelectedLayer();
    layer = model.MakeNewLayer(false);
    KS_UNITTEST_ASSERT(trackControl->GetNumLayers() == (numLayers + 2));
    KS_UNITTEST_ASSERT(Below(layer) == selectedLayer);

    // Deleting or cutting the top layer selects the one below it; the
    // bottom layer, the one above it.
    using LayerCommand = void (TimelineModel::*)(CFrameSelectionList*);
    // The explicit type gives both list elements one member pointer type. Each pass removes the
    // top and the bottom layer, so eight layers become six after deleting and four after cutting.
    for (LayerCommand command : {LayerCommand(&TimelineModel::OnLayerDelete), LayerCommand(&TimelineModel::OnCutLayer)}) {
        SelectLayer(0, true);
        numLayers = trackControl->GetNumLayers();
        // The expected neighbour is looked up before the command runs, because the selected layer
        // is no longer on the page afterwards.
        selectedLayer = Below(model.SelectedLayer());
        (model.*command)(list);
        KS_UNITTEST_ASSERT(trackControl->GetNumLayers() == (numLayers - 1));
        KS_UNITTEST_ASSERT(model.SelectedLayer() == selectedLayer);
        SelectLayer(trackControl->GetNumLayers() - 1, true);
        selectedLayer = Above(model.SelectedLayer());
        (model.*command)(list);
        KS_UNITTEST_ASSERT(trackControl->GetNumLayers() == (numLayers - 2));
        KS_UNITTEST_ASSERT(model.SelectedLayer() == selectedLayer);
    }

    // Deleting every layer leaves one.
    SelectLayer(0, true);
    const int rows = trackControl->GetNumLayers();
    // Starts at 1 because row 0 is selected already. Passing false adds each row to the list, so
    // the single delete below covers them all.
    for (int row = 1; row < rows; ++row)
        SelectLayer(row, false);
    model.OnLayerDelete(list);
    KS_UNITTEST_ASSERT(trackControl->GetNumLayers() == 1);

    layer = MakeNamedLayer(model, u"Guide Layer");
    // Puts the new top layer into the selection list that the guide command is given.
    SelectLayer(0, true);
    model.OnLayerGuide(list);
    KS_UNITTEST_ASSERT(layer->IsGuide());

    layer = MakeNamedLayer(model, u"Classic Motion Guided Layer");
    // Takes no list and so works from the current selection, the layer just made. That layer must
    // end up as the child of a motion guide.
    model.OnLayeroptionsAddmotionguide();
    KS_UNITTEST_ASSERT(layer->GetParentLayer() != NULL && layer->GetParentLayer()->IsMotionGuide());
    KS_UNITTEST_ASSERT(layer->IsAttachedToGuide());
    KS_UNITTEST_ASSERT(layer->GetGuide() == layer->GetParentLayer());

    // Making a mask locks the layer it masks; show masking locks it again.
    selectedLayer = MakeNamedLayer(model, u"Masked Layer");
    // Made second, so it lies directly above the layer it is to mask: row 0 is the mask and row 1
    // the masked layer.
    layer = MakeNamedLayer(model, u"Masker Layer");
    SelectLayer(0, true);
    model.OnLayerClip(list);
    // The link is checked from both ends: the upper layer's type and clipper state, and the lower
    // layer's parent and clipping layer.
    KS_UNITTEST_ASSERT(layer->GetLayerType() == CPicLayer::maskType);
    KS_UNITTEST_ASSERT(layer->IsClipper());
    KS_UNITTEST_ASSERT(selectedLayer->GetParentLayer() == layer);
    KS_UNITTEST_ASSERT(selectedLayer->ClippedBy() == layer);
    SelectLayer(1, true);
    layer = model.SelectedLayer();
    KS_UNITTEST_ASSERT(layer == selectedLayer);
    KS_UNITTEST_ASSERT(layer->IsLayerLocked());
    // Unlocked by hand first; otherwise the last check would pass on the lock left by making the
    // mask, whatever show masking does.
    layer->SetLocked(false, true);
    KS_UNITTEST_ASSERT(!layer->IsLayerLocked());
    model.OnLayeroptionsShowMasking();
    KS_UNITTEST_ASSERT(layer->IsLayerLocked());

    // Folders: new ones open; collapse and expand all reach the others.
    SelectLayer(trackControl->GetNumLayers() - 1, true);
    layer = MakeNamedLayer(model, u"Folder Layer", true);
    KS_UNITTEST_ASSERT(layer->IsFolder());
    KS_UNITTEST_ASSERT(layer->IsFolderOpen());
    // With null in place of a list, collapse and expand are expected to act on the folder just
    // made.
    model.OnLayerCollapse(nullptr);
    KS_UNITTEST_ASSERT(!layer->IsFolderOpen());
    model.OnLayerExpand(nullptr);
    KS_UNITTEST_ASSERT(layer->IsFolderOpen());
    // Each new folder lands above the one before, so after the loop layer is the third folder, and
    // one and two steps down lead to the second and the first.
    for (const char16_t* name : {u"Folder Layer 2", u"Folder Layer 3"}) {
        layer = MakeNamedLayer(model, name, true);
        KS_UNITTEST_ASSERT(layer->IsFolder());
        KS_UNITTEST_ASSERT(layer->IsFolderOpen());
    }
    model.OnLayerCollapseAll();
    KS_UNITTEST_ASSERT(!layer->IsFolderOpen());
    KS_UNITTEST_ASSERT(!Below(layer)->IsFolderOpen());
    KS_UNITTEST_ASSERT(!Below(Below(layer))->IsFolderOpen());
    model.OnLayerExpandAll();
    KS_UNITTEST_ASSERT(layer->IsFolderOpen());
    KS_UNITTEST_ASSERT(Below(layer)->IsFolderOpen());
    KS_UNITTEST_ASSERT(Below(Below(layer))->IsFolderOpen());

    numLayers = trackControl->GetNumLayers();
    // The bottom row is numLayers - 1, so these three rows are the folders, from the first one up
    // to the third. The bottom layer stays out of the selection, and the count must drop by
    // exactly three.
    SelectLayer(numLayers - 2, true);
    SelectLayer(numLayers - 3, false);
    SelectLayer(numLayers - 4, false);
    model.OnLayerDelete(list);
    KS_UNITTEST_ASSERT_MSG(trackControl->GetNumLayers() == (numLayers - 3), trackControl->GetNumLayers());
}

// Clicks the buttons in the track header, which act on the whole timeline, rather than calling the
// model.
void TimelinePanelTest::LayerButtonsTest(const TestContext&)
{
    TimelineCase c;
    OpenNewTimelineCase(c, ViewFrom::App);
    for (int i = 0; i < 5; ++i)
        c.model->MakeNewLayer(false);
    KS_UNITTEST_ASSERT(c.trackControl->GetNumLayers() == 6);
    // Each header button twice: every layer hidden, locked or outlined,
    // then none.
    struct Button {
        void (TarvelTrackControl::*click)();
        bool (*state)(CPicLayer*);
        const char* what;
    };
    static const Button kButtons[] = {
        {&TarvelTrackControl::F4_TrackHeaderHiddenBtnHit, [](CPicLayer* l) { return l->IsHidden(); }, "hidden"},
        {&TarvelTrackControl::F4_TrackHeaderLockBtnHit, [](CPicLayer* l) { return l->IsLayerLocked(); }, "locked"},
        {&TarvelTrackControl::F4_TrackHeaderColorBtnHit, [](CPicLayer* l) { return l->OutlineViewMode() != 0; },
         "outlined"},
    };
    for (const Button& button : kButtons) {
        // The order matters: the first click must set the state on every layer and the second must
        // clear it. Each button thus leaves the layers as it found them for the next one.
        for (bool expected : {true, false}) {
            (c.trackControl->*button.click)();
            ForEveryLayer(c.Page(), [&](CPicLayer* layerIter) {
                KS_UNITTEST_ASSERT_MSG(button.state(layerIter) == expected, button.what << " " << expected);
            });
        }
    }
}

// ---- Frame cases.

void TimelinePanelTest::FramesStaticTest(const TestContext&)
{
    // Runs a table of frame commands on a single document with six layers, where each step starts
    // from the frames the step before has left.
    TimelineCase c;
    OpenNewTimelineCase(c, ViewFrom::TrackControl);
    TimelineModel& model = *c.model;
    TarvelTrackControl* trackControl = c.trackControl;
    CFrameSelectionList* list = c.List();
    for (int i = 0; i < 5; ++i)
        model.MakeNewLayer(false);
    KS_UNITTEST_ASSERT(trackControl->GetNumLayers() == 6);

    // Read afresh for each cut, copy and paste, the commands that take the paper's bounds.
    auto paper = [&] {
        SRECT bounds{};
        c.view->GetDocument()->GetPaperBounds(&bounds);
        return bounds;
    };
    enum Command { Insert, Remove, MakeKey, MakeBlankKey, ClearKey, ToKeys, ToBlankKeys, Cut, Copy, Paste, Delete };
    // A keyframe: counted from the layer's last (true) or first, and the
    // one found walking back from it.
    struct Key {
        bool fromLast;
        int back;
        int duration;
    };
    // Rows count from the top and frames from 0, so an insert at frame 4 is expected to give 5
    // frames. When there is a second row it must be row1 + 1, because the loop finds the first
    // layer as the one above the second.
    struct Step {
        int row1, first1, count1;
        int row2, first2, count2;   // -1: no second selection
        Command command;
        int frames;                 // 0: no frame count checked
        std::vector<Key> keys;
    };
    // The result of turning frames 4 to 9 into keyframes: the first keyframe keeps frames 0 to 3,
    // a duration of 4, and six keyframes of one frame follow, 4 + 6 = 10 frames. Keys counted from
    // the end are listed one by one.
    const std::vector<Key> k8 = {{false, 0, 4}, {true, 0, 1}, {true, 1, 1}, {true, 2, 1},
                                 {true, 3, 1},  {true, 4, 1}, {true, 5, 1}};
    // The steps cannot be reordered or run alone. Near the end, rows 0 and 1 have 10 frames, the
    // last keyframe covering 7 to 9. Pasting three copied frames at frame 10 gives 13 frames, with
    // spans of 3 and 3 at the end. Deleting at frame 10 keeps all 13: the earlier span grows to 4
    // (7 to 10) and the last shrinks to 2 (11 and 12).
    const Step kSteps[] = {
        {3, 4, 1, -1, 0, 0, Insert, 5, {}},
        {1, 4, 1, 2, 4, 1, Insert, 5, {}},
        {0, 4, 6, 1, 9, 1, Insert, 10, {}},
        {0, 4, 6, 1, 4, 6, Remove, 4, {}},
        {0, 9, 1, 1, 9, 1, MakeKey, 10, {{false, 0, 9}, {true, 0, 1}}},
        {2, 9, 1, 3, 9, 1, MakeBlankKey, 10, {{false, 0, 9}, {true, 0, 1}}},
        {0, 9, 1, 1, 9, 1, ClearKey, 10, {{false, 0, 10}}},
        {0, 4, 6, 1, 4, 6, ToKeys, 10, k8},
        {2, 4, 6, 3, 4, 6, ToBlankKeys, 10, k8},
        {0, 8, 1, 1, 8, 1, Cut, 10, {{true, 0, 3}, {true, 1, 1}}},
        {0, 8, 3, 1, 8, 3, Copy, 0, {}},
        {0, 10, 1, 1, 10, 1, Paste, 13, {{true, 0, 3}, {true, 1, 3}}},
        {0, 10, 1, 1, 10, 1, Delete, 13, {{true, 0, 2}, {true, 1, 4}}},
    };
    int stepNumber = 0;
    for (const Step& step : kSteps) {
        ++stepNumber;
        SelectFrames(step.row1, step.first1, step.count1, true);
        if (step.row2 >= 0)
            SelectFrames(step.row2, step.first2, step.count2, false);
        // The active layer is the row selected last, so with two selections it is row2, and the
        // layer above it is row1. Both are looked up before the command runs.
        CPicLayer* layer = model.ActiveLayer();
        KS_UNITTEST_ASSERT(layer != NULL);
        CPicLayer* layer2 = Above(layer);
        // Read after the selection has been made, since the frame commands below take the track
        // control's frame together with the list.
        const int f = trackControl->GetFrameNum();
        switch (step.command) {
        case Insert: model.OnFrameInsert(f, list); break;
        case Remove: model.OnFrameRemove(f, list); break;
        case MakeKey: model.OnFrameMakeKey(f, list); break;
        case MakeBlankKey: model.OnFrameMakeblankkey(f, list); break;
        case ClearKey: model.OnFrameClearKey(f, list); break;
        case ToKeys: model.OnFrameConvertToKeyFrame(f, list); break;
        case ToBlankKeys: model.OnFrameConvertToBlankKey(f, list); break;
        case Cut: model.OnFrameCut(f, list, paper()); break;
        case Copy: model.OnFrameCopy(list, paper()); break;
        case Paste: model.OnFramePaste(f, list, paper()); break;
        case Delete: model.OnFrameDelete(f, list); break;
        }
        // Copy is the step with 0 frames: it is expected to change nothing here, and its result is
        // checked through the paste that follows.
        if (step.frames == 0)
            continue;
        KS_UNITTEST_ASSERT_MSG(layer->GetNumFrames() == step.frames,
                               "step " << stepNumber << ": " << layer->GetNumFrames());
        if (step.row2 < 0)
            continue;
        KS_UNITTEST_ASSERT(layer2 != NULL);
        KS_UNITTEST_ASSERT_MSG(layer2->GetNumFrames() == step.frames,
                               "step " << stepNumber << ": " << layer2->GetNumFrames());
        for (CPicLayer* checked : {layer, layer2}) {
            for (const Key& key : step.keys) {
                // A key counted from the first has back = 0 in the table, since the walk goes
                // backwards. Running off the start gives null, which the assertion below reports.
                CPicFrame* frame = key.fromLast ? LastKey(checked) : FirstKey(checked);
                for (int i = 0; i < key.back && frame; ++i)
                    frame = PrevKey(frame);
                KS_UNITTEST_ASSERT_MSG(frame != NULL, "step " << stepNumber);
                // Nothing is ever drawn on these layers, so whichever command made a keyframe, it
                // must be blank.
                KS_UNITTEST_ASSERT_MSG(frame->IsBlankKeyFrame(), "step " << stepNumber);
                KS_UNITTEST_ASSERT_MSG(frame->GetDuration() == key.duration,
                                       "step " << stepNumber << ": " << frame->GetDuration());
            }
        }
    }
    // Removing every frame must leave the layers themselves in place, each with no frames.
    model.OnFrameSelectAll();
    model.OnFrameRemove(trackControl->GetFrameNum(), list);
    ForEveryLayer(c.Page(), [](CPicLayer* layerIter) { KS_UNITTEST_ASSERT(layerIter->GetNumFrames() == 0); });
}

void TimelinePanelTest::FramesClassicsTweensTest(const TestContext& context)
{
    // The file has to be open before the case is bound, because binding takes the active document.
    // It must hold three layers, whose keyframes are checked before they are changed.
    OpenFile(context, "08_ClassicsTweens.ksa", "timeline");
    TimelineCase c;
    BindTimelineCase(c, ViewFrom::TrackControl, 3);
    TimelineModel& model = *c.model;
    CFrameSelectionList* list = c.List();

    SelectLayer(0, true);
    // The top row is expected to hold a blank keyframe followed by two classic tweens; nothing on
    // it is changed until the end of the case.
    CPicFrame* firstFrame = FirstKey(model.ActiveLayer());
    KS_UNITTEST_ASSERT(firstFrame != NULL);
    KS_UNITTEST_ASSERT(firstFrame->IsBlankKeyFrame());
    CPicFrame* secondFrame = NextKey(firstFrame);
    KS_UNITTEST_ASSERT(secondFrame != NULL);
    KS_UNITTEST_ASSERT(IsMotion(secondFrame));
    CPicFrame* thirdFrame = NextKey(secondFrame);
    KS_UNITTEST_ASSERT(thirdFrame != NULL);
    KS_UNITTEST_ASSERT(IsMotion(thirdFrame));

    SelectLayer(1, true);
    firstFrame = FirstKey(model.ActiveLayer());
    KS_UNITTEST_ASSERT(firstFrame != NULL);
    KS_UNITTEST_ASSERT(firstFrame->IsBlankKeyFrame());
    secondFrame = NextKey(firstFrame);
    KS_UNITTEST_ASSERT(secondFrame != NULL);
    KS_UNITTEST_ASSERT(IsStatic(secondFrame));
    // The whole span is selected, from the keyframe's first frame for its full duration, and the
    // tween is made at that first frame. The same keyframe object is then checked again, so the
    // command must change it in place.
    SelectFrames(1, secondFrame->FrameNum(), secondFrame->GetDuration(), true);
    model.CreateClassicMotionTween(secondFrame->FrameNum(), list);
    KS_UNITTEST_ASSERT(IsMotion(secondFrame));

    SelectLayer(2, true);
    // On this row the first keyframe already is a static span to tween, with no blank keyframe
    // before it.
    firstFrame = FirstKey(model.ActiveLayer());
    KS_UNITTEST_ASSERT(firstFrame != NULL);
    KS_UNITTEST_ASSERT(IsStatic(firstFrame));
    SelectFrames(2, firstFrame->FrameNum(), firstFrame->GetDuration(), true);
    model.CreateClassicMotionTween(firstFrame->FrameNum(), list);
    KS_UNITTEST_ASSERT(IsMotion(firstFrame));

    // A motion tween made on a span that carries a classic tween leaves the
    // keyframe without it.
    SelectLayer(0, true);
    firstFrame = FirstKey(model.ActiveLayer());
    KS_UNITTEST_ASSERT(firstFrame != NULL);
    secondFrame = NextKey(firstFrame);
    KS_UNITTEST_ASSERT(secondFrame != NULL);
    KS_UNITTEST_ASSERT(IsMotion(secondFrame));
    SelectFrames(0, secondFrame->FrameNum(), secondFrame->GetDuration(), true);
    // This goes through the view and acts on the selected span, unlike the classic tweens above,
    // which are made through the model with the list.
    c.view->CreateNewMotionTween(false, true);
    KS_UNITTEST_ASSERT(IsStatic(secondFrame));
}

void TimelinePanelTest::FramesClassicsTweensCustomEaseTest(const TestContext& context)
{
    OpenFile(context, "09_CustomEaseAndClassicsTweens.ksa", "timeline");
    TimelineCase c;
    // The file must have a single layer, so row 0 is the one used throughout.
    BindTimelineCase(c, ViewFrom::TrackControl, 1);
    SelectLayer(0, true);
    CPicFrame* firstFrame = FirstKey(c.model->ActiveLayer());
    KS_UNITTEST_ASSERT(firstFrame != NULL);
    KS_UNITTEST_ASSERT(firstFrame->IsBlankKeyFrame());
    KS_UNITTEST_ASSERT(!CustomEaseDataExists(firstFrame));
    CPicFrame* frame = firstFrame;
    // Compares the second to the fourth keyframe; the message adds 2 because i = 0 is the second.
    // The walk goes on from the keyframe just compared, so that object has to survive having its
    // tween removed and made again.
    for (int i = 0; i < 3; ++i) {
        frame = NextKey(frame);
        KS_UNITTEST_ASSERT_MSG(frame != NULL, "keyframe " << i + 2);
        TestCustomEaseCompare(frame, c.trackControl, *c.model, 0);
    }
}

// Checks that custom ease curves can be written to a newly made classic tween and read back
// unchanged. The frame must lie on the given row, since the selection is made by row and frame
// number and not from the frame pointer.
void TimelinePanelTest::TestCustomEaseCompare(CPicFrame* frame, TarvelTrackControl* trackControl, TimelineModel model,
                                              int row)
{
    KS_UNITTEST_ASSERT(frame != NULL);
    KS_UNITTEST_ASSERT(IsMotion(frame));
    KS_UNITTEST_ASSERT(CustomEaseDataExists(frame));
    constexpr unsigned kCurves = 6;
    // Copies the six curves, 0 to 5, out of the keyframe. A curve that cannot be read leaves its
    // array entry as constructed, because the result goes into scratch first.
    auto read = [&](std::array<CustomEase, kCurves>& curves) {
        for (unsigned i = 0; i < kCurves; ++i) {
            CustomEase scratch;
            if (frame->GetCustomEase(i, scratch))
                curves[i] = scratch;
        }
    };
    std::array<CustomEase, kCurves> origFrameEaseArray;
    // Must come before the tween is removed, because the curves go with it, as the checks after
    // RemoveTween show.
    read(origFrameEaseArray);

    SelectFrames(row, frame->FrameNum(), frame->GetDuration(), true);
    CPicPage* pageObj = model.GetPage();
    KS_UNITTEST_ASSERT(pageObj != NULL);
    pageObj->RemoveTween(trackControl->GetFrameSelectionList());
    KS_UNITTEST_ASSERT(IsStatic(frame));
    KS_UNITTEST_ASSERT(!CustomEaseDataExists(frame));

    // The span is selected again so that the new tween covers the same frames as the one removed.
    SelectFrames(row, frame->FrameNum(), frame->GetDuration(), true);
    model.CreateClassicMotionTween(frame->FrameNum(), trackControl->GetFrameSelectionList());
    KS_UNITTEST_ASSERT(IsMotion(frame));
    // The new tween has to bring its own custom ease data even before any curve is written to it.
    KS_UNITTEST_ASSERT(CustomEaseDataExists(frame));
    // Puts the saved curves over those of the new tween. They are then read back into a second
    // array, so the comparison is with what the keyframe holds and not with the saved copy itself.
    for (unsigned i = 0; i < kCurves; ++i)
        frame->SetCustomEase(i, origFrameEaseArray[i]);
    std::array<CustomEase, kCurves> newFrameEaseArray;
    read(newFrameEaseArray);
    for (unsigned i = 0; i < kCurves; ++i)
        KS_UNITTEST_ASSERT_MSG(origFrameEaseArray[i] == newFrameEaseArray[i], "curve " << i);
}

} // namespace KestoUnitTests
