// Shape characters of a movie: the helpers behind CMovieContext's
// DefineShapeCharacter, DefineMorphShapeCharacter and Optimize (declared
// with the context in MBUILDER.h).
//
// A character's parts are written from copies: the writer marks edges and
// rewrites line indexes while it encodes, and a part's strokes become filled
// outlines, so the document's own shapes are never touched by an export.
#pragma once

#include "Geometry/Shape.h"
#include "playerengine/Geometry.h"

class CPicShape;
class CPicText;
struct MCharacter;

// One part of a shape character while it is written.
struct ShapeInfo {
  ShapeInfo();
  ~ShapeInfo();
  ShapeInfo(const ShapeInfo&) = delete;
  ShapeInfo& operator=(const ShapeInfo&) = delete;

  SHAPE* fillShape = nullptr;     // what is written for the fills (and plain strokes)
  SHAPE* outlineShape = nullptr;  // strokes turned into fills; null when there is none
  SHAPE outlineStorage;
  SHAPE fillStorage;
  MATRIX matrix{};                // the part object's placement
  bool fillStorageUsed = false;
  bool outlineStorageUsed = false;
};

// True when b, placed by *m composed with its own placement, draws a.
// *m maps a's placed bounds onto b's.
bool ShapeEqual(CPicShape* a, CPicShape* b, MATRIX* m);
// Signed distance of two curves: negative when c2 runs the other way.
int CurveDiff(const CURVE* c1, const CURVE* c2);
// Splits the part into a fill shape without strokes and an outline shape of
// its strokes as filled areas; with mergeOutlines the outlines go into the
// fill shape and no outline shape is kept. The part's current fill shape is
// only read.
void ShapeSimplifyLines(ShapeInfo* part, bool mergeOutlines);
// A copy of a shape's edges and styles, in a shape of its own.
int ShapeCopy(SHAPE* from, SHAPE* to);

// Static texts with the same box and the same records: the same character
// codes, and exactly matching styles wherever either text's style changes.
bool StaticTextsEqual(const CPicText* a, const CPicText* b);
// Pass 2 of Optimize for static texts: the undefined static text characters
// of the list in 16 buckets by record count; one equal to an earlier one
// gives it its placements (unchanged) and is replaced.
void ShareStaticTexts(MCharacter* characters);
