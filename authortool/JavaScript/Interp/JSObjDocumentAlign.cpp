// Document methods that align, distribute, match, space and restack the
// selection: a value name becomes an align command, run on the Document's
// own stage view with the script's to-stage flag (the application's
// setting is left alone).
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocumentDrawing.h"
#include "JavaScript/Interp/JSObjDocumentEdits.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Preferences/KSPreferences.h"
#include "Stage/AlignObjects.h"

namespace JSObjDocument::edits {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// One row of a lookup table. No row may use code 0, because CodeOf returns 0 to mean that the name
// was not found.
struct NamedCode {
    const char16_t* name;
    unsigned code;
};

// The same name can carry a different code in another table: "horizontal center" is 5 here but 13
// in kDistributeCodes. The tables therefore have to stay separate.
constexpr NamedCode kAlignCodes[] = {{u"left", 1},   {u"vertical center", 2},   {u"right", 3},
                                     {u"top", 4},    {u"horizontal center", 5}, {u"bottom", 6}};
constexpr NamedCode kDistributeCodes[] = {{u"left edge", 12}, {u"horizontal center", 13}, {u"right edge", 14},
                                          {u"top edge", 15},  {u"vertical center", 16},   {u"bottom edge", 17}};
constexpr NamedCode kSpaceCodes[] = {{u"vertical", 18}, {u"horizontal", 19}};

// Compares the name with each row in turn and returns the first match. The array reference lets
// the compiler deduce N, so a table can grow without a separate count.
template <size_t N>
unsigned CodeOf(const NamedCode (&table)[N], const CString& name)
{
    for (const NamedCode& entry : table)
        if (name == entry.name)
            return entry.code;
    return 0;
}

// False for a null view as well, so true means that a view exists and its selection is empty.
bool NothingSelected(CSketchView* view)
{
    return view && view->CountSelectedObjects() == 0;
}

void RunAlign(CSketchView* view, unsigned code, bool toStage)
{
    const signed char flag = toStage ? 1 : 0;
    // Must stay a named local: it then lives until the align call below has returned, whereas a
    // temporary would be destroyed before that call.
    JSInterp::stForceActiveSketchView active(view, false);
    TarvelOnAlign(view, code, &flag);
}

// align, distribute and space: a value name of the table and the flag.
template <size_t N>
bool AlignByName(ScriptCall& call, const NamedCode (&table)[N])
{
    CString name;
    // Keeps this value when the script leaves out the optional second argument.
    bool toStage = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*B", name, opt(toStage)))
        return false;
    CSketchView* view = JSUtility::GetSketchView(call.cx, call.obj);
    // Checked before the name is looked up, so an unknown name with nothing selected is reported
    // as a missing selection.
    if (NothingSelected(view))
        return drawing::ReportNoSelection(call);
    const unsigned code = CodeOf(table, name);
    if (!code) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    RunAlign(view, code, toStage);
    return true;
}

}  // namespace

bool Align(ScriptCall& call)
{
    return AlignByName(call, kAlignCodes);
}

bool Distribute(ScriptCall& call)
{
    return AlignByName(call, kDistributeCodes);
}

bool Space(ScriptCall& call)
{
    return AlignByName(call, kSpaceCodes);
}

bool Match(ScriptCall& call)
{
    bool width = false, height = false, toStage = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%B%B%*B", width, height, opt(toStage)))
        return false;
    CSketchView* view = JSUtility::GetSketchView(call.cx, call.obj);
    if (NothingSelected(view))
        return drawing::ReportNoSelection(call);
    // With both flags false, the choice below would fall through to 11, the height-only code.
    if (!width && !height) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 2);
        return false;
    }
    // Both flags give 9, width alone 10 and height alone 11; match(false, true) therefore runs 11.
    RunAlign(view, width ? (height ? 9 : 10) : 11, toStage);
    return true;
}

bool GetAlignToDocument(ScriptCall& call)
{
    call.args.rval().setBoolean(AlignToStagePreference());
    return true;
}

bool SetAlignToDocument(ScriptCall& call)
{
    bool on = false;
    if (!ReadArgs(call.cx, call.args, u"alignToDocument", u"%B", on))
        return false;
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", on ? 1 : 0);
    // Sent after the write, so that a listener which reads the setting again finds the new value.
    kestopro::messaging::GetAlignToStageMessageBroadcaster().BroadcastMessage({});
    return true;
}

bool Arrange(ScriptCall& call)
{
    CString mode;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", mode))
        return false;
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view)
        return false;
    // The view is known to be non-null here, so its selection can be counted directly.
    if (view->CountSelectedObjects() == 0)
        return drawing::ReportNoSelection(call);
    if (mode == u"front")
        view->OnMovetofront();
    else if (mode == u"back")
        view->OnMovetoback();
    else if (mode == u"forward")
        view->OnMoveahead();
    else if (mode == u"backward")
        view->OnMovebehind();
    else {
        // Reached for any string other than the four exact names above, before anything has been
        // restacked.
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    return true;
}

}  // namespace JSObjDocument::edits
