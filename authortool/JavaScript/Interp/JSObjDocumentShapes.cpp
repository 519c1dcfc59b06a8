// Document methods that draw new artwork into the current frame of the active
// layer, add text fields, smooth and straighten the selected curves and set
// the tools' primitive ovals and rectangles.
#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocumentDrawing.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/ShapePaint.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument {

// Carries out the document's drawing calls from script: an entry point reads its arguments, finds
// the view, checks them, and only then asks whether the active layer and frame can take artwork.
// Lines, ovals and rectangles build a PATH and meet in DrawArtwork, which takes stroke and fill
// from the shared colour manager and makes one undo step. Text is built separately from the text
// tool's settings and opens no step here. The curve commands need selected drawing parts and leave
// the work to the view, while the primitive setters hand a property number to the colour manager.
// A false result means the call failed, in many cases after a message was reported.
bool drawing::ReportInvalid(ScriptCall& call, int argument)
{
    JSUtility::ReportInvalidArgument(call.cx, call.name, argument);
    return false;
}

// Returns false like ReportInvalid, so a caller can report and leave in one statement. The message
// carries the script method's own name from call.name.
bool drawing::ReportNoSelection(ScriptCall& call)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_NO_SELECTION='@0' requires a selection.", CString(call.name)));
    return false;
}

// The result can be null, so callers test it before they use the view.
CSketchView* drawing::ViewOf(ScriptCall& call)
{
    return JSUtility::GetSketchView(call.cx, call.obj);
}

// Tests run from the outside in: view, layer, frame, then lock and visibility, then tween span. A
// false result comes with a message except when the view is null. This is more than a query: it
// can put a question to the user and unlock the layer, so call it only when the drawing is
// otherwise ready to go.
bool ValidDestParent(CSketchView* view, CString& message)
{
    // Cleared first so that text left over from the caller cannot be taken for a reason found
    // here.
    message.Empty();
    if (!view)
        return false;
    CPicLayer* layer = view->ActiveLayer();
    if (!layer) {
        message = JSUtility::FormatText("$$$/IDS_VIEW_NOACTIVELAYER=Please select a layer before using this tool.");
        return false;
    }
    CPicFrame* frame = layer->FindFrame(view->ActiveFrame());
    // Only the low byte of the key mode decides. A mode of 0x0102 gives 2 and is refused, 0x0100
    // gives 0 and passes. A missing frame also gives 0, which is why the next test asks for the
    // frame separately.
    const int tween = frame ? (frame->GetKeyMode() & 0xFF) : 0;
    if (!frame || tween == 1 || tween == 2) {
        message = JSUtility::FormatText("$$$/IDS_VIEW_NOFRAME=There is no current frame to draw into.  Also check that "
                                        "the current frame is not an interpolated frame.");
        return false;
    }
    if (layer->IsLayerLocked() || layer->IsHidden()) {
        const CString question = JSUtility::FormatText("$$$/IDS_VIEW_NODEST_WARN=The current layer ^Q@0^Q is either "
                                                       "locked or hidden.  Would you like to unlock and show this layer?",
                                                       layer->GetName());
        // Any answer but yes leaves the layer as it was and refuses the drawing.
        if (SketchUtilities::DisplayMessageBox(question.GetString(), alertstyle::kYesNo, false) != alertstyle::kAnswerYes) {
            message = JSUtility::FormatText("$$$/IDS_VIEW_CANT_DRAW_IN_LAYER=The selected layer type does not support "
                                            "drawing.");
            return false;
        }
        // The unlocking has a transaction block of its own, ended before DrawArtwork opens the one
        // for the artwork.
        CDocumentPage* page = view->GetPage();
        TransactionBlock block(page);
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(EDIT_TYPE(1)));
        // Both flags are cleared whichever of them stopped the drawing, so the layer ends up
        // visible and unlocked.
        layer->SetHidden(false, true);
        layer->SetLocked(false, true);
        block.EndTransaction();
        return true;
    }
    if (view->DestBelongsToMotionTweenSpan(false)) {
        message = JSUtility::FormatText("$$$/IDS_VIEW_CANT_DRAW_IN_MOTION_LAYER=The current selection in layer '@0' is a "
                                        "tween span, which does not support drawing.",
                                        layer->GetName());
        return false;
    }
    return true;
}

namespace drawing {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// The kind steers DrawArtwork: a line never gets a fill, both ovals get a fitted gradient, and the
// two primitive kinds become objects that keep their rectangle, angles or radii beside the path.
enum class Artwork { Line, Oval, Rectangle, PrimitiveOval, PrimitiveRectangle };

// Pixels of a corner radius: 0 to 999, as twips, at most half the smaller side.
SCOORD CornerRadius(int pixels, const SRECT& r)
{
    // Clamping before the multiplication keeps the product between 0 and 19980, whatever number
    // the script passes. For 30 pixels on a rectangle of 1000 by 400 twips the candidates are 600,
    // 500 and 200, so the radius is 200.
    const int limited = std::clamp(pixels, 0, 999);
    return std::min({static_cast<SCOORD>(limited * 20), (r.xmax - r.xmin) / 2, (r.ymax - r.ymin) / 2});
}

// The stroke of a primitive that is given none.
SHAPE_LINE DefaultPrimitiveLine()
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    return line;
}

// Applies the inverse of the in-place matrix, as DrawArtwork does to the path, so that a
// primitive's stored rectangle and its path share one coordinate system. If the in-place matrix
// only shifts by 100 twips, an x range of 300 to 500 becomes 200 to 400.
SRECT MapToEdited(CSketchView* view, const SRECT& r)
{
    // An identity matrix returns the rectangle as it came and saves the inversion.
    const MATRIX inPlace = view->GetInPlaceMatrix();
    if (MatrixIsIdentity(&inPlace))
        return r;
    MATRIX inverse;
    MatrixInvert(&inPlace, &inverse);
    SRECT out;
    MatrixTransformRect(&inverse, &r, &out);
    return out;
}

// Draws the path with the tools' stroke and fill into the destination: a
// drawing object in drawing-object mode, a new primitive, or the frame's
// own drawing. One "Modify Document" step; false when there was nowhere to
// draw.
bool DrawArtwork(CSketchView* view, Artwork kind, PATH& path, SRECT rect, SCOORD radius, bool suppressFill,
                 bool suppressStroke)
{
    // Tested before the transaction opens, so this early return has nothing to abort.
    CDocumentPage* page = view->GetPage();
    if (!page)
        return false;
    CColorManager& colours = theColorManager;
    TarvelColorDef strokeColour(nubraui::drawbot::ColorRGBA{}, true);
    TarvelColorDef fillColour(nubraui::drawbot::ColorRGBA{}, true);
    // The colour manager's getters return true for "no colour". They stand first in the || chains,
    // so they run even when the script suppresses the stroke or fill; the fill copied below relies
    // on fillColour having been read.
    const bool noStroke = colours.GetStrokeColor(&strokeColour) || suppressStroke;
    const bool noFill = colours.GetFillColor(&fillColour) || suppressFill || kind == Artwork::Line;
    // The stroke is a copy of the manager's whole line record; strokeColour serves only to learn
    // whether there is a stroke.
    SHAPE_LINE stroke = colours.m_strokeLine;
    SHAPE_FILL fill = *fillColour.GetShapeFill();
    // The colour definition hands out its matrix separately, so it is copied into the fill to keep
    // a gradient's or bitmap's placement.
    fill.matrix = fillColour.GetMatrix();
    bool drawn = false;
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyDocument));
    try {
        // While a symbol is edited in place, the path has to go from the view's coordinates to
        // those of the edited content. Only the path is converted here; rect stays as it came, and
        // the primitive branches convert it through MapToEdited.
        MATRIX inPlace = view->GetInPlaceMatrix();
        if (!MatrixIsIdentity(&inPlace)) {
            MATRIX inverse;
            MatrixInvert(&inPlace, &inverse);
            PathTransform(&path, &inverse);
        }
        const bool oval = kind == Artwork::Oval || kind == Artwork::PrimitiveOval;
        // An oval's gradient or bitmap is fitted to the oval, as the tools do.
        if (oval && !noFill && fill.style != SHAPE_FILL::fillSolid) {
            MATRIX m = inPlace;
            CalcPathGradient(nullptr, &path, &fill, &rect, &m);
        }
        // Both are needed: the parent receives a new object, and the shape receives the path when
        // no object is made. If either is null the step ends without a change and the result is
        // false.
        CPicObj* parent = view->DestParent(false, false);
        SHAPE* target = view->DestShape(false, false);
        if (parent && target) {
            CPicShape* object = nullptr;
            const bool primitive = kind == Artwork::PrimitiveOval || kind == Artwork::PrimitiveRectangle;
            // Primitive kinds get an object of their own whatever the preferences say. Other kinds
            // get one only in drawing-object mode; otherwise object stays null and the path goes
            // into the frame's own shape.
            if (kind == Artwork::PrimitiveOval) {
                auto* o = new CPicOval;
                o->SetObjectBits(CPicShape::kOvalObject);
                o->rect = MapToEdited(view, rect);
                // A new oval starts with the values that ResetOvalObject sends: zero angles, zero
                // inner radius and a closed path.
                o->startAngle = o->endAngle = o->innerRadius = 0;
                o->closePath = true;
                object = o;
            } else if (kind == Artwork::PrimitiveRectangle) {
                auto* r = new CPicRect;
                r->SetObjectBits(CPicShape::kRectangleObject);
                r->keyline = MapToEdited(view, rect);
                // The one radius from the script goes to all four corners, with lockFlag set to
                // match. It is already in twips and limited by CornerRadius.
                r->topLeftRadius = r->bottomLeftRadius = r->topRightRadius = r->bottomRightRadius = radius;
                r->lockFlag = true;
                object = r;
            } else if (kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Object Drawing Model", 0) != 0) {
                // Read at each drawing, so a changed preference takes effect with the next call.
                // The default of 0 merges artwork into the frame's drawing.
                object = new CPicShape(true);
                object->SetObjectBits(CPicShape::kDrawingObject);
            }
            // With an object, the path must land in that object's shape, or it would be drawn into
            // the frame as well.
            if (object)
                target = &object->shape;
            SRECT bounds = rect;
            // A null pointer stands for a missing stroke or fill.
            CDocumentPage::CreatePath(target, bounds, path, noStroke ? nullptr : &stroke, noFill ? nullptr : &fill);
            // Clears the earlier selection before the new object is selected below; in the other
            // order the new object would lose its selection too.
            view->SelectAll(false, false, true, nullptr, false);
            if (object) {
                if (primitive) {
                    // Line and fill are stored on the primitive before UpdatePrimitiveShape, which
                    // runs last so that it finds the rectangle, radii, line and fill all set. A
                    // missing stroke or fill is stored as an empty record, since these setters
                    // take values and not pointers.
                    object->SetPrimitiveLine(noStroke ? DefaultPrimitiveLine() : stroke);
                    SHAPE_FILL none{};
                    object->SetPrimitiveFill(noFill ? none : fill);
                    if (auto* o = dynamic_cast<CPicOval*>(object))
                        o->UpdatePrimitiveShape();
                    else if (auto* r = dynamic_cast<CPicRect*>(object))
                        r->UpdatePrimitiveShape();
                }
                // The parent takes the object over here, and only then is it selected.
                parent->AddChild(object, CPicObj::kLast, nullptr);
                object->Select(true, false);
            }
            // Set only once the artwork is in place, so the function's false result covers a
            // missing destination.
            drawn = true;
        }
        block.EndTransaction();
    } catch (CException* e) {
        // Class-library exceptions may arrive by pointer or by reference, hence the two handlers.
        // Each aborts the step and returns true: the exception is consumed here and the script
        // call does not fail because of it.
        block.AbortTransaction(e);
        return true;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        return true;
    }
    return drawn;
}

// Turns ValidDestParent's text into a script error. An empty message, which comes only with a null
// view, gives false without a report.
bool CheckDestination(ScriptCall& call, CSketchView* view)
{
    CString message;
    if (ValidDestParent(view, message))
        return true;
    if (!message.IsEmpty())
        JSUtility::ReportText(call.cx, message);
    return false;
}

// Shared body of the oval and rectangle methods. withRadius selects both the argument format and
// the path builder, so it must be true for the rectangle kinds and false for the oval kinds.
bool AddNewClosed(ScriptCall& call, Artwork kind, bool withRadius)
{
    JS::RootedObject rectObj(call.cx);
    int radius = 0;
    bool suppressFill = false, suppressStroke = false;
    // With a radius the flags are the third and fourth arguments, without one the second and
    // third. Both are optional and stay false when left out.
    const bool read = withRadius ? ReadArgs(call.cx, call.args, call.name, u"%TR%d%*B%*B", rectObj, radius,
                                            opt(suppressFill), opt(suppressStroke))
                                 : ReadArgs(call.cx, call.args, call.name, u"%TR%*B%*B", rectObj, opt(suppressFill),
                                            opt(suppressStroke));
    if (!read)
        return false;
    // With neither stroke nor fill there is nothing to draw. The call succeeds before the
    // rectangle's values are examined and before the user could be asked to unlock a layer.
    if (suppressFill && suppressStroke)
        return true;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    SRECT rect{};
    if (!JSUtility::JSObjToSRECT(call.cx, rectObj, rect))
        return ReportInvalid(call, 1);
    // Comes after the argument checks because it may question the user and change the layer, which
    // a call with a bad rectangle must not do.
    if (!CheckDestination(call, view))
        return false;
    PATH path;
    PathInit(&path);
    const SCOORD twips = withRadius ? CornerRadius(radius, rect) : 0;
    if (withRadius)
        PathMakeRoundRect(&path, &rect, twips);
    else
        PathMakeCircle(&path, &rect);
    // The result is held in a variable so that PathFree runs whether or not the drawing succeeded.
    const bool drawn = DrawArtwork(view, kind, path, rect, twips, suppressFill, suppressStroke);
    PathFree(&path);
    return drawn;
}

// A primitive property of the tools and the selection: its number, and
// whether its value is a boolean.
struct PrimitiveProperty {
    // Compared without regard to case, so a script may write "STARTANGLE".
    const char16_t* name;
    // Tells the colour manager which property is meant. The code below also tests these numbers
    // directly and derives an array index from them, so they cannot be changed in the tables
    // alone.
    int number;
    // Decides whether the script's second argument is read as a boolean or as a number.
    bool boolean;
};

// SetPrimitiveProperty compares with 6, 7 and 9 to place a number as start, end or inner radius;
// closePath takes the flag instead.
constexpr PrimitiveProperty kOvalProperties[] = {
    {u"startAngle", 6, false}, {u"endAngle", 7, false}, {u"closePath", 8, true}, {u"innerRadius", 9, false}};
// The radii must keep the consecutive numbers 2 to 5, since number minus 2 is their place among
// the four radii.
constexpr PrimitiveProperty kRectangleProperties[] = {{u"lockFlag", 1, true},
                                                      {u"topLeftRadius", 2, false},
                                                      {u"bottomLeftRadius", 3, false},
                                                      {u"topRightRadius", 4, false},
                                                      {u"bottomRightRadius", 5, false}};

// The table's size is part of the type, so a longer table needs no change here. The oval argument
// must match the table, because it selects the meaning of the numbers and the manager's method.
template <size_t N>
bool SetPrimitiveProperty(ScriptCall& call, const PrimitiveProperty (&table)[N], bool oval)
{
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    CString name;
    // The arguments are read twice: first the name alone, because the type of the value is known
    // only after the lookup, then name and value together.
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    const PrimitiveProperty* found = nullptr;
    for (const PrimitiveProperty& p : table)
        if (name.CompareNoCase(CString(p.name)) == 0)
            found = &p;
    if (!found)
        return ReportInvalid(call, 1);
    double number = 0;
    bool flag = false;
    if (found->boolean ? !ReadArgs(call.cx, call.args, call.name, u"%S%B", name, flag)
                       : !ReadArgs(call.cx, call.args, call.name, u"%S%g", name, number))
        return false;
    // Values other than the named one stay 0, and the property number tells the manager which one
    // was set. For topRightRadius with 12, number is 4, so v[2] is 12 and the call carries 0, 0,
    // 12, 0.
    double v[4] = {};
    // The rectangle's radii in the order of their numbers (2 to 5).
    if (!found->boolean && !oval)
        v[found->number - 2] = number;
    const bool lockOrClose = found->boolean ? flag : true;
    CColorManager& colours = theColorManager;
    if (oval) {
        // Start, end and inner radius in that order of the parameters.
        const double start = found->number == 6 ? number : 0;
        // At most one of the three is nonzero: innerRadius with 25 gives 0, 0, 25, and closePath
        // leaves all three at 0.
        const double end = found->number == 7 ? number : 0;
        const double inner = found->number == 9 ? number : 0;
        colours.SetSelectedOval(view, lockOrClose, start, end, inner, found->number, true, false);
    } else {
        colours.SetSelectedRectangle(view, lockOrClose, v[0], v[1], v[2], v[3], found->number, true, false);
    }
    return true;
}

// Whether drawing parts are selected (objects alone are not enough).
bool HasShapeParts(CSketchView* view)
{
    return view->HasSelection(CSketchView::kSelShapeOrDrawing, false);
}

}  // namespace

// Both points are converted first, but a bad one is reported only once a view is known. If both
// are bad, only argument 1 is named.
bool AddNewLine(ScriptCall& call)
{
    JS::RootedObject startObj(call.cx), endObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%O%O", startObj, endObj))
        return false;
    SPOINT start, end;
    const bool startRead = JSUtility::JSObjToSPOINT(call.cx, startObj, start);
    // The end is not converted after a failed start, and the tests below return before an unread
    // point could be used.
    const bool endRead = startRead && JSUtility::JSObjToSPOINT(call.cx, endObj, end);
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    if (!startRead)
        return ReportInvalid(call, 1);
    if (!endRead)
        return ReportInvalid(call, 2);
    if (!CheckDestination(call, view))
        return false;
    SRECT rect;
    RectSet(start.x, start.y, end.x, end.y, &rect);
    PATH path;
    PathInit(&path);
    PathAddPoint(&path, &start, 0, 0, 2);
    PathAddPoint(&path, &end, 0, 0, 2);
    // The line gives no radius and suppresses the fill; its stroke is whatever the tools have.
    const bool drawn = DrawArtwork(view, Artwork::Line, path, rect, 0, true, false);
    PathFree(&path);
    return drawn;
}

// Takes a rectangle and two optional suppress flags. The preference read in DrawArtwork decides
// between a drawing object and the frame's own drawing.
bool AddNewOval(ScriptCall& call)
{
    return AddNewClosed(call, Artwork::Oval, false);
}

// The corner radius, in pixels, is required and stands between the rectangle and the optional
// flags.
bool AddNewRectangle(ScriptCall& call)
{
    return AddNewClosed(call, Artwork::Rectangle, true);
}

// Unlike AddNewOval this makes an object of its own in either drawing mode, and its angles and
// inner radius stay adjustable.
bool AddNewPrimitiveOval(ScriptCall& call)
{
    return AddNewClosed(call, Artwork::PrimitiveOval, false);
}

// The limited radius is used twice, for the rounded path and as the stored value of the four
// corners.
bool AddNewPrimitiveRectangle(ScriptCall& call)
{
    return AddNewClosed(call, Artwork::PrimitiveRectangle, true);
}

// Builds the text in a fixed order: attach, style, flags, position, characters and finally size.
// With characters the result is that of the element's setTextString; without them it is undefined
// and the text is left open for typing.
bool AddNewText(ScriptCall& call)
{
    JS::RootedObject rectObj(call.cx);
    CString characters;
    if (!ReadArgs(call.cx, call.args, call.name, u"%TR%*S", rectObj, opt(characters)))
        return false;
    // Decided by the number of arguments, so an explicitly passed empty string still goes through
    // setTextString.
    const bool withText = call.args.length() >= 2;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    SRECT rect{};
    if (!JSUtility::JSObjToSRECT(call.cx, rectObj, rect))
        return ReportInvalid(call, 1);
    if (!CheckDestination(call, view))
        return false;
    // Takes 40 twips, or 2 pixels, off each side. A rectangle 2000 twips wide leaves 1920, the
    // width the text gets at the end.
    RectInset(40, &rect);
    SPOINT anchor{rect.xmin, rect.ymin};
    const SPOINT far{rect.xmax, rect.ymax};
    CPicObj* dest = view->DestParent(false, false);
    CTextTool* tool = CKestoToolManager::GetInstance()->Text();
    if (!dest || !tool)
        return false;
    // Field text gets both a width and a height from the rectangle. Other horizontal text gets
    // only a width.
    const bool editable = tool->IsFieldText();
    // A copy, so the changes to line spacing and link below do not touch the tool's own style.
    CTextStyle style = tool->GetTextStyle();
    if (CSketchDoc* doc = view->GetDocument())
        style.legacyLineSpacing = VersionsOf(*doc).GetLegacyLineSpacing() ? 1 : 0;
    // Keeps a link left in the tool's style from being carried into the new text.
    style.url.Empty();
    auto* text = new CPicText;
    // The parent takes the text over at once, so no later return has to delete it.
    dest->AddChild(text, CPicObj::kLast);
    text->SetHorizFlex(!editable);
    text->DoApplyStyle(&style, CPicText::kAllAttributes, 0, text->nGlyphs);
    const uint32_t toolFlags = tool->GetTextFlags();
    // Field text is editable, and selectable unless the tool marks it read-only, in which case the
    // tool's choice stands. Other text loses the editable and read-only bits but keeps the tool's
    // not-selectable bit.
    uint32_t flags = toolFlags | CPicText::kEditable;
    if (editable) {
        if (!(toolFlags & CPicText::kReadOnly))
            flags &= ~uint32_t(CPicText::kNotSelectable);
    } else {
        flags &= ~uint32_t(CPicText::kEditable | CPicText::kReadOnly);
    }
    text->SetFlags(flags & 0xFFFF);
    text->PositionText(&anchor, 24);
    if (editable && anchor == far)
        text->SetWidth(2000);
    text->SetSelection(0, 0);
    JS::RootedValue result(call.cx, JS::UndefinedValue());
    if (!withText) {
        view->ActivateText(text);
    } else {
        CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
        if (!doc)
            return false;
        // The Text element's setTextString with the characters alone; then
        // editing ends.
        JS::RootedObject element(call.cx, JSInterp::PicObjToJSObject(text, doc));
        JS::RootedValueArray<1> argv(call.cx);
        // Passes the script's original value and not the converted string, so setTextString
        // applies its own conversion.
        argv[0].set(call.args[1]);
        const bool set = element && JS_CallFunctionName(call.cx, element, "setTextString", argv, &result);
        // Stands before the test of the result, so editing ends even if setTextString failed.
        view->ActivateText(nullptr);
        if (!set)
            return false;
    }
    // The size is set after the characters, so the rectangle has the last word over any size the
    // content brought about. Vertical text takes only its height from it.
    if (text->IsVertical()) {
        text->SetHeight(rect.ymax - rect.ymin);
    } else {
        text->SetWidth(rect.xmax - rect.xmin);
        if (editable)
            text->SetHeight(rect.ymax - rect.ymin);
    }
    call.args.rval().set(result);
    return true;
}

// Shares Refit with StraightenSelection; the first argument, 0 here and 1 there, tells the two
// apart.
bool SmoothSelection(ScriptCall& call)
{
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    if (!HasShapeParts(view))
        return ReportNoSelection(call);
    view->Refit(0, 0, false, false);
    return true;
}

bool StraightenSelection(ScriptCall& call)
{
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    if (!HasShapeParts(view))
        return ReportNoSelection(call);
    view->Refit(1, 0, false, false);
    return true;
}

// The three numbers go to the view in the order the script gives them, with no range check here.
// They are read before view and selection are looked at, so a wrong argument is the first thing
// reported.
bool SmoothSelectionFromMenu(ScriptCall& call)
{
    int strength = 0, maxAngle = 0, minAngle = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d%d%d", strength, maxAngle, minAngle))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    if (!HasShapeParts(view))
        return ReportNoSelection(call);
    view->SmoothCurves(strength, maxAngle, minAngle);
    return true;
}

// Like the smoothing variant, but a single strength is all it takes.
bool StraightenSelectionFromMenu(ScriptCall& call)
{
    int strength = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d", strength))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    if (!HasShapeParts(view))
        return ReportNoSelection(call);
    view->StraightenCurves(strength);
    return true;
}

// Sends 10, a number in neither property table, together with the default values: closed path,
// zero angles and zero inner radius.
bool ResetOvalObject(ScriptCall& call)
{
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    theColorManager.SetSelectedOval(view, true, 0, 0, 0, 10, true, false);
    return true;
}

// The rectangle's counterpart: the same number 10, the lock flag on and all four radii zero.
bool ResetRectangleObject(ScriptCall& call)
{
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    theColorManager.SetSelectedRectangle(view, true, 0, 0, 0, 0, 10, true, false);
    return true;
}

bool SetOvalObjectProperty(ScriptCall& call)
{
    return SetPrimitiveProperty(call, kOvalProperties, true);
}

bool SetRectangleObjectProperty(ScriptCall& call)
{
    return SetPrimitiveProperty(call, kRectangleProperties, false);
}

}  // namespace drawing

}  // namespace JSObjDocument
