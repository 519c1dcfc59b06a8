// "Text", "TextRun" and "TextAttrs". Property writes of a field are one
// undoable edit on its page (joining a script run's step); a setting the
// field's text type refuses gives a warning the run goes on after and
// changes nothing.
#include "JavaScript/Interp/JSObjText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "FontManagement/FontManagerBase.h"
#include "Geometry/GraphicEffectList.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjFilter.h"
#include "JavaScript/Interp/JSObjSymbolInstance.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "mivrel/Exceptions.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/ScriptLink.h"
#include "ObjectStore/TextStyle.h"

namespace {

// Exposes a text field's settings, style runs and character attributes to scripts as live objects
// over the field's model. Reading textRuns makes run objects that hold the field's script object,
// and reading a run's textAttrs makes an attributes object that holds the run, so an attribute
// write walks back from attributes to run to field and restyles that range. The field's attribute
// methods reuse these objects as short-lived helpers. The field's selection is shared working
// state: text is read and styled through it, so it must be set first, and the run and attribute
// paths put it back. Runs are bare positions, which edits through the field do not move.
constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

// The run and attribute objects carry a third slot: the run's Text object,
// or the linked attributes' TextRun object.
constexpr int kHolderSlot = 2;
// Slot index 2 is the holder, so the class has to reserve three slots. Foreground finalization
// keeps the finalizer on the main thread, where the peer is released.
constexpr unsigned kPeerClassFlags = JSCLASS_HAS_RESERVED_SLOTS(3) | JSCLASS_FOREGROUND_FINALIZE;
const JSClassOps kPeerOps = {.finalize = JSInterp::FinalizeOwnedPeer};
const JSClass s_runClass = {"TextRun", kPeerClassFlags, &kPeerOps};
const JSClass s_attrsClass = {"TextAttrs", kPeerClassFlags, &kPeerOps};

// A half-open range of character positions, start included and end left out. Nothing ties it to
// the text, so after other edits it can lie partly or wholly past the end, and users of a run
// check or clamp it against the field first.
struct RunPeer final : JSScriptPeer {
    int32_t start = 0;
    int32_t end = 0;
};

struct AttrsPeer final : JSScriptPeer {
    // A private copy of the attributes. Reads answer from it without looking at the field, so a
    // linked object shows the style as it was when the object was made, plus the writes made
    // through that object.
    CTextStyle style;
    RunPeer* run = nullptr;  // not owned: the run's object is kept in the holder slot
};

JSString* NewString(JSContext* cx, const CString& text)
{
    return JSUtility::NewString(cx, text);
}

bool SetString(JSContext* cx, const CString& text, JS::MutableHandleValue value)
{
    JSString* str = NewString(cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

// Callers treat null as no usable text field: it covers a missing object, one with no model behind
// it, and a model of another kind.
CPicText* TextOf(JSObject* obj)
{
    CPicObj* model = obj ? JSInterp::JSObjectToPicObj(obj) : nullptr;
    if (!model || !model->IsPicText())
        return nullptr;
    // The styles look their font items up in the field's own document (a
    // field read through another document, as pasted or copied ones are,
    // may still name that one until it is laid out again).
    auto* text = static_cast<CPicText*>(model);
    CDocumentModel* owner = text->OwnerModel();
    for (CTextStyle& style : text->styles)
        style.document = owner;
    return text;
}

// The characters' record count: the characters and the closing record.
int Records(const CPicText* t)
{
    // The smaller of the stated count and the actual array size bounds every index into the glyph
    // array, so a count that runs ahead of the array cannot lead a reader outside it. A negative
    // count gives 0.
    return std::max(0, std::min<int>(t->nGlyphs, static_cast<int>(t->glyphs.size())));
}

// The number of characters (the closing record left out).
int Length(const CPicText* t)
{
    // A field reading "Hello" has six records and length 5. The floor at 0 covers a field with no
    // records, where the subtraction would give -1.
    return std::max(0, t->nGlyphs - 1);
}

// Does no range check: callers must keep the position inside 0 to Records() - 1.
int StyleIndexAt(const CPicText* t, int i)
{
    return t->glyphs[static_cast<size_t>(i)].styleIndex;
}

// The end of the style run that starts at `start`.
int RunEnd(const CPicText* t, int start)
{
    // The scan includes the closing record but the result never goes past it. With style indexes
    // 0,0,0,1,1 and a closing 1, start 0 gives 3, and start 3 finds no change and gives the
    // length, 5. If the closing record had style 0, start 3 would stop at position 5, the same
    // answer. A start outside the records also gives the length, so callers that must tell that
    // case apart test it beforehand.
    const int records = Records(t);
    if (start < 0 || start >= records)
        return Length(t);
    const int first = StyleIndexAt(t, start);
    for (int i = start; i < records; ++i)
        if (StyleIndexAt(t, i) != first)
            return i;
    return Length(t);
}

// Returns a copy, so the caller can change it, or delete the characters it came from, without
// touching the field's own style. A position with no style gives a default one.
CTextStyle StyleAt(CPicText* t, int i)
{
    CTextStyle* s = t->GetStyleForIndex(i);
    return s ? *s : CTextStyle();
}

// A value as a number; NaN reports the bad number.
bool ValueToDouble(JSContext* cx, JS::HandleValue value, double& out)
{
    // Conversion of a script object can run script and throw. In that case the exception is
    // already pending, and no second message is added.
    if (!JS::ToNumber(cx, value, &out))
        return false;
    if (std::isnan(out)) {
        JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_BAD_NUMBER=Invalid value, expected number."));
        return false;
    }
    return true;
}

// Script values are in units of 20 twips, and the fraction is cut toward zero: 12.37 becomes
// 247.4, is stored as 247 and reads back as 12.35. Values outside the limits are pulled to the
// nearest limit instead of being refused, while a value that is no number fails.
bool ValueToTwips(JSContext* cx, JS::HandleValue value, int& twips, int low, int high)
{
    double d = 0;
    if (!ValueToDouble(cx, value, d))
        return false;
    const double t = std::trunc(d * 20.0);
    // The clamp is done in double before the cast, because converting an infinite or huge double
    // to int is undefined. Infinity therefore ends at the upper limit.
    twips = static_cast<int>(std::clamp(t, static_cast<double>(low), static_cast<double>(high)));
    return true;
}

// At most size − 1 characters of the value's text.
bool ValueToChars(JSContext* cx, JS::HandleValue value, CString& out, int size)
{
    CString text;
    if (!JSUtility::JSValToCString(cx, value, text))
        return false;
    // The size counts a terminator, so a size of 64 keeps 63 characters. Longer text is cut
    // without a message.
    out = text.GetLength() > size - 1 ? text.Left(size - 1) : text;
    return true;
}

bool ValueToInt(JSContext* cx, JS::HandleValue value, int& out)
{
    // This follows the script language's 32-bit conversion: fractions are cut, and text that is no
    // number becomes 0. Unlike ValueToDouble it reports no bad number, so it fails only when the
    // conversion itself throws.
    int32_t i = 0;
    if (!JS::ToInt32(cx, value, &i))
        return false;
    out = i;
    return true;
}

// The name lookup of the value tables: a miss reports the bad name and fails.
int Lookup(JSContext* cx, JS::HandleValue value, const char16_t* const* table)
{
    return JSUtility::GetIndexFromStringArray(cx, value, table);
}

// One undoable edit of the field's page (joining a run's step): `change`
// runs inside it and the document is marked modified; a model exception
// rolls the edit back, and the write still succeeds.
template <class Change>
bool EditField(CPicText* t, CDocumentPage* page, Change change)
{
    // The callback's result is not looked at, so whatever can be refused has to be checked before
    // this is called. Both catch forms are needed because model exceptions may arrive as a pointer
    // or as an object, and AbortTransaction takes a pointer.
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(EDIT_TYPE(1)));
    try {
        change();
        // Runs inside the transaction, so it is skipped when the change throws.
        if (CSketchDoc* owner = t->OwnerDoc())
            owner->SetModifiedFlag(true, true);
    } catch (CException* e) {
        block.AbortTransaction(e);
        return true;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        return true;
    }
    block.EndTransaction();
    return true;
}

}  // namespace

// ===================================================================== Text

namespace JSObjText {

// A name's position is the code given to SetTextType and returned by GetTextType, so the order
// must match the model's codes. The null entry ends the lookup. The line type and orientation
// tables work the same way.
const char16_t* const text_textTypeStringArray[] = {u"static", u"dynamic", u"input", nullptr};
const char16_t* const text_lineTypeStringArray[] = {u"single line", u"multiline", u"multiline no wrap", u"password", nullptr};
const char16_t* const text_orientationStringArray[] = {u"horizontal", u"vertical left to right", u"vertical right to left",
                                                       nullptr};
// These positions are not stored in the model. Apply compares them as numbers (0 device, 1 bitmap,
// 3 advanced, 4 custom), so reordering the names means changing that code too.
const char16_t* const text_fontRenderingModeStringArray[] = {u"device", u"bitmap", u"standard", u"advanced",
                                                             u"customThicknessSharpness", nullptr};

namespace {

// kAccName to kSilent must stay consecutive and in this order: the accessibility helpers receive
// tinyid - kAccName, giving 0 for the name, 1 description, 2 shortcut, 3 tab index and 4 silent.
enum PropertyId {
    kElementType = 0, kTextType, kBorder, kEmbedRanges, kEmbeddedCharacters, kAutoExpand, kLength, kLineType,
    kMaxCharacters, kRenderAsHTML, kSelectionStart, kSelectionEnd, kTextRuns, kUseDeviceFonts, kScrollable,
    kOrientation, kSelectable, kVariableName, kAccName, kDescription, kShortcut, kTabIndex, kSilent,
    kFontRenderingMode, kAntiAliasThickness, kAntiAliasSharpness, kFilters, kEmbedVariantGlyphs,
};

// Finds the row by its tinyid and not by position, since the table is ordered differently from the
// enum. An id with no row gives an empty name.
const char16_t* PropertyName(int tinyid)
{
    for (const JSPropertyExtraSpec* row = s_props_extra; row->name; ++row)
        if (row->tinyid == tinyid)
            return jsbinding::RowName(row->name);
    return u"";
}

// "Can't set name property of a kind text object." and go on.
bool ReportCantSet(JSContext* cx, int tinyid, CPicText* t)
{
    CString kind;
    // A refusal of useDeviceFonts is worded with the orientation, because vertical text is what
    // rules it out. The other properties are worded with the text type. The clamps keep an
    // unexpected code inside the three names.
    if (tinyid == kUseDeviceFonts)
        kind = text_orientationStringArray[std::clamp(t->GetTextOrientation(), 0, 2)];
    else
        kind = text_textTypeStringArray[std::clamp(t->GetTextType(), 0, 2)];
    jsbinding::ReportAndGoOn(cx, JSUtility::FormatText("$$$/IDS_JS_TEXT_PROP_ERROR=Can't set @0 property of a @1 text object.",
                                                       CString(PropertyName(tinyid)), kind));
    // Returning true makes the refused write count as handled, so callers can return this result
    // directly and the script carries on.
    return true;
}

bool GetAccessibility(ScriptCall& call, CPicText* t, int index, JS::MutableHandleValue value)
{
    const int type = t->GetTextType();
    // Static fields expose no accessibility data, and dynamic fields lack a name and a shortcut.
    // The value is left as it came, which is the undefined that GetProperty put there.
    if (type == CPicText::textStatic || (type == CPicText::textDynamic && (index == 0 || index == 2)))
        return true;
    switch (index) {
    case 0: return SetString(call.cx, t->GetAccName(), value);
    case 1: return SetString(call.cx, t->GetAccDescription(), value);
    case 2: return SetString(call.cx, t->GetAccShortcut(), value);
    case 3: value.setInt32(t->GetAccRelativeTabIndexWORD()); return true;
    default: value.setBoolean(t->GetAccIsSilent()); return true;
    }
}

void SetAccessibility(ScriptCall& call, CPicText* t, int index, JS::HandleValue value)
{
    const int type = t->GetTextType();
    if (type == CPicText::textStatic || (type == CPicText::textDynamic && (index == 0 || index == 2)))
        return;
    // The model takes the accessibility record as a whole, so the current values are read first,
    // one is replaced, and the full set is written back. Dropping one of these reads would wipe
    // that setting on every write.
    bool silent = t->GetAccIsSilent();
    CString name = t->GetAccName(), description = t->GetAccDescription(), shortcut = t->GetAccShortcut(),
            tabIndex = t->GetAccRelativeTabIndex();
    // Silent is a boolean and is handled apart from the others. The other four, the tab index
    // included, are written as text.
    if (index == 4) {
        silent = JS::ToBoolean(value);
    } else {
        CString text;
        if (!JSUtility::JSValToCString(call.cx, value, text))
            return;
        (index == 0 ? name : index == 1 ? description : index == 2 ? shortcut : tabIndex) = text;
    }
    t->SetAccessibiltyInfo(silent, name, description, shortcut, tabIndex, t->GetAccForceSimple(),
                           t->GetAccNoAutoLabeling(), t->OwnerPage());
}

// Declared ahead because GetProperty needs it, while its body sits with the run helpers further
// down.
bool MakeRuns(ScriptCall& call, CPicText* t, CSketchDoc* doc, JS::MutableHandleValue value);

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicText* t = TextOf(call.obj);
    if (!doc || !t) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    JSContext* cx = call.cx;
    // Set before the switch, so the cases that leave the value alone answer undefined and not a
    // leftover.
    value.setUndefined();
    const uint32_t flags = t->editFlags;
    switch (tinyid) {
    case kElementType: return SetString(cx, CString(u"text"), value);
    case kTextType: return JSUtility::GetStringFromStringArray(cx, text_textTypeStringArray, t->GetTextType(), value);
    case kBorder: value.setBoolean((flags & CPicText::kBorder) != 0); return true;
    case kEmbedRanges: return SetString(cx, t->GetUniGlyphRanges(), value);
    case kEmbeddedCharacters:
        return SetString(cx, (flags & CPicText::kHasIncludedChars) ? t->includedChars : CString(), value);
    case kAutoExpand: value.setBoolean(t->autoExpand); return true;
    case kLength: value.setInt32(Length(t)); return true;
    case kLineType: return JSUtility::GetStringFromStringArray(cx, text_lineTypeStringArray, t->GetLineType(), value);
    case kMaxCharacters: value.setInt32(t->maxLength); return true;
    case kRenderAsHTML: value.setBoolean((flags & CPicText::kRenderAsHTML) != 0); return true;
    case kSelectionStart: value.setInt32(t->selStart); return true;
    case kSelectionEnd: value.setInt32(t->selEnd); return true;
    case kTextRuns: return MakeRuns(call, t, doc, value);
    case kUseDeviceFonts: value.setBoolean((flags & CPicText::kDeviceFonts) != 0); return true;
    case kScrollable: value.setBoolean(t->ScrollingMode()); return true;
    case kOrientation:
        return JSUtility::GetStringFromStringArray(cx, text_orientationStringArray, t->GetTextOrientation(), value);
    case kSelectable:
        // Selectability lives in two different flags with opposite senses. Editable fields carry a
        // "not selectable" bit that has to be inverted, and the others carry a "selectable" bit.
        // The write in Apply keeps the same split.
        value.setBoolean(t->IsEditable() ? (flags & CPicText::kNotSelectable) == 0
                                         : (flags & CPicText::kSelectableStatic) != 0);
        return true;
    case kVariableName: return SetString(cx, t->GetVariable(), value);
    case kAccName:
    case kDescription:
    case kShortcut:
    case kTabIndex:
    case kSilent: return GetAccessibility(call, t, tinyid - kAccName, value);
    case kFontRenderingMode: {
        const CTextStyle first = StyleAt(t, 0);
        // The order decides which name wins when several settings are present: the anti-alias mode
        // comes before the device font flag, and that comes before aliasing. With mode 1 and the
        // device flag both set, the answer is "advanced". Only the first character's style is
        // looked at, even when later ones differ.
        const char16_t* name = first.antiAlias.mode == 2   ? u"customThicknessSharpness"
                               : first.antiAlias.mode != 0 ? u"advanced"
                               : (flags & CPicText::kDeviceFonts) ? u"device"
                               : first.aliasText               ? u"bitmap"
                                                               : u"standard";
        return SetString(cx, CString(name), value);
    }
    case kAntiAliasThickness: value.setDouble(StyleAt(t, 0).antiAlias.thickness); return true;
    case kAntiAliasSharpness: value.setDouble(StyleAt(t, 0).antiAlias.sharpness); return true;
    case kFilters: {
        // Without a filter list undefined.
        JS::RootedObject array(cx);
        // An array is put in the value only when the call succeeds and really yields one.
        if (JSUtility::GraphicEffectListToJSObj(cx, t->GetFilters(), &array) && array)
            value.setObject(*array);
        return true;
    }
    case kEmbedVariantGlyphs: value.setBoolean(t->embedVariantGlyphs != 0); return true;
    default: return true;
    }
}

// The embedding flags after the glyph ranges or the included characters
// changed.
void UpdateEmbedFlags(CPicText* t, bool afterRanges)
{
    // Works on a local copy of the flags and stores it once at the end, so the model sees the
    // finished combination.
    uint32_t flags = t->editFlags;
    if (afterRanges) {
        // The subset flag stands for ranges and single characters together. Clearing the ranges
        // while included characters remain therefore keeps it. Setting it drops the embed-all
        // flag, since the two exclude each other here.
        if (!t->GetUniGlyphRanges().IsEmpty() || !t->includedChars.IsEmpty())
            flags = (flags & ~uint32_t(CPicText::kEmbedAll)) | CPicText::kEmbedSubset;
        else
            flags &= ~uint32_t(CPicText::kEmbedSubset);
    } else {
        // First the flag for included characters is brought in line with the text, and then the
        // subset flag is worked out from the resulting bits. The order matters because the test
        // below reads the value just changed.
        if (t->includedChars.IsEmpty())
            flags &= ~uint32_t(CPicText::kHasIncludedChars);
        else
            flags = (flags & ~uint32_t(CPicText::kEmbedAll)) | CPicText::kHasIncludedChars;
        if (flags & 0x3E00)
            flags |= CPicText::kEmbedSubset;
        else
            flags &= ~uint32_t(CPicText::kEmbedSubset);
    }
    t->SetFlags(flags);
}

// One setting; true after a refusal warning too.
bool Apply(ScriptCall& call, CPicText* t, int tinyid, JS::HandleValue value)
{
    JSContext* cx = call.cx;
    const int type = t->GetTextType();
    // The shared path for flag settings: it asks whether the field's type permits the bit and sets
    // it, or warns and reports success. It captures the tinyid so that the warning names the
    // property being written.
    auto flag = [&](uint32_t bit, bool on) {
        if (!t->EditTextFlagsAllowed(bit))
            return ReportCantSet(cx, tinyid, t);
        t->SetEditTextFlags(bit, on);
        return true;
    };
    switch (tinyid) {
    case kTextType: {
        // Here and in the other name lookups a miss ends the call before the field is changed. The
        // value is checked before the field's type, so a bad name fails even on a field that would
        // refuse the setting anyway.
        const int code = Lookup(cx, value, text_textTypeStringArray);
        if (code < 0)
            return false;
        t->SetTextType(code);
        return true;
    }
    case kBorder: return flag(CPicText::kBorder, JS::ToBoolean(value));
    case kEmbedRanges:
    case kEmbeddedCharacters: {
        // Permission is asked before the value is converted, and each of the two properties has
        // its own flag to ask about.
        if (!t->EditTextFlagsAllowed(tinyid == kEmbedRanges ? CPicText::kEmbedSubset : CPicText::kHasIncludedChars))
            return ReportCantSet(cx, tinyid, t);
        CString text;
        if (!JSUtility::JSValToCString(cx, value, text))
            return jstimelineclasses::ReportBadValue(cx, call.name);
        if (tinyid == kEmbedRanges)
            t->SetUniGlyphRanges(text, t->embedVariantGlyphs != 0);
        else
            t->SetIncludedChars(text);
        // Must follow the store above, because the flags are derived from the ranges and
        // characters the field now holds.
        UpdateEmbedFlags(t, tinyid == kEmbedRanges);
        return true;
    }
    case kAutoExpand: t->SetHorizFlex(JS::ToBoolean(value)); return true;
    case kLineType: {
        const int code = Lookup(cx, value, text_lineTypeStringArray);
        if (code < 0)
            return false;
        if (!t->SetLineType(code))
            return ReportCantSet(cx, tinyid, t);
        return true;
    }
    case kMaxCharacters: {
        int n = 0;
        if (!ValueToInt(cx, value, n))
            return false;
        if (type != CPicText::textInput)
            return ReportCantSet(cx, tinyid, t);
        // The limit is stored in 16 bits, so it is clamped before the cast: 70000 becomes 65535
        // and -5 becomes 0. A bare cast would turn 70000 into 4464.
        t->SetMaxLength(static_cast<uint16_t>(std::clamp(n, 0, 65535)));
        return true;
    }
    case kRenderAsHTML: return flag(CPicText::kRenderAsHTML, JS::ToBoolean(value));
    case kSelectionStart:
    case kSelectionEnd: {
        int v = 0;
        if (!ValueToInt(cx, value, v))
            return false;
        // Keeps start at or before end by dragging the other edge along. With a selection of 2 to
        // 5, writing start 8 gives 8 to 8, and writing end 1 gives 1 to 1.
        int start = t->selStart, end = t->selEnd;
        if (tinyid == kSelectionStart) {
            start = v;
            end = std::max(end, v);
        } else {
            end = v;
            start = std::min(start, v);
        }
        t->SetSelection(start, end);
        return true;
    }
    case kUseDeviceFonts:
        // Vertical text is refused before the flag itself is asked about, which matches the
        // orientation wording in ReportCantSet.
        if (t->IsVertical())
            return ReportCantSet(cx, tinyid, t);
        return flag(CPicText::kDeviceFonts, JS::ToBoolean(value));
    case kScrollable:
        if (type == CPicText::textStatic)
            return ReportCantSet(cx, tinyid, t);
        // This writes the member directly and not through a setter, so the two invalidation calls
        // after it are needed for the change to take effect on the field and its characters.
        t->scrollable = JS::ToBoolean(value) ? 1 : 0;
        t->Invalidate(1);
        t->InvalChars(0, 65535);
        return true;
    case kOrientation: {
        const int code = Lookup(cx, value, text_orientationStringArray);
        if (code < 0)
            return false;
        if (type != CPicText::textStatic)
            return ReportCantSet(cx, tinyid, t);
        t->SetOrientation(code);
        return true;
    }
    case kSelectable:
        // Static text has its own bit and sets it without asking permission. The other types go
        // through the permission check with the value inverted, because their bit means "not
        // selectable".
        if (type == CPicText::textStatic) {
            t->SetEditTextFlags(CPicText::kSelectableStatic, JS::ToBoolean(value));
            return true;
        }
        return flag(CPicText::kNotSelectable, !JS::ToBoolean(value));
    case kVariableName: {
        if (type == CPicText::textStatic)
            return ReportCantSet(cx, tinyid, t);
        CString text;
        if (!JSUtility::JSValToCString(cx, value, text))
            return false;
        t->SetVariable(text);
        return true;
    }
    case kAccName:
    case kDescription:
    case kShortcut:
    case kTabIndex:
    case kSilent: SetAccessibility(call, t, tinyid - kAccName, value); return true;
    case kFontRenderingMode: {
        const int code = Lookup(cx, value, text_fontRenderingModeStringArray);
        if (code < 0)
            return false;
        // Starting from the first character's style keeps its thickness and sharpness, since only
        // the aliasing and the mode are replaced. "advanced" stores mode 1 and
        // "customThicknessSharpness" mode 2. The remaining names store 0 and differ by the alias
        // bit or the device flag.
        CTextStyle copy = StyleAt(t, 0);
        copy.aliasText = code == 1 ? 1 : 0;
        copy.antiAlias.mode = static_cast<uint8_t>(code == 3 ? 1 : code == 4 ? 2 : 0);
        t->SetEditTextFlags(CPicText::kDeviceFonts, code == 0);
        // Device fonts on a non-static field do away with embedding, so the included characters,
        // the ranges and the subset flag are cleared together. Leaving one behind would have the
        // embedding properties contradict each other.
        if (code == 0 && type != CPicText::textStatic) {
            t->SetIncludedChars(CString());
            t->SetUniGlyphRanges(CString(), false);
            t->SetFlags(t->editFlags & ~uint32_t(CPicText::kEmbedSubset));
        }
        // The mask limits the change to aliasing and anti-aliasing, so the font, size and colour
        // in the copy are not spread over the text.
        t->ApplyStyle(&copy, CTextStyle::kAliasText | CTextStyle::kAntiAlias, false);
        return true;
    }
    case kAntiAliasThickness:
    case kAntiAliasSharpness: {
        double d = 0;
        if (!ValueToDouble(cx, value, d))
            return false;
        // Takes the first character's style so that the mode and the other of the two numbers
        // travel along unchanged. Out-of-range values are clamped, so a thickness of 500 is stored
        // as 200. The mode is not switched by this write.
        CTextStyle copy = StyleAt(t, 0);
        if (tinyid == kAntiAliasThickness)
            copy.antiAlias.thickness = static_cast<float>(std::clamp(d, -200.0, 200.0));
        else
            copy.antiAlias.sharpness = static_cast<float>(std::clamp(d, -400.0, 400.0));
        t->ApplyStyle(&copy, CTextStyle::kAliasText | CTextStyle::kAntiAlias, false);
        return true;
    }
    case kFilters: {
        // The list comes back owned by the caller, so an owning holder takes it at once and
        // releases it at the end of the case, even if the call below throws. A null list removes
        // the filters.
        OwnedGraphicEffectList list(FilterListOfValue(cx, value));
        t->ChangeGraphicEffectsList(list.get(), true, true, -1, -1);
        return true;
    }
    // The model sets ranges and variant glyphs in one call, so the present ranges are handed back
    // unchanged to alter just the option.
    case kEmbedVariantGlyphs: t->SetUniGlyphRanges(t->GetUniGlyphRanges(), JS::ToBoolean(value)); return true;
    default: return true;
    }
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicText* t = TextOf(call.obj);
    CDocumentPage* page = t ? t->OwnerPage() : nullptr;
    if (!doc || !t || !page) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // The steps of EditField are written out here because that helper drops its callback's result,
    // while a false from Apply has to reach the script.
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(EDIT_TYPE(1)));
    bool result = true;
    try {
        // The undo state is saved before the setting is applied, since afterwards the old values
        // are gone. The argument is false for settings and styles and true in the places that
        // change characters.
        t->SaveUndo(false);
        result = Apply(call, t, tinyid, value);
    } catch (CException* e) {
        block.AbortTransaction(e);
        return true;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        return true;
    }
    // The transaction is closed also when Apply returned false. It has to be ended or aborted on
    // each way out of this function.
    block.EndTransaction();
    return result;
}

// ----- Runs.

JSObject* NewRunObject(JSContext* cx, CSketchDoc* doc, JS::HandleObject textObj, int start, int end)
{
    // Until the object exists the peer belongs to this function, which deletes it on failure.
    // After that the class finalizer releases it, so callers must not delete it.
    auto* peer = new RunPeer;
    peer->start = start;
    peer->end = end;
    JS::RootedObject obj(cx, JSInterp::TextRunToJSObject(peer, doc));
    if (!obj) {
        delete peer;
        return nullptr;
    }
    // Storing the Text object in the slot lets the run find its field again and keeps that object
    // from being collected while the script still holds the run.
    JS::SetReservedSlot(obj, kHolderSlot, JS::ObjectValue(*textObj));
    return obj;
}

bool MakeRuns(ScriptCall& call, CPicText* t, CSketchDoc* doc, JS::MutableHandleValue value)
{
    JSContext* cx = call.cx;
    // A rooted vector, because making the next run object can trigger a collection that would
    // otherwise free the ones already gathered.
    JS::RootedValueVector runs(cx);
    const int records = Records(t);
    JS::RootedObject obj(cx);
    // The bound of at least 1 gives a field with no records a single empty run from 0 to 0, so the
    // array is never empty.
    for (int start = 0; start < std::max(records, 1);) {
        const int end = records > 0 ? RunEnd(t, start) : 0;
        if (!(obj = NewRunObject(cx, doc, call.obj, start, end)) || !runs.append(JS::ObjectValue(*obj)))
            return false;
        // A run ends where the next begins; the closing record starts one
        // of its own only when its style differs.
        int next = start + 1;
        while (next < records && StyleIndexAt(t, next) == StyleIndexAt(t, start))
            ++next;
        start = next;
    }
    JSObject* array = JS::NewArrayObject(cx, runs);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

// ----- Methods.

bool GetTextString(ScriptCall& call)
{
    CPicText* t = TextOf(call.obj);
    if (!t)
        return false;
    int start = 0, end = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%*d%*d", JSUtility::opt(start), JSUtility::opt(end)))
        return false;
    // The argument count picks the range, since an omitted number would look the same as a passed
    // 0. No argument selects from the beginning and one selects from that position, both up to
    // 65535. The selection stays on the chosen range after the call.
    switch (call.args.length()) {
    case 0: t->SetSelection(0, 65535); break;
    case 1: t->SetSelection(start, 65535); break;
    case 2: t->SetSelection(start, end); break;
    default: break;
    }
    CString text;
    t->GetText(text, true, 0);
    return SetString(call.cx, text, call.args.rval());
}

// The work is done by a function that takes the context, object and arguments separately. This
// wrapper and the next two only give those functions the signature the method table needs.
bool SetTextStringCall(ScriptCall& call)
{
    return setTextString(call.cx, call.obj, call.args);
}

bool GetTextAttrCall(ScriptCall& call)
{
    return getTextAttr(call.cx, call.obj, call.args);
}

bool SetTextAttrCall(ScriptCall& call)
{
    return setTextAttr(call.cx, call.obj, call.args);
}

}  // namespace

// Rows are matched by the id they carry, so their order is free, but the empty row must stay last
// because searches stop at its null name. Read-only rows have no case in Apply. propsNum counts
// the closing row too.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"elementType", kElementType, kRO, "String"},
    {"textType", kTextType, kRW, "String"},
    {"border", kBorder, kRW, "Boolean"},
    {"embedRanges", kEmbedRanges, kRW, "String"},
    {"embeddedCharacters", kEmbeddedCharacters, kRW, "String"},
    {"autoExpand", kAutoExpand, kRW, "Boolean"},
    {"length", kLength, kRO, "int"},
    {"lineType", kLineType, kRW, "String"},
    {"maxCharacters", kMaxCharacters, kRW, "int"},
    {"orientation", kOrientation, kRW, "String"},
    {"renderAsHTML", kRenderAsHTML, kRW, "Boolean"},
    {"scrollable", kScrollable, kRW, "Boolean"},
    {"selectable", kSelectable, kRW, "Boolean"},
    {"selectionStart", kSelectionStart, kRW, "int"},
    {"selectionEnd", kSelectionEnd, kRW, "int"},
    {"textRuns", kTextRuns, kRO, "Array"},
    {"useDeviceFonts", kUseDeviceFonts, kRW, "Boolean"},
    {"variableName", kVariableName, kRW, "String"},
    {"accName", kAccName, kRW, "String"},
    {"description", kDescription, kRW, "String"},
    {"shortcut", kShortcut, kRW, "String"},
    {"tabIndex", kTabIndex, kRW, "int"},
    {"silent", kSilent, kRW, "Boolean"},
    {"fontRenderingMode", kFontRenderingMode, kRW, "String"},
    {"antiAliasThickness", kAntiAliasThickness, kRW, "Number"},
    {"antiAliasSharpness", kAntiAliasSharpness, kRW, "Number"},
    {"embedVariantGlyphs", kEmbedVariantGlyphs, kRW, "Boolean"},
    {"filters", kFilters, kRW, ""},
    {nullptr, 0, 0, ""},
};

// The number is the full argument count with the optional ones included. Which of them were really
// passed is worked out from args.length() inside each method.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"getTextString", GetTextString, 2, "String", "startIndex:int endIndex:int"},
    {"setTextString", SetTextStringCall, 3, "void", "textString:String startIndex:int: endIndex:int:"},
    {"getTextAttr", GetTextAttrCall, 3, "Object", "propertyName:String startIndex:int: endIndex:int:"},
    {"setTextAttr", SetTextAttrCall, 4, "void", "propertyName:String textAttr:Object startIndex:int: endIndex:int:"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Members()
{
    // No class is given here, unlike the specs of TextRun and TextAttrs, because this code
    // registers no class of its own for text fields.
    static const ScriptClassSpec spec{nullptr, s_props_extra, s_methods_extra, GetProperty, SetProperty};
    return spec;
}

bool setTextString(JSContext* cx, JS::HandleObject self, const JS::CallArgs& args)
{
    CPicText* t = TextOf(self);
    if (!t)
        return false;
    // A field on no page has no history to record the change in.
    CDocumentPage* page = t->OwnerPage();
    if (!page) {
        JSUtility::ReportInvalidObject(cx);
        return false;
    }
    CString text;
    int start = 0, end = 0;
    // Arguments are read before the transaction begins, so a bad call returns without one left
    // open.
    if (!JSUtility::ReadArgs(cx, args, u"setTextString", u"%S%*d%*d", text, JSUtility::opt(start), JSUtility::opt(end)))
        return false;
    // The field's paragraph breaks are carriage returns, so line feeds from the script are
    // exchanged first: "a\nb" is stored as "a\rb". The descriptor below is given the converted
    // text.
    std::u16string units = text.Str();
    std::replace(units.begin(), units.end(), u'\n', u'\r');
    text = CString(std::move(units));
    TransactionDescriptor descriptor{EDIT_TYPE(163)};
    descriptor.SetArguments(1, text);
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        // Saved with true because characters are about to change, and it has to come before the
        // first edit.
        t->SaveUndo(true);
        // On a field reading "Hello", the text "XY" alone replaces everything, "XY" with 1 inserts
        // to give "HXYello", and "XY" with 1 and 3 replaces "el" to give "HXYlo".
        switch (args.length()) {
        case 1: t->SetText(text); break;
        case 2:
            t->SetSelection(start, start);
            t->InsertChars(text);
            break;
        case 3:
            t->SetSelection(start, end);
            t->ClearSelection();
            t->InsertChars(text);
            break;
        default: break;
        }
        if (CSketchDoc* owner = t->OwnerDoc())
            owner->SetModifiedFlag(true, true);
    } catch (CException* e) {
        block.AbortTransaction(e);
        return true;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        return true;
    }
    block.EndTransaction();
    args.rval().setUndefined();
    return true;
}

}  // namespace JSObjText

// ================================================================= TextAttrs

namespace JSObjTextAttrs {

// The position in this table and in the alignment table is the code stored in the style, so the
// order is part of the data. Note that right comes before center.
const char16_t* const textStyle_characterPositionStringArray[] = {u"normal", u"superscript", u"subscript", nullptr};
const char16_t* const textStyle_textAlignmentStringArray[] = {u"left", u"right", u"center", u"justify", nullptr};

namespace {

// The numbers are repeated as literals in s_prop_styleflags, and SetProperty takes
// kLegacyLineSpacing as the highest valid id. A new entry goes at the end, with that bound and the
// flag table adjusted.
enum PropertyId {
    kAutoKern = 0, kBold, kCharacterPosition, kCharacterSpacing, kLetterSpacing, kFace, kItalic, kSize, kRotation,
    kAliasText, kTarget, kUrl, kFillColor, kAlignment, kIndent, kLeftMargin, kRightMargin, kLineSpacing,
    kLegacyLineSpacing,
};

// The class name is checked along with the peer, so the cast is made on a peer of this kind. Null
// is what the property handlers report as an invalid object.
AttrsPeer* PeerOf(JSObject* obj)
{
    return static_cast<AttrsPeer*>(JSInterp::JSObjectToPeer(obj, "TextAttrs"));
}

bool Alive(JSObject* obj)
{
    return PeerOf(obj) != nullptr;
}

// The field and range of a linked attributes object (null field for a copy).
CPicText* LinkedField(JSObject* obj, RunPeer*& run)
{
    // Follows two links: the attributes' slot leads to the run object, and the run's slot leads to
    // the Text object. A null result has two causes, a plain copy with an empty slot or a broken
    // link, and the caller tells them apart by looking at the slot itself.
    run = nullptr;
    const JS::Value& holder = JS::GetReservedSlot(obj, kHolderSlot);
    if (!holder.isObject())
        return nullptr;
    JSObject* runObj = &holder.toObject();
    run = static_cast<RunPeer*>(JSInterp::JSObjectToPeer(runObj, "TextRun"));
    const JS::Value& field = run ? JS::GetReservedSlot(runObj, kHolderSlot) : JS::UndefinedValue();
    return field.isObject() ? TextOf(&field.toObject()) : nullptr;
}

const char16_t* PropertyName(int tinyid)
{
    for (const JSPropertyExtraSpec* row = s_props_extra; row->name; ++row)
        if (row->tinyid == tinyid)
            return jsbinding::RowName(row->name);
    return u"";
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    AttrsPeer* peer = PeerOf(call.obj);
    if (!peer) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    const CTextStyle& s = peer->style;
    JSContext* cx = call.cx;
    value.setUndefined();
    switch (tinyid) {
    case kAutoKern: value.setBoolean(s.autoKern != 0); return true;
    case kAliasText: value.setBoolean(s.aliasText != 0); return true;
    case kLegacyLineSpacing: value.setBoolean(s.legacyLineSpacing != 0); return true;
    case kBold: value.setBoolean(s.GetPlatformBold()); return true;
    case kItalic: value.setBoolean(s.GetPlatformItalic()); return true;
    case kCharacterPosition:
        return JSUtility::GetStringFromStringArray(cx, textStyle_characterPositionStringArray, s.characterPosition, value);
    case kAlignment:
        return JSUtility::GetStringFromStringArray(cx, textStyle_textAlignmentStringArray, s.alignment, value);
    // Two script names for one stored value, so a write through either shows up in both.
    case kCharacterSpacing:
    case kLetterSpacing: value.setDouble(s.letterSpacing / 20.0); return true;
    // Lengths are stored in twips and divided by 20.0 so that fractions survive: a stored 250
    // reads as 12.5, where integer division would give 12.
    case kSize: value.setDouble(s.size / 20.0); return true;
    case kIndent: value.setDouble(s.indent / 20.0); return true;
    case kLeftMargin: value.setDouble(s.leftMargin / 20.0); return true;
    case kRightMargin: value.setDouble(s.rightMargin / 20.0); return true;
    case kLineSpacing: value.setDouble(s.lineSpacing / 20.0); return true;
    case kFace: return SetString(cx, s.GetPlatformFontName(), value);
    case kRotation: value.setBoolean(s.IsRotated()); return true;
    case kTarget: return SetString(cx, s.target, value);
    case kUrl: return SetString(cx, s.url, value);
    case kFillColor: return JSUtility::SRGBToJSVal(cx, s.color, value);
    default: return true;
    }
}

// The copy takes the value; its mask bit. False when the value is refused.
bool Convert(JSContext* cx, int tinyid, JS::HandleValue value, CTextStyle& copy, uint32_t& mask)
{
    // Changes the caller's scratch copy and names the touched attributes in the mask. It never
    // reaches the field or the object's own style, so a failure halfway leaves nothing to undo as
    // long as the caller throws the copy away.
    int twips = 0;
    CString text;
    switch (tinyid) {
    case kAutoKern: copy.autoKern = JS::ToBoolean(value); mask = CTextStyle::kKerning; return true;
    case kBold:
    case kItalic: {
        const bool on = JS::ToBoolean(value);
        bool realBold = false, realItalic = false;
        // With a resolved font, bold and italic belong to the font choice, so both are set
        // together and the one not being written is read back first. Leaving that out would turn
        // italic off whenever bold is written. The change then counts as a font change.
        if (copy.GetFauxOrRealBoldAndItalic(realBold, realItalic)) {
            const bool bold = tinyid == kBold ? on : copy.GetPlatformBold();
            const bool italic = tinyid == kItalic ? on : copy.GetPlatformItalic();
            copy.SetBoldItalic(copy.GetPlatformFontName(), bold, italic, true);
            mask = CTextStyle::kFont;
        } else if (tinyid == kBold) {
            // A style without a font key reads its requested bold.
            copy.bold = on;
            copy.requestedBold = on;
            mask = CTextStyle::kBold | CTextStyle::kRequestedBold;
        } else {
            copy.italic = on;
            copy.requestedItalic = on;
            mask = CTextStyle::kItalic | CTextStyle::kRequestedItalic;
        }
        return true;
    }
    case kCharacterPosition: {
        const int code = Lookup(cx, value, textStyle_characterPositionStringArray);
        if (code < 0)
            return false;
        copy.characterPosition = static_cast<uint8_t>(code);
        mask = CTextStyle::kCharacterPosition;
        return true;
    }
    case kCharacterSpacing:
    case kLetterSpacing:
        // The limits are in twips, so letter spacing runs from -60 to 60 in script units.
        if (!ValueToTwips(cx, value, twips, -1200, 1200))
            return false;
        copy.letterSpacing = static_cast<int16_t>(twips);
        mask = CTextStyle::kLetterSpacing;
        return true;
    case kFace: {
        if (!ValueToChars(cx, value, text, 256))
            return false;
        // Read before the new font goes in, since the face change should keep the present bold and
        // italic and both answers depend on the current font.
        const bool bold = copy.GetPlatformBold(), italic = copy.GetPlatformItalic();
        copy.SetBoldItalic(text, bold, italic, true);
        // A font key means the name was resolved, and the derived font data is refreshed from it.
        // Without one, the style still gets a name, so an unknown font is kept by name and not
        // refused.
        if (copy.StyleGetFontKey()) {
            copy.UpdateFontInfo();
        } else if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::GetInstance()) {
            // A font the menu does not list: its PostScript name, and the
            // family and character set of the font found for it.
            const CString psName = fonts->GetPSName(text, bold, italic, false);
            copy.StyleSetFont(psName.IsEmpty() ? text : psName);
            if (FRFontRef font = fonts->LookupFont(psName.IsEmpty() ? text : psName))
                fonts->GetFontFamilyAndCharSet(font, copy.fontFamily, copy.charSet);
        } else {
            copy.StyleSetFont(text);
        }
        mask = CTextStyle::kFont;
        return true;
    }
    case kSize:
        // The upper limit of 50000 twips is 2500 units. It fits the unsigned 16-bit size but would
        // overflow a signed one, unlike the other lengths here.
        if (!ValueToTwips(cx, value, twips, 0, 50000))
            return false;
        copy.size = static_cast<uint16_t>(twips);
        mask = CTextStyle::kSize;
        return true;
    case kRotation: copy.rotation = JS::ToBoolean(value); mask = CTextStyle::kRotation; return true;
    case kAliasText: copy.aliasText = JS::ToBoolean(value); mask = CTextStyle::kAliasText; return true;
    case kTarget:
        if (!ValueToChars(cx, value, copy.target, 64))
            return false;
        mask = CTextStyle::kTarget;
        return true;
    case kUrl:
        if (!ValueToChars(cx, value, copy.url, 128))
            return false;
        mask = CTextStyle::kURL;
        return true;
    case kFillColor: {
        SRGB colour{};
        // The colour goes into a temporary first, so the copy's colour is replaced only once the
        // text has been understood.
        if (!JSUtility::JSValToSRGB(cx, value, colour)) {
            jstimelineclasses::ReportBadValue(cx, PropertyName(tinyid));
            return false;
        }
        copy.color = colour;
        mask = CTextStyle::kColor;
        return true;
    }
    case kAlignment: {
        const int code = Lookup(cx, value, textStyle_textAlignmentStringArray);
        if (code < 0)
            return false;
        copy.alignment = static_cast<uint8_t>(code);
        mask = CTextStyle::kAlignment;
        return true;
    }
    case kIndent:
    case kLeftMargin:
    case kRightMargin:
    case kLineSpacing: {
        // Indents may go down to -720 units and line spacing to -360, while margins stop at 0. The
        // shared upper limit is 720, so an indent of 1000 becomes 20000 twips and is stored as
        // 14400.
        const int low = tinyid == kIndent ? -14400 : tinyid == kLineSpacing ? -7200 : 0;
        if (!ValueToTwips(cx, value, twips, low, 14400))
            return false;
        // A reference picks the member to write, and the mask below repeats the same tests in the
        // same order. Both chains must be changed together, or one attribute would be stored and
        // another applied.
        int16_t& field = tinyid == kIndent       ? copy.indent
                         : tinyid == kLeftMargin  ? copy.leftMargin
                         : tinyid == kRightMargin ? copy.rightMargin
                                                  : copy.lineSpacing;
        field = static_cast<int16_t>(twips);
        mask = tinyid == kIndent       ? CTextStyle::kIndent
               : tinyid == kLeftMargin  ? CTextStyle::kLeftMargin
               : tinyid == kRightMargin ? CTextStyle::kRightMargin
                                        : CTextStyle::kLineSpacing;
        return true;
    }
    case kLegacyLineSpacing:
        copy.legacyLineSpacing = JS::ToBoolean(value);
        mask = CTextStyle::kLegacyLineSpacing;
        return true;
    default: return false;
    }
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    AttrsPeer* peer = PeerOf(call.obj);
    if (!peer) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // Ids outside the enum count as handled and change nothing.
    if (tinyid < 0 || tinyid > kLegacyLineSpacing)
        return true;
    // The value is converted on a copy so that a refused one leaves the object as it was. This
    // happens before the link is examined, so a bad value is reported for plain copies and linked
    // objects alike.
    CTextStyle copy = peer->style;
    uint32_t mask = 0;
    if (!Convert(call.cx, tinyid, value, copy, mask))
        return false;
    RunPeer* run = nullptr;
    CPicText* t = LinkedField(call.obj, run);
    // Tells a plain copy from a lost link, since LinkedField gives null for both. A plain copy
    // takes the masked attributes itself and needs no field or undo step.
    const bool linked = JS::GetReservedSlot(call.obj, kHolderSlot).isObject();
    if (!linked) {
        peer->style.Apply(&copy, static_cast<long>(mask));
        return true;
    }
    // A linked object whose field is gone, or whose run lies past the text.
    if (!t || !run || run->start > Length(t)) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // Asked before anything is stored, so after a refusal the object still reads its old value.
    // Static text is named by its orientation in the warning and the other types by their text
    // type.
    if (!t->StyleFlagsAllowed(mask)) {
        const int type = t->GetTextType();
        const CString kind = type == CPicText::textStatic
                                 ? CString(JSObjText::text_orientationStringArray[std::clamp(t->GetTextOrientation(), 0, 2)])
                                 : CString(JSObjText::text_textTypeStringArray[std::clamp(type, 0, 2)]);
        jsbinding::ReportAndGoOn(call.cx,
                                 JSUtility::FormatText("$$$/IDS_JS_TEXTATTRS_PROP_ERROR=Can't set textAttrs.@0 property of a @1 text object.",
                                                       CString(PropertyName(tinyid)), kind));
        return true;
    }
    CDocumentPage* page = t->OwnerPage();
    if (!page)
        return false;
    return EditField(t, page, [&] {
        // The undo state is saved first, and then the object's own style is updated so that later
        // reads agree with the field.
        t->SaveUndo(false);
        peer->style.Apply(&copy, static_cast<long>(mask));
        // ApplyStyle works on the selection here, so the user's selection is set aside, the run is
        // selected for the change, and the old one is put back. The end is clamped because the
        // text may have become shorter since the run was made.
        const int saveStart = t->selStart, saveEnd = t->selEnd;
        t->SetSelection(run->start, std::min(run->end, Length(t)));
        t->ApplyStyle(&peer->style, static_cast<int>(mask), true);
        t->SetSelection(saveStart, saveEnd);
    });
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_attrsClass);
}

}  // namespace

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"autoKern", kAutoKern, kRW, "Boolean"},
    {"bold", kBold, kRW, "Boolean"},
    {"characterPosition", kCharacterPosition, kRW, "String"},
    {"characterSpacing", kCharacterSpacing, kRW, "Number"},
    {"letterSpacing", kLetterSpacing, kRW, "Number"},
    {"face", kFace, kRW, "String"},
    {"fillColor", kFillColor, kRW, "String"},
    {"italic", kItalic, kRW, "Boolean"},
    {"rotation", kRotation, kRW, "Boolean"},
    {"size", kSize, kRW, "Number"},
    {"aliasText", kAliasText, kRW, "Boolean"},
    {"target", kTarget, kRW, "String"},
    {"url", kUrl, kRW, "String"},
    {"alignment", kAlignment, kRW, "String"},
    {"indent", kIndent, kRW, "Number"},
    {"leftMargin", kLeftMargin, kRW, "Number"},
    {"rightMargin", kRightMargin, kRW, "Number"},
    {"lineSpacing", kLineSpacing, kRW, "Number"},
    {"legacyLineSpacing", kLegacyLineSpacing, kRW, "Boolean"},
    {nullptr, 0, 0, ""},
};

// Pairs a property id with the style bits GetStyle reports for it. Ids 3 and 4 share 0x20 because
// they are two names for the same spacing. The last row ends the table by its zero mask and not by
// its id, since id 0 is a real property.
const StyleFlag s_prop_styleflags[19] = {
    {0, 0x40}, {1, 0x8}, {2, 0x80}, {3, 0x20}, {4, 0x20}, {5, 0x2}, {6, 0x10}, {7, 0x1}, {8, 0x40000}, {9, 0x100000},
    {10, 0x80000}, {11, 0x200}, {12, 0x4}, {13, 0x400}, {14, 0x800}, {15, 0x1000}, {16, 0x2000}, {17, 0x4000},
    {0, 0},
};

uint32_t MaskOf(int tinyid)
{
    for (const StyleFlag* f = s_prop_styleflags; f->mask != 0; ++f)
        if (f->tinyid == tinyid)
            return f->mask;
    // An id without a row gives 0, which getTextAttr treats as nothing to compare.
    return 0;
}

const ScriptClassSpec& Spec()
{
    static const JSFunctionExtraSpec noMethods[] = {{nullptr, nullptr, 0, "", ""}};
    // Alive is handed over as well, so the binding can ask whether an object still has its peer.
    // TextAttrs has no methods, and its list is just the closing row.
    static const ScriptClassSpec spec{&s_attrsClass, s_props_extra, noMethods, GetProperty, SetProperty, Alive};
    return spec;
}

// A new attributes object: a copy of `style`, linked to the run object when
// one is given.
JSObject* NewAttrsObject(JSContext* cx, CSketchDoc* doc, const CTextStyle& style, JS::HandleObject runObj, RunPeer* run)
{
    // Ownership runs as in NewRunObject: deleted here when no object could be made, and released
    // by the finalizer afterwards.
    auto* peer = new AttrsPeer;
    peer->style = style;
    peer->run = run;
    JS::RootedObject obj(cx, JSInterp::TextAttrsToJSObject(peer, doc));
    if (!obj) {
        delete peer;
        return nullptr;
    }
    // Without a run object the slot stays empty, and that alone makes later writes stay inside the
    // object. With one, the slot also keeps the run, and through it the Text object, from being
    // collected.
    if (runObj)
        JS::SetReservedSlot(obj, kHolderSlot, JS::ObjectValue(*runObj));
    return obj;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window)
{
    return jsbinding::InitScriptClass(cx, window, nullptr, Spec(), Constructor);
}

}  // namespace JSObjTextAttrs

// =================================================================== TextRun

namespace JSObjTextRun {

namespace {

enum PropertyId { kCharacters = 0, kTextAttrs = 1 };

RunPeer* PeerOf(JSObject* obj)
{
    return static_cast<RunPeer*>(JSInterp::JSObjectToPeer(obj, "TextRun"));
}

bool Alive(JSObject* obj)
{
    return PeerOf(obj) != nullptr;
}

// The run's field when it is there and the run starts inside its records.
CPicText* FieldOf(JSObject* obj, RunPeer*& run)
{
    run = PeerOf(obj);
    const JS::Value& holder = JS::GetReservedSlot(obj, kHolderSlot);
    CPicText* t = run && holder.isObject() ? TextOf(&holder.toObject()) : nullptr;
    // A start on the closing record is accepted, one beyond it is not. The run pointer is filled
    // in even when the field is refused, so callers must test the field and not the run.
    return t && run->start >= 0 && run->start < Records(t) ? t : nullptr;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    RunPeer* run = nullptr;
    CPicText* t = FieldOf(call.obj, run);
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    if (!t || !doc) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    value.setUndefined();
    if (tinyid == kCharacters) {
        // The text can only be fetched through the selection, so a property read has to borrow it
        // and restore it, or merely looking at a run would move the user's selection.
        const int saveStart = t->selStart, saveEnd = t->selEnd;
        t->SetSelection(run->start, run->end);
        CString text;
        t->GetText(text, true, 0);
        t->SetSelection(saveStart, saveEnd);
        return SetString(call.cx, text, value);
    }
    if (tinyid == kTextAttrs) {
        // Every read makes a new object from the style at the run's start, so two reads are
        // different objects. Passing this run's object links them, and a later write to one of
        // them restyles the run.
        JSObject* attrs = JSObjTextAttrs::NewAttrsObject(call.cx, doc, StyleAt(t, run->start), call.obj, run);
        if (!attrs)
            return false;
        value.setObject(*attrs);
    }
    return true;
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    RunPeer* run = nullptr;
    CPicText* t = FieldOf(call.obj, run);
    CDocumentPage* page = t ? t->OwnerPage() : nullptr;
    if (!t || !page) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    JSContext* cx = call.cx;
    CString text;
    AttrsPeer* attrs = nullptr;
    // Values are checked and converted before the edit starts, because the callback below has no
    // way to report a failure. A refused value leaves no transaction behind.
    if (tinyid == kCharacters && !JSUtility::JSValToCString(cx, value, text))
        return jstimelineclasses::ReportBadValue(cx, call.name);
    if (tinyid == kTextAttrs) {
        attrs = value.isObject() ? static_cast<AttrsPeer*>(JSInterp::JSObjectToPeer(&value.toObject(), "TextAttrs"))
                                 : nullptr;
        if (!attrs) {
            JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_WRONG_OBJECT=Value should be a @0 object.",
                                                            CString(u"TextAttrs")));
            return false;
        }
    }
    if (tinyid != kCharacters && tinyid != kTextAttrs)
        return true;
    return EditField(t, page, [&] {
        const int saveStart = t->selStart, saveEnd = t->selEnd;
        if (tinyid == kCharacters) {
            t->SaveUndo(true);
            // The style is copied before the characters are deleted, since afterwards the run's
            // start may belong to a different style. FindStyle then turns the copy back into an
            // index once the deletion is done, and the new text takes that one style throughout.
            CTextStyle first = StyleAt(t, run->start);
            t->SetSelection(run->start, run->end);
            t->ClearSelection();
            const int style = t->FindStyle(&first);
            const std::u16string& units = text.Str();
            t->InsertValidChars(units.data(), static_cast<int>(units.size()), style);
            // The old selection may lie beyond the text if the replacement is shorter, so both
            // edges are clamped to the new length.
            t->SetSelection(std::min(saveStart, Length(t)), std::min(saveEnd, Length(t)));
            // The end is measured anew because the length has changed. With "Hello" styled apart
            // from " world", writing "Hi" moves it from 5 to 2. If the following characters have
            // the same style, the run grows to include them, as a fresh textRuns read would show.
            run->end = RunEnd(t, run->start);
        } else {
            t->SaveUndo(false);
            // A separate copy of the style is applied with every attribute bit, so the run takes
            // on the object's whole style. The object given by the script is not linked to this
            // run, and later writes to it do not follow.
            CTextStyle style = attrs->style;
            t->SetSelection(run->start, run->end);
            t->ApplyStyle(&style, static_cast<int>(CPicText::kAllAttributes), true);
            t->SetSelection(saveStart, saveEnd);
        }
    });
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_runClass);
}

}  // namespace

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"characters", kCharacters, kRW, "String"},
    {"textAttrs", kTextAttrs, kRW, "TextAttrs"},
    {nullptr, 0, 0, ""},
};

const ScriptClassSpec& Spec()
{
    static const JSFunctionExtraSpec noMethods[] = {{nullptr, nullptr, 0, "", ""}};
    static const ScriptClassSpec spec{&s_runClass, s_props_extra, noMethods, GetProperty, SetProperty, Alive};
    return spec;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window)
{
    return jsbinding::InitScriptClass(cx, window, nullptr, Spec(), Constructor);
}

}  // namespace JSObjTextRun

// ======================================================= Text's attribute methods

namespace JSObjText {

bool getTextAttr(JSContext* cx, JS::HandleObject self, const JS::CallArgs& args)
{
    CPicText* t = TextOf(self);
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(cx, self);
    if (!t || !doc)
        return false;
    CString name;
    int start = 0, end = 0;
    if (!JSUtility::ReadArgs(cx, args, u"getTextAttr", u"%S%*d%*d", name, JSUtility::opt(start), JSUtility::opt(end)))
        return false;
    // With one number a single character is examined, from start to start + 1, whereas
    // getTextString with one number goes on to the end. The selection stays on the range
    // afterwards.
    switch (args.length()) {
    case 1: t->SetSelection(0, 65535); break;
    case 2: t->SetSelection(start, start + 1); break;
    case 3: t->SetSelection(start, end); break;
    default: break;
    }
    CTextStyle style;
    // The returned bits mark the attributes that have one value over the whole range, and the
    // style holds those values.
    const uint32_t same = t->GetStyle(&style, true);
    int tinyid = -1;
    for (const JSPropertyExtraSpec* row = JSObjTextAttrs::s_props_extra; row->name; ++row)
        if (CString(jsbinding::RowName(row->name)) == name)
            tinyid = row->tinyid;
    const uint32_t mask = tinyid >= 0 ? JSObjTextAttrs::MaskOf(tinyid) : 0;
    args.rval().setUndefined();
    // Mixed values answer undefined. For "bold" the mask is 0x8, so a range that is partly bold
    // lacks that bit and stops here. An unknown name has mask 0 and passes, and the property
    // lookup below then decides the answer.
    if ((same & mask) != mask)
        return true;
    // A temporary unlinked object is made just so the value is read through the TextAttrs getter,
    // which keeps unit conversion and naming in one place.
    JS::RootedObject attrs(cx, JSObjTextAttrs::NewAttrsObject(cx, doc, style, nullptr, nullptr));
    if (!attrs)
        return false;
    const std::u16string& units = name.Str();
    return JS_GetUCProperty(cx, attrs, units.data(), units.size(), args.rval());
}

bool setTextAttr(JSContext* cx, JS::HandleObject self, const JS::CallArgs& args)
{
    CPicText* t = TextOf(self);
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(cx, self);
    if (!t || !doc)
        return false;
    CString name;
    int start = 0, end = 0;
    if (!JSUtility::ReadArgs(cx, args, u"setTextAttr", u"%S%?%*d%*d", name, JSUtility::opt(start), JSUtility::opt(end)))
        return false;
    // Without positions the whole text is meant, and with one position the single character there.
    // Two positions give a range whose end is left out.
    int from = 0, to = Length(t);
    if (args.length() == 3) {
        from = start;
        to = start + 1;
    } else if (args.length() >= 4) {
        from = start;
        to = end;
        if (end == -1) {
            // The end of the style run holding the start.
            if (start < 0 || start >= Records(t)) {
                JSUtility::ReportInvalidArgument(cx, u"setTextAttr", 3);
                return false;
            }
            to = RunEnd(t, start);
        }
    }
    // Positions outside the text are pulled in and reversed ones are put in order: with length 5,
    // start 7 and end 2 become 5 and 2, and then 2 to 5.
    from = std::clamp(from, 0, Length(t));
    to = std::clamp(to, 0, Length(t));
    if (from > to)
        std::swap(from, to);
    // A run object for the range, holding the field; the attributes linked
    // to it make the change.
    JS::RootedObject runObj(cx, JSObjText::NewRunObject(cx, doc, self, from, to));
    if (!runObj)
        return false;
    RunPeer* run = static_cast<RunPeer*>(JSInterp::JSObjectToPeer(runObj, "TextRun"));
    // The style at the range's start is only a starting point, since the write applies just the
    // attribute being set. Characters further on keep their other attributes.
    JS::RootedObject attrs(cx, JSObjTextAttrs::NewAttrsObject(cx, doc, StyleAt(t, from), runObj, run));
    if (!attrs)
        return false;
    const std::u16string& units = name.Str();
    // Assigning through the script property runs the TextAttrs setter, so conversion, the
    // permission warning, the undo step and the restored selection are the same as for a script
    // writing run.textAttrs itself.
    const bool ok = JS_SetUCProperty(cx, attrs, units.data(), units.size(), args.get(1));
    args.rval().setUndefined();
    return ok;
}

}  // namespace JSObjText

// ======================================================= Registration

namespace jstextclasses {

bool InitClasses(JSContext* cx, JS::HandleObject window)
{
    // The second class is set up only if the first succeeded, and either failure fails the whole
    // registration.
    return JSObjTextRun::InitClass(cx, window) && JSObjTextAttrs::InitClass(cx, window);
}

JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* peer)
{
    // Names are compared by content. A null answer for a name other than these two leaves no
    // object made, and the peer is then still the caller's to release.
    if (std::strcmp(className, "TextRun") == 0)
        return jsbinding::NewInstance(cx, window, className, &s_runClass, peer);
    if (std::strcmp(className, "TextAttrs") == 0)
        return jsbinding::NewInstance(cx, window, className, &s_attrsClass, peer);
    return nullptr;
}

bool IsClass(const JSClass* cls)
{
    // Compares addresses and not names, so there must be one instance of each class structure, as
    // the constants at the top of this code provide.
    return cls == &s_runClass || cls == &s_attrsClass;
}

}  // namespace jstextclasses
