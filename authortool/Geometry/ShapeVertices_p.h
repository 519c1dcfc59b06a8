// Shared by the shape operations that take edges out of a shape.
#pragma once

struct SHAPE;

// Frees every vertex of the shape that no edge half uses any more.
void ShapeFreeEmptyVertices(SHAPE* shape);
