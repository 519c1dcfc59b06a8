// The 3D Rotation tool on a rich text container, driven through the stage
// node as a user drags: an x-ring drag turns the container about its 3D
// centre exactly as it turns a movie clip standing at the same place with
// the same centre, as one step that undoes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

std::string At(SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; }

// A 200 x 100 px box at (111, 43) px; its centre (211, 93) px.
constexpr SCOORD kLeft = 2220, kTop = 860, kWidth = 4000, kHeight = 2000;
constexpr SCOORD kCentreX = kLeft + kWidth / 2, kCentreY = kTop + kHeight / 2;

struct Turned
{
    Matrix3D matrix;
    std::string script;
    std::vector<int> undo;
    bool undone = false;
};

// Places the object at the box, turns it with an x-ring drag of the 3D
// Rotation tool and reads what the turn left.
Turned DragTheXRing(bool container)
{
    ToolScriptStage s;
    s.Run("snap off");
    CPicObj* object = nullptr;
    MATRIX placed{fixed1, 0, 0, fixed1, kLeft, kTop};
    if (container) {
        const SRECT box{0, kWidth, 0, kHeight};
        auto* text = new CPicVeldsparText(&box, CString(u"<flow>Hello depth</flow>"), false);
        s.Frame()->AddChild(text, CPicObj::kLast);
        text->SetMatrix(&placed);
        object = text;
    } else {
        auto* clip = new CPicSymbol(false);
        s.Frame()->AddChild(clip, CPicObj::kLast);
        clip->SetMatrix(&placed);
        // An empty clip has no bounds to centre on: its centre is given.
        clip->GetThreeDInstance()->SetCenter3D(SPOINT3D{kCentreX, kCentreY, 0}, false);
        object = clip;
    }
    object->Select(true, true);
    s.Doc()->FreeTransactions(0);
    s.Run("tool ThreeDRotate");
    ThreeDInstance* record = object->GetThreeDInstance();
    SPOINT3D centre;
    record->GetCenter3D(centre, false);
    EXPECT_EQ(centre.x, kCentreX);
    EXPECT_EQ(centre.y, kCentreY);
    SPOINT pts[19];
    EXPECT_GT(s.View()->Get3DRotationPts(record, pts, nullptr), 0);
    // On the red line above the centre, then across it.
    const SPOINT from{pts[0].x, pts[0].y - 700};
    s.Run("move " + At(from) + "; down " + At(from) + "; move " + At(SPOINT{from.x + 100, from.y}) + "; move " +
          At(SPOINT{from.x + 400, from.y}) + "; up " + At(SPOINT{from.x + 400, from.y}));
    Turned t;
    object->GetMatrix3D(&t.matrix);
    t.undo = s.UndoTypes();
    TransactionDescriptor d;
    if (s.Doc()->GetNextUndoDescriptor(d))
        t.script = d.GetScriptArgs().ToUtf8();
    s.Doc()->Undo();
    Matrix3D after;
    object->GetMatrix3D(&after);
    t.undone = after.isIdentity();
    return t;
}

TEST(ThreeDScriptObject, AnXRingDragTurnsARichTextContainerAsItTurnsAClipAtTheSamePlace)
{
    const Turned clip = DragTheXRing(false);
    const Turned text = DragTheXRing(true);
    for (const Turned* t : {&clip, &text}) {
        SCOPED_TRACE(t == &clip ? "clip" : "container");
        EXPECT_EQ(t->undo, std::vector<int>{361});
        EXPECT_TRUE(t->undone);
        EXPECT_NE(t->script.find("y:0, z:0"), std::string::npos) << t->script;
        // A turn about x: x stays, and the centre stays where it was.
        EXPECT_FLOAT_EQ(t->matrix.m[0], 1.0f);
        EXPECT_LT(t->matrix.m[5], 0.999f);
        float x, y, z;
        t->matrix.apply(float(kCentreX), float(kCentreY), 0, &x, &y, &z);
        EXPECT_NEAR(x, kCentreX, 1);
        EXPECT_NEAR(y, kCentreY, 1);
        EXPECT_NEAR(z, 0, 1);
        // Its translation is the centre's, in twips: the box's top edge
        // (50 px above the centre) comes towards the eye by 50 px times the
        // sine of the turn, no more.
        t->matrix.apply(float(kCentreX), float(kTop), 0, &x, &y, &z);
        EXPECT_NEAR(std::abs(z), (kHeight / 2) * std::abs(t->matrix.m[6]), 2);
        EXPECT_LT(std::abs(t->matrix.m[13]), kHeight / 2);
        EXPECT_LT(std::abs(t->matrix.m[14]), kHeight / 2);
    }
    EXPECT_TRUE(text.matrix.nearEqual(clip.matrix));
    for (int i = 12; i < 15; ++i)
        EXPECT_NEAR(text.matrix.m[i], clip.matrix.m[i], 0.5) << "element " << i;
    EXPECT_EQ(text.script, clip.script);
}

} // namespace
