// The documents the save and open benchmarks generate: layers of keyframes
// each holding an oval, in the first scene and in movie clip symbols.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"

namespace benchdoc {

inline void AddOval(CPicFrame* frame, int i, bool blackStroke)
{
    auto* oval = new CPicOval;
    frame->AddChild(oval, CPicObj::kLast);
    oval->rect = SRECT{20 * i, 20 * i + 2000, 10 * i, 10 * i + 1200};
    oval->closePath = true;
    ShapeEmptyLine(&oval->stroke);
    oval->stroke.thickness = 20;
    if (blackStroke)
        oval->stroke.fill.color.all = 0xff000000u;
    oval->fill = SHAPE_FILL{};
    oval->fill.color.all = 0xff3366ccu;
    oval->UpdatePrimitiveShape();
}

inline void FillLayer(CPicPage* content, int keyframes, bool blackStroke)
{
    auto* layer = new CPicLayer;
    content->AddChild(layer, CPicObj::kLast);
    for (int k = 0; k < keyframes; ++k) {
        CPicFrame* frame = layer->Create();
        frame->SetDuration(2);
        AddOval(frame, k, blackStroke);
    }
}

// A new document whose first scene has `layers` layers of 8 keyframes and
// which has `symbols` movie clips of one layer of 4 keyframes.
inline void MakeDocument(CSketchDoc& doc, int layers, int symbols, bool blackStroke)
{
    doc.OnNewDocument();
    for (int l = 0; l < layers; ++l)
        FillLayer(doc.GetFirstPage()->GetContent(), 8, blackStroke);
    CDocumentPage* last = nullptr;
    for (int s = 0; s < symbols; ++s) {
        auto* page = new CDocumentPage(&doc);
        page->Create(&doc, true);
        page->SetSymbolType(CDocumentPage::kMovieClip);
        FillLayer(page->GetContent(), 4, blackStroke);
        doc.AddSymbol(page, last, false);
        last = page;
    }
}

// The i-th drawn shape, a drawing object of its own: a rectangle or (every
// other one) an oval of curved edges, with a solid fill and a stroke, of a
// size and place that vary with i; about 1.4 KB of the document's XML.
inline CPicShape* DrawnShape(int i)
{
    auto* object = new CPicShape(false);
    object->SetFloater(true);
    const SCOORD x = (i * 397) % 10000, y = (i * 211) % 7000;
    const SRECT r{x, x + 300 + (i * 37) % 500, y, y + 300 + (i * 53) % 400};
    PATH path;
    if (i % 2)
        PathMakeCircle(&path, &r);
    else
        PathMakeRect(&path, &r);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xFF000000u;
    const uint16_t fillIndex = ShapeFindFill(&object->shape, &fill);
    const uint16_t lineIndex = ShapeFindLine(&object->shape, &line);
    ShapeAddPath(&object->shape, &path, lineIndex, 0, 0);
    SPOINT inside{((r.xmin + r.xmax) / 2) << shapeUnitShift, ((r.ymin + r.ymax) / 2) << shapeUnitShift};
    if (SHAPE_CONTOUR* contour = ShapeFindContour(&object->shape, &inside))
        ShapeContourSetFill(&object->shape, contour, fillIndex);
    return object;
}

// Adds `shapes` drawn shapes (DrawnShape, numbered from `first`) to the
// first scene: `perFrame` to a keyframe, ten keyframes to a layer.
inline void AddDrawnShapes(CSketchDoc& doc, int shapes, int perFrame = 100, int first = 0)
{
    CPicPage* content = doc.GetFirstPage()->GetContent();
    CPicLayer* layer = nullptr;
    CPicFrame* frame = nullptr;
    for (int i = 0; i < shapes; ++i) {
        if (i % (perFrame * 10) == 0) {
            layer = new CPicLayer;
            content->AddChild(layer, CPicObj::kLast);
        }
        if (i % perFrame == 0) {
            frame = layer->Create();
            frame->SetDuration(1);
        }
        frame->AddChild(DrawnShape(first + i), CPicObj::kLast);
    }
}

// A folder of its own under the temporary folder, removed with its contents.
struct Scratch
{
    std::filesystem::path root;
    explicit Scratch(const std::string& name)
        : root(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(root);
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

}  // namespace benchdoc
