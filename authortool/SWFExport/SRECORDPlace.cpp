// The display-list tags of ScriptRecorder: PlaceObject, PlaceObject2,
// PlaceObject3, PlaceObject4, RemoveObject and RemoveObject2.
#include "SWFExport/SRECORD.h"

namespace {

enum : int {
  kPlaceMove = 0x01,
  kPlaceHasCharacter = 0x02,
  kPlaceHasMatrix = 0x04,
  kPlaceHasColorTransform = 0x08,
  kPlaceHasRatio = 0x10,
  kPlaceHasName = 0x20,
  kPlaceHasClipDepth = 0x40,
  kPlaceHasClipActions = 0x80,
};

enum : int {
  kPlace2HasFilterList = 0x01,
  kPlace2HasBlendMode = 0x02,
  kPlace2HasCacheAsBitmap = 0x04,
  kPlace2HasClassName = 0x08,
  kPlace2HasImage = 0x10,
  kPlace2HasVisible = 0x20,
  kPlace2OpaqueBackground = 0x40,
};

// A missing list counts as zero filters, so callers can treat "no list" and "a list with none
// enabled" alike.
int EnabledFilters(const SwfFilterList* filters) { return filters ? filters->GetEnabledEffectSize() : 0; }

bool FilterListsEqual(const SwfFilterList* a, const SwfFilterList* b) {
  if (!a && !b)
    return true;
  // With one side missing, IsEqual is called on the list that exists and gets a null argument, so
  // it decides whether the two match.
  return a ? a->IsEqual(b) : b->IsEqual(a);
}

// A background colour as compared between frames: its RGB with alpha 255 when
// it shows, else 0.
uint32_t BackgroundKey(const SRGB* color) {
  if (!color || color->rgb.alpha == 0)
    return 0;
  // Partial alpha is raised to 255, so colours that differ in alpha alone, say 0x80 against 0xFF,
  // give one key and cause no move tag. The mask relies on alpha being the top byte of all.
  return (color->all & 0x00FFFFFFu) | 0xFF000000u;
}

// A null transform and one with flags 0 both count as identity. Two identities are equal, and an
// identity never equals a transform with flags set; the fields are compared only when both sides
// have flags.
bool ColorTransformsEqual(const ColorTransform* a, const ColorTransform* b) {
  bool aIdentity = !a || a->flags == 0;
  bool bIdentity = !b || b->flags == 0;
  if (aIdentity || bIdentity)
    return aIdentity == bIdentity;
  return a->aa == b->aa && a->ab == b->ab && a->ra == b->ra && a->rb == b->rb && a->ga == b->ga &&
         a->gb == b->gb && a->ba == b->ba && a->bb == b->bb;
}

// A null matrix equals only another null. Null against an explicit identity is therefore a
// difference, and MoveObject writes the matrix.
bool MatricesEqual(const MATRIX* a, const MATRIX* b) {
  if (!a || !b)
    return a == b;
  return MatrixEqual(a, b);
}

}  // namespace

void ScriptRecorder::PlaceObject(unsigned short id, unsigned short depth, const MATRIX* matrix,
                                 const ColorTransform* cx) {
  StartTag(4, 0);
  PutWord(id);
  PutWord(depth);
  PutMatrix(matrix);
  // This tag has no flag byte, so the colour transform has to stay last: a reader learns of it
  // only from the bytes left in the tag.
  if (cx && cx->flags != 0)
    PutColorTransform(cx, 0);
  FinishTag();
}

void ScriptRecorder::RemoveObject(unsigned short id, unsigned short depth) {
  StartTag(5, 0);
  PutWord(id);
  PutWord(depth);
  FinishTag();
}

// The depth alone is enough, because a depth holds at most one character at a time.
void ScriptRecorder::RemoveObject2(unsigned short depth) {
  StartTag(28, 0);
  PutWord(depth);
  FinishTag();
}

// Both flag bytes are worked out before anything is written, because they choose the tag: 26 when
// the second byte is 0 and there is no persistent data, 94 with persistent data, otherwise 70. The
// fields then follow the flags exactly; a flag without its field, or the reverse, would shift
// everything a reader takes after it.
void ScriptRecorder::PlaceObject2or3(unsigned short depth, unsigned short id, const MATRIX* matrix,
                                     const ColorTransform* cx, int ratio, const char16_t* name, int clipDepth,
                                     signed char hasClipActions, const SwfFilterList* filters, int blendMode,
                                     signed char cacheAsBitmap, const char16_t* className, signed char hasImage,
                                     bool visible, bool hasVisible, const SRGB* background,
                                     const SwfPersistentData* persistentData) {
  bool hasClassName = className && className[0] != 0;
  int flags = 0;
  // Id 0 means no character, and a class name takes the place of the id, so one tag never carries
  // both.
  if (id != 0 && !hasClassName)
    flags |= kPlaceHasCharacter;
  if (matrix)
    flags |= kPlaceHasMatrix;
  if (cx && cx->flags != 0)
    flags |= kPlaceHasColorTransform;
  if (ratio != 0)
    flags |= kPlaceHasRatio;
  if (name)
    flags |= kPlaceHasName;
  if (clipDepth > 0)
    flags |= kPlaceHasClipDepth;
  if (hasClipActions)
    flags |= kPlaceHasClipActions;

  int enabledFilters = EnabledFilters(filters);
  int flags2 = 0;
  if (version >= 8 && enabledFilters > 0)
    flags2 |= kPlace2HasFilterList;
  // Blend mode 1 is the default and is left out. Effects newer than the target version are dropped
  // here without an error.
  if (version >= 8 && blendMode != 1)
    flags2 |= kPlace2HasBlendMode;
  if (version >= 8 && cacheAsBitmap)
    flags2 |= kPlace2HasCacheAsBitmap;
  if (version >= 11 && hasVisible)
    flags2 |= kPlace2HasVisible;
  if (version >= 11 && background && background->rgb.alpha != 0)
    flags2 |= kPlace2OpaqueBackground;
  if (hasClassName)
    flags2 |= kPlace2HasClassName;
  if (hasImage)
    flags2 |= kPlace2HasImage;

  // Persistent data forces tag 94 even when flags2 is 0; the second flag byte is then written as
  // zero.
  bool persistent = persistentData && persistentData->HasWritableKeys();
  bool newer = flags2 != 0 || persistent;
  if (newer) {
    // Strings, filters, actions and the like have no small upper size, and the short tag header
    // can state at most 62 bytes, so these parts ask for the long form.
    bool isLong = name || hasClipActions || hasImage || enabledFilters > 0 || hasClassName || persistent;
    StartTag(persistent ? 94 : 70, isLong ? 1 : 0);
    PutByte(static_cast<unsigned char>(flags));
    PutByte(static_cast<unsigned char>(flags2));
  } else {
    StartTag(26, (hasClipActions || name) ? 1 : 0);
    PutByte(static_cast<unsigned char>(flags));
  }
  // The order below is fixed by the SWF format and is not the order of the flag bits: the class
  // name, flagged in the second byte, comes before the id, flagged in the first.
  PutWord(depth);
  if (flags2 & kPlace2HasClassName)
    PutString(className);
  if (flags & kPlaceHasCharacter)
    PutWord(id);
  if (flags & kPlaceHasMatrix)
    PutMatrix(matrix);
  if (flags & kPlaceHasColorTransform)
    PutColorTransform(cx, 1);
  if (flags & kPlaceHasRatio)
    PutWord(static_cast<unsigned short>(ratio));
  if (flags & kPlaceHasName)
    PutString(name);
  if (flags & kPlaceHasClipDepth)
    PutWord(static_cast<unsigned short>(clipDepth));

  // A failure while the effects are written leaves the tag incomplete: it is
  // dropped rather than finished with a count that disagrees with its data.
  try {
    if (flags2 & kPlace2HasFilterList) {
      PutByte(static_cast<unsigned char>(enabledFilters));
      filters->WriteEnabledFilters(*this);
    }
    if (flags2 & kPlace2HasBlendMode)
      PutByte(static_cast<unsigned char>(blendMode));
    if (flags2 & kPlace2HasCacheAsBitmap)
      PutByte(1);
    if (flags2 & kPlace2HasVisible)
      PutByte(visible ? 1 : 0);
    if (flags2 & kPlace2OpaqueBackground) {
      // The caller's colour is const, so a copy gets alpha 255. BackgroundKey raises alpha the
      // same way, which keeps the placed colour in step with later comparisons in MoveObject.
      SRGB opaque = *background;
      opaque.rgb.alpha = 255;
      PutColor(opaque, 1);
    }
    if (persistent)
      persistentData->WritePersistentDataIfNeeded(this);
  } catch (...) {
    AbandonTag();
    throw;
  }
  // With clip actions the tag stays open so that they can be appended, and the caller then has to
  // finish it.
  if (!hasClipActions)
    FinishTag();
}

// Writes only what differs between the old and new state of the object at this depth. The move
// flag is set from the start, so flags equal to kPlaceMove means that none of the basic properties
// changed.
void ScriptRecorder::MoveObject(unsigned short depth, unsigned short oldId, unsigned short newId,
                                const MATRIX* oldMatrix, const MATRIX* newMatrix, const ColorTransform* oldColor,
                                const ColorTransform* newColor, int oldRatio, int newRatio,
                                const SwfFilterList* oldFilters, const SwfFilterList* newFilters, int oldBlend,
                                int newBlend, signed char oldCache, signed char newCache, bool oldVisible,
                                bool newVisible, const SRGB* oldBackground, const SRGB* newBackground) {
  int flags = kPlaceMove;
  if (oldId != newId)
    flags |= kPlaceHasCharacter;
  if (!MatricesEqual(oldMatrix, newMatrix))
    flags |= kPlaceHasMatrix;
  if (!ColorTransformsEqual(oldColor, newColor))
    flags |= kPlaceHasColorTransform;
  if (oldRatio != newRatio)
    flags |= kPlaceHasRatio;

  bool cacheEqual = (oldCache != 0) == (newCache != 0);
  // A tag is skipped only when no change can be expressed in the target version. With version 10,
  // for example, an object whose visibility alone changed gets no tag.
  if (flags == kPlaceMove) {
    if (version < 8)
      return;
    if (FilterListsEqual(oldFilters, newFilters) && oldBlend == newBlend && cacheEqual &&
        (version < 11 || (oldVisible == newVisible && BackgroundKey(oldBackground) == BackgroundKey(newBackground))))
      return;
  }

  int newEnabled = EnabledFilters(newFilters);
  int flags2 = 0;
  if (version >= 8) {
    // The test is whether either state has an enabled filter, not whether the lists differ, so a
    // filtered object that merely moves has its list written again.
    if ((oldFilters || newFilters) && (newEnabled > 0 || EnabledFilters(oldFilters) > 0))
      flags2 |= kPlace2HasFilterList;
    if (oldBlend != newBlend)
      flags2 |= kPlace2HasBlendMode;
    if (!cacheEqual)
      flags2 |= kPlace2HasCacheAsBitmap;
  }
  if (version >= 11) {
    if (oldVisible != newVisible)
      flags2 |= kPlace2HasVisible;
    if (BackgroundKey(oldBackground) != BackgroundKey(newBackground))
      flags2 |= kPlace2OpaqueBackground;
  }

  if (flags2 == 0) {
    StartTag(26, 0);
    PutByte(static_cast<unsigned char>(flags));
  } else {
    StartTag(70, newEnabled > 0 ? 1 : 0);
    PutByte(static_cast<unsigned char>(flags));
    PutByte(static_cast<unsigned char>(flags2));
  }
  PutWord(depth);
  if (flags & kPlaceHasCharacter)
    PutWord(newId);
  if (flags & kPlaceHasMatrix) {
    // A matrix that went away has to be written as identity: leaving the field out would keep the
    // old matrix on the object. The cleared colour transform below serves the same purpose.
    MATRIX identity;
    MatrixIdentity(&identity);
    PutMatrix(newMatrix ? newMatrix : &identity);
  }
  if (flags & kPlaceHasColorTransform) {
    ColorTransform clear{};
    clear.Clear();
    PutColorTransform(newColor ? newColor : &clear, 1);
  }
  if (flags & kPlaceHasRatio)
    PutWord(static_cast<unsigned short>(newRatio));

  try {
    if (flags2 & kPlace2HasFilterList) {
      // Going from two enabled filters to none writes a count of 0 and no filter data, which
      // removes the old ones.
      PutByte(static_cast<unsigned char>(newEnabled));
      if (newEnabled > 0)
        newFilters->WriteEnabledFilters(*this);
    }
    if (flags2 & kPlace2HasBlendMode)
      PutByte(static_cast<unsigned char>(newBlend));
    // Unlike a first placement, a move must also be able to switch caching off, hence the explicit
    // 0.
    if (flags2 & kPlace2HasCacheAsBitmap)
      PutByte(newCache ? 1 : 0);
    if (flags2 & kPlace2HasVisible)
      PutByte(newVisible ? 1 : 0);
    if (flags2 & kPlace2OpaqueBackground) {
      SRGB color{};
      // A background that no longer shows has key 0, so a fully transparent colour is written to
      // clear the old one.
      color.all = BackgroundKey(newBackground);
      PutColor(color, 1);
    }
  } catch (...) {
    AbandonTag();
    throw;
  }
  FinishTag();
}
