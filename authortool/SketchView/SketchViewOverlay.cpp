// What the stage view draws over the page: the edited text, handles,
// snap-align guides, curve handles, the registration point, the grid when
// it lies over the content, ruler guides (the pages around a symbol edited
// in place dimmed), scale-9 guides, motion paths over the live stage, the
// ruler capture and the current tool's feedback; and the drawing that
// scripts leave on the stage.
#include "SketchView/SketchView.h"

#include <algorithm>

#include "SketchView/PersistentDisplay.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/BezierCurveEdit.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Path.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"
#include "StageView/InPlaceObj.h"
#include "StageView/StageLines.h"

namespace {

// Draws the view's feedback on top of the page content and tracks which parts of it need
// redrawing. DrawOverLay is the main pass: it saves the draw state, works in the edited symbol's
// coordinates, then goes back to the saved state for the ruler guides, the ruler capture and the
// tool feedback. Snap-align guides are kept in the view, where showing or clearing them
// invalidates their lines and the next overlay pass draws them. Straight lines outside the pixel
// grid go through this two-point path helper, mostly with 64-bit arithmetic clamped back to
// coordinates.
void DrawSegment(CDraw* draw, const SPOINT& from, const SPOINT& to, SHAPE_LINE* line)
{
    PATH path;
    PathAddPoint(&path, &from, 0, 0, 2);
    PathAddPoint(&path, &to, 0, 0, 2);
    draw->DrawPath(&path, line, nullptr);
}

// The lower bound is INT32_MIN + 1, so a clamped value can still be negated without overflow.
int32_t ClampTwips(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

} // namespace

// Draws a black line and a white copy shifted up and left, so that one of the two stands out on
// dark or light content. The shift comes from the active view's pixel size, so without an active
// view nothing is drawn.
void DrawGuideLine(CDraw* draw, const SPOINT& from, const SPOINT& to)
{
    CSketchView* active = GetActiveSketchView();
    if (!draw || !active)
        return;
    int32_t d = active->GetDevicePixelSize();
    // Small pixel sizes get one unit more: 1 becomes 2 and 2 becomes 3, while 3 and above stay as
    // they are.
    if (d < 3)
        ++d;
    SHAPE_LINE black = StageHairline(SHAPE_LINE::lineSolid, 0xFF000000u);
    SHAPE_LINE white = StageHairline(SHAPE_LINE::lineSolid, 0xFFFFFFFFu);
    DrawSegment(draw, from, to, &black);
    // Subtracted in 64 bits, since a point near the lowest coordinate would otherwise overflow
    // before the clamp could act.
    const SPOINT from2{ClampTwips(int64_t{from.x} - d), ClampTwips(int64_t{from.y} - d)};
    const SPOINT to2{ClampTwips(int64_t{to.x} - d), ClampTwips(int64_t{to.y} - d)};
    DrawSegment(draw, from2, to2, &white);
}

// Expects a draw state without the symbol-to-root matrix, because it builds the chain of instance
// matrices itself. It leaves that chain applied, so the caller has to restore the state.
void CSketchView::DrawGuides(CDraw* draw)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return;
    SHAPE_LINE line = StageHairline(SHAPE_LINE::lineSolid, doc->GetGuidesColor().all);
    // The guides of the pages around a symbol edited in place, dimmed,
    // outermost first.
    if (!m_inPlaceStack.empty()) {
        CPicObj* skipped = draw->excludedObject;
        // The outermost level is at the back of the stack, hence the reverse walk. Levels that are
        // null or have no symbol instance add neither guides nor a matrix.
        for (auto it = m_inPlaceStack.rbegin(); it != m_inPlaceStack.rend(); ++it) {
            CInPlaceObj* level = *it;
            if (!level)
                continue;
            if (!level->GetSymbolInstance())
                continue;
            draw->excludedObject = level->GetObject();
            SetDisable(draw, 128, false);
            if (CPicPage* parent = level->GetParentPage())
                parent->DrawGuides(draw, &line);
            // Applied after the parent's guides are drawn, so they stay in the parent's space and
            // the next level inward lands in its own.
            const MATRIX m = level->GetInstanceMatrix();
            draw->Concat(&m);
        }
        // The dimming ends before the edited page's own guides are drawn, so those appear at full
        // strength.
        ClearDisable(draw);
        draw->excludedObject = skipped;
    }
    if (CPicPage* page = PageObj())
        page->DrawGuides(draw, &line);
}

void CSketchView::DrawVanishingPointGuide(CDraw* draw)
{
    CSketchDoc* doc = GetDocument();
    if (!m_vanishGuide || !doc || !draw)
        return;
    // Across the stage and as far again on each side.
    const SRECT& paper = doc->PaperBounds();
    // Widths are taken in 64 bits. A stage from 0 to 11000 gives a horizontal line from -11000 to
    // 22000.
    const int64_t w = int64_t{paper.xmax} - paper.xmin, h = int64_t{paper.ymax} - paper.ymin;
    const SPOINT& v = m_vanishGuidePoint;
    SHAPE_LINE line = StageHairline(SHAPE_LINE::lineSolid, 0xFF000000u);
    DrawSegment(draw, SPOINT{ClampTwips(paper.xmin - w), v.y}, SPOINT{ClampTwips(paper.xmax + w), v.y}, &line);
    DrawSegment(draw, SPOINT{v.x, ClampTwips(paper.ymin - h)}, SPOINT{v.x, ClampTwips(paper.ymax + h)}, &line);
}

void CSketchView::DrawOverLay(CDraw* draw)
{
    CSketchDoc* doc = GetDocument();
    CDrawState state;
    // This state is restored several times below, each time dropping the symbol matrix and
    // whatever a step has added.
    draw->Save(&state);
    MATRIX toRoot;
    SymbolToRoot(&toRoot);
    draw->Concat(&toRoot);
    if (CPicObj* text = ActiveText()) {
        CPicObj* skipped = draw->excludedObject;
        draw->excludedObject = nullptr;
        draw->viewOptions.textEditing = true;
        // Over the stage the edited text shows its box and handles.
        const uint8_t pass = draw->textPassFlags;
        // The flag is added to those already set and the whole byte is put back afterwards, so a
        // pass flag set by the caller survives.
        draw->textPassFlags = static_cast<uint8_t>(pass | CDraw::kActiveTextPass);
        text->Draw(draw);
        draw->textPassFlags = pass;
        draw->viewOptions.textEditing = false;
        draw->excludedObject = skipped;
    }
    DrawHandles(draw);
    if (m_snapAlignVisible && GetActiveSketchView()) {
        if (m_snapAlign.hasVertical)
            DrawGuideLine(draw, SPOINT{m_snapAlign.vx, m_snapAlign.vy1}, SPOINT{m_snapAlign.vx, m_snapAlign.vy2});
        if (m_snapAlign.hasHorizontal)
            DrawGuideLine(draw, SPOINT{m_snapAlign.hx1, m_snapAlign.hy}, SPOINT{m_snapAlign.hx2, m_snapAlign.hy});
    }
    DrawVanishingPointGuide(draw);
    if (m_curveHandles)
        DrawBezierHandles(draw);
    if (m_symbolMode && !IsThumbnailView()) {
        // The symbol's origin is the registration point. It is drawn while the symbol matrix is
        // still applied, so it lands where the instance stands on the page.
        SPOINT origin{0, 0};
        draw->DrawHandle(&origin, 4, nullptr);
    }
    if (doc && doc->GetGridOver())
        DrawGrid(draw, doc);
    if (doc && doc->GetGuidesVisible() && !IsThumbnailView()) {
        // DrawGuides concatenates the instance matrices itself; without this restore they would be
        // applied on top of toRoot.
        draw->Restore(&state);
        DrawGuides(draw);
    }
    if (m_symbolMode && !InSymbolInPlaceOnPage()) {
        draw->Restore(&state);
        if (CPicPage* page = PageObj()) {
            SHAPE_LINE line = Scale9GuideLine();
            page->DrawScale9Guides(draw, &line);
        }
    }
    // Motion paths over the live stage, while it is not dragging. A view
    // drawn through the stage has them from their keyframes' display shapes;
    // a view turned off the stage does not.
    if (IStagePlayer* player = m_stagePlayer;
        player && !player->IsInDrag() && player->GetDrawingMode() == 0 &&
        !(player->PagesOnStage() && GetUseZuzorArod() && DrawsOnStage())) {
        CViewParentIter iter(this, CViewParentIter::kVisibleLayers);
        while (CPicShape* frame = iter.NextFrame()) {
            CPicFrame* key = frame->GetCPicFramePtr();
            if (key && key->IsMotionObject())
                DrawMotionPath(draw, key);
        }
    }
    // Needed whichever branches ran above, since with guides hidden and no scale-9 guides the
    // symbol matrix would still be in force here.
    draw->Restore(&state);
    DrawRulerCapture(draw);
    DrawToolFeedback(draw);
    draw->DrawFlush();
}

// Does nothing until the view has a stage player. The argument is not read.
void CSketchView::DrawStage(bool)
{
    if (!m_stagePlayer)
        return;
    m_stagePlayer->DrawStage(this, 0, -1);
    m_stagePlayer->VAZ_DoPlay();
    m_stagePlayer->VAZ_DoPlay();
}

// ---------------------------------------------------------------------------
// Snap-align guides

namespace {

// The document rectangle the guide's present lines cover; empty without
// lines.
SRECT GuideArea(const SnapAlignGuide& g)
{
    SRECT area;
    RectSetEmpty(&area);
    if (g.hasVertical) {
        // The rectangle lists both x values before both y values. The ends are sorted because a
        // guide's points may come in either order.
        const SRECT v{g.vx, g.vx, std::min(g.vy1, g.vy2), std::max(g.vy1, g.vy2)};
        RectUnion(&area, &v, &area);
    }
    if (g.hasHorizontal) {
        const SRECT h{std::min(g.hx1, g.hx2), std::max(g.hx1, g.hx2), g.hy, g.hy};
        RectUnion(&area, &h, &area);
    }
    return area;
}

// Redraws where the guide's lines are, each line on its own.
void InvalidateGuideLines(CSketchView* view, const SnapAlignGuide& g)
{
    const SRECT area = GuideArea(g);
    if (RectIsEmpty(&area))
        return;
    // Two strips are far smaller than their union: a vertical and a horizontal line, each 5000
    // long and crossing, would together invalidate a 5000 by 5000 square.
    if (g.hasVertical) {
        const SRECT v{g.vx, g.vx, std::min(g.vy1, g.vy2), std::max(g.vy1, g.vy2)};
        view->InvalidateDocRect(&v, false, false);
    }
    if (g.hasHorizontal) {
        const SRECT h{std::min(g.hx1, g.hx2), std::max(g.hx1, g.hx2), g.hy, g.hy};
        view->InvalidateDocRect(&h, false, false);
    }
}

} // namespace

void CSketchView::ShowSnapAlignGuide(const SnapAlignGuide& guide)
{
    // The old lines must be invalidated before m_snapAlign is overwritten, or their place would no
    // longer be known and they would stay on screen.
    if (m_snapAlignVisible)
        InvalidateGuideLines(this, m_snapAlign);
    m_snapAlign = guide;
    m_snapAlignVisible = guide.hasVertical || guide.hasHorizontal;
    InvalidateGuideLines(this, m_snapAlign);
}

void CSketchView::ClearSnapAlignGuide()
{
    if (!m_snapAlignVisible)
        return;
    InvalidateGuideLines(this, m_snapAlign);
    // Dropping the flag is enough to hide the guide; the stored lines stay until the next
    // ShowSnapAlignGuide replaces them.
    m_snapAlignVisible = false;
}

// ---------------------------------------------------------------------------
// Persistent drawing

void CSketchView::ClearPersistentData()
{
    m_persistentDisplay->Clear();
}

void CSketchView::DrawPersistentData(CDraw* draw)
{
    m_persistentDisplay->Draw(draw);
}

bool CSketchView::HasPersistentData() const
{
    return !m_persistentDisplay->IsEmpty();
}

void CSketchView::DrawPixelGrid(CDraw* draw)
{
    CSketchDoc* doc = GetDocument();
    if (!draw || !doc)
        return;
    SRECT area;
    // A symbol opened on its own uses a fixed square around its origin instead of the paper: 7200
    // units at 20 per pixel is 360 document pixels each way.
    if (m_symbolMode && !InSymbolInPlaceOnPage())
        area = SRECT{-7200, 7200, -7200, 7200};
    else
        doc->GetPaperBounds(&area);
    // Screen pixels per document pixel; below 4 the lines would crowd.
    MATRIX toDevice;
    DocToDevice(&toDevice, false, true);
    // The matrix entry is 16.16 fixed point, in device pixels per document unit, and a document
    // pixel has 20 units.
    const double zoom = toDevice.a / 65536.0 * 20;
    // The limit sits just under 4 to absorb fixed-point rounding: at 400% the entry is about
    // 13107, which gives 3.9999 and must still pass.
    if (zoom < 3.995)
        return;
    const int64_t s = static_cast<int64_t>(zoom + 0.5);
    SHAPE_LINE line = StageHairline(SHAPE_LINE::lineSolid, doc->GetGridColor().all);
    auto lineAt = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        PATH path;
        const SPOINT a{static_cast<SCOORD>(x0), static_cast<SCOORD>(y0)};
        const SPOINT b{static_cast<SCOORD>(x1), static_cast<SCOORD>(y1)};
        PathAddPoint(&path, &a, 0, 0, 2);
        PathAddPoint(&path, &b, 0, 0, 2);
        draw->DrawPath(&path, &line, nullptr);
    };
    const int64_t xmin = area.xmin, xmax = area.xmax, ymin = area.ymin, ymax = area.ymax;
    const int64_t lastY = ymax + 1 - (ymax + 1) % s;
    for (int64_t y = ymin - ymin % s; y <= lastY; y += 20)
        lineAt(xmin, y, xmax, y);
    const int64_t lastX = xmax + 1 - (xmax + 1) % s;
    for (int64_t x = xmin - xmin % s; x <= lastX; x += 20)
        lineAt(x, ymin, x, ymax);
}

