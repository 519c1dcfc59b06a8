/*
 * Folds constant parts of a syntax tree before code is generated, following the rules of the
 * target player version. Walk goes through the tree bottom-up, so each Optimize helper sees
 * children that are already folded. A helper answers null to keep its node, or else a replacement,
 * which Walk puts into the parent and the outer Optimize puts at the root. Constant is the common
 * view of a literal operand, with its kind, number, text and truth, and the helpers decide from it
 * alone whether and how to fold.
 */
#include "ASCompilerShared/AsOptimizer.h"

#include <cmath>
#include <limits>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsParse.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AscFile.h"
#include "playerengine/NumberConversion.h"
#include "playerengine/NumberFunctions.h"
#include "revozodod/NumberText.h"

// These four tables belong to the class, not to one optimizer. Each starts null, is built by the
// first lookup that needs it, without a lock, and is then kept for later trees.
FMap<CString, const CString&, double, double>* AsOptimizer::m_MathPropertyMap = nullptr;
FMap<CString, const CString&, double, double>* AsOptimizer::m_NumberPropertyMap = nullptr;
FMap<CString, const CString&, double, double>* AsOptimizer::m_KeyPropertyMap = nullptr;
FMap<CString, const CString&, AsOptimizer::MathFunction, AsOptimizer::MathFunction>* AsOptimizer::m_MathFunctionMap =
    nullptr;

namespace {

// The deepest tree folded; deeper parts stay as they are (the generator
// reports them).
constexpr int kMaxFoldDepth = 4 * AsParse::kMaxNesting;

// Keys are matched by exact case, while the callers compare the object name without case:
// `math.PI` is folded, `Math.pi` stays as it is.
template <class VALUE>
FMap<CString, const CString&, VALUE, VALUE>* NewTable()
{
    auto* map = new FMap<CString, const CString&, VALUE, VALUE>(10);
    map->InitHashTable(17);
    map->SetCaseSensitive(true);
    return map;
}

// The value of a string that is no hexadecimal or octal literal: the
// number it reads as; false when it reads as none (blank texts included,
// which players convert differently).
bool StringValue(const CString& text, double& value)
{
    return ConvertStringToDoubleW(text.GetString(), &value, 1);
}

// Truncated toward zero to a signed 32-bit integer; NaN, the infinities
// and values outside give -2147483648.
int ToInt32(double x)
{
    // The special values and the range are tested before the cast, because converting an
    // out-of-range double to int is undefined in C++. So -3.7 gives -3, while 4294967295 gives
    // -2147483648 and does not wrap to -1.
    if (std::isnan(x) || std::isinf(x))
        return std::numeric_limits<int>::min();
    const double t = std::trunc(x);
    if (t < -2147483648.0 || t > 2147483647.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

// The unsigned 32-bit conversion of the bit operators.
unsigned long long ToUint32(double x)
{
    if (std::isnan(x) || std::isinf(x))
        return 0;
    // Taking the floor of the magnitude and putting the sign back rounds toward zero, so -1.5
    // becomes -1 and not -2.
    double t = std::floor(std::fabs(x));
    if (x < 0)
        t = -t;
    // Whole numbers beyond 32 bits keep their low 32 bits, also negative
    // ones.
    if (std::fabs(t) > 4294967295.0)
        t = KestoMod(t, 4294967296.0);
    // Negative values move to their two's complement pattern: -1 becomes 4294967295.
    if (t < 0)
        t += 4294967296.0;
    return static_cast<unsigned long long>(t);
}

AsNode* Boolean(bool value)
{
    return new AsConstant(value ? AsConstant::kTrue : AsConstant::kFalse);
}

CString TextOf(const CString& text)
{
    // The text up to its first NUL.
    int length = 0;
    while (length < text.GetLength() && text[length] != 0)
        ++length;
    return length == text.GetLength() ? text : text.Left(length);
}

// The name of a member access `Object.member` whose object is a plain
// name; false for any other node.
bool NamedMember(AsArrayReference* ref, CString& object, CString& member)
{
    // A cast of a null or differently typed node gives null, so a computed object or member ends
    // in false with both outputs untouched.
    auto* variable = dynamic_cast<AsVariable*>(ref->GetObject());
    auto* objectName = variable ? dynamic_cast<AsString*>(variable->GetName()) : nullptr;
    auto* memberName = dynamic_cast<AsString*>(ref->GetMember());
    if (!objectName || !memberName)
        return false;
    object = objectName->GetString();
    member = memberName->GetString();
    return true;
}

// Whether a loop or if condition holds: a value other than 0 (NaN
// included); a text by its truth.
bool Holds(const AsOptimizer::Constant& condition)
{
    // A text cannot be judged by its number: one that reads as NaN has a false truth, yet NaN
    // differs from 0 and would pass the test below.
    if (condition.kind == AsOptimizer::Constant::kString)
        return condition.truth;
    return condition.value != 0;
}

}  // namespace

AsNumber* NewAsNumber(double value)
{
    return new AsNumber(value, CString());
}

bool IsEmptyString(AsNode* node)
{
    // A null node is not an empty string. A text that starts with NUL is one, which agrees with
    // TextOf.
    auto* string = dynamic_cast<AsString*>(node);
    return string && (string->GetString().GetLength() == 0 || string->GetString()[0] == 0);
}

// Sets kind, value, text and truth from a literal node. For a null or non-literal node it returns
// with the members at their initial values, which the helpers recognise as kNone and decline to
// fold. `settled` goes false for a text whose number is not certain; such a constant may still be
// used for its text.
AsOptimizer::Constant::Constant(AsNode* node, int playerVersion)
{
    if (!node)
        return;
    switch (node->GetType()) {
    case kAsNodeNumber: {
        const double x = static_cast<AsNumber*>(node)->GetValue();
        kind = kNumber;
        value = x;
        // NaN is unequal to 0 and so counts as true here, unlike a text that reads as NaN.
        truth = x != 0;
        if (std::isnan(x))
            text = CString(u"NaN");
        else if (std::isinf(x))
            text = CString(x > 0 ? u"Infinity" : u"-Infinity");
        else
            text = CString(revozodod::utility::NumberToString(x, 0, 15, 0, 31).c_str());
        break;
    }
    case kAsNodeString: {
        const CString& s = static_cast<AsString*>(node)->GetString();
        // A text with an opening brace and a closing one after it is treated as no constant at
        // all: "a{b}c" is left alone, while "a}b{" can be folded.
        const int open = s.Find(u'{');
        if (open >= 0 && s.Find(u'}', open + 1) > open)
            return;
        kind = kString;
        text = s;
        const char16_t* chars = s.GetString();
        // Hexadecimal texts count as numbers from player 6 on. In "-0x10" three characters are
        // skipped, the digits give 16 and the value is -16; without a sign two are skipped.
        if (playerVersion >= 6 && IsHexNumberW(chars)) {
            // A signed literal converts its digits and keeps its sign.
            const bool signedText = chars[0] == u'-' || chars[0] == u'+';
            int integer = 0;
            if (ConvertStringToIntegerW(chars + (signedText ? 3 : 2), &integer, 16, true))
                value = chars[0] == u'-' ? -static_cast<double>(integer) : integer;
            else
                value = KestoNaN();
        } else if (playerVersion >= 6 && IsOctalNumberW(chars)) {
            int integer = 0;
            value = ConvertStringToIntegerW(chars, &integer, 8, true) ? integer : KestoNaN();
        } else {
            // An unsettled text such as "abc" can still be joined, compared as text or measured,
            // but operations that need its number are left to the player.
            settled = StringValue(s, value);
            if (!settled) {
                value = KestoNaN();
                break;
            }
            // From player 7 a text is true when it is not empty.
            if (playerVersion >= 7) {
                truth = !TextOf(s).IsEmpty();
                break;
            }
        }
        // The NaN test is needed because NaN != 0 holds.
        truth = !std::isnan(value) && value != 0;
        break;
    }
    case kAsNodeConstant:
        switch (static_cast<AsConstant*>(node)->GetKind()) {
        case AsConstant::kTrue:
            kind = kBoolean;
            value = 1;
            truth = true;
            text = CString(playerVersion > 4 ? u"true" : u"1");
            break;
        case AsConstant::kFalse:
            kind = kBoolean;
            text = CString(playerVersion > 4 ? u"false" : u"0");
            break;
        case AsConstant::kNewline:
            kind = kString;
            text = CString(u"\r");
            break;
        // Other constants, kUndefined among them, stay kNone. A comparison folded to undefined
        // therefore stops further folding in the expression around it.
        default: break;
        }
        break;
    default: break;
    }
}

void AsOptimizer::Optimize(AsNode** root, int playerVersion, unsigned optionBits)
{
    // The settings are stored before the walk because the helpers read them from the members; the
    // one-argument Optimize works with whatever was stored last.
    m_playerVersion = playerVersion;
    m_optionBits = optionBits;
    if (!root || !*root)
        return;
    AsNode* replacement = Walk(*root, 0);
    if (replacement && replacement != *root) {
        // The new reference is taken before the old root is released, because the replacement can
        // be a part of that root, such as the inside of a group or a branch of an if.
        replacement->AddRef();
        (*root)->Release();
        *root = replacement;
    }
}

// Returns null when the node itself stays, although its children may have been replaced in place.
// A replacement comes back without an added reference, so the caller must take one before it lets
// the old node go.
AsNode* AsOptimizer::Optimize(AsNode* node)
{
    return Walk(node, 0);
}

AsNode* AsOptimizer::Walk(AsNode* node, int depth)
{
    if (!node || depth > kMaxFoldDepth)
        return nullptr;
    // Children come first so that results travel upward. In (1+2)*3 the sum becomes 3 inside the
    // group, the group gives way to that 3, and the product then sees two numbers and becomes 9.
    for (int i = 0; i < node->GetNumChild(); ++i) {
        AsNode* child = node->GetChild(i);
        if (!child)
            continue;
        if (AsNode* replacement = Walk(child, depth + 1); replacement && replacement != child) {
            // A statement chosen in place of an if or a loop keeps its own
            // mark: the if's would make it leave a value behind.
            const int type = child->GetType();
            // In other cases the replacement stands in the same position as the old child and
            // takes over its mark. The mark is read before SetChild, which may drop the old child.
            if (type != kAsNodeIf && type != kAsNodeWhile)
                replacement->SetStatementMark(child->GetStatementMark());
            node->SetChild(i, replacement);
        }
    }
    switch (node->GetType()) {
    case kAsNodeOper: return OptimizeOper(static_cast<AsOper*>(node));
    // A group is dropped even when its content is not constant, since the shape of the tree
    // already keeps the order of evaluation.
    case kAsNodeGroup: return static_cast<AsGroup*>(node)->GetInner();
    case kAsNodeArrayReference: return OptimizeArrayReference(static_cast<AsArrayReference*>(node));
    case kAsNodeSubstring: return OptimizeSubstring(static_cast<AsSubstring*>(node));
    case kAsNodeStringLength: return OptimizeStringLength(static_cast<AsStringBuiltin*>(node));
    case kAsNodeCharToAscii: return OptimizeCharToAscii(static_cast<AsStringBuiltin*>(node));
    case kAsNodeAsciiToChar: return OptimizeAsciiToChar(static_cast<AsStringBuiltin*>(node));
    case kAsNodeWhile: return OptimizeWhile(static_cast<AsWhile*>(node));
    case kAsNodeIf: return OptimizeIf(static_cast<AsIf*>(node));
    case kAsNodeOnMouseEvent: return OptimizeOnMouseEvent(static_cast<AsOnMouseEvent*>(node));
    case kAsNodeCallFunction: return OptimizeCallFunction(static_cast<AsCallFunction*>(node));
    default: return nullptr;
    }
}

AsNode* AsOptimizer::OptimizeOper(AsOper* node)
{
    const int op = node->GetOperator();
    // Cancels a doubled operator around any operand, constant or not: -(-x) becomes x. `!!x` is
    // not cancelled, because `!` also turns its operand into a boolean.
    if (op == kAsOpWordNot || op == kAsOpNegate) {
        auto* inner = dynamic_cast<AsOper*>(node->GetFirst());
        if (inner && inner->GetOperator() == op)
            return inner->GetFirst();
    }
    Constant l(node->GetFirst(), m_playerVersion);
    Constant r(node->GetSecond(), m_playerVersion);
    // A missing second operand is fine, as unary operators have none, but one that is present must
    // be constant too, even where the first alone would decide the result.
    if (l.kind == Constant::kNone || (node->GetSecond() && r.kind == Constant::kNone))
        return nullptr;
    // Equality between different kinds compares numbers, so 1 == "1.0" is true although the texts
    // differ. This has to come before stringOperands and bothStrings, which read the kinds.
    if ((op == kAsOpEqualSign || op == kAsOpEqual) && l.kind != r.kind)
        l.kind = r.kind = Constant::kNumber;
    const bool modern = m_playerVersion >= 5;
    // Before player 5 texts are handled as numbers: "1" + "2" folds to 3 for player 4 and to "12"
    // for player 5.
    const bool stringOperands = modern && (l.kind == Constant::kString || r.kind == Constant::kString);
    const bool bothStrings = modern && l.kind == Constant::kString && r.kind == Constant::kString;
    // What reads only the texts folds whatever they hold.
    const bool byText = (op == kAsOpAdd && stringOperands)
        || ((op == kAsOpEqualSign || op == kAsOpEqual || op == kAsOpAngleNotEqual || op == kAsOpNotEqual)
            && stringOperands)
        || (op >= kAsOpLess && op <= kAsOpGreaterOrEqual && bothStrings) || (op >= kAsOpStringEq && op <= kAsOpStringGe);
    // The range tests in byText rely on the ordering operators, and likewise the text comparisons,
    // being numbered without gaps. An operation outside byText needs the numbers of its operands,
    // so an unsettled one stops the fold.
    if (!byText && (!l.settled || (node->GetSecond() && !r.settled)))
        return nullptr;
    const double a = l.value, b = r.value;
    // The ordering comparisons: texts, undefined with NaN from player 5,
    // else numbers.
    auto order = [&](bool byText, bool byNumber) -> AsNode* {
        // From player 5 two texts are ordered as texts, so "10" < "9" is true; for player 4 the
        // same operands are ordered as numbers and it is false.
        if (bothStrings)
            return Boolean(byText);
        // Below player 5 a NaN operand goes on to the number comparison, which is false for all
        // four orderings.
        if (modern && (std::isnan(a) || std::isnan(b)))
            return new AsConstant(AsConstant::kUndefined);
        return Boolean(byNumber);
    };
    const int compared = l.text.Compare(r.text.GetString());
    switch (op) {
    case kAsOpAdd:
        // One text is enough to make this a join, with the other operand giving its text: 1 + "a"
        // is "1a". Two booleans are added as numbers, so true + true is 2.
        if (stringOperands)
            return new AsString(l.text + r.text, 0);
        return NewAsNumber(a + b);
    case kAsOpSubtract: return NewAsNumber(a - b);
    case kAsOpMultiply: return NewAsNumber(a * b);
    case kAsOpDivide: return NewAsNumber(KestoDiv(a, b));
    case kAsOpModulo: return NewAsNumber(KestoMod(a, b));
    case kAsOpNegate: return NewAsNumber(-a);
    case kAsOpEqualSign:
    case kAsOpEqual: return Boolean(stringOperands ? compared == 0 : KestoNumEquals(a, b));
    case kAsOpAngleNotEqual:
    case kAsOpNotEqual: return Boolean(stringOperands ? compared != 0 : !KestoNumEquals(a, b));
    case kAsOpLess: return order(compared < 0, a < b);
    case kAsOpGreater: return order(compared > 0, a > b);
    case kAsOpLessOrEqual: return order(compared <= 0, a <= b);
    case kAsOpGreaterOrEqual: return order(compared >= 0, a >= b);
    case kAsOpWordAnd: return Boolean(l.truth && r.truth);
    // Unlike the word form, which gives a boolean, this gives one of the operand nodes: 0 && 5 is
    // 0 and 2 && 5 is 5. No new node is made.
    case kAsOpLogicalAnd: return l.truth ? node->GetSecond() : node->GetFirst();
    case kAsOpWordOr: return Boolean(l.truth || r.truth);
    case kAsOpLogicalOr: return l.truth ? node->GetFirst() : node->GetSecond();
    case kAsOpWordNot:
    case kAsOpLogicalNot: return Boolean(!l.truth);
    case kAsOpStringEq:
        // Compare gets a bare character pointer and cannot see past a NUL in the right text, so
        // the lengths are compared as well.
        return Boolean(l.text.GetLength() == r.text.GetLength() && compared == 0);
    case kAsOpStringAdd: return new AsString(l.text + r.text, 0);
    case kAsOpStringNe: return Boolean(compared != 0);
    case kAsOpStringLt: return Boolean(compared < 0);
    case kAsOpStringGt: return Boolean(compared > 0);
    case kAsOpStringLe: return Boolean(compared <= 0);
    case kAsOpStringGe: return Boolean(compared >= 0);
    case kAsOpInt: return NewAsNumber(ToInt32(a));
    case kAsOpUnaryPlus: return NewAsNumber(a);
    case kAsOpBitAnd: return NewAsNumber(static_cast<double>(ToUint32(a) & ToUint32(b)));
    case kAsOpBitOr: return NewAsNumber(static_cast<double>(ToUint32(a) | ToUint32(b)));
    case kAsOpBitXor: return NewAsNumber(static_cast<double>(ToUint32(a) ^ ToUint32(b)));
    case kAsOpBitNot:
        if (std::isnan(a) || std::isinf(a))
            return NewAsNumber(-1);
        return NewAsNumber(-1.0 - static_cast<double>(ToUint32(a)));
    // Just the low five bits of the shift count matter: 1 << 33 shifts by 1 and gives 2.
    case kAsOpShiftLeft: return NewAsNumber(static_cast<double>(ToUint32(a) << (ToUint32(b) & 31)));
    case kAsOpShiftRight:
    case kAsOpShiftRightUnsigned: return NewAsNumber(static_cast<double>(ToUint32(a) >> (ToUint32(b) & 31)));
    default: return nullptr;
    }
}

AsNode* AsOptimizer::OptimizeArrayReference(AsArrayReference* node)
{
    CString object, member;
    if (!NamedMember(node, object, member))
        return nullptr;
    if (object.CompareNoCase(u"Math") == 0)
        return OptimizeMathProperty(member);
    if (object.CompareNoCase(u"Number") == 0)
        return OptimizeNumberProperty(member);
    if (object.CompareNoCase(u"Key") == 0)
        return OptimizeKeyProperty(member);
    return nullptr;
}

AsNode* AsOptimizer::OptimizeMathProperty(const CString& name)
{
    if (!m_MathPropertyMap) {
        m_MathPropertyMap = NewTable<double>();
        m_MathPropertyMap->SetAt(CString(u"E"), std::exp(1.0));
        m_MathPropertyMap->SetAt(CString(u"LN10"), std::log(10.0));
        m_MathPropertyMap->SetAt(CString(u"LN2"), std::log(2.0));
        m_MathPropertyMap->SetAt(CString(u"LOG10E"), std::log10(std::exp(1.0)));
        m_MathPropertyMap->SetAt(CString(u"LOG2E"), std::log2(std::exp(1.0)));
        m_MathPropertyMap->SetAt(CString(u"PI"), std::acos(-1.0));
        m_MathPropertyMap->SetAt(CString(u"SQRT1_2"), std::sqrt(0.5));
        m_MathPropertyMap->SetAt(CString(u"SQRT2"), std::sqrt(2.0));
    }
    double value = 0;
    return m_MathPropertyMap->Lookup(name, value) ? NewAsNumber(value) : nullptr;
}

AsNode* AsOptimizer::OptimizeNumberProperty(const CString& name)
{
    // The limits are stored whatever the option bits say, because the table outlives this
    // optimizer; the bits are tested at each lookup instead.
    if (!m_NumberPropertyMap) {
        m_NumberPropertyMap = NewTable<double>();
        // The smallest positive subnormal double, about 4.9e-324; numeric_limits::min() would give
        // the much larger smallest normal one.
        m_NumberPropertyMap->SetAt(CString(u"MIN_VALUE"), std::numeric_limits<double>::denorm_min());
        m_NumberPropertyMap->SetAt(CString(u"MAX_VALUE"), std::numeric_limits<double>::max());
        m_NumberPropertyMap->SetAt(CString(u"POSITIVE_INFINITY"), KestoInf());
        m_NumberPropertyMap->SetAt(CString(u"NEGATIVE_INFINITY"), -KestoInf());
        m_NumberPropertyMap->SetAt(CString(u"NaN"), KestoNaN());
    }
    // A player that supplies the limits itself keeps them.
    if ((m_optionBits & 1) && (name == u"MIN_VALUE" || name == u"MAX_VALUE"))
        return nullptr;
    double value = 0;
    return m_NumberPropertyMap->Lookup(name, value) ? NewAsNumber(value) : nullptr;
}

AsNode* AsOptimizer::OptimizeKeyProperty(const CString& name)
{
    if (!m_KeyPropertyMap) {
        m_KeyPropertyMap = NewTable<double>();
        static const struct {
            const char16_t* name;
            double code;
        } keys[] = {{u"ALT", 18},       {u"ENTER", 13},     {u"SPACE", 32},   {u"UP", 38},      {u"DOWN", 40},
                    {u"LEFT", 37},      {u"RIGHT", 39},     {u"PGUP", 33},    {u"PGDN", 34},    {u"HOME", 36},
                    {u"END", 35},       {u"TAB", 9},        {u"CONTROL", 17}, {u"SHIFT", 16},   {u"ESCAPE", 27},
                    {u"INSERT", 45},    {u"DELETEKEY", 46}, {u"BACKSPACE", 8}, {u"CAPSLOCK", 20}};
        for (const auto& key : keys)
            m_KeyPropertyMap->SetAt(CString(key.name), key.code);
    }
    // A name missing from the table gives null, so the member access stays in the tree and is
    // resolved when the movie runs.
    double value = 0;
    return m_KeyPropertyMap->Lookup(name, value) ? NewAsNumber(value) : nullptr;
}

AsNode* AsOptimizer::OptimizeCallFunction(AsCallFunction* node)
{
    auto* ref = dynamic_cast<AsArrayReference*>(node->GetFunction());
    auto* arguments = dynamic_cast<AsList*>(node->GetArguments());
    CString object, member;
    // The order matters: NamedMember uses `ref` without testing it, so the null test must come
    // first. A call with `new` is left alone, since it asks for an object and not for a number.
    if (!ref || !arguments || node->IsNew() || !NamedMember(ref, object, member) || object.CompareNoCase(u"Math") != 0)
        return nullptr;
    return OptimizeMathFunction(member, arguments);
}

AsNode* AsOptimizer::OptimizeMathFunction(const CString& name, AsList* arguments)
{
    if (!m_MathFunctionMap) {
        m_MathFunctionMap = NewTable<MathFunction>();
        static const struct {
            const char16_t* name;
            MathFunction function;
        } functions[] = {{u"sin", KestoSin},     {u"cos", KestoCos},     {u"tan", KestoTan},   {u"atan", KestoAtan},
                         {u"asin", KestoAsin},   {u"acos", KestoAcos},   {u"atan2", KestoAtan2}, {u"sqrt", KestoSqrt},
                         {u"exp", KestoExp},     {u"log", KestoLog},     {u"abs", KestoAbs},   {u"min", KestoMin},
                         {u"max", KestoMax},     {u"round", KestoRound}, {u"pow", KestoPow},   {u"floor", KestoFloor},
                         {u"ceil", KestoCeil}};
        for (const auto& f : functions)
            m_MathFunctionMap->SetAt(CString(f.name), f.function);
    }
    if (arguments->GetCount() == 0)
        return nullptr;
    Constant first(arguments->GetElement(0), m_playerVersion);
    // A missing second argument is undefined, which counts as NaN.
    Constant second(arguments->GetCount() > 1 ? arguments->GetElement(1) : nullptr, m_playerVersion);
    if (first.kind == Constant::kNone || !first.settled
        || (arguments->GetCount() > 1 && (second.kind == Constant::kNone || !second.settled)))
        return nullptr;
    // Names without an entry, such as `random`, stay as calls.
    MathFunction function = nullptr;
    if (!m_MathFunctionMap->Lookup(name, function))
        return nullptr;
    // The functions share one two-argument signature, so those of one operand are passed a second
    // value as well. Math.sqrt(9) calls its function with 9 and NaN.
    return NewAsNumber(function(first.value, arguments->GetCount() > 1 ? second.value : KestoNaN()));
}

AsNode* AsOptimizer::OptimizeStringLength(AsStringBuiltin* node)
{
    Constant operand(node->GetOperand(), m_playerVersion);
    if (node->IsMultibyte() || operand.kind == Constant::kNone)
        return nullptr;
    // Reads the text alone, so an unsettled operand is fine: "abc" gives 3, and `true` gives 4
    // from player 5, where its text is "true".
    return NewAsNumber(TextOf(operand.text).GetLength());
}

AsNode* AsOptimizer::OptimizeCharToAscii(AsStringBuiltin* node)
{
    Constant operand(node->GetOperand(), m_playerVersion);
    if (node->IsMultibyte() || operand.kind == Constant::kNone)
        return nullptr;
    // The first code unit; an empty text gives 0.
    return NewAsNumber(operand.text.IsEmpty() ? 0 : operand.text[0]);
}

AsNode* AsOptimizer::OptimizeAsciiToChar(AsStringBuiltin* node)
{
    Constant operand(node->GetOperand(), m_playerVersion);
    if (node->IsMultibyte() || operand.kind == Constant::kNone || !operand.settled)
        return nullptr;
    // Keeps the low 16 bits: 65601 is 65536 + 65 and gives "A". NaN becomes -2147483648, whose low
    // bits are 0, and the text built from that NUL is empty.
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned>(ToInt32(operand.value)) & 0xFFFF);
    return new AsString(CString(std::u16string(1, unit).c_str()), 0);
}

AsNode* AsOptimizer::OptimizeSubstring(AsSubstring* node)
{
    if (node->IsMultibyte())
        return nullptr;
    Constant text(node->GetString(), m_playerVersion);
    Constant index(node->GetIndex(), m_playerVersion);
    Constant count(node->GetCount(), m_playerVersion);
    if (text.kind == Constant::kNone || index.kind == Constant::kNone || !index.settled
        || (node->GetCount() && (count.kind == Constant::kNone || !count.settled)))
        return nullptr;
    const CString source = TextOf(text.text);
    const int length = source.GetLength();
    // A missing count becomes -1, and a negative count means the rest of the text. A NaN count
    // ends up negative too.
    const int c = node->GetCount() ? ToInt32(count.value) : -1;
    const int indexValue = ToInt32(index.value);
    int start = length;
    // ToInt32 gives this value for NaN and out-of-range indexes, and `start` then stays at the
    // end, so the result is empty. The test also keeps the subtraction below from overflowing.
    if (indexValue != std::numeric_limits<int>::min()) {
        start = indexValue - 1;
        if (start < 0)
            start = 0;
        if (start > length)
            start = length;
    }
    const int n = length - start;
    // Indexes count from 1: for "hello", index 2 and count 3, start is 1, four characters remain
    // and the result is "ell". An index of 0 or less starts at the first character, and a count
    // above n is cut to n.
    return new AsString(source.Mid(start, c < 0 || c > n ? n : c), 0);
}

AsNode* AsOptimizer::OptimizeWhile(AsWhile* node)
{
    Constant condition(node->GetCondition(), m_playerVersion);
    // A loop is removed when its condition is known to fail; one that holds, or whose text is
    // unsettled, stays whole.
    if (condition.kind == Constant::kNone || !condition.settled || Holds(condition))
        return nullptr;
    // An empty comment takes the loop's place because null would tell Walk to keep the loop.
    return new AsComment(CString(), false);
}

AsNode* AsOptimizer::OptimizeIf(AsIf* node)
{
    Constant condition(node->GetCondition(), m_playerVersion);
    if (condition.kind == Constant::kNone || !condition.settled)
        return nullptr;
    // The chosen branch is an existing child, already folded, and still belongs to the if until
    // the caller puts it in place. With a failing condition and no else, the empty comment stands
    // in.
    AsNode* taken = Holds(condition) ? node->GetThen() : node->GetElse();
    return taken ? taken : new AsComment(CString(), false);
}

AsNode* AsOptimizer::OptimizeOnMouseEvent(AsOnMouseEvent* node)
{
    // A rewrite, not a fold: a handler for a named event becomes a load clip event that declares a
    // function holding the handler's body and then runs the node's event node. Handlers without
    // that flag stay as they are.
    if (!(node->GetEvents() & AsOnMouseEvent::kNamedEvent))
        return nullptr;
    // The event name becomes part of the function name: an event `click` gives `__f_click`.
    auto* name = new AsString(CString(u"__f_") + node->GetEventName(), 0);
    auto* parameters = new AsList();
    auto* parameter = new AsString(CString(u"eventObj"), 0);
    parameter->SetType(kAsTypeObject, CString(u"Object"));
    parameters->Append(parameter);
    // The body was folded while the children were walked, which matters because Walk does not
    // visit a replacement again.
    auto* function = new AsFunction(name, parameters, node->GetBody(), nullptr, nullptr);
    auto* body = new AsList();
    // The function is declared first, so it exists when the event node after it runs.
    body->Append(function);
    body->Append(node->GetEventNode());
    return new AsOnClipEvent(AsOnClipEvent::kLoad, body);
}
