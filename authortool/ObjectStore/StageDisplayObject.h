// The application's proxies of objects in the stage movie's display list.
// DisplayObject wraps any display object (a sprite) by its script value;
// StageDisplayObject is the display object of one document object, made by
// the live stage's memory manager, with the drawing state last applied to
// it; DisplayShape wraps the shape object inside a shape display object.
// Every operation is one call into the stage movie through the player.
#pragma once

#include <cstdint>

#include "Geometry/FMatrix.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/StagePlayer.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CPicObj;
class StageDisplayObject;

// Where a display object goes back to when it leaves the stage.
class StageDisplayPool
{
public:
    virtual ~StageDisplayPool() = default;
    virtual void ReturnToPool(StageDisplayObject* display) = 0;
};

class DisplayObject
{
public:
    DisplayObject(IStagePlayer* player, std::int64_t atom) : m_player(player), m_atom(atom) {}
    virtual ~DisplayObject() = default;

    IStagePlayer* Player() const { return m_player; }
    std::int64_t Atom() const { return m_atom; }
    void SetAtom(std::int64_t atom) { m_atom = atom; }

    std::int64_t parent();
    long numChildren();
    std::int64_t getChildAt(long index);
    void removeChild(std::int64_t child);
    // A new object of the class (no arguments) added as the last child;
    // the value "addChild" answers.
    std::int64_t createAndAddChild(const char* className);
    bool visible();
    void visible(bool on);

protected:
    IStagePlayer* m_player;
    std::int64_t m_atom;
};

// The shape object inside a shape display object.
class DisplayShape
{
public:
    DisplayShape(IStagePlayer* player, std::int64_t atom) : m_player(player), m_atom(atom) {}
    std::int64_t Atom() const { return m_atom; }

    bool IsFlattenedShape();
    // True when every bit of the mask is set in the shape's data word.
    bool CheckFlag(long mask);
    bool ShowingHighlightSelection();
    void ShowHilightSelection(bool show);
    // The flag words, the bounds (grown by a twip on every side; an empty
    // rectangle passes none), the highlight and a colour.
    // With `changedWithin` (twips, the shape's space), the player is told
    // that all the shape changed since it was last built lies there.
    void SetFlagsAndBounds(long first, long second, const SRECT& bounds, bool highlight, long colour,
                           const SRECT* changedWithin = nullptr);
    // Exact bounds with area; grown by a twip on every side when flat.
    void SetBounds(const SRECT& bounds);
    void SetSizingMode(int mode);
    void DrawFrame(int frame);

private:
    std::int64_t Call(const char* member, long count, std::int64_t* arguments);

    IStagePlayer* m_player;
    std::int64_t m_atom;
};

class StageDisplayObject : public DisplayObject
{
public:
    // Drawing-context bits the proxies test: either of kOutlineMode set
    // means outline drawing.
    static constexpr std::uint32_t kOutlineMode = 0x4008;
    static constexpr std::uint32_t kRedrawPass = 0x2000;
    // The proxy's own bits (the top byte, kept by SetDrawContext): the
    // symbol shown is empty; set by SetDrawContext's own flag; hidden while
    // the symbol it shows is edited in place. The document objects' drawing
    // uses the others (highlight target, floater highlight allowed ...).
    static constexpr std::uint32_t kEmptySymbol = 0x80000000u;
    static constexpr std::uint32_t kHighlightTarget = 0x40000000u;
    static constexpr std::uint32_t kOwnFlag = 0x20000000u;
    static constexpr std::uint32_t kFloaterHighlight = 0x20000000u;
    static constexpr std::uint32_t kHiddenForInPlaceEdit = 0x04000000u;
    // A text's display object: placed as the text stands, not at the
    // in-between of a tween it is in (the top bit, which only a symbol's
    // display object reads as kEmptySymbol); and shown without the editing
    // border an input field without its own border gets in a view.
    static constexpr std::uint32_t kNotFollowingTweens = 0x80000000u;
    static constexpr std::uint32_t kNoBorder = 0x10000000u;

    StageDisplayObject(IStagePlayer* player, std::int64_t atom, StageDisplayPool* pool);
    // Unlocks the script object.
    ~StageDisplayObject() override;
    StageDisplayObject(const StageDisplayObject&) = delete;
    StageDisplayObject& operator=(const StageDisplayObject&) = delete;

    // ----- Local state.
    std::uint32_t Flags() const { return m_flags; }
    void SetFlags(std::uint32_t flags) { m_flags = flags; }
    void SetFlag(std::uint32_t bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    bool IsOutlineMode() const { return (m_flags & kOutlineMode) != 0; }
    void SetNotFollowingTweens(bool on) { SetFlag(kNotFollowingTweens, on); }
    void SetNoBorder(bool on) { SetFlag(kNoBorder, on); }
    // Whether the object's selection may show on it: false for one made
    // from the plain pool of a kind that has a selectable one; kept while
    // the proxy is reused.
    bool IsSelectable() const { return m_selectable; }
    void SetSelectable(bool selectable) { m_selectable = selectable; }
    std::uint32_t OutlineColor() const { return m_outlineColor; }
    CStagePlayerView* View() const { return m_view; }
    void SetView(CStagePlayerView* view) { m_view = view; }
    long FrameNumber() const { return m_frame; }
    void FrameNumber(long frame) { m_frame = frame; }
    long SymbolFrameNumber() const { return m_symbolFrame; }
    void SymbolFrameNumber(long frame) { m_symbolFrame = frame; }
    std::int64_t LastOnion() const { return m_lastOnion; }
    void SetLastOnion(std::int64_t frame) { m_lastOnion = frame; }
    // The onion mode a layer's display object was last drawn with (0 none,
    // 1 onion skins, 2 onion skins as outlines).
    int OnionMode() const { return m_onionMode; }
    void SetOnionMode(int mode) { m_onionMode = mode; }
    std::int64_t InBetweenMode() const { return m_inBetween; }
    void SetInBetweenMode(std::int64_t mode) { m_inBetween = mode; }
    // Partners: one link each way; destroying either clears the other's.
    StageDisplayObject* NextPartner() const { return m_next; }
    StageDisplayObject* PreviousPartner() const { return m_previous; }
    void SetNextPartner(StageDisplayObject* next);
    // The context's flags (the top byte kept), outline colour, view and
    // whether it draws a mask; the own flag sets or clears kOwnFlag.
    void SetDrawContext(const DrawContext* context, bool own);
    // Last drawn into a layer's mask sprite (DrawContext::drawsMask): a
    // drawing made again from the recorded flags draws all of a mask, not
    // a probe's first thing.
    bool DrawsMask() const { return m_drawsMask; }
    // True when the context draws differently: outlines on one side only,
    // other outline colours, or another redraw-pass bit.
    bool OutlineModeChanged(const DrawContext* context) const;

    // ----- Calls into the stage movie.
    // Ready for another document object ("Reinitialize" with its
    // identifier); the local state is reset.
    void Reinitialize(CPicObj* object);
    void Reinitialize(std::int64_t identifier);
    std::int64_t contentSprite();
    std::int64_t content();
    void content(std::int64_t atom);
    // The shape object of a shape display object.
    DisplayShape Shape() { return DisplayShape(m_player, content()); }
    void Select(bool selected, unsigned long kind, const SRECT* bounds, bool last);
    void ShowSelectionSprite(bool show);
    // The kind of object (its highlight category) whose colour frames the
    // selection bounds given to Select; 0 frames them grey.
    void SetSelectionKind(int kind);
    // The colour of the layer this object shows (the layer's word): with
    // the default highlight colour off, the selections within it are
    // framed in it.
    void SetLayerColour(std::uint32_t colour);
    // The selection bounds given to Select lie in a space `frame` carries
    // into the parent's (twips), and are framed along it, turned or skewed
    // as it is; null: they lie in the object's own space.
    void SetSelectionFrame(const MATRIX* frame);
    // Whether the display object was last told to show a selection.
    bool ShowsSelection() const { return m_showsSelection; }
    void Transform(const MATRIX& m);
    // Placed by `own` followed by `then` (a key object at a classic
    // in-between: its own matrix, then the span's): the display's matrix is
    // their composition, and the stage draws it at sub-pixels in the two
    // steps, each rounded as the renderer rounds it.
    void Transform(const MATRIX& own, const MATRIX& then);
    void Transform(const Matrix3D& m);
    void ClearTransform();
    // Back to its pool ("Destroy"; the script object stays locked).
    void Destroy();
    // A compiled clip's preview movie: width and height in twips (-1
    // unknown), the movie's key and the parameters' names and values.
    void loadInstance(CPicObj* object, int width, int height, const CString& key,
                      const std::vector<std::pair<CString, CString>>& parameters);
    void unloadInstance();
    // The document's blend mode (0 and 1 normal).
    void ApplyBlendMode(long mode);
    long IndexInParent();
    void RemoveChildrenFromContentSprite();
    CPicObj* Mask(bool on);
    std::int64_t MaskSprite();
    CPicObj* MaskObject();
    void ApplyScale9Grid(bool on, const SRECT& grid);
    void InDrag(bool dragging, bool copy, const SRECT* bounds);
    void InDragCopy(bool copy);
    void drawFilledCircle(double x, double y);
    void drawFilledRectangle(double x, double y);
    // A handle of the drawing context's kind at a point (pixels in the
    // parent's space); the bits from 0x1000 up, which the handles do not
    // read, keep several handles of one object apart.
    void drawFilledRectangle(double x, double y, int kind);
    // The same for a round handle of the drawing context's kind.
    void drawFilledCircle(double x, double y, int kind);
    void DrawCenterOfRotation(double x, double y);
    void ClearCenterOfRotation();
    void DrawRegistrationCross(double x, double y, bool on);
    void Draw3DAxis(const SPOINT points[4]);
    void TabOrder(int number, const SRECT& bounds);
    bool ContainingInstanceHasFilters();
    void ShowContainedTextOutlines(bool on);
    // The empty-symbol graphic while the symbol is empty and the context
    // is neither a thumbnail nor a flattened drawing; else cleared.
    void DrawEmptySymbol();
    void DrawBrokenSymbol();
    void ShowTextOutlineBorder(bool on, const SRECT& bounds);
    bool HitTest(const SPOINT& point);
    // False (the rectangle untouched) when the stage has no bounds.
    bool GetContentBounds(SRECT& bounds);
    void suppressTransformsForTextEdit(bool on);
    void SetContentVisible(bool on);
    // The content cached as a bitmap; its opaque background the colour's
    // low 24 bits when any bit of the top byte is set, else none.
    void SetContentCacheAsBitmapAndOpaqueTransform(bool cache, long colour);

private:
    std::int64_t Invoke(const char* name, long count, std::int64_t* arguments);
    void Reset();

    StageDisplayPool* m_pool;
    std::uint32_t m_flags = 0;
    std::uint32_t m_outlineColor = 0;
    long m_frame = -1;
    long m_symbolFrame = -1;
    CStagePlayerView* m_view = nullptr;
    StageDisplayObject* m_next = nullptr;
    StageDisplayObject* m_previous = nullptr;
    std::int64_t m_lastOnion = 0;
    std::int64_t m_inBetween = 0;
    int m_onionMode = 0;
    bool m_selectable = true;
    bool m_showsSelection = false;
    bool m_drawsMask = false;
};

// The live stage's memory manager as the object tree sees it: the display
// objects of document objects and the external shapes, and the identifiers
// by which the stage movie names document objects.
class StageMemoryManager
{
public:
    virtual ~StageMemoryManager() = default;
    virtual StageDisplayObject* CreateStageDisplayShape(CPicObj* object, bool selectable) = 0;
    virtual StageDisplayObject* CreateStageDisplayLeaf(CPicObj* object, std::int64_t content, bool selectable) = 0;
    virtual StageDisplayObject* CreateStageDisplayLayer(CPicObj* object) = 0;
    virtual StageDisplayObject* CreateStageDisplayObject(CPicObj* object) = 0;
    // The display object of a rich text container (a leaf by default).
    virtual StageDisplayObject* CreateStageDisplayVeldsparText(CPicObj* object, bool selectable)
    {
        return CreateStageDisplayLeaf(object, 0, selectable);
    }
    // The display object of a classic text: by default a leaf whose content
    // is an external shape the host builds from the text's glyph outlines.
    // The last flag alone chooses the kind: a cacheable text's display object
    // is of the selectable kind; the first flag changes nothing made.
    virtual StageDisplayObject* CreateStageDisplayText(CPicObj* object, bool, bool cacheable)
    {
        return CreateStageDisplayLeaf(object, CreateExternalShape(object), cacheable);
    }
    virtual std::int64_t CreateExternalShape(CPicObj* object) = 0;
    virtual void FreeExternalShape(std::int64_t shape) = 0;
    virtual std::int64_t GetStagePlayerIDForPicObj(CPicObj* object) = 0;
    virtual CPicObj* GetPicObjForStagePlayerID(std::int64_t id) = 0;
    virtual void RemoveStagePlayerIDMappingForPicObj(CPicObj* object) = 0;
    // Objects other than the document's that are handed to the stage movie
    // (a connection fix-up's tracker): their identifiers, and the living
    // object of an identifier (none for an unknown or a stale one).
    virtual std::int64_t GetStagePlayerIDForPassableObject(StagePassableObject* object)
    {
        return object ? object->StagePassableId() : 0;
    }
    virtual StagePassableObject* GetStagePassableObjectForStagePlayerID(std::int64_t id)
    {
        return StagePassableObject::FindStagePassable(id);
    }
};
