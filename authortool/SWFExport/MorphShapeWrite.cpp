// Morph shapes: the start and end edges of a shape tween with paired fill
// and line styles, as the body of DefineMorphShape or DefineMorphShape2.
#include <algorithm>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Spin.h"
#include "ObjectStore/MorphShape.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/ShapeWrite.h"

namespace morphwrite {

// The walk visits the segments in list order and passes over null entries. `f` has no way to end
// it: a return inside the callback only leaves that one segment, so a caller that is done early
// must keep its own flag.
template <class F>
void ForEachSegment(CPicMorphShape* morph, F&& f) {
  for (POSITION pos = morph->segments.GetHeadPosition(); pos;) {
    auto* segment = static_cast<CMorphSegment*>(morph->segments.GetNext(pos));
    if (segment)
      f(segment);
  }
}

template <class F>
void ForEachCurve(CMorphSegment* segment, F&& f) {
  for (POSITION pos = segment->curves.GetHeadPosition(); pos;) {
    auto* curve = static_cast<CMorphCurve*>(segment->curves.GetNext(pos));
    if (curve)
      f(curve);
  }
}

// A negative index means that side has no line, which counts as width 0 and so adds nothing to the
// bounds.
int LineWidth(CPicMorphShape* morph, int index) {
  if (index < 0)
    return 0;
  SHAPE_LINE line{};
  morph->GetLineStyle(index, &line);
  return line.thickness;
}

// Picks out the line styles for which FindMorphShapeBounds adds the half width a second time; a
// side without a line never does.
bool WideCorners(CPicMorphShape* morph, int index) {
  if (index < 0)
    return false;
  SHAPE_LINE line{};
  morph->GetLineStyle(index, &line);
  return line.capType == 2 || line.joinType == 0;
}

// An empty rectangle has no extent to widen and stays as it is.
void Grow(SRECT* r, int by) {
  if (!RectIsEmpty(r))
    RectInset(-by, r);
}

// A count below 255 takes one byte. From 255 on, the byte 0xFF announces a 16-bit count: 254 goes
// out as FE, 255 as FF and then the word 255.
void PutStyleCount(ScriptRecorder* r, int count) {
  if (count < 255) {
    r->PutByte(static_cast<unsigned char>(count));
  } else {
    r->PutByte(0xFF);
    r->PutWord(static_cast<unsigned short>(count));
  }
}

// Index of the pair in the table, appended when new; -1 for a pair with a
// missing side.
int PairIndex(std::vector<std::pair<int, int>>& table, int start, int end) {
  if (start < 0 || end < 0)
    return -1;
  // Equal pairs share one entry, so a style is written once however many segments use it: (2,5),
  // (2,6), (2,5) get indexes 0, 1, 0. Order counts, so (5,2) would be a new pair.
  const auto it = std::find(table.begin(), table.end(), std::make_pair(start, end));
  if (it != table.end())
    return static_cast<int>(it - table.begin());
  table.emplace_back(start, end);
  return static_cast<int>(table.size()) - 1;
}

// Cuts `edge` down to its overlap with `outer`, in the caller's own rectangle.
void ClipInto(SRECT* edge, const SRECT& outer) {
  edge->xmin = std::max(edge->xmin, outer.xmin);
  edge->ymin = std::max(edge->ymin, outer.ymin);
  edge->xmax = std::min(edge->xmax, outer.xmax);
  edge->ymax = std::min(edge->ymax, outer.ymax);
}

bool IsGradient(const SHAPE_FILL* f) { return (f->style & SHAPE_FILL::fillGradientBit) != 0; }
bool IsBitmap(const SHAPE_FILL* f) { return (f->style & SHAPE_FILL::fillBitmapBit) != 0; }

}  // namespace morphwrite

using namespace morphwrite;

void ScriptRecorder::FindMorphShapeBounds(CPicMorphShape* morph, SRECT* startBounds, SRECT* endBounds,
                                          SRECT* startEdgeBounds, SRECT* endEdgeBounds) {
  RectSetEmpty(startBounds);
  RectSetEmpty(endBounds);
  RectSetEmpty(startEdgeBounds);
  RectSetEmpty(endEdgeBounds);
  ForEachSegment(morph, [&](CMorphSegment* segment) {
    const int startWidth = LineWidth(morph, segment->lineIndexStart);
    const int endWidth = LineWidth(morph, segment->lineIndexEnd);
    const bool startWide = WideCorners(morph, segment->lineIndexStart);
    const bool endWide = WideCorners(morph, segment->lineIndexEnd);
    // A curve stores only its control point and anchor, so its starting point is carried along:
    // the segment's origin first, then the previous curve's anchor. Both shapes advance in step.
    SPOINT penStart = segment->originStart, penEnd = segment->originEnd;
    ForEachCurve(segment, [&](CMorphCurve* curve) {
      auto add = [](const SPOINT& from, const SPOINT& control, const SPOINT& to, int width, bool wide, SRECT* edges,
                    SRECT* outer) {
        CURVE c;
        CurveSet(&from, &control, &to, &c);
        SRECT r;
        CurveTightBounds(&c, &r);
        // The edge bounds take the bare curve, so this union has to come before `r` is grown for
        // the stroke.
        RectUnion(edges, &r, edges);
        // Half the stroke lies on each side of the curve. Width 40 grows the rectangle by 20 on
        // every side, and by 40 in all when the corners are wide.
        Grow(&r, width / 2);
        if (wide)
          Grow(&r, width / 2);
        RectUnion(outer, &r, outer);
      };
      add(penStart, curve->controlStart, curve->anchorStart, startWidth, startWide, startEdgeBounds, startBounds);
      add(penEnd, curve->controlEnd, curve->anchorEnd, endWidth, endWide, endEdgeBounds, endBounds);
      penStart = curve->anchorStart;
      penEnd = curve->anchorEnd;
    });
    Spin();
  });
}

// A morph fill record has a single type byte for both ends, so a pair of different types has to be
// written as one type. The start decides first: a bitmap start stays a bitmap, a gradient start
// stays a gradient. A solid start turns into a gradient only when the end is one.
void ScriptRecorder::WriteMorphShapeFill(SHAPE_FILL* start, SHAPE_FILL* end) {
  const bool v8 = version >= 8;
  auto focal = [v8](const SHAPE_FILL* f) {
    return v8 && f->style == SHAPE_FILL::fillRadialGradient && (f->focalPoint != 0 || f->gradFlags != 0);
  };
  // The stop count sits in the low four bits and, from version 8, the gradient flags in the high
  // four: 3 stops with flags 5 give 0x53.
  auto head = [v8](const SHAPE_FILL* f, int count) {
    return static_cast<unsigned char>(count | (v8 ? (f->gradFlags & 0x0F) << 4 : 0));
  };
  // At least one stop is assumed, which keeps the `sc - 1` and `ec - 1` indexes below from going
  // negative.
  auto stops = [](const SHAPE_FILL* f) { return std::clamp<int>(f->gradCount, 1, SHAPE_FILL::maxGradient); };
  // Types 0x42 and 0x43 are the non-smoothed bitmap fills. Below version 8 that bit is dropped, so
  // 0x43 goes out as 0x41.
  auto bitmapType = [v8](const SHAPE_FILL* f) {
    return static_cast<unsigned char>(v8 ? f->style : f->style & ~0x02);
  };
  // Works on copies, so turning a fancy fill into a solid one leaves the caller's styles
  // unchanged.
  SHAPE_FILL solidStart = *start, solidEnd = *end;
  if (solidStart.style & SHAPE_FILL::fillFancyBit)
    solidStart.style = SHAPE_FILL::fillSolid;
  if (solidEnd.style & SHAPE_FILL::fillFancyBit)
    solidEnd.style = SHAPE_FILL::fillSolid;
  start = &solidStart;
  end = &solidEnd;

  if (IsBitmap(start)) {
    // The record names one bitmap. The end matrix is used only if both ends show that bitmap;
    // otherwise the start matrix is written twice and the fill does not change.
    const bool same = IsBitmap(end) && start->bitmapId == end->bitmapId && start->media == end->media;
    PutByte(bitmapType(start));
    PutWord(start->bitmapId);
    PutMatrix(&start->matrix);
    PutMatrix(same ? &end->matrix : &start->matrix);
    return;
  }
  if (IsGradient(start)) {
    if (IsGradient(end)) {
      const bool f = v8 && ((start->style == SHAPE_FILL::fillRadialGradient && start->focalPoint != 0) ||
                            (end->style == SHAPE_FILL::fillRadialGradient && end->focalPoint != 0));
      PutByte(f ? 0x13 : start->style);
      PutMatrix(&start->matrix);
      PutMatrix(&end->matrix);
      const int sc = stops(start), ec = stops(end), count = std::max(sc, ec);
      PutByte(head(start, count));
      for (int i = 0; i < count; ++i) {
        // Stops are written in pairs, so the shorter list repeats its last stop. With 2 start
        // stops and 4 end stops, i = 3 pairs start stop 1 with end stop 3.
        const int s = std::min(i, sc - 1), e = std::min(i, ec - 1);
        PutByte(start->posArray[s]);
        PutColor(start->colorArray[s], 1);
        PutByte(end->posArray[e]);
        PutColor(end->colorArray[e], 1);
      }
      if (f) {
        PutWord(static_cast<unsigned short>(start->focalPoint));
        PutWord(static_cast<unsigned short>(end->focalPoint));
      }
      return;
    }
    // Into a solid colour, or a gradient that stays as it is.
    const bool f = focal(start);
    PutByte(f ? 0x13 : start->style);
    PutMatrix(&start->matrix);
    PutMatrix(&start->matrix);
    const int sc = stops(start);
    PutByte(head(start, sc));
    // Both ends get the same positions and matrix, so only the colours morph: each stop runs to
    // the one solid colour, or keeps its own when the end is a bitmap.
    for (int i = 0; i < sc; ++i) {
      PutByte(start->posArray[i]);
      PutColor(start->colorArray[i], 1);
      PutByte(start->posArray[i]);
      PutColor(IsBitmap(end) ? start->colorArray[i] : end->color, 1);
    }
    if (f) {
      PutWord(static_cast<unsigned short>(start->focalPoint));
      PutWord(static_cast<unsigned short>(start->focalPoint));
    }
    return;
  }
  // A solid start.
  if (IsGradient(end)) {
    const bool f = focal(end);
    PutByte(f ? 0x13 : end->style);
    PutMatrix(&end->matrix);
    PutMatrix(&end->matrix);
    const int ec = stops(end);
    PutByte(head(end, ec));
    // The mirror case: the end's geometry serves both sides, and every stop starts from the solid
    // colour.
    for (int i = 0; i < ec; ++i) {
      PutByte(end->posArray[i]);
      PutColor(start->color, 1);
      PutByte(end->posArray[i]);
      PutColor(end->colorArray[i], 1);
    }
    if (f) {
      PutWord(static_cast<unsigned short>(end->focalPoint));
      PutWord(static_cast<unsigned short>(end->focalPoint));
    }
    return;
  }
  PutByte(0);
  PutColor(start->color, 1);
  // A solid colour cannot morph into a bitmap, so it is held to the end.
  PutColor(IsBitmap(end) ? start->color : end->color, 1);
}

// Besides writing the tables, this stores each segment's fill index in exportStyle1 and line index
// in exportStyle2. The start edges read them, so it must run before those are written.
void ScriptRecorder::WriteMorphStyles(CPicMorphShape* morph, int* fillCount, int* lineCount, bool enhanced) {
  std::vector<std::pair<int, int>> fills, lines;
  ForEachSegment(morph, [&](CMorphSegment* segment) {
    segment->exportStyle1 = PairIndex(fills, segment->fillIndexStart, segment->fillIndexEnd);
    segment->exportStyle2 = PairIndex(lines, segment->lineIndexStart, segment->lineIndexEnd);
  });
  *fillCount = outlineOnly ? 0 : static_cast<int>(fills.size());
  *lineCount = outlineOnly ? 1 : static_cast<int>(lines.size());
  PutStyleCount(this, *fillCount);
  if (!outlineOnly) {
    for (const auto& [s, e] : fills) {
      SHAPE_FILL a{}, b{};
      morph->GetFillStyle(s, &a);
      morph->GetFillStyle(e, &b);
      if (morphBitmapFill) {
        morphBitmapFill(morphBitmapContext, &a);
        morphBitmapFill(morphBitmapContext, &b);
      }
      WriteMorphShapeFill(&a, &b);
    }
  }
  PutStyleCount(this, *lineCount);
  if (outlineOnly) {
    PutWord(1);
    PutWord(1);
    if (enhanced)
      PutWord(0);
    SRGB color = outlineColor;
    color.rgb.alpha = 255;
    PutColor(color, 1);
    PutColor(color, 1);
    return;
  }
  for (const auto& [s, e] : lines) {
    SHAPE_LINE a{}, b{};
    morph->GetLineStyle(s, &a);
    morph->GetLineStyle(e, &b);
    if (morphBitmapFill) {
      morphBitmapFill(morphBitmapContext, &a.fill);
      morphBitmapFill(morphBitmapContext, &b.fill);
    }
    PutWord(static_cast<unsigned short>(a.thickness));
    PutWord(static_cast<unsigned short>(b.thickness));
    // A plain line record can hold only a colour, so a line whose fill is not solid gets a fixed
    // one.
    auto color = [](const SHAPE_LINE& l) {
      SRGB c = l.fill.color;
      if (l.fill.style != SHAPE_FILL::fillSolid)
        c.all = 0xFF000000u;
      return c;
    };
    if (!enhanced) {
      PutColor(color(a), 1);
      PutColor(color(b), 1);
    } else if (a.fill.style != SHAPE_FILL::fillSolid) {
      WriteEnhancedStroke(&a);
      WriteMorphShapeFill(&a.fill, &b.fill);
    } else if (b.fill.style != SHAPE_FILL::fillSolid) {
      WriteEnhancedStroke(&b);
      WriteMorphShapeFill(&a.fill, &b.fill);
    } else {
      WriteEnhancedStroke(&a);
      PutColor(a.fill.color, 1);
      PutColor(b.fill.color, 1);
    }
  }
}

// Expects the rectangles from FindMorphShapeBounds. With `enhanced`, the two edge rectangles are
// clipped in place, so the caller sees them changed.
void ScriptRecorder::WriteMorphShape(CPicMorphShape* morph, SRECT* startBounds, SRECT* endBounds,
                                     SRECT* startEdgeBounds, SRECT* endEdgeBounds, bool enhanced) {
  auto put = [this](const SRECT* r) {
    SRECT x = RectIsEmpty(r) ? SRECT{0, 0, 0, 0} : *r;
    PutRect(&x);
  };
  put(startBounds);
  put(endBounds);
  if (enhanced) {
    ClipInto(startEdgeBounds, *startBounds);
    ClipInto(endEdgeBounds, *endBounds);
    put(startEdgeBounds);
    put(endEdgeBounds);
    uint8_t strokes = 0;
    bool decided = false;
    ForEachSegment(morph, [&](CMorphSegment* segment) {
      if (decided || !segment->AnyLine())
        return;
      SHAPE_LINE a{}, b{};
      morph->GetLineStyle(segment->lineIndexStart, &a);
      morph->GetLineStyle(segment->lineIndexEnd, &b);
      if (a.scaleType == 0 && b.scaleType == 0) {
        strokes |= 0x01;
      } else if (a.scaleType == 3 && b.scaleType == 3) {
        strokes |= 0x02;
        decided = true;
      } else {
        // Ends that differ set both bits, and no later segment could add another.
        strokes = 0x03;
        decided = true;
      }
    });
    PutByte(strokes);
  }
  // Holds the place of the distance from just after this field to the end edges, which is unknown
  // until the styles and start edges are written.
  const int offsetPos = GetPos();
  PutDWord(0);
  int fillCount = 0, lineCount = 0;
  WriteMorphStyles(morph, &fillCount, &lineCount, enhanced);

  // Both passes walk the same segments and curves in the same order, which is what pairs each
  // start edge with its end edge. Styles belong to the start edges alone; the end edges are
  // written with counts and indexes of 0.
  auto edges = [&](bool end) {
    EdgeWriter writer(this, end ? 0 : fillCount, end ? 0 : lineCount);
    ForEachSegment(morph, [&](CMorphSegment* segment) {
      SPOINT pen = end ? segment->originEnd : segment->originStart;
      ForEachCurve(segment, [&](CMorphCurve* curve) {
        CURVE c;
        const SPOINT& control = end ? curve->controlEnd : curve->controlStart;
        const SPOINT& anchor = end ? curve->anchorEnd : curve->anchorStart;
        CurveSet(&pen, &control, &anchor, &c);
        // Both ends take the curve's shared flag rather than judging straightness from their own
        // points, so a pair agrees on being a line or a curve.
        c.isLine = curve->isLine ? 1 : 0;
        // Style indexes in the edges count from 1, with 0 for none. Adding 1 turns the first table
        // entry into 1 and the -1 of a missing pair into 0.
        if (end)
          writer.PutCurveStyle(&c, 0, 0, 0);
        else if (outlineOnly)
          writer.PutCurveStyle(&c, 1, 0, 0);
        else
          writer.PutCurveStyle(&c, segment->exportStyle2 + 1, segment->exportStyle1 + 1, 0);
        pen = anchor;
      });
      Spin();
    });
    writer.Finish(0);
  };
  edges(false);
  const int endPos = GetPos();
  if (GetFile()) {  // a recorder that only counts has nothing to patch
    SetPos(offsetPos);
    // The 4 bytes of the field itself are not counted: a field at 100 and end edges at 350 give
    // 246.
    PutDWord(static_cast<unsigned int>(endPos - offsetPos - 4));
    // Returns to the end of the start edges, so that the end edges follow them instead of
    // overwriting the styles.
    SetPos(endPos);
  }
  edges(true);
}
