/*
 * Builds the expression and small statement nodes of the syntax tree, works out operator types,
 * and moves the nodes to and from archives. Constructors put their operands into fixed child
 * slots, and some also set a type name while leaving the type id unknown. Every Serialize here
 * runs the framing first, then a version, then the node's own fields and last its children. The
 * same calls serve storing and loading, so their order is the record layout. The player statements
 * also report a built-in function id and, for some, a parameter list.
 */
#include "ASCompilerShared/AsExprNodes.h"

#include "ASCompilerShared/AscFile.h"

namespace {

// Function ids of the movie-clip methods (the built-in function table).
constexpr int kFunctionPlay = 8;
constexpr int kFunctionStop = 9;
constexpr int kFunctionStopDrag = 13;
constexpr int kFunctionGetURL = 25;
constexpr int kFunctionLoadMovie = 26;
constexpr int kFunctionLoadVariables = 28;
constexpr int kFunctionUnloadMovie = 30;

// An absent operand counts as unknown, so the type rules below need no null checks of their own.
int TypeOf(const AsNode* node)
{
    return node ? node->GetTypeId() : kAsTypeUnknown;
}

} // namespace

// ----- AsOper

AsOper::AsOper(int op, AsNode* first, AsNode* second, AsNode* third) : m_op(op)
{
    // All three slots are filled even for a unary operator, so the slot numbers used by Typecheck
    // and the getters hold for every operator.
    Construct({first, second, third});
}

void AsOper::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_op);
    Children(archive);
}

// Works from the type ids the operands already carry and does not descend into them. Operands must
// therefore be checked before their operator, or the result is built from stale or unknown ids.
void AsOper::Typecheck()
{
    const int left = TypeOf(Member(0));
    const int right = TypeOf(Member(1));
    // Starting from the node's current id lets an operator without a rule below keep the type it
    // has.
    int result = GetTypeId();
    switch (m_op) {
    case kAsOpAdd:
    case kAsOpInternal1:
    case kAsOpAddAssign:
        // Strings concatenate; two numbers add; anything else is known only
        // when the program runs.
        if (left == kAsTypeString || right == kAsTypeString)
            result = kAsTypeString;
        else if (left == kAsTypeNumber && right == kAsTypeNumber)
            result = kAsTypeNumber;
        else
            result = kAsTypeUnknown;
        break;
    // These give a number whatever the operands are, so "a" - 1 is typed as a number although "a"
    // + 1 is a string. The compound assignments belong here too, except the adding one, which
    // follows the rule for "+".
    case kAsOpSubtract: case kAsOpMultiply: case kAsOpDivide: case kAsOpModulo: case kAsOpNegate:
    case kAsOpToNumber: case kAsOpGetTimer: case kAsOpInternal32: case kAsOpRandom: case kAsOpInt:
    case kAsOpSubtractAssign: case kAsOpMultiplyAssign: case kAsOpDivideAssign: case kAsOpModuloAssign:
    case kAsOpBitAndAssign: case kAsOpBitOrAssign: case kAsOpBitXorAssign: case kAsOpUnaryPlus:
    case kAsOpPreIncrement: case kAsOpPreDecrement: case kAsOpPostIncrement: case kAsOpPostDecrement:
    case kAsOpIncrementValue: case kAsOpDecrementValue: case kAsOpBitAnd: case kAsOpBitOr: case kAsOpBitXor:
    case kAsOpBitNot: case kAsOpShiftLeft: case kAsOpShiftRight: case kAsOpShiftRightUnsigned:
    case kAsOpShiftLeftAssign: case kAsOpShiftRightAssign: case kAsOpShiftRightUnsignedAssign:
        result = kAsTypeNumber;
        break;
    case kAsOpEqualSign: case kAsOpEqual: case kAsOpAngleNotEqual: case kAsOpNotEqual: case kAsOpLess:
    case kAsOpGreater: case kAsOpLessOrEqual: case kAsOpGreaterOrEqual: case kAsOpWordAnd: case kAsOpWordOr:
    case kAsOpWordNot: case kAsOpLogicalNot: case kAsOpStringEq: case kAsOpStringNe: case kAsOpStringLt:
    case kAsOpStringGt: case kAsOpStringLe: case kAsOpStringGe: case kAsOpStrictEqual: case kAsOpStrictNotEqual:
    case kAsOpInstanceof:
        result = kAsTypeBoolean;
        break;
    // These yield one of their operands rather than a Boolean, so the type is known only when both
    // sides agree: number && number is a number, number && string is unknown. The word forms "and"
    // and "or" are Boolean above.
    case kAsOpLogicalAnd:
    case kAsOpLogicalOr:
        result = left == right ? left : kAsTypeUnknown;
        break;
    case kAsOpToString: case kAsOpStringAdd: case kAsOpGetVersion: case kAsOpTargetPath: case kAsOpTypeof:
        result = kAsTypeString;
        break;
    // The condition in slot 0 plays no part; c ? 1 : 2 is a number, and c ? 1 : "x" is unknown.
    case kAsOpConditional: {
        const int thenType = TypeOf(Member(1));
        result = thenType == TypeOf(Member(2)) ? thenType : kAsTypeUnknown;
        break;
    }
    // The value of an assignment or a comma expression is its second operand, so the type of the
    // first is ignored.
    case kAsOpAssign:
    case kAsOpComma:
        result = right;
        break;
    case kAsOpArrayLiteral:
        result = kAsTypeArray;
        break;
    case kAsOpObjectLiteral:
        result = kAsTypeObject;
        break;
    case kAsOpVoid:
        result = kAsTypeVoid;
        break;
    default:
        break;
    }
    SetTypeId(result);
}

// ----- literals

AsNumber::AsNumber(double value, const CString& sourceText) : m_value(value), m_sourceText(sourceText)
{
    SetType(kAsTypeUnknown, gNumberTypeName());
}

void AsNumber::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Double(archive, m_value);
    asrecord::Text(archive, m_sourceText);
    asrecord::Bytes(archive, m_narrowText);
}

AsGroup::AsGroup(AsNode* inner)
{
    Construct({inner});
}

// With no inner expression the group keeps its present type id.
void AsGroup::Typecheck()
{
    if (const AsNode* inner = Member(0))
        SetTypeId(inner->GetTypeId());
}

// Null and undefined get no type name, since neither belongs to one of the named types.
AsConstant::AsConstant(int kind) : m_kind(kind)
{
    if (kind == kTrue || kind == kFalse)
        SetType(kAsTypeUnknown, gBooleanTypeName());
    else if (kind == kNewline)
        SetType(kAsTypeUnknown, gStringTypeName());
}

void AsConstant::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_kind);
}

AsString::AsString(const CString& text, char16_t quote) : m_text(text), m_quote(quote)
{
    SetType(kAsTypeUnknown, gStringTypeName());
}

// The flag must be cleared along with the bytes, or GetStringA would go on returning the form
// cached for the old text.
void AsString::SetString(const CString& text)
{
    m_text = text;
    m_narrow.clear();
    m_narrowValid = false;
}

// Converts on first use and keeps the result. A separate flag is needed because an empty text also
// converts to empty bytes. The returned reference is to the node's own buffer, which SetString
// clears.
const std::string& AsString::GetStringA()
{
    if (!m_narrowValid) {
        ConvertWideToMBCS(m_text, m_narrow);
        m_narrowValid = true;
    }
    return m_narrow;
}

// The multibyte form is stored as it stands, so it is empty when nothing has asked for it yet. The
// quote character follows its flag byte only when there is one; a name ends its record with a flag
// of 0.
void AsString::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Text(archive, m_text);
    asrecord::Bytes(archive, m_narrow);
    unsigned char quoted = m_quote != 0 ? 1 : 0;
    asrecord::Byte(archive, quoted);
    if (archive.IsStoring()) {
        if (quoted)
            archive << CString(m_quote);
        return;
    }
    // Empty bytes in a record may just mean that no conversion had been made, so they are not
    // taken as valid and GetStringA converts again on demand.
    m_narrowValid = !m_narrow.empty();
    m_quote = 0;
    if (quoted) {
        CString quote;
        archive >> quote;
        // Only the first character counts, and an empty quote text reads back as no quote.
        m_quote = quote.IsEmpty() ? 0 : quote[0];
    }
}

AsComment::AsComment(const CString& text, bool block) : m_text(text), m_block(block ? 1 : 0) {}

void AsComment::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Text(archive, m_text);
    asrecord::Bytes(archive, m_narrow);
    asrecord::Flag(archive, m_block);
    if (archive.IsLoading())
        m_narrowValid = !m_narrow.empty();
}

// ----- references

AsProperty::AsProperty(AsNode* target, int number, bool callForm) : m_number(number), m_callForm(callForm ? 1 : 0)
{
    Construct({target});
    const CString& name = TypeNameOf(number);
    if (!name.IsEmpty())
        SetType(kAsTypeUnknown, name);
}

// Returns a reference, so the empty result must be a static object that outlives the call. Numbers
// outside 0 to 21 give that empty text, and the constructor then sets no type.
const CString& AsProperty::TypeNameOf(int number)
{
    static const CString none;
    switch (number) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 10: case 12: case 16: case 18:
    case 20: case 21:
        return gNumberTypeName();
    case 11: case 13: case 14: case 15: case 19:
        return gStringTypeName();
    case 7: case 17:
        return gBooleanTypeName();
    default:
        return none;
    }
}

void AsProperty::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_number);
    asrecord::Flag(archive, m_callForm);
    Children(archive);
}

AsVariable::AsVariable(AsNode* name, int kind) : m_kind(kind)
{
    Construct({name});
}

void AsVariable::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_kind);
    asrecord::Int(archive, m_memberKind);
    asrecord::Text(archive, m_prefix);
    Children(archive);
}

AsArrayReference::AsArrayReference(AsNode* object, AsNode* member, int accessKind) : m_accessKind(accessKind)
{
    Construct({object, member});
}

void AsArrayReference::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_accessKind);
    Children(archive);
}

// ----- string built-ins

AsSubstring::AsSubstring(AsNode* string, AsNode* index, AsNode* count, bool multibyte)
    : m_multibyte(multibyte ? 1 : 0)
{
    Construct({string, index, count});
    SetType(kAsTypeUnknown, gStringTypeName());
}

void AsSubstring::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Flag(archive, m_multibyte);
    Children(archive);
}

// A null type name leaves the node untyped. AsAsciiToChar passes null, while the length and
// character code nodes pass the number type.
AsStringBuiltin::AsStringBuiltin(AsNode* operand, bool multibyte, const CString* typeName)
    : m_multibyte(multibyte ? 1 : 0)
{
    Construct({operand});
    if (typeName)
        SetType(kAsTypeUnknown, *typeName);
}

void AsStringBuiltin::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Flag(archive, m_multibyte);
    Children(archive);
}

AsStringLength::AsStringLength(AsNode* string, bool multibyte)
    : AsStringBuiltin(string, multibyte, &gNumberTypeName())
{
}

AsCharToAscii::AsCharToAscii(AsNode* character, bool multibyte)
    : AsStringBuiltin(character, multibyte, &gNumberTypeName())
{
}

AsAsciiToChar::AsAsciiToChar(AsNode* code, bool multibyte) : AsStringBuiltin(code, multibyte, nullptr) {}

// ----- player statements

AsGetURL::AsGetURL(AsNode* url, AsNode* target, int method) : m_method(method)
{
    Construct({url, target});
}

int AsGetURL::GetStatementType()
{
    return kFunctionGetURL;
}

// Makes a fresh list on each call, unlike AsLoadMovie, which hands out its own child. Entries are
// positional, so the method is added only after a target: a URL, a target and POST give three
// entries, while a URL and POST without a target give one.
AsList* AsGetURL::GetParameterList()
{
    auto* list = new AsList;
    list->Append(Member(0));
    if (AsNode* target = Member(1)) {
        list->Append(target);
        const char16_t* method = m_method == kAsMethodGet ? u"GET" : m_method == kAsMethodPost ? u"POST" : nullptr;
        if (method)
            list->Append(new AsVariable(new AsString(CString(method)), AsVariable::kPlain));
    }
    return list;
}

void AsGetURL::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Int(archive, m_method);
    Children(archive);
}

AsLoadMovie::AsLoadMovie(AsNode* url, AsNode* target, int method, bool variables, bool numbered, AsNode* arguments)
    : m_method(method), m_variables(variables ? 1 : 0), m_numbered(numbered ? 1 : 0)
{
    Construct({url, target, arguments});
}

// The numbered test comes first, so both numbered forms return -1 whether they load a movie or
// variables.
int AsLoadMovie::GetStatementType()
{
    if (m_numbered)
        return -1;
    return m_variables ? kFunctionLoadVariables : kFunctionLoadMovie;
}

// Null when the arguments are absent or are not a list, so callers must check.
AsList* AsLoadMovie::GetParameterList()
{
    return dynamic_cast<AsList*>(m_children[2]);
}

void AsLoadMovie::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    // The children are handled one by one because the version read decides whether the third is in
    // the record. Reading it from a version 0 record would consume data that belongs to whatever
    // follows. A new field needs a higher version and a similar test.
    const int version = asrecord::Version(archive, 1);
    asrecord::Int(archive, m_method);
    asrecord::Flag(archive, m_variables);
    asrecord::Flag(archive, m_numbered);
    Child(archive, 0);
    Child(archive, 1);
    // Version 0 has no arguments.
    if (version != 0)
        Child(archive, 2);
}

AsUnloadMovie::AsUnloadMovie(AsNode* target, bool numbered) : m_numbered(numbered ? 1 : 0)
{
    Construct({target});
}

// As with AsLoadMovie, the numbered form has no function id here and gives -1.
int AsUnloadMovie::GetStatementType()
{
    return m_numbered ? -1 : kFunctionUnloadMovie;
}

void AsUnloadMovie::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    asrecord::Flag(archive, m_numbered);
    Children(archive);
}

// The directive has no data of its own, yet its version is still part of the record and must be
// read back.
void AsStrict::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
}

int AsPlay::GetStatementType()
{
    return kFunctionPlay;
}

int AsStop::GetStatementType()
{
    return kFunctionStop;
}

int AsStopDrag::GetStatementType()
{
    return kFunctionStopDrag;
}
