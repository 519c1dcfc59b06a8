/*
 * Draws a rectangle in a new document, turns it into a motion tween, moves the shape at the last
 * frame of the span and checks its bounds at both ends, then saves, closes, reopens and checks the
 * same two rectangles again. The helpers in the unnamed namespace read bounds at a chosen frame,
 * and a guard object looks after the file on disk. The expected rectangles and the last frame
 * index live outside the inner block, since they carry the results from the first document to the
 * reopened one. The save has to come before the second tween command, which takes the tween away.
 */
#include "UnitTests/MotionTweenTest.h"

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ShapeToolGestures.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicUpdate.h"
#include "SketchView/SketchView.h"
#include "Timeline/TrackControl.h"
#include "UnitTests/TimelinePanelTest.h"
#include "UnitTests/ToolsTest.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"

namespace KestoUnitTests {

using nubraunittesting::TestContext;

namespace {


// The bounds of the object over one frame.
SRECT BoundsAt(CPicObj* obj, int frame)
{
    // Range and window are both narrowed to the one frame, so the rectangle is that frame's and
    // not one for a wider range. A null object leaves the rectangle as SetEmpty made it.
    CPicBounds picBounds;
    picBounds.SetEmpty();
    picBounds.m_firstFrame = picBounds.m_lastFrame = frame;
    picBounds.m_windowFirst = picBounds.m_windowLast = frame;
    if (obj)
        obj->GetBounds(&picBounds, false, true);
    return picBounds.m_rect;
}

// The view's single selected object at the frame.
SRECT SelectedBoundsAt(CSketchView* view, int frame)
{
    // The lookup follows the frame change, and the view is left on that frame, so a caller that
    // needs another active frame has to set it again.
    view->SetActiveFrame(frame);
    CPicObj* obj = view->GetSingleSelectedObject(true);
    KS_UNITTEST_ASSERT_MSG(obj != NULL, "frame " << frame);
    return BoundsAt(obj, frame);
}

CPicFrame* FirstKeyOfActiveLayer(TimelineModel& model)
{
    CPicLayer* layer = model.ActiveLayer();
    CPicObj* first = layer ? layer->GetFirstChild() : nullptr;
    return first ? first->GetCPicFramePtr() : nullptr;
}

// The saved document is a scratch file: removed when the case ends, and
// its folder with it when the case made the folder.
class ScratchDocument {
public:
    // Members are initialised in declaration order, so the folder's existence is noted before the
    // body creates it. Asked after Create, the folder would count as found and the destructor
    // would leave it behind. A file from an earlier run is deleted too, so the reopen cannot read
    // old content.
    ScratchDocument() : m_folder(GetTestDir("MotionTween")), m_madeFolder(!m_folder.Exists()), m_file(m_folder, u"MotionTweenTest.ksa")
    {
        m_folder.Create();
        m_file.Delete();
    }
    ~ScratchDocument()
    {
        m_file.Delete();
        if (m_madeFolder)
            m_folder.Delete();
    }
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;
    const File& GetFile() const { return m_file; }

private:
    Dir m_folder;
    bool m_madeFolder;
    File m_file;
};

bool Same(const SRECT& a, const SRECT& b)
{
    return RectEqual(&a, &b);
}

} // namespace

nubraunittesting::Test* MotionTweenTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new nubraunittesting::TestCase<MotionTweenTest>("CreateAndVerify", &MotionTweenTest::CreateAndVerify));
    return suite;
}

void MotionTweenTest::CreateAndVerify(const TestContext& context)
{
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    // Declared before the document guards and so destroyed after them: the documents are closed by
    // the time the file is deleted.
    ScratchDocument scratch;
    // The timeline panel is put back as it was (closed, if the case opened it).
    PreserveTabPanelState timelineTab(TimelinePanelTest::kTimelineTabType);
    SRECT bounds0{};
    SRECT bounds1{};
    int idx1 = 0;
    {
        app->OpenDocument(nullptr, false);
        kestopro::BaseDocument* doc = app->GetActiveKsDocument();
        KS_UNITTEST_ASSERT(doc != NULL);
        AutoCloseDocument closer(doc);
        tarvel::TarvelTrackControl* trackControl = TimelinePanelTest::GetCurrentTrackControl();
        KS_UNITTEST_ASSERT(trackControl != NULL);
        CSketchView* view = trackControl->GetCurrentView();
        KS_UNITTEST_ASSERT(view != NULL);

        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        PENCIL* tool = tools->Pencil();
        tools->ActivateTool(kRectPrimitiveToolId);
        // Square corners.
        for (int32_t& radius : tool->ActiveSettings().rectRadii)
            radius = 0;
        DragGestureRectangleTool gesture(tool, view, P(0, 0), false);
        gesture.DragFinished(P(100, 50), P(0, 0), false, false, false);

        TimelineModel model(view->GetPage(), view->PageObj());
        TimelinePanelTest::SelectLayer(0, true);
        CPicFrame* firstFrame = FirstKeyOfActiveLayer(model);
        KS_UNITTEST_ASSERT(firstFrame != NULL && !firstFrame->IsMotionObject(true) && firstFrame->GetDuration() == 1);
        view->CreateNewMotionTween(true, true);
        idx1 = view->ActiveFrame();
        const int duration = firstFrame->GetDuration();
        // Frame indexes start at 0: if the command stretches the one-frame key to 24 frames, the
        // view must stand on frame 23.
        KS_UNITTEST_ASSERT(firstFrame->IsMotionObject(true) && (duration > 1) && (idx1 == (duration - 1)));

        bounds0 = ExpectedShapeBounds(P(0, 0), P(100, 50));
        bounds1 = bounds0;
        CPicObj* dest = view->DestParent(false, false);
        KS_UNITTEST_ASSERT(Same(BoundsAt(dest, 0), bounds0));
        KS_UNITTEST_ASSERT(Same(BoundsAt(dest, idx1), bounds1));

        // Moving the object at the span's last frame records its position there.
        TimelinePanelTest::SelectFrames(0, idx1, 1, true);
        MATRIX matrix;
        MatrixIdentity(&matrix);
        const SPOINT move = P(200, 200);
        MatrixTranslate(&matrix, move.x, move.y);
        view->TransformSelection(&matrix, false, false, false, true, true);
        // Frame 0 must keep the drawn bounds while the last frame shows them shifted by the move,
        // which tells a new end position from a shift of the whole tween.
        KS_UNITTEST_ASSERT(Same(SelectedBoundsAt(view, 0), bounds0));
        const SRECT at1 = SelectedBoundsAt(view, idx1);
        SRECT moved;
        MatrixTransformRect(&matrix, &bounds1, &moved);
        bounds1 = moved;
        KS_UNITTEST_ASSERT(Same(at1, bounds1));

        const File& theKsaFile = scratch.GetFile();
        CSketchDoc* sketchDoc = view->GetDocument();
        KS_UNITTEST_ASSERT(sketchDoc != NULL);
        KS_UNITTEST_ASSERT(sketchDoc->WriteXKS(theKsaFile.FullPath().c_str()));

        // The same command on a motion tween span removes the tween.
        view->CreateNewMotionTween(true, true);
        KS_UNITTEST_ASSERT(!firstFrame->IsMotionObject(true));
    }
    // The first document is closed by now, as its guard ended with the block, so the bounds below
    // come from the file.
    OpenFile(context, "MotionTweenTest.ksa", "MotionTween");
    kestopro::BaseDocument* doc = app->GetActiveDocument();
    KS_UNITTEST_ASSERT(doc != NULL);
    AutoCloseDocument closer(doc);
    CSketchView* view = app->GetActiveSketchView();
    KS_UNITTEST_ASSERT(view != NULL);
    KS_UNITTEST_ASSERT(Same(SelectedBoundsAt(view, 0), bounds0));
    KS_UNITTEST_ASSERT(Same(SelectedBoundsAt(view, idx1), bounds1));
}

} // namespace KestoUnitTests
