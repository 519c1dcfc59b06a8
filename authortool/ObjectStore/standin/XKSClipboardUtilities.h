// Stand-in for the folder-format clipboard's copying utilities, holding
// what the timeline edits use: a deep copy of one object and the content a
// keyframe shows, copied into a shape object. The binding replaces this
// header's content; callers keep including it.
#pragma once

#include <vector>

class CPicFrame;
class CPicLayer;
class CPicObj;
class CPicShape;
class CSketchDoc;

namespace XKSClipboardUtilities {

// A deep copy of the object (null for null), made by the object cloner.
// A stage object the cloner does not copy (a script or rich-text container,
// a sound or font placement) is copied through its binary record instead,
// the clipboard's form, so that a keyframe's copy loses none of its
// objects: such a copy keeps the source's connection identifier and
// registers it, and the links it reads, with the page being read
// (CPicPage::s_currentlySerializingPicPage), as every read object does.
// The caller owns the copy.
CPicObj* CopyPicObj(CPicObj* object);

// Merges the keyframe's drawing into the shape's and appends a copy of each
// of the keyframe's objects, in order. The frame number is not used.
void AddFrameToShape(CPicFrame* frame, CPicShape* destination, int frameNumber);

// The layers of a clipboard document that was read: every layer of its
// first timeline, top row first, appended to `layers`; nothing when the
// first page lies in the library's trash or has no timeline. The layers
// stay where they are.
void GetLayersFromClipboardDoc(CSketchDoc* clipboard, std::vector<CPicLayer*>& layers);
// Appends the layer's keyframes in order and takes them out of the layer.
void GetFramesFromLayer(CSketchDoc* clipboard, CPicLayer* layer, std::vector<CPicFrame*>& frames);
// Makes the keyframe's objects use the library items of the paste instead
// of the clipboard document's.
void GetFrameItemReferences(CSketchDoc* clipboard, CPicFrame* frame);

} // namespace XKSClipboardUtilities
