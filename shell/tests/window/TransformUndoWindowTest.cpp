// A free transform handle drag on the live stage, offscreen, through the
// toolkit's mouse events: a drawing, a group, a classic text and a rich
// text scaled by a corner handle, turned from just outside a corner,
// skewed along an edge either way and moved with the arrow, then Undo and
// Redo. After each step the document holds what it held
// before the drag or after it (the objects' matrices, the drawings' edges),
// and the stage shows what it showed then, as the renderer draws it.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StagePlayer.h"
#include "LiveStage/LiveStage.h"
#include "shell/tests/ShellTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace transformundo {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

struct ViewsOnStage {
    ViewsOnStage() : was(CStagePlayer::ViewsOnStage()) { CStagePlayer::SetViewsOnStage(true); }
    ~ViewsOnStage() { CStagePlayer::SetViewsOnStage(was); }
    bool was;
};

QImage Grab(SketchViewPanel& stage)
{
    return stage.GetScrollView()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The pixels two pictures differ in by more than 2 in a channel (all of
// them when the sizes differ).
long Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return static_cast<long>(a.width()) * a.height() + 1;
    long off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            off += std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                   std::abs(qBlue(p) - qBlue(q)) > 2;
        }
    return off;
}

// A shape's edges in twips, with their fills and lines and without the
// selection, one a line.
void EdgesOf(CPicShape& s, const MATRIX& placed, std::vector<std::string>& edges)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s.shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE& c = e->curve;
        const auto twips = [&](const SPOINT& p) {
            SPOINT at{p.x >> shapeUnitShift, p.y >> shapeUnitShift};
            MatrixTransformPoint(&placed, &at, &at);
            return std::to_string(at.x) + "," + std::to_string(at.y);
        };
        edges.push_back("edge " + twips(c.anchor1) + " " + twips(c.control) + " " + twips(c.anchor2) + " fills " +
                        std::to_string(e->half[0].fill & ~styleSelectBit) + "/" +
                        std::to_string(e->half[1].fill & ~styleSelectBit) + " line " +
                        std::to_string(e->line & ~styleSelectBit));
    }
}

// A level of the document: its drawing's edges (a selection lifted off it
// with them, where it is placed), sorted, then each object with its
// matrix and bounds (a group with its own level).
void Describe(CPicShape& shape, std::ostringstream& out, int depth)
{
    const std::string indent(size_t(depth) * 2, ' ');
    std::vector<std::string> edges;
    MATRIX identity;
    MatrixIdentity(&identity);
    EdgesOf(shape, identity, edges);
    for (CPicObj* o = shape.GetFirstChild(); o; o = o->GetNext())
        if (o->IsFloater() && o->GetCPicShapePtr()) {
            MATRIX placed;
            o->GetMatrix(&placed);
            EdgesOf(*o->GetCPicShapePtr(), placed, edges);
        }
    std::sort(edges.begin(), edges.end());
    for (const std::string& e : edges)
        out << indent << e << "\n";
    for (CPicObj* o = shape.GetFirstChild(); o; o = o->GetNext()) {
        if (o->IsFloater() && o->GetCPicShapePtr())
            continue;
        MATRIX m;
        o->GetMatrix(&m);
        CPicBounds b;
        o->GetBounds(&b, true);
        out << indent
            << (o->IsPicVeldsparText() ? "rich text"
                : o->IsPicText()       ? "text"
                : o->GetCPicShapePtr() ? "group"
                                       : "object")
            << " matrix " << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.tx << " " << m.ty
            << " bounds " << b.m_rect.xmin << "," << b.m_rect.ymin << "-" << b.m_rect.xmax << "," << b.m_rect.ymax
            << "\n";
        if (o->IsPicText() && !o->IsPicVeldsparText()) {
            const CPicText& text = *static_cast<CPicText*>(o);
            out << indent << "  frame " << text.frameRect.xmin << "," << text.frameRect.ymin << "-"
                << text.frameRect.xmax << "," << text.frameRect.ymax << "\n";
        }
        if (CPicShape* inner = o->GetCPicShapePtr(); inner && !o->IsPicText())
            Describe(*inner, out, depth + 1);
    }
}

std::string Document(CPicFrame& key)
{
    std::ostringstream out;
    Describe(key, out, 0);
    return out.str();
}

// "Kesto" at 30 pixels in a 120-pixel classic text frame at (x, y) twips.
CPicText* ClassicText(SCOORD x, SCOORD y)
{
    auto* text = new CPicText;
    const std::u16string words = u"Kesto";
    text->InsertValidWideChars(words.c_str(), int(words.size()), text->glyphs[0].styleIndex);
    for (CTextStyle& style : text->styles)
        style.size = 600;
    text->frameRect = SRECT{0, 2400, 0, 900};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    text->matrix.tx = x;
    text->matrix.ty = y;
    return text;
}

CPicObj* RichText(SCOORD x, SCOORD y)
{
    const SRECT frame{0, 2400, 0, 900};
    auto* text = new CPicVeldsparText(
        &frame,
        CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"30\"><p><span>Kesto</span></p></TextFlow>"),
        false);
    MATRIX at{fixed1, 0, 0, fixed1, x, y};
    text->SetMatrix(&at);
    return text;
}

struct Kind {
    const char* name;
    // Makes the object on the new drawing's key frame at `at` and selects it.
    std::function<void(AppWindowHarness&, CSketchView&, CPicFrame&, SPOINT at)> make;
};

// The drag of one gesture from the handle box `box` (twips), with the
// free transform tool or the arrow.
struct Gesture {
    const char* name;
    const char* undo;   // the step it makes
    Qt::Key tool;
    SPOINT (*from)(const SRECT&);
    SPOINT (*to)(const SRECT&);
};

// Each kind of object, scaled by its lower right handle, turned from just
// outside that corner, skewed along its lower and left edges and dragged
// by its middle with the arrow: after the drag, Undo and Redo, the document
// holds what it held before or after the drag and the stage shows what it
// showed then; the stage draws each as the renderer draws it.
TEST(TransformUndoWindow, AHandleDragOnTheStageIsUndoneAndRedoneInTheDocumentAndOnTheStage)
{
    ViewsOnStage on;
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    const Kind kinds[] = {
        {"drawing",
         [](AppWindowHarness& harness, CSketchView& view, CPicFrame&, SPOINT at) {
             harness.Draw(Qt::Key_R, at, SPOINT{at.x + 2000, at.y + 1200});
             view.DeselectAll();
             QTest::mouseDClick(harness.ActiveStage()->GetScrollView()->viewport(), Qt::LeftButton, {},
                                AppWindowHarness::ViewportPoint(*harness.ActiveStage(),
                                                                SPOINT{at.x + 1000, at.y + 600}));
             harness.Settle();
         }},
        {"group",
         [](AppWindowHarness& harness, CSketchView& view, CPicFrame&, SPOINT at) {
             harness.Draw(Qt::Key_R, at, SPOINT{at.x + 2000, at.y + 1200});
             view.DeselectAll();
             QTest::mouseDClick(harness.ActiveStage()->GetScrollView()->viewport(), Qt::LeftButton, {},
                                AppWindowHarness::ViewportPoint(*harness.ActiveStage(),
                                                                SPOINT{at.x + 1000, at.y + 600}));
             harness.Settle();
             ASSERT_TRUE(harness.Choose({"Modify", "Group"}));
         }},
        {"classic text",
         [](AppWindowHarness& harness, CSketchView& view, CPicFrame& key, SPOINT at) {
             key.AddChild(ClassicText(at.x, at.y), CPicObj::kLast);
             view.GetDocument()->FreeTransactions(0);
             view.InvalidateDocRect(nullptr, false, true);
             harness.Settle();
             key.GetLastChild()->Select(true, false);
             harness.Settle();
         }},
        {"rich text",
         [](AppWindowHarness& harness, CSketchView& view, CPicFrame& key, SPOINT at) {
             key.AddChild(RichText(at.x, at.y), CPicObj::kLast);
             view.GetDocument()->FreeTransactions(0);
             view.InvalidateDocRect(nullptr, false, true);
             harness.Settle();
             key.GetLastChild()->Select(true, false);
             harness.Settle();
         }},
    };
    const Gesture gestures[] = {
        {"scale", "Undo Scale", Qt::Key_Q, [](const SRECT& b) { return SPOINT{b.xmax, b.ymax}; },
         [](const SRECT& b) { return SPOINT{b.xmax + 1000, b.ymax + 600}; }},
        {"rotate", "Undo Rotate", Qt::Key_Q, [](const SRECT& b) { return SPOINT{b.xmax + 200, b.ymax + 200}; },
         [](const SRECT& b) { return SPOINT{b.xmax - 700, b.ymax + 1000}; }},
        // On the lower edge between its middle handle and its corner, along it.
        {"skew across", "Undo Skew", Qt::Key_Q,
         [](const SRECT& b) { return SPOINT{b.xmin + (b.xmax - b.xmin) * 3 / 4, b.ymax}; },
         [](const SRECT& b) { return SPOINT{b.xmin + (b.xmax - b.xmin) * 3 / 4 + 800, b.ymax}; }},
        // On the left edge, above its middle handle, up it.
        {"skew up", "Undo Skew", Qt::Key_Q,
         [](const SRECT& b) { return SPOINT{b.xmin, b.ymin + (b.ymax - b.ymin) / 4}; },
         [](const SRECT& b) { return SPOINT{b.xmin, b.ymin + (b.ymax - b.ymin) / 4 - 600}; }},
        // The selection dragged by its middle with the arrow.
        {"arrow move", "Undo Move", Qt::Key_V,
         [](const SRECT& b) { return SPOINT{(b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2}; },
         [](const SRECT& b) { return SPOINT{(b.xmin + b.xmax) / 2 + 900, (b.ymin + b.ymax) / 2 + 500}; }},
    };
    for (const Kind& kind : kinds)
        for (const Gesture& gesture : gestures) {
            SCOPED_TRACE(std::string(kind.name) + ", " + gesture.name);
            CSketchView* view = h.NewDrawing();
            ASSERT_TRUE(view);
            CPicFrame* key = view->ActiveLayer()->FindFrame(0);
            ASSERT_TRUE(key);
            SketchViewPanel* stage = h.ActiveStage();
            SRECT visible;
            view->ViewRect(&visible, false);
            kind.make(h, *view, *key, SPOINT{visible.xmin + 1000, visible.ymin + 3000});
            ASSERT_GT(view->CountSelectedObjects(), 0);
            h.Key(Qt::Key_Q);
            ASSERT_EQ(view->GetMode(), 7);
            view->UpdateHandles();
            h.Settle();
            const SRECT box = view->GetHandleRect();
            ASSERT_FALSE(RectIsEmpty(&box));
            if (gesture.tool != Qt::Key_Q) {
                h.Key(gesture.tool);
                ASSERT_NE(view->GetMode(), 7);
                h.Settle();
            }
            // The whole view painted again from the stage's objects as they
            // are (not built anew), and as the renderer draws the page.
            auto shown = [&] {
                h.Settle();
                EXPECT_TRUE(view->DrawsOnStage());
                EXPECT_NE(view->GetStagePlayer(false), nullptr);
                view->InvalidateDocRect(nullptr, false, false);
                h.Settle();
                return Grab(*stage);
            };
            auto rendered = [&] {
                CStagePlayer::SetViewsOnStage(false);
                view->InvalidateAllDocViewRects(nullptr, false, true);
                h.Settle();
                const QImage picture = Grab(*stage);
                CStagePlayer::SetViewsOnStage(true);
                view->InvalidateAllDocViewRects(nullptr, false, true);
                h.Settle();
                return picture;
            };
            // A step's picture on the stage, which the renderer draws alike.
            auto step = [&](const char* name) {
                SCOPED_TRACE(name);
                if (std::getenv("KESTO_TRANSFORM_UNDO_DUMP"))
                    std::printf("%s:\n%s", name, Document(*key).c_str());
                const QImage onStage = shown();
                const QImage byRenderer = rendered();
                const long off = Differing(onStage, byRenderer);
                const long pixels = static_cast<long>(onStage.width()) * onStage.height();
                std::printf("%s, %s, %s: the stage and the renderer differ in %ld of %ld pixels\n", kind.name,
                            gesture.name, name, off, pixels);
                EXPECT_LE(off, pixels / 1000) << "the stage draws as the renderer";
                if (const char* dump = std::getenv("KESTO_TRANSFORM_UNDO_DUMP")) {
                    const std::string stem = std::string(dump) + "/" + kind.name + "-" + gesture.name + "-" + name;
                    onStage.save(QString::fromStdString(stem + ".png"));
                    byRenderer.save(QString::fromStdString(stem + "-rendered.png"));
                }
                return onStage;
            };
            const std::string before = Document(*key);
            const QImage beforeShown = step("before");
            const QString undoBefore = h.UndoText();

            h.DragStage(gesture.from(box), gesture.to(box));
            const QString undo = h.UndoText();
            ASSERT_NE(undo, undoBefore) << "the drag is a step";
            ASSERT_EQ(undo.toStdString(), gesture.undo);
            const std::string after = Document(*key);
            EXPECT_NE(after, before) << "the drag changes the document";
            const QImage afterShown = step("dragged");
            EXPECT_GT(Differing(afterShown, beforeShown), 200) << "the stage shows the change";

            const QString redo = "Redo " + undo.mid(5);
            ASSERT_TRUE(h.Choose({"Edit", undo}));
            EXPECT_EQ(Document(*key), before) << "undone";
            EXPECT_EQ(Differing(step("undone"), beforeShown), 0) << "Undo shows the object as before the drag";
            ASSERT_TRUE(h.Choose({"Edit", redo}));
            EXPECT_EQ(Document(*key), after) << "redone";
            EXPECT_EQ(Differing(step("redone"), afterShown), 0) << "Redo shows it as the drag left it";
            CKestoToolManager* tools = CKestoToolManager::GetInstance();
            tools->DoSetTool(tools->Gesture());
        }
}

} // namespace transformundo

namespace transformundo {

// A free transform press on each side of a drawing's box, near a corner
// (where the side's middle handle is nearer than the corner), on the side,
// 2 px outside and 2 px inside it, and on each corner, on it, 2 px out and
// 2 px in: the cursor over the point tells what the drag does, and the drag
// is a step. Outside a side near its corner the corner's rotation zone
// turns the drawing, inside the side skews it, at a corner it scales.
TEST(TransformUndoWindow, APressOnJustOutsideOrJustInsideEachSideAndCornerOfTheBoxIsAStep)
{
    ViewsOnStage on;
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    constexpr SCOORD px = 40; // 2 px at 100%
    enum Where { kOn = 0, kOut = 1, kIn = -1 };
    struct Press {
        const char* name;
        // The point at `where` (on, outside, inside) and the drag from it.
        SPOINT (*at)(const SRECT&, int where);
        SPOINT by;
    };
    // Sides: a quarter of the height down the upright sides, an eighth of
    // the width along the others, from the corner named.
    const Press presses[] = {
        {"top, near its left corner",
         [](const SRECT& b, int w) { return SPOINT{b.xmin + (b.xmax - b.xmin) / 8, b.ymin - w * px}; }, {600, 0}},
        {"right, near its upper corner",
         [](const SRECT& b, int w) { return SPOINT{b.xmax + w * px, b.ymin + (b.ymax - b.ymin) / 4}; }, {0, 600}},
        {"bottom, near its right corner",
         [](const SRECT& b, int w) { return SPOINT{b.xmax - (b.xmax - b.xmin) / 8, b.ymax + w * px}; }, {-600, 0}},
        {"left, near its lower corner",
         [](const SRECT& b, int w) { return SPOINT{b.xmin - w * px, b.ymax - (b.ymax - b.ymin) / 4}; }, {0, -600}},
        {"top left corner", [](const SRECT& b, int w) { return SPOINT{b.xmin - w * px, b.ymin - w * px}; },
         {-600, -400}},
        {"top right corner", [](const SRECT& b, int w) { return SPOINT{b.xmax + w * px, b.ymin - w * px}; },
         {600, -400}},
        {"bottom right corner", [](const SRECT& b, int w) { return SPOINT{b.xmax + w * px, b.ymax + w * px}; },
         {600, 400}},
        {"bottom left corner", [](const SRECT& b, int w) { return SPOINT{b.xmin - w * px, b.ymax + w * px}; },
         {-600, 400}},
    };
    const std::pair<int, const char*> wheres[] = {{kOn, "on"}, {kOut, "2 px outside"}, {kIn, "2 px inside"}};
    for (const Press& press : presses)
        for (const auto& [where, whereName] : wheres) {
            const bool corner = std::string(press.name).rfind(" corner") == std::string(press.name).size() - 7 &&
                                std::string(press.name).find("near") == std::string::npos;
            SCOPED_TRACE(std::string(press.name) + ", " + whereName);
            CSketchView* view = h.NewDrawing();
            ASSERT_TRUE(view);
            SRECT visible;
            view->ViewRect(&visible, false);
            const SPOINT at{visible.xmin + 1000, visible.ymin + 3000};
            h.Draw(Qt::Key_R, at, SPOINT{at.x + 2000, at.y + 1200});
            view->DeselectAll();
            SketchViewPanel* stage = h.ActiveStage();
            QWidget* viewport = stage->GetScrollView()->viewport();
            QTest::mouseDClick(viewport, Qt::LeftButton, {},
                               AppWindowHarness::ViewportPoint(*stage, SPOINT{at.x + 1000, at.y + 600}));
            h.Settle();
            h.Key(Qt::Key_Q);
            ASSERT_EQ(view->GetMode(), 7);
            view->UpdateHandles();
            h.Settle();
            const SRECT box = view->GetHandleRect();
            ASSERT_FALSE(RectIsEmpty(&box));
            const SPOINT from = press.at(box, where);
            // The cursor the pointer shows there.
            QTest::mouseMove(viewport, AppWindowHarness::ViewportPoint(*stage, from));
            h.Settle();
            const unsigned cursor = view->GetHandleCursor();
            const std::string undo = cursor == 16077u                      ? "Undo Rotate"
                                     : cursor == 16083u || cursor == 16085u ? "Undo Skew"
                                     : cursor >= 16072u && cursor <= 16075u ? "Undo Scale"
                                                                            : "?";
            if (corner) {
                EXPECT_EQ(undo, "Undo Scale") << cursor;
            } else if (where == kOut) {
                EXPECT_EQ(undo, "Undo Rotate") << cursor;
            } else if (where == kIn) {
                EXPECT_EQ(undo, "Undo Skew") << cursor;
            } else {
                // On the side's drawn line: the side or, where its pixel
                // lies past the box, the corner's rotation zone.
                EXPECT_TRUE(undo == "Undo Skew" || undo == "Undo Rotate") << cursor;
            }
            CPicFrame* key = view->ActiveLayer()->FindFrame(0);
            ASSERT_TRUE(key);
            const std::string before = Document(*key);
            h.DragStage(from, SPOINT{from.x + press.by.x, from.y + press.by.y});
            std::printf("%s, %s: cursor %u, %s\n", press.name, whereName, cursor, h.UndoText().toStdString().c_str());
            EXPECT_EQ(h.UndoText().toStdString(), undo);
            EXPECT_NE(Document(*key), before) << "the drag changes the drawing";
            CKestoToolManager* tools = CKestoToolManager::GetInstance();
            tools->DoSetTool(tools->Gesture());
        }
}

} // namespace transformundo
