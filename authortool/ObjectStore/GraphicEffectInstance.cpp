/*
 * Keeps an object's colour effect, filters, blend mode and bitmap settings, and carries changes to
 * the places that depend on them: the motion tween span of the owner, a component's visible
 * parameter and the live stage. The colour and blend mode setters return early when nothing
 * changes, then invalidate the owner and save undo before they store, so that undo sees the old
 * values. In a motion tween, colour and filter edits also go to the span, and
 * SetColorEffectFromTween takes values back without undo or routing. Dirty flags mark the two
 * bitmaps as out of date.
 */
#include "ObjectStore/GraphicEffectInstance.h"

#include <memory>

#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/PropertyInstance.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StagePlayer.h"
#include "mivrel/Collections.h"
#include "playerengine/Bitmap.h"

namespace {

// Only the eight terms count. Flags, kind and amount are left out, so a plain transform can be
// compared with the stored extended one.
bool TermsEqual(const ColorTransform& a, const ColorTransform& b)
{
    return a.aa == b.aa && a.ab == b.ab && a.ra == b.ra && a.rb == b.rb && a.ga == b.ga && a.gb == b.gb &&
           a.ba == b.ba && a.bb == b.bb;
}

// The amount (0 to 100) of the alpha effect whose transform `t` is; false
// when `t` is no alpha effect's transform.
bool AlphaEffectAmountOf(const ColorTransform& t, int& amount)
{
    if (t.aa < 0 || t.aa > 256)
        return false;
    ColorTransformExtended alpha;
    const int percent = CalculateXFormValHelper(t.aa, 100, 256);
    // The percentage is turned back into a transform and all terms compared. This refuses a
    // transform with any other term changed, and an alpha multiplier that no whole percentage
    // reproduces.
    SetColorMatrixForAlpha(percent, &alpha);
    if (!TermsEqual(alpha, t))
        return false;
    amount = percent;
    return true;
}

// Blend mode code (1 to 14) to the document folder's value, by code.
constexpr int kXKSBlendModes[15] = {11, 11, 8, 10, 13, 9, 3, 4, 1, 12, 7, 2, 5, 14, 6};

} // namespace

// ---------------------------------------------------------------------------
// The undo record

GraphicEffectInstanceUndoItem::~GraphicEffectInstanceUndoItem()
{
    // The record owns its filter list, a copy made by SaveUndoForGraphicEffectInstance.
    FreeGraphicEffectsList(m_filters);
}

// Puts the saved state back without saving undo again: fields whose setters would do so, such as
// the colour effect and blend mode, are written directly.
void GraphicEffectInstanceUndoItem::ApplyGraphicEffectInstanceUndoItem()
{
    GraphicEffectInstance* e = m_instance;
    if (!e)
        return;
    // The list is copied, not handed over, so the record keeps its own and can be applied again.
    // Equal lists are skipped.
    e->SetGraphicEffectList(m_filters, -1, -1, true, 0);
    e->m_colorEffect = m_colorEffect;
    e->m_blendMode = m_blendMode;
    e->m_effectBitmapDirty = true;
    e->SetCacheAsBitmap(m_cacheAsBitmap);
    e->m_visible = m_visible;
    // A component also holds its visibility as a parameter, which has to follow the restored flag.
    e->SetComponentVisibleInfo(m_visible);
    e->Set32BitsFlag(m_use32Bits);
    e->SetMatteColor(m_backgroundColor);
    // Written directly rather than through SetBitmapMode, so no bitmap object is rendered or
    // dropped here; the dirty flag below marks it as out of date.
    e->m_exportAsBitmap = m_exportAsBitmap;
    e->m_bitmapObjectDirty = true;
}

// ---------------------------------------------------------------------------
// GraphicEffectInstance

GraphicEffectInstance::GraphicEffectInstance(CPicObj* owner) : m_owner(owner)
{
    // Opaque white, the colour GetSerializeWarning takes as needing no warning.
    m_backgroundColor.all = 0xFFFFFFFF;
}

GraphicEffectInstance::~GraphicEffectInstance()
{
    // The owner is being destroyed: the list goes without telling the live
    // stage about an object that is on its way out.
    FreeGraphicEffectsList(m_filters);
    m_filters = nullptr;
    delete m_effectBitmap;
    m_effectBitmap = nullptr;
    DropBitmapObject();
}

void GraphicEffectInstance::InvalidateOwner()
{
    if (m_owner)
        m_owner->Invalidate(CPicObj::kInvalidateSelf);
}

// The last test makes sure a frame exists, so callers may use GetFrameFromPicObj without a null
// check once this is true.
bool GraphicEffectInstance::OwnerInMotionTween() const
{
    return m_owner && m_owner->BelongsToMotionObject() && m_owner->GetFrameFromPicObj();
}

// The span that colour edits must be sent to, or null. It is also null while the span reports that
// it is applying a colour transform or ignoring such calls; setters called then store the value
// here instead of sending it back to the span.
CPicFrame* GraphicEffectInstance::ColorRoutingSpan() const
{
    if (!OwnerInMotionTween())
        return nullptr;
    CPicFrame* span = m_owner->GetFrameFromPicObj();
    return span->IsApplyingMotionObjectColorTransform() || span->ShouldIgnoreApplyColorTransformCalls() ? nullptr
                                                                                                         : span;
}

// An owner in a motion tween or classic tween is refused even when its kind supports the mode.
bool GraphicEffectInstance::SupportsExportAsBitmap()
{
    return Supports(kSupportsExportAsBitmap) && m_owner && !OwnerInMotionTween() &&
           !m_owner->BelongsToClassicMotionTween();
}

// ----- Colour effect

void GraphicEffectInstance::SetColorEffect(const ColorTransformExtended& effect)
{
    // Replaces the whole record, terms and mode together, and does not route it to a span as
    // SetColorTransformMode does.
    if (effect == m_colorEffect)
        return;
    InvalidateOwner();
    DoSaveUndo();
    m_colorEffect = effect;
}

// Stores the kind, amount and colour only. The multipliers and offsets are untouched, so the
// effect setters below write those first through SetColorTransform.
void GraphicEffectInstance::SetColorTransformMode(int mode, int amount, SRGB tint, signed char stayInSpan)
{
    if (mode == m_colorEffect.m_kind && amount == m_colorEffect.m_percent && tint.all == m_colorEffect.m_color.all) {
        // The stored amount is the span's first frame's: at a later frame
        // the tween's own amount decides.
        if (!OwnerInMotionTween())
            return;
        // Starts at the requested amount, so a span that leaves it alone counts as no change. With
        // 50 stored and requested, a tween amount of 80 at the playhead still goes on to be set.
        double tweened = amount;
        m_owner->GetFrameFromPicObj()->MotionGetColorTransformPercent(m_owner, mode, tweened, stayInSpan != 0);
        if (tweened == static_cast<double>(amount))
            return;
    }
    InvalidateOwner();
    DoSaveUndo();
    m_colorEffect.m_kind = mode;
    m_colorEffect.m_percent = amount;
    m_colorEffect.m_color = tint;
    // The record is filled in before this call because the span is given the whole of it.
    if (CPicFrame* span = ColorRoutingSpan())
        span->ApplyColorTransformToMotionObject(&m_colorEffect, stayInSpan != 0);
    m_bitmapObjectDirty = true;
}

void GraphicEffectInstance::SetColorTransform(const ColorTransform* transform, bool setMode, signed char stayInSpan)
{
    if (!transform)
        return;
    // A tween's alpha effect is keyed by its amount, never by the terms: a
    // transform that decides the mode (one term written on its own) and is
    // still an alpha effect's changes that amount at the playhead. Compared
    // with the tween's amount there, not with the stored terms, which are
    // the span's first frame's.
    int alpha = 0;
    if (setMode && m_colorEffect.m_kind == kColorAlpha && ColorRoutingSpan() &&
        AlphaEffectAmountOf(*transform, alpha)) {
        SetColorTransformMode(kColorAlpha, alpha, m_colorEffect.m_color, stayInSpan);
        return;
    }
    if (TermsEqual(*transform, m_colorEffect))
        return;
    InvalidateOwner();
    DoSaveUndo();
    // A motion tween target keeps its transform: the tween writes the one
    // it evaluates back.
    if (CPicFrame* span = ColorRoutingSpan()) {
        span->ApplyColorTransformToMotionObject(transform, stayInSpan != 0);
        return;
    }
    // Assigning through the base reference replaces the terms and keeps what only the extended
    // record holds.
    static_cast<ColorTransform&>(m_colorEffect) = *transform;
    // Must come before the mode is chosen, which reads the flags: any flag set makes the effect
    // advanced, none makes it no effect.
    m_colorEffect.CalcFlags();
    if (setMode)
        m_colorEffect.m_kind = m_colorEffect.flags != 0 ? kColorAdvanced : kColorNone;
}

// The three effect setters leave a motion tween target's unchanged amount
// to SetColorTransformMode, which compares it with the tween's amount at the
// playhead: the stored one is the span's first frame's.
void GraphicEffectInstance::SetColorEffectAlpha(int percent, signed char stayInSpan)
{
    if (m_colorEffect.m_kind == kColorAlpha && m_colorEffect.m_percent == percent && !OwnerInMotionTween())
        return;
    ColorTransformExtended record;
    SetColorMatrixForAlpha(percent, &record);
    // The mode is left alone here, since deciding it from the terms would make this an advanced
    // effect. The call to SetColorTransformMode then records it as alpha with its percentage.
    SetColorTransform(&record, false, stayInSpan);
    SRGB tint;
    // Alpha has no tint of its own. A fixed colour keeps SetColorTransformMode's comparison from
    // seeing a change where there is none.
    tint.all = 0xFF000000;
    SetColorTransformMode(kColorAlpha, percent, tint, stayInSpan);
}

// Works in the same two steps as the alpha setter: terms first, then mode and amount.
void GraphicEffectInstance::SetColorEffectBrightness(int percent, signed char stayInSpan)
{
    if (m_colorEffect.m_kind == kColorBrightness && m_colorEffect.m_percent == percent && !OwnerInMotionTween())
        return;
    ColorTransformExtended record;
    SetColorMatrixForBrightness(percent, &record);
    SetColorTransform(&record, false, stayInSpan);
    SRGB tint;
    tint.all = 0xFF000000;
    SetColorTransformMode(kColorBrightness, percent, tint, stayInSpan);
}

// The colour counts as well as the amount: 50 percent of another colour is a change.
void GraphicEffectInstance::SetColorEffectTint(int percent, SRGB color, signed char stayInSpan)
{
    if (m_colorEffect.m_kind == kColorTint && m_colorEffect.m_percent == percent &&
        m_colorEffect.m_color.all == color.all && !OwnerInMotionTween())
        return;
    ColorTransformExtended record;
    SetColorMatrixForTint(percent, color.rgb.red, color.rgb.green, color.rgb.blue, &record);
    SetColorTransform(&record, false, stayInSpan);
    SetColorTransformMode(kColorTint, percent, color, stayInSpan);
}

// Takes the value a tween has evaluated. It saves no undo and does not call the span, as this is
// not an edit and would otherwise go back to where it came from.
void GraphicEffectInstance::SetColorEffectFromTween(const ColorTransformExtended& effect)
{
    if (effect == m_colorEffect)
        return;
    m_colorEffect = effect;
    m_effectBitmapDirty = true;
    m_bitmapObjectDirty = true;
}

// Gives the colour effect at one frame of the owner's span, chosen by index or by the playhead.
// Returns false and leaves out untouched when the owner is not in a motion object span on a page,
// the frame lies outside the span, or the span has no colour changes.
bool GraphicEffectInstance::GetMotionObjColorXformMatrix(ColorTransformExtended* out, unsigned frameIndex,
                                                         signed char usePlayhead)
{
    CPicFrame* span = out && m_owner && m_owner->GetParent() ? m_owner->GetParent()->GetCPicFramePtr() : nullptr;
    if (!span || !span->IsMotionObject(true) || !m_owner->OwnerPage())
        return false;
    const int frame = usePlayhead ? span->GetPlayheadFrame() : static_cast<int>(frameIndex);
    if (frame < 0 || !span->IsFrameIndexWithinSpan(static_cast<unsigned>(frame)) || !span->HasColorChanges())
        return false;
    *out = m_colorEffect;
    // Records are looked up by offset from the span's start: frame 14 of a span starting at 10 is
    // offset 4. Offset 0, or a missing record, keeps the instance's own terms, which are those of
    // the first frame.
    const int offset = frame - span->FrameNum();
    if (const CBetweenInfo* record = offset > 0 ? span->GetBetweenInfo(static_cast<unsigned>(offset), 0) : nullptr) {
        static_cast<ColorTransform&>(*out) = record->m_colorTransform;
    }
    // The terms alone do not tell the mode, so kind, amount and colour come from the span.
    span->GetColorTransformSettingsForMotionObject(frameIndex, usePlayhead != 0, out->m_kind, out->m_percent,
                                                   out->m_color);
    return true;
}

void GraphicEffectInstance::stageColorXFormImpl(int& activeTermBits, short& redMultiplier, short& greenMultiplier,
                                                short& blueMultiplier, short& alphaMultiplier, short& redOffset,
                                                short& greenOffset, short& blueOffset, short& alphaOffset) const
{
    activeTermBits = m_colorEffect.flags;
    redMultiplier = m_colorEffect.ra;
    greenMultiplier = m_colorEffect.ga;
    blueMultiplier = m_colorEffect.ba;
    alphaMultiplier = m_colorEffect.aa;
    redOffset = m_colorEffect.rb;
    greenOffset = m_colorEffect.gb;
    blueOffset = m_colorEffect.bb;
    alphaOffset = m_colorEffect.ab;
}

// ----- Filters

void GraphicEffectInstance::SetGraphicEffectList(const CObList* list, int fromIndex, int toIndex,
                                                 bool onlyIfDifferent, signed char stayInSpan)
{
    // The list is copied and stays the caller's. It must be separate from m_filters, because the
    // old list is freed before the span is given this one. The two indexes matter only to the
    // span.
    if (onlyIfDifferent && IsGraphicEffectListEqual(m_filters, list))
        return;
    // A null list and an empty one both mean no filters and are stored as null.
    if (!list || list->IsEmpty()) {
        FreeGraphicEffectsList(m_filters);
        m_filters = nullptr;
    } else {
        // The new list is complete before the old one goes: a failure while
        // it is made reaches the caller with the instance unchanged.
        OwnedGraphicEffectList fresh(new CObList(10));
        CopyGraphicEffectList(fresh.get(), list);
        FreeGraphicEffectsList(m_filters);
        m_filters = fresh->IsEmpty() ? nullptr : fresh.release();
    }
    if (OwnerInMotionTween())
        m_owner->GetFrameFromPicObj()->ApplyFilterChangeToMotionObject(list, fromIndex, toIndex, stayInSpan);
    // An owner outside a document has no stage to tell. Otherwise the owner is redrawn only when
    // the stage player reports true.
    if (CDocumentModel* doc = m_owner ? m_owner->OwnerModel() : nullptr)
        if (doc->GetStagePlayerManager().CacheChangedObjects(m_owner, true))
            InvalidateOwner();
}

void GraphicEffectInstance::ChangeGraphicEffectsList(const CObList* list, signed char saveUndo,
                                                     signed char onlyIfDifferent, int fromIndex, int toIndex)
{
    // Tested here as well as in SetGraphicEffectList, so that an unchanged list saves no undo.
    if (onlyIfDifferent && IsGraphicEffectListEqual(m_filters, list))
        return;
    // Has to come before the new list is set, which frees the old one.
    if (saveUndo)
        DoSaveUndo();
    SetGraphicEffectList(list, fromIndex, toIndex, onlyIfDifferent != 0, 0);
    m_effectBitmapDirty = true;
    m_bitmapObjectDirty = true;
}

// Ownership passes both ways: the instance takes the given list and the caller must free the one
// returned. Undo, the span, the stage and the dirty flags are not touched.
CObList* GraphicEffectInstance::SwapFilters(CObList* list)
{
    CObList* previous = m_filters;
    m_filters = list;
    return previous;
}

// ----- Blend mode and bitmaps

void GraphicEffectInstance::SetBlendMode(unsigned char code)
{
    if (code == m_blendMode)
        return;
    InvalidateOwner();
    DoSaveUndo();
    m_blendMode = code;
}

void GraphicEffectInstance::SetCacheAsBitmap(bool on)
{
    if (on == m_cacheAsBitmap)
        return;
    // Only switching on asks for a new effect bitmap; switching off leaves the flag as it was.
    m_cacheAsBitmap = on;
    if (on)
        m_effectBitmapDirty = true;
}

// Depth and matte colour affect whichever bitmap is in use: the effect bitmap when caching,
// otherwise the bitmap object.
void GraphicEffectInstance::MarkBitmapsForFlagChange()
{
    if (m_cacheAsBitmap)
        m_effectBitmapDirty = true;
    else
        m_bitmapObjectDirty = true;
}

void GraphicEffectInstance::Set32BitsFlag(bool on)
{
    if (on == m_use32Bits)
        return;
    m_use32Bits = on;
    MarkBitmapsForFlagChange();
}

void GraphicEffectInstance::SetBitmapSize(int size)
{
    // Size 0 stands for 32 bits; any other size switches the flag off.
    Set32BitsFlag(size == 0);
}

void GraphicEffectInstance::SetMatteColor(SRGB color)
{
    // Alpha is forced before the comparison, so colours that differ only in alpha count as equal:
    // transparent white changes nothing on the initial opaque white.
    color.rgb.alpha = 0xFF;
    if (color.all == m_backgroundColor.all)
        return;
    m_backgroundColor = color;
    MarkBitmapsForFlagChange();
}

// Codes are 0 for none, 1 for cache as bitmap and 2 for export as bitmap; cache wins if both flags
// are set.
int GraphicEffectInstance::GetBitmapMode() const
{
    return m_cacheAsBitmap ? 1 : m_exportAsBitmap ? 2 : 0;
}

// Returns whether the mode was taken. Modes 1 and 2 need support and each clears the other's flag,
// mode 0 is taken for any owner, and other values are refused.
bool GraphicEffectInstance::SetBitmapMode(int mode)
{
    const bool was = m_exportAsBitmap;
    bool accepted = false;
    if (mode == 2 && SupportsExportAsBitmap()) {
        m_exportAsBitmap = true;
        m_cacheAsBitmap = false;
        accepted = true;
    } else if (mode == 1 && Supports(kSupportsCacheAsBitmap)) {
        m_cacheAsBitmap = true;
        m_exportAsBitmap = false;
        accepted = true;
    } else if (mode == 0) {
        m_cacheAsBitmap = false;
        m_exportAsBitmap = false;
        accepted = true;
    }
    // A refused mode changes nothing. Export as bitmap renders its bitmap
    // object at once (and is switched off again when that fails); leaving
    // it drops the bitmap object.
    if (m_exportAsBitmap != was) {
        m_effectBitmapDirty = true;
        m_bitmapObjectDirty = true;
        if (m_exportAsBitmap)
            GenerateBitmapObject();
        else
            DropBitmapObject();
        // Called on leaving the mode as well as on entering it.
        SwitchedToBitmapObject();
    }
    return accepted;
}

// ----- Save warnings and undo

bool GraphicEffectInstance::GetSerializeWarning(int version, CStringArray& warnings)
{
    // Versions above 114 get no warnings. The result tells whether at least one string was added.
    if (version > 114)
        return false;
    bool added = false;
    if (Supports(kSupportsCacheAsBitmap) && m_cacheAsBitmap && !m_use32Bits) {
        CKsaVersion::AddSerializeString(
            warnings, "$$$/IDS_EXPORT_WARNING_CACHE_AS_BITMAP_OPAQUE_BACKGROUND=Cache as bitmap with opaque background");
        added = true;
    } else if (SupportsExportAsBitmap() &&
               (!m_use32Bits || m_backgroundColor.all != 0xFFFFFFFFu || m_exportAsBitmap)) {
        CKsaVersion::AddSerializeString(warnings, "$$$/IDS_EXPORT_WARNING_RENDERBITMAP_SYMBOL=Render symbols as bitmaps");
        added = true;
    }
    if (Supports(kSupportsVisibility) && !m_visible) {
        CKsaVersion::AddSerializeString(warnings, "$$$/IDS_EXPORT_WARNING_VISIBLE=Instance invisible at runtime");
        added = true;
    }
    return added;
}

void GraphicEffectInstance::SaveUndoForGraphicEffectInstance(GraphicEffectInstanceUndoItem* item)
{
    if (!item)
        return;
    // The copy is made before the record is touched, so a failure while copying leaves the record
    // as it was.
    OwnedGraphicEffectList copy;
    if (m_filters) {
        copy.reset(new CObList(10));
        CopyGraphicEffectList(copy.get(), m_filters);
    }
    // A record that is filled again gives up its earlier list first.
    FreeGraphicEffectsList(item->m_filters);
    item->m_filters = copy.release();
    // A plain pointer that the record does not own; the instance must still exist when the record
    // is applied.
    item->m_instance = this;
    item->m_colorEffect = m_colorEffect;
    item->m_blendMode = m_blendMode;
    item->m_cacheAsBitmap = m_cacheAsBitmap;
    item->m_visible = m_visible;
    item->m_use32Bits = m_use32Bits;
    item->m_backgroundColor = m_backgroundColor;
    item->m_exportAsBitmap = m_exportAsBitmap;
}

// ----- Component visibility

namespace {

// The parameters of a component instance owner; null for other owners.
CUserProps* ComponentParameters(CPicObj* owner)
{
    if (!owner || !owner->IsComponent())
        return nullptr;
    if (CPicSymbol* sprite = owner->GetCPicSymbolPtr())
        return &sprite->GetPropertyInstance().m_instanceProps;
    return nullptr;
}

// The first parameter named visible, or null. The pointer leads into the collection itself, so
// writing through it changes the component's stored value.
NameValueInfo* VisibleParameter(CUserProps* parameters)
{
    if (!parameters)
        return nullptr;
    for (int i = 0; i < parameters->GetCount(); ++i)
        if ((*parameters)[i].GetVariableOrName() == CString(u"visible"))
            return &(*parameters)[i];
    return nullptr;
}

} // namespace

void GraphicEffectInstance::SetComponentVisibleInfo(bool visible)
{
    if (NameValueInfo* parameter = VisibleParameter(ComponentParameters(m_owner)))
        parameter->m_value.SetBoolean(visible ? 1 : 0);
}

void GraphicEffectInstance::GetComponentVisibleInfo(bool& hasVisible, bool& visible)
{
    // An owner without the parameter reads as visible, with hasVisible false to tell it from a
    // real setting.
    hasVisible = false;
    visible = true;
    if (const NameValueInfo* parameter = VisibleParameter(ComponentParameters(m_owner))) {
        hasVisible = true;
        visible = parameter->m_value.GetBoolean();
    }
}

// ----- Blend modes in the document folder

int GraphicEffectInstance::ConvertToXKSBlendMode(unsigned char code)
{
    // Codes 0, 1 and those above 14 all become 11, while code 4 becomes 13.
    return code >= 2 && code <= 14 ? kXKSBlendModes[code] : 11;
}

unsigned char GraphicEffectInstance::ConvertFromXKSBlendMode(int value)
{
    // The table's entries from 2 to 14 are all different and none is 11, so each of these codes
    // survives a round trip: 13 gives 4 again. The value 11 and unknown values fall through to 1.
    for (int code = 2; code <= 14; ++code)
        if (kXKSBlendModes[code] == value)
            return static_cast<unsigned char>(code);
    return 1;
}
