// Break Apart of symbol instances: the symbol's content at the frame the
// instance shows takes its place, placed by its matrix and selected; an
// instance without its symbol stays.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SketchView/BreakApartManager.h"
#include "AppFramework/SketchDoc.h"
#include "Geometry/GraphicEffectList.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// A symbol of four one-frame keyframes, frame i holding a 500-twip drawing
// object at x = 1000 i, and a graphic instance of it moved by (2000, 3000)
// on a 20-frame keyframe of the stage.
struct BreakApartSymbolScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({20});
    CPicFrame* frame = layer->FindFrame(0);
    // The scene owns the symbol page itself, while the instance belongs to the frame once AddChild
    // has taken it. The page has to outlive that instance, which refers to it through Attach.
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
            // SRECT takes xmin, xmax, ymin, ymax, so keyframe 2 holds a box from x 2000 to 2500
            // and y 0 to 500. The distinct x of each box lets a test tell which frame came out.
            AddDrawingBox(key, SRECT{1000 * i, 1000 * i + 500, 0, 500});
        }
        frame->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol.get());
        // Unit scale and a plain move: a point (1000, 0) of the symbol shows at (3000, 3000) on
        // the stage.
        MATRIX m{fixed1, 0, 0, fixed1, 2000, 3000};
        instance->SetMatrix(&m);
        layer->SetCurrent();
        view.SetPage(&d.scene);
    }
    ~BreakApartSymbolScene()
    {
        // The order matters. The undo steps go first, while the objects they were recorded on
        // still exist; then the stage with its instance, and only then the symbol that the
        // instance refers to. The delete context is static, so it is reset before the document it
        // points to goes away.
        d.doc.FreeTransactions(0);
        CPicObj::sDeleteContext = &d.doc;
        d.scene.FreeContents();
        symbol->FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }
    // A snapshot in child order, so a later command does not disturb a loop over it. The pointers
    // are not owned and may be stale after the next edit.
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
    // The instance starts at stage frame 0 and its symbol has four frames. Looping at parent frame
    // 6 wraps to 6 mod 4 = 2; playing once at parent frame 10 has run past the end and holds the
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
            // Floaters are passed over so that the bounds below are those of the drawing object
            // that came out.
            if (child->IsPicShape() && !child->IsFloater())
                piece = child->GetCPicShapePtr();
        }
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(piece->IsSelected());
        CPicBounds bounds;
        piece->GetBounds(&bounds, false, false);
        // For parent frame 6 this is 2000 from the instance's matrix plus 1000 * 2 from the box,
        // so 4000. Another frame's content would be off by a multiple of 1000.
        EXPECT_EQ(bounds.m_rect.xmin, 2000 + 1000 * c.symbolFrame);
        EXPECT_EQ(bounds.m_rect.ymin, 3000);

        s.view.HandleEditUndo();
        const std::vector<CPicObj*> back = s.Children();
        ASSERT_EQ(back.size(), 1u);
        // Undo has to bring back the same object, not an equal copy, hence the comparison by
        // address.
        EXPECT_EQ(back.front(), s.instance);
    }
}

// An instance placed in 3D passes its 3D placement on to what comes out of
// it that can be placed in 3D (a movie clip inside it).
TEST(SketchViewBreakApartSymbol, AThreeDInstancePassesItsPlacementOn)
{
    BreakApartSymbolScene s;
    CString name(u"Dot");
    CDocumentPage* dot = s.view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
    ASSERT_NE(dot, nullptr);
    AddDrawingBox(dot->DefaultLayer(), SRECT{0, 100, 0, 100});
    auto* clip = new CPicSymbol(false);
    clip->Attach(dot);
    clip->SetBehavior(2);
    // Only the first keyframe gets the clip. If the instance showed another frame, just a box
    // would come out and no symbol would be found below.
    s.symbol->GetContent()->GetFirstChild()->GetCPicLayerPtr()->FindFrame(0)->AddChild(clip, CPicObj::kLast);
    Matrix3D turned;
    turned.init(1.0f);
    turned.rotateAxis(1, 0.4f);
    s.instance->SetMatrix3D(turned, false);
    s.instance->Select(true, true);
    s.view.OnObjectBreakApart();
    CPicSymbol* out = nullptr;
    for (CPicObj* child : s.Children())
        if (CPicSymbol* symbol = child->GetCPicSymbolPtr())
            out = symbol;
    ASSERT_NE(out, nullptr);
    // The original instance is a symbol too, so the search above would also find it if it had
    // stayed in the frame.
    EXPECT_NE(out, s.instance);
    EXPECT_EQ(out->GetLibraryPage(), dot);
    ASSERT_TRUE(out->HasMatrix3D());
    Matrix3D placed;
    out->GetMatrix3D(&placed);
    // The clip has no turn of its own, so the turn it ends up with must equal the instance's. The
    // translation is left out of the comparison.
    EXPECT_TRUE(placed.EqualNonTranslational(turned));
}

TEST(SketchViewBreakApartSymbol, AnInstanceWithoutItsSymbolStays)
{
    BreakApartSymbolScene s;
    // This instance does have its symbol; with this mode and no manager the call only answers 1
    // and leaves the frame as it was.
    EXPECT_EQ(s.instance->BreakApart(-32000, nullptr), 1);
    EXPECT_EQ(s.Children().size(), 1u);
    auto* orphan = new CPicSymbol(false);
    s.frame->AddChild(orphan, CPicObj::kLast);
    // The orphan was never attached to a page. The answer is 1 here as well, so it is the child
    // list that shows nothing was replaced.
    EXPECT_EQ(orphan->BreakApart(0, nullptr), 1);
    const std::vector<CPicObj*> children = s.Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.back(), orphan);
}

// A drawing object that, broken apart, reports itself as a symbol to make
// (with a half-transparent colour effect, a blur and blend mode 3) and frees
// its own filter list at once, as a reporting object may.
class BreakApartReportingBox : public CPicShape
{
public:
    BreakApartReportingBox() : CPicShape(false) {}
    int BreakApart(int mode, ksadocmodel::IBreakApartManager* manager) override
    {
        // A call that only asks gets its answer without a report, so the counter rises only when a
        // manager receives one.
        if (mode == -32000 || !manager)
            return 1;
        // The list lives until this method returns, and the info holds just a bare pointer to it.
        // Whoever receives the report has to copy the filters during AddToSymbolList.
        OwnedGraphicEffectList filters(new CObList(10));
        filters->AddTail(NewGraphicEffect(kBlurEffectID));
        ksadocmodel::BreakApartSymbolInfo info;
        info.object = this;
        info.matrix3D.move(0, 0, 400);
        info.colorTransform.aa = 128;
        // The flags are worked out from the values, so this has to come after the alpha is set.
        info.colorTransform.CalcFlags();
        info.filters = filters.get();
        info.blendMode = 3;
        manager->AddToSymbolList(info);
        ++*reports;
        return 1;
    }
    // Counted outside: the converted box may be replaced by its copy.
    int* reports = nullptr;
};

TEST(SketchViewBreakApartSymbol, AReportedObjectBecomesAnAutomaticMovieClipKeepingItsEffects)
{
    BreakApartSymbolScene s;
    int reports = 0;
    auto* box = new BreakApartReportingBox;
    // BreakApart counts through this pointer without testing it, so it must be set before the
    // command runs.
    box->reports = &reports;
    s.frame->AddChild(box, CPicObj::kLast);
    AddFilledRect(box, SRECT{0, 400, 0, 400}, kRed);
    box->SetObjectBits(CPicShape::kDrawingObject);
    box->Select(true, true);
    s.view.OnObjectBreakApart();
    ASSERT_EQ(reports, 1);

    CPicSymbol* clip = nullptr;
    // The scene's own instance was not selected and remains in the frame, so it has to be excluded
    // to find the new clip.
    for (CPicObj* child : s.Children())
        if (child != s.instance && child->IsPicSymbol())
            clip = child->GetCPicSymbolPtr();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsSymbolAutoGenerated());
    EXPECT_TRUE(clip->IsSelected());
    ASSERT_NE(clip->GetLibraryPage(), nullptr);
    EXPECT_EQ(clip->GetLibraryPage()->GetSymbolType(), CDocumentPage::kMovieClip);
    Matrix3D placed;
    clip->GetMatrix3D(&placed);
    // Element 14 is the z translation, the 400 given to move in the report.
    EXPECT_FLOAT_EQ(placed.m[14], 400.0f);
    GraphicEffectInstance* effects = clip->GetGraphicEffect();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->GetBlendMode(), 3);
    EXPECT_EQ(effects->GetColorEffect().aa, 128);
    ASSERT_NE(effects->GetFilters(), nullptr);
    // The reporting box has freed its list by now, so the clip can only have passed this with
    // filters of its own.
    ASSERT_EQ(effects->GetFilters()->GetCount(), 1);
    EXPECT_EQ(GetGraphicEffectAt(effects->GetFilters(), 0)->GetEffectID(), kBlurEffectID);
}

// A script-backed object that is rich text.
class BreakApartRichScriptObject : public CPicASObj
{
public:
    // This answer is what separates the two objects below: the manager initialises the text
    // support for the rich one and not for the plain one.
    bool IsPicVeldsparText() const override { return true; }
};

TEST(SketchViewBreakApartSymbol, ScriptObjectsAreRenderedWithTheLiveStageKeepingThemForTheCommand)
{
    struct Case {
        const char* name;
        bool keptBefore;
        bool switchedOffMeanwhile;
        bool keptAfter;
    } cases[] = {
        {"switched on for the command, back off after", false, false, false},
        {"already on: stays on", true, false, true},
        {"switched off meanwhile: left off", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BreakApartSymbolScene s;
        RecordingStagePlayer player;
        player.SetKeepAllRenderedCPicASObj(c.keptBefore);
        s.view.SetStagePlayer(&player);
        CPicASObj plain;
        BreakApartRichScriptObject rich;
        {
            // The manager puts the player's setting back when it is destroyed. The inner block
            // ends its life before the final state is checked.
            BreakApartManager manager(&s.view);
            manager.ForceRenderCPicASObj(&plain);
            EXPECT_TRUE(player.GetKeepAllRenderedCPicASObj());
            EXPECT_EQ(player.m_veldsparInitializations, 0);
            manager.ForceRenderCPicASObj(&rich);
            EXPECT_EQ(player.m_veldsparInitializations, 1);
            if (c.switchedOffMeanwhile)
                player.SetKeepAllRenderedCPicASObj(false);
        }
        // Both objects are rendered once, in the order asked. The extra parentheses keep the macro
        // from splitting its arguments at the comma in the braces.
        EXPECT_EQ(player.m_forceRendered, (std::vector<CPicASObj*>{&plain, &rich}));
        EXPECT_EQ(player.GetKeepAllRenderedCPicASObj(), c.keptAfter);
        // The player is declared after the scene and so destroyed before it; the view must let go
        // of it first.
        s.view.SetStagePlayer(nullptr);
    }
    SCOPED_TRACE("no live stage: nothing");
    BreakApartSymbolScene s;
    CPicASObj plain;
    BreakApartManager manager(&s.view);
    // There is no result to compare: the case holds if the call, and the manager's destructor
    // after it, get by without a player.
    manager.ForceRenderCPicASObj(&plain);
}

} // namespace
