// Shape characters: the parts of a character written as one DefineShape to
// DefineShape4 tag, the merging of stacked shapes into multi-part
// characters and the sharing of characters with equal content.
#include "SWFExport/ShapeCharacter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeGuides.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Renderer/DrawShapeLines.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MovieBuild_p.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SWFBuilder.h"
#include "SWFExport/ShapeWrite.h"
#include "SWFExport/SizeReport.h"

using moviebuild::StageObject;

namespace shapechar {

// One tolerance serves the scale entries, where 0x10000 is 1.0 and 16 is about 0.00024, and the
// offsets, where it is 16 whole units.
constexpr int kMatrixTolerance = 16;
constexpr int kCurveTolerance = 2048;  // shape units
constexpr int kScaleTolerance = 256;   // of 0x10000

bool MatrixNear(const MATRIX& a, const MATRIX& b, int tolerance) {
  // The difference is taken in 64 bits, so two far-apart values of opposite sign cannot overflow.
  auto near = [tolerance](int64_t x, int64_t y) { return std::llabs(x - y) <= tolerance; };
  return near(a.a, b.a) && near(a.b, b.b) && near(a.c, b.c) && near(a.d, b.d) && near(a.tx, b.tx) &&
         near(a.ty, b.ty);
}

bool MatrixIsScaleOnly(const MATRIX& m) { return m.b == 0 && m.c == 0; }

// An entry of 0x10000 + 256, about 0.4 percent off, still counts as unscaled; 0x10000 + 257 does
// not.
bool ScaledAway(const MATRIX& m) {
  return std::abs(m.a - 0x10000) > kScaleTolerance || std::abs(m.d - 0x10000) > kScaleTolerance;
}

// An empty rectangle is left out, so its coordinates cannot stretch the sum.
void RectAdd(SRECT* into, const SRECT& r) {
  if (!RectIsEmpty(&r))
    RectUnion(into, &r, into);
}

// Null when the character has no stage object or it is no shape; both the optimising passes and
// the tag writer then pass over the character.
CPicShape* ShapeObject(MCharacter* c) {
  CPicObj* stage = c ? StageObject(c->source) : nullptr;
  return stage && stage->IsPicShape() ? stage->GetCPicShapePtr() : nullptr;
}

// Index 0 means no style and maps to 0, as does an index past the end of the table. Bits outside
// the index mask are dropped first.
uint16_t MapIndex(const std::vector<uint16_t>& map, uint16_t index) {
  index &= styleIndexMask;
  return index < map.size() ? map[index] : 0;
}

// Style tables of `from` entered into `to`: index in `from` to index in `to`.
void MapStyles(SHAPE* from, SHAPE* to, std::vector<uint16_t>* fills, std::vector<uint16_t>* lines) {
  // Style indexes count from 1, so the map has one slot more than the table, and slot 0 stays 0.
  // If two source fills end up as entries 5 and 3 of `to`, the map is {0, 5, 3}. A null map skips
  // that kind of style.
  if (fills) {
    fills->assign(from->nFills + 1u, 0);
    for (int i = 0; i < from->nFills; ++i)
      (*fills)[i + 1] = ShapeFindFill(to, &from->fills[i]);
  }
  if (lines) {
    lines->assign(from->nLines + 1u, 0);
    for (int i = 0; i < from->nLines; ++i)
      (*lines)[i + 1] = ShapeFindLine(to, &from->lines[i]);
  }
}

// An edge with the curve and styles, attached in `to` without cutting (the
// source is already planar).
int AddEdgeCopy(SHAPE* to, const CURVE& curve, uint16_t line, uint16_t fill0, uint16_t fill1) {
  // On success the edge belongs to `to`. When attaching fails it is freed here, so the caller has
  // nothing to clean up but the shape itself.
  SHAPE_EDGE* e = nullptr;
  if (ShapeEdgeCreate(&curve, &e) != 0 || !e)
    return memFullErr;
  e->line = line;
  e->half[0].fill = fill0;
  e->half[1].fill = fill1;
  const int err = ShapeMergeSplitEdge(to, e);
  if (err != 0)
    ShapeEdgeFree(to, e);
  return err;
}

// A hash of what a shape shows that a scale-only placement keeps: the edge
// counts and the styles along its edges, independent of their order.
uint32_t ShapeHash(SHAPE* shape) {
  // Each edge is scrambled on its own and the results are added, so the order of edges in the tree
  // does not matter. The two fills of an edge are added in the same way, so an edge drawn in the
  // opposite direction, with its sides swapped, gives the same value. Coordinates stay out because
  // a scaled copy has others. Equal hashes only pick candidates; ShapeEqual decides.
  auto mix = [](uint64_t v) {
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    return v;
  };
  uint64_t sum = mix(static_cast<uint64_t>(shape->nEdges));
  QTREE_ITER iter;
  QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
  while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
    SHAPE_FILL f0{}, f1{};
    SHAPE_LINE l{};
    ShapeGetFill(shape, e->half[0].fill, &f0);
    ShapeGetFill(shape, e->half[1].fill, &f1);
    ShapeGetLine(shape, e->line, &l);
    const uint64_t fills = mix((uint64_t{f0.color.all} << 8) ^ f0.style) + mix((uint64_t{f1.color.all} << 8) ^ f1.style);
    sum += mix(fills ^ (uint64_t{l.fill.color.all} << 16) ^ static_cast<uint16_t>(l.thickness) ^
               (e->curve.isLine ? 0x9e3779b97f4a7c15ull : 0));
  }
  return static_cast<uint32_t>(mix(sum));
}

// The fill as it shows after `m` (the matrix of a non-solid fill composed).
SHAPE_FILL PlacedFill(SHAPE* shape, uint16_t index, const MATRIX& m) {
  // Works on a local copy of the style, so the shape's own table is not changed. The matrix is of
  // no interest for a solid fill and is left alone.
  SHAPE_FILL f{};
  ShapeGetFill(shape, index, &f);
  if (f.style != SHAPE_FILL::fillSolid)
    MatrixConcat(&f.matrix, &m, &f.matrix);
  return f;
}

// Unlinks the placement from its frame's display list only. Its link in the character's own list
// stays, which lets a caller go on along `nextOfCharacter` after the call.
void RemoveFromFrame(MObject* p) {
  MFrame* frame = p->frame;
  if (p->prev)
    p->prev->next = p->next;
  else if (frame && frame->firstObject == p)
    frame->firstObject = p->next;
  if (p->next)
    p->next->prev = p->prev;
  else if (frame && frame->lastObject == p)
    frame->lastObject = p->prev;
  p->next = p->prev = nullptr;
}

// The document page whose timeline holds the object on one of its layers
// (directly or in a keyframe of the layer).
CPicPage* LayerPage(CPicObj* object) {
  // The search starts at the parent and stops at the nearest layer; null when no layer encloses
  // the object.
  for (CPicObj* p = object ? object->GetParent() : nullptr; p; p = p->GetParent())
    if (auto* layer = dynamic_cast<CPicLayer*>(p))
      return layer->Page();
  return nullptr;
}

}  // namespace shapechar

using namespace shapechar;

// The storages are not initialised here; their flags tell which of them hold a shape.
ShapeInfo::ShapeInfo() { MatrixIdentity(&matrix); }

// Only the part's own storages are freed. `fillShape` may point at a shape of the document, so it
// must not be freed through that pointer.
ShapeInfo::~ShapeInfo() {
  if (fillStorageUsed)
    ShapeFree(&fillStorage);
  if (outlineStorageUsed)
    ShapeFree(&outlineStorage);
}

// Adds to what `to` already holds, so the caller must have initialised it. On an error the edges
// copied so far stay in `to`, and the caller still has to free it.
int ShapeCopy(SHAPE* from, SHAPE* to) {
  std::vector<uint16_t> fills, lines;
  MapStyles(from, to, &fills, &lines);
  QTREE_ITER iter;
  QTreeIterInit(&iter, &from->qtree, 0, nullptr);
  while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
    const int err = AddEdgeCopy(to, e->curve, MapIndex(lines, e->line), MapIndex(fills, e->half[0].fill),
                                MapIndex(fills, e->half[1].fill));
    if (err != 0)
      return err;
  }
  RectSetHuge(&to->contourRect);
  return 0;
}

// The size is the largest coordinate distance between matching points, and the sign tells the
// direction: negative when the curves match better with the ends of one swapped. The control
// distance is raised to at least 1 so that the sign survives an exact match: identical curves give
// 1, an exact reversed copy gives -1. A tie counts as the same direction.
int CurveDiff(const CURVE* c1, const CURVE* c2) {
  auto far = [](const SPOINT& p, const SPOINT& q) {
    return static_cast<int>(std::min<int64_t>(
        std::max(std::llabs(int64_t{p.x} - q.x), std::llabs(int64_t{p.y} - q.y)), 0x7FFFFFFF));
  };
  const int same = std::max(far(c1->anchor1, c2->anchor1), far(c1->anchor2, c2->anchor2));
  const int reversed = std::max(far(c1->anchor1, c2->anchor2), far(c1->anchor2, c2->anchor1));
  const int control = std::max(far(c1->control, c2->control), 1);
  if (reversed < same)
    return -std::max(reversed, control);
  return std::max(same, control);
}

// Tells whether `a` can stand in for `b`, and gives in `m` the matrix that carries the placed `a`
// onto the placed `b`. The matrix is written before the edges are compared, so it means something
// only when the result is true.
bool ShapeEqual(CPicShape* a, CPicShape* b, MATRIX* m) {
  SHAPE* sa = &a->shape;
  SHAPE* sb = &b->shape;
  // Cheap tests first. Rotated or skewed shapes are refused because the match below is built from
  // bounding boxes, which describe only a scale and an offset.
  if (sa->nEdges != sb->nEdges || !MatrixIsScaleOnly(a->matrix) || !MatrixIsScaleOnly(b->matrix))
    return false;
  SRECT boxA, boxB;
  ShapeBounds(sa, 0, &boxA, nullptr);
  ShapeBounds(sb, 0, &boxB, nullptr);
  // No scale can be derived from an empty box.
  if (RectIsEmpty(&boxA) || RectIsEmpty(&boxB))
    return false;
  MATRIX k;
  MatrixMap(&boxA, &boxB, &k);
  // Remembers that a scale is involved anywhere, in the map between the shapes or in either own
  // matrix; line widths are judged by it further down.
  const bool scaled = ScaledAway(k) || ScaledAway(a->matrix) || ScaledAway(b->matrix);

  // The boxes go from shape units to the coarser unit of the matrices before they are placed.
  SRECT placedA = boxA, placedB = boxB;
  RectShift(&placedA, -shapeUnitShift);
  RectShift(&placedB, -shapeUnitShift);
  MatrixTransformRect(&a->matrix, &placedA, &placedA);
  MatrixTransformRect(&b->matrix, &placedB, &placedB);
  MatrixMap(&placedA, &placedB, m);

  // Fill matrices live in shape space, where k carries a's edges onto b's.
  MATRIX kTwips = k;
  QTREE_ITER iter;
  QTreeIterInit(&iter, &sa->qtree, 0, nullptr);
  while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
    CURVE c = e->curve;
    CurveTransform(&c, &k);
    SRECT near;
    CurveTightBounds(&c, &near);
    // The search box is widened by the tolerance, so a partner lying slightly outside the curve's
    // own box is still found.
    RectInset(-kCurveTolerance, &near);
    SHAPE_EDGE* partner = nullptr;
    // Starting at the tolerance makes it the limit as well: a candidate at distance 2048 is
    // refused, one at 2047 is taken until a nearer one turns up.
    int best = kCurveTolerance;
    bool reversed = false;
    QTREE_ITER candidates;
    QTreeIterInit(&candidates, &sb->qtree, 0, &near);
    while (SHAPE_EDGE* x = ShapeEdgeIterNext(&candidates)) {
      const int d = CurveDiff(&c, &x->curve);
      if (std::abs(d) < best) {
        best = std::abs(d);
        partner = x;
        reversed = d < 0;
      }
    }
    if (!partner)
      return false;
    // A partner running the other way has its sides swapped. If the edge has fills 1 and 2 and the
    // reversed partner 2 and 1, the swap lines them up again.
    const uint16_t pf0 = reversed ? partner->half[1].fill : partner->half[0].fill;
    const uint16_t pf1 = reversed ? partner->half[0].fill : partner->half[1].fill;
    const uint16_t af[2] = {e->half[0].fill, e->half[1].fill};
    const uint16_t bf[2] = {pf0, pf1};
    for (int side = 0; side < 2; ++side) {
      SHAPE_FILL fa = PlacedFill(sa, af[side], kTwips);
      SHAPE_FILL fb = PlacedFill(sb, bf[side], MATRIX{0x10000, 0, 0, 0x10000, 0, 0});
      // Index 0 is no fill and matches only no fill. Two empty sides agree without a look at the
      // styles.
      if ((af[side] & styleIndexMask) == 0 || (bf[side] & styleIndexMask) == 0) {
        if ((af[side] & styleIndexMask) != (bf[side] & styleIndexMask))
          return false;
        continue;
      }
      if (!ShapeFillEqual(&fa, &fb))
        return false;
    }
    const bool lineA = (e->line & styleIndexMask) != 0, lineB = (partner->line & styleIndexMask) != 0;
    if (lineA != lineB)
      return false;
    if (lineA) {
      SHAPE_LINE la{}, lb{};
      ShapeGetLine(sa, e->line, &la);
      ShapeGetLine(sb, partner->line, &lb);
      if (!ShapeLineEqual(&la, &lb))
        return false;
      // A stroke keeps its width when the shape's edges are scaled, so a scaled match would show a
      // different width; only lines of thickness 1 or less may pass.
      if (scaled && (la.thickness > 1 || lb.thickness > 1))
        return false;
    }
  }
  return true;
}

// Splits a stroked part into a shape with only fills and a shape in which the strokes have become
// filled outlines. With `mergeOutlines` the outlines are merged into the fills and one shape is
// left, with `outlineShape` null. Afterwards both pointers refer to the part's own storage, so
// later writing does not touch the document's shape.
void ShapeSimplifyLines(ShapeInfo* part, bool mergeOutlines) {
  SHAPE* source = part->fillShape;
  SHAPE lines;
  ShapeInit(&lines, nullptr);
  // Old storage is freed only if it is not the source, which is still to be read below.
  if (part->fillStorageUsed && source != &part->fillStorage)
    ShapeFree(&part->fillStorage);
  SHAPE* fill = source == &part->fillStorage ? nullptr : &part->fillStorage;
  SHAPE temporary;
  if (!fill) {
    // Splitting the part's own copy: build the new fill shape beside it.
    ShapeInit(&temporary, nullptr);
    fill = &temporary;
  } else {
    ShapeInit(fill, nullptr);
    part->fillStorageUsed = true;
  }

  std::vector<uint16_t> fillMap, lineMap;
  MapStyles(source, fill, &fillMap, nullptr);
  MapStyles(source, &lines, nullptr, &lineMap);
  QTREE_ITER iter;
  QTreeIterInit(&iter, &source->qtree, 0, nullptr);
  while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
    const uint16_t line = MapIndex(lineMap, e->line);
    if (line)
      AddEdgeCopy(&lines, e->curve, line, 0, 0);
    const uint16_t f0 = MapIndex(fillMap, e->half[0].fill), f1 = MapIndex(fillMap, e->half[1].fill);
    if (f0 || f1)
      AddEdgeCopy(fill, e->curve, 0, f0, f1);
  }
  RectSetHuge(&fill->contourRect);
  RectSetHuge(&lines.contourRect);

  if (part->outlineStorageUsed)
    ShapeFree(&part->outlineStorage);
  ShapeInit(&part->outlineStorage, nullptr);
  part->outlineStorageUsed = true;
  {
    // The block ends the life of the drawing object before its target shape is simplified.
    CDrawShapeLines draw(&part->outlineStorage);
    draw.DrawShape(&lines, false);
  }
  ShapeFree(&lines);
  ShapeSimplify(&part->outlineStorage);
  ShapeSimplify(fill);

  // The source has been read to its end by now, so its storage can be emptied and filled with the
  // result.
  if (fill == &temporary) {
    ShapeFree(&part->fillStorage);
    ShapeInit(&part->fillStorage, nullptr);
    ShapeCopy(&temporary, &part->fillStorage);
    ShapeFree(&temporary);
    fill = &part->fillStorage;
  }
  if (mergeOutlines) {
    ShapeMerge(&part->outlineStorage, fill, 3);
    // The flag is cleared together with the free, or the destructor would free the outline a
    // second time.
    ShapeFree(&part->outlineStorage);
    part->outlineStorageUsed = false;
    ShapeSimplify(fill);
    part->outlineShape = nullptr;
  } else {
    part->outlineShape = &part->outlineStorage;
  }
  part->fillShape = fill;
}

// ---------------------------------------------------------------------------
// The movie context's shape characters.

void CMovieContext::Optimize() {
  // Pass 1: shapes always drawn directly on top of each other with one
  // placement become one character of several parts.
  if (swfVersion >= 2) {
    // An id of 0 marks a character not yet settled. The pass gives the lower shape of a pair to
    // the upper one as a further part and repeats until the shape below no longer fits.
    for (MCharacter* a = characters; a; a = a->next) {
      // The end of a's parts, kept from one shape taken in to the next, so
      // that a tall stack is not walked again for every shape it takes in.
      MCharacter** tail = &a->nextPart;
      for (;;) {
        if (a->kind != MCharacter::kShape || (a->linkage && !a->linkage->IsNoLinkage()) || a->id != 0 || a->flat ||
            !a->firstObject)
          break;
        // Only the shape directly under the first placement can qualify, so it is the one
        // candidate tested.
        MObject* below = a->firstObject->prev;
        MCharacter* b = below ? below->character : nullptr;
        if (!b || b == a || b->kind != MCharacter::kShape || b->id != 0 || b->flat)
          break;
        // A shape object without edges is never drawn (stand-ins for other
        // stage objects are); such placements stay as they are.
        CPicShape* shapeA = ShapeObject(a);
        CPicShape* shapeB = ShapeObject(b);
        if (!shapeA || !shapeB || shapeA->shape.nEdges == 0 || shapeB->shape.nEdges == 0)
          break;
        // Both directions are checked. If `b` lies in frames 1 and 2 but `a` only in frame 1, the
        // first loop fails, since removing `b` would empty frame 2. The second loop makes sure
        // that `a` nowhere appears without `b` beneath it, where it would bring `b` along.
        // Placements with a clip partner rule the pair out.
        bool stacked = true;
        for (MObject* p = b->firstObject; p && stacked; p = p->nextOfCharacter)
          stacked = p->next && p->next->character == a && !p->clipPartner;
        for (MObject* p = a->firstObject; p && stacked; p = p->nextOfCharacter)
          stacked = p->prev && p->prev->character == b && !p->clipPartner &&
                    MatrixNear(p->matrix, p->prev->matrix, kMatrixTolerance) && p->cxform.Equal(p->prev->cxform);
        if (!stacked)
          break;
        // The shape taken in last may have brought parts of its own, so the end is searched from
        // there. Parts are thus listed from top to bottom.
        while (*tail)
          tail = &(*tail)->nextPart;
        *tail = b;
        // The new id keeps `b` out of further merging and out of the second pass. Once its
        // placements are gone, the next lower shape is directly under `a`, and the loop can test
        // that one.
        b->id = MCharacter::kPart;
        for (MObject* p = b->firstObject; p; p = p->nextOfCharacter)
          RemoveFromFrame(p);
      }
    }
  }

  // Pass 2: characters of equal content share one definition.
  std::array<std::vector<MCharacter*>, 512> buckets;
  // Characters are sorted by the low 9 bits of the hash of their topmost shape, so only likely
  // matches get the costly edge comparison. Parts have a nonzero id and are left out.
  for (MCharacter* c = characters; c; c = c->next)
    if (c->kind == MCharacter::kShape && c->id == 0 && !c->flat)
      if (CPicShape* s = ShapeObject(c))
        buckets[ShapeHash(&s->shape) & 511].push_back(c);
  for (MCharacter* s = characters; s; s = s->next) {
    if (s->kind != MCharacter::kShape || s->id != 0 || s->flat)
      continue;
    CPicShape* shapeS = ShapeObject(s);
    if (!shapeS)
      continue;
    for (MCharacter* c : buckets[ShapeHash(&shapeS->shape) & 511]) {
      // The id is tested again because an earlier round may have replaced the character while it
      // stayed in its bucket.
      if (c == s || c->kind != MCharacter::kShape || c->id != 0)
        continue;
      CPicShape* shapeC = ShapeObject(c);
      MATRIX m;
      if (!shapeC || !ShapeEqual(shapeS, shapeC, &m))
        continue;
      // Further parts are compared pairwise from the top down. One placement matrix moves the
      // whole stack, so each pair must need nearly the same matrix as the topmost pair.
      bool equal = true;
      MCharacter* ps = s->nextPart;
      MCharacter* pc = c->nextPart;
      for (; ps && pc && equal; ps = ps->nextPart, pc = pc->nextPart) {
        MATRIX partMatrix;
        CPicShape* x = ShapeObject(ps);
        CPicShape* y = ShapeObject(pc);
        equal = x && y && ShapeEqual(x, y, &partMatrix) && MatrixNear(partMatrix, m, kMatrixTolerance);
      }
      // A part left over on either side means stacks of different height.
      if (!equal || ps || pc)
        continue;
      MObject* last = nullptr;
      // The placements of `c` move to `s`. Putting `m` before the placement's own matrix first
      // carries the shape of `s` to where that of `c` was, so the picture stays the same. The
      // whole list is then hung in front of the one `s` has.
      for (MObject* p = c->firstObject; p; p = p->nextOfCharacter) {
        p->character = s;
        MatrixConcat(&m, &p->matrix, &p->matrix);
        last = p;
      }
      if (last) {
        last->nextOfCharacter = s->firstObject;
        s->firstObject = c->firstObject;
        c->firstObject = nullptr;
      }
      c->id = MCharacter::kReplaced;
    }
  }
  ShareStaticTexts(characters);
}

int CMovieContext::DefineShapeCharacter(MCharacter* c) {
  if (!recorder) {
    c->id = MCharacter::kNothing;
    return c->id;
  }
  std::vector<MCharacter*> chain;
  // The character itself is the topmost part; the rest follow downwards.
  for (MCharacter* p = c; p; p = p->nextPart)
    chain.push_back(p);
  bool masks = false;
  for (MObject* p = c->firstObject; p; p = p->nextOfCharacter)
    masks = masks || p->clipPartner;

  // Every part is written from a copy: the writer marks edges and rewrites
  // line indexes, and the document must come out of an export unchanged.
  std::vector<std::unique_ptr<ShapeInfo>> parts;
  // `bounds` includes the strokes, `edgeBounds` only the bare edges; the two are written
  // separately in the newest tag.
  SRECT bounds, edgeBounds;
  RectSetEmpty(&bounds);
  RectSetEmpty(&edgeBounds);
  CPicObj* object = StageObject(c->source);
  for (MCharacter* p : chain) {
    CPicShape* shape = ShapeObject(p);
    if (!shape)
      continue;
    auto info = std::make_unique<ShapeInfo>();
    info->matrix = shape->matrix;
    info->fillShape = &shape->shape;
    bool stroked = false;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
      if (e->line & styleIndexMask) {
        stroked = true;
        break;
      }
    // The stored bounds are read further down, so they must be current first.
    if (!shape->boundsValid)
      shape->CalculateCurrentBounds();
    if (stroked) {
      // A shape used as a mask, or any stroked shape in version 1, gets its outlines merged into
      // the fills instead of a second shape on top.
      ShapeSimplifyLines(info.get(), masks || swfVersion == 1);
      for (SHAPE* s : {info->fillShape, info->outlineShape}) {
        if (!s)
          continue;
        SRECT r;
        ShapeBounds(s, 0, nullptr, &r);
        if (RectIsEmpty(&r))
          continue;
        // Bounds come in shape units and must be shifted down before the part's matrix applies.
        RectShift(&r, -shapeUnitShift);
        MatrixTransformRect(&info->matrix, &r, &r);
        RectAdd(&bounds, r);
      }
    } else {
      ShapeInit(&info->fillStorage, nullptr);
      info->fillStorageUsed = true;
      ShapeCopy(&shape->shape, &info->fillStorage);
      info->fillShape = &info->fillStorage;
      RectAdd(&bounds, shape->strokeBounds);
    }
    RectAdd(&edgeBounds, shape->rawBounds);
    parts.push_back(std::move(info));
  }
  if (RectIsEmpty(&bounds))
    bounds = SRECT{0, 0, 0, 0};
  if (RectIsEmpty(&edgeBounds))
    edgeBounds = bounds;

  // Bitmap fills refer to the characters of their bitmaps, which are
  // defined first.
  for (auto& info : parts) {
    ResolveBitmapFills(info->fillShape);
    ResolveBitmapFills(info->outlineShape);
  }

  // The id is taken after the bitmap fills are resolved and before any byte of this tag is
  // written.
  c->id = swfBuilder->NextId();

  bool alpha = false;
  for (auto& info : parts)
    for (SHAPE* s : {info->fillShape, info->outlineShape})
      alpha = alpha || (s && ShapeHasAlpha(s));
  // Transparency is dropped with a warning when the target lacks it, so the choice below does not
  // pick a tag for it.
  if (alpha && !IsFeatureSupported(kFeatureAlpha)) {
    DoShowWarningString(this, 2, nullptr, c->source, CString());
    alpha = false;
  }

  bool enhanced = false;
  // The codes are those of the SWF format: 2, 22, 32 and 83 are DefineShape to DefineShape4. The
  // lowest tag able to hold the content is chosen.
  int code = 2;
  if (recorder->outlineOnly) {
    code = 2;
    alpha = false;
  } else {
    if (swfVersion >= 8) {
      // Strokes that reach beyond the edges need the tag that stores both rectangles; otherwise
      // the styles decide.
      enhanced = !RectEqual(&bounds, &edgeBounds);
      for (auto& info : parts)
        for (SHAPE* s : {info->fillShape, info->outlineShape}) {
          if (!s || enhanced)
            continue;
          bool fill = false, stroke = false;
          GetEnhancedFillAndStroke(s, &fill, &stroke, false);
          enhanced = fill || stroke;
        }
    }
    if (enhanced) {
      code = 83;
      // DefineShape4 stores colors with an alpha byte whether or not one is transparent, so the
      // writer must be told so.
      alpha = true;
    } else if (alpha) {
      // Several shapes in one tag need new style tables midway, and a table of more than 254
      // styles needs the long form of the count; both begin with DefineShape2. An outline beside
      // the fills also makes a second shape.
      code = 32;
    } else if (parts.size() > 1 ||
               (!parts.empty() && (parts[0]->fillShape->nFills > 254 || parts[0]->fillShape->nLines > 254 ||
                                   parts[0]->outlineShape))) {
      code = 22;
    }
  }

  const int start = recorder->GetPos();
  recorder->StartTag(code, 1);
  recorder->PutWord(static_cast<unsigned short>(c->id));
  recorder->PutRect(&bounds);
  SRECT gridBox = bounds;
  if (code == 83) {
    SRECT clamped = edgeBounds;
    // The edge rectangle is cut to lie inside the full bounds.
    clamped.xmin = std::max(clamped.xmin, bounds.xmin);
    clamped.ymin = std::max(clamped.ymin, bounds.ymin);
    clamped.xmax = std::min(clamped.xmax, bounds.xmax);
    clamped.ymax = std::min(clamped.ymax, bounds.ymax);
    recorder->PutRect(&clamped);
    gridBox = clamped;
    // In this tag bit 0x01 stands for strokes that scale and 0x02 for strokes that do not. Scale
    // type 0 sets the first, 3 the second, 1 and 2 both; an edge without a line counts as type 0.
    uint8_t strokeFlags = 0;
    for (auto& info : parts) {
      QTREE_ITER iter;
      QTreeIterInit(&iter, &info->fillShape->qtree, 0, nullptr);
      while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        SHAPE_LINE line{};
        if (e->line & styleIndexMask)
          ShapeGetLine(info->fillShape, e->line, &line);
        const int mode = (e->line & styleIndexMask) ? line.scaleType : 0;
        if (mode == 3) {
          strokeFlags |= 0x02;
          break;
        }
        if (mode == 1 || mode == 2) {
          strokeFlags |= 0x03;
          break;
        }
        strokeFlags |= 0x01;
        if (strokeFlags & 0x02)
          break;
      }
    }
    recorder->PutByte(strokeFlags);
  }

  // A scale-9 grid cuts the edges at its lines.
  bool grid = false;
  SRECT gridRect{};
  CPicPage* page = LayerPage(object);
  CDocumentPage* owner = object ? object->OwnerPage() : nullptr;
  if (page && owner && owner->GetContent() && owner->GetScale9() && swfVersion >= 8 && page->GetScale9Rect(gridRect)) {
    // The grid is fitted to the box just written, and the fitted rectangle is also stored on the
    // page.
    gridRect = CPicPage::ClampScale9Rect(gridRect, gridBox);
    page->SetClampedScale9Rect(gridRect);
    grid = true;
  }

  std::vector<SHAPE*> order;
  std::vector<MATRIX*> matrices;
  // Within one tag later shapes cover earlier ones, so the list is turned round to begin at the
  // bottom. For `a` on top of `b` the order is fill of `b`, outline of `b`, fill of `a`, outline
  // of `a`.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    order.push_back((*it)->fillShape);
    matrices.push_back(&(*it)->matrix);
    if ((*it)->outlineShape) {
      order.push_back((*it)->outlineShape);
      matrices.push_back(&(*it)->matrix);
    }
  }
  if (order.empty()) {
    // Nothing to draw: no styles and at once the end of the shape.
    recorder->PutByte(0);
    recorder->PutByte(0);
    EdgeWriter(recorder, 0, 0).Finish(0);
  }
  for (size_t i = 0; i < order.size(); ++i) {
    // Set for all but the last shape, to say that another one follows in the same tag.
    const signed char more = i + 1 < order.size() ? 1 : 0;
    if (grid) {
      // The cuts are made in a temporary copy, which is freed as soon as it is written.
      SHAPE cut;
      ShapeInit(&cut, nullptr);
      ShapeCopy(order[i], &cut);
      ShapeBreakAtGuides(&cut, gridRect, matrices[i]);
      recorder->WriteShape(&cut, matrices[i], more, enhanced, alpha ? 1 : 0, recorder->version);
      ShapeFree(&cut);
    } else {
      recorder->WriteShape(order[i], matrices[i], more, enhanced, alpha ? 1 : 0, recorder->version);
    }
  }
  recorder->FinishTag();

  CPicObj* stage = object;
  if (CDocumentPage* ownerPage = stage ? stage->OwnerPage() : nullptr) {
    SizeReportEntry entry(2);
    entry.m_name = ownerPage->GetName();
    entry.m_startOffset = start;
    // The size runs from before the tag was started to after it was finished, so the tag's header
    // is counted.
    entry.m_bytes = recorder->GetPos() - start;
    entry.Submit();
  }
  return c->id;
}

int CMovieContext::DefineMorphShapeCharacter(MCharacter* c) {
  CPicMorphShape* morph = c && c->source ? c->source->GetCPicMorphShapePtr() : nullptr;
  if (!morph || !recorder) {
    c->id = MCharacter::kNothing;
    return c->id;
  }
  // Bitmap fills name their items' characters, which are defined first.
  DefineMorphBitmaps(morph);
  c->id = swfBuilder->NextId();
  SRECT startBounds, endBounds, startEdges, endEdges;
  recorder->FindMorphShapeBounds(morph, &startBounds, &endBounds, &startEdges, &endEdges);

  // Tag 46 is DefineMorphShape and 84 DefineMorphShape2. The second is chosen when strokes widen
  // the bounds at either end, or when a line or gradient uses a setting the first cannot store.
  bool enhanced = false;
  if (swfVersion >= 8) {
    enhanced = !RectEqual(&startBounds, &startEdges) || !RectEqual(&endBounds, &endEdges);
    bool fillsScanned = false;
    for (POSITION pos = morph->segments.GetHeadPosition(); pos && !enhanced;) {
      auto* segment = static_cast<CMorphSegment*>(morph->segments.GetNext(pos));
      if (!segment)
        continue;
      // Both ends of the morph are looked at, since one of them is enough to need the newer tag. A
      // negative index means no line at that end.
      for (int index : {segment->lineIndexStart, segment->lineIndexEnd}) {
        if (index < 0)
          continue;
        SHAPE_LINE line{};
        morph->GetLineStyle(index, &line);
        const bool plain = line.fill.style == SHAPE_FILL::fillSolid && line.strokeHinting == 0 &&
                           line.scaleType == 0 && line.capType == 1 && line.joinType == 1;
        enhanced = enhanced || !plain;
      }
      if (fillsScanned)
        continue;
      if (segment->fillIndexStart < 0 || segment->fillIndexEnd < 0) {
        fillsScanned = true;
        continue;
      }
      for (int index : {segment->fillIndexStart, segment->fillIndexEnd}) {
        SHAPE_FILL fill{};
        morph->GetFillStyle(index, &fill);
        if ((fill.style & SHAPE_FILL::fillGradientBit) && (fill.focalPoint != 0 || fill.gradFlags != 0))
          enhanced = true;
      }
    }
  }

  const int start = recorder->GetPos();
  recorder->StartTag(enhanced ? 84 : 46, 1);
  recorder->PutWord(static_cast<unsigned short>(c->id));
  // The writer calls back through this pointer to find bitmap characters. It is set only while the
  // shape is written and cleared on an exception too, so the recorder does not keep it beyond this
  // call.
  recorder->morphBitmapFill = &CMovieContext::ResolveMorphBitmapFill;
  recorder->morphBitmapContext = this;
  try {
    recorder->WriteMorphShape(morph, &startBounds, &endBounds, &startEdges, &endEdges, enhanced);
  } catch (...) {
    recorder->morphBitmapFill = nullptr;
    throw;
  }
  recorder->morphBitmapFill = nullptr;
  recorder->FinishTag();
  SizeReportEntry entry(3);
  entry.m_startOffset = start;
  entry.m_bytes = recorder->GetPos() - start;
  entry.Submit();
  return c->id;
}
