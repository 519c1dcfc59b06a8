// Which keyframe's script the Actions panel edits, from a stage view's
// timeline selection.
#pragma once

class CPicFrame;
class CSketchView;

namespace kestoauth::frameSelectionUtil {

// The keyframe of the selected layer that every selected frame of that
// layer lies in; without a frame selection, the keyframe under the playhead
// on the selected layer (the timeline's selected layer, else the page's
// current one). None without a view, on a button symbol's timeline, with
// frames of two or more layers selected, on a motion-tween layer, when the
// selected frames lie in two keyframes, and on a layer folder.
CPicFrame* GetActiveFrame(CSketchView* view);

} // namespace kestoauth::frameSelectionUtil
