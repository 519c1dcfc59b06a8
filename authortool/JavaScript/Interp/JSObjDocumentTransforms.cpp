// Document methods that transform the selection on the stage view and set the
// document's 3D perspective.
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Quadrangle.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSObjDocumentDrawing.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument::drawing {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// One edit type for each 3D method below that records a step. The arguments stored with it are the
// script's own values, in the order the script gives them.
constexpr int kEdit3DCenter = 359;
constexpr int kEdit3DTranslation = 360;
constexpr int kEdit3DRotation = 361;
constexpr int kEdit3DViewAngle = 362;
constexpr int kEdit3DVanishPoint = 363;

// The view's handle point of a corner name ("top left" ..), or -1 for no
// corner. The names count from the bottom left as the rectangle helpers do;
// the view counts its handles from the top left.
int HandleOfCorner(const CString& name)
{
    // Indexed by corner number. Corner 0, the bottom left, is handle 3, and corner 3 is handle 0,
    // the top left. The table has eight entries, so the helper's numbers must stay within 0 to 7.
    static constexpr int kHandles[8] = {3, 2, 1, 0, 6, 5, 4, 7};
    const int corner = JSUtility::TransformCornerToRectCorner(name);
    return corner < 0 ? -1 : kHandles[corner];
}

// A factor as 16.16; false when it has no 32-bit value (it would be an
// undefined cast).
bool Fixed(double value, SFIXED& out)
{
    // In 16.16 the number 1.5 is 98304, which is 1.5 times 65536.
    return JSUtility::NumberToFixed(value, out);
}

// The x factor of a skew by `degrees`: minus the tangent (the magnitude from
// the cosine, negated for a positive angle). False where there is none (an
// odd multiple of 90 degrees) or it does not fit 16.16.
bool SkewFactor(double degrees, SFIXED& out)
{
    // Degrees to radians. At 45 degrees the cosine squared is 0.5, so k is the root of 0.5 / 0.5,
    // or 1, and the factor is -1; at -45 degrees it is +1.
    const double r = degrees * 0.017453293005625408;
    // The test is written as a negated "greater than" so that a NaN angle fails it as well; a
    // plain "less than or equal" would let NaN through.
    const double c = std::cos(r);
    if (!(std::fabs(c) > 1e-9))
        return false;
    double k = std::sqrt((1 - c * c) / (c * c));
    if (degrees > 0)
        k = -k;
    return Fixed(k, out);
}

// `x` about the origin `o`: to the origin, x, back.
MATRIX About(const SPOINT& o, const MATRIX& x)
{
    // The order matters. With the origin at x = 100 and a scale of 2, a point at 150 goes to 50,
    // then 100, then 200, while the origin itself stays at 100. The concatenation writes its
    // result back into m.
    MATRIX m;
    MatrixIdentity(&m);
    MatrixTranslate(&m, -o.x, -o.y);
    MatrixConcat(&m, &x, &m);
    MatrixTranslate(&m, o.x, o.y);
    return m;
}

// An absent corner, or a text that names none, is the transform origin.
SPOINT OriginOf(CSketchView* view, const CString& corner)
{
    const int handle = HandleOfCorner(corner);
    // The handle is passed by address, and null stands for no corner, in which case the view uses
    // its own transform origin.
    return handle < 0 ? view->GetTransformOrigin(false, nullptr) : view->GetTransformOrigin(false, &handle);
}

// Common last step of the rotate, scale, skew and matrix methods. The origin has to be worked out
// before the call, while the selection still has its old place.
void TransformAbout(CSketchView* view, const SPOINT& origin, const MATRIX& x)
{
    MATRIX m = About(origin, x);
    view->TransformSelection(&m, false, false, false, false, true);
}

// Runs `edit` as one step of the edit type with its replay arguments on the
// view's page; a class-library exception aborts the step and is consumed.
template <class Edit>
void Run3DStep(CSketchView* view, const TransactionDescriptor& descriptor, Edit edit)
{
    // Without a page there is no step and the edit is not run at all, yet the calling method still
    // reports success to the script.
    CDocumentPage* page = view->GetPage();
    if (!page)
        return;
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        edit();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    // Reached after an abort as well as after a normal edit, so each BeginTransaction is matched
    // by an end.
    block.EndTransaction();
}

DescriptorPoint3 Point3(const SPOINT3D& p)
{
    return DescriptorPoint3{p.x, p.y, p.z};
}

// Copies the view's list into a vector, so the 3D methods can collect their objects before the
// step begins and then walk a fixed list while the edit runs. The vector does not own the objects.
std::vector<CPicObj*> MovieClips(CSketchView* view, bool selectedOnly, bool with3DInside)
{
    CObList list;
    view->GetMovieClipList(&list, selectedOnly, with3DInside);
    std::vector<CPicObj*> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<CPicObj*>(list.GetNext(pos)));
    return out;
}

// An identity matrix moved by the given amounts. A move of 0, 0, 0 stays the identity, which
// callers test to avoid recording an empty step.
Matrix3D Translation(float x, float y, float z)
{
    Matrix3D m;
    m.init(1.0f);
    m.move(x, y, z);
    return m;
}

}  // namespace

// Turns the selection about a named corner, or about the transform origin if none is given. The
// angle is in degrees and is handed on as 16.16, so 90 becomes 5898240.
bool RotateSelection(ScriptCall& call)
{
    double angle = 0;
    CString corner;
    if (!ReadArgs(call.cx, call.args, call.name, u"%g%*S", angle, opt(corner)))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    SFIXED fixed = 0;
    if (!Fixed(angle, fixed))
        return ReportInvalid(call, 1);
    MATRIX x;
    MatrixIdentity(&x);
    MatrixRotate(&x, fixed);
    TransformAbout(view, OriginOf(view, corner), x);
    // The proxy described the selection as it was before the turn, so it is dropped here; methods
    // that need it later rebuild it.
    view->ClearSelProxy();
    return true;
}

bool ScaleSelection(ScriptCall& call)
{
    double sx = 1, sy = 1;
    CString corner;
    if (!ReadArgs(call.cx, call.args, call.name, u"%g%g%*S", sx, sy, opt(corner)))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    // Both factors are checked before the selection is touched, so a bad second factor does not
    // leave a half-done scale. The number in the report is the argument's position.
    SFIXED fx = 0, fy = 0;
    if (!Fixed(sx, fx))
        return ReportInvalid(call, 1);
    if (!Fixed(sy, fy))
        return ReportInvalid(call, 2);
    MATRIX x;
    MatrixIdentity(&x);
    MatrixScale(&x, fx, fy);
    TransformAbout(view, OriginOf(view, corner), x);
    view->ClearSelProxy();
    return true;
}

// Skews by two angles about a corner or the transform origin. An angle with no usable tangent,
// such as 90, is reported as an invalid argument and nothing changes.
bool SkewSelection(ScriptCall& call)
{
    double ax = 0, ay = 0;
    CString corner;
    if (!ReadArgs(call.cx, call.args, call.name, u"%g%g%*S", ax, ay, opt(corner)))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    SFIXED kx = 0, ky = 0;
    if (!SkewFactor(ax, kx))
        return ReportInvalid(call, 1);
    if (!SkewFactor(ay, ky))
        return ReportInvalid(call, 2);
    MATRIX x;
    MatrixIdentity(&x);
    // The identity leaves a and d at 1, so only the slanting terms are filled in. With 45 and 0, c
    // is -1 and a point 100 below the origin moves 100 to the left.
    x.c = kx;
    x.b = ky;
    TransformAbout(view, OriginOf(view, corner), x);
    // With a single object its centre is set again after the skew. The transformation point is in
    // the object's own space, so it goes through the object's matrix, which has to be read after
    // the skew to be the new one.
    if (CPicObj* single = view->GetTheSingleSelectedObject(false)) {
        SPOINT own, centre;
        single->GetXformCenter(&own);
        MATRIX m;
        single->GetMatrix(&m);
        MatrixTransformPoint(&m, &own, &centre);
        single->SetCenter(&centre);
    }
    view->ClearSelProxy();
    return true;
}

bool TransformSelection(ScriptCall& call)
{
    double a = 1, b = 0, c = 0, d = 1;
    if (!ReadArgs(call.cx, call.args, call.name, u"%g%g%g%g", a, b, c, d))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    // The translation stays zero because the script gives only the four linear terms; the shift
    // that keeps the origin in place comes from TransformAbout.
    MATRIX x{0, 0, 0, 0, 0, 0};
    const double terms[4] = {a, b, c, d};
    SFIXED* slots[4] = {&x.a, &x.b, &x.c, &x.d};
    // The loop ends at the first term that does not fit, and the selection is transformed only
    // after all four have passed. Index 2, the c term, is reported as argument 3.
    for (int i = 0; i < 4; ++i)
        if (!Fixed(terms[i], *slots[i]))
            return ReportInvalid(call, i + 1);
    TransformAbout(view, view->GetTransformOrigin(false, nullptr), x);
    view->ClearSelProxy();
    return true;
}

// Fits the selection to a quadrangle given as eight numbers. The matrix is made from the
// selection's bounds, so those are read before anything is transformed.
bool SetQuadrangle(ScriptCall& call)
{
    double v[8] = {};
    if (!ReadArgs(call.cx, call.args, call.name, u"%g%g%g%g%g%g%g%g", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    const Quadrangle quad(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    SRECT bounds;
    view->SelectionBounds(&bounds, false);
    MATRIX m = quad.MakeMatrix(bounds);
    // A skewed quadrangle is matched against the raw bounds instead, and the third argument of
    // TransformSelection is then true. The matrix made above is replaced, since the two rectangles
    // can differ.
    if (quad.IsXSkew() || quad.IsYSkew()) {
        SRECT raw;
        view->SelectionRawBounds(&raw);
        m = quad.MakeMatrix(raw);
        view->TransformSelection(&m, false, true, false, false, true);
    } else {
        view->TransformSelection(&m, false, false, false, false, true);
    }
    view->ClearSelProxy();
    return true;
}

// Scales and moves the selection so that its bounds become the given rectangle. The optional
// second argument is stored as the contact sensitive selection preference, and leaving it out
// stores 0.
bool SetSelectionBounds(ScriptCall& call)
{
    // Has to be read before the write further down; otherwise the value put back on the tools
    // would be the new one.
    const int kept = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Contact Sensitive Selection", 0);
    // On every way out the tools take the setting as it was on entry; the
    // preference keeps what the script gave (the manager's own setter would
    // write the old value back into it).
    struct RestoreToolFlag {
        int value;
        ~RestoreToolFlag() { CKestoToolManager::GetInstance()->useContactSensitiveSelection = value != 0; }
    } restore{kept};
    // From here on the guard above runs on each return, including the one for unreadable
    // arguments.
    JS::RootedObject rectObj(call.cx);
    bool contact = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%TR%*B", rectObj, opt(contact)))
        return false;
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Contact Sensitive Selection", contact ? 1 : 0);
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    SRECT to;
    if (!JSUtility::JSObjToSRECT(call.cx, rectObj, to))
        return ReportInvalid(call, 1);
    SRECT from;
    view->SelectionBounds(&from, false);
    // Empty bounds cannot be scaled to a rectangle, so this is reported as having no selection.
    if (RectIsEmpty(&from))
        return ReportNoSelection(call);
    view->TransformSelection(&from, &to, false, true);
    return true;
}

// With one object selected the point comes from the object, otherwise from the proxy that stands
// for the whole selection. SetTransformationPoint makes the same choice, so what one writes the
// other reads.
bool GetTransformationPoint(ScriptCall& call)
{
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    SPOINT point{0, 0};
    CPicObj* single = view->CountSelectedObjects() == 1 ? view->GetTheSingleSelectedObject(false) : nullptr;
    if (single) {
        // An object without a centre of its own answers with the middle of its raw bounds; from 0
        // to 200 that is 100. Nothing is stored on the object.
        if (single->HasCenter()) {
            single->GetXformCenter(&point);
        } else {
            SRECT raw;
            view->SelectionRawBounds(&raw);
            RectCenter(&raw, &point);
        }
    } else {
        // The proxy may have been cleared by an earlier transform, so it is rebuilt before its
        // centre is read.
        view->RebuildSelProxy();
        view->GetProxyCenter(&point);
    }
    JS::RootedObject out(call.cx);
    if (!JSUtility::SPOINTToJSObj(call.cx, point, &out))
        return false;
    call.args.rval().setObject(*out);
    return true;
}

// Sets the point that GetTransformationPoint reads: on the object if exactly one is selected, else
// on the selection's proxy.
bool SetTransformationPoint(ScriptCall& call)
{
    JS::RootedObject pointObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%TP", pointObj))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    SPOINT point;
    if (!JSUtility::JSObjToSPOINT(call.cx, pointObj, point))
        return false;
    // Comes before the object is looked up, so the centre is set on what is selected after the
    // extraction.
    view->ExtractSelection(true, nullptr, false);
    // The proxy is rebuilt only if it is no longer valid, because a rebuild could lose a centre
    // set on it before.
    if (!view->ValidateSelProxy())
        view->RebuildSelProxy();
    CPicObj* single = view->CountSelectedObjects() == 1 ? view->GetTheSingleSelectedObject(false) : nullptr;
    if (single)
        single->SetXformCenter(&point);
    else
        view->SetProxyCenter(&point);
    return true;
}

// Hands the work to the view's own command handler, so a script and that command act alike.
bool ResetTransformation(ScriptCall& call)
{
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    view->OnModifyRemoveTransform();
    return true;
}

// Places the 3D centre of the selected object at the given offset from the object's position.
// Having no 3D object is not an error, and a centre already in place records no step.
bool Translate3DCenter(ScriptCall& call)
{
    JS::RootedObject pointObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%TD", pointObj))
        return ReportInvalid(call, 1);
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    SPOINT3D p;
    if (!JSUtility::JSObjToSPOINT3D(call.cx, pointObj, p))
        return ReportInvalid(call, 1);
    CPicObj* object = view->GetSelected3DObj();
    ThreeDInstance* threeD = object ? object->GetThreeDInstance() : nullptr;
    if (!threeD)
        return true;
    Matrix3D own;
    object->GetMatrix3D(&own);
    MATRIX flat;
    object->GetMatrix(&flat);
    // Combines the flat matrix with the 3D one; elements 12 to 14 of the product hold the object's
    // position.
    Matrix3D placed;
    Matrix3D::mulInPlace(placed, Matrix3D(flat), own);
    SPOINT3D centre;
    threeD->GetCenter3D(centre, false);
    // With an offset of 100, a position of 400 and the centre now at 200, dx is 300, and the
    // centre ends at 500, which is position plus offset.
    const float dx = static_cast<float>(p.x + static_cast<int32_t>(placed.m[12]) - centre.x);
    const float dy = static_cast<float>(p.y + static_cast<int32_t>(placed.m[13]) - centre.y);
    const float dz = static_cast<float>(p.z + static_cast<int32_t>(placed.m[14]) - centre.z);
    const Matrix3D move = Translation(dx, dy, dz);
    if (move.isIdentity())
        return true;
    TransactionDescriptor descriptor{EDIT_TYPE(kEdit3DCenter)};
    descriptor.SetArguments(1, Point3(p));
    Run3DStep(view, descriptor, [&] {
        SPOINT3D c;
        threeD->GetCenter3D(c, false);
        float x = 0, y = 0, z = 0;
        move.apply(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z), &x, &y, &z);
        threeD->SetCenter3D(SPOINT3D{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)}, true);
    });
    return true;
}

// Moves the selected movie clips in 3D, along the stage's axes if global is true and otherwise
// along those of the selected 3D object. One move is worked out and used for all of them.
bool Translate3DSelection(ScriptCall& call)
{
    JS::RootedObject pointObj(call.cx);
    bool global = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%TD%B", pointObj, global))
        return ReportInvalid(call, 2);
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    SPOINT3D p;
    if (!JSUtility::JSObjToSPOINT3D(call.cx, pointObj, p))
        return ReportInvalid(call, 1);
    Matrix3D move = Translation(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    if (move.isIdentity())
        return true;
    CPicObj* selected = view->GetSelected3DObj();
    if (!selected)
        return true;
    const std::vector<CPicObj*> objects = MovieClips(view, true, false);
    // The move is wrapped between the inverse of the axes and the axes. For axes that only
    // translate the two cancel and the move is unchanged. If the matrix has no inverse, the move
    // stays as the script gave it.
    if (!global) {
        // The move in the axes of the selected 3D object.
        Matrix3D axes;
        selected->GetMatrix3D(&axes);
        Matrix3D inverse = axes;
        if (inverse.invert()) {
            Matrix3D step;
            Matrix3D::mulInPlace(step, inverse, move);
            Matrix3D::mulInPlace(move, step, axes);
        }
    }
    TransactionDescriptor descriptor{EDIT_TYPE(kEdit3DTranslation)};
    // The script's point is stored, not the converted move, together with the global flag that
    // tells how to read it.
    descriptor.SetArguments(2, Point3(p), global);
    IStagePlayer* player = view->GetStagePlayer(false);
    Run3DStep(view, descriptor, [&] {
        // An object without 3D data is not transformed but is still reported to the player. There
        // may be no player, hence the test.
        for (CPicObj* object : objects) {
            if (ThreeDInstance* threeD = object->GetThreeDInstance())
                threeD->Transform3D(move, view->EditMultiple(), true);
            if (player)
                player->CacheChangedObjects(object);
        }
    });
    return true;
}

// Turns the selected movie clips about one shared pivot, the 3D centre of the selected object. The
// rotations are added in the order x, y, z, and changing that order would change the result.
bool Rotate3DSelection(ScriptCall& call)
{
    JS::RootedObject anglesObj(call.cx);
    bool global = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%TD%B", anglesObj, global))
        return ReportInvalid(call, 2);
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    // Read as a 3D point: twentieths of a degree, truncated.
    SPOINT3D a;
    if (!JSUtility::JSObjToSPOINT3D(call.cx, anglesObj, a))
        return ReportInvalid(call, 1);
    // The divisor is 180 times 20: 90 degrees is read as 1800, and 1800 times pi / 3600 is pi / 2.
    const float rx = static_cast<float>(a.x) * 3.1415927f / 3600.0f;
    const float ry = static_cast<float>(a.y) * 3.1415927f / 3600.0f;
    const float rz = static_cast<float>(a.z) * 3.1415927f / 3600.0f;
    Matrix3D turn;
    turn.init(1.0f);
    turn.rotateAxis(0, rx);
    turn.rotateAxis(1, ry);
    turn.rotateAxis(2, rz);
    if (turn.isIdentity())
        return true;
    CPicObj* selected = view->GetSelected3DObj();
    ThreeDInstance* pivotOwner = selected ? selected->GetThreeDInstance() : nullptr;
    if (!pivotOwner)
        return true;
    SPOINT3D c;
    pivotOwner->GetCenter3D(c, false);
    float tx = 0, ty = 0, tz = 0;
    // Builds the pivot into the matrix. The translation is cleared so that the negated centre is
    // only rotated; the rotated result becomes the translation and the centre is added back. The
    // centre is thereby mapped onto itself, and other points turn around it.
    turn.m[12] = turn.m[13] = turn.m[14] = 0;
    turn.apply(static_cast<float>(-c.x), static_cast<float>(-c.y), static_cast<float>(-c.z), &tx, &ty, &tz);
    turn.m[12] = tx;
    turn.m[13] = ty;
    turn.m[14] = tz;
    turn.move(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z));
    const std::vector<CPicObj*> objects = MovieClips(view, true, false);
    TransactionDescriptor descriptor{EDIT_TYPE(kEdit3DRotation)};
    descriptor.SetArguments(2, Point3(a), global);
    IStagePlayer* player = view->GetStagePlayer(false);
    Run3DStep(view, descriptor, [&] {
        for (CPicObj* object : objects) {
            ThreeDInstance* threeD = object->GetThreeDInstance();
            if (!threeD)
                continue;
            // The same matrix serves both cases; the local case applies it through PreTransform3D
            // instead of Transform3D.
            if (global)
                threeD->Transform3D(turn, view->EditMultiple(), true);
            else
                threeD->PreTransform3D(turn, view->EditMultiple(), false);
            // The angles are kept beside the matrix, in degrees, so the twentieths are divided by
            // 20: 1800 adds 90.
            threeD->Add3DRotationAngle(a.x / 20.0, a.y / 20.0, a.z / 20.0, view->EditMultiple());
            if (player)
                player->CacheChangedObjects(object);
        }
    });
    return true;
}

// Sets the view angle on the document and on the stage player, then goes through the movie clips,
// selected or not, because the perspective belongs to the whole stage.
bool SetStageViewAngle(ScriptCall& call)
{
    double angle = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%g", angle))
        return ReportInvalid(call, 1);
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    const std::vector<CPicObj*> objects = MovieClips(view, false, true);
    TransactionDescriptor descriptor{EDIT_TYPE(kEdit3DViewAngle)};
    descriptor.SetArguments(1, angle);
    IStagePlayer* player = view->GetStagePlayer(false);
    Run3DStep(view, descriptor, [&] {
        if (CSketchDoc* doc = view->GetDocument()) {
            // The undo state is saved before the new angle is set; in the other order the saved
            // state would already hold the new angle.
            doc->SaveUndo();
            doc->SetModifiedFlag(true, true);
            doc->SetViewAngle3D(angle);
        }
        if (player)
            player->SetStageFieldView(angle);
        const Matrix3D unchanged;
        for (CPicObj* object : objects) {
            if (ThreeDInstance* threeD = object->GetThreeDInstance())
                threeD->Transform3D(unchanged, view->EditMultiple(), true);
            if (player && object->IsSelected())
                player->CacheChangedObjects(object);
        }
    });
    return true;
}

// Sets the vanishing point on the document and the stage player in one step, following the same
// course as SetStageViewAngle.
bool SetStageVanishPoint(ScriptCall& call)
{
    JS::RootedObject pointObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%TP", pointObj))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    SPOINT point;
    if (!JSUtility::JSObjToSPOINT(call.cx, pointObj, point))
        return ReportInvalid(call, 1);
    const std::vector<CPicObj*> objects = MovieClips(view, false, true);
    TransactionDescriptor descriptor{EDIT_TYPE(kEdit3DVanishPoint)};
    descriptor.SetArguments(1, point);
    IStagePlayer* player = view->GetStagePlayer(false);
    Run3DStep(view, descriptor, [&] {
        if (CSketchDoc* doc = view->GetDocument()) {
            // As with the view angle, the undo state has to be saved while the document still
            // holds the old point.
            doc->SaveUndo();
            doc->SetModifiedFlag(true, true);
            doc->SetVanishingPoint(point);
        }
        if (player)
            player->SetStageVanishPoint(point);
        for (CPicObj* object : objects) {
            // The clips are not transformed here. They are invalidated so that they get redrawn
            // under the new perspective, and the selected ones are also reported to the player if
            // there is one.
            object->Invalidate(CPicObj::kInvalidateSelf);
            object->SaveUndo(CPicObj::kUndoStateChange);
            if (player && object->IsSelected())
                player->CacheChangedObjects(object);
        }
    });
    return true;
}

}  // namespace JSObjDocument::drawing
