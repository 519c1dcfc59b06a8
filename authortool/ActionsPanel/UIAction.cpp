/*
 * Renders script statements as source text, reads and writes them as versioned binary records, and
 * compares them. GetActionText methods hand a format string and their parameters to FormatV, which
 * asks the parameters for their text and takes keyword and function names from AsKeywords by
 * number. Serialize methods get a schema number from SerializeSchema and pass it to
 * SerializeCString and SerializeTail, so one number picks both the string encoding and the fields
 * present. Load and store run the same calls, so the order of those calls is the file format.
 * MarkIfImpliedBrace sets the flag that closing statements, SameKind and the record tail use.
 */
#include "ActionsPanel/UIAction.h"

#include <algorithm>
#include <cstdarg>
#include <typeinfo>

#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AscAutoFormat.h"
#include "ASCompilerShared/ActionScriptScan.h"
#include "Utility/CStringZ.h"
#include "Utility/MultiByteText.h"
#include "Utility/StringUtilities.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// Pairs of record schema and document version. The two numbers in the UIActionSchemas below are
// the first schema with wide strings and the first schema with the tail: a standard record of
// schema 1 has wide strings but no tail, one of schema 2 has both.
constexpr KsaSchemaVersion kStandardHistory[] = {{0, 6}, {1, 7}, {2, 8}};
const UIActionSchemas kStandard{kStandardHistory, 1, 2};
// Versions and schemas do not run one to one: version 7 covers schemas 1 to 3. Strings turn wide
// at 2, so a schema 1 record still holds multi-byte text although it belongs to version 7.
constexpr KsaSchemaVersion kFunctionHistory[] = {{0, 6}, {1, 7}, {2, 7}, {3, 7}, {4, 8}};
const UIActionSchemas kFunction{kFunctionHistory, 2, 4};
// The same three steps as the standard history, numbered from 1, which leaves 0 for an older
// record form that UIActionFor still reads.
constexpr KsaSchemaVersion kShiftedHistory[] = {{1, 6}, {2, 7}, {3, 8}};
const UIActionSchemas kShifted{kShiftedHistory, 2, 3};

// Formatting bits for UIActionParam::FormatStr. They travel in the same word as the caller's
// flags, where 0x01 asks for error and warning marks, so a new bit must not overlap those.
constexpr unsigned kAsWritten = 0x02;
constexpr unsigned kKeepEmpty = 0x04;
constexpr unsigned kSingleQuote = 0x20;

// Stands in the script where a parameter that must have a text is empty, so the statement keeps
// its shape.
CString NotSetText()
{
    CStringZ text;
    text.LoadString("$$$/private/IDS_NOT_SET_YET=not_set_yet");
    return text;
}

CString Function(int id)
{
    CString text;
    AsKeywords::GetInstance()->GetFunction(id, text);
    return text;
}

CString Keyword(int id)
{
    CString text;
    AsKeywords::GetInstance()->GetKeyword(id, text);
    return text;
}

// Walks the format once and pulls one argument for each code that takes one: P, T, Q, E and q a
// UIActionParam pointer, F and K an int id, s a wide string. The compiler cannot check these, so
// the arguments must match the codes in type and order. With a condition x stored as an
// expression, "%K (%P)%{" becomes the keyword, then " (x) {".
CString FormatV(unsigned flags, const char16_t* format, va_list args)
{
    std::u16string out;
    // Open error and warning marks; nested pairs count as one.
    int errorDepth = 0;
    int warningDepth = 0;
    // Emits a marker only at the outer edge of a run. For two nested openings the depth goes 0, 1,
    // 2 and the marker is written at the first; on the way back it is written when the depth falls
    // from 1 to 0. A closing code without an opening leaves the depth at 0 and writes nothing. The
    // depth is counted even when the marks are switched off.
    auto mark = [&](int& depth, int change, char16_t marker) {
        const bool edge = change > 0 ? depth == 0 : depth == 1;
        depth = std::max(0, depth + change);
        if (edge && (flags & 0x01))
            out.push_back(marker);
    };
    for (const char16_t* p = format; p && *p; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        const char16_t code = p[1];
        // A "%" at the very end has no code after it; leaving here keeps the walk from stepping
        // past the terminator.
        if (!code) {
            out.push_back(u'%');
            break;
        }
        switch (code) {
        case u'%':
            out.push_back(u'%');
            break;
        case u'(':
            out.push_back(u'(');
            break;
        case u'{':
            out += u" {";
            break;
        case u'}':
            out += u"} ";
            break;
        case u'<':
            mark(errorDepth, 1, u'\x07');
            break;
        case u'>':
            mark(errorDepth, -1, u'\x07');
            break;
        case u'[':
            mark(warningDepth, 1, u'\x08');
            break;
        case u']':
            mark(warningDepth, -1, u'\x08');
            break;
        case u'P':
        case u'T':
            // The parameter decides by its own expression flag whether it is quoted. The three
            // codes that follow add bits to the caller's flags: Q drops the quotes, E also lets an
            // empty text stay empty, and q uses single quotes for a literal.
            out += va_arg(args, const UIActionParam*)->FormatStr(flags).Str();
            break;
        case u'Q':
            out += va_arg(args, const UIActionParam*)->FormatStr(flags | kAsWritten).Str();
            break;
        case u'E':
            out += va_arg(args, const UIActionParam*)->FormatStr(flags | kAsWritten | kKeepEmpty).Str();
            break;
        case u'q':
            out += va_arg(args, const UIActionParam*)->FormatStr(flags | kSingleQuote).Str();
            break;
        case u'F':
            out += Function(va_arg(args, int)).Str();
            break;
        case u'K':
            out += Keyword(va_arg(args, int)).Str();
            break;
        case u's': {
            const char16_t* text = va_arg(args, const char16_t*);
            if (text)
                out += text;
            break;
        }
        default:
            // Not a code: the "%" stands, the character is read as text.
            out.push_back(u'%');
            // Goes straight to the loop's own step and so skips the one after the switch, which is
            // why the character after the "%" is seen again: "%z" comes out as "%z".
            continue;
        }
        // Passes the code letter; the loop's step then passes on to the character after it.
        ++p;
    }
    return CString(out);
}

// The text between two markers, markers inside removed.
CString Marked(const CString& text, char16_t marker)
{
    std::u16string out(1, marker);
    for (char16_t c : text.Str())
        if (c != u'\x07' && c != u'\x08')
            out.push_back(c);
    out.push_back(marker);
    return CString(out);
}

// Spaces and tabs only. Line breaks count as content here, unlike in IsBlank further down.
bool IsBlankChar(char16_t c)
{
    return c == u' ' || c == u'\t';
}

}  // namespace

// ---------------------------------------------------------------------------
// Arguments and formatting

void UIActionParam::SetValue(const CString& text, bool ignoreBlanks)
{
    // A new text that differs from the stored one only in spaces and tabs is dropped, so the
    // stored spacing survives: with "a + b" stored, setting "a+b" changes nothing, while "a+c"
    // replaces it.
    if (ignoreBlanks) {
        std::u16string a = text.Str();
        std::u16string b = m_value.Str();
        std::erase_if(a, IsBlankChar);
        std::erase_if(b, IsBlankChar);
        if (a == b)
            return;
    }
    m_value = text;
}

// Gives the parameter as it stands in a script: an expression as it is, a literal in quotes. An
// empty expression becomes the not-set text unless kKeepEmpty is given, whereas an empty literal
// becomes a pair of quotes, which is a valid value. Marks and the export check come last and only
// with flag 0x01.
CString UIActionParam::FormatStr(unsigned flags) const
{
    CString text;
    if (m_isExpression == 1 || (flags & kAsWritten)) {
        text = m_value.IsEmpty() && !(flags & kKeepEmpty) ? NotSetText() : m_value;
    } else {
        const char16_t quote = (flags & kSingleQuote) ? u'\'' : u'"';
        std::u16string out(1, quote);
        // While the auto formatter runs, the value goes between the quotes without being escaped;
        // otherwise its special characters are escaped first.
        out += AscAutoFormat::InAutoFormat() ? m_value.Str() : SketchUtilities::EscapeString(m_value, true).Str();
        out.push_back(quote);
        text = CString(out);
    }
    if (!(flags & 0x01))
        return text;
    // State 2 gives the \x08 mark, the one "%[" uses, and state 1 the \x07 mark of "%<". A marked
    // text returns here, so the export check below sees only expressions in neither state.
    if (m_state == 2)
        return Marked(text, u'\x08');
    if (m_state == 1)
        return Marked(text, u'\x07');
    if (m_isExpression == 1 && m_owner)
        UIAction::ExportWarning(text, flags, 4);
    return text;
}

bool UIActionParam::Validate(int asExpression, int)
{
    if (!asExpression) {
        m_state = 0;
        return true;
    }
    // FormatStr turns this state into warning marks. The message goes to the owning statement, so
    // a parameter without an owner keeps just the state.
    m_state = 2;
    if (m_owner) {
        // The field's name leads the message; a field without a name gives
        // the message alone.
        const CString message = CActionScriptMessage::GetErrorMessage(1020);
        m_owner->m_errorText =
            m_fieldId != 0 ? CActionScriptMessage::GetFieldText(m_fieldId) + CString(u": ") + message : message;
    }
    return false;
}

CString UIAction::FormatStr(unsigned flags, const char16_t* format, ...) const
{
    va_list args;
    va_start(args, format);
    CString text = FormatV(flags, format, args);
    va_end(args);
    return text;
}

// Lets a statement be built in steps when some of its arguments are optional. The text already
// present is kept and is not read as a format.
void UIAction::AppendFormatStr(CString& text, unsigned flags, const char16_t* format, ...) const
{
    va_list args;
    va_start(args, format);
    text += FormatV(flags, format, args);
    va_end(args);
}

// ---------------------------------------------------------------------------
// Statements

UIAction::UIAction(const UIAction& other)
    : CObject(),
      m_breakpoint(other.m_breakpoint),
      m_formattedText(other.m_formattedText),
      m_textBefore(other.m_textBefore),
      m_textAfter(other.m_textAfter),
      m_reserved(other.m_reserved),
      m_impliedBrace(other.m_impliedBrace),
      m_params(other.m_params)
{
}

// The part of equality that the IsEqual methods share: the same statement type and the same answer
// on whether the brace is left out. The flag is brought to 0 or 1 before the comparison because
// m_impliedBrace is a number.
bool UIAction::SameKind(const UIAction& self, const UIAction& other)
{
    return other.GetActionType() == self.GetActionType() && self.m_impliedBrace == (other.IsImpliedBrace() ? 1 : 0);
}

// m_params holds pointers to members, not addresses, so a list copied from another statement picks
// out the parameters of this one. Setting the owner makes Validate write its message into this
// statement.
void UIAction::AdoptParams()
{
    for (auto slot : m_params)
        (this->*slot).m_owner = this;
}

// True when a block comment or an opening parenthesis appears at or after `start`; a negative
// start counts as 0. For "a(b)" the answer is true from 0 or 1 and false from 2.
bool UIAction::UpdateFromFormattedActionTextRequired(const CString& text, int start)
{
    return text.Find(u"/*", std::max(start, 0)) >= 0 || text.Find(u'(', std::max(start, 0)) >= 0;
}

// Derives from the written text whether a statement's brace was left out. Block type 0 opens a
// block and 1 closes one; types 15 to 18 are the if, its two else forms and the end if. An end if
// copies the flag of an earlier statement, so the statements of a list must be marked from first
// to last.
void UIAction::MarkIfImpliedBrace(const UIActionList* list, int index)
{
    const int type = GetActionType();
    const int block = GetBlockType();
    // A closing statement whose text is exactly "}" has its brace, so it passes this branch and
    // keeps the flag it had.
    if (block == 1 && m_formattedText != CString(u"}")) {
        if (type != 18) {
            m_impliedBrace = 1;
            return;
        }
        // An end if follows its if's brace, unless an else comes between.
        m_impliedBrace = 0;
        // Walks back to the nearest if or else. A null list, or an index beyond the end of the
        // list, ends the walk at once and the flag stays 0, as it does when neither is found.
        for (int i = index - 1; list && i >= 0 && i < list->GetCount(); --i) {
            const UIAction* before = list->GetAt(i);
            // A null entry gets type -1, which matches nothing, and the walk goes on.
            const int t = before ? before->GetActionType() : -1;
            if (t == 16 || t == 17)
                return;
            if (t == 15) {
                m_impliedBrace = before->IsImpliedBrace() ? 1 : 0;
                return;
            }
        }
    } else if (type == 16 || type == 17) {
        // The brace in question is the one that closes the block before the else: "} else {" gives
        // 0, while "else" at the start or an empty text gives 1. The empty test must come first,
        // as the first character is read after it.
        m_impliedBrace = m_formattedText.IsEmpty() || m_formattedText[0] != u'}' ? 1 : 0;
    } else if (block == 0 && m_formattedText.Find(u'{') < 0) {
        // An opening statement without "{" in its text, such as "if (a)", has an implied brace.
        // When a "{" is found the flag is left as it was, not cleared.
        m_impliedBrace = 1;
    }
}

// ---------------------------------------------------------------------------
// Records

const UIActionSchemas& UIAction::Schemas() const
{
    return kStandard;
}

// A record newer than the history table has a layout this code does not know. Throwing stops the
// load before the fields that follow are read from the wrong places.
void UIAction::CheckSchema(int schema) const
{
    if (schema > CKsaVersion::NewestSchema(Schemas().history))
        AfxThrowArchiveException(3, nullptr);
}

// Strings of version 6 are multi-byte, later ones wide. The store side compares with the schema
// that stands for version 6 and the load side with the first wide schema, so both must be kept in
// step with the history table. Only a load changes `text`.
void UIAction::SerializeCString(CArchive& ar, int schema, CString& text) const
{
    const UIActionSchemas& schemas = Schemas();
    if (ar.IsStoring()) {
        if (schema == CKsaVersion::SchemaForVersion(schemas.history, 6))
            ar << MBCString(text);
        else
            ar << text;
        return;
    }
    CheckSchema(schema);
    // For a function record the limit is 2: schemas 0 and 1 are read as bytes and converted, 2 and
    // up are read as wide text.
    if (schema < schemas.unicode) {
        MBCString bytes;
        ar >> bytes;
        bytes.getCString(text);
    } else {
        ar >> text;
    }
}

// The schema is the first thing in a record, as a 32-bit number. A store takes it from the
// archive's target version, a load from the record itself; callers must use the returned value for
// everything that follows.
int UIAction::SerializeSchema(CArchive& ar) const
{
    int32_t schema = 0;
    if (ar.IsStoring()) {
        schema = CKsaVersion::SchemaForStore(Schemas().history, ar);
        ar << schema;
    } else {
        ar >> schema;
    }
    return schema;
}

// Reads or writes the part that newer schemas add: the three texts, the reserved value and the
// brace flag, in this order. False means the schema has no tail and nothing was touched; callers
// with fields behind the tail need that answer to know whether those fields exist.
bool UIAction::SerializeTail(CArchive& ar, int schema, void (*extra)(UIAction*, CArchive&))
{
    if (schema < Schemas().tail)
        return false;
    SerializeCString(ar, schema, m_textBefore);
    SerializeCString(ar, schema, m_formattedText);
    SerializeCString(ar, schema, m_textAfter);
    SerializeValue(ar, m_reserved);
    // A statement's own extra field sits between the reserved value and the brace flag. Moving
    // this call would shift the brace flag in the records that use it.
    if (extra)
        extra(this, ar);
    SerializeValue(ar, m_impliedBrace);
    return true;
}

// For statements without fields of their own. A store to a version older than the tail writes
// nothing at all, not even the schema; otherwise the record is the schema and the tail.
void UIAction::SerializeFieldless(CArchive& ar)
{
    if (ar.IsStoring() && CKsaVersion::SchemaForStore(Schemas().history, ar) < Schemas().tail)
        return;
    SerializeTail(ar, SerializeSchema(ar));
}

void UIAction::Serialize(CArchive& ar)
{
    SerializeFieldless(ar);
}

void UIActionTailOnly::Serialize(CArchive& ar)
{
    SerializeFieldless(ar);
}

// The frame starts as the expression 1 and the scene as an empty literal.
UIActionFrameBase::UIActionFrameBase() : m_frame(u"1", 1), m_scene(u"", 0)
{
    AddParam(&UIActionFrameBase::m_frame, 116);
    AddParam(&UIActionFrameBase::m_scene, 102);
}

// Frame type 2 is the one whose frame is an expression. Setting the type here keeps the
// parameter's flag in step, since the flag decides whether the frame is quoted; the answer tells
// whether it is an expression now.
bool UIActionFrameBase::SetFrameType(int type)
{
    m_frameType = type;
    m_frame.m_isExpression = type == 2 ? 1 : 0;
    return type == 2;
}

// The cast accepts any statement derived from this base, and gives null for a null or unrelated
// one. The comparison of action types is therefore needed to keep different statements with equal
// frames apart.
bool UIActionFrameBase::IsEqual(const UIAction* other) const
{
    const auto* o = dynamic_cast<const UIActionFrameBase*>(other);
    return o && m_frameType == o->m_frameType && m_scene == o->m_scene && m_frame == o->m_frame &&
           o->GetActionType() == GetActionType() && m_impliedBrace == (o->IsImpliedBrace() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// First group

UIActionGoto::UIActionGoto()
{
    // Undoes the base's choice of an expression, so that a label set as the frame is quoted.
    m_frame.m_isExpression = 0;
}

void UIActionGoto::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_frameType);
    SerializeCString(ar, schema, m_scene.m_value);
    SerializeCString(ar, schema, m_frame.m_value);
    SerializeValue(ar, m_play);
    SerializeTail(ar, schema);
    // The record holds no expression flag for the frame, so it is worked out again from the frame
    // type. Without this a loaded expression would be written in quotes.
    m_frame.m_isExpression = m_frameType == 2 ? 1 : 0;
}

// Frame types 3 to 6 need neither scene nor frame and become calls without arguments. Their
// function ids do not follow the order of the types: 4 uses id 2 and 6 uses id 4.
CString UIActionGoto::GetActionText(unsigned flags) const
{
    switch (m_frameType) {
    case 3:
        return FormatStr(flags, u"%F%();", 3);
    case 4:
        return FormatStr(flags, u"%F%();", 2);
    case 5:
        return FormatStr(flags, u"%F%();", 5);
    case 6:
        return FormatStr(flags, u"%F%();", 4);
    default:
        break;
    }
    // The play flag picks between two functions that share their arguments. The scene goes first
    // and only when there is one.
    CString text = FormatStr(flags, u"%F%(", m_play ? 1 : 0);
    if (!m_scene.m_value.IsEmpty())
        text += CString(u"\"") + m_scene.m_value + CString(u"\", ");
    // Type 0 writes the frame bare, other types leave it to the expression flag. With scene
    // "Intro" and frame 5, type 0 gives ("Intro", 5) and type 1, a literal, gives ("Intro", "5").
    AppendFormatStr(text, flags, m_frameType == 0 ? u"%Q" : u"%P", &m_frame);
    text += CString(u");");
    return text;
}

CString UIActionPlay::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%F%();", 8);
}

CString UIActionStop::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%F%();", 9);
}

CString UIActionToggleQuality::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%F%();", 6);
}

CString UIActionStopAllSounds::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%F%();", 7);
}

CString UIActionContinue::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%K;", 553);
}

UIActionIf::UIActionIf()
{
    AddParam(&UIActionIf::m_condition, 115);
    AddParam(&UIActionIf::m_comment, 103);
}

void UIActionIf::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_condition.m_value);
    SerializeTail(ar, schema);
}

// The comment text stands between the keyword and the condition, written as it is. "%{" brings the
// space before the brace itself.
CString UIActionIf::GetActionText(unsigned flags) const
{
    if (m_comment.m_value.IsEmpty())
        return FormatStr(flags, u"%K (%P)%{", 525, &m_condition);
    return FormatStr(flags, u"%K %Q (%P)%{", 525, &m_comment, &m_condition);
}

// Has no keyword of its own: the condition parameter supplies the whole opening text before the
// brace.
CString UIActionCondComp::GetActionText(unsigned flags) const
{
    if (m_comment.m_value.IsEmpty())
        return FormatStr(flags, u"%P%{", &m_condition);
    return FormatStr(flags, u"%Q %P%{", &m_comment, &m_condition);
}

// A comment forces the brace to be written even when it is implied, as the comment follows it on a
// new line. Without a comment an implied brace gives an empty text.
CString UIActionEndIf::GetActionText(unsigned flags) const
{
    if (m_comment.m_value.IsEmpty())
        return m_impliedBrace == 1 ? CString() : CString(u"}");
    return FormatStr(flags, u"}\n%Q ", &m_comment);
}

CString UIActionEndCondComp::GetActionText(unsigned flags) const
{
    return UIActionEndIf::GetActionText(flags);
}

void UIActionCall::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_frame.m_value);
    SerializeValue(ar, m_frame.m_isExpression);
    SerializeTail(ar, schema);
}

CString UIActionCall::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%F%(%P);", 45, &m_frame);
}

// The record has the value before the target, the reverse of the order in the script text. Both
// carry their expression flag right behind the string.
void UIActionSetProperty::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeValue(ar, m_property);
    SerializeCString(ar, schema, m_value.m_value);
    SerializeValue(ar, m_value.m_isExpression);
    SerializeCString(ar, schema, m_target.m_value);
    SerializeValue(ar, m_target.m_isExpression);
    SerializeTail(ar, schema);
}

CString UIActionSetProperty::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%F%(%P, ", 17, &m_target);
    // An id the property table does not hold renders as the not-set text.
    const CString name = AsProperties::GetInstance()->GetPropertyVariable(m_property);
    text += name.IsEmpty() ? NotSetText() : name;
    AppendFormatStr(text, flags, u", %P);", &m_value);
    return text;
}

void UIActionSetVariable::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_name.m_value);
    SerializeValue(ar, m_name.m_isExpression);
    SerializeCString(ar, schema, m_value.m_value);
    SerializeValue(ar, m_value.m_isExpression);
    // The quote character travels in the middle of the tail, so it exists only where the tail
    // does; older records leave m_quote as it was. The lambda captures nothing because
    // SerializeTail takes a plain function pointer, and it gets the statement back through `self`.
    SerializeTail(ar, schema, [](UIAction* self, CArchive& a) { SerializeValue(a, static_cast<UIActionSetVariable*>(self)->m_quote); });
}

CString UIActionSetVariable::GetActionText(unsigned flags) const
{
    // A name that is itself an expression cannot stand on the left of "=", so it becomes a
    // function call with two arguments. Otherwise, with name x and literal value a, the text is x
    // = 'a'; or x = "a"; depending on the stored quote. An expression value is written without
    // quotes in both forms.
    if (m_name.m_isExpression == 1)
        return FormatStr(flags, u"%F%(%P, %P);", 16, &m_name, &m_value);
    if (m_quote == u'\'')
        return FormatStr(flags, u"%Q = %q;", &m_name, &m_value);
    return FormatStr(flags, u"%Q = %P;", &m_name, &m_value);
}

const UIActionSchemas& UIActionFunction::Schemas() const
{
    return kFunction;
}

// Fields joined this record one at a time: schema 0 has the two strings, 1 adds the attributes, 3
// the no-body byte and 4 the tail. Fields absent from an older record keep the values the object
// already has.
void UIActionFunction::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_name.m_value);
    SerializeCString(ar, schema, m_parameters.m_value);
    if (schema >= 1)
        SerializeValue(ar, m_attributes);
    if (schema >= 3) {
        // Goes through a one-byte integer so that the record does not depend on how a bool is
        // stored. On a store the value is simply put back unchanged.
        uint8_t noBody = m_noBody ? 1 : 0;
        SerializeValue(ar, noBody);
        m_noBody = noBody != 0;
    }
    SerializeTail(ar, schema);
}

CString UIActionFunction::GetActionText(unsigned flags) const
{
    // A stored attribute text replaces the words for bits 0x01, 0x02 and 0x04. Without it, 0x01
    // wins over 0x02, and 0x04 adds a further word to either.
    CString text;
    if (!m_attributeText.IsEmpty()) {
        text = m_attributeText + CString(u" ");
    } else {
        if (m_attributes & 0x01)
            AppendFormatStr(text, flags, u"%K ", 574);
        else if (m_attributes & 0x02)
            AppendFormatStr(text, flags, u"%K ", 575);
        if (m_attributes & 0x04)
            AppendFormatStr(text, flags, u"%K ", 576);
    }
    AppendFormatStr(text, flags, u"%K ", 547);
    // These two bits put a word after the function keyword, and they count even when the attribute
    // text was used above. If both are set, 0x08 wins.
    if (m_attributes & 0x08)
        AppendFormatStr(text, flags, u"%F ", 47);
    else if (m_attributes & 0x10)
        AppendFormatStr(text, flags, u"%F ", 16);
    // Works on a copy, since the name parameter may hold a return type that has to move behind the
    // parameter list. With name "f:Number" and parameters "a", the split at the first colon gives
    // "f" and "Number", and the text continues f(a):Number.
    UIActionParam name = m_name;
    CString type;
    const int colon = m_name.m_value.Find(u':');
    if (colon >= 0) {
        name.m_value = m_name.m_value.Left(colon);
        type = m_name.m_value.Mid(colon + 1);
    }
    // An empty name shows the not-set text, while an empty parameter list stays "()".
    AppendFormatStr(text, flags, u"%Q(%E)", &name, &m_parameters);
    if (!type.IsEmpty())
        text += CString(u":") + type;
    text += CString(m_noBody ? u";" : u" {");
    return text;
}

const UIActionSchemas& UIActionEvaluate::Schemas() const
{
    return kShifted;
}

void UIActionEvaluate::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_expression.m_value);
    SerializeTail(ar, schema);
}

namespace {

// Includes line breaks, because an expression may span several lines.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

}  // namespace

// Writes the expression as it was entered and adds a semicolon where one belongs. The trimmed copy
// serves the tests and is returned only for a lone "{".
CString UIActionEvaluate::GetActionText(unsigned flags) const
{
    const CString& expression = m_expression.m_value;
    if (expression.IsEmpty())
        return CString();
    CString trimmed = expression;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    if (trimmed == CString(u"{"))
        return trimmed;
    const std::u16string& t = trimmed.Str();
    // An expression from "[" to "]" stands without a semicolon.
    const bool bracketed = !t.empty() && t.front() == u'[' && t.back() == u']';
    CString text = FormatStr(flags, bracketed ? u"%E" : u"%E;", &m_expression);
    const std::u16string& r = text.Str();
    // An expression of nothing but white space would leave a stray semicolon, so the last
    // character is taken off again: two spaces become "  ;" and then two spaces. The test i + 1 <
    // size leaves that last character out of the check.
    if (!r.empty()) {
        bool blank = true;
        for (size_t i = 0; i + 1 < r.size() && blank; ++i)
            blank = IsBlank(r[i]);
        if (blank)
            text = CString(r.substr(0, r.size() - 1));
    }
    return text;
}

void UIActionBreak::Serialize(CArchive& ar)
{
    // Below the tail schema the record holds nothing, not even its schema.
    if (ar.IsStoring() && CKsaVersion::SchemaForStore(Schemas().history, ar) < Schemas().tail)
        return;
    const int schema = SerializeSchema(ar);
    // The label follows the tail, so it is read or written only when SerializeTail reports that
    // there is one. A record without it leaves the label as it was.
    if (SerializeTail(ar, schema)) {
        SerializeCString(ar, schema, m_label.m_value);
        SerializeValue(ar, m_label.m_isExpression);
    }
}

CString UIActionBreak::GetActionText(unsigned flags) const
{
    if (m_label.m_value.IsEmpty())
        return FormatStr(flags, u"%K;", 530);
    return FormatStr(flags, u"%K %E;", 530, &m_label);
}

CString UIActionLabel::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%E:", &m_label);
}

void UIActionSwapDepths::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_first.m_value);
    SerializeValue(ar, m_first.m_isExpression);
    SerializeCString(ar, schema, m_second.m_value);
    SerializeValue(ar, m_second.m_isExpression);
    SerializeTail(ar, schema);
}

CString UIActionSwapDepths::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"swapDepths (%P, %P);", &m_first, &m_second);
}

// ---------------------------------------------------------------------------
// Second group

void UIActionGetURL::Serialize(CArchive& ar)
{
    // Both strings come first and both expression flags after them, unlike in the records that put
    // a flag behind its own string.
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_url.m_value);
    SerializeCString(ar, schema, m_window.m_value);
    SerializeValue(ar, m_url.m_isExpression);
    SerializeValue(ar, m_window.m_isExpression);
    SerializeValue(ar, m_method);
    SerializeTail(ar, schema);
}

CString UIActionGetURL::GetActionText(unsigned flags) const
{
    // The arguments are positional, so a method forces the window to be written even when it is
    // empty. With literals url "a", no window and method 1, the list is ("a", "", "GET"); with
    // method 0 it is just ("a").
    CString text = FormatStr(flags, u"%F%(%P", 25, &m_url);
    if (!m_window.m_value.IsEmpty() || m_method != 0)
        AppendFormatStr(text, flags, u", %P", &m_window);
    if (m_method != 0) {
        // A stored method other than 1 and 2 has no name: the quotes stay empty.
        const char16_t* name = m_method == 1 ? u"GET" : m_method == 2 ? u"POST" : u"";
        AppendFormatStr(text, flags, u", \"%s\"", name);
    }
    text += CString(u");");
    return text;
}

void UIActionFSCommand::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_command.m_value);
    SerializeValue(ar, m_command.m_isExpression);
    SerializeCString(ar, schema, m_arguments.m_value);
    SerializeValue(ar, m_arguments.m_isExpression);
    SerializeTail(ar, schema);
}

CString UIActionFSCommand::GetActionText(unsigned flags) const
{
    // An empty literal argument is left out. An empty expression is still written, as the not-set
    // text, to show that something is wanted there.
    if (!m_arguments.m_value.IsEmpty() || m_arguments.m_isExpression == 1)
        return FormatStr(flags, u"%F%(%P, %P);", 10, &m_command, &m_arguments);
    return FormatStr(flags, u"%F%(%P);", 10, &m_command);
}

CString UIActionElse::GetActionText(unsigned flags) const
{
    // The closing brace of the previous block belongs to this statement's text; "%}" and "%{"
    // supply the spaces around the keyword.
    return FormatStr(flags, u"%}%K%{", 531);
}

void UIActionElseIf::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_condition.m_value);
    SerializeTail(ar, schema);
}

CString UIActionElseIf::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%}%K %K (%P)%{", 531, 525, &m_condition);
}

void UIActionLoop::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_condition.m_value);
    // The no-body byte starts at the same schema as the tail in the standard history, but stands
    // before it.
    if (schema >= 2) {
        uint8_t noBody = m_noBody ? 1 : 0;
        SerializeValue(ar, noBody);
        m_noBody = noBody != 0;
    }
    SerializeTail(ar, schema);
}

CString UIActionLoop::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%K (%P)", 526, &m_condition);
    // A loop without a body ends in a semicolon and opens no block.
    text += CString(m_noBody ? u";" : u" {");
    return text;
}

CString UIActionEndLoop::GetActionText(unsigned) const
{
    // An implied brace was not in the source, so nothing is written for it. The other loop endings
    // follow the same rule.
    return m_impliedBrace == 1 ? CString() : CString(u"}");
}

void UIActionStartDrag::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_target.m_value);
    SerializeValue(ar, m_target.m_isExpression);
    SerializeCString(ar, schema, m_left.m_value);
    SerializeCString(ar, schema, m_top.m_value);
    SerializeCString(ar, schema, m_right.m_value);
    SerializeCString(ar, schema, m_bottom.m_value);
    // A 32-bit slot that is written as 0 and whose loaded value is dropped. It must still be
    // passed over, or the tail would be read four bytes too early.
    int32_t reserved = 0;
    SerializeValue(ar, m_lock);
    SerializeValue(ar, m_constrain);
    SerializeValue(ar, reserved);
    SerializeTail(ar, schema);
}

CString UIActionStartDrag::GetActionText(unsigned flags) const
{
    CString text = FormatStr(flags, u"%F%(%P", 12, &m_target);
    // The four bounds come after the lock argument, so a constrained drag without lock has to
    // write ", false" to hold that place. With lock alone the list is target, true; with neither
    // flag it is the target only.
    if (m_lock || m_constrain)
        text += CString(m_lock ? u", true" : u", false");
    if (m_constrain)
        AppendFormatStr(text, flags, u", %P, %P, %P, %P", &m_left, &m_top, &m_right, &m_bottom);
    text += CString(u");");
    return text;
}

void UIActionTrace::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_message.m_value);
    SerializeValue(ar, m_message.m_isExpression);
    SerializeTail(ar, schema);
}

CString UIActionTrace::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%F%(%P);", 11, &m_message);
}

void UIActionComment::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_text.m_value);
    // The multiline flag lies behind the tail and is missing from older records, which keep the
    // value the object was created with.
    if (SerializeTail(ar, schema))
        SerializeValue(ar, m_multiline);
}

CString UIActionComment::GetActionText(unsigned flags) const
{
    // The text is inserted by "%s" and is not scanned again, so percent signs inside a comment
    // come out unchanged.
    return FormatStr(flags, m_multiline ? u"/*%s*/" : u"//%s", m_text.m_value.GetString());
}

CString UIActionStopDrag::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%F%();", 13);
}

CString UIActionEndFunction::GetActionText(unsigned) const
{
    // Written without looking at the implied brace flag, in contrast to the loop endings.
    return CString(u"}");
}

void UIActionReturn::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_value.m_value);
    SerializeTail(ar, schema);
}

CString UIActionReturn::GetActionText(unsigned flags) const
{
    if (m_value.m_value.IsEmpty())
        return FormatStr(flags, u"%K;", 546);
    return FormatStr(flags, u"%K %P;", 546, &m_value);
}

CString UIActionDoWhile::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%K%{", 529);
}

void UIActionEndDoWhile::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_condition.m_value);
    SerializeTail(ar, schema);
}

CString UIActionEndDoWhile::GetActionText(unsigned flags) const
{
    // Starts with a plain "}" whether or not the brace is implied. "%Q" writes the condition
    // without quotes whatever its expression flag says.
    return FormatStr(flags, u"} %K (%Q);", 526, &m_condition);
}

const UIActionSchemas& UIActionFor::Schemas() const
{
    return kShifted;
}

void UIActionFor::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    // The history table begins at 1, so 0 marks a record from before it. Such a record has no
    // init, post or tail, and returning here leaves those members untouched.
    if (schema <= 0) {
        // The oldest record: the condition alone, in the archive's own form.
        SerializeValue(ar, m_condition.m_value);
        return;
    }
    SerializeCString(ar, schema, m_init.m_value);
    SerializeCString(ar, schema, m_condition.m_value);
    SerializeCString(ar, schema, m_post.m_value);
    SerializeTail(ar, schema);
}

CString UIActionFor::GetActionText(unsigned flags) const
{
    // Each of the three parts may be empty in a valid loop, hence "%E": with all of them empty the
    // parentheses hold "; ; " and no not-set text appears.
    return FormatStr(flags, u"%K (%E; %E; %E)%{", 528, &m_init, &m_condition, &m_post);
}

CString UIActionEndFor::GetActionText(unsigned) const
{
    return m_impliedBrace == 1 ? CString() : CString(u"}");
}

const UIActionSchemas& UIActionForIn::Schemas() const
{
    return kShifted;
}

void UIActionForIn::Serialize(CArchive& ar)
{
    const int schema = SerializeSchema(ar);
    SerializeCString(ar, schema, m_iterator.m_value);
    SerializeCString(ar, schema, m_object.m_value);
    SerializeTail(ar, schema);
}

CString UIActionForIn::GetActionText(unsigned flags) const
{
    // Iterator and object are both required, so an empty one shows the not-set text. The for-each
    // form differs just in its leading keyword.
    return FormatStr(flags, u"%K (%Q %K %Q)%{", 528, &m_iterator, 527, &m_object);
}

CString UIActionEndForIn::GetActionText(unsigned) const
{
    return m_impliedBrace == 1 ? CString() : CString(u"}");
}

CString UIActionForEachIn::GetActionText(unsigned flags) const
{
    return FormatStr(flags, u"%K (%Q %K %Q)%{", 589, &m_iterator, 527, &m_object);
}

CString UIActionEndForEachIn::GetActionText(unsigned) const
{
    return m_impliedBrace == 1 ? CString() : CString(u"}");
}


// ---------------------------------------------------------------------------
// Parameters and equality of the first two groups

UIActionEndIf::UIActionEndIf()
{
    // Parameters are registered as pointers to members, the form AdoptParams walks to set the
    // owner. A parameter added to a statement needs such an entry to be reached by that walk.
    AddParam(&UIActionEndIf::m_comment, 103);
}

UIActionCall::UIActionCall()
{
    AddParam(&UIActionCall::m_frame, 116);
}

UIActionSetProperty::UIActionSetProperty()
{
    AddParam(&UIActionSetProperty::m_value, 0);
    AddParam(&UIActionSetProperty::m_target, 111);
}

UIActionSetVariable::UIActionSetVariable()
{
    AddParam(&UIActionSetVariable::m_name, 0);
    AddParam(&UIActionSetVariable::m_value, 0);
}

UIActionFunction::UIActionFunction()
{
    AddParam(&UIActionFunction::m_name, 132);
    AddParam(&UIActionFunction::m_parameters, 113);
}

UIActionEvaluate::UIActionEvaluate()
{
    AddParam(&UIActionEvaluate::m_expression, 0);
}

UIActionBreak::UIActionBreak()
{
    AddParam(&UIActionBreak::m_label, 0);
}

UIActionSwapDepths::UIActionSwapDepths()
{
    AddParam(&UIActionSwapDepths::m_first, 111);
    AddParam(&UIActionSwapDepths::m_second, 0);
}

UIActionGetURL::UIActionGetURL()
{
    AddParam(&UIActionGetURL::m_url, 109);
    AddParam(&UIActionGetURL::m_window, 0);
}

UIActionFSCommand::UIActionFSCommand()
{
    AddParam(&UIActionFSCommand::m_command, 0);
    AddParam(&UIActionFSCommand::m_arguments, 113);
}

UIActionElseIf::UIActionElseIf()
{
    AddParam(&UIActionElseIf::m_condition, 115);
}

UIActionLoop::UIActionLoop()
{
    AddParam(&UIActionLoop::m_condition, 115);
}

UIActionStartDrag::UIActionStartDrag()
{
    AddParam(&UIActionStartDrag::m_target, 111);
    AddParam(&UIActionStartDrag::m_left, 0);
    AddParam(&UIActionStartDrag::m_top, 0);
    AddParam(&UIActionStartDrag::m_right, 0);
    AddParam(&UIActionStartDrag::m_bottom, 0);
}

UIActionTrace::UIActionTrace()
{
    AddParam(&UIActionTrace::m_message, 0);
}

UIActionComment::UIActionComment()
{
    AddParam(&UIActionComment::m_text, 103);
}

UIActionReturn::UIActionReturn()
{
    AddParam(&UIActionReturn::m_value, 0);
}

UIActionEndDoWhile::UIActionEndDoWhile()
{
    AddParam(&UIActionEndDoWhile::m_condition, 115);
}

UIActionFor::UIActionFor()
{
    AddParam(&UIActionFor::m_init, 0);
    AddParam(&UIActionFor::m_condition, 115);
    AddParam(&UIActionFor::m_post, 0);
}

UIActionForIn::UIActionForIn()
{
    AddParam(&UIActionForIn::m_iterator, 0);
    AddParam(&UIActionForIn::m_object, 101);
}

bool UIActionIf::IsEqual(const UIAction* other) const
{
    // The null check on `o` covers a statement that SameClass does not accept. The formatted text
    // and the texts around the statement take no part, but SameKind counts the implied brace, so
    // the same condition with and without a written brace is unequal.
    const auto* o = SameClass(*this, other);
    return o && m_condition == o->m_condition && m_comment == o->m_comment && SameKind(*this, *o);
}

bool UIActionEndIf::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_comment == o->m_comment && SameKind(*this, *o);
}

bool UIActionCall::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_frame == o->m_frame && SameKind(*this, *o);
}

bool UIActionSetProperty::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_property == o->m_property && m_value == o->m_value && m_target == o->m_target &&
           SameKind(*this, *o);
}

bool UIActionSetVariable::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    // The quote character counts, so x = 'a' and x = "a" are different although name and value
    // agree.
    return o && m_name == o->m_name && m_value == o->m_value && m_quote == o->m_quote && SameKind(*this, *o);
}

bool UIActionFunction::IsEqual(const UIAction* other) const
{
    // The attribute text is compared beside the attribute bits because it takes their place in the
    // output: equal bits can still give different scripts.
    const auto* o = SameClass(*this, other);
    return o && m_name == o->m_name && m_parameters == o->m_parameters && m_attributes == o->m_attributes &&
           m_attributeText == o->m_attributeText && m_noBody == o->m_noBody && SameKind(*this, *o);
}

bool UIActionEvaluate::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_expression == o->m_expression && SameKind(*this, *o);
}

bool UIActionBreak::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_label == o->m_label && SameKind(*this, *o);
}

bool UIActionSwapDepths::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_first == o->m_first && m_second == o->m_second && SameKind(*this, *o);
}

bool UIActionGetURL::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_url == o->m_url && m_window == o->m_window && m_method == o->m_method && SameKind(*this, *o);
}

bool UIActionFSCommand::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_command == o->m_command && m_arguments == o->m_arguments && SameKind(*this, *o);
}

bool UIActionElseIf::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_condition == o->m_condition && SameKind(*this, *o);
}

bool UIActionLoop::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_condition == o->m_condition && m_noBody == o->m_noBody && SameKind(*this, *o);
}

bool UIActionStartDrag::IsEqual(const UIAction* other) const
{
    // The bounds are compared even when the drag is not constrained, so two statements that render
    // the same text can be unequal.
    const auto* o = SameClass(*this, other);
    return o && m_target == o->m_target && m_left == o->m_left && m_top == o->m_top && m_right == o->m_right &&
           m_bottom == o->m_bottom && m_lock == o->m_lock && m_constrain == o->m_constrain && SameKind(*this, *o);
}

bool UIActionTrace::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_message == o->m_message && SameKind(*this, *o);
}

bool UIActionComment::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_text == o->m_text && m_multiline == o->m_multiline && SameKind(*this, *o);
}

bool UIActionReturn::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_value == o->m_value && SameKind(*this, *o);
}

bool UIActionEndDoWhile::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_condition == o->m_condition && SameKind(*this, *o);
}

bool UIActionFor::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_init == o->m_init && m_condition == o->m_condition && m_post == o->m_post && SameKind(*this, *o);
}

bool UIActionForIn::IsEqual(const UIAction* other) const
{
    const auto* o = SameClass(*this, other);
    return o && m_iterator == o->m_iterator && m_object == o->m_object && SameKind(*this, *o);
}

// ---------------------------------------------------------------------------
// Named attributes of the first two groups

void UIActionComment::SetAttribute(const CString& name, const CString& value)
{
    // Only the exact, lower-case word "true" switches the flag on; any other value, "True" or an
    // empty one included, switches it off. An unknown attribute name is ignored and changes
    // nothing.
    if (name == CString(u"multiline"))
        m_multiline = value == CString(u"true") ? 1 : 0;
}

void UIActionLoop::SetAttribute(const CString& name, const CString& value)
{
    // Sets what GetActionText reads to choose between ";" and an opening brace.
    if (name == CString(u"hasNoBody"))
        m_noBody = value == CString(u"true");
}

void UIActionFunction::SetAttribute(const CString& name, const CString& value)
{
    // Other function attributes are not handled here; a name that does not match leaves the
    // statement unchanged.
    if (name == CString(u"hasNoBody"))
        m_noBody = value == CString(u"true");
}
