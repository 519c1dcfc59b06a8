// Texts inside clips drawn through an effect bitmap, held in a moved clip,
// and what masks hold: the renderer draws them where the live stage does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "AppFramework/SketchView.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Stage/LiveStage.h"
#include "Stage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace nestedtextsin3d {

using View = livestagetest::SizedView<>;

long Inked(CBitBuffer& bits)
{
    long inked = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t c = bits.Row(y)[x];
            inked += (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
        }
    return inked;
}

// A 3D matrix turned about `axis` by `turn` radians, then moved `depth`
// pixels away from the eye.
Matrix3D Turned(int axis, float turn, float depth)
{
    Matrix3D m;
    if (turn != 0)
        m.preRotateAboutAxis(axis, turn);
    m.m[14] = depth * 20;
    return m;
}

// A new clip of the view's document; its first keyframe into `key`.
CDocumentPage* NewClip(View& view, CPicFrame*& key)
{
    CString name;
    CDocumentPage* symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
    CPicObj* top = symbol && symbol->GetContent() ? symbol->GetContent()->GetFirstChild() : nullptr;
    CPicLayer* layer = top ? top->GetCPicLayerPtr() : nullptr;
    key = layer ? layer->FindFrame(0) : nullptr;
    return key ? symbol : nullptr;
}

// "Kesto 150" as a classic static text at 30 pixels.
CPicText* ClassicText()
{
    auto* text = new CPicText;
    const std::u16string words = u"Kesto 150";
    text->InsertValidWideChars(words.c_str(), int(words.size()), text->glyphs[0].styleIndex);
    for (CTextStyle& style : text->styles)
        style.size = 600;
    text->frameRect = SRECT{0, 4000, 0, 900};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    return text;
}

// "Kesto 150" as a rich text container in the fixture font.
CPicVeldsparText* RichText()
{
    const SRECT area{0, 3000, 0, 800};
    return new CPicVeldsparText(
        &area, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>Kesto 150</p></TextFlow>"), false);
}

// Effects' example on a view with only a new layer "Placed" shown: it holds
// an outer clip's instance, moved, scaled and turned a little, which holds
// an instance of an inner clip holding a text (30, 20 px into the inner
// clip). The inner instance is drawn through an effect bitmap.
struct TextInAnEffectInAMovedClip {
    explicit TextInAnEffectInAMovedClip(bool rich)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        VersionsOf(inView.example.doc).SetASVersionCache(3);
        player = static_cast<CStagePlayer*>(inView.example.doc.GetStagePlayerManager().GetPlayer(true));
        if (!player)
            return;
        player->InitializeVeldspar(true);
        view.DeselectAll();
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame *placed = layer->FindFrame(0), *innerKey = nullptr, *outerKey = nullptr;
        CDocumentPage* inner = NewClip(view, innerKey);
        CDocumentPage* outerClip = NewClip(view, outerKey);
        if (!placed || !inner || !outerClip)
            return;
        text = rich ? static_cast<CPicObj*>(RichText()) : static_cast<CPicObj*>(ClassicText());
        innerKey->AddChild(text, CPicObj::kLast);
        MATRIX at = picshapetest::Translation(600, 400);
        text->SetMatrix(&at);
        instance = new CPicSymbol(false);
        outerKey->AddChild(instance, CPicObj::kLast);
        instance->Attach(inner);
        MATRIX within{fixed1 * 5 / 4, 0, 0, fixed1 * 5 / 4, -20 * 20, 30 * 20};
        instance->SetMatrix(&within);
        outer = new CPicSymbol(false);
        placed->AddChild(outer, CPicObj::kLast);
        outer->Attach(outerClip);
        const double turn = 0.2, scale = 0.8;
        const auto fixed = [](double v) { return static_cast<SFIXED>(std::lround(v * 65536.0)); };
        MATRIX around{fixed(std::cos(turn) * scale), fixed(std::sin(turn) * scale), fixed(-std::sin(turn) * scale),
                      fixed(std::cos(turn) * scale), 90 * 20, 40 * 20};
        outer->SetMatrix(&around);
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        ready = true;
    }
    void Blur(bool blurred)
    {
        if (blurred) {
            OwnedGraphicEffectList blur(new CObList(10));
            blur->AddTail(NewGraphicEffect(kBlurEffectID));
            instance->ChangeGraphicEffectsList(blur.get(), 0, 0, -1, -1);
        } else {
            instance->SetCacheAsBitmap(true);
        }
    }
    livestagetest::ExampleOnView<View> inView{"Effects"};
    CStagePlayer* player = nullptr;
    CPicObj* text = nullptr;
    CPicSymbol* instance = nullptr;
    CPicSymbol* outer = nullptr;
    bool ready = false;
};

// The view drawn by the stage and by the renderer at `zoom`: how many
// pixels each inks with nothing the other inks within a pixel, and how
// many the stage inks.
struct Apart {
    long inked, stageApart, drawnApart;
};

Apart DrawnApart(View& view, SFIXED zoom)
{
    view.Zoom(zoom, nullptr);
    CBitBuffer staged, drawn;
    livestagetest::DrawBothWaysInto(view, staged, drawn);
    return Apart{Inked(staged), livestagetest::InkedApart(staged, drawn), livestagetest::InkedApart(drawn, staged)};
}

// A classic text (flat) and a rich text placed in 3D (turned about y, about
// x, facing the eye, or turned near the eye) inside a clip drawn through an effect bitmap (cached
// as a bitmap, or blurred), whose instance is held in a moved, scaled and
// turned clip: the bitmap holds the whole text where the stage draws it, at
// 100 and 200 %.
TEST(NestedTextsIn3D, ATextInAClipDrawnThroughAnEffectBitmapInsideAMovedClipIsDrawnWhereTheStageDrawsIt)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        bool rich;
        bool threeD;
        Matrix3D placed;
    } texts[] = {{"a classic text", false, false, Matrix3D{}},
                 {"a rich text turned about y", true, true, Turned(1, 0.7f, 40)},
                 {"a rich text turned about x", true, true, Turned(0, -0.8f, 30)},
                 {"a rich text facing the eye", true, true, Turned(1, 0, 60)},
                 {"a rich text near the eye", true, true, Turned(1, 0.3f, -150)}};
    int compared = 0;
    for (const auto& t : texts)
        for (const bool blurred : {false, true}) {
            SCOPED_TRACE(t.what);
            SCOPED_TRACE(blurred ? "blurred" : "cached as a bitmap");
            TextInAnEffectInAMovedClip scene(t.rich);
            ASSERT_TRUE(scene.ready);
            scene.Blur(blurred);
            if (t.threeD) {
                scene.text->SetMatrix3D(t.placed, false);
                scene.text->Invalidate(CPicObj::kInvalidateSelf);
                ASSERT_TRUE(scene.text->HasMatrix3D());
            }
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(zoom);
                const Apart a = DrawnApart(scene.inView.view, zoom);
                std::printf("%-28s %-8s %3d %%: %ld inked on the stage; %ld and %ld apart\n", t.what,
                            blurred ? "blurred" : "cached", zoom * 100 / 3277, a.inked, a.stageApart, a.drawnApart);
                EXPECT_GT(a.inked, 200) << "the stage draws the text";
                EXPECT_EQ(a.stageApart, 0) << "the renderer draws each pixel the stage draws";
                EXPECT_EQ(a.drawnApart, 0) << "and nothing else";
                ++compared;
            }
        }
    EXPECT_EQ(compared, 5 * 2 * 2);
}

} // namespace nestedtextsin3d
