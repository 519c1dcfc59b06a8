// A stage for the view benchmarks: a 25600 by 16000 twip scene of ten
// layers of one keyframe each, shown in a 1280 by 800 pixel view, filled
// with 400-twip squares placed over the stage in a fixed scatter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SketchView/SketchView.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "AppFramework/SketchDocModel.h"

class CSketchDoc;

namespace benchstage {

class BenchView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 1280, 0, 800}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 1280, 800}; }
};

struct BenchStage {
    // The document `doc` names (MakeHeldDocument, in BenchStage.cpp).
    HeldDocument heldDoc;
    CSketchDoc& doc;
    CDocumentPage scene{ModelOf(&doc)};
    CPicPage* content = new CPicPage;
    std::vector<CPicFrame*> frames;
    std::unique_ptr<BenchView> view;

    BenchStage();
    BenchStage(const BenchStage&) = delete;
    BenchStage& operator=(const BenchStage&) = delete;
    ~BenchStage();

    // The i-th square as a shape object of its own, filled with `argb` when
    // not 0; it goes behind the others of its frame (layer i mod 10).
    CPicShape* AddSquare(int i, uint32_t argb)
    {
        auto* object = new CPicShape(false);
        const SCOORD x = (i * 397) % 25000, y = (i * 211) % 15400;
        SRECT r{x, x + 400, y, y + 400};
        PATH path;
        PathMakeRect(&path, &r);
        uint16_t index = 0;
        if (argb != 0) {
            SHAPE_FILL fill{};
            fill.style = SHAPE_FILL::fillSolid;
            fill.color.all = argb;
            index = ShapeFindFill(&object->shape, &fill);
        }
        ShapeAddPath(&object->shape, &path, 0, 0, 0);
        SPOINT inside{(x + 200) << shapeUnitShift, (y + 200) << shapeUnitShift};
        if (argb != 0)
            if (SHAPE_CONTOUR* contour = ShapeFindContour(&object->shape, &inside))
                ShapeContourSetFill(&object->shape, contour, index);
        frames[i % 10]->AddChild(object, CPicObj::kFirst);
        return object;
    }

    // The view over the scene, at `scale` (3277 is 100 %; 0 keeps the
    // view's own).
    void ShowAt(SFIXED scale)
    {
        view = std::make_unique<BenchView>();
        view->SetPage(&scene);
        if (scale != 0)
            view->Zoom(scale, nullptr);
    }
};

} // namespace benchstage
