// What the fill commands of the stage (Soften Fill Edges, Convert Lines to
// Fills, Expand Fill) work on among a frame's children.
#pragma once

#include <vector>

class CPicShape;

namespace shapetargets {

// The selected shape objects among the frame's children: floaters,
// drawing, rectangle and oval objects, and groups of drawing objects
// (plain groups are no shapes); rectangle and oval objects are replaced by
// equal drawing objects first.
std::vector<CPicShape*> HandledShapeObjects(CPicShape* frame);
// The drawings an object's edit reaches: its own and, for a group of
// drawing objects, its members' (rectangle and oval members replaced).
std::vector<CPicShape*> DrawingsOf(CPicShape* object);

} // namespace shapetargets
