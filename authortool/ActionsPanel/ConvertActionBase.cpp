// Expression text from the syntax tree.
#include "ActionsPanel/ConvertUIAction.h"

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/AscAutoFormat.h"
#include "Utility/StringUtilities.h"

namespace {

// The text of a binary operator, with its spacing; null for codes that are
// not binary operators.
const char16_t* BinaryText(int op)
{
    // The blanks are part of the text because GenerateOper puts it directly between the operands.
    // The word operators depend on them: without blanks, a eq b would come out as aeqb.
    switch (op) {
    case kAsOpAdd: return u"+";
    case kAsOpSubtract: return u"-";
    case kAsOpMultiply: return u"*";
    case kAsOpDivide: return u"/";
    case kAsOpModulo: return u"%";
    case kAsOpEqualSign:
    case kAsOpAssign: return u"=";
    case kAsOpEqual: return u" == ";
    case kAsOpAngleNotEqual: return u"<>";
    case kAsOpNotEqual: return u" != ";
    case kAsOpLess: return u"<";
    case kAsOpGreater: return u">";
    case kAsOpLessOrEqual: return u"<=";
    case kAsOpGreaterOrEqual: return u">=";
    case kAsOpWordAnd: return u" and ";
    case kAsOpLogicalAnd: return u" && ";
    case kAsOpWordOr: return u" or ";
    case kAsOpLogicalOr: return u" || ";
    case kAsOpStringEq: return u" eq ";
    case kAsOpStringAdd: return u" add ";
    case kAsOpStringNe: return u" ne ";
    case kAsOpStringLt: return u" lt ";
    case kAsOpStringGt: return u" gt ";
    case kAsOpStringLe: return u" le ";
    case kAsOpStringGe: return u" ge ";
    case kAsOpAddAssign: return u" += ";
    case kAsOpSubtractAssign: return u" -= ";
    case kAsOpMultiplyAssign: return u" *= ";
    case kAsOpDivideAssign: return u" /= ";
    case kAsOpModuloAssign: return u" %= ";
    case kAsOpBitAndAssign: return u" &= ";
    case kAsOpBitOrAssign: return u" |= ";
    case kAsOpBitXorAssign: return u" ^= ";
    case kAsOpComma: return u", ";
    case kAsOpBitAnd: return u" & ";
    case kAsOpBitOr: return u" | ";
    case kAsOpBitXor: return u" ^ ";
    case kAsOpShiftLeft: return u" << ";
    case kAsOpShiftRight: return u" >> ";
    case kAsOpShiftRightUnsigned: return u" >>> ";
    case kAsOpShiftLeftAssign: return u" <<= ";
    case kAsOpShiftRightAssign: return u" >>= ";
    case kAsOpShiftRightUnsignedAssign: return u" >>>= ";
    case kAsOpStrictEqual: return u" === ";
    case kAsOpStrictNotEqual: return u" !== ";
    default: return nullptr;
    }
}

// The function of a one-operand call operator; 0 for none.
int CallFunction(int op)
{
    // The result is an id for Function(). Zero serves as "no call form", and GenerateOper then
    // prints nothing for the operator.
    switch (op) {
    case kAsOpToNumber: return 63;
    case kAsOpToString: return 64;
    case kAsOpRandom: return 54;
    case kAsOpInt: return 51;
    case kAsOpTargetPath: return 62;
    default: return 0;
    }
}

bool IsStringOperand(const AsNode* node)
{
    return node && node->GetType() == kAsNodeString;
}

} // namespace

CString ConvertActionBase::Keyword(int id)
{
    // Stays empty when there is no keyword table, so callers can append the result without a
    // check.
    CString text;
    if (AsKeywords* keywords = AsKeywords::GetInstance())
        keywords->GetKeyword(id, text);
    return text;
}

CString ConvertActionBase::Function(int id)
{
    CString text;
    if (AsKeywords* keywords = AsKeywords::GetInstance())
        keywords->GetFunction(id, text);
    return text;
}

void ConvertActionBase::Dispatch(AsNode* node)
{
    if (!node)
        return;
    // A node at the depth limit adds no text and sets m_tooDeep, which nothing here clears again.
    // The printed text is then incomplete, and the flag is how a caller can tell.
    if (m_depth >= kMaxDepth) {
        m_tooDeep = true;
        return;
    }
    ++m_depth;
    // The qualified call goes to the node dispatch of the base class. An unqualified call would
    // come back through GenerateNode to this method with the same node until the depth limit
    // stopped it.
    AsGenBase::GenerateNode(node);
    --m_depth;
}

void ConvertActionBase::GenerateNode(AsNode* node)
{
    if (!node)
        return;
    // A string literal leaves the flag as it was; any other node sets it. So "a" alone can still
    // count as plain text, while "a"+b is an expression because of its operator node. The flag is
    // set before the dispatch, so code that runs for the node already sees it.
    if (node->GetType() != kAsNodeString)
        isExpression = true;
    Dispatch(node);
}

void ConvertActionBase::DoneExpression()
{
    paramText = exprText;
    const int length = paramText.GetLength();
    // Plain text loses its quotes and escapes: "stop" with its quotes has 6 units, and the 4 in
    // the middle are kept. The minimum of 2 prevents a single quote character from counting as
    // both opening and closing quote. exprText keeps the quoted form, which the assignment case in
    // ConvertUIAction::GenerateNode reads afterwards.
    if (!isExpression && length >= 2) {
        const char16_t first = paramText[0];
        if ((first == u'"' || first == u'\'') && paramText[length - 1] == first)
            paramText = AsScan::UnescapeStringLiteral(paramText.Mid(1, length - 2).GetString());
    }
    inParameter = false;
}

void ConvertActionBase::PrefixOperand(AsNode* node)
{
    // An operator below a prefix needs parentheses to keep its grouping: without them, ! applied
    // to a == b would print as !a == b, which negates a alone. Names, calls and literals are
    // printed bare.
    const bool wrap = node && node->GetType() == kAsNodeOper;
    if (wrap)
        exprText += u"(";
    GenerateNode(node);
    if (wrap)
        exprText += u")";
}

void ConvertActionBase::CommaList(AsNode* list)
{
    if (!list)
        return;
    // A single node that is not wrapped in a list counts as one entry. Lists are walked here
    // because GenerateList puts no separator between elements.
    if (list->GetType() != kAsNodeList) {
        GenerateNode(list);
        return;
    }
    auto* entries = static_cast<AsList*>(list);
    for (int i = 0; i < entries->GetCount(); ++i) {
        if (i > 0)
            exprText += u", ";
        GenerateNode(entries->GetElement(i));
    }
}

void ConvertActionBase::Call(int function, AsNode* operand)
{
    exprText += Function(function);
    exprText += u"(";
    GenerateNode(operand);
    exprText += u")";
}

void ConvertActionBase::GenerateOper(AsOper* node)
{
    const int op = node->GetOperator();
    AsNode* first = node->GetFirst();
    AsNode* second = node->GetSecond();
    // Binary operators share one path: left operand, text, right operand. Operators without an
    // entry in that table go on to the switch below.
    if (const char16_t* text = BinaryText(op)) {
        GenerateNode(first);
        exprText += text;
        GenerateNode(second);
        return;
    }
    switch (op) {
    case kAsOpInstanceof:
        GenerateNode(first);
        exprText += u" " + Keyword(571) + u" ";
        GenerateNode(second);
        return;
    case kAsOpNegate: exprText += u"-"; PrefixOperand(first); return;
    case kAsOpWordNot: exprText += u"not "; PrefixOperand(first); return;
    case kAsOpLogicalNot: exprText += u"!"; PrefixOperand(first); return;
    case kAsOpUnaryPlus: exprText += u"+"; PrefixOperand(first); return;
    case kAsOpBitNot: exprText += u"~"; PrefixOperand(first); return;
    case kAsOpTypeof: exprText += Keyword(533) + u" "; PrefixOperand(first); return;
    case kAsOpVoid: exprText += Keyword(542) + u" "; PrefixOperand(first); return;
    case kAsOpPreIncrement: exprText += u"++"; GenerateNode(first); return;
    case kAsOpPreDecrement: exprText += u"--"; GenerateNode(first); return;
    case kAsOpPostIncrement: GenerateNode(first); exprText += u"++"; return;
    case kAsOpPostDecrement: GenerateNode(first); exprText += u"--"; return;
    case kAsOpConditional:
        GenerateNode(first);
        exprText += u" ? ";
        GenerateNode(second);
        exprText += u" : ";
        GenerateNode(node->GetThird());
        return;
    case kAsOpGetTimer: exprText += Function(66) + u"()"; return;
    case kAsOpGetVersion: exprText += Function(61) + u"()"; return;
    case kAsOpArrayLiteral:
        exprText += u"[";
        CommaList(first);
        exprText += u"]";
        return;
    case kAsOpObjectLiteral: {
        exprText += u"{";
        // A null or non-list operand gives {}. Members are AsLocalVar nodes here, printed as
        // name:value, so x with the value 1 becomes {x:1}.
        if (first && first->GetType() == kAsNodeList) {
            auto* members = static_cast<AsList*>(first);
            for (int i = 0; i < members->GetCount(); ++i) {
                if (i > 0)
                    exprText += u", ";
                AsNode* member = members->GetElement(i);
                if (member && member->GetType() == kAsNodeLocalVar) {
                    auto* local = static_cast<AsLocalVar*>(member);
                    if (AsString* name = local->GetName())
                        exprText += name->GetString();
                    exprText += u":";
                    GenerateNode(local->GetValue());
                }
            }
        }
        exprText += u"}";
        return;
    }
    default:
        break;
    }
    // Reached by operators that neither the table nor the switch handled. Those with a function id
    // are printed as a call on the first operand.
    if (const int function = CallFunction(op))
        Call(function, first);
}

void ConvertActionBase::GenerateNumber(AsNumber* node)
{
    // Taken from the source text and not formatted from a value, so the notation of the number is
    // kept.
    exprText += node->GetSourceText();
}

void ConvertActionBase::GenerateString(AsString* node)
{
    // A node without a recorded quote character gets double quotes. DoneExpression relies on both
    // ends being the same character.
    const char16_t quote = node->GetQuote() ? node->GetQuote() : u'"';
    exprText += quote;
    // During auto format the string goes out as it is stored; otherwise it is escaped, and
    // DoneExpression undoes that when it turns the literal into plain text.
    exprText += AscAutoFormat::InAutoFormat() ? node->GetString() : SketchUtilities::EscapeString(node->GetString(), true);
    exprText += quote;
}

void ConvertActionBase::GenerateConstant(AsConstant* node)
{
    // Indexed by the node's kind, so the order must match the kinds: 0 prints true, 3 prints null.
    // A kind outside 0 to 4 prints nothing.
    static const char16_t* const texts[] = {u"true", u"false", u"newline", u"null", u"undefined"};
    const int kind = node->GetKind();
    if (kind >= 0 && kind < 5)
        exprText += texts[kind];
}

void ConvertActionBase::GenerateVariable(AsVariable* node)
{
    AsNode* name = node->GetName();
    if (node->GetKind() == AsVariable::kPlain) {
        // A name is held as a string node; going through GenerateNode would print it with quotes.
        if (IsStringOperand(name))
            exprText += static_cast<AsString*>(name)->GetString();
        else
            GenerateNode(name);
        return;
    }
    // For variables that are not plain, the kind is itself the function id, so no mapping is
    // needed.
    Call(node->GetKind(), name);
}

void ConvertActionBase::GenerateArrayReference(AsArrayReference* node)
{
    GenerateNode(node->GetObject());
    AsNode* member = node->GetMember();
    // The access kind is the separator character itself, which is why it can be cast and appended.
    // A member that is not a string literal cannot follow such a separator and is printed in
    // brackets, even if the node was not a bracket access.
    if (node->GetAccessKind() != AsArrayReference::kBracket && IsStringOperand(member)) {
        exprText += static_cast<char16_t>(node->GetAccessKind());
        exprText += static_cast<AsString*>(member)->GetString();
        return;
    }
    exprText += u"[";
    GenerateNode(member);
    exprText += u"]";
}

void ConvertActionBase::GenerateProperty(AsProperty* node)
{
    const CString name = AsProperties::GetInstance() ? AsProperties::GetInstance()->GetPropertyVariable(node->GetNumber())
                                                     : CString();
    AsNode* target = node->GetTarget();
    // The call form prints the target as an expression followed by the property name. The other
    // form puts a non-empty literal target before the name without quotes, so a target a gives
    // a:name.
    if (node->IsCallForm()) {
        exprText += Function(55) + u"(";
        GenerateNode(target);
        exprText += u", " + name + u")";
        return;
    }
    if (IsStringOperand(target) && !static_cast<AsString*>(target)->GetString().IsEmpty())
        exprText += static_cast<AsString*>(target)->GetString() + u":";
    exprText += name;
}

void ConvertActionBase::GenerateSubstring(AsSubstring* node)
{
    exprText += Function(node->IsMultibyte() ? 50 : 49) + u"(";
    GenerateNode(node->GetString());
    exprText += u", ";
    GenerateNode(node->GetIndex());
    // The count is optional; without it the call ends after the index.
    if (node->GetCount()) {
        exprText += u", ";
        GenerateNode(node->GetCount());
    }
    exprText += u")";
}

void ConvertActionBase::GenerateStringLength(AsStringLength* node)
{
    Call(node->IsMultibyte() ? 53 : 52, node->GetOperand());
}

void ConvertActionBase::GenerateCharToAscii(AsCharToAscii* node)
{
    Call(node->IsMultibyte() ? 58 : 56, node->GetOperand());
}

void ConvertActionBase::GenerateAsciiToChar(AsAsciiToChar* node)
{
    Call(node->IsMultibyte() ? 59 : 57, node->GetOperand());
}

void ConvertActionBase::GenerateGroup(AsGroup* node)
{
    exprText += u"(";
    GenerateNode(node->GetInner());
    exprText += u")";
}

void ConvertActionBase::GenerateList(AsList* node)
{
    // Elements follow each other without a separator. Argument lists therefore go through
    // CommaList.
    for (int i = 0; i < node->GetCount(); ++i)
        GenerateNode(node->GetElement(i));
}
