// The documents the save and open benchmarks generate: layers of keyframes
// each holding an oval, in the first scene and in movie clip symbols.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"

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
