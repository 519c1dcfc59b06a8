// The page of the idle command update's benchmarks: N layers of one
// keyframe holding three squares, the middle layer's second one selected,
// shown at 100 %; and the selection questions of one enablement pass.
#pragma once

#include <initializer_list>

#include "SketchView/SketchView.h"
#include "SketchView/bench/BenchStage.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "orrin/Commands.h"

namespace benchstage {

// Builds the page that the idle command update is timed on and asks the selection questions of one
// update against it. The constructor first tops up the layers the base stage already has, then
// fills each of the first `layers` frames with three squares, selects one and shows the view.
// AskAsTheCommandUpdate then reads that selection through the view and adds the answers into one
// number. It changes nothing itself, so a benchmark can repeat it over the same page.
struct QueryPage : BenchStage {
    explicit QueryPage(int layers)
    {
        for (int l = static_cast<int>(frames.size()); l < layers; ++l) {
            auto* layer = new CPicLayer;
            content->AddChild(layer, CPicObj::kLast);
            CPicFrame* frame = layer->Create();
            frame->SetDuration(1);
            frames.push_back(frame);
        }
        for (int l = 0; l < layers; ++l)
            for (int k = 0; k < 3; ++k) {
                auto* square = new CPicShape(false);
                // The running number l * 3 + k scatters the squares and gives the same page on
                // every run: with 500 layers the selected square has l = 250, k = 1, so number
                // 751, x = 298147 % 25000 = 23147 and y = 158461 % 15400 = 4461.
                const SCOORD x = ((l * 3 + k) * 397) % 25000, y = ((l * 3 + k) * 211) % 15400;
                SRECT r{x, x + 400, y, y + 400};
                PATH path;
                PathMakeRect(&path, &r);
                ShapeAddPath(&square->shape, &path, 0, 0, 0);
                square->SetObjectBits(CPicShape::kDrawingObject);
                frames[static_cast<size_t>(l)]->AddChild(square, CPicObj::kLast);
                if (l == layers / 2 && k == 1)
                    square->Select(true, true);
            }
        ShowAt(3277);
    }
};

inline int AskAsTheCommandUpdate(CSketchView& view)
{
    // Stays alive until the return, so all the questions fall in one pass; a caller may already
    // hold a pass of its own around this one.
    orrin::uisupport::EnablementPass pass;
    int answers = 0;
    for (int mask : {CSketchView::kSelShapeOrDrawing, CSketchView::kSelObject, CSketchView::kSelDrawingObject,
                     CSketchView::kSelEnvelope, CSketchView::kSelShapeOrFloater, CSketchView::kSelEditableText,
                     CSketchView::kSelDrawingObjectNotGroup, CSketchView::kSelMotionPath,
                     CSketchView::kSelTwoDrawingObjects})
        answers += view.HasSelection(mask, false) ? 1 : 0;
    answers += view.HasSelection(CSketchView::kSelObject, true) ? 1 : 0;
    // Adds the number of selected objects, where the other questions add at most one each.
    answers += view.CountSelectedObjects();
    answers += view.GetSingleSelectedObject(true) ? 1 : 0;
    answers += view.GetTheSingleSelectedObject(false) ? 1 : 0;
    return answers;
}

} // namespace benchstage
