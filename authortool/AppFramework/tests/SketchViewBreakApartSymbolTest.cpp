// Break Apart of symbol instances: the symbol's content at the frame the
// instance shows takes its place, placed by its matrix and selected; an
// instance without its symbol stays.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicSymbol.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// A symbol of four one-frame keyframes, frame i holding a 500-twip drawing
// object at x = 1000 i, and a graphic instance of it moved by (2000, 3000)
// on a 20-frame keyframe of the stage.
struct BreakApartSymbolScene {
    // The order of the members matters. The layer, the frame and the symbol are made from the
    // stage document above them, and destruction runs backwards, so the view and the symbol go
    // before the document.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({20});
    CPicFrame* frame = layer->FindFrame(0);
    std::unique_ptr<CDocumentPage> symbol = std::make_unique<CDocumentPage>(&d.doc);
    CPicSymbol* instance = new CPicSymbol(false);
    TestSketchView view;

    BreakApartSymbolScene()
    {
        symbol->SetSymbolNumber(1);
        symbol->SetLabel(u"Steps");
        auto* content = new CPicPage;
        symbol->SetContent(content);
        auto* inner = new CPicLayer;
        content->AddChild(inner, CPicObj::kLast);
        for (int i = 0; i < 4; ++i) {
            CPicFrame* key = inner->Create();
            key->SetDuration(1);
            // The rectangle is given as xmin, xmax, ymin, ymax. Each frame's box starts at its own
            // x, so the position of the result tells which frame it came from.
            AddDrawingBox(key, SRECT{1000 * i, 1000 * i + 500, 0, 500});
        }
        frame->AddChild(instance, CPicObj::kLast);
        // The instance gets a plain pointer; the unique_ptr of the scene keeps the symbol.
        instance->Attach(symbol.get());
        MATRIX m{fixed1, 0, 0, fixed1, 2000, 3000};
        instance->SetMatrix(&m);
        layer->SetCurrent();
        view.SetPage(&d.scene);
    }
    ~BreakApartSymbolScene()
    {
        d.doc.FreeTransactions(0);
        // The delete context is a static. It is set just while the contents are freed and then
        // cleared, so that it does not go on pointing to a document about to be destroyed.
        CPicObj::sDeleteContext = &d.doc;
        d.scene.FreeContents();
        symbol->FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }
    std::vector<CPicObj*> Children()
    {
        std::vector<CPicObj*> out;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            out.push_back(child);
        return out;
    }
};

TEST(SketchViewBreakApartSymbol, AnInstanceGivesTheContentOfTheFrameItShows)
{
    struct Case {
        const char* name;
        int loopMode;
        int activeFrame;
        int symbolFrame;
    } cases[] = {
        {"loop, parent frame 0", CPicSymbol::kLoop, 0, 0},
        {"loop, parent frame 6", CPicSymbol::kLoop, 6, 2},
        {"play once, parent frame 10", CPicSymbol::kPlayOnce, 10, 3},
    };
    // The symbol has four frames. Looping, parent frame 6 shows 6 modulo 4, frame 2, so the piece
    // starts at 2000 + 2000 = 4000. Played once, parent frame 10 is past the end and holds the
    // last frame, 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BreakApartSymbolScene s;
        s.instance->SetSymMode(c.loopMode);
        s.view.SetActiveFrame(c.activeFrame);
        s.instance->Select(true, true);
        ASSERT_TRUE(s.view.OnUpdateObjectBreakApart());
        s.view.OnObjectBreakApart();

        const std::vector<CPicObj*> children = s.Children();
        CPicShape* piece = nullptr;
        for (CPicObj* child : children) {
            EXPECT_NE(child, s.instance);
            // Floaters are shapes too, so they are left out in the search for the drawing object.
            if (child->IsPicShape() && !child->IsFloater())
                piece = child->GetCPicShapePtr();
        }
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(piece->IsSelected());
        CPicBounds bounds;
        piece->GetBounds(&bounds, false, false);
        EXPECT_EQ(bounds.m_rect.xmin, 2000 + 1000 * c.symbolFrame);
        EXPECT_EQ(bounds.m_rect.ymin, 3000);

        s.view.HandleEditUndo();
        const std::vector<CPicObj*> back = s.Children();
        ASSERT_EQ(back.size(), 1u);
        // Undo brings back the same instance object, not a copy of it.
        EXPECT_EQ(back.front(), s.instance);
    }
}

TEST(SketchViewBreakApartSymbol, AnInstanceWithoutItsSymbolStays)
{
    BreakApartSymbolScene s;
    // This instance has its symbol, yet the call with frame -32000 returns 1 and leaves the stage
    // as it was.
    EXPECT_EQ(s.instance->BreakApart(-32000, nullptr), 1);
    EXPECT_EQ(s.Children().size(), 1u);
    auto* orphan = new CPicSymbol(false);
    s.frame->AddChild(orphan, CPicObj::kLast);
    // No symbol was ever attached to this one. It returns 1 as well and stays the last child.
    EXPECT_EQ(orphan->BreakApart(0, nullptr), 1);
    const std::vector<CPicObj*> children = s.Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.back(), orphan);
}

} // namespace
