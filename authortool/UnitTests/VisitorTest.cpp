#include "UnitTests/VisitorTest.h"

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ShapeToolGestures.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "SketchView/SketchView.h"
#include "Timeline/TrackControl.h"
#include "UnitTests/TimelinePanelTest.h"
#include "UnitTests/ToolsTest.h"
#include "selftest/harness/KestoUnitTests.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"

#include <chrono>
#include <cstdint>

namespace ksadocmodel {

// Cast visitors: each records an object of its class or of a class derived
// from it (the fall-backs carry a derived object up to its operation), and
// keeps null for any other object.
#define KS_DYNAMIC_CAST_VISITOR(Class)                                                                       \
    class DynamicCast##Class##Visitor : public IVisitor {                                                    \
    public:                                                                                                  \
        void Visit##Class(Class* object) override { result = object; }                                        \
        void VisitDefault(IAcceptVisitor*) override {}                                                       \
        Class* result = nullptr;                                                                             \
    };
KS_DYNAMIC_CAST_VISITOR(CSketchDoc)
KS_DYNAMIC_CAST_VISITOR(CPicObj)
KS_DYNAMIC_CAST_VISITOR(CPicLayer)
KS_DYNAMIC_CAST_VISITOR(CPicFrame)
#undef KS_DYNAMIC_CAST_VISITOR

} // namespace ksadocmodel

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

// The object as `Class` through its cast visitor; null for null.
template <class Visitor, class Object>
auto VisitorCast(Object* object) -> decltype(Visitor().result)
{
    Visitor visitor;
    if (object)
        object->Accept(visitor);
    return visitor.result;
}

#define VISITOR_DYNAMIC_CAST(Class, p) VisitorCast<ksadocmodel::DynamicCast##Class##Visitor>(p)
#define IACCEPTVISITOR_CAST(Class, p) ((p) ? (p)->Get##Class##Ptr() : static_cast<Class*>(nullptr))

constexpr int kVisitorIterations = 1000000;

template <class Loop>
std::chrono::microseconds TimedVisitorLoop(Loop loop)
{
    const auto start = std::chrono::steady_clock::now();
    loop();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

} // namespace

nubraunittesting::Test* VisitorTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<VisitorTest>("dynamic_cast", &VisitorTest::DynamicCastTest));
    return suite;
}

void VisitorTest::DynamicCastTest(const TestContext& ctx)
{
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    app->OpenDocument(nullptr, false);
    auto* doc = dynamic_cast<kestopro::KsDocument*>(app->GetActiveKsDocument());
    KS_UNITTEST_ASSERT(doc != NULL);
    AutoCloseDocument closer(doc);
    CSketchDoc* sketchDoc = doc->GetSketchDoc();
    KS_UNITTEST_ASSERT(sketchDoc != NULL);

    tarvel::TarvelTrackControl* trackControl = TimelinePanelTest::GetCurrentTrackControl();
    KS_UNITTEST_ASSERT(trackControl != NULL);
    CSketchView* view = trackControl->GetCurrentView();
    KS_UNITTEST_ASSERT(view != NULL);

    // A rectangle primitive with square corners from the stage origin to
    // 100 by 50 pixels, drawn through the rectangle tool's drag.
    CKestoToolManager* toolManager = CKestoToolManager::GetInstance();
    KS_UNITTEST_ASSERT(toolManager != NULL);
    PENCIL* pencil = toolManager->Pencil();
    KS_UNITTEST_ASSERT(pencil != NULL);
    toolManager->ActivateTool(kRectPrimitiveToolId);
    for (int32_t& radius : pencil->ActiveSettings().rectRadii)
        radius = 0;
    DragGestureRectangleTool drag(pencil, view, P(0, 0), false);
    drag.DragFinished(P(100, 50), P(0, 0), 0, 0, 0);

    TVectorOfPicFrame frameList;
    trackControl->GetFrameSelectionList()->GetSelectedFrames(frameList, false, 0);
    KS_UNITTEST_ASSERT(frameList.begin() != frameList.end());
    CPicFrame* pFrame = *frameList.begin();
    CPicLayer* pLayer = pFrame->Layer();
    CPicObj* pTopChild = pFrame->GetFirstChild();
    CPicObj* pFrameCast = pFrame;
    CPicObj* pLayerCast = pLayer;

    KS_UNITTEST_ASSERT(VISITOR_DYNAMIC_CAST(CPicFrame, pFrameCast) == pFrame);
    KS_UNITTEST_ASSERT(VISITOR_DYNAMIC_CAST(CPicLayer, pLayerCast) == pLayer);
    KS_UNITTEST_ASSERT(VISITOR_DYNAMIC_CAST(CPicObj, pTopChild) == pTopChild);
    if (pFrameCast)
        KS_UNITTEST_ASSERT(VISITOR_DYNAMIC_CAST(CSketchDoc, pFrameCast) == 0);
    if (pLayerCast)
        KS_UNITTEST_ASSERT(VISITOR_DYNAMIC_CAST(CSketchDoc, pLayerCast) == 0);
    if (pTopChild)
        KS_UNITTEST_ASSERT(VISITOR_DYNAMIC_CAST(CSketchDoc, pTopChild) == 0);
    KS_UNITTEST_ASSERT(VISITOR_DYNAMIC_CAST(CSketchDoc, sketchDoc) == sketchDoc);
    KS_UNITTEST_ASSERT(IACCEPTVISITOR_CAST(CPicFrame, pFrameCast) == pFrame);
    KS_UNITTEST_ASSERT(IACCEPTVISITOR_CAST(CPicLayer, pLayerCast) == pLayer);
    KS_UNITTEST_ASSERT(IACCEPTVISITOR_CAST(CPicObj, pTopChild) == pTopChild);
    if (pFrameCast)
        KS_UNITTEST_ASSERT(IACCEPTVISITOR_CAST(CSketchDoc, pFrameCast) == 0);
    if (pLayerCast)
        KS_UNITTEST_ASSERT(IACCEPTVISITOR_CAST(CSketchDoc, pLayerCast) == 0);
    if (pTopChild)
        KS_UNITTEST_ASSERT(IACCEPTVISITOR_CAST(CSketchDoc, pTopChild) == 0);
    KS_UNITTEST_ASSERT(IACCEPTVISITOR_CAST(CSketchDoc, sketchDoc) == sketchDoc);

    // The four ways, timed. Every answer goes to a volatile sink so that
    // each operation is made in every iteration.
    volatile std::uintptr_t sink = 0;
    auto keep = [&sink](const void* answer) { sink = sink + reinterpret_cast<std::uintptr_t>(answer); };
    auto keepFlag = [&sink](bool answer) { sink = sink + (answer ? 1 : 0); };
    const auto dynamicCastTime = TimedVisitorLoop([&] {
        for (int i = 0; i < kVisitorIterations; ++i) {
            if (pFrameCast)
                keep(dynamic_cast<CPicFrame*>(pFrameCast));
            if (pLayerCast)
                keep(dynamic_cast<CPicLayer*>(pLayerCast));
            if (pFrameCast)
                keep(dynamic_cast<CSketchDoc*>(pFrameCast));
            if (pLayerCast)
                keep(dynamic_cast<CSketchDoc*>(pLayerCast));
            if (pTopChild)
                keep(dynamic_cast<CSketchDoc*>(pTopChild));
        }
    });
    const auto visitorTime = TimedVisitorLoop([&] {
        for (int i = 0; i < kVisitorIterations; ++i) {
            keep(VISITOR_DYNAMIC_CAST(CPicFrame, pFrameCast));
            keep(VISITOR_DYNAMIC_CAST(CPicLayer, pLayerCast));
            keep(VISITOR_DYNAMIC_CAST(CPicObj, pTopChild));
            keep(VISITOR_DYNAMIC_CAST(CSketchDoc, pFrameCast));
            keep(VISITOR_DYNAMIC_CAST(CSketchDoc, pLayerCast));
            keep(VISITOR_DYNAMIC_CAST(CSketchDoc, pTopChild));
        }
    });
    const auto typeTestTime = TimedVisitorLoop([&] {
        for (int i = 0; i < kVisitorIterations; ++i) {
            if (pFrame)
                keepFlag(pFrame->IsPicFrame());
            if (pLayer)
                keepFlag(pLayer->IsPicLayer());
            if (pTopChild)
                keepFlag(pTopChild->IsPicObj());
            for (CPicObj* object : {pFrameCast, pLayerCast, pTopChild})
                if (object)
                    keepFlag(object->IsPicVideoStream());
        }
    });
    const auto classPtrTime = TimedVisitorLoop([&] {
        for (int i = 0; i < kVisitorIterations; ++i) {
            if (pFrame)
                keep(pFrame->GetCPicFramePtr());
            if (pLayer)
                keep(pLayer->GetCPicLayerPtr());
            if (pTopChild)
                keep(pTopChild->GetCPicObjPtr());
            for (CPicObj* object : {pFrameCast, pLayerCast, pTopChild})
                if (object)
                    keep(object->GetCSketchDocPtr());
        }
    });
    DisplayMessageInConsoleWithElapsedTime(ctx, dynamicCastTime, u"dynamic_cast ");
    DisplayMessageInConsoleWithElapsedTime(ctx, visitorTime, u"VISITOR_DYNAMIC_CAST ");
    DisplayMessageInConsoleWithElapsedTime(ctx, typeTestTime, u"static_cast ");
    DisplayMessageInConsoleWithElapsedTime(ctx, classPtrTime, u"GetClassPtr ");
}

} // namespace KestoUnitTests
