// Switches of the clean-up, for tests that compare its fast paths against
// the plain ones.
#pragma once

// With `on` (the default) ShapeNearestEdge reads its candidates from the
// shape's edge index when the shape has one, instead of walking every
// quad-tree node near the point; off, it always walks. Both find the same
// edge and leave the tree in the same state.
void ShapeCleanUpSetNearestIndex(bool on);

// With `on` (the default) the indexed search and the recounts it leaves
// behind take an edge's place in its node's list from the edge's push number
// and a node's list length from the count the tree keeps; off, they walk the
// node's list for both. Both give the same answers.
void ShapeCleanUpSetListOrderFromLinks(bool on);

// With `on` (the default) IsMultipleJoinPoint and CheckShapeMultipleJoin
// look the stroke ends near a point up in the shape's edge index when the
// shape has one; off, they walk the quad-tree nodes near the point. Both
// give the same answers and leave the tree in the same state.
void ShapeJoinPointSetIndex(bool on);

// With `on` (the default) CheckShapeMultipleJoin, when no stroke has caps,
// passes over a shape whose edges have carried no join flags since it last
// cleared them (SHAPE::shapeMayHoldJoinFlags clear) and only recounts the
// nodes' edges; off, it walks every edge to clear their flags. Both leave
// the edges and the tree the same.
void ShapeJoinSetSkipsUnflagged(bool on);

// With `on` (the default) a dangling end that the clean-up snaps onto a
// nearby edge lands on the grid point MergeCutPoint takes from the point of
// that edge nearest the end; off, on the grid point nearest the edge's point
// at the nearest 16.16 parameter (the former way). The two differ only on
// edges longer than about 2^23 units, where that parameter falls a grid step
// or more off.
void ShapeCleanUpSetExactSnap(bool on);
