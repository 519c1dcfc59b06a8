/*
 * Implements the records that stand for ActionScript statements in an editable script: storing
 * them, printing them as source text, reading edits back, comparing and validating them. Loading
 * and storing share one Serialize body per record, so the order of its calls is the stored layout,
 * and the schema comes first because later steps depend on it. GetActionText builds a line from
 * the fields through numbered keywords and functions, and often ends by handing it to
 * ExportWarning. UpdateFromFormattedActionText goes the other way, cutting a parameter out of
 * m_formattedText. Validate leaves its findings in the m_state of parameters and in m_errorText,
 * which some closing records read to mark their brace.
 */
#include "ActionsPanel/UIActionRecords.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <typeinfo>

#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/ActionScriptScan.h"
#include "ObjectStore/KsaVersion.h"
#include "Utility/CStringZ.h"
#include "Utility/StringUtilities.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

// These schema tables are handed out by the Schemas overrides below: kVar by UIActionVar, kInvoke
// by UIActionInvoke, and kFour by both UIActionInterface and UIActionNamespaceDefinition. A change
// to kFour therefore affects two kinds of record at once.
constexpr KsaSchemaVersion kVarHistory[] = {{0, 6}, {1, 7}, {2, 7}, {3, 8}};
const UIActionSchemas kVar{kVarHistory, 2, 3};
constexpr KsaSchemaVersion kInvokeHistory[] = {{1, 6}, {2, 7}, {3, 8}};
const UIActionSchemas kInvoke{kInvokeHistory, 2, 3};
constexpr KsaSchemaVersion kFourHistory[] = {{0, 6}, {1, 7}, {2, 8}, {3, 9}};
const UIActionSchemas kFour{kFourHistory, 1, 2};

// The keys passed in carry readable English after their equals sign. The text is loaded into a
// CStringZ and handed back as a plain CString.
CString LoadText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

// The prefix ends in a colon and a space, so the GetSaveAsWarningText methods append their own
// words directly, without a separator.
CString WarningPrefix()
{
    return LoadText("$$$/private/IDS_ACTIONSCRIPT_PREFIX=ActionScript: ");
}

// Fetches the same word that a %K code prints for this id. UIActionSwitch uses it so that its
// warning names the keyword its own line shows.
CString KeywordText(int id)
{
    CString text;
    AsKeywords::GetInstance()->GetKeyword(id, text);
    return text;
}

// The method or print area names of a stored number; none outside the table.
const char16_t* MethodName(int32_t method)
{
    // The null result is what the callers test: for method 0, or a stored number such as 7, they
    // add no further argument to the call. UIActionInvoke has a member of the same name, which
    // hides this function inside that class.
    return method == 1 ? u"GET" : method == 2 ? u"POST" : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Block ends

CString UIActionBlockEnd::GetActionText(unsigned) const
{
    // An implied brace of 1 means the block was opened without a brace of its own, so the closing
    // record prints as an empty text. With another value the brace appears.
    return m_impliedBrace == 1 ? CString() : CString(u"}");
}

// Prints the brace without looking at m_impliedBrace, unlike UIActionBlockEnd. The openers of
// these event handlers put their brace into the text themselves.
CString UIActionBraceEnd::GetActionText(unsigned) const
{
    return CString(u"}");
}

// The brace is the only visible part of this record, so an error on it is shown by wrapping the
// brace in the %< and %> codes. Without error text the plain brace is returned and the flags play
// no part.
CString UIActionMarkedEnd::GetActionText(unsigned flags) const
{
    return m_errorText.IsEmpty() ? CString(u"}") : FormatStr(flags, u"%<}%>");
}

CString UIActionEndTellTarget::GetActionText(unsigned flags) const
{
    return UIActionBlockEnd::GetActionText(flags);
}

CString UIActionEndWith::GetActionText(unsigned flags) const
{
    return UIActionBlockEnd::GetActionText(flags);
}

CString UIActionEndIfFrameLoaded::GetActionText(unsigned flags) const
{
    return UIActionBlockEnd::GetActionText(flags);
}

CString UIActionEndOnMouseEvent::GetActionText(unsigned flags) const
{
    return UIActionBraceEnd::GetActionText(flags);
}

CString UIActionEndOnSpriteEvent::GetActionText(unsigned flags) const
{
    return UIActionBraceEnd::GetActionText(flags);
}

CString UIActionEndClass::GetActionText(unsigned flags) const
{
    return UIActionMarkedEnd::GetActionText(flags);
}

CString UIActionEndInterface::GetActionText(unsigned flags) const
{
    return UIActionMarkedEnd::GetActionText(flags);
}

CString UIActionEndPackageDefinition::GetActionText(unsigned flags) const
{
    return UIActionMarkedEnd::GetActionText(flags);
}

void UIActionEndPackageDefinition::Serialize(CArchive& ar)
{
    // Lists of version 0 hold this record, so it writes its schema at every
    // version (and its block from the tail schema on).
    SerializeTail(ar, SerializeSchema(ar));
}

// ---------------------------------------------------------------------------
// Loading and printing

void UIActionLoadMovie::SetTargetType(int type)
{
    // Type 0 forces the expression mark on the location. The mark is only set here, not cleared:
    // going from type 0 to type 1 leaves it at 1 until someone changes it. The copy constructor
    // applies the same rule, because Serialize fills m_targetType directly and does not come
    // through here.
    m_targetType = type;
    if (type == 0)
        m_location.m_isExpression = 1;
}

void UIActionLoadMovie::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    // Holds a place in the stored layout. Storing writes 0 and loading reads the number into this
    // local, where it is dropped; without the step the fields after it would be read from the
    // wrong position.
    int32_t reserved = 0;
    SerializeValue(ar, reserved);
    SerializeCString(ar, schema, m_url.m_value);
    SerializeValue(ar, m_url.m_isExpression);
    SerializeValue(ar, m_method);
    SerializeCString(ar, schema, m_location.m_value);
    SerializeValue(ar, m_location.m_isExpression);
    SerializeValue(ar, m_targetType);
    SerializeTail(ar, schema);
}

CString UIActionLoadMovie::GetActionText(unsigned flags) const
{
    // The target type selects both the function number and the way the location is printed. A type
    // other than 0 uses function 26 and formats the whole parameter with %P; type 0 uses function
    // 27 and inserts the bare value with %s. The closing bracket is left off because the method
    // argument may still follow.
    CString text = m_targetType != 0 ? FormatStr(flags, u"%F%(%P, %P", 26, &m_url, &m_location)
                                     : FormatStr(flags, u"%F%(%P, %s", 27, &m_url, m_location.m_value.GetString());
    // Method 2 adds a comma and "POST" in quotes, while method 0 adds nothing and the call keeps
    // two arguments.
    if (const char16_t* method = MethodName(m_method))
        AppendFormatStr(text, flags, u", \"%s\"", method);
    AppendFormatStr(text, flags, u");");
    // The warning is conditional for this record. A call with a literal URL, method 0 and target
    // type 0 is returned without one, whereas a single one of the listed conditions is enough to
    // add it.
    if (m_method != 0 || m_url.m_isExpression == 1 || m_targetType == 1)
        ExportWarning(text, flags, 4);
    return text;
}

void UIActionLoadVariables::Serialize(CArchive& ar)
{
    // The layout follows UIActionLoadMovie from the URL on, but has no reserved integer in front.
    // The two bodies cannot be merged without shifting the stored fields.
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_url.m_value);
    SerializeValue(ar, m_url.m_isExpression);
    SerializeValue(ar, m_method);
    SerializeCString(ar, schema, m_location.m_value);
    SerializeValue(ar, m_location.m_isExpression);
    SerializeValue(ar, m_targetType);
    SerializeTail(ar, schema);
}

CString UIActionLoadVariables::GetActionText(unsigned flags) const
{
    // Both forms pass the location as a parameter; only the code differs, %P with function 28 and
    // %Q with function 29. The warning is added for both, in keeping with Validate, which rejects
    // this statement whatever its fields hold.
    CString text = m_targetType != 0 ? FormatStr(flags, u"%F%(%P, %P", 28, &m_url, &m_location)
                                     : FormatStr(flags, u"%F%(%P, %Q", 29, &m_url, &m_location);
    if (const char16_t* method = MethodName(m_method))
        AppendFormatStr(text, flags, u", \"%s\"", method);
    text += CString(u");");
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionUnloadMovie::SetTargetType(int type)
{
    // Follows the same rule as UIActionLoadMovie: type 0 makes the location an expression, and
    // leaving type 0 does not take the mark away.
    m_targetType = type;
    if (type == 0)
        m_location.m_isExpression = 1;
}

void UIActionUnloadMovie::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_location.m_value);
    SerializeValue(ar, m_location.m_isExpression);
    SerializeValue(ar, m_targetType);
    SerializeTail(ar, schema);
}

CString UIActionUnloadMovie::GetActionText(unsigned flags) const
{
    // Type 0 prints the bare value and returns early, so it carries no warning. This is also the
    // only type that Validate accepts.
    if (m_targetType == 0)
        return FormatStr(flags, u"%F%(%s);", 31, m_location.m_value.GetString());
    CString text = FormatStr(flags, u"%F%(%P);", 30, &m_location);
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionPrint::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    int32_t reserved = 0;
    SerializeValue(ar, reserved);
    SerializeCString(ar, schema, m_location.m_value);
    SerializeValue(ar, m_location.m_isExpression);
    SerializeValue(ar, m_targetType);
    SerializeValue(ar, m_boundingBox);
    SerializeValue(ar, m_asBitmap);
    SerializeTail(ar, schema);
}

CString UIActionPrint::GetActionText(unsigned flags) const
{
    // Two independent choices pick the function number: the target type chooses the pair 32 and 33
    // or the pair 34 and 35, and m_asBitmap takes the second of the pair. Target type 0 with
    // m_asBitmap set thus gives 35, and type 1 without it gives 32.
    CString text = m_targetType != 0 ? FormatStr(flags, u"%F%(%P", m_asBitmap ? 33 : 32, &m_location)
                                     : FormatStr(flags, u"%F%(%Q", m_asBitmap ? 35 : 34, &m_location);
    // A stored area outside the table has no name: its quotes stay empty.
    const char16_t* area = m_boundingBox == 0 ? u"bmovie" : m_boundingBox == 1 ? u"bframe"
                                                        : m_boundingBox == 2 ? u"bmax"
                                                                             : u"";
    AppendFormatStr(text, flags, u", \"%s\");", area);
    ExportWarning(text, flags, 4);
    return text;
}

// ---------------------------------------------------------------------------
// Target and event blocks

void UIActionTellTarget::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_target.m_value);
    SerializeValue(ar, m_target.m_isExpression);
    SerializeTail(ar, schema);
}

CString UIActionTellTarget::GetActionText(unsigned flags) const
{
    // The %{ code ends the line, so the opening brace is left to the formatter. The block is
    // closed by UIActionEndTellTarget, which may print nothing when its brace is implied.
    CString text = FormatStr(flags, u"%K (%P)%{", 549, &m_target);
    ExportWarning(text, flags, 3);
    return text;
}

void UIActionWith::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_object.m_value);
    // The stored mark is dropped on reading: the object is an expression.
    int32_t mark = m_object.m_isExpression;
    SerializeValue(ar, mark);
    SerializeTail(ar, schema);
}

CString UIActionWith::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (%Q)%{", 555, &m_object);
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionIfFrameLoaded::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_scene.m_value);
    SerializeCString(ar, schema, m_frame.m_value);
    SerializeValue(ar, m_frameType);
    SerializeTail(ar, schema);
    // The expression mark is not stored for this record but derived from the frame type once the
    // fields are in: type 2 gives 1, types 0 and 1 give 0. Validate relies on it when it checks a
    // frame of type 2.
    if (ar.IsLoading())
        m_frame.m_isExpression = m_frameType == 2 ? 1 : 0;
}

CString UIActionIfFrameLoaded::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (", 551);
    // The scene is optional. With scene Intro the bracket opens with "Intro" in quotes and a comma
    // before the frame; with an empty scene the frame is the first and only argument.
    if (!m_scene.m_value.IsEmpty())
        AppendFormatStr(text, flags, u"\"%s\", ", m_scene.m_value.GetString());
    // Only type 0 prints the frame with %Q; types 1 and 2 both use %P, although Validate treats
    // those two differently.
    AppendFormatStr(text, flags, m_frameType != 0 ? u"%P" : u"%Q", &m_frame);
    text += CString(u")");
    AppendFormatStr(text, flags, u"%{");
    return text;
}

void UIActionOnMouseEvent::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_events);
    SerializeValue(ar, m_keyCode);
    // The event text joined the layout at schema 1. Loading a record of schema 0 skips it and
    // leaves m_eventText as it was; reading it unconditionally would consume bytes that belong to
    // the tail.
    if (schema >= 1)
        SerializeCString(ar, schema, m_eventText);
    SerializeTail(ar, schema);
}

CString UIActionOnMouseEvent::GetActionText(unsigned flags) const
{
    // Maps event bits 0 to 6 to function numbers. The table is needed because bits 3 and 4 are
    // crossed, 22 before 21, so the number cannot be computed as 18 plus the bit. Events 0x18
    // print function 22, then function 21.
    static const int kEventFunctions[] = {18, 19, 20, 22, 21, 23, 24};
    CString text = FormatStr(flags, u"%K (", 550);
    // Bit 0x100 says that the list is kept as text. That text is printed as it stands and the
    // lower bits are not turned into names.
    if (m_events & 0x100) {
        text += m_eventText;
    } else {
        bool first = true;
        // Walks the bits from low to high, so the printed order depends on the bit numbers and not
        // on the order in which the events were once written.
        for (int bit = 0; bit < 8; ++bit) {
            if (!(m_events & (1u << bit)))
                continue;
            if (!first)
                text += CString(u", ");
            first = false;
            // Bit 7 is not a named event but a key press, and needs m_keyCode to complete it. It
            // comes last in the list because its bit is the highest one visited.
            if (bit < 7) {
                AppendFormatStr(text, flags, u"%F", kEventFunctions[bit]);
            } else {
                // The key name is placed between double quotes in the source, so it goes through
                // EscapeString first; a key whose name is itself a quote would otherwise end the
                // string early.
                const CString key = AsKeyboard::GetInstance()->GetKeyString(static_cast<int>(m_keyCode));
                AppendFormatStr(text, flags, u"keyPress \"%s\"",
                                SketchUtilities::EscapeString(key, true).GetString());
            }
        }
    }
    text += CString(u") {");
    // A key press raises the number handed to ExportWarning: events 0x81 give 4, events 0x01 give
    // 2. The test looks at bit 0x80 alone, even when the list came from m_eventText.
    ExportWarning(text, flags, (m_events & 0x80) ? 4 : 2);
    return text;
}

void UIActionOnSpriteEvent::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_events);
    SerializeTail(ar, schema);
    // A schema above the newest has no block to hold: refuse it here.
    if (ar.IsLoading())
        CheckSchema(schema);
}

CString UIActionOnSpriteEvent::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (", 548);
    bool first = true;
    // The nine event bits map straight to functions 36 to 44, so no table is needed here. Events
    // 0x05 print function 36, a comma, and function 38. Bits above the ninth are not printed.
    for (int bit = 0; bit < 9; ++bit) {
        if (!(m_events & (1u << bit)))
            continue;
        if (!first)
            text += CString(u", ");
        first = false;
        AppendFormatStr(text, flags, u"%F", 36 + bit);
    }
    text += CString(u") {");
    ExportWarning(text, flags, 5);
    return text;
}

// ---------------------------------------------------------------------------
// Declarations and clip calls

const UIActionSchemas& UIActionVar::Schemas() const
{
    return kVar;
}

void UIActionVar::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_variables.m_value);
    // Modifiers exist from schema 1 on. For a record of schema 0 nothing is read and m_modifiers
    // keeps the value it had before loading.
    if (schema != 0)
        SerializeValue(ar, m_modifiers);
    SerializeTail(ar, schema);
}

CString UIActionVar::GetActionText(unsigned flags) const
{
    CString text;
    // The words are added in a set order: custom attribute, modifier 0x04, modifier 0x80, then one
    // of 0x01 and 0x02, and finally the declaring keyword. UpdateFromFormattedActionText does not
    // depend on this order, since it looks for the keyword that ends last.
    if (!m_customAttr.IsEmpty())
        AppendFormatStr(text, flags, u"%s ", m_customAttr.GetString());
    if (m_modifiers & 0x04)
        AppendFormatStr(text, flags, u"%K ", 576);
    if (m_modifiers & 0x80)
        AppendFormatStr(text, flags, u"%K ", 588);
    // Modifiers 0x01 and 0x02 exclude each other in the printed line, and 0x01 wins if both are
    // set. Modifiers 0x07 thus print keywords 576 and 574, without 575.
    if (m_modifiers & 0x01)
        AppendFormatStr(text, flags, u"%K ", 574);
    else if (m_modifiers & 0x02)
        AppendFormatStr(text, flags, u"%K ", 575);
    // One declaring keyword is wanted. The const flag brings 586; otherwise 545 is added unless
    // the text built so far already contains the word const, as it does when m_customAttr supplies
    // it. The variables are appended later and so have no influence on this search.
    if (m_isConst)
        AppendFormatStr(text, flags, u"%K ", 586);
    else if (text.Find(u"const") < 0)
        AppendFormatStr(text, flags, u"%K ", 545);
    AppendFormatStr(text, flags, u"%Q;", &m_variables);
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionVar::GetSaveAsWarningText(CString& text) const
{
    // The same text is given for every declaration; whether this one really uses a type is not
    // looked at.
    text = WarningPrefix() + CString(u"Colon syntax for strong typing (AS2.0)");
}

void UIActionCloneSprite::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    // As in UIActionLoadMovie, a reserved integer comes first and must be read past to reach the
    // target.
    int32_t reserved = 0;
    SerializeValue(ar, reserved);
    SerializeCString(ar, schema, m_target.m_value);
    SerializeValue(ar, m_target.m_isExpression);
    SerializeCString(ar, schema, m_newName.m_value);
    SerializeValue(ar, m_newName.m_isExpression);
    // Only the value of the depth is stored. The target and the new name are each followed by
    // their expression mark, but the depth has none in the layout.
    SerializeCString(ar, schema, m_depth.m_value);
    SerializeTail(ar, schema);
}

CString UIActionCloneSprite::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%F%(%P, %P, %P);", 14, &m_target, &m_newName, &m_depth);
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionRemoveSprite::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_target.m_value);
    SerializeValue(ar, m_target.m_isExpression);
    SerializeTail(ar, schema);
}

CString UIActionRemoveSprite::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%F%(%P);", 15, &m_target);
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionDelete::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_target.m_value);
    SerializeValue(ar, m_target.m_isExpression);
    // The stored mark has to be read to reach the tail, but it does not count: what delete acts on
    // is made an expression after loading, whatever was stored.
    if (ar.IsLoading())
        m_target.m_isExpression = 1;
    SerializeTail(ar, schema);
}

CString UIActionDelete::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K %Q;", 544, &m_target);
    ExportWarning(text, flags, 5);
    return text;
}

CString UIActionStrict::GetActionText(unsigned flags) const
{
    CString text(u"#strict");
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionInclude::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_path.m_value);
    SerializeTail(ar, schema);
}

CString UIActionInclude::GetActionText(unsigned flags) const
{
    // A path that holds an apostrophe is printed without added quotes, as SetAttribute strips only
    // double quotes and lets single ones stay in the value. The path 'a.as' with its own quotes
    // prints as #include 'a.as', while a.as prints as #include "a.as".
    const bool apostrophe = m_path.m_value.Find(u'\'') >= 0;
    // The hash is taken from m_hashForm, which IsEqual leaves out of the comparison, so two
    // records that differ only in this form count as equal.
    const char16_t* format = m_hashForm ? (apostrophe ? u"#include %s" : u"#include \"%s\"")
                                        : (apostrophe ? u"include %s" : u"include \"%s\"");
    return FormatStr(flags, format, m_path.m_value.GetString());
}

// ---------------------------------------------------------------------------
// Switch and clip initialisation

void UIActionSwitch::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_condition.m_value);
    SerializeTail(ar, schema);
}

CString UIActionSwitch::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (%P)%{", 554, &m_condition);
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionSwitch::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + KeywordText(554);
}

CString UIActionEndSwitch::GetActionText(unsigned) const
{
    return CString(u"}");
}

void UIActionCase::SetCondition(const CString& text)
{
    // Works on a copy because the caller's string is constant. Trimming keeps the spacing of an
    // edited line out of the value, so that "case  1 :" and "case 1:" both store 1 and compare as
    // equal.
    CString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    m_condition.SetValue(trimmed);
}

void UIActionCase::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_condition.m_value);
    // The flag is a bool in memory but a 32-bit integer in the archive, so it passes through a
    // local. When storing, the assignment below puts the same value back; when loading, any number
    // other than 0 becomes true.
    int32_t isDefault = m_bIsDefaultCase ? 1 : 0;
    SerializeValue(ar, isDefault);
    m_bIsDefaultCase = isDefault != 0;
    SerializeTail(ar, schema);
}

CString UIActionCase::GetActionText(unsigned flags) const
{
    // The default case ignores m_condition when printing, even if a value is present. IsEqual
    // still compares the condition.
    CString text = m_bIsDefaultCase ? FormatStr(flags, u"%K :", 565) : FormatStr(flags, u"%K %P :", 566, &m_condition);
    ExportWarning(text, flags, 4);
    return text;
}

void UIActionInitClip::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_order.m_value);
    SerializeTail(ar, schema);
}

CString UIActionInitClip::GetActionText(unsigned flags) const
{
    CString text(u"#initclip");
    // An empty order is allowed and prints the bare #initclip directive; an order of 3 prints
    // #initclip 3.
    if (!m_order.m_value.IsEmpty())
        AppendFormatStr(text, flags, u" %Q", &m_order);
    ExportWarning(text, flags, 6);
    return text;
}

void UIActionInitClip::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + CString(u"#initclip");
}

CString UIActionEndClip::GetActionText(unsigned flags) const
{
    CString text(u"#endinitclip");
    ExportWarning(text, flags, 6);
    return text;
}

void UIActionEndClip::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + CString(u"#endinitclip");
}

// ---------------------------------------------------------------------------
// Method calls and definitions

const UIActionSchemas& UIActionInvoke::Schemas() const
{
    return kInvoke;
}

void UIActionInvoke::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    // The method string is wide at every schema.
    SerializeValue(ar, m_methodString);
    SerializeCString(ar, schema, m_object.m_value);
    SerializeCString(ar, schema, m_arguments.m_value);
    // Storing writes both extra values whatever the schema, while loading reads them only from
    // schema 1 on. For schema 0 they are set to 0, so a record that is loaded over does not keep
    // values from before.
    if (ar.IsStoring() || schema >= 1) {
        SerializeValue(ar, m_extraValue1);
        SerializeValue(ar, m_extraValue2);
    } else {
        m_extraValue1 = m_extraValue2 = 0;
    }
    SerializeTail(ar, schema);
}

bool UIActionInvoke::IsObjectForm() const
{
    // The first character of the method string decides whether the call is made on an object: a
    // dot or an at sign says yes, while trace(msg) is a plain function. The emptiness test must
    // come first, as it guards the index.
    return !m_methodString.IsEmpty() && (m_methodString[0] == u'.' || m_methodString[0] == u'@');
}

CString UIActionInvoke::MethodName() const
{
    // Cuts the bare name out of the method string. For "@obj.play()" the dot is at 4, the name
    // starts at 5 and the bracket is at 9, which gives play. ".stop()" gives stop and "trace(msg)"
    // gives trace.
    const std::u16string& s = m_methodString.Str();
    size_t start = 0;
    if (!s.empty() && s[0] == u'@') {
        const size_t dot = s.find(u'.');
        // An at sign without a dot after it leaves no name: start moves to the end of the string,
        // the later searches find nothing and the result is empty.
        start = dot == std::u16string::npos ? s.size() : dot;
    }
    if (start < s.size() && s[start] == u'.')
        ++start;
    const size_t paren = s.find(u'(', start);
    return CString(s.substr(start, paren == std::u16string::npos ? std::u16string::npos : paren - start));
}

bool UIActionInvoke::TakesArguments() const
{
    // Only the character right after the first bracket is examined. "play()" takes no arguments
    // and "play(x)" does; a string without a bracket takes none, and one that ends in the open
    // bracket counts as taking some.
    const int paren = m_methodString.Find(u'(');
    return paren >= 0 && !(paren + 1 < m_methodString.GetLength() && m_methodString[paren + 1] == u')');
}

CString UIActionInvoke::GetActionText(unsigned flags) const
{
    const CString name = MethodName();
    // The object is printed only in the object form. A plain function leaves out m_object even
    // when it holds a value, and IsEqual skips it in the same case.
    CString text = IsObjectForm() ? FormatStr(flags, u"%P.%s", &m_object, name.GetString())
                                  : FormatStr(flags, u"%s", name.GetString());
    // When the method string shows an empty pair of brackets, the arguments field is not printed,
    // so a value left in it does not reach the source text.
    if (TakesArguments())
        AppendFormatStr(text, flags, u"%(%E);", &m_arguments);
    else
        AppendFormatStr(text, flags, u"%();");
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionInvoke::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + MethodName();
}

void UIActionMethod::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_object.m_value);
    SerializeCString(ar, schema, m_methodName.m_value);
    SerializeCString(ar, schema, m_parameters.m_value);
    SerializeTail(ar, schema);
}

CString UIActionMethod::GetActionText(unsigned flags) const
{
    // The definition is printed as an assignment. Object a, method b and parameters c give a.b =
    // followed by keyword 547 and (c), then the return type if there is one, and the opening
    // brace.
    CString text = FormatStr(flags, u"%P.%Q = %K%(%E)", &m_object, &m_methodName, 547, &m_parameters);
    if (!m_returnType.IsEmpty())
        AppendFormatStr(text, flags, u":%s ", m_returnType.GetString());
    text += CString(u" {");
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionMethod::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + LoadText("$$$/IDS_ACTION_METHOD=Method Definition");
}

CString UIActionEndMethod::GetActionText(unsigned flags) const
{
    // The semicolon after the brace ends the assignment that UIActionMethod opened, which is why
    // this end differs from the plain brace of the other blocks.
    return FormatStr(flags, u"};");
}

void UIActionCallFunctionNoXML::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_object.m_value);
    SerializeCString(ar, schema, m_function.m_value);
    SerializeCString(ar, schema, m_arguments.m_value);
    // The object's field id is not stored but follows from its value: 132 when the object is
    // empty, 131 otherwise. It can only be chosen after the value has been read.
    // UIActionCallXMLFunction::SetObject uses the same pair.
    if (ar.IsLoading())
        m_object.m_fieldId = m_object.m_value.IsEmpty() ? 132 : 131;
    SerializeTail(ar, schema);
}

CString UIActionCallFunctionNoXML::GetActionText(unsigned flags) const
{
    CString text;
    // Without an object the dot is left out too, so function f with arguments x prints as f(x);
    // and not as .f(x);.
    if (!m_object.m_value.IsEmpty())
        AppendFormatStr(text, flags, u"%P.", &m_object);
    AppendFormatStr(text, flags, u"%Q%(%E);", &m_function, &m_arguments);
    ExportWarning(text, flags, 5);
    return text;
}

void UIActionCallFunctionNoXML::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + LoadText("$$$/IDS_CALL_FUNCTION_ACTION=Call Function Action");
}

CString UIActionCallXMLFunction::GetActionText(unsigned flags) const
{
    // Edits a copy, since this method is const and the leading dot must stay in the stored
    // function name: Validate and the search in UpdateFromFormattedActionText both work with the
    // name as stored.
    UIActionParam name = m_function;
    const bool dotted = !name.m_value.IsEmpty() && name.m_value[0] == u'.';
    CString text;
    // A leading dot in the function name asks for an object, so the object position is printed
    // even when it is empty. Object mc with function .play prints mc.play, and the dot is then
    // removed from the name so that it does not appear twice.
    if (dotted || !m_object.m_value.IsEmpty())
        AppendFormatStr(text, flags, u"%P.", &m_object);
    if (dotted)
        name.m_value = name.m_value.Mid(1);
    AppendFormatStr(text, flags, u"%Q%(%E);", &name, &m_arguments);
    // Reduces a double dot that directly follows a closing angle bracket to a single one. The
    // replacement runs over the whole line, so it must come before the warning is added but also
    // touches the arguments.
    text.Replace(u">..", u">.");
    ExportWarning(text, flags, 5);
    return text;
}

// ---------------------------------------------------------------------------
// Classes, interfaces, packages, namespaces and imports

void UIActionClass::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    // These strings go through SerializeValue without the schema, as the method string of
    // UIActionInvoke does. Changing one of them to SerializeCString would make its stored form
    // depend on the schema.
    SerializeValue(ar, m_name);
    SerializeValue(ar, m_extends);
    SerializeValue(ar, m_implements);
    SerializeValue(ar, m_dynamic);
    // The intrinsic flag was added to the layout at schema 1; a record of schema 0 goes straight
    // from the dynamic flag to the tail and leaves m_intrinsic alone.
    if (schema >= 1)
        SerializeValue(ar, m_intrinsic);
    if (ar.IsLoading())
        CheckSchema(schema);
    SerializeTail(ar, schema);
}

CString UIActionClass::GetActionText(unsigned flags) const
{
    // The header line, built like the interface's: without it a converted
    // class would lose its name, base class and interfaces.
    CString text;
    if (!m_customAttr.IsEmpty())
        AppendFormatStr(text, flags, u"%s ", m_customAttr.GetString());
    if (m_dynamic)
        text += CString(u"dynamic ");
    if (m_intrinsic)
        text += CString(u"intrinsic ");
    AppendFormatStr(text, flags, u"class %s", m_name.GetString());
    if (!m_extends.IsEmpty())
        AppendFormatStr(text, flags, u" %K %s", 573, m_extends.GetString());
    if (!m_implements.IsEmpty())
        AppendFormatStr(text, flags, u" implements %s", m_implements.GetString());
    text += CString(u" {");
    return text;
}

const UIActionSchemas& UIActionInterface::Schemas() const
{
    return kFour;
}

void UIActionInterface::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_name);
    SerializeValue(ar, m_extends);
    if (ar.IsLoading())
        CheckSchema(schema);
    SerializeTail(ar, schema);
    // From schema 3 on the custom attribute follows the tail instead of standing with the other
    // strings. Moving it up beside them would misread records already stored in this layout.
    if (schema >= 3)
        SerializeValue(ar, m_customAttr);
}

CString UIActionInterface::GetActionText(unsigned flags) const
{
    CString text;
    if (!m_customAttr.IsEmpty())
        AppendFormatStr(text, flags, u"%s ", m_customAttr.GetString());
    AppendFormatStr(text, flags, u"%K %s", 577, m_name.GetString());
    if (!m_extends.IsEmpty())
        AppendFormatStr(text, flags, u" %K %s", 573, m_extends.GetString());
    text += CString(u" {");
    return text;
}

void UIActionPackageDefinition::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    if (ar.IsLoading())
        CheckSchema(schema);
    // At schema 0 or 1 only the schema itself is exchanged and the members keep their values. From
    // schema 2 on, the two block integers are handled here instead of through SerializeTail, so
    // the name must stay in front of them.
    if (schema >= 2) {
        // The block's two integers only.
        SerializeCString(ar, schema, m_name);
        SerializeValue(ar, m_reserved);
        SerializeValue(ar, m_impliedBrace);
    }
}

CString UIActionPackageDefinition::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K %s", 585, m_name.GetString());
    // The brace follows the name directly, so package a.b prints its keyword and then a.b{. Class
    // and interface headers put a space before theirs.
    text += CString(u"{");
    return text;
}

const UIActionSchemas& UIActionNamespaceDefinition::Schemas() const
{
    return kFour;
}

void UIActionNamespaceDefinition::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    if (ar.IsLoading())
        CheckSchema(schema);
    // The first part matches the layout of UIActionPackageDefinition, and schema 3 adds the value
    // and the attributes behind the implied brace. The two conditions are cumulative: schema 3
    // passes through both blocks, schema 2 only through the first.
    if (schema >= 2) {
        SerializeCString(ar, schema, m_name);
        SerializeValue(ar, m_reserved);
        SerializeValue(ar, m_impliedBrace);
    }
    if (schema >= 3) {
        SerializeValue(ar, m_value);
        SerializeValue(ar, m_attributes);
    }
}

CString UIActionNamespaceDefinition::GetActionText(unsigned flags) const
{
    CString text;
    // The attributes bring their own separating space only when there are some, so a bare
    // namespace line starts with its keyword.
    if (!m_attributes.IsEmpty())
        text = m_attributes + CString(u" ");
    AppendFormatStr(text, flags, u"%K %s", 587, m_name.GetString());
    if (!m_value.IsEmpty())
        AppendFormatStr(text, flags, u"%s %s", u"=", m_value.GetString());
    return text;
}

CString UIActionConfigNamespaceDefinition::GetActionText(unsigned flags) const
{
    CString text;
    if (!m_attributes.IsEmpty())
        text = m_attributes + CString(u" ");
    // Both branches end in a semicolon, which the plain namespace line above does not have. The
    // value is optional, so the semicolon has to move behind it when it is present.
    if (m_value.IsEmpty()) {
        AppendFormatStr(text, flags, u"config %K %s;", 587, m_name.GetString());
    } else {
        AppendFormatStr(text, flags, u"config %K %s", 587, m_name.GetString());
        AppendFormatStr(text, flags, u"%s %s;", u"=", m_value.GetString());
    }
    return text;
}

void UIActionImport::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_path.m_value);
    SerializeTail(ar, schema);
}

CString UIActionImport::GetActionText(unsigned flags) const
{
    // The path is inserted with %s as bare text, not formatted as a parameter, so no quotes are
    // added around the imported name.
    return FormatStr(flags, u"%K %s;", 579, m_path.m_value.GetString());
}

void UIActionImport::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + CString(u"import");
}

// ---------------------------------------------------------------------------
// Exception handling

void UIActionException::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + LoadText("$$$/IDS_EXCEPTION_HANDLING=Exception Handling");
}

void UIActionTry::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    // The schema is checked before the tail is read, so that an unsupported one is dealt with
    // before the block data is interpreted by its rules.
    if (ar.IsLoading())
        CheckSchema(schema);
    SerializeTail(ar, schema);
}

CString UIActionTry::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K%{", 556);
    ExportWarning(text, flags, 7);
    return text;
}

CString UIActionFinally::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K%{", 582);
    ExportWarning(text, flags, 7);
    return text;
}

void UIActionEndTry::Serialize(CArchive& ar)
{
    // There are no fields of its own to exchange, so the whole layout is left to the shared
    // helper.
    SerializeFieldless(ar);
}

CString UIActionEndTry::GetActionText(unsigned flags) const
{
    // Marks the brace the same way UIActionMarkedEnd does. The ends of catch and finally forward
    // to this method, so a change here alters all three.
    return m_errorText.IsEmpty() ? CString(u"}") : FormatStr(flags, u"%<}%>");
}

CString UIActionEndCatch::GetActionText(unsigned flags) const
{
    return UIActionEndTry::GetActionText(flags);
}

CString UIActionEndFinally::GetActionText(unsigned flags) const
{
    return UIActionEndTry::GetActionText(flags);
}

void UIActionCatch::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_variable.m_value);
    if (ar.IsLoading())
        CheckSchema(schema);
    SerializeTail(ar, schema);
}

CString UIActionCatch::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (%P)%{", 557, &m_variable);
    ExportWarning(text, flags, 7);
    return text;
}

void UIActionThrow::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_expr.m_value);
    if (ar.IsLoading())
        CheckSchema(schema);
    SerializeTail(ar, schema);
}

CString UIActionThrow::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K %P;", 558, &m_expr);
    ExportWarning(text, flags, 7);
    return text;
}

void UIActionThrow::GetSaveAsWarningText(CString& text) const
{
    text = WarningPrefix() + LoadText("$$$/IDS_EXCEPTION_HANDLING=Exception Handling");
}

// ---------------------------------------------------------------------------
// Equality and named attributes

namespace {

bool IsTrue(const CString& value)
{
    // Only the word true switches a flag on. Other values, such as 1 or an empty text, count as
    // false, which makes false the result for unknown input.
    return value == CString(u"true");
}

}  // namespace

bool UIActionLoadMovie::IsEqual(const UIAction* other) const
{
    // The comparisons here share one shape: SameClass gives a pointer that tests false when the
    // other record is of another class or missing a match, and testing it first keeps the fields
    // from being read through it. SameKind then adds the comparison that is common to the records.
    const auto* o = SameClass(*this, other);
    return o && m_url == o->m_url && m_location == o->m_location && m_method == o->m_method &&
           m_targetType == o->m_targetType && SameKind(*this, *o);
}

bool UIActionUnloadMovie::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_location == o->m_location && m_targetType == o->m_targetType && SameKind(*this, *o);
}

bool UIActionPrint::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_location == o->m_location && m_targetType == o->m_targetType && m_boundingBox == o->m_boundingBox &&
           m_asBitmap == o->m_asBitmap && SameKind(*this, *o);
}

bool UIActionTellTarget::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_target == o->m_target && SameKind(*this, *o);
}

bool UIActionWith::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_object == o->m_object && SameKind(*this, *o);
}

void UIActionWith::SetAttribute(const CString& name, const CString& value)
{
    // Names that are not known are ignored without an error, here and in the other SetAttribute
    // methods, so a caller cannot tell from the call whether an attribute was taken.
    if (name == CString(u"target"))
        m_object.SetValue(value);
}

bool UIActionOnMouseEvent::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    // All three event fields count, even those that the printed line would not show. Two records
    // with the same events but different key codes are unequal although neither has the key press
    // bit.
    return o && m_events == o->m_events && m_keyCode == o->m_keyCode && m_eventText == o->m_eventText &&
           SameKind(*this, *o);
}

bool UIActionOnSpriteEvent::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_events == o->m_events && SameKind(*this, *o);
}

bool UIActionVar::IsEqual(const UIAction* other) const
{
    // The const flag is not compared.
    const auto* o = SameClass(*this, other);
    return o && m_variables == o->m_variables && m_modifiers == o->m_modifiers && m_customAttr == o->m_customAttr &&
           SameKind(*this, *o);
}

void UIActionVar::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"attributes"))
        m_modifiers = 0;
    else if (name == CString(u"customAttr"))
        m_customAttr = value;
    else if (name == CString(u"variables"))
        m_variables.SetValue(value);
    else if (name == CString(u"kind"))
        m_isConst = value == CString(u"const") ? 1 : 0;
}

bool UIActionCloneSprite::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_target == o->m_target && m_newName == o->m_newName && m_depth == o->m_depth && SameKind(*this, *o);
}

bool UIActionRemoveSprite::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_target == o->m_target && SameKind(*this, *o);
}

bool UIActionDelete::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_target == o->m_target && SameKind(*this, *o);
}

void UIActionDelete::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"target"))
        m_target.SetValue(value);
}

bool UIActionInclude::IsEqual(const UIAction* other) const
{
    // The hash form is not compared.
    const auto* o = SameClass(*this, other);
    return o && m_path == o->m_path && SameKind(*this, *o);
}

void UIActionInclude::SetAttribute(const CString& name, const CString& value)
{
    if (name != CString(u"path"))
        return;
    // Removes double quotes from both ends so that the value holds the bare path; GetActionText
    // adds a pair again when printing. Keeping them here would print them twice. Single quotes are
    // left in the value on purpose of that same printing rule.
    CString path = value;
    path.TrimLeft(u'"');
    path.TrimRight(u'"');
    m_path.SetValue(path);
}

bool UIActionSwitch::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_condition == o->m_condition && SameKind(*this, *o);
}

void UIActionSwitch::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"condition"))
        m_condition.SetValue(value);
}

bool UIActionCase::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_condition == o->m_condition && m_bIsDefaultCase == o->m_bIsDefaultCase && SameKind(*this, *o);
}

void UIActionCase::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"condition"))
        SetCondition(value);
    else if (name == CString(u"bIsDefaultCase"))
        m_bIsDefaultCase = IsTrue(value);
}

bool UIActionInitClip::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_order == o->m_order && SameKind(*this, *o);
}

bool UIActionInvoke::IsEqual(const UIAction* other) const
{
    // Neither the type id nor the implied brace is compared.
    const auto* o = SameClass(*this, other);
    if (!o || m_methodString != o->m_methodString)
        return false;
    // The object and the arguments are compared only where the method string makes them part of
    // the printed call. Two plain trace(msg) calls with equal arguments are equal even if their
    // m_object values differ.
    if (IsObjectForm() && !(m_object == o->m_object))
        return false;
    return !TakesArguments() || m_arguments == o->m_arguments;
}

bool UIActionMethod::IsEqual(const UIAction* other) const
{
    // The return type is not compared.
    const auto* o = SameClass(*this, other);
    return o && m_methodName == o->m_methodName && m_object == o->m_object && m_parameters == o->m_parameters &&
           SameKind(*this, *o);
}

bool UIActionCallFunctionNoXML::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_object == o->m_object && m_function == o->m_function && m_arguments == o->m_arguments &&
           SameKind(*this, *o);
}

bool UIActionCallXMLFunction::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    // The three text pieces are joined before comparing, so only the whole line counts and not
    // where it is divided: "a" with "bc" equals "ab" with "c". A difference in spacing alone makes
    // two calls unequal even when all parameters agree.
    return o && m_object == o->m_object && m_function == o->m_function && m_arguments == o->m_arguments &&
           m_textBefore + m_formattedText + m_textAfter == o->m_textBefore + o->m_formattedText + o->m_textAfter &&
           SameKind(*this, *o);
}

void UIActionCallXMLFunction::SetAttribute(const CString& name, const CString& value)
{
    // The object is routed through SetObject because its field id must change together with its
    // value; the other two need no such step.
    if (name == CString(u"object"))
        SetObject(value);
    else if (name == CString(u"function"))
        m_function.SetValue(value);
    else if (name == CString(u"arguments"))
        m_arguments.SetValue(value);
}

bool UIActionClass::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    // The custom attribute takes part in the comparison here. For an interface it does not, so two
    // interfaces that differ only in that attribute are equal.
    return o && m_name == o->m_name && m_extends == o->m_extends && m_implements == o->m_implements &&
           m_dynamic == o->m_dynamic && m_intrinsic == o->m_intrinsic && m_customAttr == o->m_customAttr &&
           SameKind(*this, *o);
}

void UIActionClass::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"name"))
        m_name = value;
    else if (name == CString(u"extends"))
        m_extends = value;
    else if (name == CString(u"implements"))
        m_implements = value;
    else if (name == CString(u"customAttr"))
        m_customAttr = value;
    else if (name == CString(u"dynamic"))
        m_dynamic = IsTrue(value) ? 1 : 0;
    else if (name == CString(u"intrinsic"))
        m_intrinsic = IsTrue(value) ? 1 : 0;
}

bool UIActionInterface::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_name == o->m_name && m_extends == o->m_extends && SameKind(*this, *o);
}

void UIActionInterface::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"name"))
        m_name = value;
    else if (name == CString(u"extends"))
        m_extends = value;
    else if (name == CString(u"customAttr"))
        m_customAttr = value;
}

bool UIActionPackageDefinition::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_name == o->m_name && SameKind(*this, *o);
}

bool UIActionNamespaceDefinition::IsEqual(const UIAction* other) const
{
    // A configuration namespace equals only a configuration namespace.
    const UIAction* self = this;
    // Compares the run-time classes through a base pointer, after the null test that typeid on the
    // dereferenced pointer needs. SameClass is not used here because the derived configuration
    // record has to be told apart from this one.
    if (!other || typeid(*other) != typeid(*self))
        return false;
    // The cast holds because the test above has shown both objects to be of the same class. Only
    // the name is compared; the value and the attributes are not.
    return m_name == static_cast<const UIActionNamespaceDefinition*>(other)->m_name && SameKind(*this, *other);
}

void UIActionNamespaceDefinition::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"name"))
        m_name = value;
    else if (name == CString(u"attributes"))
        m_attributes = value;
    else if (name == CString(u"value"))
        m_value = value;
}

bool UIActionImport::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_path == o->m_path && SameKind(*this, *o);
}

void UIActionImport::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"path"))
        m_path.SetValue(value);
}

bool UIActionCatch::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_variable == o->m_variable && SameKind(*this, *o);
}

void UIActionCatch::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"variable"))
        m_variable.SetValue(value);
}

bool UIActionThrow::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_expr == o->m_expr && SameKind(*this, *o);
}

void UIActionThrow::SetAttribute(const CString& name, const CString& value)
{
    if (name == CString(u"expr"))
        m_expr.SetValue(value);
}

// ---------------------------------------------------------------------------
// Parameters and copies

UIActionLoadMovie::UIActionLoadMovie()
{
    // Parameters are registered by pointer to member, which names the field of the class and not
    // an address inside this one object.
    AddParam(&UIActionLoadMovie::m_url, 109);
    AddParam(&UIActionLoadMovie::m_location, 111);
}

UIActionLoadMovie::UIActionLoadMovie(const UIActionLoadMovie& other)
    : UIAction(other),
      m_url(other.m_url),
      m_location(other.m_location),
      m_method(other.m_method),
      m_targetType(other.m_targetType)
{
    // Applies the rule of SetTargetType to the copy. The source may have been loaded with type 0
    // and a stored mark of 0, so its mark cannot simply be taken over.
    if (m_targetType == 0)
        m_location.m_isExpression = 1;
}

UIActionUnloadMovie::UIActionUnloadMovie()
{
    AddParam(&UIActionUnloadMovie::m_location, 111);
}

UIActionUnloadMovie::UIActionUnloadMovie(const UIActionUnloadMovie& other)
    : UIAction(other), m_location(other.m_location), m_targetType(other.m_targetType)
{
    // As for UIActionLoadMovie, a copy with type 0 gets the expression mark even if the source
    // lacked it. The copy constructor lists its members by hand, so a new field must be added
    // there or copies start with its default.
    if (m_targetType == 0)
        m_location.m_isExpression = 1;
}

UIActionPrint::UIActionPrint()
{
    AddParam(&UIActionPrint::m_location, 111);
}

UIActionTellTarget::UIActionTellTarget()
{
    AddParam(&UIActionTellTarget::m_target, 111);
}

UIActionWith::UIActionWith()
{
    AddParam(&UIActionWith::m_object, 111);
}

UIActionVar::UIActionVar()
{
    AddParam(&UIActionVar::m_variables, 105);
}

UIActionCloneSprite::UIActionCloneSprite()
{
    AddParam(&UIActionCloneSprite::m_target, 111);
    AddParam(&UIActionCloneSprite::m_newName, 125);
    AddParam(&UIActionCloneSprite::m_depth, 119);
}

UIActionRemoveSprite::UIActionRemoveSprite()
{
    AddParam(&UIActionRemoveSprite::m_target, 111);
}

UIActionDelete::UIActionDelete()
{
    AddParam(&UIActionDelete::m_target, 111);
}

UIActionInclude::UIActionInclude()
{
    AddParam(&UIActionInclude::m_path, 104);
}

UIActionSwitch::UIActionSwitch()
{
    AddParam(&UIActionSwitch::m_condition, 115);
}

UIActionCase::UIActionCase(bool isDefault) : m_bIsDefaultCase(isDefault)
{
    // A default case has no condition to edit, so none is registered. The choice is made once from
    // the constructor argument; a later change of m_bIsDefaultCase by Serialize or SetAttribute
    // does not alter the list.
    if (!isDefault)
        AddParam(&UIActionCase::m_condition, 115);
}

UIActionInitClip::UIActionInitClip()
{
    AddParam(&UIActionInitClip::m_order, 130);
}

UIActionInvoke::UIActionInvoke()
{
    AddParam(&UIActionInvoke::m_object, 101);
    AddParam(&UIActionInvoke::m_arguments, 113);
}

UIActionMethod::UIActionMethod()
{
    AddParam(&UIActionMethod::m_object, 101);
    AddParam(&UIActionMethod::m_methodName, 131);
    AddParam(&UIActionMethod::m_parameters, 113);
}

UIActionCallFunctionNoXML::UIActionCallFunctionNoXML()
{
    AddParam(&UIActionCallFunctionNoXML::m_object, 101);
    AddParam(&UIActionCallFunctionNoXML::m_function, 132);
    AddParam(&UIActionCallFunctionNoXML::m_arguments, 113);
}

UIActionCallFunctionNoXML::UIActionCallFunctionNoXML(const UIActionCallFunctionNoXML& other)
    : UIAction(other), m_object(other.m_object), m_function(other.m_function), m_arguments(other.m_arguments)
{
    // A copy's object names no field until it gets a value again.
    m_object.m_fieldId = 101;
}

void UIActionCallXMLFunction::SetObject(const CString& text)
{
    // The value is set first and the field id second, so that the id chosen here is the one that
    // remains: 132 for an empty object, 131 for one with text.
    m_object.SetValue(text);
    m_object.m_fieldId = text.IsEmpty() ? 132 : 131;
}

UIActionImport::UIActionImport()
{
    AddParam(&UIActionImport::m_path, 135);
}

UIActionCatch::UIActionCatch()
{
    AddParam(&UIActionCatch::m_variable, 129);
}

UIActionThrow::UIActionThrow()
{
    AddParam(&UIActionThrow::m_expr, 108);
}

// ---------------------------------------------------------------------------
// Edited lines

namespace {

int LastIndexOf(const CString& text, char16_t c)
{
    return text.ReverseFind(c);
}

// What an edited line holds after its first `opener` (where it is missing,
// from the opener's length less one) and before its last `closer` (where it
// is missing, before the line's last character). Nothing when that is empty
// or, without `force`, when the line does not need to be read.
std::optional<CString> TextBetween(const CString& text, const char16_t* opener, char16_t closer, bool force)
{
    const int openerLength = static_cast<int>(std::u16string_view(opener).size());
    const int at = text.Find(opener);
    // For "with (obj) {" the bracket is at 5, start is 6 and the last closing bracket is at 9,
    // which yields obj. If "case " is missing, as in "case1:", start is 4, the length of the
    // opener less one, and the result is 1.
    const int start = at < 0 ? openerLength - 1 : at + openerLength;
    // Searching for the last closer keeps nested ones in the value: "switch (f(a)) {" starts at 8,
    // ends at 12 and yields f(a). The first closing bracket would cut it to f(a without its end.
    int end = LastIndexOf(text, closer);
    if (end < 0)
        end = text.GetLength() - 1;
    if (!force && !UIAction::UpdateFromFormattedActionTextRequired(text, start))
        return std::nullopt;
    // An empty line gives an end of -1, which is raised to 0, and the length then comes out as
    // zero or less, so Mid is not called with a negative length.
    const int length = std::max(end, 0) - start;
    if (length <= 0)
        return std::nullopt;
    return text.Mid(start, length);
}

}  // namespace

void UIActionWith::UpdateFromFormattedActionText(bool force)
{
    // When nothing is returned the object keeps its present value, so a line that cannot be read
    // does not wipe the parameter.
    if (const std::optional<CString> object = TextBetween(m_formattedText, u"(", u')', force))
        m_object.SetValue(*object);
}

void UIActionSwitch::UpdateFromFormattedActionText(bool force)
{
    if (const std::optional<CString> condition = TextBetween(m_formattedText, u"(", u')', force))
        m_condition.SetValue(*condition);
}

void UIActionCase::UpdateFromFormattedActionText(bool force)
{
    // The last colon ends the condition, so colons inside it, as in a quoted "a:b", survive.
    // SetCondition trims what is left between the keyword and the colon.
    if (const std::optional<CString> condition = TextBetween(m_formattedText, u"case ", u':', force))
        SetCondition(*condition);
}

void UIActionDelete::UpdateFromFormattedActionText(bool force)
{
    const CString& text = m_formattedText;
    const int keyword = text.Find(u"delete ");
    // Just past the keyword and its space, or 6 when the keyword is missing, the same
    // length-less-one rule that TextBetween follows.
    const int start = keyword < 0 ? 6 : keyword + 7;
    int end = LastIndexOf(text, u';');
    if (end < 0)
        end = std::max(text.GetLength() - 1, 0);
    if (!force && !UpdateFromFormattedActionTextRequired(text, start))
        return;
    // Here end is the index of the last character, not one past it. For "delete a.b;" start is 7
    // and end 10, a length of 4, reduced to 3 for the semicolon. Without the semicolon end is 9,
    // the length is 3 at once, and both give a.b.
    int length = end - start + 1;
    // The bound is tested before the character is read, because an empty line leaves end at 0 with
    // nothing there.
    if (end < text.GetLength() && text[end] == u';')
        --length;
    if (length > 0)
        m_target.SetValue(text.Mid(start, length));
}

namespace {

bool IsWordSeparator(char16_t c)
{
    return std::u16string_view(u",.;:[]{}()| ").find(c) != std::u16string_view::npos;
}

// Where a keyword that stands as a whole word ends in the text; -1 when it
// does not occur as one (only its first occurrence counts).
int EndOfWord(const CString& text, const char16_t* word)
{
    const int at = text.Find(word);
    if (at < 0)
        return -1;
    const int length = static_cast<int>(std::u16string_view(word).size());
    // A match at the very start needs no separator before it and is accepted at once. Elsewhere
    // the neighbours on both sides must be separators or the end of the text, so the var inside
    // "my_var2" does not count.
    if (at == 0)
        return length;
    const int after = at + length;
    if (!IsWordSeparator(text[at - 1]) || (after < text.GetLength() && !IsWordSeparator(text[after])))
        return -1;
    return after;
}

}  // namespace

void UIActionVar::UpdateFromFormattedActionText(bool force)
{
    const CString& text = m_formattedText;
    // The declaration begins after the keyword that ends last, whatever order they stand in. For
    // "static var x;" static ends at 6 and var at 10, so start is 10. Words that are absent return
    // -1 and leave start at 0.
    int start = 0;
    for (const char16_t* word : {u"var", u"const", u"static", u"private", u"public", u"protected"})
        start = std::max(start, EndOfWord(text, word));
    const int n = text.GetLength();
    // Index of the last character that belongs to the declaration, without a final semicolon. In
    // "static var x;" the length is 13, last is 11, and the two characters from 10 on are trimmed
    // to x. An empty line gives -1 and ends at the length test.
    const int last = n > 0 && text[n - 1] == u';' ? n - 2 : n - 1;
    if (!force && !UpdateFromFormattedActionTextRequired(text, start))
        return;
    const int length = last - start + 1;
    if (length <= 0)
        return;
    CString value = text.Mid(start, length);
    value.TrimLeft();
    value.TrimRight();
    m_variables.SetValue(value, true);
}

void UIActionCallXMLFunction::UpdateFromFormattedActionText(bool force)
{
    const CString& text = m_formattedText;
    // Finds the function name first, so that brackets in the object expression are skipped. In
    // "getObj(1).play(x);" the name play is at 10, its bracket at 14, and the arguments are x; the
    // first bracket of the line would belong to the object.
    const int at = text.Find(m_function.m_value);
    if (at < 0)
        return;
    const int open = text.Find(u'(', at + m_function.m_value.GetLength());
    if (open < 0)
        return;
    const int start = open + 1;
    int end = LastIndexOf(text, u')');
    if (end < 0)
        end = text.GetLength() - 1;
    // The last closing bracket ends the arguments, so nested calls stay whole. If there is nothing
    // between the brackets, the method returns and m_arguments is not touched.
    const int length = std::max(end, 0) - start;
    if (length <= 0)
        return;
    if (!force && !UpdateFromFormattedActionTextRequired(text, start))
        return;
    m_arguments.m_value = text.Mid(start, length);
}

// ---------------------------------------------------------------------------
// Validation

namespace {

CString Message(int id)
{
    return CActionScriptMessage::GetErrorMessage(id);
}

// An empty parameter takes the given state; another one is checked as an
// expression (1) or by its own mark (-1).
void CheckParam(UIActionParam& param, int emptyState, int asExpression)
{
    // The outcome goes into param.m_state, not into a return value. The empty state lets a caller
    // choose whether a missing value is an error: 1 is passed for a required object, 0 for
    // arguments that may be left out.
    if (param.m_value.IsEmpty())
        param.m_state = emptyState;
    else
        param.Validate(asExpression < 0 ? param.m_isExpression : asExpression);
}

// A name the statement may carry: an identifier that is no reserved word.
bool IsIdentifier(const CString& text)
{
    // LookupKeyword needs somewhere to put the id, but only its answer matters here: a well-formed
    // name that is also a keyword is refused.
    int id = 0;
    return CActionScriptScan::IsValidIdentifier(text) && !AsKeywords::GetInstance()->LookupKeyword(text, id);
}

}  // namespace

bool UIActionLoadMovie::Validate()
{
    m_errorText.Empty();
    // The URL is checked before the other tests so that its state is current even when the
    // statement is then refused for its target type or method.
    m_url.Validate(m_url.m_isExpression);
    if (m_targetType != 0) {
        m_location.Validate(m_location.m_isExpression);
        m_errorText = Message(1019);
        return false;
    }
    // With target type 0 the location is not examined and counts as good. The result is then true
    // only for method 0 and a URL whose state is 0; a bad URL returns false with m_errorText left
    // empty.
    m_location.m_state = 0;
    if (m_method != 0) {
        m_errorText = Message(1019);
        return false;
    }
    return m_url.m_state == 0;
}

bool UIActionLoadVariables::Validate()
{
    // The statement is refused in every form, so no field is looked at and the message is always
    // the same.
    m_errorText = Message(1019);
    return false;
}

bool UIActionUnloadMovie::Validate()
{
    m_errorText.Empty();
    if (m_targetType != 0) {
        // The location is still checked although the result is already settled, because its state
        // is kept in the parameter.
        m_location.Validate(m_location.m_isExpression);
        m_errorText = Message(1019);
        return false;
    }
    m_location.m_state = 0;
    return true;
}

bool UIActionPrint::Validate()
{
    m_errorText = Message(1019);
    return false;
}

bool UIActionTellTarget::Validate()
{
    m_errorText.Empty();
    // No message is set when the target fails; the result and the state of the parameter carry the
    // finding.
    return m_target.Validate(m_target.m_isExpression);
}

bool UIActionWith::Validate()
{
    m_errorText = Message(1017);
    return false;
}

bool UIActionIfFrameLoaded::Validate()
{
    m_errorText.Empty();
    // Type 0 is refused with 1063 for an empty frame and 1068 for any other. Type 1 is accepted
    // without a check, and type 2 is checked as an expression. For a type outside these the state
    // from before decides the result.
    switch (m_frameType) {
    case 0:
        m_frame.m_state = 1;
        m_errorText = Message(m_frame.m_value.IsEmpty() ? 1063 : 1068);
        break;
    case 1:
        m_frame.m_state = 0;
        break;
    case 2:
        m_frame.Validate(m_frame.m_isExpression);
        break;
    default:
        break;
    }
    return m_frame.m_state == 0;
}

bool UIActionOnMouseEvent::Validate()
{
    // The key press bit is tested first, so events 0x180 report 1019 and not 1059. Events without
    // either bit are accepted.
    if (m_events & 0x80) {
        m_errorText = Message(1019);
        return false;
    }
    if (m_events & 0x100) {
        m_errorText = Message(1059);
        return false;
    }
    return true;
}

bool UIActionOnSpriteEvent::Validate()
{
    m_errorText = Message(1017);
    return false;
}

bool UIActionVar::Validate()
{
    m_errorText = Message(1018);
    m_variables.m_state = 2;
    return false;
}

bool UIActionCloneSprite::Validate()
{
    m_errorText = Message(1019);
    return false;
}

bool UIActionRemoveSprite::Validate()
{
    m_errorText = Message(1019);
    return false;
}

bool UIActionDelete::Validate()
{
    m_errorText = Message(1017);
    return false;
}

bool UIActionSwitch::Validate()
{
    m_errorText = Message(1019);
    return false;
}

bool UIActionCase::Validate()
{
    m_errorText = Message(1019);
    return false;
}

bool UIActionInitClip::Validate()
{
    // The order starts as good and is turned bad by any character that is no digit: 12 keeps state
    // 0, 1a gets state 1, and an empty order stays at 0. The statement itself is refused either
    // way, so the state is the only result that varies.
    m_order.m_state = 0;
    for (char16_t c : m_order.m_value.Str())
        if (c < u'0' || c > u'9')
            m_order.m_state = 1;
    m_errorText = Message(1059);
    return false;
}

bool UIActionEndClip::Validate()
{
    m_errorText = Message(1059);
    return false;
}

bool UIActionInvoke::Validate()
{
    m_errorText.Empty();
    // The call is always refused with 1017, but its parameters are checked first to leave a state
    // for each one that is in use. The conditions match those of GetActionText, so a field that is
    // not printed is not checked.
    if (IsObjectForm())
        CheckParam(m_object, 1, 1);
    if (TakesArguments())
        CheckParam(m_arguments, 0, -1);
    m_errorText = Message(1017);
    return false;
}

bool UIActionMethod::Validate()
{
    m_errorText.Empty();
    CheckParam(m_object, 1, 1);
    // The test for an empty name comes before the identifier test, so a missing method name gets
    // state 1 as a reserved word would. The parameters may be empty.
    m_methodName.m_state = !m_methodName.m_value.IsEmpty() && IsIdentifier(m_methodName.m_value) ? 0 : 1;
    CheckParam(m_parameters, 0, -1);
    m_errorText = Message(1017);
    return false;
}

bool UIActionCallFunctionNoXML::Validate()
{
    m_errorText.Empty();
    // Unlike in UIActionMethod, an empty object gets state 0 here, since a function may be called
    // without one.
    CheckParam(m_object, 0, 1);
    m_function.m_state = !m_function.m_value.IsEmpty() && IsIdentifier(m_function.m_value) ? 0 : 1;
    CheckParam(m_arguments, 0, -1);
    m_errorText = Message(1017);
    return false;
}

bool UIActionCallXMLFunction::Validate()
{
    m_errorText.Empty();
    const CString& function = m_function.m_value;
    const bool dotted = !function.IsEmpty() && function[0] == u'.';
    // An empty object is fine unless the function starts with a dot: function .play without an
    // object gives state 1 and message 1062. An object that is present must pass as an expression,
    // or 1061 is reported.
    if (m_object.m_value.IsEmpty()) {
        m_object.m_state = dotted ? 1 : 0;
        if (dotted)
            m_errorText = Message(1062);
    } else if (!m_object.Validate(1)) {
        m_errorText = Message(1061);
    }
    if (function.IsEmpty()) {
        m_function.m_state = 1;
        // A message about the function is set only if the object is good, so an object error found
        // above is not overwritten. The function's own state is set in either case.
        if (m_object.m_state == 0)
            m_errorText = Message(1070);
    } else if (IsIdentifier(dotted ? function.Mid(1) : function)) {
        m_function.m_state = 0;
    } else {
        m_function.m_state = 1;
        if (m_object.m_state == 0)
            m_errorText = Message(1071);
    }
    CheckParam(m_arguments, 0, -1);
    // All three states must be 0. Bad arguments make the result false without a message of their
    // own being set here.
    return m_object.m_state == 0 && m_function.m_state == 0 && m_arguments.m_state == 0;
}

namespace {

bool IsDottedName(const CString& text)
{
    return CActionScriptScan::IsNameList(text, u".");
}

// Checks a name that must not be empty and must be a dotted name.
bool CheckName(CString& errorText, const CString& name, int emptyMessage, int badMessage)
{
    if (name.IsEmpty()) {
        errorText = Message(emptyMessage);
        return false;
    }
    if (IsDottedName(name))
        return true;
    errorText = Message(badMessage);
    return false;
}

}  // namespace

bool UIActionClass::Validate()
{
    m_errorText.Empty();
    // An empty name ends the check at once with 1167, and the other parts are not examined.
    if (m_name.IsEmpty()) {
        m_errorText = Message(1167);
        return false;
    }
    bool valid = CheckName(m_errorText, m_name, 1167, 1168);
    // The later checks run even when the name was bad and overwrite m_errorText, so the last
    // failing part is the one reported: a bad name together with a bad implements list ends with
    // 1169.
    if (!m_extends.IsEmpty() && !IsDottedName(m_extends)) {
        m_errorText = Message(1170);
        valid = false;
    }
    // The list after implements may hold several names and so allows commas as well as dots;
    // extends goes through IsDottedName, which allows dots only.
    if (!m_implements.IsEmpty() && !CActionScriptScan::IsNameList(m_implements, u".,")) {
        m_errorText = Message(1169);
        valid = false;
    }
    return valid;
}

bool UIActionInterface::Validate()
{
    m_errorText.Empty();
    if (m_name.IsEmpty()) {
        m_errorText = Message(1172);
        return false;
    }
    bool valid = CheckName(m_errorText, m_name, 1172, 1169);
    // The base of an interface is held to one dotted name, so a comma list is refused with 1171,
    // replacing a message about the name.
    if (!m_extends.IsEmpty() && !IsDottedName(m_extends)) {
        m_errorText = Message(1171);
        valid = false;
    }
    return valid;
}

bool UIActionPackageDefinition::Validate()
{
    m_errorText.Empty();
    return CheckName(m_errorText, m_name, 1167, 1168);
}

bool UIActionNamespaceDefinition::Validate()
{
    m_errorText.Empty();
    return CheckName(m_errorText, m_name, 1167, 1168);
}

bool UIActionConfigNamespaceDefinition::Validate()
{
    // A configuration namespace is refused without a look at its name, and m_errorText is left as
    // it was.
    return false;
}

bool UIActionImport::Validate()
{
    m_errorText.Empty();
    if (m_path.m_value.IsEmpty()) {
        m_errorText = Message(1173);
        return true;
    }
    if (IsDottedName(m_path.m_value))
        return true;
    m_errorText = Message(1174);
    return false;
}

bool UIActionException::Validate()
{
    // Clears the message and accepts. UIActionTry and UIActionCatch call this first and then set
    // 1150 themselves, so a condition added here would apply to both.
    m_errorText.Empty();
    return true;
}

bool UIActionTry::Validate()
{
    if (!UIActionException::Validate())
        return false;
    m_errorText = Message(1150);
    return false;
}

bool UIActionCatch::Validate()
{
    if (!UIActionException::Validate())
        return false;
    // The variable is not checked, so its state stays as it was; the refusal applies to the
    // statement as a whole.
    m_errorText = Message(1150);
    return false;
}

bool UIActionThrow::Validate()
{
    m_errorText = Message(1150);
    return false;
}
