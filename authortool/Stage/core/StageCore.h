// The stage core's inside: the script values of one player (atoms), its
// object model (classes with native methods, getters and setters, plain
// objects, arrays, bound members, rectangles, host objects), its display
// list and the player state the player entries drive. Only the library's
// own files and its tests include this header; hosts use the boundary.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Geometry/ShapeStyle.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"
#include "playerengine/Geometry.h"
#include "playerengine/QXAbi.h"
#include "playerengine/QXScripting.h"
#include "playerengine/SurfaceFilters.h"

class CRender;
class CDraw;

namespace FramePlayer {
struct MovieInfo;
}

namespace stagecore {

class Player;
struct Object;
struct Class;

// The arguments of a native member: argv[0] is the receiver, argv[1..argc]
// the arguments. Reading past argc gives the zero atom.
struct Args {
    std::int32_t argc = 0;
    QXAtom* argv = nullptr;
    QXAtom operator[](int i) const { return i >= 1 && i <= argc && argv ? argv[i] : 0; }
};

// A native member: 0 for success (with `result` written or left 0).
using Native = std::int32_t (*)(Player& player, Object& self, const Args& args, QXAtom& result);

struct Class {
    std::string name;
    const Class* base = nullptr;
    Native construct = nullptr;
    std::map<std::string, Native, std::less<>> methods;
    std::map<std::string, Native, std::less<>> getters;
    std::map<std::string, Native, std::less<>> setters;
    // The pool index of the memory manager's release callbacks (-1: none).
    int releaseIndex = -1;
    // Whether objects of the class carry a display node.
    bool display = false;

    Native FindMethod(std::string_view n) const;
    Native FindGetter(std::string_view n) const;
    Native FindSetter(std::string_view n) const;
    bool IsA(const Class* other) const;
};

struct ShapeTape;
struct NodeTape;
// Lets a shape's or a node's tape go where its type is whole
// (StageCoreDisplay.cpp).
struct ShapeTapeDelete {
    void operator()(ShapeTape* tape) const;
};
struct NodeTapeDelete {
    void operator()(NodeTape* tape) const;
};

// A recorded external shape: sections of styles and the edges after them.
struct ShapeEdge {
    bool newPath = false;
    bool straight = true;
    SPOINT start{}, control{}, end{};
    std::int32_t fill0 = 0, fill1 = 0, line = 0;   // global style indices (0 none)
    std::int32_t section = 0;                      // of the sections begun before it
    // 0x1: it starts, 0x2: it ends where more than two stroke ends meet
    // (its stroke is capped and joined round there); 0x4: its stroke
    // starts anew with it, not joined to the edge before.
    std::uint8_t joins = 0;
};
struct ExternalShape {
    std::vector<SHAPE_FILL> fills;          // index i + 1
    std::vector<SHAPE_LINE> lines;          // index i + 1
    std::vector<ShapeEdge> edges;
    std::int32_t fillBase = 0, lineBase = 0;   // of the open section
    bool built = false;                      // asked of the host once
    SRECT bounds{};                          // of the edges, twips
    std::uint32_t flags = 0;                 // the build flags last asked with
    std::int32_t sections = 0;               // begun so far
    // The host's edge points at `units` to the twip (a text's glyphs, finer
    // than twips): `edges` hold them rounded to twips (bounds, hit tests),
    // `fine` as given, one for each edge, for painting.
    struct FineEdge {
        SPOINT start{}, control{}, end{};
    };
    std::int32_t units = 1;
    std::vector<FineEdge> fine;
    // Edges given under a matrix of their own (an object's, whose edges the
    // renderer takes through that matrix concatenated onto the device's):
    // `edges` hold them taken through it (bounds, hit tests), `inner` as
    // given, with `innerOf` the index of their matrix in `innerMatrices`
    // (-1 for an edge given in the shape's own space); empty when no edge
    // had one.
    std::vector<MATRIX> innerMatrices;
    std::vector<FineEdge> inner;
    std::vector<std::int32_t> innerOf;
    std::int32_t edgeMatrix = -1;            // the one edges are given under now
    // The matrix a style was given under (added while edges were), its own
    // matrix given then, to be placed through that one as its edges are;
    // -1 (or past the end) for a style given in the shape's space. Index
    // i + 1 as `fills` and `lines`.
    std::vector<std::int32_t> fillUnder, lineUnder;
    // The stacking key of a gradient line's own matrix (after its width and
    // colours), where the host gave one: index i + 1 as `lines`; a line
    // without one (or past the end) stacks by the matrix it was given.
    std::vector<std::optional<std::int32_t>> lineGradientKeys;
    // The sections painted with the one before them (index: the section's
    // number, from 1; past the end: not joined).
    std::vector<bool> joinedSections;
    void Clear();
    // Set when the host asked, while building it, where the shape is
    // painted: the matrices it was told (its node's and its parents') and
    // the camera then (its offset within a device pixel).
    bool followsPlacement = false;
    std::vector<MATRIX> placedUnder;
    MATRIX cameraUnder{};
    // The quarter pixels of the filtered or cached copy it was told it is
    // painted in (Player::CopyQuarters), when it was told one.
    bool inCopyUnder = false;
    MATRIX copyUnder{};

    // The shared bitmaps of its bitmap styles: each taken with one lock
    // that goes back to the host (QXA_UnlockSharedBitmap) when the shape
    // lets its styles go; the renderer paints them through a view of their
    // pixels, brought up to date before each painting (the host may give a
    // bitmap new pixels meanwhile).
    struct HeldBitmap {
        QXBitmap* shared = nullptr;
        std::unique_ptr<SBitmap> view;
        std::uint32_t none = 0;              // the pixel shown while it has none
    };
    std::vector<HeldBitmap> bitmaps;
    // The edges and colours its last painting gave the render, kept to be
    // given again while it paints in the same state (Player::PaintShapeKept);
    // let go with everything else when it is built again.
    std::unique_ptr<ShapeTape, ShapeTapeDelete> tape;
    QXP* holder = nullptr;                   // the player that holds them, for the host
    const QXAFunctionTable* host = nullptr;
    // A view of the bitmap, held (null when none is given).
    SBitmap* Hold(QXP* player, const QXAFunctionTable* hostTable, QXBitmap* bitmap);
    void ReleaseBitmaps();
    void SyncBitmaps();
    ExternalShape() = default;
    ExternalShape(const ExternalShape&) = delete;
    ExternalShape& operator=(const ExternalShape&) = delete;
    ~ExternalShape();
};

// Where the children of a node with many of them lie: a grid over their
// bounds in the node's space (twips), each cell listing the children that
// reach it, so that painting a small area visits only those. Children whose
// painting reaches past their shapes (filters, selection highlights) are
// listed apart and always visited. Looked at again after any change: each
// child's reach is kept with its version and matrix, and worked out again
// only for the children that changed (or always, where the player keeps none).
struct ChildReach {
    const Object* child = nullptr;
    std::uint64_t version = 0;      // the child's when worked out
    double place[6] = {1, 0, 0, 1, 0, 0};   // its matrix then (a, b, c, d, tx, ty)
    // What of the child itself its reach reads, as it stood then.
    bool visible = false, filtered = false, highlighted = false, mask = false;
    const void* shape = nullptr;
    bool shapeBuilt = false;
    const void* movie = nullptr;
    std::size_t children = 0;
    // Its subtree holds a shape built for where it is painted, or a plane
    // in 3D: worked out at every look.
    bool placed = false;
    bool plain = false;             // its shapes bound its painting
    SRECT reach{};                  // in the node's space (empty: paints nothing)
    // The rectangles within the reach that its shapes and movies cover, in
    // the node's space (a child whose few shapes lie far apart stands only
    // where they are); empty when there are too many to keep, and the reach
    // stands for them.
    std::vector<SRECT> pieces;
};

struct ChildIndex {
    std::uint64_t generation = 0;   // the player's when built
    std::vector<ChildReach> kept;   // per child, in order
    SRECT area{};
    int columns = 0, rows = 0;
    double cellWidth = 1, cellHeight = 1;
    std::vector<std::vector<std::uint32_t>> cells;
    std::vector<std::uint32_t> always;
    std::vector<std::uint32_t> seen;   // per child: the query that took it last
    std::uint32_t query = 0;
    bool byPieces = false;             // its children stand where their pieces lie
    // The children told changed since the index was last built or mended
    // (Player::Invalidate's walk up the tree), each with its place among
    // the children then; past as many as are kept apart, `toldAll`, and
    // every child is looked at.
    std::vector<std::pair<const Object*, std::uint32_t>> told;
    bool toldAll = false;
    // The children whose reach follows where they are painted (or that
    // have no node): looked at in every mend.
    std::vector<std::uint32_t> placed;
    // The node's children stamp when the index was last built or mended:
    // while it is the node's, every child stands where it stood.
    std::uint64_t childrenStamp = 0;
};

// The pixels of a node cached as a bitmap (after its filters): where they
// lie, the device matrix and colour transform they were painted with, and
// the node's version then.
struct BitmapCache {
    std::unique_ptr<CBitBuffer> bits;
    SRECT at{};
    MATRIX m{};
    ColorTransform cx{};
    std::uint64_t version = 0;
};

// A movie the stage core loaded for a display object from a request to the
// host (a text's movie): its bytes, copied as they came (uncompressed), and
// what its header and top-level tags say.
struct LoadedMovie {
    std::vector<std::uint8_t> bytes;
    int version = 0;
    SRECT frame{};                   // twips
    std::uint16_t frameRate = 0;     // 8.8
    std::uint16_t frameCount = 0;
    bool hasFileAttributes = false;
    std::uint32_t fileAttributes = 0;
    std::size_t tagCount = 0;
    std::size_t showFrames = 0;
    // The depths of the top-level placements, in order.
    std::vector<std::uint16_t> depths;
    // Painting a compiled clip's preview movie: the frame player's reading,
    // at the frame it plays (null until first painted or played;
    // `unreadable` when it does not read), and
    // the pixels last drawn of it for the scale they were drawn at.
    std::shared_ptr<FramePlayer::MovieInfo> shown;
    bool unreadable = false;
    std::unique_ptr<SBitmap> pixels;
    // Whether its pictures change as it plays: more than one frame on its
    // timeline, or a sprite of more than one frame (which plays on while
    // a timeline of one frame holds).
    bool animates = false;
    // When its next frame is due (seconds of the player's clock).
    double nextFrameAt = 0;
};
// The most bytes a request may bring.
constexpr std::size_t kMaxRequestBytes = std::size_t(64) << 20;
// Reads a movie's bytes: "FWS", or "CWS" inflated (to at most
// kMaxRequestBytes), its header and the top-level tags, each of which must
// lie within the file. False (and `out` cleared) for anything else.
bool ReadLoadedMovie(const std::uint8_t* bytes, std::size_t length, LoadedMovie& out);

// The display side of a display object. Lengths are pixels; the matrix
// maps the node's space into its parent's.
struct DisplayNode {
    Object* parent = nullptr;
    std::uint32_t slot = 0;          // its place among the parent's children when the parent's index was last built
    // What painting reads of every node lies first, together.
    bool visible = true;
    bool hasColorTransform = false;
    bool hasOutlineColor = false;
    bool has3D = false;
    bool cacheAsBitmap = false;
    bool hasOpaqueBackground = false;
    bool hasScale9 = false;
    bool selected = false;
    bool selectionSprite = true;     // the highlight of a selected object shown
    // SetFlagsAndBounds gave kQXBuildOwnOutlineColours (a video's frame
    // number in the same word does not count).
    bool ownOutlineColours = false;
    int blend = 0;                   // the stage's numbering: 0 normal, 2 multiply (the document's less one)
    Object* mask = nullptr;          // the display object masking this one
    Object* maskOf = nullptr;        // the one this one masks
    // The document object's identifier (constructor argument) and what
    // SetFlagsAndBounds gave.
    std::int64_t id = 0;
    std::int64_t flag1 = 0, flag2 = 0;
    // The sizing mode the host gave ("SetSizing"): in a scale or skew drag
    // the shape is built under the drag's matrix, and new bounds ask for it
    // again.
    std::int32_t sizing = 0;
    // The frame of its keyframe's span a shape shows (DrawFrame: a shape
    // tween's in-between; 0 the keyframe itself), asked for in the low 16
    // bits of its build flags.
    std::uint32_t drawFrame = 0;
    std::vector<Object*> children;
    std::uint64_t childrenStamp = 0; // moves on at each child added, removed or placed elsewhere among them
    std::vector<std::unique_ptr<SurfaceFilter>> filters;
    std::unique_ptr<ExternalShape> shape;   // authoring.authExternalShape
    std::unique_ptr<LoadedMovie> movie;      // the text's movie, when it came
    std::unique_ptr<ChildIndex> index;       // with many children
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // NodeMatrix's answer, kept with the numbers it was made of: given
    // again while a, b, c, d, tx and ty are those, made again when one
    // differs.
    struct KeptMatrix {
        double from[6] = {0, 0, 0, 0, 0, 0};
        MATRIX m{};
        bool made = false;
    };
    mutable KeptMatrix keptMatrix;
    // Placed in two steps (a key object at a classic in-between: its own
    // matrix, then the span's), a, b, c, d, tx and ty holding their
    // composition: the view's chain at sub-pixels takes the steps one after
    // the other, rounding each, as the renderer's drawing does.
    struct PlacedSteps {
        MATRIX own{};
        MATRIX then{};
    };
    std::optional<PlacedSteps> steps;
    // Its filtered copy being painted (its filters held aside meanwhile).
    bool paintingCopy = false;
    std::uint64_t version = 0;               // moves on when the subtree changes
    // The device rectangle painted last (for dirty regions), or empty.
    SRECT painted{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    std::array<float, 16> m3d{};
    ColorTransform cx{};
    std::uint32_t outlineColor = 0;
    std::vector<std::string> filterNames;
    std::uint32_t opaqueBackground = 0;
    double scale9[4] = {0, 0, 0, 0};
    // How many children show a motion path (their first flag word says so;
    // kept by Player::SetFlags, AddChild and RemoveFromParent).
    std::uint32_t motionPaths = 0;
    // A node turned in depth: the matrix its flat copy was last painted
    // through (its space to the copy's pixels).
    bool hasCopyMatrix = false;
    MATRIX copyMatrix{};
    bool hasBounds = false;
    double bounds[4] = {0, 0, 0, 0};
    bool hasSelectBounds = false;
    double selectBounds[4] = {0, 0, 0, 0};   // x, y, width, height in the parent's space
    // A drag of the object: its bounds when the drag began (x, y, width,
    // height, pixels in the parent's space) and its matrix then. Its
    // highlight follows the object from there (a 3D one keeps the bounds
    // given); a copy drag also outlines the place the original keeps.
    bool inDrag = false;
    bool dragIs3D = false;
    bool dragCopy = false;
    double dragBounds[4] = {0, 0, 0, 0};
    MATRIX dragStart{};
    // The tab-order number shown beside the object (0: none) and where the
    // label's corner lies, pixels in the parent's space.
    std::int64_t tabLabel = 0;
    double tabAt[2] = {0, 0};
    // Markers drawn over the object (centre of rotation, registration
    // cross, dots): the drawing context's handle kind and where it lies,
    // pixels in the parent's space; one of each kind.
    struct Marker {
        int kind = 0;
        double x = 0, y = 0;
    };
    std::vector<Marker> markers;
    // The 3D axes of a selected object placed in 3D: the origin and the
    // ends of its x, y and z axes, pixels in the parent's space.
    bool hasAxes = false;
    double axes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // The editing border of a text (x, y, width, height, pixels in the
    // text's own space) and whether it shows.
    bool hasTextOutline = false;
    bool textOutlineShown = true;
    double textOutline[4] = {0, 0, 0, 0};
    // An instance of an empty symbol: a ring and cross at its registration
    // point show where it is.
    bool emptyGraphic = false;
    // Whether a shape's highlight selection is shown.
    bool highlightShown = true;
    // Whether the shape shows its selected parts (SetFlagsAndBounds' eighth
    // argument): while shown, it is built with kQXBuildSelectionPattern.
    bool highlight = false;
    Object* content = nullptr;               // a leaf's external shape
    std::string text;                        // LoadText's key
    std::unique_ptr<BitmapCache> cache;      // cacheAsBitmap
    // The kind of object whose highlight colour frames the given selection
    // bounds (0: they are framed grey).
    int selectionKind = 0;
    // A layer's colour (its word as the document keeps it), given to the
    // layer's node: with the default highlight colour turned off, the
    // selections within it are framed and marked in it.
    bool hasLayerColour = false;
    std::uint32_t layerColour = 0;
    // Given selection bounds framed along a placement of their own: they
    // lie in a space this matrix (a, b, c, d, then tx, ty in pixels)
    // carries into the parent's, and the frame is their rectangle carried
    // through it, a turned or skewed frame along its sides; the markers
    // kept in the parent's space follow it.
    bool hasSelectFrame = false;
    double selectFrame[6] = {1, 0, 0, 1, 0, 0};
    // The lists of the player's decorations the object is on (selected,
    // marked, showing 3D axes: kListed bits), and how many such listings
    // its subtree holds, its own included.
    std::uint8_t listed = 0;
    std::uint32_t decorated = 0;
    // What the subtree's last painting gave the render, kept to be given
    // again while it paints in the same state (Player::PaintNodeKept).
    std::unique_ptr<NodeTape, NodeTapeDelete> tape;
};
constexpr std::uint8_t kListedSelected = 0x1, kListedMarked = 0x2, kListedAxes = 0x4;

// Objects in the order they joined, each at most once: one joins at the
// back, leaves from anywhere, and is looked for, in constant time, however
// many are listed (a tool's every move takes its decorations away and shows
// them again among thousands of others').
class ObjectList {
public:
    using const_iterator = std::list<Object*>::const_iterator;
    bool Contains(const Object* object) const { return m_at.count(object) != 0; }
    // Joins at the back; one already listed stays where it is.
    void Add(Object* object)
    {
        if (m_at.count(object) != 0)
            return;
        m_order.push_back(object);
        m_at.emplace(object, std::prev(m_order.end()));
    }
    void Remove(const Object* object)
    {
        const auto it = m_at.find(object);
        if (it == m_at.end())
            return;
        m_order.erase(it->second);
        m_at.erase(it);
    }
    const_iterator begin() const { return m_order.begin(); }
    const_iterator end() const { return m_order.end(); }
    std::size_t size() const { return m_order.size(); }
    bool empty() const { return m_order.empty(); }

private:
    std::list<Object*> m_order;
    std::unordered_map<const Object*, std::list<Object*>::iterator> m_at;
};

struct Object {
    const Class* cls = nullptr;
    std::map<std::string, QXAtom, std::less<>> props;
    std::vector<QXAtom> elements;            // Array
    // A host object: the pointer and the class it was wrapped as.
    void* host = nullptr;
    const QXANamespaceExtension* extension = nullptr;
    // A bound member: what it calls (kind 1 method, 2 getter, 3 setter).
    int boundKind = 0;
    const Class* boundClass = nullptr;
    Native bound = nullptr;
    std::string boundName;
    std::unique_ptr<DisplayNode> node;
    int locks = 0;
    QXAtom self = 0;
    // What a native class keeps with its object.
    std::shared_ptr<void> native;
};

// The value heap of one player. Atoms: tag 6 integers; tag 1 objects,
// 2 strings and 3 numbers (an index times 8 plus the tag); 4 booleans;
// 5 the constants (1 null, 2 undefined). Numbers and interned texts are
// kept once.
class Heap {
public:
    static constexpr QXAtom kTrue = (1 << 3) | 4;
    static constexpr QXAtom kFalse = 4;
    static constexpr QXAtom kNull = (1 << 3) | 5;
    static constexpr QXAtom kUndefined = (2 << 3) | 5;

    QXAtom Number(double value);
    QXAtom Integer(std::int64_t value) { return QXIntFitsAtom(value) ? QXIntAtom(value) : Number(double(value)); }
    QXAtom String(std::string_view text, bool intern = true);
    QXAtom Bool(bool value) const { return value ? kTrue : kFalse; }
    Object* New(const Class* cls);

    Object* ObjectOf(QXAtom atom) const;
    const std::string* StringOf(QXAtom atom) const;
    bool NumberOf(QXAtom atom, double& out) const;
    std::int32_t KindOf(QXAtom atom) const;
    // Conversions as scripts make them (0 for what has no number).
    double ToNumber(QXAtom atom) const;
    std::int64_t ToInteger(QXAtom atom) const;
    bool ToBool(QXAtom atom) const;
    std::string ToText(QXAtom atom) const;
    std::size_t ObjectCount() const { return m_objects.size(); }

private:
    std::vector<std::unique_ptr<Object>> m_objects;
    std::vector<double> m_numbers;
    std::unordered_map<std::uint64_t, std::uint32_t> m_numberIndex;
    std::vector<std::string> m_strings;
    std::unordered_map<std::string, std::uint32_t> m_stringIndex;
};

// The classes of the stage movie and the script classes it uses.
class ClassTable {
public:
    ClassTable();
    const Class* Find(std::string_view name) const;
    Class& Add(std::string name, const Class* base = nullptr);

private:
    std::map<std::string, std::unique_ptr<Class>, std::less<>> m_classes;
};

// The library side of one player (QXP::playerData).
class Player {
public:
    Player(QXP* handle, const QXAFunctionTable* host);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player* Of(QXP* handle) { return handle ? static_cast<Player*>(handle->playerData) : nullptr; }

    QXP* Handle() const { return m_handle; }
    Heap& heap() { return m_heap; }
    const ClassTable& classes() const { return m_classTable; }

    // ---- the object model
    // A new object of the class, its constructor run with args; 0 when the
    // class is unknown or the constructor fails.
    QXAtom Create(std::string_view className, const Args& args);
    QXAtom Create(std::string_view className, std::initializer_list<QXAtom> arguments);
    std::int32_t Invoke(QXAtom object, std::string_view name, const Args& args, QXAtom& result);
    std::int32_t GetProperty(QXAtom object, std::string_view name, QXAtom& result);
    std::int32_t SetProperty(QXAtom object, std::string_view name, QXAtom value);
    std::int32_t Bind(QXAtom object, std::string_view name, int kind, QXAtom& result);
    std::int32_t InvokeBound(QXAtom bound, const Args& args, QXAtom& result);
    std::int32_t AddExtension(const QXANamespaceExtension& extension);
    const QXANamespaceExtension* Extension(std::string_view className) const;
    QXAtom HostObject(void* host, std::string_view className);
    QXAtom Root() const { return m_root; }
    // Whether a node's index of its children keeps each child's reach and
    // works out again only the changed ones' (true), or works out every
    // child's after any change (false).
    void SetKeepsChildReaches(bool keeps)
    {
        m_keepsChildReaches = keeps;
        ++m_generation;   // every index looked at again
    }
    // Whether a node's index of its children places each child by the
    // rectangles of its shapes (true), so that an area meets only the
    // children with a shape near it, or by the one rectangle around all of
    // them (false).
    void SetPlacesChildrenByPieces(bool pieces)
    {
        m_placesChildrenByPieces = pieces;
        ++m_generation;   // every index looked at again
    }
    // Whether a mended index looks only at the children its node was told
    // had changed and trusts the node's children stamp for where they
    // stand (true), or compares every child with the one kept at its place
    // and asks each whether its kept reach still holds (false).
    void SetMendsOnlyToldChildren(bool told)
    {
        m_mendsOnlyToldChildren = told;
        ++m_generation;   // every index looked at again
    }
    // Whether a shape painted twice in a row in one state (the render's
    // matrices, clip, sub-pixels and colour transform) keeps the edges and
    // colours it gave the render and gives them again while that state
    // holds and the shape is not built again (true), or is walked edge by
    // edge at every painting (false). ShapeTapesPlayed counts the paintings
    // given again.
    void SetReplaysShapeEdges(bool replays) { m_replaysShapeEdges = replays; }
    std::size_t ShapeTapesPlayed() const { return m_shapeTapesPlayed; }
    // The same for a node's whole subtree of plain shapes (nothing in it
    // selected, marked, masked, blended, filtered, cached, stretched, in
    // 3D, with a movie or a motion path, all under one colour transform),
    // while neither it nor anything in it changes: its children are not
    // visited then. NodeTapesPlayed counts the paintings given again.
    void SetReplaysSubtrees(bool replays) { m_replaysSubtrees = replays; }
    std::size_t NodeTapesPlayed() const { return m_nodeTapesPlayed; }
    // Whether a keyframe's question whether anything inside it has its
    // frame, marks or axes over the page looks only at the objects listed
    // inside it, found by each node's count of those in its subtree (true),
    // or at every selected, marked and 3D-axed object of the player, each
    // walked up to see whether it lies inside (false).
    void SetFindsDecorationsByCount(bool byCount) { m_findsDecorationsByCount = byCount; }
    // How many children's reaches the indexes have worked out so far.
    std::size_t ChildReachesWorkedOut() const { return m_reachesWorkedOut; }
    // The children of `object` that may reach `clip` (device pixels) under
    // `m`, as painting looks them up; false when all are visited.
    bool ChildrenReaching(Object& object, const MATRIX& m, const SRECT& clip, std::vector<std::uint32_t>& out)
    {
        return ChildrenWithin(object, m, clip, out);
    }

    // ---- the movie
    bool LoadMovie(std::int32_t level, const char* url);
    bool MovieLoaded() const { return m_movieLoaded; }
    bool Aborted() const { return m_aborted; }
    void Abort();
    void SetLoadedFlag(bool* flag) { m_loadedFlag = flag; }
    // One play step: external shapes are built, dirty regions painted and
    // reported (QXA_InvalidateRect).
    void DoPlay();
    bool running = false;
    std::int32_t quality = 2;
    std::int32_t scaleMode = 0;
    bool transparent = false;
    std::int32_t playerType = 0;
    bool requestBytes = false;
    bool showRedrawRegions = false;
    double contentsScale = 1.0;
    std::int32_t langCode = 0;
    std::int32_t movieWidth = 550 * 20, movieHeight = 400 * 20;   // twips
    // The camera: stage twips to device sub-pixels at 2^quality per pixel;
    // a, b, c, d 16.16, tx and ty sub-pixels.
    MATRIX camera{fixed1, 0, 0, fixed1, 0, 0};
    double fieldOfView = 55.0;
    double vanishX = 275.0, vanishY = 200.0;   // pixels
    bool SetBitmap(const QXBitmap* bitmap);
    void BitmapDetached();
    // The host composes the bitmap set itself from now on (false: none set).
    bool HostComposes();
    // The views' roots, and the one the movie draws.
    std::vector<Object*> views;
    Object* drawing = nullptr;
    QXAtom callback = 0;        // the host's callback object
    QXAtom memoryManager = 0;   // the host's memory manager object
    std::int64_t undoGeneration = 0;
    bool inDrawStage = false;

    // ---- the display list
    DisplayNode* NodeOf(QXAtom atom) const;
    void AddChild(Object* parent, Object* child, std::int64_t index);
    void RemoveFromParent(Object* child);
    // The subtree's device bounds as last painted and as it would paint
    // now are marked dirty.
    // `moved`: only the object's matrix changes (its own pixels stay).
    void Invalidate(Object* object, bool moved = false);
    // A change of the object's own shape that the host says lies within
    // `area` (twips, the object's space): only that area, as the object is
    // placed now, is marked dirty (what else it painted stays as it was).
    // A node placed in 3D, stretched by a scale-9 grid, or under filters or
    // a bitmap cache (its own or a parent's), whose pixels reach past where
    // its shape changed, is invalidated whole.
    void InvalidateWithin(Object* object, const SRECT& area);
    // The object's own shape is to be built again, its children staying
    // as they are: the pixels the shape painted last, and where it paints
    // once built (at the next play step), are marked dirty. A node whose
    // pixels reach past its shape (as for InvalidateWithin), or a selected
    // one, is invalidated whole.
    void InvalidateOwnShape(Object* object);
    void InvalidateAll();
    // Asks the host for an external shape's geometry.
    void BuildShape(Object* shape, std::uint32_t flags);
    // Paints the drawing view's tree into `bits` within `clip` (device
    // pixels) through the camera; used by the play step and by tests.
    void Paint(CBitBuffer& bits, const SRECT& clip);
    // Paints the tree as Paint does, but over the pixels `bits` holds
    // within `clip` instead of on a cleared background. With `underLayer`
    // opaque pixels there go into the same painting as the bottom layer,
    // so that the edges over them blend as in one pass of the renderer.
    void PaintOver(CBitBuffer& bits, const SRECT& clip, bool underLayer = false);
    // Paints the drawing view's tree within `clip` (device pixels) over
    // what the bound bitmap holds there (the host's under-layer). Once the
    // host paints so, play steps only report what became dirty and leave
    // the bound bitmap alone, until another bitmap is bound.
    void DrawRect(const SRECT& clip);
    // The tree as text, one node a line.
    std::string Dump() const;
    // 3D points: world pixels to global twips and back.
    QXPoint Project(const QXVector3D& world) const;
    QXVector3D Unproject(const QXPoint& screen, double z) const;

    // Calls back into the host table.
    template <class F>
    F HostSlot(std::size_t slot) const
    {
        return m_host ? QXSlotAs<F>(m_host->entries[slot]) : nullptr;
    }
    char* HostText(const std::string& text) const;
    const QXAFunctionTable* HostTable() const { return m_host; }
    // The method of a host object by number (the release callbacks).
    std::int32_t CallHost(QXAtom hostObject, std::int64_t number, std::initializer_list<QXAtom> arguments,
                          QXAtom& result);

    // The shape of a shape entry's handle, while QXA_BuildEdges builds it.
    ExternalShape* ShapeBeingBuilt(void* handle) const;
    // The matrices of the shape being built (its node's, then each
    // parent's) and its space to device pixels as painted (each level's
    // translation on whole pixels); the shape follows them
    // from then on (built again when they change). Where it is painted
    // into a filtered or cached copy, `copy` (when asked) is set to that
    // copy's quarter pixels as CopyQuarters gives them and `inCopy` true.
    // False when no shape of the handle is being built.
    bool ShapeMatrices(void* handle, std::vector<MATRIX>& chain, MATRIX& device, SPOINT* quarter = nullptr,
                       bool* inCopy = nullptr, MATRIX* copy = nullptr);
    // The node's space to device pixels.
    MATRIX StageMatrix(const Object& object) const;
    // A selection frame placed on its own: its bounds' space to the device.
    bool SelectFrameMatrix(const Object& object, MATRIX& out) const;
    // Where a marker of the object is placed (its point to the device).
    MATRIX MarkerMatrix(const Object& object, const DisplayNode::Marker& marker) const;
    // The same at four sub-pixels a pixel, each level's offset on them as
    // the renderer's chain of matrices places it.
    MATRIX StageMatrixQuarter(const Object& object) const;
    bool FlatChainQuarter(const Object* from, MATRIX& sub) const;
    // Where a marker's point lands on the device (pixels).
    // With own given: whether the marker is drawn under the object's own
    // matrix (or the placement of its frame), then its point in that space
    // (twips) in inOwn and, with under given, that space to the device.
    SPOINT MarkerAt(const Object& object, const DisplayNode::Marker& marker, SPOINT* inOwn = nullptr,
                    bool* own = nullptr, MATRIX* under = nullptr) const;
    // A node placed in 3D out of its parent's plane: the map of its plane
    // (twips) onto the device (pixels) in perspective, toward the vanishing
    // point with the field of view, as the rows of a 3 × 3 matrix
    // (u, v, w: device x = u / w, y = v / w). False for a node in its
    // parent's plane, which paints through its flat matrix. With
    // `toDevice` false the map ends in the root's space (pixels).
    bool Projection(const Object& object, double h[9], bool toDevice = true) const;
    // A node placed in depth inside a plane placed in depth is seen through
    // both placements unless it has a shape, a movie or a text of its own
    // (those lie on the outer plane by the flat part of their matrices).
    static bool SeenThroughBothPlacements(const DisplayNode& n);
    // `object`, placed in depth inside the plane whose twips the eye sees
    // through `outer` (both maps as Projection gives them, `inner` the
    // node's own), laid on the outer plane as it is painted there: false
    // when it lies flat there instead. `shown` tells whether it is drawn at
    // all: not when the rays to a corner of what it holds meet the outer
    // plane at or behind the eye.
    bool SeenOnOuterPlane(Object& object, const double outer[9], const double inner[9], bool& shown);
    // A node placed in 3D facing the eye: its placement in its parent's
    // space (twips) as the renderer takes it, the corners of a square of
    // 16000 twips projected and rounded to twips. False for any other node.
    bool FacingPlacement(const Object& object, MATRIX& out) const;
    // The device rectangle a subtree covers under `m` (its space to device).
    SRECT DeviceBounds(Object& object, const MATRIX& m);
    // Whether the point (pixels, in the root's space) lies on the subtree:
    // on a visible shape's fill or stroke when `shapeFlag` is set, else
    // within the subtree's bounds. A hidden object or ancestor, or the mask
    // of the object or of an ancestor that misses the point, gives false.
    bool HitTestPoint(Object& object, double x, double y, bool shapeFlag);
    // The selected display objects, in the order they were selected.
    void SetSelected(Object& object, bool selected);
    // The device rectangle of a selected object's highlight (empty when
    // none is shown).
    SRECT SelectionRect(Object& object) const;
    // Where a copy drag's original stays (device pixels), or empty.
    SRECT DragOriginRect(Object& object) const;
    // The object's tab-order label: shown with a number above 0 at the
    // point (pixels in the parent's space), taken away with 0.
    void SetTabLabel(Object& object, std::int64_t number, double x, double y);
    // The device rectangle of the object's label (empty when none).
    SRECT TabLabelRect(const Object& object) const;
    // A marker of the handle kind placed (or moved) over the object at the
    // point (pixels in the parent's space), or taken away; ClearMarkers
    // takes the selection's (with `all`, the empty-symbol graphic too).
    void SetMarker(Object& object, int kind, bool shown, double x, double y);
    void ClearMarkers(Object& object, bool all = false);
    // The 3D axes shown (null: taken away) and the device rectangle they
    // cover.
    void SetAxes(Object& object, const double* points);
    SRECT AxesRect(const Object& object) const;
    // A text's editing border set (null: none) or shown and hidden; the
    // device rectangle it covers (empty when none shows).
    void SetTextOutline(Object& object, const double* rect);
    void ShowTextOutline(Object& object, bool shown);
    SRECT TextOutlineRect(const Object& object) const;
    // The empty-symbol graphic shown or taken away; the broken-symbol look
    // of an instance whose symbol is missing (until the object is reused).
    void SetEmptyGraphic(Object& object, bool shown);
    void SetBrokenGraphic(Object& object);
    // The device rectangle a marker covers.
    SRECT MarkerRect(const Object& object, const DisplayNode::Marker& marker) const;
    // The selection container's snap point moved, showed or hid.
    void InvalidateSnapPoint();
    // The motion paths of the keyframes round `object` (its ancestors'),
    // each with whether it waits to lie over the decorations now; after a
    // change of the object's frame or marks, those whose answer flipped are
    // marked dirty where they were painted.
    using PathsRound = std::vector<std::pair<Object*, bool>>;
    PathsRound MotionPathsRound(const Object& object) const;
    // The same from `key` up (its own paths included).
    PathsRound MotionPathsFrom(const Object* key) const;
    void RepaintFlippedPaths(const PathsRound& before);
    // The same round a change: the paths round each object given, taken
    // when made, repainted where their answer flipped when it goes.
    class PathsWatch {
    public:
        PathsWatch(Player& player, std::initializer_list<const Object*> objects);
        ~PathsWatch() { m_player.RepaintFlippedPaths(m_before); }
        PathsWatch(const PathsWatch&) = delete;
        PathsWatch& operator=(const PathsWatch&) = delete;

    private:
        Player& m_player;
        PathsRound m_before;
    };
    // A node's first flag word (which may say it shows a motion path), its
    // parent's count of such children kept.
    static void SetFlags(DisplayNode& node, std::int64_t flag1);
    // How many paintings of cached nodes reused their pixels.
    std::size_t bitmapsReused = 0;
    // ---- requests to the host
    // The data of a URL: through QXA_RequestUrlBytes while the byte path is
    // on, else a stream the host writes (the stream slots below); the bytes
    // are copied before the call returns. False when nothing came, the
    // stream failed or was left open, or more than kMaxRequestBytes came.
    bool RequestData(const std::string& url, std::vector<std::uint8_t>& out);
    // The stream slots: a stream is known by the request record its notify
    // data points at, and only while that request runs.
    bool StreamOpened(QXStream* stream);
    bool StreamWritten(QXStream* stream, const std::uint8_t* bytes, std::size_t length);
    bool StreamClosed(QXStream* stream, bool failed);
    // A text loaded (LoadText) asks for its movie at the next play step.
    void TextLoaded(Object* object);
    // A compiled clip's preview shown (loadInstance) asks for its movie by
    // the object's identifier ("symbol:N") at the next play step; hidden
    // again (unloadInstance), the movie goes.
    void InstanceLoaded(Object* object, std::int64_t id);
    void InstanceUnloaded(Object* object);
    // Asks for the movies of the texts and previews loaded since the last
    // play step.
    void RequestPendingTexts();
    std::size_t requestsMade = 0;
    // ---- a movie of its own whose bytes the host pushes (a bitmap's
    // preview): painted over the whole bound bitmap at each play step, its
    // first frame at the first step, and then played as loaded movies are
    // (AdvanceLoadedMovies), on a transparent background when asked.
    // LoadMovie of a "file://" address naming no absolute path waits for
    // the bytes; pushing no bytes ends them (false when they are no movie).
    void AwaitPushedMovie();
    bool PushMovieData(const std::uint8_t* bytes, std::int32_t length);
    bool PlaysPushedMovie() const { return m_pushedMovie != nullptr; }
    void PaintPushedMovie();
    // The twips rectangle a node's loaded movie paints in its own space:
    // the frame of a compiled clip's preview movie (empty for none, and
    // for a text's movie, whose glyphs the host gives as outlines).
    static SRECT MovieArea(const DisplayNode& node);
    // Paints the node's loaded movie (the frame it plays, at the node's
    // origin) through the render under `m` (node twips to device pixels).
    void PaintLoadedMovie(CRender& render, DisplayNode& node, const MATRIX& m, const ColorTransform& cx);
    // A compiled clip's preview movie plays at its own frame rate: a play
    // step at or after the time its next frame is due (from the last back
    // to the first) shows that frame, one frame a step at most, so steps
    // run in a burst (an export running until clean) see one picture, and
    // a step that shows nothing new repaints nothing. Movies whose
    // pictures never change are left as they are.
    void AdvanceLoadedMovies();
    // The clock the movies play by (seconds; steady time unless set).
    std::function<double()> clock;
    double Now() const;
    // Whether a movie plays that a view shows (a preview movie of more
    // than one picture on a view's tree, or the pushed movie once painted),
    // and the seconds until the next of their frames is due (0 when one
    // is due now). False when nothing plays: no step is needed then.
    bool NextFrameIn(double& seconds) const;
    // A shown movie changed picture: where it lies on the drawn view its old
    // pixels join the dirty area; on another view they are kept for that
    // view (TakeViewsChanged), whose bitmap is not the one bound.
    void InvalidateMovie(Object* object);
    // The views other than the drawn one whose movies changed since last
    // taken, in the order they first changed, with the bitmap pixels they
    // covered there (empty when not known); up to `capacity` are taken.
    std::vector<std::pair<Object*, SRECT>> TakeViewsChanged(std::size_t capacity);
    void ForgetViewChanged(Object* view);
    // The device rectangle the last play step repainted.
    SRECT lastDirty{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};

private:
    // Whether a change of the object's own pixels must invalidate it whole
    // (`whole` already, off the drawn tree, or under a node placed in 3D,
    // stretched by a scale-9 grid, filtered, cached or masking, whose
    // pixels reach past the change); otherwise the frame's and the nodes'
    // versions on the way up are counted on and false is answered.
    bool ChangesItWhole(Object* object, bool whole);
    void PaintNode(CRender& render, Object& object, const MATRIX& m, const ColorTransform& parentCx,
                   CBitBuffer& bits, const SRECT& clip, bool inMask);
    void PaintMask(CRender& render, Object& object, const MATRIX& m);
    // Lays a filtered copy (premultiplied, its device rectangle `at`) on
    // `render` at the depth reached, pixel for pixel.
    void LayCopy(CRender& render, const CBitBuffer& copy, const SRECT& at);
    // A node placed in 3D: its subtree painted flat into a copy, laid onto
    // the device through its projection.
    // `h` maps the plane onto the pixels of `bits` (at the device's
    // origin); `device`, when given, onto the device (a plane on a plane
    // seen in perspective is laid onto the outer plane's copy).
    void PaintProjected(CRender& render, Object& object, const double h[9], const ColorTransform& cx,
                        CBitBuffer& bits, const SRECT& clip, const double* device = nullptr);
    // The device rectangle a projected node covers (empty when it lies
    // behind the eye).
    SRECT ProjectedBounds(Object& object, const double h[9]);
    // The device area a child of `plane` covers, filters included, under the
    // matrix given, as it is painted flat into the plane's copy.
    std::function<SRECT(Object&, const MATRIX&)> ReachWithin(Object& plane);
    // What a plane placed in 3D holds (twips of its space), with where the
    // eye sees the planes placed in depth on it lie on it.
    SRECT PlaneContents(Object& plane);
    // The shapes of a subtree built for where they are painted, let go to
    // be built again.
    void ReleasePlacedShapes(Object& object);
    void PaintShape(CRender& render, ExternalShape& shape);
    // PaintShape through the shape's tape where one fits the render's state
    // (recorded there at the second painting in a row in one state).
    void PaintShapeKept(CRender& render, ExternalShape& shape);
    // A node's subtree given again from its tape, or painted and taped;
    // false (nothing done) where the node is not to be kept so.
    bool PaintNodeKept(CRender& render, Object& object, const MATRIX& m, const ColorTransform& cx, CBitBuffer& bits,
                       const SRECT& clip);
    void PaintDecorations(CRender& render, const SRECT& clip);
    // The children of `object` that may reach `clip` (device pixels) under
    // `m` (its space to device), in painting order; false when all are
    // to be visited (few children, or no inverse).
    bool ChildrenWithin(Object& object, const MATRIX& m, const SRECT& clip, std::vector<std::uint32_t>& out);
    void BuildIndex(Object& object);
    // With `pieces`, the rectangles of the subtree's shapes and movies (its
    // own space) are added to it.
    bool PlainReach(Object& object, SRECT& out, std::vector<SRECT>* pieces = nullptr);
    ChildReach WorkOutReach(Object& child);
    SRECT SnapPointRect(SPOINT& centre) const;
    void PaintBackground(CRender& render, Object& object, const MATRIX& m, const ColorTransform& cx);
    static void SetRenderTransform(CRender& render, const MATRIX& m, const ColorTransform& cx);
    // As SetRenderTransform for the node's own shape painted through `m`,
    // with the sub-pixels (device pixels times 4) kept at every level of the
    // node's chain as the drawing context keeps them, so a node placed at a
    // fraction of a pixel (a tween's in-between frame) lies where the
    // renderer puts it. Under a 3D placement, for a shape built on its
    // placement's device pixels, or through a matrix not of the chain, the
    // pixels of `m` times 4.
    void SetPlacedRenderTransform(CRender& render, const Object& object, const MATRIX& m,
                                  const ColorTransform& cx) const;
    // Within a filtered node's offscreen copy: `sub`'s scale as the
    // renderer's effect bitmap has it (`chain` from the node painted up).
    // `offscreen` is the node whose copy is painted (none: the one being
    // painted now); false where `sub` is left as it is.
    bool CopyScale(const std::vector<const Object*>& chain, MATRIX& sub, const Object* offscreen = nullptr) const;
    // Where the object is painted into the copy of a filtered or cached
    // node above it (or its own), along a chain placed flat: the copy's
    // quarter pixels for the object, the offset as far from the view's
    // quarter-pixel chain (StageMatrixQuarter): a, b, c, d the copy's,
    // tx, ty how far the copy puts the object's origin from that chain's.
    bool CopyQuarters(const Object& object, MATRIX& copy) const;
    void DumpNode(const Object& object, int depth, std::string& out) const;
    MATRIX ViewMatrix() const;
    std::vector<MATRIX> NodeChain(const Object& object) const;
    MATRIX CameraWithinPixel() const;
    // A built shape that follows its placement and is placed otherwise now.
    bool PlacementChanged(const Object& object) const;

    QXP* m_handle;
    const QXAFunctionTable* m_host;
    Heap m_heap;
    ClassTable m_classTable;
    std::map<std::string, QXANamespaceExtension, std::less<>> m_extensions;
    std::map<std::string, std::string, std::less<>> m_extensionNames;
    QXAtom m_root = 0;
    bool m_movieLoaded = false;
    bool m_aborted = false;
    bool* m_loadedFlag = nullptr;
    QXBitmap m_bitmap{};
    CBitBuffer m_buffer;
    SRECT m_dirty{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    bool m_hostComposes = false;
    // Changed since the last play step, in order; the set finds one fast.
    std::vector<Object*> m_pendingShapes;
    std::unordered_set<Object*> m_pendingSet;
    // Whose own shape alone changed since the last play step.
    std::vector<Object*> m_pendingOwn;
    std::unordered_set<Object*> m_pendingOwnSet;
    Object* m_building = nullptr;
    // The device position of the buffer being painted (an offscreen copy
    // of a filtered subtree lies at its corner).
    SPOINT m_bitsOrigin{0, 0};
    // The node being painted into its own offscreen copy.
    Object* m_offscreen = nullptr;
    // The filtered copies laid on a render whose pass has yet to paint
    // them: a render keeps only their address, so they live until the
    // outermost paint is done.
    std::vector<std::unique_ptr<SBitmap>> m_laidCopies;
    // The 3D node being painted flat into its copy (nodes placed in 3D
    // inside it paint flat on its plane).
    Object* m_projecting = nullptr;
    // The plane being painted (m_projecting): its twips onto the device,
    // and onto the pixels it is painted on (its copy, or the device).
    struct SeenPlane {
        double device[9];
        double target[9];
        // The node painted into its own copy when the plane was set out.
        const Object* offscreen = nullptr;
    };
    const SeenPlane* m_seenPlane = nullptr;
    // A plane placed in depth on the plane painted (its twips onto the
    // device, `device`) laid on the outer plane's pixels where the eye sees
    // it there, into `out`; false where it cannot be.
    static bool OntoSeenPlane(const SeenPlane& plane, const double device[9], double out[9]);
    // While an outline colour above applies: the colours as they were
    // before it, for a shape built in its own outline colours.
    struct BeforeOutline {
        bool applies = false;
        ColorTransform cx{};
    };
    BeforeOutline m_beforeOutline;
    ObjectList m_selection;
    std::vector<Object*> m_tabLabels;
    ObjectList m_marked;
    ObjectList m_axes;
    std::vector<Object*> m_textOutlines;
    struct StreamRequest {
        std::vector<std::uint8_t> bytes;
        bool opened = false, closed = false, failed = false;
    };
    StreamRequest* StreamOf(QXStream* stream) const;
    std::vector<StreamRequest*> m_streams;   // the requests running
    std::vector<Object*> m_pendingTexts;
    std::vector<std::pair<Object*, std::int64_t>> m_pendingInstances;
    std::uint64_t m_generation = 1;   // moves on at every change of the tree
    bool m_keepsChildReaches = true;
    bool m_placesChildrenByPieces = true;
    bool m_mendsOnlyToldChildren = true;
    bool m_replaysShapeEdges = true;
    bool m_replaysSubtrees = true;
    std::size_t m_nodeTapesPlayed = 0;
    // Set where a painting meets what a node's tape cannot give again.
    bool m_tapeSpoiled = false;
    bool m_findsDecorationsByCount = true;
    std::size_t m_shapeTapesPlayed = 0;
    // The planes turned in depth the last painting split its pass at, in
    // order, and those of the last play step's (or host's) painting.
    std::vector<const Object*> m_passSplits, m_keptPassSplits;
    std::size_t m_reachesWorkedOut = 0;
    bool m_reachPlaced = false;       // PlainReach met a placed shape or a 3D plane
    SRECT m_snapPainted{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    bool m_awaitingPush = false;
    std::vector<std::uint8_t> m_pushed;
    std::shared_ptr<FramePlayer::MovieInfo> m_pushedMovie;
    // The objects whose preview movies play, and whether the pushed movie
    // was painted yet (it moves on at the steps after) and plays.
    std::vector<Object*> m_playingMovies;
    std::vector<std::pair<Object*, SRECT>> m_viewsChanged;
    bool m_pushedPainted = false;
    bool m_pushedAnimates = false;
    double m_pushedNextFrameAt = 0;
    std::uint16_t m_pushedRate = 0;
    // Whether a movie due at `due` (frames a second by the 8.8 `rate`)
    // shows its next frame now; moves `due` on when it does.
    bool FrameDue(double& due, std::uint16_t rate) const;
    // The movie's first frame read for painting (false when it does not
    // read; it is not tried again).
    static bool ShowLoadedMovie(LoadedMovie& movie);
    // A selected object's frame and markers painted right after the object,
    // where it lies among the others (as the renderer frames each object
    // after drawing it); false (left to the decorations over the page)
    // when the object is dragged or lies in a mask, a blend layer, a
    // scale-9 grid, a filtered copy or a 3D plane.
    bool PaintSelectionInPlace(CRender& render, Object& object, const SRECT& clip);
    void PaintSelectionFrame(CDraw& draw, Object& object, const SRECT& rect, const SRECT& clip);
    void PaintMarker(CDraw& draw, Object& object, const DisplayNode::Marker& marker, const SRECT& clip);
    // A text's editing border (a black line a device pixel wide).
    void PaintTextOutline(CDraw& draw, Object& object, const SRECT& clip);
    // The selected objects framed in place by the paint under way, and how
    // many masks, blend layers and grids enclose the node being painted.
    std::unordered_set<const Object*> m_framedInPlace;
    int m_enclosed = 0;
    // Keyframes' motion paths held back by the paint under way, to lie over
    // the decorations of what they move (frames and marks over the page),
    // each with its matrix and colours.
    struct PathOver {
        Object* object;
        MATRIX m;
        ColorTransform cx;
    };
    std::vector<PathOver> m_pathsOver;
    // Whether an object inside `key` has a frame or marks among the
    // decorations over the page (not painted in place), or 3D axes.
    bool DecoratedWithin(const Object& key) const;
    // The object put on one of the decorations' lists or taken off it (a
    // kListed bit): its subtree's count and those above it follow.
    void SetListed(Object& object, std::uint8_t list, bool listed);
};

// The scripting table entries.
void FillScripting(QXScriptingFuncs& table);
// The stage movie's classes.
void AddStageMovieClasses(ClassTable& table);
// The previews' manager class and the root's method that receives one
// (StageCorePreviews.cpp).
void AddPreviewClasses(ClassTable& table, Class& root, Class& stageObject);
// The library's paint function (top, left, bottom, right in pixels).

// A matrix of pixels (doubles) as 16.16 with twips translation.
MATRIX NodeMatrix(const DisplayNode& node);
// Concatenates the node's placement onto `m`, a chain at sub-pixels: in
// its two steps when it has them, else its matrix.
void ConcatNodeSteps(const DisplayNode& node, MATRIX& m);
// Whether NodeMatrix gives each node's matrix from what it kept while the
// node's numbers stand (true, the default), or makes it at every call
// (false); and how many matrices it has made so far (not given again).
void SetKeepsNodeMatrices(bool keeps);
std::size_t NodeMatricesMade();
// Whether a display object told what it already is (the matrix it has, no
// mask where it has none, no colour transform where it has none) and a
// shape whose host says where it changed mark only what changed dirty (a
// shape built again with no area said, only its own pixels, not its
// children's; the selection sprite of an object not selected, nothing)
// (true, the default), or mark the object's whole subtree dirty each time
// (false).
void SetLeavesUnchangedPixels(bool leaves);
bool LeavesUnchangedPixels();
// The twips rectangle a subtree's visible shapes cover in its own space.
SRECT LocalBounds(Object& object);
// A rectangle (twips, under the render's transform) filled with `fill`.
void AddRectFill(CRender& render, const SRECT& r, SHAPE_FILL& fill);
// The cells of a node's scale-9 grid: where each lands in the node's space
// (twips) and the map of its content there. False (none) when the grid
// does not apply: no grid, one outside the content, or a rotated or
// mirrored node.
struct Scale9Cell {
    SRECT area;
    MATRIX map;
};
bool Scale9Cells(Object& object, std::vector<Scale9Cell>& cells);

} // namespace stagecore
