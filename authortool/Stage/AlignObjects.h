// Align, distribute, match size and space: one operation lines up, spreads
// out, equalises or evenly spaces the selected items of a stage view,
// against the bounds of the selection or against the stage, as one
// undoable step. The stage view's Align menu and the scripts' Document
// methods come in through TarvelOnAlign.
//
// Selected loose drawing art is first split into drawing objects, one per
// separate area, so that each piece moves as an item of its own; a
// selected motion path is one item together with the selected objects of
// its frame and moves the tween.
#pragma once

#include "orrin/Messaging.h"

class CSketchView;

namespace kestopro::messaging {

// The align-to-stage setting ("Settings", "AlignToPage") changed.
struct AlignToStageMessage {
};
orrin::messaging::Broadcaster<const AlignToStageMessage&>& GetAlignToStageMessageBroadcaster();

}  // namespace kestopro::messaging

namespace kestoauth {

// Modes, across (horizontal) and down (vertical): 0 none, 1 align the
// left (top) edges, 2 the centres, 3 the right (bottom) edges, 4 space
// evenly, 5 distribute the left (top) edges, 6 the centres, 7 the right
// (bottom) edges. Match: 0 none, 1 width, 2 height, 3 both. Callers give
// one selector that is not 0. Nothing without a view. (The Align panel's
// buttons come in through AlignPanel::AlignObjects.)
void AlignSelection(CSketchView* view, int horizontal, int vertical, int match, bool toStage);

}  // namespace kestoauth

// The align-to-stage setting, off by default.
bool AlignToStagePreference();

// The align command `code` on the view: 1 align left, 2 vertical centres,
// 3 right, 4 top, 5 horizontal centres, 6 bottom, 7 and 13 distribute the
// horizontal centres, 8 and 16 the vertical centres, 9 match width and
// height, 10 width, 11 height, 12 distribute the left edges, 14 the right
// edges, 15 the top edges, 17 the bottom edges, 18 space evenly down, 19
// across, 20 toggle the align-to-stage setting (with the message). With
// `toStage` null the setting decides. Codes 0 and above 20 do nothing.
void TarvelOnAlign(CSketchView* view, unsigned code, const signed char* toStage);
