// The drawings' snap-align targets a gathering keeps for the next.
#pragma once

#include <cstdint>

// Whether a gathering of snap-align targets (CSketchView::
// GatherSnapAlignTargets) takes a frame's drawing's targets from what the
// last gathering, an earlier drag's too, found there while the drawing's
// edge stamp stands (on by default); off, every drawing is walked and
// nothing is kept.
void SnapAlignSetKeepsDrawings(bool on);
bool SnapAlignKeepsDrawings();
// The drawings the last gathering of snap-align targets walked.
uint32_t SnapAlignDrawingsWalked();
// Whether a gathering given the frames (CSketchView::GatherSnapAlignTargets
// over the frames a drag's snap gathering just met) takes them as given
// (on by default); off, it walks the view's frames itself.
void SnapAlignSetGathersOverGivenFrames(bool on);
bool SnapAlignGathersOverGivenFrames();
