// Rich text in the whole main window, offscreen: the committed folder
// document with two linked rich text containers opens as two classic texts
// with one message, the stage shows them ("Hello" in red), and the text
// tool edits one of them as one step that Undo takes back; containers of a
// new drawing show the font's ligatures and figures the runs ask for; a
// container turned in depth is edited flat, where presses place the caret.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "shell/tests/ShellTestSupport.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

std::string TextOf(CPicObj* object)
{
    CPicText* text = object && object->IsPicText() ? static_cast<CPicText*>(object) : nullptr;
    if (!text)
        return "?";
    std::string out;
    for (int i = 0; i + 1 < text->nGlyphs; ++i)
        out += static_cast<char>(text->glyphs[size_t(i)].ch);
    return out;
}

// The viewport's pixels inside a page rectangle (twips) that `wanted` takes.
template <class F>
int CountPixels(AppWindowHarness& h, const SRECT& twips, F&& wanted, QImage* image = nullptr)
{
    SketchViewPanel* stage = h.ActiveStage();
    const QImage grab = stage->GetScrollView()->viewport()->grab().toImage();
    if (image)
        *image = grab;
    const QPoint a = AppWindowHarness::ViewportPoint(*stage, SPOINT{twips.xmin, twips.ymin}) * grab.devicePixelRatio();
    const QPoint b = AppWindowHarness::ViewportPoint(*stage, SPOINT{twips.xmax, twips.ymax}) * grab.devicePixelRatio();
    int n = 0;
    for (int y = a.y(); y < b.y(); ++y)
        for (int x = a.x(); x < b.x(); ++x)
            n += grab.rect().contains(x, y) && wanted(QColor(grab.pixel(x, y)));
    return n;
}

TEST(RichTextWindow, LinkedRichTextOpensAsClassicTextsThatShowAndEdit)
{
    const fs::path folder = kestotest::ScratchFolder("window-richtext");
    const fs::path fixture = fs::path(KESTO_EXAMPLES_DIR).parent_path() / "shell" / "tests" / "fixtures" / "RichText";
    fs::copy(fixture, folder / "RichText", fs::copy_options::recursive);
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "RichText" / "RichText.xks"));
    ASSERT_TRUE(h.ActiveStage());
    CSketchView* view = h.ActiveStage()->GetSketchView();
    ASSERT_TRUE(view);
    int converted = 0;
    for (const std::u16string& text : alerts.texts)
        converted += text.find(u"The text has been converted to classic text.") != std::u16string::npos;
    EXPECT_EQ(converted, 1);

    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_TRUE(key);
    std::vector<CPicText*> texts;
    for (CPicObj* child = key->GetFirstChild(); child; child = child->GetNext()) {
        EXPECT_FALSE(child->IsPicVeldsparText());
        if (child->IsPicText())
            texts.push_back(static_cast<CPicText*>(child));
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(TextOf(texts[0]), "Hello");
    EXPECT_EQ(TextOf(texts[1]), "World");

    // Shown on the stage: "Hello" in red, "World" in black.
    ASSERT_TRUE(h.Choose({"View", "Magnification", "Show All"}));
    h.Settle();
    CPicBounds hello, world;
    texts[0]->GetBounds(&hello);
    texts[1]->GetBounds(&world);
    QImage shot;
    const int red = CountPixels(
        h, hello.m_rect, [](const QColor& c) { return c.red() > 160 && c.green() < 100 && c.blue() < 100; }, &shot);
    shot.save(QString::fromStdString((folder / "richtext.png").string()));
    EXPECT_GT(red, 20) << (folder / "richtext.png").string();
    EXPECT_GT(CountPixels(h, world.m_rect, [](const QColor& c) { return qGray(c.rgb()) < 96; }), 20);

    // The text tool types into "World" as one step.
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_T);
    h.ClickStage(SPOINT{world.m_rect.xmin + 300, (world.m_rect.ymin + world.m_rect.ymax) / 2});
    h.Key(Qt::Key_End);
    h.Type("!");
    h.Key(Qt::Key_Escape);
    h.Key(Qt::Key_V);
    EXPECT_EQ(TextOf(texts[1]), "World!");
    h.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TextOf(texts[1]), "World");
}

TEST(RichTextWindow, TheStageViewShowsTheFontsLigaturesAndTheFiguresARunAsksFor)
{
    const fs::path folder = kestotest::ScratchFolder("window-richtext-forms");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_TRUE(key);
    h.Settle();
    SRECT visible;
    view->ViewRect(&visible, false);
    ASSERT_GE(visible.xmax - visible.xmin, 6000);
    // "office 1208" at 40 points: as the font draws it unasked (old-style
    // figures, the common ligatures), and with lining figures and no
    // ligatures.
    const char16_t* spans[] = {u"<span>", u"<span leafCode8=\"1\" leafCode13=\"0\">"};
    std::vector<CPicVeldsparText*> containers;
    for (int k = 0; k < 2; ++k) {
        const SRECT frame{0, 5200, 0, 1200};
        auto* text = new CPicVeldsparText(
            &frame,
            CString(u"<TextFlow fontFamily=\"EB Garamond 12\" fontSize=\"40\"><p>" + std::u16string(spans[k]) +
                    u"office 1208</span></p></TextFlow>"),
            false);
        key->AddChild(text, CPicObj::kLast);
        MATRIX at{fixed1, 0, 0, fixed1, visible.xmin + 400, visible.ymin + 1600 + 1600 * k};
        text->SetMatrix(&at);
        containers.push_back(text);
    }
    view->GetDocument()->FreeTransactions(0);
    view->InvalidateDocRect(nullptr, false, true);
    h.Settle();
    CPicText* plain = containers[0]->StageText();
    CPicText* lining = containers[1]->StageText();
    ASSERT_TRUE(plain && lining);
    ASSERT_EQ(lining->GetLength(), 12);
    if (lining->glyphs[7].glyph == 0)
        GTEST_SKIP() << "no font with lining and old-style figures installed";
    EXPECT_NE(plain->glyphs[1].glyph, 0u);   // the "ffi" ligature
    EXPECT_EQ(lining->glyphs[1].glyph, 0u);
    // The band between the small letters' height and the capitals' over
    // the figures "120": ink of lining figures only.
    auto band = [&](int k) {
        CPicText* text = containers[size_t(k)]->StageText();
        MATRIX at;
        containers[size_t(k)]->GetMatrix(&at);
        const int32_t baseline = at.ty + 40 + text->lines[0].y;
        const int32_t left = at.tx + 40 + text->FindXFromPos(7), right = at.tx + 40 + text->FindXFromPos(10);
        return CountPixels(h, SRECT{left, right, baseline - 480, baseline - 360},
                           [](const QColor& c) { return qGray(c.rgb()) < 128; });
    };
    QImage shot;
    CountPixels(h, visible, [](const QColor&) { return false; }, &shot);
    shot.save(QString::fromStdString((folder / "richtext-forms.png").string()));
    EXPECT_GT(band(1), 4 * band(0) + 10) << (folder / "richtext-forms.png").string();
}

// A container turned 60 degrees about x round its centre is shown
// foreshortened on the stage. Edited, it is shown flat at its own matrix
// (its placement in depth set aside), and a press on its first line,
// which the turned container does not cover, places the caret there
// rather than ending the edit; ended, the stage shows it turned again.
TEST(RichTextWindow, ATurnedContainerIsEditedFlatWherePressesPlaceTheCaret)
{
    const fs::path folder = kestotest::ScratchFolder("window-richtext-turned");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_TRUE(key);
    h.Settle();
    SRECT visible;
    view->ViewRect(&visible, false);
    const SRECT box{0, 4400, 0, 2400};
    auto* text = new CPicVeldsparText(
        &box,
        CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"24\" color=\"#000000\"><p>Hello depth</p>"
                u"</TextFlow>"),
        false);
    key->AddChild(text, CPicObj::kLast);
    // On the page, clear of the pasteboard around it.
    MATRIX at{fixed1, 0, 0, fixed1, std::max(visible.xmin, 0) + 200, std::max(visible.ymin, 0) + 400};
    ASSERT_LE(at.tx + 4600, visible.xmax);
    ASSERT_LE(at.ty + 2600, visible.ymax);
    text->SetMatrix(&at);
    const float cx = static_cast<float>(at.tx + 2200), cy = static_cast<float>(at.ty + 1200);
    Matrix3D turned;
    turned.move(-cx, -cy, 0);
    turned.rotateAxis(0, -60 * 3.14159265f / 180);
    turned.move(cx, cy, 0);
    text->SetMatrix3D(turned, false);
    ASSERT_TRUE(text->HasMatrix3D());
    view->GetDocument()->FreeTransactions(0);
    view->InvalidateDocRect(nullptr, false, true);
    h.Settle();
    ASSERT_TRUE(text->StageText());
    // Foreshortened: the projected box keeps well clear of the first line.
    CPicBounds projected;
    text->GetBounds(&projected);
    const int32_t lineTop = at.ty + 40, lineBottom = at.ty + 40 + 560;
    ASSERT_GT(projected.m_rect.ymin, lineBottom) << projected.m_rect.ymin;
    auto dark = [](const QColor& c) { return qGray(c.rgb()) < 96; };
    const SRECT firstLine{at.tx, at.tx + 4400, lineTop, lineBottom};
    QImage shot;
    EXPECT_EQ(CountPixels(h, firstLine, dark, &shot), 0);
    shot.save(QString::fromStdString((folder / "turned.png").string()));

    // The text tool enters the container on a stroke of its turned text,
    // where the stage shows it (the stage hits a turned container on its
    // ink): a point the stage hits, with its neighbours a pixel around.
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_T);
    IStagePlayer* player = view->GetStagePlayer(false);
    ASSERT_TRUE(player);
    auto hit = [&](SCOORD x, SCOORD y) { return player->HitTestObject(text, SPOINT{x, y}); };
    SPOINT stroke{INT32_MIN, INT32_MIN};
    for (SCOORD y = projected.m_rect.ymin; y < projected.m_rect.ymax && stroke.x == INT32_MIN; y += 10)
        for (SCOORD x = projected.m_rect.xmin; x < projected.m_rect.xmax && stroke.x == INT32_MIN; x += 10)
            if (hit(x, y) && hit(x - 20, y) && hit(x + 20, y) && hit(x, y - 20) && hit(x, y + 20))
                stroke = SPOINT{x, y};
    ASSERT_NE(stroke.x, INT32_MIN) << "no stroke of the turned text";
    h.ClickStage(stroke);
    ASSERT_EQ(view->ActiveText(), text);
    // Shown flat: the first line's characters where its own matrix puts them.
    EXPECT_GT(CountPixels(h, firstLine, dark, &shot), 40);
    shot.save(QString::fromStdString((folder / "turned-edited.png").string()));

    // Presses on the first line, far from the turned container, and one on
    // the box below its last line: each keeps the edit and puts the caret
    // before the character there (the end past the last line).
    CPicText* laid = text->StageText();
    struct Press
    {
        int index;
        bool belowTheText;
    };
    for (const Press& p : {Press{5, false}, Press{1, false}, Press{11, true}}) {
        SCOPED_TRACE(p.index);
        const SCOORD x = at.tx + 40 + laid->FindXFromPos(p.index);
        const SCOORD y = p.belowTheText ? at.ty + 2200 : (lineTop + lineBottom) / 2;
        h.ClickStage(SPOINT{x, y});
        ASSERT_EQ(view->ActiveText(), text);
        EXPECT_EQ(VeldsparDozade::getStartSelection(text), p.index);
        EXPECT_EQ(VeldsparDozade::getEndSelection(text), p.index);
    }
    // Typed at the caret, then ended: turned again on the stage.
    h.ClickStage(SPOINT{at.tx + 40 + laid->FindXFromPos(5), (lineTop + lineBottom) / 2});
    h.Type("!");
    const std::u16string typed = VeldsparDozade::getTextInFlow(text, false, false).Str();
    EXPECT_EQ(typed.substr(0, 12), u"Hello! depth") << CString(typed).ToUtf8();
    h.Key(Qt::Key_Escape);
    EXPECT_EQ(view->ActiveText(), nullptr);
    EXPECT_TRUE(text->HasMatrix3D());
    h.Settle();
    EXPECT_EQ(CountPixels(h, firstLine, dark, &shot), 0);
    shot.save(QString::fromStdString((folder / "turned-after.png").string()));
}

// A click on the Timeline's child control of that id, at its middle, as the
// panel receives it; false when the control is missing or disabled.
bool PressTimelineControl(AppWindowHarness& h, const char* id)
{
    tarvel::TarvelTimelinePanel* timeline = h.Timeline();
    nubraui::controls::UI_View* button = timeline ? timeline->FindChild(id) : nullptr;
    if (!button || !button->IsEnabled() || !button->IsVisible())
        return false;
    const nubraui::ui::RectF r = button->GetRootFrame();
    const tarvel::TPoint at{r.x + r.width / 2, r.y + r.height / 2};
    using nubraui::ui::MouseEvent;
    timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
    timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
    h.Settle();
    return true;
}

// Rich text being edited stops being edited when the onion skin mode
// changes (on, and off again) and when an onion marker is pressed to be
// dragged in the Timeline.
TEST(RichTextWindow, TheOnionModeAndItsMarkersEndTheEditingOfRichText)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_TRUE(key);
    ASSERT_TRUE(h.Timeline());
    h.Settle();
    SRECT visible;
    view->ViewRect(&visible, false);
    const SRECT box{0, 4400, 0, 1200};
    auto* text = new CPicVeldsparText(
        &box,
        CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"24\" color=\"#000000\"><p>Hello onion</p>"
                u"</TextFlow>"),
        false);
    key->AddChild(text, CPicObj::kLast);
    MATRIX at{fixed1, 0, 0, fixed1, std::max(visible.xmin, 0) + 400, std::max(visible.ymin, 0) + 400};
    text->SetMatrix(&at);
    view->GetDocument()->FreeTransactions(0);
    view->InvalidateDocRect(nullptr, false, true);
    h.Settle();
    ASSERT_TRUE(text->StageText());
    ASSERT_TRUE(view->GetStagePlayer(false));
    // The text tool enters the container on its first line.
    const SPOINT onText{at.tx + 600, at.ty + 300};
    auto edit = [&] {
        h.ClickStage(SPOINT{200, 200});
        h.Key(Qt::Key_T);
        h.ClickStage(onText);
        return view->ActiveText() == text;
    };

    ASSERT_TRUE(edit());
    int start = -1, end = -1;
    EXPECT_EQ(view->GetStagePlayer(false)->GetActiveVeldsparTextSelection(view, start, end), text);
    EXPECT_GE(start, 0);
    EXPECT_EQ(start, end) << "a caret";
    ASSERT_TRUE(PressTimelineControl(h, "TimelineOnionSkin"));
    EXPECT_NE(view->GetOnionMode(), 0);
    EXPECT_EQ(view->ActiveText(), nullptr) << "the mode ended the editing";

    // The start marker dragged one frame on.
    ASSERT_TRUE(edit());
    tarvel::TarvelTrackControl* track = h.Timeline()->GetTrackControl();
    ASSERT_TRUE(track);
    tarvel::TRect first, last;
    track->F4_CalcOnionRects(&first, &last);
    const tarvel::TPoint grab{first.x + first.width / 2, first.y + first.height / 2};
    tarvel::TCHitTestInfo hit;
    track->HitTest(grab, &hit);
    ASSERT_EQ(hit.hitPart, tarvel::TCHitTestInfo::kOnionStart);
    using nubraui::ui::MouseEvent;
    h.Timeline()->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 1, 1, grab, 0));
    EXPECT_EQ(view->ActiveText(), nullptr) << "the marker's press ended the editing";
    h.Timeline()->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 1, 1, {grab.x + track->mFrameWidth, grab.y}, 0));
    h.Timeline()->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, {grab.x + track->mFrameWidth, grab.y}, 0));
    h.Settle();
    EXPECT_EQ(view->ActiveText(), nullptr);

    // The mode turned off again ends it too.
    ASSERT_TRUE(edit());
    ASSERT_TRUE(PressTimelineControl(h, "TimelineOnionSkin"));
    EXPECT_EQ(view->GetOnionMode(), 0);
    EXPECT_EQ(view->ActiveText(), nullptr);
    h.Key(Qt::Key_Escape);
}

} // namespace
