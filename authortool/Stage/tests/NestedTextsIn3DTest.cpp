// Texts inside clips drawn through an effect bitmap, held in a moved clip,
// and script objects, texts and nested clips in masks: the renderer draws
// them where the live stage does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/MaskOverGreenTestSupport.h"
#include "Stage/tests/NewClipTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/StartedPlayerTestSupport.h"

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

using newcliptest::NewClip;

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
        player = startedplayertest::StartedPlayer(inView.example.doc);
        if (!player)
            return;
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

// Effects' example with only two new layers shown: "Masked", a large green
// rectangle, under the mask "Mask" (both locked, so the mask applies),
// whose keyframe is handed to what the mask holds.
struct MaskHolding {
    MaskHolding()
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        player = startedplayertest::StartedPlayer(inView.example.doc);
        if (!player)
            return;
        view.DeselectAll();
        CPicPage* page = view.PageObj();
        key = maskovergreentest::AddMaskOverGreen(page).key;
        if (!key)
            return;
        ready = true;
    }
    // `object` into the mask's keyframe at (x, y) twips.
    void Hold(CPicObj* object, SCOORD x, SCOORD y)
    {
        key->AddChild(object, CPicObj::kLast);
        MATRIX at = picshapetest::Translation(x, y);
        object->SetMatrix(&at);
    }
    livestagetest::ExampleOnView<View> inView{"Effects"};
    CStagePlayer* player = nullptr;
    CPicFrame* key = nullptr;
    bool ready = false;
};

// A script object (flat, facing the eye in 3D, turned about y), a classic
// text, and a rich text (flat, turned about y) in a mask on the page: the
// stage masks what is under it as the renderer does, at 100 and 200 % (the
// texts' glyphs let the masked rectangle show through; a script object's
// placeholder, drawn as lines, lets nothing through on either side).
TEST(NestedTextsIn3D, AScriptObjectOrATextInAMaskMasksOnTheStageAsInTheRenderer)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    enum Kind { kScriptObject, kClassicText, kRichText };
    const struct {
        const char* what;
        Kind kind;
        bool threeD;
        Matrix3D placed;
    } rows[] = {{"a script object", kScriptObject, false, Matrix3D{}},
                {"a script object facing the eye", kScriptObject, true, Turned(1, 0, 60)},
                {"a script object turned about y", kScriptObject, true, Turned(1, 0.5f, 30)},
                {"a classic text", kClassicText, false, Matrix3D{}},
                {"a rich text", kRichText, false, Matrix3D{}},
                {"a rich text turned about y", kRichText, true, Turned(1, 0.6f, 30)}};
    int compared = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MaskHolding scene;
        ASSERT_TRUE(scene.ready);
        CPicObj* object = nullptr;
        if (row.kind == kScriptObject) {
            const SRECT area{0, 2000, 0, 1200};
            object = new CPicASObj(&area, CString(u"{\"kind\":\"panel\"}"), false);
        } else {
            object = row.kind == kRichText ? static_cast<CPicObj*>(RichText()) : static_cast<CPicObj*>(ClassicText());
        }
        scene.Hold(object, 2000, 1600);
        if (row.threeD) {
            object->SetMatrix3D(row.placed, false);
            object->Invalidate(CPicObj::kInvalidateSelf);
            ASSERT_TRUE(object->HasMatrix3D());
        }
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            const Apart a = DrawnApart(scene.inView.view, zoom);
            std::printf("%-32s %3d %%: %ld inked on the stage; %ld and %ld apart\n", row.what, zoom * 100 / 3277,
                        a.inked, a.stageApart, a.drawnApart);
            if (row.kind == kScriptObject) {
                // Its placeholder is lines, no fill: it masks nothing.
                EXPECT_EQ(a.inked, 0) << "nothing shows through a script object's placeholder on the stage";
            } else {
                EXPECT_GT(a.inked, 200) << "the masked rectangle shows through the text on the stage";
            }
            EXPECT_EQ(a.stageApart, 0) << "the renderer masks each pixel the stage masks";
            EXPECT_EQ(a.drawnApart, 0) << "and nothing else";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 6 * 2);
}

// A mask holding a clip's instance whose clip holds a rectangle and an
// instance of a second clip holding another rectangle: the renderer lets
// the masked rectangle show through both rectangles, as through the same
// two rectangles held by the first clip itself, and as the stage does; the
// second clip flat, placed in 3D facing the eye, and turned about y, and
// flat with a stroke in the first clip (which masks nothing).
TEST(NestedTextsIn3D, ASecondClipNestedInAMaskingClipMasksInTheRendererAsOnTheStage)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        bool threeD;
        Matrix3D placed;
        bool stroked;  // the first clip holds a stroke too
    } rows[] = {{"flat", false, Matrix3D{}, false},
                {"facing the eye", true, Turned(1, 0, 40), false},
                {"turned about y", true, Turned(1, 0.5f, 20), false},
                {"flat, the first clip stroked", false, Matrix3D{}, true}};
    const SRECT first{0, 2400, 0, 1600}, second{0, 2000, 0, 1200};
    const SCOORD secondX = 3600, secondY = 400;
    int compared = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MaskHolding nested, alone;
        ASSERT_TRUE(nested.ready && alone.ready);
        MATRIX secondPlaced = picshapetest::Translation(secondX, secondY);
        for (MaskHolding* scene : {&nested, &alone}) {
            View& view = scene->inView.view;
            CPicFrame *outerKey = nullptr, *innerKey = nullptr;
            CDocumentPage* outerClip = NewClip(view, outerKey);
            ASSERT_TRUE(outerClip);
            picshapetest::AddFilledRect(outerKey, first, 0xffc06020u);
            if (row.stroked)
                picshapetest::AddStrokes(&outerKey->shape, 1, 0, 5000 << shapeUnitShift);
            if (scene == &nested) {
                CDocumentPage* innerClip = NewClip(view, innerKey);
                ASSERT_TRUE(innerClip);
                picshapetest::AddFilledRect(innerKey, second, 0xff2060c0u);
                auto* inner = new CPicSymbol(false);
                outerKey->AddChild(inner, CPicObj::kLast);
                inner->Attach(innerClip);
                inner->SetMatrix(&secondPlaced);
                if (row.threeD) {
                    inner->SetMatrix3D(row.placed, false);
                    inner->Invalidate(CPicObj::kInvalidateSelf);
                    // Inside a mask it lies by the flat part of its 3D
                    // placement.
                    Matrix3D adjusted;
                    inner->GetAdjustedMatrix3D(&adjusted, true);
                    secondPlaced = Flat3DMatrix(adjusted);
                }
            } else {
                // The same rectangle where the second clip places it.
                ASSERT_TRUE(secondPlaced.b == 0 && secondPlaced.c == 0) << "the flat part is a scale and a move";
                SRECT placed;
                MatrixTransformRect(&secondPlaced, &second, &placed);
                picshapetest::AddFilledRect(outerKey, placed, 0xff2060c0u);
            }
            auto* outer = new CPicSymbol(false);
            scene->Hold(outer, 2000, 1600);
            outer->Attach(outerClip);
        }
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            const Apart a = DrawnApart(nested.inView.view, zoom);
            CBitBuffer nestedDrawn, aloneDrawn, staged;
            nested.inView.view.Zoom(zoom, nullptr);
            livestagetest::DrawBothWaysInto(nested.inView.view, staged, nestedDrawn);
            alone.inView.view.Zoom(zoom, nullptr);
            livestagetest::DrawBothWaysInto(alone.inView.view, staged, aloneDrawn);
            const long inked = Inked(aloneDrawn);
            const long missing = livestagetest::InkedApart(aloneDrawn, nestedDrawn);
            const long extra = livestagetest::InkedApart(nestedDrawn, aloneDrawn);
            std::printf("%-16s %3d %%: %ld inked held alone; %ld and %ld apart; stage %ld and %ld apart\n", row.what,
                        zoom * 100 / 3277, inked, missing, extra, a.stageApart, a.drawnApart);
            EXPECT_GT(inked, 2000) << "both rectangles let the masked one show through";
            EXPECT_EQ(missing, 0) << "the nested clip masks in the renderer where the rectangle would";
            EXPECT_EQ(extra, 0) << "and nothing else";
            EXPECT_EQ(a.stageApart, 0) << "the renderer masks each pixel the stage masks";
            EXPECT_EQ(a.drawnApart, 0) << "and nothing else";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 4 * 2);
}

} // namespace nestedtextsin3d
