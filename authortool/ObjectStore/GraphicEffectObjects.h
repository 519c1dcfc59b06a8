// Filter lists of objects: matching two objects' lists for a classic tween,
// moving and removing one filter, carrying a change along the keyframes
// joined by classic tweens, and the filter clipboard of the filter panel
// and the scripts. Every change of an object's list goes through its
// GraphicEffectInstance::ChangeGraphicEffectsList, so it is undoable.
#pragma once

class CPicObj;
class CObList;
class TVectorOfPicObj;

// Both objects carry filters (an effect instance with the filter
// capability) and are of the same class.
bool BothSupportGraphicEffectsAndTypesMatch(CPicObj* a, CPicObj* b);
// Makes the two lists hold the same kinds in the same order, adding neutral
// filters where one side lacks a kind; true when they already matched
// (parameters are not compared). With clearSecondWhenFirstHasNone, `a`
// without filters clears `b`'s instead of taking neutral copies of them.
bool MatchGraphicEffectsList(CPicObj* a, CPicObj* b, bool clearSecondWhenFirstHasNone);
// Moves the filter at fromIndex before the filter now at toIndex (at the
// end past the last), or removes it for a negative toIndex.
void RearrangeGraphicEffectsList(CPicObj* object, int fromIndex, int toIndex);
// After the filters of a keyframe's key object changed: brings the key
// objects of the keyframes joined to it by classic tweens in line, forward
// and backward (matched when fromIndex is negative, else the same move).
void ChangeLinkedGraphicEffectsList(CPicObj* object, int fromIndex, int toIndex);

// The process-wide filter clipboard.
bool HasFiltersClipboard();
// All filters of `list` (index negative) or the one at `index`; false (the
// clipboard unchanged) for a null list or an index past the end.
bool CopyFiltersFromIndex(const CObList* list, int index);
// The first object whose filters reach `index` gives them.
bool CopyFiltersFromSelectedObs(const TVectorOfPicObj& objects, int index);
// Inserts the clipboard's filters before each object's selected filter (at
// the end of an empty list); true when an object took them.
bool DoPasteToObject(const TVectorOfPicObj& objects);
// The clipboard's filters (null before the first copy).
const CObList* GetFiltersClipboard();
