// Whether the authoring stage must draw an object or a page through the
// live-stage player rather than with the vector renderer alone: objects
// placed in 3D, script and compiled-clip objects, text, symbol instances
// cached as bitmaps on an opaque background, compiled clips, and anything
// holding one. With `deep` also shapes with special strokes (when the
// document has a player), bitmaps, and mask layers masking with a shape
// stroked dotted or stippled.
#pragma once

class CPicObj;
class CPicPage;
class CDocumentModel;

bool ObjectRequiresZuzorArodPreview(CPicObj* object, int frame, bool deep);
// Every layer from the last to the first: the objects of its keyframe at
// `frame` (at their frame within the span).
bool RequiresZuzorArodPreview(CPicPage* page, int frame, bool deep);
// Any frame of any scene or symbol of the document outside the library's
// trash (each page's content loaded while it is looked at), without `deep`.
bool RequiresZuzorArodPreview(CDocumentModel* doc);
