// 3D placement of stage objects.
//
// ThreeDInstance is the part of a stage object that places it in 3D: a 3D
// matrix applied after the object's 2D matrix, a centre of 3D rotation, the
// rotation angles the transform panel shows, the projection of points and
// bounds through the live stage's perspective view, and the geometry of the
// 3D tools' handles. An object with a 3D matrix equal to the identity has no
// 3D. Beside it: 3D boxes (SRECT3D), the archive forms of SPOINT3D and
// Matrix3D, and a few free functions on them.
//
// Units: twips throughout, except where the live stage projects (pixels in,
// twips out) and the adjusted matrix without twips (translation in pixels).
#pragma once

#include "playerengine/Geometry.h"

#include <functional>

class CArchive;
class CObList;
class CDraw;
class CPicObj;
class CSketchDoc;
class IStagePlayer;

// A 3D box: xmin, xmax, ymin, ymax, zmin, zmax (twips). Empty when xmin is
// 0x80000000; the empty box has all six values 0x80000000.
struct SRECT3D
{
    SCOORD xmin;
    SCOORD xmax;
    SCOORD ymin;
    SCOORD ymax;
    SCOORD zmin;
    SCOORD zmax;
};

void Convert2DPointTo3D(const SPOINT& in, SPOINT3D& out);  // z = 0
void Convert3DPointTo2D(const SPOINT3D& in, SPOINT& out);  // z dropped
void Rect3dSetEmpty(SRECT3D* box);
bool Rect3dIsEmpty(const SRECT3D* box);
// An empty box becomes the point; otherwise each axis widens to include it.
void RectUnionPoint3d(const SPOINT3D* point, SRECT3D* box);
// Adds the eight corners of both boxes (empty ones add nothing) to `out`,
// which keeps what it held.
void Rect3DUnion(const SRECT3D* a, const SRECT3D* b, SRECT3D* out);
// (0, 0, 0) for an empty box; else per axis min + (max - min) / 2.
void Rect3DCenter(const SRECT3D* box, SPOINT3D* out);
// The identity rotated about x, y and z (degrees, each only when not 0),
// about `centre`, then moved by (x, y, z).
void InitialMatrix3D(Matrix3D& matrix, double x, double y, double z, double rotX, double rotY, double rotZ,
                     const SPOINT3D& centre);
// A change of an object's rotation angles: a given 2D matrix's rotation is
// the z change (x and y 0). The keyframe holding the object and the object
// record undo first.
void ApplyMotion3DAngleChange(CPicObj* object, double dx, double dy, double dz, const MATRIX* matrix, bool flag);

// Archive forms: x, y, z as three 32-bit integers; the 16 elements as
// 32-bit floats, element 0 first.
CArchive& operator<<(CArchive& ar, const SPOINT3D& point);
CArchive& operator>>(CArchive& ar, SPOINT3D& point);
CArchive& operator<<(CArchive& ar, const Matrix3D& matrix);
CArchive& operator>>(CArchive& ar, Matrix3D& matrix);

class ThreeDInstance;

// The 3D state an owner's undo item carries.
class ThreeDInstanceUndoItem
{
public:
    // Restores the saved state (see ThreeDInstance.cpp).
    void ApplyThreeDInstanceUndoItem();

    ThreeDInstance* m_instance = nullptr;
    MATRIX m_matrix{fixed1, 0, 0, fixed1, 0, 0};
    Matrix3D m_matrix3D;
    SPOINT3D m_center3D{rectEmptyValue, rectEmptyValue, 0};
    SPOINT m_feedback[2]{{0, 0}, {0, 0}};
    double m_rotation[3]{0, 0, 0};
};

class ThreeDInstance
{
public:
    explicit ThreeDInstance(CPicObj* owner);
    ThreeDInstance(const ThreeDInstance&) = delete;
    ThreeDInstance& operator=(const ThreeDInstance&) = delete;
    virtual ~ThreeDInstance() = default;
    // Lets the owner react to a change of its 3D state; nothing here.
    virtual void SetChanged(unsigned long flags) {}

    CPicObj* GetOwner() const { return m_owner; }
    static bool ShouldUseMatrix3D(CSketchDoc* doc) { return true; }
    // Records the owner's undo state (symbol instances; others record none).
    void DoSaveUndo();

    // The owner's 2D matrix, for owners that keep it here.
    const MATRIX& Get2DMatrix() const { return m_matrix; }
    void Set2DMatrix(const MATRIX& m) { m_matrix = m; }
    const Matrix3D& GetMatrix3DImpl() const { return m_matrix3D; }
    bool HasMatrix3DImpl() const { return !m_matrix3D.isIdentity(); }
    // The 2D matrix followed by the 3D matrix; without keepTwips the
    // translation is in pixels.
    void GetAdjustedMatrix3DImpl(Matrix3D& out, bool keepTwips) const;
    // Stores the matrix. With markCentre and a matrix other than the
    // identity, an owner without a transformation point gets its centre as
    // one and the 3D centre is computed and stored.
    void SetMatrix3DImpl(const Matrix3D& matrix, bool markCentre);

    // The centre of 3D rotation (parent space); unset while x is 0x80000000.
    bool HasCenter3D() const { return m_center3D.x != rectEmptyValue; }
    const SPOINT3D& GetStoredCenter3D() const { return m_center3D; }
    void GetCenter3D(SPOINT3D& out, bool store);
    void SetCenter3D(const SPOINT3D& point, bool withUndo);
    void GetXformCenter3D(SPOINT3D& out);
    // Null unsets the centre; a point in the owner's own space is carried
    // through the 2D then 3D matrix and stored with undo.
    void SetXformCenter3D(const SPOINT3D* point);

    // Rotation angles in degrees.
    void Get3DRotationAngle(double& x, double& y, double& z) const;
    void Set3DRotationAngle(double x, double y, double z);
    // Adds the changes, then takes 360 off an angle above 360 (until it is at
    // most 360) and adds 360 to one below -360 (until at least -360).
    void Add3DRotationAngle(double dx, double dy, double dz, bool flag);

    // The owner's 2D translation at z = 0 through the 3D matrix.
    void Get3DPosition(SPOINT3D& out) const;
    // The corners of the raw bounds (xmin,ymin), (xmax,ymin), (xmax,ymax),
    // (xmin,ymax) through the 2D matrix, then at z = 0 through the 3D one.
    void Get3DBoundPoints(SPOINT3D out[4]) const;
    SRECT3D GetBounds3D() const;

    // Changes of the 3D matrix (each saves undo as its text says).
    void Transform3D(const Matrix3D& matrix, bool a, bool updateCentre);
    void PreTransform3D(const Matrix3D& matrix, bool a, bool updateCentre);
    void Concat3DMatrix(const Matrix3D& matrix, bool updateCentre);
    void PreConcat3DMatrix(const Matrix3D& matrix);
    // 16 values in element order become the matrix; any other count is
    // refused with false.
    bool SetMatrix3DArray(const double* values, int count);
    // The adjusted matrix (twips) as 16 doubles; false unless count is 16 and
    // the owner has a 3D matrix.
    bool stage3DMatrixImpl(double* out, int count) const;

    // Handle geometry of the 3D tools. No points (0) where the 3D centre
    // lies at or behind the eye, else 4: the centre and the axes' ends.
    void FindAxisDirection(bool facing[3], int length);
    int Get3DAxisPts(SPOINT points[4], int length, int kind, bool* facing);
    int Get3DTranslationAxisPts(SPOINT points[4]);
    void SetFeedBackPts(const SPOINT& a, const SPOINT& b);
    const SPOINT* GetFeedBackPts() const { return m_feedback; }
    // Whether the owner shows a 3D handle (set for a new record).
    bool Is3DHandleEnabled() const { return m_handleEnabled; }
    void Set3DHandleEnabled(bool on) { m_handleEnabled = on; }
    // The part of the 3D handle a tool drags: 1, 2, 3 the X, Y, Z axis, 4
    // the free rotation circle; anything else none.
    int GetActive3DHandle() const { return m_activeHandle; }
    void SetActive3DHandle(int handle) { m_activeHandle = handle; }
    // Whether a tool's preview has put the whole of a flat in-between's
    // placement into the 3D matrix: the in-between's matrix is then not
    // taken again where the owner is drawn at that in-between.
    bool PreviewHoldsInBetween() const { return m_previewHoldsInBetween; }
    void SetPreviewHoldsInBetween(bool holds) { m_previewHoldsInBetween = holds; }
    // The rotation of a free drag from p2 to p3 about p1: a drag of twice the
    // radius turns half a turn. With p1 equal to p2 (no radius) nothing
    // rotates: the matrix and the angles are left as they are.
    static void CalFreeRotationMatrix(const SPOINT& p1, const SPOINT& p2, const SPOINT& p3, Matrix3D& matrix,
                                      float& angleX, float& angleY);

    // Undo.
    void SaveUndoForThreeDInstance(ThreeDInstanceUndoItem& item) const;

    // Projection through the live stage (may be null).
    // Without a 3D matrix the rectangle itself; without a player all zero.
    // Otherwise the corners (xmin,ymin), (xmin,ymax), (xmax,ymin), (xmax,ymax)
    // at z = 0 through the matrix; a corner whose z stays 0 keeps x and y,
    // any other is projected (in pixels). The result is the rectangle around
    // the four; `corners` (four points) receives them.
    static void Project2DBounds(IStagePlayer* player, const Matrix3D* matrix, const SRECT* rect, SRECT* out,
                                SPOINT* corners);
    // The corners (xmin,ymin), (xmax,ymin), (xmax,ymax), (xmin,ymax) through
    // the matrix and located on the stage (kept in 2D without a player).
    // With a corner at or behind the eye (CornerBehindTheEye) `out` is left
    // empty: the stage draws nothing of the plane.
    static void CalculateScreenBounds(IStagePlayer* player, const Matrix3D* matrix, const SRECT* rect, SRECT* out);
    // Whether a corner of `rect` (twips) taken through `matrix` lies at or
    // behind the eye of `player`'s perspective (focal length + depth not
    // above a millionth of a pixel), where the stage draws nothing of the
    // plane: such a corner has no place on the stage to bound. False
    // without a player or a perspective.
    static bool CornerBehindTheEye(const IStagePlayer* player, const Matrix3D& matrix, const SRECT& rect);
    // Whether a point of the 3D world (twips) lies at or behind the eye, as
    // a corner does above: it has no place on the stage, and nothing marks
    // it.
    static bool PointBehindTheEye(const IStagePlayer* player, const SPOINT3D& point);
    // `point` located on the stage into `out`, unless it lies at or behind
    // the eye (PointBehindTheEye; never on a plane seen in perspective,
    // where nothing is projected): then `out` is left as it is (the
    // caller's flat place) and the answer is false.
    static bool LocateInFront(IStagePlayer* player, const SPOINT3D& point, SPOINT* out);
    static void GetScreenLocation(IStagePlayer* player, const SPOINT3D* points, SPOINT* out, int count);
    static void GetLocalLocation(IStagePlayer* player, const SPOINT* stagePoints, SPOINT3D* out, int count);

    // Whether the owner may take part in 3D motion tweens.
    bool Get3DTweenable() const { return m_3DTweenable; }
    void Set3DTweenable(bool on) { m_3DTweenable = on; }

    // The 3D centre a motion tween's target shows while a panel previews a
    // turn of it (where the tween places the point at the playhead), in
    // place of its own; unset while x is 0x80000000.
    bool HasMotionTargetCenter() const { return m_motionTargetCenter.x != rectEmptyValue; }
    const SPOINT3D& GetMotionTargetCenter() const { return m_motionTargetCenter; }
    void SetMotionTargetCenter(const SPOINT3D& point) { m_motionTargetCenter = point; }
    void ClearMotionTargetCenter() { m_motionTargetCenter.x = rectEmptyValue; }

    // 4 while a motion tween's target carries a previewed matrix of its own
    // in place of its tween's (the Properties panel's 3D scrub), else 0.
    int Get3DState() const { return m_3DState; }
    void Set3DState(int state) { m_3DState = state; }

protected:
    friend class ThreeDInstanceUndoItem;

    CPicObj* m_owner;
    MATRIX m_matrix{fixed1, 0, 0, fixed1, 0, 0};
    Matrix3D m_matrix3D;
    SPOINT3D m_center3D{rectEmptyValue, rectEmptyValue, 0};
    double m_rotation[3]{0, 0, 0};
    SPOINT m_feedback[2]{{0, 0}, {0, 0}};
    SPOINT3D m_motionTargetCenter{rectEmptyValue, 0, 0};
    bool m_3DTweenable = true;
    bool m_handleEnabled = true;
    int m_activeHandle = 0;
    bool m_previewHoldsInBetween = false;
    int m_3DState = 0;
};

// The flat part of a 3D matrix (twips): its x and y columns and its move,
// seen straight on. The renderer and the movie's flat placements place a 3D
// instance by it.
MATRIX Flat3DMatrix(const Matrix3D& m);

// Whether a plane placed by `m` (its adjusted 3D matrix) is seen through
// the stage's perspective: some of it lies off the screen's depth. One
// turned only within the screen is placed flat, by the flat part of `m`.
inline bool SeenInPerspective(const Matrix3D& m)
{
    return m.m[2] != 0 || m.m[6] != 0 || m.m[14] != 0;
}

// While the contents of a plane seen through the stage's perspective are
// drawn, they lie flat on it: what is placed in 3D there is not projected
// again by itself (a clip placed in depth there is drawn on the outer plane
// where the eye sees it through both placements; other objects lie by the
// flat part of their 3D matrices). True while such contents are drawn (an
// OnAPlaneSeenInPerspective lives).
bool DrawingOnAPlaneSeenInPerspective();
class OnAPlaneSeenInPerspective
{
public:
    OnAPlaneSeenInPerspective();
    ~OnAPlaneSeenInPerspective();
    OnAPlaneSeenInPerspective(const OnAPlaneSeenInPerspective&) = delete;
    OnAPlaneSeenInPerspective& operator=(const OnAPlaneSeenInPerspective&) = delete;
};

// While an effect bitmap's owner is measured for its bitmap: the space the
// measure stands in (the parent of what is measured now) placed in the
// root's space, as it is drawn there; null otherwise, and the parent of
// what is measured is then taken for the root. A 3D object inside is
// measured where the stage projects it, in the root's space.
const MATRIX* MeasuredSpaceToRoot();

// Where a plane placed by `m` (its adjusted 3D matrix) shows through the
// stage's perspective, when that is one 2D matrix from the plane's space
// (the plane faces the eye); false otherwise, or without a stage. With
// `toRoot`, the plane's parent lies in the root's space through it, and the
// plane is projected there, as the stage projects it. On a plane seen in
// perspective already, and for a plane that stays at depth 0 (which the
// stage leaves where it is), the flat part of `m`, taken whole.
bool ProjectedPlaneMatrix(IStagePlayer* player, const Matrix3D& m, MATRIX& out, const MATRIX* toRoot = nullptr);

// Draws a plane placed by `m` as the stage shows it in perspective: its
// contents within `plane` (its own space) are drawn flat by `drawFlat`
// into a copy, and each device pixel is read from the copy where it lies
// on the plane. True when drawn (also when nothing of it shows); false
// when it cannot be drawn so (no stage or renderer, defining a clip, or
// inside another plane's copy), and the caller draws it another way.
// With `filters` (the plane's own), the copy holds what they add round its
// contents too, drawn on the plane; `reach` gives the effect bounds of what
// the plane holds (filtered clips on it), under the matrix from the plane's
// space onto the copy (twips of its pixels), which the copy holds as well.
bool DrawPlaneThroughPerspective(CDraw* draw, IStagePlayer* player, const Matrix3D& m, const SRECT& plane,
                                 const std::function<void(CDraw*)>& drawFlat, const CObList* filters = nullptr,
                                 const std::function<SRECT(const MATRIX&)>& reach = {});

// Where an object placed by `m` in depth on the plane whose contents are
// being drawn shows the corners of `box` (its own space; top left, top
// right, bottom right, bottom left), seen through its placement and the
// plane's, in the space `draw` draws in; false when no such plane is drawn
// or it cannot be seen so.
bool CornersOnSeenPlane(CDraw* draw, IStagePlayer* player, const Matrix3D& m, const SRECT& box, SPOINT corners[4]);

// The point of a plane placed by `m` (in its own space) that the stage
// shows at `shown` (in the parent's space); false when none shows there.
bool PointOntoPlane(IStagePlayer* player, const Matrix3D& m, SPOINT shown, SPOINT& onPlane);
