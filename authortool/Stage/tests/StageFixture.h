// A drawing document with one scene for the stage view tests, pages of
// filled rectangles, and a drawing context that records what is drawn
// instead of painting it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "History/Undo.h"
#include "Renderer/Draw.h"
#include "AppFramework/SketchDocModel.h"

class CSketchDoc;

namespace stagetest {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

inline SRGB Argb(uint32_t v)
{
    SRGB c;
    c.all = v;
    return c;
}

// A scene of a 550 by 400 pixel stage (11000 by 8000 twips), grid 10 pixels.
class StageDocument
{
public:
    StageDocument() : StageDocument(0) {}
    // The same scene in a document of the kind (CSketchDoc::SketchDocType).
    explicit StageDocument(int type);
    ~StageDocument();
    StageDocument(const StageDocument&) = delete;
    StageDocument& operator=(const StageDocument&) = delete;

    // A layer added at the bottom of the layer list, with keyframes of the
    // given durations.
    CPicLayer* AddLayer(const std::vector<int>& durations, const char16_t* name = u"")
    {
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        layer->SetName(name, false);
        for (int d : durations) {
            CPicFrame* frame = layer->Create();
            frame->SetDuration(d);
        }
        return layer;
    }

private:
    // The document `doc` names (MakeHeldDocument, in StageFixture.cpp).
    HeldDocument m_heldDoc;

public:
    CSketchDoc& doc;
    CDocumentPage scene{ModelOf(&doc)};
    CPicPage* content;
};

using picshapetest::AddFilledRect;

// Records paths, shapes, handles and clips with the context state of the
// moment; paints nothing.
class RecordingDraw : public CDraw
{
public:
    struct Path {
        std::vector<SPOINT> points;  // twips, in the space of the call
        bool hasLine = false;
        SHAPE_LINE line{};
        bool hasFill = false;
        SHAPE_FILL fill{};
        ColorTransform cx{};
        bool colour = true;
    };
    struct Shape {
        SHAPE* shape;
        int frame;
        ColorTransform cx;
        CPicObj* editable;
        bool colour;
    };
    // Paths handed straight to the renderer (boxes of handles).
    struct Plain {
        std::vector<SPOINT> points;
        SHAPE_LINE line{};
        int32_t viewTy = 0;
    };
    std::vector<Path> paths;
    std::vector<Shape> shapes;
    std::vector<Plain> plain;
    std::vector<std::string> log;

    void DrawPathPlain(PATH* path, SHAPE_LINE* line, SHAPE_FILL*, bool) override
    {
        Plain p;
        for (int i = 0; i < path->nPoints; ++i)
            p.points.push_back(path->points[i].pt);
        if (line)
            p.line = *line;
        p.viewTy = viewMatrix.ty;
        plain.push_back(p);
    }
    void DrawHandle2(SPOINT* point, HandleStyle style, MATRIX*) override
    {
        log.push_back("handle2 " + std::to_string(static_cast<int>(style)) + " " + std::to_string(point->x) + "," +
                      std::to_string(point->y));
    }

    void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill) override
    {
        Path p;
        for (int i = 0; i < path->nPoints; ++i)
            p.points.push_back(path->points[i].pt);
        if (line) {
            p.hasLine = true;
            p.line = *line;
        }
        if (fill) {
            p.hasFill = true;
            p.fill = *fill;
        }
        p.cx = colorTransform;
        p.colour = FillsShown();
        paths.push_back(p);
    }
    void DrawShape(SHAPE* shape, bool) override
    {
        shapes.push_back(Shape{shape, frameNumber, colorTransform, editableFrame, FillsShown()});
        log.push_back("shape");
    }
    void DrawHandle(SPOINT* point, int kind, SRGB*) override
    {
        log.push_back("handle " + std::to_string(kind) + " " + std::to_string(point->x) + "," +
                      std::to_string(point->y));
    }
    void DefineClip() override { log.push_back("DefineClip"); }
    void BeginClip() override { log.push_back("BeginClip"); }
    void EndClip() override { log.push_back("EndClip"); }
    unsigned GetFlags() const override { return kCanClip; }

    // Paths that are two-point lines with a stroke.
    std::vector<Path> Lines() const
    {
        std::vector<Path> out;
        for (const Path& p : paths)
            if (p.hasLine && !p.hasFill && p.points.size() == 2)
                out.push_back(p);
        return out;
    }
};

} // namespace stagetest
