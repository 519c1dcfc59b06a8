/*
 * Turns an align command into moves and resizes of the selected items, carried out as one
 * transaction. TarvelOnAlign maps a command code to modes, AlignSelection opens the transaction,
 * and AlignItems gathers the items with their bounds, sets the matched sizes and runs Pass once
 * for each axis. Pass works on rectangles alone; Apply then turns each pair of initial and target
 * rectangles into a matrix and transforms the object. Gathering has to follow the splitting of
 * loose art, since the bounds are read from the pieces.
 */
#include "Stage/AlignObjects.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/BezierCurveEdit.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Exceptions.h"
#include "playerengine/Geometry.h"

namespace kestopro::messaging {

orrin::messaging::Broadcaster<const AlignToStageMessage&>& GetAlignToStageMessageBroadcaster()
{
    // Built on the first call and shared by every later one, so senders and listeners meet at the
    // same instance.
    static orrin::messaging::Broadcaster<const AlignToStageMessage&> broadcaster;
    return broadcaster;
}

}  // namespace kestopro::messaging

namespace {

constexpr EDIT_TYPE kEditAlign = 168;
constexpr EDIT_TYPE kEditDistribute = 18;
constexpr EDIT_TYPE kEditMatch = 19;
constexpr EDIT_TYPE kEditSpace = 20;
// Bounds over every frame of an object.
constexpr int kAllFrames = 16000;

// With fewer than two items a distribute or space mode becomes the align
// mode it stands nearest to.
constexpr int sMapDistributeToAlign[8] = {0, 1, 2, 3, 2, 1, 2, 3};

// `initial` keeps the bounds as gathered while the modes edit `target`; Apply derives the matrix
// from the two. `key` is refilled by each sorting pass. `motionFrame` is set just for a motion
// path, whose transform goes through its key frame. The struct must stay plain data, because qsort
// moves items as raw bytes.
struct ALIGN_ITEM {
    CPicObj* object = nullptr;
    SRECT initial{};
    SRECT target{};
    int32_t key = 0;
    CPicFrame* motionFrame = nullptr;
};

// Compares rather than subtracts, so coordinates far apart cannot overflow the result. Items with
// equal keys compare as 0, and qsort promises no order between them.
int TarvelAlignCompare(const void* a, const void* b)
{
    const int32_t x = static_cast<const ALIGN_ITEM*>(a)->key;
    const int32_t y = static_cast<const ALIGN_ITEM*>(b)->key;
    return x < y ? -1 : x > y ? 1 : 0;
}

const char16_t* AlignWord(int mode, bool across)
{
    static const char16_t* const kAcross[8] = {u"", u"left", u"horizontal center", u"right", u"horizontal",
                                               u"left edge", u"horizontal center", u"right edge"};
    static const char16_t* const kDown[8] = {u"", u"top", u"vertical center", u"bottom", u"vertical",
                                             u"top edge", u"vertical center", u"bottom edge"};
    // The mask keeps the index inside the eight words, whatever mode comes in.
    return (across ? kAcross : kDown)[mode & 7];
}

TransactionDescriptor DescriptorOf(int horizontal, int vertical, int match, bool toStage)
{
    // A match wins over the modes, and across wins over down: the step is described by the first
    // selector that is not 0. For example, horizontal 0 and vertical 6 give a distribute step with
    // the words "vertical center".
    if (match) {
        TransactionDescriptor d(kEditMatch);
        d.SetArguments(3, (match & 1) != 0, (match & 2) != 0, toStage);
        return d;
    }
    const bool across = horizontal != 0;
    const int mode = across ? horizontal : vertical;
    TransactionDescriptor d(mode == 4 ? kEditSpace : mode >= 5 ? kEditDistribute : kEditAlign);
    d.SetArguments(2, CString(AlignWord(mode, across)), toStage);
    return d;
}

SRECT BoundsOver(CPicObj* object)
{
    SRECT r;
    RectSetEmpty(&r);
    object->GetFrame(&r, kAllFrames);
    return r;
}

// A true result also proves that the frame has a key frame and a path, so callers use both without
// testing them again.
bool MotionPathSelected(CPicShape* frame)
{
    CPicFrame* key = frame->GetCPicFramePtr();
    CMotionPathShape* path = key ? key->GetMotionPathShape() : nullptr;
    return path && path->IsSelected();
}

// The low and high edges of a rectangle on one axis.
int32_t& Lo(SRECT& r, bool across) { return across ? r.xmin : r.ymin; }
int32_t& Hi(SRECT& r, bool across) { return across ? r.xmax : r.ymax; }

void Shift(SRECT& r, bool across, int32_t d)
{
    Lo(r, across) += d;
    Hi(r, across) += d;
}

// One pass of a mode over one axis.
void Pass(std::vector<ALIGN_ITEM>& items, int mode, bool across, SRECT reference, bool toStage)
{
    if (mode == 0 || items.empty())
        return;
    const int32_t rLo = Lo(reference, across), rHi = Hi(reference, across);
    if (mode <= 3) {
        // Each item moves on its own, so order does not matter here. Centring in a reference of 0
        // to 1000 moves an item at 100 to 300 by 500 - 200 = 300, to 400 to 600.
        for (ALIGN_ITEM& item : items) {
            SRECT& t = item.target;
            int32_t d = 0;
            if (mode == 1)
                d = rLo - Lo(t, across);
            else if (mode == 2)
                d = (rLo + rHi) / 2 - (Lo(t, across) + Hi(t, across)) / 2;
            else
                d = rHi - Hi(t, across);
            Shift(t, across, d);
        }
        return;
    }
    for (ALIGN_ITEM& item : items) {
        SRECT& t = item.target;
        // Items are ordered by the feature being spread: low edge for 5, high edge for 7, centre
        // for 4 and 6. The order decides which item counts as first and last below.
        item.key = mode == 5 ? Lo(t, across) : mode == 7 ? Hi(t, across) : (Lo(t, across) + Hi(t, across)) / 2;
    }
    std::qsort(items.data(), items.size(), sizeof(ALIGN_ITEM), TarvelAlignCompare);
    const int32_t n = static_cast<int32_t>(items.size());
    const int32_t k = n - 1;
    // A single item has no gap to share out, and k is the divisor in every mode below.
    if (k <= 0)
        return;
    auto width = [&](int i) { return Hi(items[i].target, across) - Lo(items[i].target, across); };
    // Against the selection the span runs from the low edge of the first sorted item to the high
    // edge of the last, so an unsorted list would give the wrong ends.
    const int32_t start = toStage ? rLo : Lo(items.front().target, across);
    const int32_t end = toStage ? rHi : Hi(items.back().target, across);
    if (mode == 4) {
        int64_t total = 0;
        for (int i = 0; i < n; ++i)
            total += width(i);
        // The room left after all the widths is shared between the k gaps. Widths 100, 200 and 100
        // over 0 to 1000 leave 600, so the gap is 300 and the items start at 0, 400 and 900. The
        // sum is kept in 64 bits. When the items are wider than the span the gap is negative and
        // they overlap evenly.
        const int32_t gap = static_cast<int32_t>((int64_t{end} - start - total) / k);
        int32_t at = start;
        for (int i = 0; i < n; ++i) {
            SRECT& t = items[i].target;
            Shift(t, across, at - Lo(t, across));
            at = Hi(t, across) + gap;
        }
        return;
    }
    if (mode == 5) {
        // The last low edge must lie one item width before the end. Three items 100 wide over 0 to
        // 600 get a step of (600 - 100) / 2 = 250, with low edges at 0, 250 and 500. The division
        // drops any remainder, so the last item may stop a few units short.
        const int32_t step = (end - start - width(k)) / k;
        for (int i = 0; i < n; ++i)
            Shift(items[i].target, across, start + i * step - Lo(items[i].target, across));
    } else if (mode == 6) {
        // Centres run from half the first width inside the start to half the last width inside the
        // end, which keeps the outer items within the span.
        const int32_t first = start + width(0) / 2;
        const int32_t step = (end - first - width(k) / 2) / k;
        for (int i = 0; i < n; ++i) {
            SRECT& t = items[i].target;
            Shift(t, across, first + i * step - (Lo(t, across) + Hi(t, across)) / 2);
        }
    } else {
        // The first high edge lies one item width after the start, and the last one falls on the
        // end, less the division's remainder.
        const int32_t first = start + width(0);
        const int32_t step = (end - first) / k;
        for (int i = 0; i < n; ++i)
            Shift(items[i].target, across, first + i * step - Hi(items[i].target, across));
    }
}

void Apply(CSketchView* view, ALIGN_ITEM& item)
{
    SRECT& from = item.initial;
    SRECT& to = item.target;
    SPOINT c0, c1;
    RectCenter(&from, &c0);
    RectCenter(&to, &c1);
    // An item with no extent on an axis cannot be scaled to a new size there, so its target
    // shrinks to the centre line and it is only moved.
    if (from.xmax == from.xmin)
        to.xmin = to.xmax = c1.x;
    if (from.ymax == from.ymin)
        to.ymin = to.ymax = c1.y;
    MATRIX m;
    MatrixMap(&from, &to, &m);
    // A zero scale would flatten the item. It becomes 0x10000, which is 1 in 16.16 fixed point,
    // with the shift between the two centres: a vertical line at x 100 with its target centre at
    // 400 gets tx = 300.
    if (m.a == 0) {
        m.a = 0x10000;
        m.tx = c1.x - c0.x;
    }
    if (m.d == 0) {
        m.d = 0x10000;
        m.ty = c1.y - c0.y;
    }
    const bool editMultiple = view->EditMultiple();
    if (item.motionFrame)
        item.motionFrame->ApplyTransformToMotionObject(&m, false, true, true, -1, true, editMultiple, false);
    else
        item.object->Transform(&m, true, editMultiple, false);
}

void AlignItems(CSketchView* view, int horizontal, int vertical, int match, bool toStage)
{
    // Curves picked with the curve handles count as the shape's selection.
    if (view->CurveHandlesShown())
        if (SHAPE* dest = view->DestShape(false, false))
            CBezierCurveEdit::SyncSelectionOfBezierCurves(view, dest, false);
    view->MergeSelection(true, false);

    // Loose drawing art: one lifted piece per separate area, which stays
    // loose art (it merges back into the drawing with the selection).
    {
        CViewParentIter iter(view, 0);
        while (CPicShape* frame = iter.NextFrame())
            if (CPicFrame* key = frame->GetCPicFramePtr())
                // The pieces stand for the art that was selected: they are
                // what moves.
                for (CPicShape* piece : viewdistribute::SplitSelectedArt(key, true))
                    piece->Select(true, true);
    }

    // Counts before gathering, so that too small a selection leaves early and the list can be
    // reserved. A selected motion path counts once, and the selected objects of its frame are not
    // added. Its key frame is saved for undo here, ahead of the transform in Apply.
    int count = 0;
    {
        CViewParentIter iter(view, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            if (MotionPathSelected(frame)) {
                frame->GetCPicFramePtr()->SaveUndo(nullptr);
                ++count;
                continue;
            }
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (child->IsSelected())
                    ++count;
        }
    }
    // One item can be lined up with the stage, but lining up within the selection needs a second
    // one.
    if (count < (toStage ? 1 : 2))
        return;

    std::vector<ALIGN_ITEM> items;
    items.reserve(static_cast<size_t>(count));
    SRECT all;
    RectSetEmpty(&all);
    {
        CViewParentIter iter(view, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            const bool motion = MotionPathSelected(frame);
            // Index of this frame's path item, or -1. When the path has empty bounds no item is
            // made, and the frame's selected objects are passed over too.
            int pathItem = -1;
            if (motion) {
                CPicFrame* key = frame->GetCPicFramePtr();
                CMotionPathShape* path = key->GetMotionPathShape();
                const SRECT r = BoundsOver(path);
                if (!RectIsEmpty(&r)) {
                    pathItem = static_cast<int>(items.size());
                    items.push_back({path, r, r, 0, key});
                    RectUnion(&all, &r, &all);
                }
            }
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
                if (!child->IsSelected())
                    continue;
                const SRECT r = BoundsOver(child);
                if (RectIsEmpty(&r))
                    continue;
                if (motion) {
                    // The objects of a tweened frame move with its path.
                    if (pathItem >= 0) {
                        ALIGN_ITEM& item = items[static_cast<size_t>(pathItem)];
                        // Both rectangles grow together, so the item still starts with no move or
                        // resize between initial and target.
                        RectUnion(&item.initial, &r, &item.initial);
                        RectUnion(&item.target, &r, &item.target);
                        RectUnion(&all, &r, &all);
                    }
                    continue;
                }
                items.push_back({child, r, r, 0, nullptr});
                RectUnion(&all, &r, &all);
            }
        }
    }
    // Tested on the gathered items, which can be fewer than the count, since those with empty
    // bounds were skipped. Modes 0 to 3 map to themselves; spacing, for instance, turns into
    // centring.
    if (items.size() < 2) {
        horizontal = sMapDistributeToAlign[horizontal & 7];
        vertical = sMapDistributeToAlign[vertical & 7];
    }

    SRECT reference = all;
    int32_t w = 0, h = 0;
    if (toStage) {
        CDocumentPage* page = view->GetPage();
        if (page && page->IsSymbol()) {
            // A symbol's stage is its registration point.
            const int32_t tx = horizontal < 4 ? 0 : std::max(std::abs(all.xmin), std::abs(all.xmax));
            const int32_t ty = vertical < 4 ? 0 : std::max(std::abs(all.ymin), std::abs(all.ymax));
            reference = SRECT{-tx, tx, -ty, ty};
        } else if (CSketchDoc* doc = view->GetDocument()) {
            doc->GetPaperBounds(&reference);
        }
        w = reference.xmax - reference.xmin;
        h = reference.ymax - reference.ymin;
    } else {
        for (ALIGN_ITEM& item : items) {
            // Without the stage, the widest and the tallest item set the sizes to match, and these
            // may be two different items.
            w = std::max(w, item.initial.xmax - item.initial.xmin);
            h = std::max(h, item.initial.ymax - item.initial.ymin);
        }
    }

    for (ALIGN_ITEM& item : items) {
        SRECT& t = item.target;
        if ((match & 1) && w > 0) {
            // The item grows or shrinks about its centre: 100 to 200 matched to a width of 300
            // gets d = 100 and becomes 0 to 300. The high edge is computed from the low one, so
            // the width is exact even when halving rounds.
            const int32_t d = (w - (t.xmax - t.xmin)) / 2;
            t.xmin -= d;
            t.xmax = t.xmin + w;
        }
        if ((match & 2) && h > 0) {
            const int32_t d = (h - (t.ymax - t.ymin)) / 2;
            t.ymin -= d;
            t.ymax = t.ymin + h;
        }
    }
    // Runs after the matching, so edges and gaps are worked out from the new sizes. A pass may
    // reorder the list, which does no harm because each item carries its own object and
    // rectangles.
    Pass(items, horizontal, true, reference, toStage);
    Pass(items, vertical, false, reference, toStage);
    for (ALIGN_ITEM& item : items)
        Apply(view, item);
}

}  // namespace

bool AlignToStagePreference()
{
    return kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"AlignToPage", 0) != 0;
}

namespace kestoauth {

void AlignSelection(CSketchView* view, int horizontal, int vertical, int match, bool toStage)
{
    if (!view || !view->GetPage())
        return;
    // The whole operation sits in one block, so splitting and moving undo together. Exceptions
    // arrive either as a pointer or as an object, hence the two handlers. The view is refreshed
    // after an abort as well.
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(CDocumentPage::kTransEdit, DescriptorOf(horizontal, vertical, match, toStage));
    try {
        AlignItems(view, horizontal & 7, vertical & 7, match & 3, toStage);
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
    view->ClearSelProxy();
    view->UpdateHandles();
    view->InvalidateDocRect(nullptr, false, false);
}

}  // namespace kestoauth

void TarvelOnAlign(CSketchView* view, unsigned code, const signed char* toStage)
{
    const bool stage = toStage ? *toStage != 0 : AlignToStagePreference();
    struct Modes {
        int horizontal, vertical, match;
    };
    static constexpr Modes kCodes[20] = {
        {1, 0, 0}, {0, 2, 0}, {3, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0, 3, 0}, {6, 0, 0}, {0, 6, 0}, {0, 0, 3}, {0, 0, 1},
        {0, 0, 2}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {0, 5, 0}, {0, 6, 0}, {0, 7, 0}, {0, 4, 0}, {4, 0, 0}, {0, 0, 0},
    };
    // Handled before the table is read and without using the view. The value written is the
    // opposite of `stage`, so a value given by the caller decides the outcome, not the stored one.
    if (code == 20) {
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", stage ? 0 : 1);
        kestopro::messaging::GetAlignToStageMessageBroadcaster().BroadcastMessage({});
        return;
    }
    // A negative number passed as unsigned becomes very large and is turned away here too.
    if (code < 1 || code > 19)
        return;
    // Codes start at 1 and rows at 0: code 12 reads row 11, {5, 0, 0}, which distributes the left
    // edges.
    const Modes& m = kCodes[code - 1];
    kestoauth::AlignSelection(view, m.horizontal, m.vertical, m.match, stage);
}
