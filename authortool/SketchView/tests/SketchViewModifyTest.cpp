// Flip, quarter turns and Remove Transform on the stage's selection: the
// pivot they use, the steps they make, and what Remove Transform keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// A symbol of one 1000-twip square and an instance of it on the stage
// document's keyframe.
struct ModifyScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    std::unique_ptr<CDocumentPage> symbol = std::make_unique<CDocumentPage>(&d.doc);
    CPicSymbol* instance = nullptr;
    TestSketchView view;

    ModifyScene()
    {
        symbol->SetSymbolNumber(1);
        symbol->SetLabel(u"Square");
        auto* content = new CPicPage;
        symbol->SetContent(content);
        auto* inner = new CPicLayer;
        content->AddChild(inner, CPicObj::kLast);
        CPicFrame* key = inner->Create();
        key->SetDuration(1);
        AddFilledRect(key, SRECT{0, 1000, 0, 1000}, kRed);
        instance = new CPicSymbol(false);
        frame->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol.get());
        layer->SetCurrent();
        view.SetPage(&d.scene);
    }
    ~ModifyScene()
    {
        d.doc.FreeTransactions(0);
        CPicObj::sDeleteContext = &d.doc;
        d.scene.FreeContents();
        symbol->FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }
    // Turned by `degrees`, scaled by `scale`, moved by (tx, ty).
    void Place(int degrees, SFIXED scale, SCOORD tx, SCOORD ty)
    {
        MATRIX m;
        MatrixIdentity(&m);
        MatrixScale(&m, scale, scale);
        if (degrees)
            MatrixRotate(&m, static_cast<SFIXED>(degrees * fixed1));
        m.tx = tx;
        m.ty = ty;
        instance->SetMatrix(&m);
    }
    SPOINT Centre()
    {
        CPicBounds bounds;
        instance->GetBounds(&bounds, false, false);
        return SPOINT{(bounds.m_rect.xmin + bounds.m_rect.xmax) / 2, (bounds.m_rect.ymin + bounds.m_rect.ymax) / 2};
    }
    int LastType()
    {
        TransactionDescriptor step;
        return d.doc.GetNextUndoDescriptor(step) ? step.GetEditType() : -1;
    }
};

bool ModifyNear(SPOINT a, SPOINT b, int tolerance = 2)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// A turned instance with its transformation point off its centre flips and
// turns about that point: the point stays, the centre moves.
TEST(SketchViewModify, FlipsAndQuarterTurnsGoAboutTheTransformationPoint)
{
    struct Case {
        const char* name;
        void (CSketchView::*command)();
        int type;
    } cases[] = {
        {"flip horizontal", &CSketchView::OnFliphorizontal, 184},
        {"flip vertical", &CSketchView::OnFlipvertical, 184},
        {"turn left", &CSketchView::OnRotateleft, 180},
        {"turn right", &CSketchView::OnRotateright, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModifyScene s;
        s.Place(30, fixed1, 3000, 2000);
        const SPOINT pivot{3200, 2100};
        s.instance->SetCenter(&pivot);
        s.instance->Select(true, true);
        const SPOINT before = s.Centre();
        (s.view.*c.command)();
        EXPECT_EQ(s.LastType(), c.type);
        SPOINT kept;
        s.instance->GetCenter(&kept);
        EXPECT_TRUE(ModifyNear(kept, pivot)) << kept.x << "," << kept.y;
        EXPECT_FALSE(ModifyNear(s.Centre(), before));
        s.d.doc.Undo();
        EXPECT_TRUE(ModifyNear(s.Centre(), before));
    }
}

TEST(SketchViewModify, RemoveTransformLeavesTheInstanceUnturnedAtFullSizeWithItsCentre)
{
    ModifyScene s;
    s.Place(45, fixed1 * 2, 4000, 3000);
    s.instance->Select(true, true);
    const SPOINT before = s.Centre();
    ASSERT_TRUE(s.view.CanRemoveTransformOnSelection());
    s.view.OnModifyRemoveTransform();
    EXPECT_EQ(s.LastType(), 191);
    MATRIX m;
    s.instance->GetMatrix(&m);
    EXPECT_EQ(m.a, fixed1);
    EXPECT_EQ(m.d, fixed1);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.c, 0);
    EXPECT_TRUE(ModifyNear(s.Centre(), before, 20)) << s.Centre().x << "," << s.Centre().y;
    s.d.doc.Undo();
    s.instance->GetMatrix(&m);
    EXPECT_NE(m.b, 0);
}

// An instance turned in 3D only (its 2D matrix the identity) loses its 3D
// placement: the 3D matrix becomes the identity, the angles 0, and it
// stays where its 3D translation put it; one step that undoes.
TEST(SketchViewModify, RemoveTransformTakesTheThreeDPlacementOffAnInstance)
{
    ModifyScene s;
    ThreeDInstance* placement = s.instance->GetThreeDInstance();
    ASSERT_NE(placement, nullptr);
    Matrix3D turned;
    turned.init(1.0f);
    turned.rotateAxis(1, 0.5f);
    turned.move(600, 400, 0);
    s.instance->SetMatrix3D(turned, false);
    placement->Set3DRotationAngle(0, 28.6, 0);
    ASSERT_TRUE(s.instance->HasMatrix3D());
    s.instance->Select(true, true);
    ASSERT_TRUE(s.view.CanRemoveTransformOnSelection());
    s.view.OnModifyRemoveTransform();
    EXPECT_EQ(s.LastType(), 191);
    EXPECT_FALSE(s.instance->HasMatrix3D());
    double x = 1, y = 1, z = 1;
    placement->Get3DRotationAngle(x, y, z);
    EXPECT_EQ(y, 0);
    MATRIX m;
    s.instance->GetMatrix(&m);
    EXPECT_EQ(m.a, fixed1);
    EXPECT_EQ(m.b, 0);
    // The box of 1000 twips, centred where it was, moved by the kept 3D
    // translation.
    CPicBounds b;
    s.instance->GetBounds(&b, false, false);
    EXPECT_NEAR(b.m_rect.xmin, 600, 2);
    EXPECT_NEAR(b.m_rect.ymin, 400, 2);
    s.d.doc.Undo();
    EXPECT_TRUE(s.instance->HasMatrix3D());
}

// In the fill transform mode only a bitmap fill has a transform to remove.
TEST(SketchViewModify, RemoveTransformIsNotOfferedForAGradientFill)
{
    ModifyScene s;
    auto* box = AddDrawingBox(s.frame, SRECT{6000, 8000, 0, 2000});
    // The box's one fill made a linear gradient.
    ASSERT_GE(box->shape.nFills, 1);
    box->shape.fills[0].style = SHAPE_FILL::fillLinearGradient;
    box->shape.fills[0].gradCount = 2;
    const uint16_t index = 1;
    const SPOINT inside{7000, 1000};
    // Another tool than the arrow: the fill transform mode.
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->SetTool(tools->Pen(), 0, 0, 0);
    s.view.EditFill(box, index, &inside, nullptr);
    ASSERT_EQ(s.view.GetMode(), 3);
    ASSERT_EQ(s.view.GetEditFillIndex(), index);
    EXPECT_FALSE(s.view.CanRemoveTransformOnSelection());
    // A bitmap fill is offered.
    box->shape.fills[0].style = SHAPE_FILL::fillBitmap;
    EXPECT_TRUE(s.view.CanRemoveTransformOnSelection());
    s.view.SetMode(0);
    tools->SetTool(tools->Gesture(), 0, 0, 0);
}

TEST(SketchViewModify, RemoveTransformOfAMotionTweenTargetResetsItsMotionAtThePlayhead)
{
    ModifyScene s;
    s.Place(45, fixed1 * 2, 4000, 3000);
    s.frame->SetDuration(10);
    int last = 0;
    CFrameSelection selection;
    ASSERT_TRUE(s.frame->CreateNewMotionObject(nullptr, last, selection));
    KestoMotion::CKestoAnimationCore* motion = s.frame->GetAnimationCore();
    motion->SetRotationZ(s.frame->MotionTimeOfFrame(5), 80);
    motion->SetPosition(s.frame->MotionTimeOfFrame(5), 12, 0, 0);
    s.d.scene.GetContent()->SetCurrentFrame(5);
    s.instance->Select(true, true);
    ASSERT_TRUE(s.view.CanRemoveTransformOnSelection());
    s.view.OnModifyRemoveTransform();
    motion = s.frame->GetAnimationCore();
    double r = 1, sx = 0, sy = 0, x = 0, y = 0;
    motion->Get2DRotation(s.frame->MotionTimeOfFrame(5), r);
    motion->GetScale(s.frame->MotionTimeOfFrame(5), sx, sy);
    motion->Get2DPosition(s.frame->MotionTimeOfFrame(5), x, y);
    EXPECT_NEAR(r, 0, 0.01);
    EXPECT_NEAR(sx, 100, 0.01);
    EXPECT_NEAR(x, 12, 0.01);
    // The first frame keeps its transform.
    motion->GetScale(s.frame->MotionTimeOfFrame(0), sx, sy);
    EXPECT_NEAR(sx, 200, 0.05);
}

} // namespace
