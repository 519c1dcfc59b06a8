// Shared by the shape operations that take edges out of a shape.
#pragma once

struct SHAPE;
struct SHAPE_VERTEX;

// Frees every vertex of the shape that no edge half uses any more.
void ShapeFreeEmptyVertices(SHAPE* shape);

// Makes the next vertex searches of the shape try `a` and `b` first (the ends
// of an edge about to come back in pieces). Only while the shape's point
// lookup is trusted, so that no other vertex shares their points: they are
// then the ones the searches would find.
void ShapeVertexHint(SHAPE* shape, SHAPE_VERTEX* a, SHAPE_VERTEX* b);
