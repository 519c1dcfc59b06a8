// Stand-in for the live stage's display objects as the object tree sees
// them (the proxies of the stage movie's display objects and the memory
// manager that makes them): each keeps what it was last given and a log of
// its calls. The stage's own proxies replace this header's content.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Geometry/FMatrix.h"
#include "Geometry/ShapeStyle.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CPicObj;

// A stage view as its display objects see it.
class StageView
{
public:
    bool HideEdges() const { return m_hideEdges; }
    bool m_hideEdges = false;
    // The view shows the handles of cubic curves.
    bool m_bezierCurveHandles = false;
};

// The wrapper of a live-stage shape: what it was last given.
class DisplayShape
{
public:
    void SetFlagsAndBounds(long first, long second, SRECT& bounds, bool highlight, long value);
    void SetBounds(SRECT& bounds);
    bool IsFlattenedShape() const { return m_flattened; }
    void ShowHilightSelection(bool show);
    bool ShowingHighlightSelection() const { return m_showingHighlight; }
    void SetSizingMode(int mode);

    bool m_flattened = false;
    bool m_showingHighlight = false;
    int m_sizingMode = 0;
    long m_first = 0;
    long m_second = 0;
    SRECT m_bounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    bool m_highlight = false;
    long m_value = 0;
    // Every call, in order ("SetFlagsAndBounds", "SetBounds", ...).
    std::vector<std::string> m_calls;
};

// A live-stage display object's value as a container.
class DisplayObject
{
public:
    long numChildren() const { return static_cast<long>(m_children.size()); }
    void removeChild(long long handle);
    bool visible() const { return m_visible; }

    std::vector<long long> m_children;
    bool m_visible = true;
};

// The display object of an object in one stage view.
class StageDisplayObject
{
public:
    // Flags: outline mode when all of kOutlineMode are set; in the fourth
    // byte, floater highlight allowed and highlight target.
    static constexpr uint32_t kOutlineMode = 0x4008;
    static constexpr uint32_t kFloaterHighlight = 0x20000000;
    static constexpr uint32_t kHighlightTarget = 0x40000000;

    DisplayShape* content() { return &m_shape; }
    void ClearTransform();
    void Transform(MATRIX& m);
    void ShowSelectionSprite(bool show);
    void drawFilledCircle(double x, double y);
    bool IsOutlineMode() const { return (m_flags & kOutlineMode) == kOutlineMode; }
    // Marks the centre of rotation (the object's own coordinates).
    void DrawCenterOfRotation(SCOORD x, SCOORD y);

    long long m_value = 0;
    uint32_t m_flags = 0;
    StageView* m_view = nullptr;
    DisplayShape m_shape;
    DisplayObject m_object;
    bool m_transformCleared = false;
    MATRIX m_transform{fixed1, 0, 0, fixed1, 0, 0};
    bool m_selectionSprite = false;
    std::vector<SPOINT> m_circles;
    std::vector<SPOINT> m_centersOfRotation;
    std::vector<std::string> m_calls;
    // A leaf's external shape (0: none) and whether it can be selected.
    long long m_contentHandle = 0;
    bool m_selectable = false;
    // Shown as the copy a move drag makes.
    void InDragCopy(bool copy) { m_inDragCopy = copy; }
    bool m_inDragCopy = false;

    // ----- Compiled clip instances: the movie loaded into the display (at
    // a size in twips, -1 when unknown, by the key of its movie) and the
    // state given to it; each call is also recorded in m_calls.
    void loadInstance(CPicObj* object, int width, int height, const CString& key, const CString& parameters);
    void unloadInstance();
    void SetBlendMode(int mode);
    void SetCacheAsBitmap(bool on, uint32_t background);
    // Null: no colour transform.
    void SetColorTransform(const ColorTransform* transform);
    void SetOutlineColor(uint32_t color);
    void SetTransform3D(const Matrix3D& matrix);
    void SetTabIndexLabel(int index, const SRECT& bounds)
    {
        m_tabIndex = index;
        m_tabBounds = bounds;
    }
    // The frame the display shows.
    int m_frame = 0;
    CPicObj* m_loadedObject = nullptr;
    int m_loadedWidth = -1;
    int m_loadedHeight = -1;
    CString m_loadedKey;
    CString m_loadedParameters;
    int m_blendMode = 1;
    bool m_cacheAsBitmap = false;
    bool m_hasColorTransform = false;
    ColorTransform m_colorTransform{};
    uint32_t m_outlineColor = 0;
    bool m_hasTransform3D = false;
    Matrix3D m_transform3D;
    int m_tabIndex = 0;
    SRECT m_tabBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
};

class StageMemoryManager
{
public:
    // Forgets the object's live-stage identifier when it has a positive one.
    void RemoveStagePlayerIDMappingForPicObj(CPicObj* object);

    std::vector<CPicObj*> m_forgotten;

    // Makes a display object for the object (owned here), or an external
    // shape (a handle), and frees such a handle.
    StageDisplayObject* CreateStageDisplayShape(CPicObj* object, bool inParent);
    long long CreateExternalShape(CPicObj* object);
    void FreeExternalShape(long long handle);
    // A display object (owned here) showing the external shape `shape`.
    StageDisplayObject* CreateStageDisplayLeaf(CPicObj* object, long long shape, bool selectable);

    std::vector<std::unique_ptr<StageDisplayObject>> m_displayShapes;
    std::vector<long long> m_externalShapes;   // live handles
    std::vector<long long> m_freedShapes;
    long long m_nextHandle = 1000;
};
