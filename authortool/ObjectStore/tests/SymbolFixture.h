// A document with one scene and symbols built in code, for the symbol
// instance tests: each symbol is a one-layer timeline whose keyframes hold a
// box (or nothing), and instances are placed in the scene's first keyframe.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Geometry/Path.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "History/Undo.h"
#include "AppFramework/SketchDocModel.h"

class CSketchDoc;

namespace symboltest {

// A rectangle on the stage: bounds (honouring the request's matrix), hits
// inside, and draws and exports itself by name.
class Box : public CPicObj
{
public:
    Box(std::string name, SRECT rect) : CPicObj(false), m_name(std::move(name)), m_rect(rect) {}

    void GetBounds(CPicBounds* bounds, bool noCenters, bool allLayers) override
    {
        SRECT r;
        MatrixTransformRect(&bounds->m_matrix, &m_rect, &r);
        bounds->Add(&r);
        CPicObj::GetBounds(bounds, noCenters, allLayers);
    }
    bool HitTest(CPicHitTest* probe) override
    {
        return probe->point.x >= m_rect.xmin && probe->point.x <= m_rect.xmax && probe->point.y >= m_rect.ymin &&
               probe->point.y <= m_rect.ymax;
    }
    int PathCompare(PATH* path, int, bool) override { return PathRectIn(path, &m_rect, nullptr); }
    void Draw(CDraw* draw) override;
    void DrawMovie(IMovieBuilder* builder) override;
    // The corners through the 3D matrix, without projection.
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* m, SPOINT*) override
    {
        SRECT r;
        RectSetEmpty(&r);
        const SPOINT3D corners[4] = {{m_rect.xmin, m_rect.ymin, 0}, {m_rect.xmax, m_rect.ymin, 0},
                                     {m_rect.xmax, m_rect.ymax, 0}, {m_rect.xmin, m_rect.ymax, 0}};
        for (const SPOINT3D& c : corners) {
            SPOINT3D out = c;
            if (m)
                Matrix3DApplyPoint(*m, c, out);
            const SPOINT p{out.x, out.y};
            RectUnionPoint(&p, &r);
        }
        bounds->Add(&r);
    }

    std::string m_name;
    SRECT m_rect;
};

// A drawing context that logs what it is asked.
class LogDraw : public CDraw
{
public:
    int GetFrame() const override { return frame; }
    void SetFrame(int f) override { frame = f; }
    void DrawHandle(const SPOINT& p, int kind) override
    {
        log.push_back("handle " + std::to_string(kind) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void DrawHighlightRect(const SRECT* rect, bool, int) override { log.push_back("highlight"); }

    int frame = 0;
    std::vector<std::string> log;
};

inline void Box::Draw(CDraw* draw)
{
    auto* d = static_cast<LogDraw*>(draw);
    SPOINT origin{m_rect.xmin, m_rect.ymin};
    SPOINT placed;
    MatrixTransformPoint(&draw->viewMatrix, &origin, &placed);
    d->log.push_back("box " + m_name + " at " + std::to_string(placed.x) + "," + std::to_string(placed.y) +
                     " alpha " + std::to_string(draw->colorTransform.aa));
}

// A movie builder that records placements and the graphic symbol stack.
class LogBuilder : public IMovieBuilder
{
public:
    int FrameNum() const override { return frame; }
    int CreateNewLayerID(CPicLayer*) override { return 0; }
    void RestoreLayerID(int) override {}
    void DefineClip() override {}
    void BeginClip() override {}
    void EndClip() override {}
    MATRIX Mat() const override { return mat; }
    ColorTransform CXform() const override { return cx; }
    void SetMat(const MATRIX& m) override { mat = m; }
    void SetCXform(const ColorTransform& c) override { cx = c; }
    void Concat(const MATRIX* m) override { MatrixConcat(m, &mat, &mat); }
    void Concat(const ColorTransform* c) override { cx.Concat(*c); }
    void SetFrameNum(int f) override { frame = f; }
    void PushGraphicSymbol(CPicSymbol* s) override { log.push_back("push"); (void)s; }
    void PopGraphicSymbol() override { log.push_back("pop"); }
    void AddScriptExporterForLastObject(ScriptExporterFactory* factory, ScriptExporter**, int flags) override
    {
        log.push_back("exporter last");
        factories.push_back(factory);
        flagsGiven.push_back(flags);
    }
    void AddScriptExporterForDocument(ScriptExporterFactory*) override { log.push_back("exporter document"); }

    int frame = 0;
    MATRIX mat{fixed1, 0, 0, fixed1, 0, 0};
    ColorTransform cx{0, 256, 0, 256, 0, 256, 0, 256, 0};
    std::vector<std::string> log;
    std::vector<ScriptExporterFactory*> factories;
    std::vector<int> flagsGiven;
};

inline void Box::DrawMovie(IMovieBuilder* builder)
{
    auto* b = static_cast<LogBuilder*>(builder);
    b->log.push_back("place " + m_name + " frame " + std::to_string(b->frame) + " tx " +
                     std::to_string(b->mat.tx));
}

class SymbolDocument
{
public:
    SymbolDocument();
    ~SymbolDocument();
    SymbolDocument(const SymbolDocument&) = delete;
    SymbolDocument& operator=(const SymbolDocument&) = delete;

    // A symbol of number `id` whose keyframes have the given durations; a
    // keyframe holds a box 100 twips wide at x = 1000 * its index, except
    // the indices listed in `empty`.
    CDocumentPage* AddSymbol(uint32_t id, const std::vector<int>& durations, const std::vector<int>& empty = {});

    // An instance of `page` placed in the scene's keyframe.
    CPicSymbol* Place(CDocumentPage* page)
    {
        auto* instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        if (page)
            instance->Attach(page);
        return instance;
    }

    void Begin() { scene.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0)); }
    void End() { scene.EndTransaction(); }

private:
    // The document `doc` names, made and deleted in SymbolFixture.cpp.
    std::unique_ptr<CSketchDoc> m_heldDoc;

public:
    CSketchDoc& doc;
    CDocumentPage scene{ModelOf(&doc)};
    CPicPage* content;
    CPicFrame* key;
    std::vector<std::unique_ptr<CDocumentPage>> symbols;
};

} // namespace symboltest
