// The oldest stored actions made current.
#include "ActionsPanel/PicActionConverter.h"

#include <cctype>
#include <memory>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/ScriptParser.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ActionsPanel/ConvertUIAction.h"
#include "ActionsPanel/UIAction.h"
#include "ActionsPanel/UIActionRecords.h"
#include "ObjectStore/DocumentModel.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

namespace {

// Roles of the unnamed record fields (see the header).
enum Mark { kFirstText = 0, kSecondText = 1, kTarget = 2, kUrl = 3, kWindow = 4, kVariable = 5 };
// Follows the six expression marks in m_ints7 but holds a kind, not a yes or no: MakeStatement
// accepts 0, 1 and 2.
constexpr int kLoadKind = 6;
// This and the next four constants index m_ints12, whose slots are read differently by record
// type: 0 for load records, 1 to 3 for drag records, 4 to 11 for mouse event records.
constexpr int kTargetType = 0;
constexpr int kDragStart = 1;
constexpr int kDragConstrain = 2;
constexpr int kDragLockCenter = 3;
constexpr int kFirstMouseFlag = 4;

// Any nonzero value counts as set. The mark belongs to a text field: kFirstText goes with
// m_command, kSecondText with m_arguments.
bool Flag(const CPicAction& a, Mark mark)
{
    return a.m_ints7[mark] != 0;
}

// Characters above 255 never count as white space. The range test also keeps the argument within
// what std::isspace accepts.
bool IsWhite(char16_t c)
{
    return c <= 255 && std::isspace(static_cast<unsigned char>(c));
}

// Text that is not an expression comes back unchanged, so callers can pass a field and its mark
// without testing the mark first.
CString E(const CString& text, bool isExpression)
{
    return CPicActionConverter::ConvertExpr(text, isExpression);
}

// Uses one mark both to choose the conversion and to label the parameter, so the stored text and
// its expression flag cannot disagree.
void SetMarked(UIActionParam& param, const CString& text, bool mark)
{
    param.SetValue(E(text, mark));
    param.m_isExpression = mark ? 1 : 0;
}

// The match is exact and case-sensitive: "GET" gives 1, "POST" gives 2, and anything else, such as
// "get" or an empty text, gives 0.
int MethodOf(const CString& text)
{
    if (text == CString(u"GET"))
        return 1;
    if (text == CString(u"POST"))
        return 2;
    return 0;
}

// The scene is copied for every frame kind. A kind other than 0, 1 or 2 leaves the frame type and
// frame text as the record's constructor set them.
void SetFrame(UIActionFrameBase* record, const CPicAction& a)
{
    record->m_scene.SetValue(a.m_pageName);
    switch (a.m_frameKind) {
    case 0: {
        record->SetFrameType(0);
        // Stays empty for a frame number of zero or less, so 12 is stored as "12" but 0 as an
        // empty text.
        CString number;
        if (a.m_frameNumber > 0)
            number.Format(u"%i", a.m_frameNumber);
        record->m_frame.SetValue(number);
        break;
    }
    case 1:
        record->SetFrameType(1);
        record->m_frame.SetValue(a.m_frameLabel);
        break;
    case 2:
        record->SetFrameType(2);
        // A frame given by an expression is held in m_command, not in the label field, and is
        // converted without consulting a mark.
        record->m_frame.SetValue(E(a.m_command, true));
        break;
    default:
        break;
    }
}

// Shared by the load and unload records. A level is read from m_layerNumber and is always marked
// as an expression; a target is read from m_target and follows its own mark.
template <class Record>
void SetLocation(Record* record, const CPicAction& a)
{
    if (a.m_ints12[kTargetType] == 0) {
        record->SetTargetType(0);
        record->m_location.SetValue(E(a.m_layerNumber, true));
        record->m_location.m_isExpression = 1;
    } else {
        record->SetTargetType(1);
        SetMarked(record->m_location, a.m_target, Flag(a, kTarget));
    }
}

UIAction* Goto(int frameKind)
{
    auto* record = new UIActionGoto;
    record->SetFrameType(frameKind);
    return record;
}

// Turns one stored record into at most one new statement, which the caller must take over. Null
// means the type, or the kind of a load record, is not known. Blocks need no matching here,
// because their ends are stored as records of their own (types 15, 19, 21, 24 and 26).
UIAction* MakeStatement(const CPicAction& a)
{
    switch (a.m_type) {
    case 1: return new UIActionPlay;
    case 2: return new UIActionStop;
    case 3: return Goto(3);
    // Types 3 to 6 carry no frame data; the type number is itself passed on as the frame type.
    case 4: return Goto(4);
    case 5: return Goto(5);
    case 6: return Goto(6);
    case 7: return new UIActionToggleQuality;
    case 8:
    case 10: {
        auto* record = new UIActionGoto;
        // Types 8 and 10 are read identically and differ only in this flag.
        record->m_play = a.m_type == 10 ? 1 : 0;
        SetFrame(record, a);
        return record;
    }
    case 9: {
        auto* record = new UIActionGetURL;
        SetMarked(record->m_url, a.m_url, Flag(a, kUrl));
        SetMarked(record->m_window, a.m_window, Flag(a, kWindow));
        record->m_method = MethodOf(a.m_method);
        return record;
    }
    case 13: return new UIActionStopAllSounds;
    case 14: {
        auto* record = new UIActionTellTarget;
        SetMarked(record->m_target, a.m_target, Flag(a, kTarget));
        return record;
    }
    case 15: return new UIActionEndTellTarget;
    case 16: {
        auto* record = new UIActionFSCommand;
        SetMarked(record->m_command, a.m_command, Flag(a, kFirstText));
        SetMarked(record->m_arguments, a.m_arguments, Flag(a, kSecondText));
        return record;
    }
    case 17: {
        // Kind 0 loads a movie, 2 loads variables and 1 unloads. The unload case comes first
        // because it has a location but no URL or method.
        const int kind = a.m_ints7[kLoadKind];
        if (kind == 1) {
            auto* record = new UIActionUnloadMovie;
            SetLocation(record, a);
            return record;
        }
        if (kind != 0 && kind != 2)
            return nullptr;
        UIActionLoadMovie* record = kind == 0 ? new UIActionLoadMovie : new UIActionLoadVariables;
        SetLocation(record, a);
        SetMarked(record->m_url, a.m_url, Flag(a, kUrl));
        record->m_method = MethodOf(a.m_method);
        return record;
    }
    case 18: {
        auto* record = new UIActionIfFrameLoaded;
        SetFrame(record, a);
        return record;
    }
    case 19: return new UIActionEndIfFrameLoaded;
    case 20: {
        auto* record = new UIActionOnMouseEvent;
        // Packs eight separate flags into one mask, slot 4 becoming bit 0 and slot 11 bit 7. With
        // slots 4 and 11 set the mask is 0x01 | 0x80 = 0x81.
        uint32_t events = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (a.m_ints12[kFirstMouseFlag + bit])
                events |= 1u << bit;
        record->m_events = events;
        // Bit 7 is the one event that needs a key code; without it the record keeps its default
        // and m_unsigned is ignored.
        if (events & 0x80)
            record->m_keyCode = a.m_unsigned;
        return record;
    }
    case 21: return new UIActionEndOnMouseEvent;
    case 22: {
        auto* record = new UIActionIf;
        // Conditions have no mark of their own: the text is always converted as an expression,
        // here and for the loop and else-if records.
        record->SetCondition(E(a.m_command, true));
        return record;
    }
    case 23: return new UIActionElse;
    case 24: return new UIActionEndIf;
    case 25: {
        auto* record = new UIActionLoop;
        record->SetCondition(E(a.m_command, true));
        return record;
    }
    case 26: return new UIActionEndLoop;
    case 28: {
        auto* record = new UIActionCall;
        record->SetFrame(E(a.m_command, true));
        // Set after SetFrame so that the stored flag decides the final mark, although the text was
        // converted as an expression either way.
        record->m_frame.m_isExpression = Flag(a, kFirstText) ? 1 : 0;
        return record;
    }
    case 29: {
        auto* record = new UIActionSetVariable;
        const bool nameIsExpression = Flag(a, kVariable);
        CString name = E(a.m_variableName, nameIsExpression);
        int mark = nameIsExpression ? 1 : 0;
        // Only a literal name loses its colon, and only one: ":total" becomes "total". This comes
        // before the keyword lookup so that the lookup sees the name as it will be stored.
        if (!nameIsExpression && !name.IsEmpty() && name[0] == u':') {
            CActionConvertCounter::Report(6);
            name = name.Mid(1);
        }
        int id = 0;
        // A name that equals a keyword is stored as a quoted string and marked as an expression,
        // so it is not taken for the keyword itself. When there is no keyword table the name is
        // kept as it is.
        if (AsKeywords* keywords = AsKeywords::GetInstance(); keywords && keywords->LookupKeyword(name, id)) {
            name = u"\"" + name + u"\"";
            mark = 1;
        }
        record->m_name.SetValue(name);
        record->m_name.m_isExpression = mark;
        SetMarked(record->m_value, a.m_command, Flag(a, kFirstText));
        return record;
    }
    case 30: {
        auto* record = new UIActionSetProperty;
        record->m_property = a.m_propertyType;
        SetMarked(record->m_target, a.m_target, Flag(a, kTarget));
        SetMarked(record->m_value, a.m_command, Flag(a, kFirstText));
        return record;
    }
    case 32: {
        auto* record = new UIActionElseIf;
        record->SetCondition(E(a.m_command, true));
        return record;
    }
    case 34: {
        // One stored type covers both starting and stopping a drag. When the start slot is zero,
        // the other fields are not read.
        if (!a.m_ints12[kDragStart])
            return new UIActionStopDrag;
        auto* record = new UIActionStartDrag;
        SetMarked(record->m_target, a.m_target, Flag(a, kTarget));
        // The four limits are borrowed from unrelated text fields: m_command is left, m_arguments
        // top, m_layerNumber right and m_secondText bottom. They are converted only when the
        // constrain slot is set.
        if (a.m_ints12[kDragConstrain]) {
            record->m_constrain = 1;
            record->m_left.SetValue(E(a.m_command, true));
            record->m_top.SetValue(E(a.m_arguments, true));
            record->m_right.SetValue(E(a.m_layerNumber, true));
            record->m_bottom.SetValue(E(a.m_secondText, true));
        }
        record->m_lock = a.m_ints12[kDragLockCenter] ? 1 : 0;
        return record;
    }
    case 35: {
        auto* record = new UIActionCloneSprite;
        SetMarked(record->m_target, a.m_target, Flag(a, kTarget));
        SetMarked(record->m_newName, a.m_command, Flag(a, kFirstText));
        record->m_depth.SetValue(E(a.m_depth, true));
        return record;
    }
    case 36: {
        auto* record = new UIActionRemoveSprite;
        SetMarked(record->m_target, a.m_target, Flag(a, kTarget));
        return record;
    }
    case 38: {
        auto* record = new UIActionTrace;
        SetMarked(record->m_message, a.m_command, Flag(a, kFirstText));
        return record;
    }
    default:
        return nullptr;
    }
}

// Copies a double quote (which starts or ends a string) or, inside a
// string, an escaped double quote; true when it copied something.
bool CopyQuoting(const CString& text, int& i, bool& inString, CString& out)
{
    const char16_t c = text[i];
    if (c == u'"') {
        inString = !inString;
        out += c;
        return true;
    }
    // Copies both characters and advances i past the first; the caller's loop steps over the
    // second. The string therefore stays open after an escaped quote.
    if (inString && c == u'\\' && i + 1 < text.GetLength() && text[i + 1] == u'"') {
        out += c;
        out += text[i + 1];
        ++i;
        return true;
    }
    return false;
}

// A number literal needs no conversion to a number, and a missing operand must stay null.
bool IsOperandToWrap(AsNode* node)
{
    return node && node->GetType() != kAsNodeNumber;
}

} // namespace

// ---------------------------------------------------------------------------
// Records

int CPicActionConverter::ConvertPicActions(const TVectorOfPicActions& records, UIActionList* list)
{
    for (const CPicAction& record : records) {
        // The conversion works on a copy, so the stored record is left untouched.
        const CPicAction copy = record;
        ConvertPicAction(&copy, list);
    }
    // Validation runs once, after the last record, when begin and end records are all in the list.
    // With a null list nothing is converted and the result is 0.
    return list ? list->ValidateActions() : 0;
}

void CPicActionConverter::ConvertPicAction(const CPicAction* record, UIActionList* list)
{
    if (!record || !list)
        return;
    // A record that MakeStatement does not know is dropped, and the conversion goes on with the
    // next one.
    if (UIAction* statement = MakeStatement(*record))
        list->Add(statement);
}

// ---------------------------------------------------------------------------
// Expressions

CString CPicActionConverter::FixEqualsEquals(const CString& text)
{
    CString out;
    bool inString = false;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        const char16_t next = i + 1 < length ? text[i + 1] : 0;
        // Runs first so that inString is up to date before the operator tests below look at it.
        if (CopyQuoting(text, i, inString, out))
            continue;
        // Copies the pair whole and skips its second character; otherwise the '=' of "<=" would be
        // doubled by the next branch. So "a <= b" stays as it is while "a = b" becomes "a == b".
        if ((c == u'<' || c == u'>') && next == u'=') {
            out += c;
            out += next;
            ++i;
        } else if (c == u'=' && !inString) {
            CActionConvertCounter::Report(0);
            out += u"==";
        } else if (c == u'/' && next == u'/') {
            out += u"/ /";
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

CString CPicActionConverter::FixKeywordCase(const CString& text, bool& changed)
{
    static const char16_t* const keywords[] = {u"true", u"false", u"eq", u"ne", u"le", u"ge",
                                               u"lt",   u"gt",    u"and", u"or", u"not", u"newline"};
    changed = false;
    CString out;
    bool inString = false;
    bool wordStart = true;
    bool lowering = false;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        // A keyword can begin at the start of the text or after white space or a parenthesis,
        // which keeps the tail of a longer word from matching.
        if (!inString && wordStart) {
            for (const char16_t* keyword : keywords) {
                const int n = static_cast<int>(std::char_traits<char16_t>::length(keyword));
                if (i + n >= length)
                    continue;
                bool same = true;
                for (int k = 0; k < n && same; ++k) {
                    char16_t t = text[i + k];
                    if (t >= u'A' && t <= u'Z')
                        t = static_cast<char16_t>(t + 32);
                    same = t == keyword[k];
                }
                const char16_t after = text[i + n];
                // The character after the word must also end it: "NOT(x)" matches "not" and
                // becomes "not(x)", while "ANDY " does not match "and".
                if (same && (IsWhite(after) || after == u'(')) {
                    lowering = true;
                    break;
                }
            }
        }
        // Ends the lowering at the first character after the keyword, before that character is
        // written, so that only the matched word changes.
        if (!inString && (IsWhite(c) || c == u'(' || c == u')'))
            lowering = false;
        if (c == u'"')
            inString = !inString;
        char16_t written = c;
        if (lowering && c >= u'A' && c <= u'Z') {
            written = static_cast<char16_t>(c + 32);
            // Set only when a letter really changes, so text that already has lowercase keywords
            // causes no report.
            changed = true;
        }
        out += written;
        wordStart = IsWhite(c) || c == u'(' || c == u')';
    }
    return out;
}

CString CPicActionConverter::FixStringAdd(const CString& text)
{
    CString out;
    bool inString = false;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        const char16_t next = i + 1 < length ? text[i + 1] : 0;
        if (CopyQuoting(text, i, inString, out))
            continue;
        if (c == u'&' && !inString) {
            CActionConvertCounter::Report(4);
            // Since "add" is a word, it needs spaces where the symbol did not: "a&b" becomes "a
            // add b", and "a & b" gets no extra spaces.
            if (i == 0 || !IsWhite(text[i - 1]))
                out += u' ';
            out += u"add";
            if (i + 1 >= length || !IsWhite(next))
                out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

AsNode* CPicActionConverter::ConvertF4Tree(AsNode* node, bool& tooDeep, int depth)
{
    if (!node)
        return nullptr;
    // Stops the descent so that deeply nested input cannot exhaust the stack. The tree may then be
    // only partly converted, and ConvertExpr discards it when tooDeep is set.
    if (depth >= kMaxDepth) {
        tooDeep = true;
        return nullptr;
    }
    // Children are handled first, so an outer operator wraps operands that are already converted.
    // A returned node replaces the child; null means the child stays, though nodes below it may
    // have changed in place.
    for (int i = 0; i < node->GetNumChild(); ++i)
        if (AsNode* replacement = ConvertF4Tree(node->GetChild(i), tooDeep, depth + 1))
            node->SetChild(i, replacement);
    if (node->GetType() != kAsNodeOper)
        return nullptr;
    auto* oper = static_cast<AsOper*>(node);
    switch (oper->GetOperator()) {
    case kAsOpAdd:
    case kAsOpEqualSign:
    case kAsOpEqual:
    case kAsOpAngleNotEqual:
    case kAsOpLess:
    case kAsOpGreater:
    case kAsOpLessOrEqual:
    case kAsOpGreaterOrEqual:
        break;
    default:
        return nullptr;
    }
    CActionConvertCounter::Report(2);
    // Gives "a + 1" the form Number(a) + 1. In "a + b + 2" the inner sum is itself an operand that
    // is not a number literal, so it is wrapped again: Number(Number(a) + Number(b)) + 2.
    auto wrap = [](AsNode* operand) -> AsNode* {
        return IsOperandToWrap(operand) ? new AsOper(kAsOpToNumber, operand, nullptr, nullptr) : operand;
    };
    return new AsOper(oper->GetOperator(), wrap(oper->GetFirst()), wrap(oper->GetSecond()), nullptr);
}

CString CPicActionConverter::ConvertExpr(const CString& text, bool isExpression)
{
    if (!isExpression)
        return text;
    // The text passes come before parsing because they rewrite old operators into the current ones
    // that the tree step looks for, such as "==" for "=".
    CString fixed = FixEqualsEquals(text);
    bool lowered = false;
    fixed = FixKeywordCase(fixed, lowered);
    if (lowered)
        CActionConvertCounter::Report(3);
    fixed = FixStringAdd(fixed);

    AsNode* root = nullptr;
    // The parser gets its own copy, so the corrected text remains available as the fallback.
    CString parsed = fixed;
    if (!scriptparser::ParseScript(kActionFragment, parsed, kAsCompileStoredActions, kAsCompileStoredActions, 4, 0,
                                   &root) ||
        !root) {
        // A failed parse can still hand back a tree, which has to be released before the corrected
        // text is returned.
        if (root)
            root->Release();
        return fixed;
    }
    bool tooDeep = false;
    // Replacements below the root were already set into the tree, so only a new root has to be
    // swapped in here. It takes a reference of its own to balance the Release at the end.
    if (AsNode* replacement = ConvertF4Tree(root, tooDeep)) {
        replacement->AddRef();
        root->Release();
        root = replacement;
    }
    // The corrected text stands unless every later step succeeds: a tree that is too deep or does
    // not print as one expression falls back to it.
    CString result = fixed;
    if (!tooDeep) {
        // Without this mark the converter would treat the root as an operand and make no record to
        // read the text from.
        root->SetStatementMark(AsNode::kStatement);
        ConvertUIAction converter;
        converter.GenerateNode(root);
        std::vector<UIAction*> made = converter.TakeStatements();
        // Type 41 is the evaluate record, which makes the cast below valid. Several records, or a
        // single one of another type, mean the text was not a plain expression.
        if (!converter.TooDeep() && made.size() == 1 && made[0]->GetActionType() == 41)
            result = static_cast<UIActionEvaluate*>(made[0])->m_expression.m_value;
        // TakeStatements hands over ownership, so the records are deleted here whether or not one
        // was used; the result already holds its text.
        for (UIAction* record : made)
            delete record;
    }
    root->Release();
    return result;
}

// ---------------------------------------------------------------------------
// Reports

void CActionConvertCounter::Report(int kind)
{
    // Indexed by the kind passed to Report, so the order must match the numbers used by the
    // callers. The null places keep later kinds at their index.
    static const char* const texts[] = {
        "$$$/IDS_CONVERT_EQUALITY=The old equality operator '=' was converted to '=='",
        nullptr,
        "$$$/IDS_CONVERT_NUMBERIZE=x op y was converted to Number(x) op Number(y) for operators +, #{lsaquo}, "
        "#{rsaquo}, #{lsaquo}=, #{rsaquo}=, =, and #{lsaquo}#{rsaquo}",
        "$$$/IDS_CONVERT_KEYWORDCASE=Mixed case keywords (AND, EQ, etc.) were converted to lowercase",
        "$$$/IDS_CONVERT_STRINGADD=The old string concatenation operator '&' was converted to 'add'",
        nullptr,
        "$$$/IDS_CONVERT_COLONVARS=Leading ':' was stripped from the beginning of variable names",
    };
    // Reports belong to the document being read; without one, conversions still take place but
    // nothing is written.
    CDocumentModel* doc = CDocumentModel::s_ReadPageDoc;
    if (!doc || kind < 0 || kind >= 32)
        return;
    // One bit per kind makes each report appear once per document: kind 4 uses 0x10, so a second
    // '&' stays silent. The limit of 32 above keeps the shift within the width of the mask.
    const uint32_t bit = 1u << kind;
    if (doc->m_reportedScriptConversions & bit)
        return;
    doc->m_reportedScriptConversions |= bit;
    CStringZ heading;
    heading.LoadString("$$$/IDS_CONVERT_WARNING=Automatic conversion performed to update your ActionScript to Kesto "
                       "Professional Dunmere5.5:");
    CStringZ entry;
    // The bound is tested before the array is read, since kinds from 7 to 31 pass the check above
    // but have no text.
    if (kind < 7 && texts[kind])
        entry.LoadString(texts[kind]);
    auto& trace = kestoprocore::trace::TraceHost::Get();
    trace.AppendLine(heading.GetString(), true);
    trace.AppendLine(u"* " + std::u16string(entry.GetString()), true);
    trace.AppendLine(std::u16string(), true);
}
