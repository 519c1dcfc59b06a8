// Pose (armature) animation is still read from older documents but no
// longer animated: once a document has been read, every pose span becomes
// plain keyframes that hold each pose as a fixed transformation of the
// objects, the pose layers become normal layers, the document's armature
// records may be removed, and the user is told once.
#pragma once

class CDocumentModel;
class CPersistentData;
class CPicLayer;

namespace ikSpan2Static {

// The message shown after a document's pose spans were converted.
extern const char* const kConvertedMessage;

// True when a text item of the data holds the armature tree's tag after its
// first character (false for null data).
bool PersistentDataContainsIK(const CPersistentData* data);

// Turns each pose span of a pose layer into keyframes (each frame's objects
// moved by their stored pose of that frame, transformation points kept,
// armature containers broken apart) and the layer into a normal layer.
// False for null and for a layer that is no pose layer; true otherwise,
// also when it held no span.
bool ConvertIKLayerToStatic(CPicLayer* layer);

// Converts every pose layer of the scenes and of the symbols outside the
// trash (pages that cannot be loaded are skipped), without undo, under a
// progress indicator; with `removeArmatureData` also removes the armature
// records of the document's persistent data. When any layer was converted
// the message is shown, forced as a dialog when `forceAlert`.
void ChangeAllIKSpansToStatic(CDocumentModel* doc, bool forceAlert, bool removeArmatureData);

} // namespace ikSpan2Static
