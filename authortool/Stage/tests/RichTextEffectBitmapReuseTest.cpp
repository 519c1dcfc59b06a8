// A rich text container's effect bitmap kept between the renderer's draws:
// made once while nothing it shows changes, made again after an edit, a
// new filter or a move, and drawn as the bitmap made afresh at each draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "StageView/StageView.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/NewClipTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/StartedPlayerTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace richtexteffectbitmapreuse {

using View = livestagetest::SizedView<>;

MATRIX Placed(double x, double y)
{
    return MATRIX{65536, 0, 0, 65536, static_cast<SCOORD>(std::lround(x * 20)),
                  static_cast<SCOORD>(std::lround(y * 20))};
}

// A blur, or a drop shadow 6 px right and down; blurred 6 px.
void Filter(CPicVeldsparText* text, bool shadow)
{
    auto* filters = new CObList;
    auto* effect = static_cast<CDropShadowEffect*>(NewGraphicEffect(shadow ? kDropShadowEffectID : kBlurEffectID));
    effect->SetBlurX(6);
    effect->SetBlurY(6);
    if (shadow) {
        effect->SetDistance(8);
        effect->SetAngle(0.785398f);
    }
    filters->AddTail(effect);
    OwnedGraphicEffectList list(filters);
    text->ChangeGraphicEffectsList(list.get(), 0, 0, -1, -1);
    text->Invalidate(CPicObj::kInvalidateSelf);
}

long Differing(CBitBuffer& a, CBitBuffer& b)
{
    long apart = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            apart += a.Row(y)[x] != b.Row(y)[x];
    return apart;
}

// Effects' example on a view showing only a new layer "Placed" holding a
// blurred rich text container, "Kesto 150" at 28 px in the fixture font,
// at (150, 120) px, flat or placed in 3D by `m`; or, `inClip`, at the
// origin of a new clip whose instance stands there.
struct Scene {
    explicit Scene(const Matrix3D* m, bool inClip = false)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        auto* player = startedplayertest::StartedPlayer(inView.example.doc);
        if (!player)
            return;
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame* placed = layer->FindFrame(0);
        if (!placed)
            return;
        const SRECT area{0, 4000, 0, 1000};
        text = new CPicVeldsparText(
            &area, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"28\"><p>Kesto 150</p></TextFlow>"), false);
        MATRIX at = Placed(150, 120);
        if (inClip) {
            CPicFrame* clipKey = nullptr;
            CDocumentPage* clip = newcliptest::NewClip(view, clipKey);
            if (!clip)
                return;
            clipKey->AddChild(text, CPicObj::kLast);
            instance = new CPicSymbol(false);
            placed->AddChild(instance, CPicObj::kLast);
            instance->Attach(clip);
            instance->SetMatrix(&at);
            at = Placed(0, 0);
        } else {
            placed->AddChild(text, CPicObj::kLast);
        }
        text->SetMatrix(&at);
        if (m) {
            Matrix3D moved = *m;
            moved.m[12] = 150 * 20, moved.m[13] = 120 * 20;
            MATRIX none = Placed(0, 0);
            text->SetMatrix(&none);
            text->SetMatrix3D(moved, false);
        }
        Filter(text, false);
        this->layer = layer;
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        ready = true;
    }
    // The renderer's drawing of the view into `drawn`.
    void Draw(CBitBuffer& drawn)
    {
        CBitBuffer staged;
        livestagetest::DrawBothWaysInto(inView.view, staged, drawn);
    }
    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicVeldsparText* text = nullptr;
    CPicLayer* layer = nullptr;
    CPicSymbol* instance = nullptr;
    bool ready = false;
};

Matrix3D Turned(int axis, float turn, float depth)
{
    Matrix3D m;
    if (turn != 0)
        m.preRotateAboutAxis(axis, turn);
    m.m[14] = depth * 20;
    return m;
}

// Flat, turned about y and facing the eye further away, at 100 and 200 %:
// drawn again unchanged, the container's effect bitmap is not made again,
// and it is drawn as the one made at each draw with the reuse off.
TEST(RichTextEffectBitmapReuse, AnUnchangedFilteredRichTextIsDrawnAgainFromItsKeptBitmapAsFromAFreshOne)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const Matrix3D turned = Turned(1, 0.6f, 40), facing = Turned(1, 0, 80);
    const struct {
        const char* what;
        const Matrix3D* m;
    } rows[] = {{"flat", nullptr}, {"turned about y", &turned}, {"facing the eye, further", &facing}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Scene kept(row.m), fresh(row.m);
        ASSERT_TRUE(kept.ready && fresh.ready);
        fresh.text->SetReusesEffectBitmap(false);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            kept.inView.view.Zoom(zoom, nullptr);
            fresh.inView.view.Zoom(zoom, nullptr);
            CBitBuffer first, again, anew;
            kept.Draw(first);
            const int made = kept.text->EffectBitmapsMade();
            kept.Draw(again);
            fresh.Draw(anew);
            const int freshMade = fresh.text->EffectBitmapsMade();
            fresh.Draw(anew);
            std::printf("%-24s %3d %%: made %d, again %d (fresh %d, again %d); %ld px apart from fresh\n", row.what,
                        zoom * 100 / 3277, made, kept.text->EffectBitmapsMade(), freshMade,
                        fresh.text->EffectBitmapsMade(), Differing(again, anew));
            EXPECT_GT(made, 0) << "the renderer draws its filter through its effect bitmap";
            EXPECT_EQ(kept.text->EffectBitmapsMade(), made) << "drawn again unchanged, the bitmap is kept";
            EXPECT_GT(fresh.text->EffectBitmapsMade(), freshMade) << "with the reuse off it is made at each draw";
            EXPECT_EQ(Differing(first, again), 0) << "the kept bitmap draws as the first";
            EXPECT_EQ(Differing(again, anew), 0) << "and as the one made afresh";
        }
    }
}

// An edit of the text, a new filter and a move each make the bitmap again,
// and the renderer then draws what the reuse off draws.
TEST(RichTextEffectBitmapReuse, AnEditANewFilterOrAMoveOfTheRichTextMakesItsBitmapAgain)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        void (*change)(CPicVeldsparText*);
    } changes[] = {{"the text edited", [](CPicVeldsparText* t) { t->SetText(CString(u"Kesto 15 edited")); }},
                   {"a drop shadow instead of the blur", [](CPicVeldsparText* t) { Filter(t, true); }},
                   {"moved 13 px right", [](CPicVeldsparText* t) {
                        MATRIX at = Placed(163, 120);
                        t->SetMatrix(&at);
                        t->Invalidate(CPicObj::kInvalidateSelf);
                    }}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        Scene kept(nullptr), fresh(nullptr);
        ASSERT_TRUE(kept.ready && fresh.ready);
        fresh.text->SetReusesEffectBitmap(false);
        CBitBuffer before, after, anew;
        kept.Draw(before);
        fresh.Draw(anew);
        const int made = kept.text->EffectBitmapsMade();
        change.change(kept.text);
        change.change(fresh.text);
        kept.Draw(after);
        fresh.Draw(anew);
        std::printf("%-34s: made %d, then %d; %ld px changed, %ld apart from fresh\n", change.what, made,
                    kept.text->EffectBitmapsMade(), Differing(before, after), Differing(after, anew));
        EXPECT_GT(kept.text->EffectBitmapsMade(), made) << "the bitmap is made again";
        EXPECT_GT(Differing(before, after), 100) << "the renderer shows the change";
        EXPECT_EQ(Differing(after, anew), 0) << "as the bitmap made afresh shows it";
    }
}

// What the container is drawn with changed in steps: the colour
// transform of the clip holding it, the view in outlines and back, its
// layer in outline view and back. Each step changes the drawing, and the
// renderer then draws what the reuse off draws.
TEST(RichTextEffectBitmapReuse, AColourTransformOrOutlinesDrawTheRichTextAsTheBitmapMadeAfresh)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    using Change = void (*)(Scene&);
    struct Step {
        Change change;
        bool shows;   // whether the drawing changes
    };
    const Step tinted{[](Scene& s) {
                          // Half its alpha, red pushed up.
                          ColorTransform t{0, 128, 0, 256, 160, 256, 0, 256, 0};
                          t.CalcFlags();
                          s.instance->SetColorTransform(&t, true, 0);
                      },
                      true};
    const Step untinted{[](Scene& s) {
                            ColorTransform t{0, 256, 0, 256, 0, 256, 0, 256, 0};
                            t.CalcFlags();
                            s.instance->SetColorTransform(&t, true, 0);
                        },
                        true};
    const Step outlines{[](Scene& s) { s.inView.view.SetDrawMode(CStageView::kDrawOutlines); }, true};
    const Step filled{[](Scene& s) { s.inView.view.SetDrawMode(CStageView::kDrawAntiAliasText); }, true};
    const Step layerOutlined{[](Scene& s) { s.layer->SetOutlineViewMode(true); }, true};
    const Step layerFilled{[](Scene& s) { s.layer->SetOutlineViewMode(false); }, true};
    const struct {
        const char* what;
        std::vector<Step> steps;
    } rows[] = {{"the clip tinted, then not", {tinted, untinted}},
                {"the clip tinted, the view in outlines and back", {tinted, outlines, filled}},
                {"its layer in outline view, then back", {layerOutlined, layerFilled}},
                {"tinted, its layer in outlines and back", {tinted, layerOutlined, layerFilled}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Scene kept(nullptr, true), fresh(nullptr, true);
        ASSERT_TRUE(kept.ready && fresh.ready);
        fresh.text->SetReusesEffectBitmap(false);
        CBitBuffer after, anew, freshBefore;
        kept.Draw(after);
        fresh.Draw(freshBefore);
        EXPECT_GT(kept.text->EffectBitmapsMade(), 0) << "its filter is drawn through its effect bitmap";
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            SCOPED_TRACE(i);
            row.steps[i].change(kept);
            row.steps[i].change(fresh);
            kept.Draw(after);
            fresh.Draw(anew);
            std::printf("%-48s step %zu: made %d; %ld px changed, %ld apart from fresh\n", row.what, i,
                        kept.text->EffectBitmapsMade(), Differing(freshBefore, anew), Differing(after, anew));
            if (row.steps[i].shows) {
                EXPECT_GT(Differing(freshBefore, anew), 100) << "the step changes the drawing";
            }
            EXPECT_EQ(Differing(after, anew), 0) << "drawn as the bitmap made afresh draws it";
            fresh.Draw(freshBefore);
        }
    }
}

// The renderer draws a filtered container's effect bitmap on the device's
// pixels; what it draws after the container is drawn through the view's
// matrices again. A second container below the blurred one, plain or
// blurred itself, is drawn as when the first has no filter, and its effect
// bitmap is the size of the first one's.
TEST(RichTextEffectBitmapReuse, WhatIsDrawnAfterAFilteredRichTextIsDrawnThroughTheView)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        bool filtered;
    } rows[] = {{"a plain container below", false}, {"a blurred container below", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Scene blurred(nullptr), plain(nullptr);
        ASSERT_TRUE(blurred.ready && plain.ready);
        OwnedGraphicEffectList none(new CObList);
        plain.text->ChangeGraphicEffectsList(none.get(), 0, 0, -1, -1);
        plain.text->Invalidate(CPicObj::kInvalidateSelf);
        CPicVeldsparText* below[2] = {};
        Scene* scenes[2] = {&blurred, &plain};
        for (int i = 0; i < 2; ++i) {
            const SRECT area{0, 4000, 0, 1000};
            below[i] = new CPicVeldsparText(
                &area, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"28\"><p>Kesto 150</p></TextFlow>"),
                false);
            scenes[i]->text->GetParent()->AddChild(below[i], CPicObj::kLast);
            MATRIX at = Placed(150, 300);
            below[i]->SetMatrix(&at);
            if (row.filtered)
                Filter(below[i], false);
        }
        CBitBuffer first, second;
        blurred.Draw(first);
        plain.Draw(second);
        ASSERT_EQ(first.height(), second.height());
        long apart = 0, shown = 0;
        for (int32_t y = 250; y < first.height(); ++y)
            for (int32_t x = 0; x < first.width(); ++x) {
                apart += first.Row(y)[x] != second.Row(y)[x];
                shown += second.Row(y)[x] != second.Row(first.height() - 1)[first.width() - 1];
            }
        std::printf("%-28s: %ld px of %ld shown apart below the blurred one\n", row.what, apart, shown);
        EXPECT_GT(shown, 100) << "the container below shows";
        EXPECT_EQ(apart, 0) << "drawn as when the one above has no filter";
        if (row.filtered) {
            ASSERT_NE(blurred.text->GetEffectBitmap(), nullptr);
            ASSERT_NE(below[0]->GetEffectBitmap(), nullptr);
            EXPECT_EQ(below[0]->GetEffectBitmap()->width, blurred.text->GetEffectBitmap()->width);
            EXPECT_EQ(below[0]->GetEffectBitmap()->height, blurred.text->GetEffectBitmap()->height);
        }
    }
}

} // namespace richtexteffectbitmapreuse
