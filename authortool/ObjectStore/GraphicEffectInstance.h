// GraphicEffectInstance: what an object looks like beyond its geometry. A
// colour effect, a filter list, a blend mode, bitmap caching (cache as
// bitmap, or export as bitmap, which stands a rendered bitmap in for the
// object), an opaque background colour for such bitmaps and a visibility
// flag for the published movie.
//
// Owners (symbol instances, script-class objects, compiled clips, classic
// text) carry it as a base and point their CPicObj's effect pointer at it;
// their constructors OR the capabilities they allow into `capabilities`.
// Each setter saves the owner's undo state (DoSaveUndo), invalidates the
// owner and, when the owner is the target of a motion tween, routes the
// change into the tween's motion as well (which writes its evaluated colour
// effect and filters back into the instance).
//
// Filter lists: `filters` is null when the owner has none, never an empty
// list after the setters here. The lists handed in are copied by cloning.
//
// Blend modes are the SWF values: 1 normal, 2 layer, 3 multiply, 4 screen,
// 5 lighten, 6 darken, 7 difference, 8 add, 9 subtract, 10 invert, 11
// alpha, 12 erase, 13 overlay, 14 hard light.
//
// Bitmap mode: 1 cache as bitmap, 2 export as bitmap, 0 neither; never both.
//
// Filter bitmaps (FilterBitmaps.cpp): an owner with filters is drawn on the
// stage through its effect bitmap, the owner rendered without filters into
// 32-bit pixels and run through each filter in turn; its rectangle is in
// twips of the drawing space of the context it was made for (device pixels
// times 20). Export as bitmap stands a bitmap instance rendered from the
// owner (the bitmap object) in for it. Both are caches, remade when the
// setters have marked them dirty. Rendered bitmaps are at most 3999 pixels
// a side.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ObjectStore/ColorEffect.h"
#include "playerengine/Geometry.h"

class CDraw;
class CDocumentPage;
class CObList;
class CPicBitmap;
class CPicBounds;
class CPicFrame;
class CPicObj;
class CPicPage;
class CDocumentModel;
class CSketchDoc;
class IStagePlayer;
class CString;
class CStringArray;
class GraphicEffectInstance;
struct Matrix3D;
struct SBitmap;

// Resets the context's matrices for drawing twips into a pixel bitmap: view
// identity, the renderer's second matrix a scale of 4, then a scale of one
// twentieth.
void ResetDrawingMatrix(CDraw* draw);
// The object's layer allows drawing it through its filter bitmap: not an
// outline layer, not a locked mask layer (true without a layer).
bool ShouldDrawBitmap(CPicObj* object);

// The owner's undo record carries one of these (owners' undo items derive
// from CUndoItem and from this): the instance's state when it was saved.
class GraphicEffectInstanceUndoItem
{
public:
    GraphicEffectInstanceUndoItem() = default;
    GraphicEffectInstanceUndoItem(const GraphicEffectInstanceUndoItem&) = delete;
    GraphicEffectInstanceUndoItem& operator=(const GraphicEffectInstanceUndoItem&) = delete;
    virtual ~GraphicEffectInstanceUndoItem();

    // Puts the saved state back into the saved instance (no undo recorded
    // here: the owner's item records the redo state before calling it).
    void ApplyGraphicEffectInstanceUndoItem();

private:
    friend class GraphicEffectInstance;

    ColorTransformExtended m_colorEffect;
    GraphicEffectInstance* m_instance = nullptr;
    CObList* m_filters = nullptr;
    uint8_t m_blendMode = 1;
    bool m_cacheAsBitmap = false;
    bool m_visible = true;
    bool m_use32Bits = true;
    SRGB m_backgroundColor{};
    bool m_exportAsBitmap = false;
};

class GraphicEffectInstance
{
public:
    enum Capability : uint8_t {
        kSupportsColorEffect = 0x01,
        kSupportsFilters = 0x02,
        kSupportsBlendMode = 0x04,
        kSupportsCacheAsBitmap = 0x08,
        kSupportsOpaqueBackground = 0x10,
        kSupportsExportAsBitmap = 0x20,
        kSupportsVisibility = 0x40,
    };
    enum ColorMode : int32_t { kColorNone = 0, kColorBrightness = 1, kColorTint = 2, kColorAdvanced = 3, kColorAlpha = 4 };

    explicit GraphicEffectInstance(CPicObj* owner);
    GraphicEffectInstance(const GraphicEffectInstance&) = delete;
    GraphicEffectInstance& operator=(const GraphicEffectInstance&) = delete;
    virtual ~GraphicEffectInstance();

    // Export as bitmap is possible: the capability, an owner, and an owner
    // outside motion and classic tweens.
    virtual bool SupportsExportAsBitmap();
    // Replaces the filters by clones of `list` (null or empty: none). The
    // indexes describe the change for the motion tween: both set, a filter
    // moved; only `fromIndex`, it was removed; both -1, anything else.
    virtual void SetGraphicEffectList(const CObList* list, int fromIndex, int toIndex, bool onlyIfDifferent,
                                      signed char stayInSpan);
    // The warnings of saving as an older document version (above 114:
    // none); true when one was added.
    virtual bool GetSerializeWarning(int version, CStringArray& warnings);
    // Told after the export-as-bitmap state changed.
    virtual void SwitchedToBitmapObject() {}
    // The owner saves its undo item (whose effect part is filled through
    // SaveUndoForGraphicEffectInstance); each owner class answers with its
    // own SaveUndo. The base records nothing.
    virtual void SaveOwnerUndo() {}

    void DoSaveUndo() { SaveOwnerUndo(); }
    // Draws the owner's content for its effect bitmap, under the context's
    // current matrices; the base draws the owner.
    virtual void DrawOwnerUnfiltered(CDraw* draw);

    // Colour effect.
    void SetColorTransformMode(int mode, int amount, SRGB tint, signed char stayInSpan);
    // With `setMode` the transform decides the mode (advanced, or none for
    // the identity); on a motion tween target in alpha mode an alpha
    // effect's transform sets the alpha amount at the playhead instead.
    void SetColorTransform(const ColorTransform* transform, bool setMode, signed char stayInSpan);
    void SetColorEffectAlpha(int percent, signed char stayInSpan);
    void SetColorEffectBrightness(int percent, signed char stayInSpan);
    void SetColorEffectTint(int percent, SRGB color, signed char stayInSpan);
    // The whole colour effect at once (an owner's property panel or paste);
    // undoable, nothing when unchanged.
    void SetColorEffect(const ColorTransformExtended& effect);
    // The colour effect of the owner's motion tween at a frame; false while
    // the owner is no motion tween target.
    bool GetMotionObjColorXformMatrix(ColorTransformExtended* out, unsigned frameIndex, signed char usePlayhead);
    // The flag word and the eight terms (multipliers red, green, blue,
    // alpha, then the offsets), for the live stage.
    void stageColorXFormImpl(int& activeTermBits, short& redMultiplier, short& greenMultiplier,
                             short& blueMultiplier, short& alphaMultiplier, short& redOffset, short& greenOffset,
                             short& blueOffset, short& alphaOffset) const;

    // The undoable form of SetGraphicEffectList; marks both bitmaps dirty.
    void ChangeGraphicEffectsList(const CObList* list, signed char saveUndo, signed char onlyIfDifferent,
                                  int fromIndex, int toIndex);

    // Undoable; nothing when unchanged.
    void SetBlendMode(unsigned char code);
    // Not undoable: the bitmap flags.
    void SetCacheAsBitmap(bool on);
    void Set32BitsFlag(bool on);
    // The alpha byte is always made 0xFF.
    void SetMatteColor(SRGB color);
    // 0 sets the 32-bit flag, anything else clears it.
    void SetBitmapSize(int size);
    int GetBitmapMode() const;
    // False when the mode is refused; saves no undo.
    bool SetBitmapMode(int mode);

    void SaveUndoForGraphicEffectInstance(GraphicEffectInstanceUndoItem* item);

    // The component parameter "visible" of a component instance owner;
    // other owners have none.
    void SetComponentVisibleInfo(bool visible);
    void GetComponentVisibleInfo(bool& hasVisible, bool& visible);

    // The document folder's blend mode values: any code outside 2..14 is
    // written as 11 (normal), any value outside the table read as 1.
    static int ConvertToXKSBlendMode(unsigned char code);
    static unsigned char ConvertFromXKSBlendMode(int value);

    // The colour effect a motion tween span evaluated for its target: no
    // undo, not carried back into the tween.
    void SetColorEffectFromTween(const ColorTransformExtended& effect);

    // ----- State
    CPicObj* GetOwner() const { return m_owner; }
    uint8_t GetCapabilities() const { return m_capabilities; }
    void AddCapabilities(uint8_t bits) { m_capabilities |= bits; }
    bool Supports(Capability bit) const { return (m_capabilities & bit) != 0; }
    const ColorTransformExtended& GetColorEffect() const { return m_colorEffect; }
    // The owner's filters (null when it has none); owned by the instance.
    const CObList* GetFilters() const { return m_filters; }
    int GetSelectedFilterIndex() const { return m_selectedFilterIndex; }
    void SetSelectedFilterIndex(int index) { m_selectedFilterIndex = index; }
    uint8_t GetBlendMode() const { return m_blendMode; }
    bool GetCacheAsBitmap() const { return m_cacheAsBitmap; }
    bool GetVisible() const { return m_visible; }
    // The stored readers' setter; nothing else.
    void SetVisible(bool visible) { m_visible = visible; }
    bool Get32BitsFlag() const { return m_use32Bits; }
    SRGB GetMatteColor() const { return m_backgroundColor; }
    bool GetExportAsBitmap() const { return m_exportAsBitmap; }
    // The owner may be shown through its bitmap object (off while it is
    // edited or dragged).
    bool IsBitmapObjectEnabled() const { return m_bitmapObjectEnabled; }
    void SetBitmapObjectEnabled(bool on) { m_bitmapObjectEnabled = on; }
    // Exported as a bitmap: export as bitmap is on and the bitmap object
    // may stand in for the owner.
    bool ExportsAsBitmap() const { return m_exportAsBitmap && m_bitmapObjectEnabled; }
    bool IsEffectBitmapDirty() const { return m_effectBitmapDirty; }
    bool IsBitmapObjectDirty() const { return m_bitmapObjectDirty; }
    void SetEffectBitmapDirty(bool dirty) { m_effectBitmapDirty = dirty; }
    void SetBitmapObjectDirty(bool dirty) { m_bitmapObjectDirty = dirty; }
    // Set only while an in-between of a tween is written with the tween's
    // own colour transform: the owner then leaves its own colour out.
    bool GetTweenColorOverride() const { return m_tweenColorOverride; }
    void SetTweenColorOverride(bool on) { m_tweenColorOverride = on; }

    // ----- Filter bitmaps
    // The largest side of a rendered bitmap, pixels.
    static constexpr int kMaxBitmapSide = 3999;

    // Renders the owner without filters into `bitmap` (made here, 32-bit),
    // pixel (0, 0) at `rect`'s top-left corner; `rect` is in twips of the
    // drawing space (device pixels times 20). False, the context untouched,
    // when the pixels cannot be made.
    bool DrawObjectIntoBitmap(SBitmap* bitmap, CDraw* draw, const SRECT* rect);
    // Renders the effect bitmap for drawing with `draw`: false (no effect
    // bitmap) when the owner cannot be rendered.
    bool GenerateGraphicEffectBitmap(CDraw* draw);
    // The effect bitmap (null when none); owned by the instance.
    SBitmap* GetEffectBitmap() const { return m_effectBitmap; }
    // Runs `pixels` (32-bit) through each filter of `filters` that draws,
    // in turn; each output takes its place. An output's frame is in twips:
    // its pixels' place relative to the first input's top-left pixel. A
    // filter without memory for its output leaves the image so far.
    static void ApplySurfaceFilters(const CObList* filters, std::unique_ptr<SBitmap>& pixels);
    // Grows `bounds` by what the owner's filters add (the clean effect
    // bitmap's rectangle when there is one).
    void AddGraphicEffectBbox(CPicBounds* bounds, Matrix3D* matrix3D);
    // Grows `bounds` by what `filters` (not null) add.
    static void AddGraphicEffectBbox(CPicBounds* bounds, const CObList* filters, IStagePlayer* player,
                                     Matrix3D* matrix3D);

    // Export as bitmap: the bitmap object, rendered when dirty or missing;
    // null unless export is on and the bitmap object enabled, or when it
    // cannot be rendered.
    CPicBitmap* GetBitmapObject();
    // The bitmap object as it is (null when none was rendered), never
    // rendered here.
    CPicBitmap* CurrentBitmapObject() const { return m_bitmapObject; }
    // Renders the bitmap object of a symbol instance owner with a document;
    // export is switched off when that fails. Never leaves undo records or
    // marks the document modified.
    void GenerateBitmapObject();
    bool IsGeneratingBitmapObject() const { return m_generatingBitmapObject; }
    // Set while the owner is drawn into its effect bitmap (its drawing then
    // draws the content itself).
    bool IsDrawingIntoBitmap() const { return m_drawingIntoBitmap; }
    // A bitmap instance showing `obj` rendered over `rect` (twips), with a
    // bitmap item of its own; null without a document, for a rectangle of
    // more than 3999 pixels a side (after telling the user) or without
    // memory.
    static CPicBitmap* CreateBitmapFromObject(CDocumentModel* doc, CPicObj* obj, const SRECT* rect, SRGB background,
                                              bool transparent);
    // A bitmap instance showing frame `frame` of `page` rendered over
    // `rect` (twips), followed by `matrix` when given; the size halved
    // `halvings` times and scaled back by the instance's matrix. With
    // `addToLibrary` its bitmap item joins the document's library under
    // `name` (empty: "Bitmap " and a number), made unique among the top
    // level's names, and its pixels are written as its source at the next
    // save. Null without a page, for more than 3999 pixels a side (after
    // telling the user) or without memory.
    static CPicBitmap* CreateBitmapFromPage(CDocumentModel* doc, CPicPage* page, const SRECT* rect, SRGB background,
                                            bool transparent, bool addToLibrary, int halvings, int frame,
                                            const CString& name, const MATRIX* matrix);
    // The shared bitmap of the owner symbol's page; null for other owners.
    CPicBitmap* GetSymbolPageBitmapObject();
    // Deletes a bitmap instance made by the two above together with its
    // bitmap item when that item is no library item, with `doc` as the
    // delete context.
    static void DeleteBitmapObject(CPicBitmap* object, CDocumentModel* doc);
    // Marks the bitmap objects of every instance showing `page` (and of the
    // instances holding those, up the pages) dirty after the symbol was
    // edited; refreshes the live stage's components once when
    // `refreshPending`, and answers whether that refresh is still pending.
    static bool ResetSymbolPageBitmapObject(CDocumentPage* page, CDocumentModel* doc, bool refreshPending,
                                            CObList* visited);
    // Switches the bitmap objects of `objects` off (while they are dragged
    // or edited) or on again; always false.
    static bool ResetSymbolBitmapObject(std::vector<CPicObj*>& objects, bool enable, bool unused);
    // Appends to `out` the objects of `first`, then of `second`, that are
    // exported as bitmaps or are shapes that are not drawing objects.
    static void GetSymbolBitmapObjectList(std::vector<CPicObj*>& first, std::vector<CPicObj*>& second,
                                          std::vector<CPicObj*>& out);

    // The filter list that stands in for the owner's own while the classic
    // tween measures an in-between's bounds (null: none); hands back the
    // list it replaced, which the caller puts back the same way.
    CObList* SwapFilters(CObList* list);

protected:
    // The owner's stored-form readers fill the colour effect in place.
    ColorTransformExtended& ColorEffectForReading() { return m_colorEffect; }

private:
    friend class GraphicEffectInstanceUndoItem;

    // The owner is a motion tween target whose tween takes the change.
    bool OwnerInMotionTween() const;
    // The owner's motion tween span, when a colour change is carried into it
    // (the span is not applying or ignoring colour changes itself).
    CPicFrame* ColorRoutingSpan() const;
    void InvalidateOwner();
    void MarkBitmapsForFlagChange();
    // Deletes the bitmap object with its bitmap item.
    void DropBitmapObject();

    ColorTransformExtended m_colorEffect;
    CObList* m_filters = nullptr;
    int32_t m_selectedFilterIndex = 0;
    bool m_effectBitmapDirty = true;
    bool m_cacheAsBitmap = false;
    bool m_visible = true;
    uint8_t m_blendMode = 1;
    bool m_tweenColorOverride = false;
    uint8_t m_capabilities = 0;
    bool m_use32Bits = true;
    SRGB m_backgroundColor;
    bool m_bitmapObjectDirty = true;
    bool m_exportAsBitmap = false;
    bool m_bitmapObjectEnabled = true;
    bool m_generatingBitmapObject = false;
    // Set while the owner is drawn into its effect bitmap.
    bool m_drawingIntoBitmap = false;
    SBitmap* m_effectBitmap = nullptr;
    CPicBitmap* m_bitmapObject = nullptr;
    CPicObj* m_owner;
};
