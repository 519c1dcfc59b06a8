// Document methods that set the fill and stroke of the selection and read
// and set the drawing tools' current fill and stroke.
#include <cmath>

#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/GraphicEffectList.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocumentDrawing.h"
#include "JavaScript/Interp/JSObjStrokeFill.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "mivrel/Exceptions.h"

namespace JSObjDocument::drawing {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// Applies fill and stroke settings from script to the selection, and lets a script read or replace
// the fill and stroke the drawing tools use. The setters for the selection convert the script's
// value into a fill or line record, force the call's view active and hand the record to that view.
// The getters read either the tools or the selection, and the custom setters write to the shared
// colour manager. Stroke setters for the selection first call KeepToolColoursAtActivation, before
// they look up or force a view. Values too large for a record's field are refused as invalid
// arguments rather than cut off.
constexpr int kEditStroke = 159;
// The colour manager's no-colour word: red, green and blue 1, alpha 0.
constexpr uint32_t kNoColour = 0x010101;

// The names' ranges in the shared name table.
constexpr int kCapNames = 45, kJoinNames = 48, kScaleNames = 51;

// The stroke setters: without an active stage view the colour manager keeps
// its colours at the coming view activation.
void KeepToolColoursAtActivation(ScriptCall& call)
{
    // Only sets the flag and never clears it here. Callers run it as soon as their arguments are
    // read, so it is set even if a later check refuses the value.
    if (!JSUtility::GetActiveSketchView(call.cx, call.obj))
        theColorManager.m_skipActivationUpdate = true;
}

// A colour argument that may be a single null.
bool ReadColour(ScriptCall& call, uint32_t nullWord, SRGB& colour)
{
    // A null counts only as the sole argument. Each caller chooses the word it stands for:
    // SetFillColor passes 0 and SetStrokeColor passes kNoColour.
    if (call.args.length() == 1 && call.args[0].isNull()) {
        colour.all = nullWord;
        return true;
    }
    return ReadArgs(call.cx, call.args, call.name, u"%TF", colour);
}

// A fresh stroke record: all zero but round cap and join, miter limit 3.
SHAPE_LINE FreshLine()
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    return line;
}

// Pixels as the 16-bit width in twips; false when it would wrap.
bool WidthOf(double size, int16_t& out)
{
    // Fractions of a twip are dropped: 1.5 pixels give 30, while 0.04 gives 0. A width of 1638
    // pixels gives 32760 and fits; 1639 gives 32780 and is refused.
    const double twips = std::trunc(size * 20);
    // Written as a negated range test so that NaN, for which each comparison is false, is refused
    // too.
    if (!(twips >= 0 && twips <= 32767))
        return false;
    out = static_cast<int16_t>(twips);
    return true;
}

// A stroke parameter from its name, applied to the selection.
bool ApplyParameter(ScriptCall& call, int parameter, int value)
{
    // Fills one field of an otherwise zero record and passes the parameter number along, so the
    // view knows which field carries the value.
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    // A local object, so the view stays forced for the rest of the function, including the apply
    // call below.
    JSInterp::stForceActiveSketchView forced(view);
    SHAPE_LINE line{};
    switch (parameter) {
    case 0: line.strokeHinting = static_cast<uint8_t>(value); break;
    case 1: line.scaleType = static_cast<uint8_t>(value); break;
    case 2: line.capType = static_cast<uint8_t>(value); break;
    case 3: line.joinType = static_cast<uint8_t>(value); break;
    // Reached with parameter 4. SetStrokeMiterLimit has already checked that the value fits the
    // field.
    default: line.miterLimit = static_cast<uint16_t>(value); break;
    }
    view->ApplyNewStrokeParameters(line, parameter, false);
    return true;
}

// Common path of the cap, join and scale setters. first and last bound the part of the shared name
// table that is searched, so a join name passed as a cap type is not accepted.
bool ApplyNamedParameter(ScriptCall& call, int parameter, int first, int last)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    KeepToolColoursAtActivation(call);
    // A name outside the table has no value of the record's byte.
    const int value = ConvertStringToID(name, first, last);
    // Tested before the value is narrowed to a byte, where a negative number would turn into a
    // valid-looking one.
    if (value < 0)
        return ReportInvalid(call, 1);
    return ApplyParameter(call, parameter, value);
}

// The location argument of the two getters: true for the tools ("toolbar"),
// false for the selection; false with the message for another name.
bool ReadLocation(ScriptCall& call, bool& toolbar)
{
    // Without an argument the getters report the selection.
    toolbar = false;
    if (call.args.length() == 0)
        return true;
    // A string must be one of two names, in any case; other values are read as a boolean. So
    // "toolbar" and true both mean the tools, and "selection" and false both mean the selection.
    if (call.args[0].isString()) {
        CString name;
        if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
            return false;
        if (name.CompareNoCase(CString(u"toolbar")) == 0) {
            toolbar = true;
            return true;
        }
        if (name.CompareNoCase(CString(u"selection")) == 0)
            return true;
        return ReportInvalid(call, 1);
    }
    return ReadArgs(call.cx, call.args, call.name, u"%*B", opt(toolbar));
}

}  // namespace

// Applies the colour to the selection and also gives it to the pencil tool. Null becomes word 0,
// which differs from kNoColour, so the view is told "no colour" only for the word 0x010101.
bool SetFillColor(ScriptCall& call)
{
    SRGB colour{};
    if (!ReadColour(call, 0, colour))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    JSInterp::stForceActiveSketchView forced(view);
    SHAPE_FILL fill{};
    fill.color = colour;
    // The record starts as zeros, and a zero matrix would collapse whatever it transforms, so an
    // identity is put in.
    MatrixIdentity(&fill.matrix);
    view->ApplyNewFillColor(fill, colour.all == kNoColour);
    // The tool manager may have no pencil; the selection has its fill by then in either case.
    if (PENCIL* pencil = CKestoToolManager::GetInstance()->Pencil())
        pencil->SetSpecialColor(&fill, false);
    return true;
}

// Null becomes kNoColour here, so a null argument takes the stroke away, as the word 0x010101
// does.
bool SetStrokeColor(ScriptCall& call)
{
    SRGB colour{};
    if (!ReadColour(call, kNoColour, colour))
        return false;
    KeepToolColoursAtActivation(call);
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    JSInterp::stForceActiveSketchView forced(view);
    CColorDef def;
    def.SetRGB(colour);
    view->ApplyNewStrokeColor(def, colour.all == kNoColour);
    return true;
}

bool SetStrokeSize(ScriptCall& call)
{
    double size = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%g", size))
        return false;
    KeepToolColoursAtActivation(call);
    // The width is checked before the view is looked up, so a bad size is reported even when there
    // is no view.
    SHAPE_LINE line = FreshLine();
    if (!WidthOf(size, line.thickness))
        return ReportInvalid(call, 1);
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    JSInterp::stForceActiveSketchView forced(view);
    // A thickness of 0 is passed on as "no stroke". This includes sizes that truncate to 0, such
    // as 0.04 pixels.
    view->ApplyNewStrokeSize(line, line.thickness == 0, true, false);
    return true;
}

// The name is turned into a stroke type and InitStrokeStyle fills the record from it. No name is
// rejected here.
bool SetStrokeStyle(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    KeepToolColoursAtActivation(call);
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    JSInterp::stForceActiveSketchView forced(view);
    SHAPE_LINE line;
    CColorManager::InitStrokeStyle(TransactionDescriptor::ConvertStringToStrokeType(name), line);
    view->ApplyNewStrokePattern(line, false);
    return true;
}

// Sets colour, size and style as one undo step, where the three separate setters would each act
// alone.
bool SetStroke(ScriptCall& call)
{
    SRGB colour{};
    double size = 0;
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%TF%g%S", colour, size, name))
        return false;
    KeepToolColoursAtActivation(call);
    SHAPE_LINE line;
    CColorManager::InitStrokeStyle(TransactionDescriptor::ConvertStringToStrokeType(name), line);
    // Must follow InitStrokeStyle, which fills the whole record; the script's size then replaces
    // the style's thickness. Size is the second argument, hence the 2 in the report.
    if (!WidthOf(size, line.thickness))
        return ReportInvalid(call, 2);
    CSketchView* view = ViewOf(call);
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return false;
    JSInterp::stForceActiveSketchView forced(view);
    TransactionDescriptor descriptor{EDIT_TYPE(kEditStroke)};
    // The step's descriptor records the three values as the script gave them.
    descriptor.SetArguments(3, colour, size, name);
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        CColorDef def;
        def.SetRGB(colour);
        view->ApplyNewStrokeColor(def, colour.all == kNoColour);
        view->ApplyNewStrokeSize(line, line.thickness == 0, true, false);
        view->ApplyNewStrokePattern(line, false);
    } catch (CException* e) {
        // The exception is consumed: the step is aborted, EndTransaction still runs below, and the
        // script call succeeds.
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
    return true;
}

// Returns a new stroke object. The "none" mark is passed separately from the line record, so the
// object can say that there is no stroke.
bool GetCustomStroke(ScriptCall& call)
{
    bool toolbar = false;
    if (!ReadLocation(call, toolbar))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    CColorManager& colours = theColorManager;
    SHAPE_LINE line = FreshLine();
    bool none = true;
    if (toolbar) {
        // The view is forced only while the tools' stroke is read, and the closing brace ends it.
        JSInterp::stForceActiveSketchView forced(view);
        TarvelColorDef def(nubraui::drawbot::ColorRGBA{}, true);
        none = colours.GetStrokeColor(&def);
        line = colours.m_strokeLine;
    } else {
        // Negated because the two sources answer in opposite senses: GetSelectedStroke returns
        // true when it found a stroke, GetStrokeColor when there is none.
        none = !colours.GetSelectedStroke(view, line);
    }
    JS::RootedObject out(call.cx);
    if (!JSUtility::LineStyleToJSObj(call.cx, line, none ? 1 : 0, &out))
        return false;
    call.args.rval().setObject(*out);
    return true;
}

bool GetCustomFill(ScriptCall& call)
{
    bool toolbar = false;
    if (!ReadLocation(call, toolbar))
        return false;
    CSketchView* view = ViewOf(call);
    if (!view)
        return false;
    CColorManager& colours = theColorManager;
    TarvelColorDef def(nubraui::drawbot::ColorRGBA{}, true);
    // For the selection this stays true unless a fill is found, and the object is then built from
    // the default definition with the "none" mark.
    bool none = true;
    if (toolbar) {
        JSInterp::stForceActiveSketchView forced(view);
        none = colours.GetFillColor(&def);
    } else {
        SHAPE_FILL fill{};
        if (colours.GetSelectedFill(view, fill)) {
            def.SetShapeFill(fill);
            // The definition takes its matrix through a separate call, so a gradient's placement
            // has to be handed over as well.
            def.SetMatrix(fill.matrix);
            none = false;
        }
    }
    JS::RootedObject out(call.cx);
    if (!JSUtility::FillToJSObj(call.cx, *def.GetShapeFill(), none ? 1 : 0, &out))
        return false;
    call.args.rval().setObject(*out);
    return true;
}

bool SetCustomStroke(ScriptCall& call)
{
    JS::RootedObject strokeObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%TR", strokeObj))
        return false;
    SHAPE_LINE line = FreshLine();
    signed char none = 0;
    JSUtility::JSObjToLineStyle(call.cx, strokeObj, line, &none);
    // An object marked as having no stroke ends the call here and leaves the tools' stroke as it
    // is.
    if (none)
        return true;
    CSketchView* view = ViewOf(call);
    JSInterp::stForceActiveSketchView forced(view);
    CColorManager& colours = theColorManager;
    // The stroke's paint and its style go to the manager separately. The paint is set aside, the
    // style is sent with a plain solid fill, and the saved paint then follows through
    // SetStrokeColor together with its matrix.
    const SHAPE_FILL paint = line.fill;
    line.fill.style = SHAPE_FILL::fillSolid;
    colours.SetStrokeStyle(line, false, false);
    line.fill = paint;
    TarvelColorDef def(nubraui::drawbot::ColorRGBA{}, true);
    def.SetShapeFill(paint);
    def.SetMatrix(paint.matrix);
    colours.SetStrokeColor(false, def, false);
    return true;
}

bool SetCustomFill(ScriptCall& call)
{
    JS::RootedObject fillObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%TR", fillObj))
        return false;
    CSketchView* view = ViewOf(call);
    JSInterp::stForceActiveSketchView forced(view);
    CColorManager& colours = theColorManager;
    TarvelColorDef def(nubraui::drawbot::ColorRGBA{}, true);
    // The conversion starts from the tools' current fill instead of an empty record, so the
    // script's object is read over existing values.
    colours.GetFillColor(&def);
    SHAPE_FILL fill = *def.GetShapeFill();
    signed char none = 0;
    JSUtility::JSObjToFill(call.cx, fillObj, fill, &none);
    // For "none" the definition keeps the current fill, and SetFillColor is told of the missing
    // fill by its first argument.
    if (!none) {
        def.SetShapeFill(fill);
        def.SetMatrix(fill.matrix);
    }
    colours.SetFillColor(none != 0, def, false);
    return true;
}

// Without a view or page the call does nothing and still counts as a success.
bool SwapStrokeAndFill(ScriptCall& call)
{
    CSketchView* view = ViewOf(call);
    JSInterp::stForceActiveSketchView forced(view);
    // The swap is the selection's step only where a view shows it.
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return true;
    // The manager's swap is one step of the view's page.
    theColorManager.SwapStrokeAndFill(view);
    return true;
}

// Searches three names, 45 to 47, and sets the record's capType.
bool SetStrokeCapType(ScriptCall& call)
{
    return ApplyNamedParameter(call, 2, kCapNames, kCapNames + 2);
}

// Searches the next three names, 48 to 50, for the joinType.
bool SetStrokeJoinType(ScriptCall& call)
{
    return ApplyNamedParameter(call, 3, kJoinNames, kJoinNames + 2);
}

// This range has four names, 51 to 54, so its end is the start plus 3.
bool SetStrokeScaleType(ScriptCall& call)
{
    return ApplyNamedParameter(call, 1, kScaleNames, kScaleNames + 3);
}

bool SetStrokeMiterLimit(ScriptCall& call)
{
    double miter = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%g", miter))
        return false;
    KeepToolColoursAtActivation(call);
    // 8.8 fixed point in the record's 14 bits (the two above belong to the
    // join): a value beyond them would wrap into those.
    const double fixed = std::trunc(miter * 256);
    // A limit of 3 becomes 768. With 14 bits the largest value is 16383, so 63 gives 16128 and
    // passes, while 64 gives 16384 and is refused. The negated test refuses NaN as well.
    if (!(fixed >= 0 && fixed <= double(SHAPE_LINE::miterLimitMask)))
        return ReportInvalid(call, 1);
    return ApplyParameter(call, 4, static_cast<int>(fixed));
}

bool SetStrokePixelHint(ScriptCall& call)
{
    bool hint = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%B", hint))
        return false;
    KeepToolColoursAtActivation(call);
    // The boolean is stored as 1 or 0 in the strokeHinting field, which parameter 0 selects.
    return ApplyParameter(call, 0, hint ? 1 : 0);
}

}  // namespace JSObjDocument::drawing
