// Expression nodes of the syntax tree (operators, literals, references, the
// string built-ins) and the small statement nodes without children.
//
// Children are counted references in slot order; each may be absent unless
// said otherwise. A multibyte flag is 1 for the multibyte form of a string
// built-in ("mbsubstring", "mblength", "mbord", "mbchr"). The type name a
// constructor gives is one of the shared texts; the type id stays 1 until
// the type checker or LoadTypeIDs sets it. A default constructor makes the
// empty node that a record is read into.
#pragma once

#include <string>

#include "ASCompilerShared/AsNode.h"

// Operator codes of AsOper: the compiler's own numbering, stored in
// archives.
enum AsOperator {
    kAsOpAdd = 0,                // "+"
    kAsOpInternal1 = 1,          // no source form
    kAsOpSubtract = 2,
    kAsOpMultiply = 3,
    kAsOpDivide = 4,
    kAsOpModulo = 5,
    kAsOpNegate = 6,             // unary "-"
    kAsOpEqualSign = 7,          // equality written "="
    kAsOpEqual = 8,              // "=="
    kAsOpAngleNotEqual = 9,      // "<>"
    kAsOpNotEqual = 10,          // "!="
    kAsOpLess = 11,
    kAsOpGreater = 12,
    kAsOpLessOrEqual = 13,
    kAsOpGreaterOrEqual = 14,
    kAsOpWordAnd = 15,           // "and"
    kAsOpLogicalAnd = 16,        // "&&"
    kAsOpWordOr = 17,            // "or"
    kAsOpLogicalOr = 18,         // "||"
    kAsOpWordNot = 19,           // "not"
    kAsOpLogicalNot = 20,        // "!"
    kAsOpToNumber = 21,          // Number(x)
    kAsOpToString = 22,          // String(x)
    kAsOpStringEq = 23,
    kAsOpStringAdd = 24,
    kAsOpStringNe = 25,
    kAsOpStringLt = 26,
    kAsOpStringGt = 27,
    kAsOpStringLe = 28,
    kAsOpStringGe = 29,
    kAsOpConditional = 30,       // c ? a : b
    kAsOpGetTimer = 31,
    kAsOpInternal32 = 32,        // no source form
    kAsOpRandom = 33,
    kAsOpInt = 34,
    kAsOpGetVersion = 35,
    kAsOpAssign = 36,
    kAsOpAddAssign = 37,
    kAsOpSubtractAssign = 38,
    kAsOpMultiplyAssign = 39,
    kAsOpDivideAssign = 40,
    kAsOpModuloAssign = 41,
    kAsOpBitAndAssign = 42,
    kAsOpBitOrAssign = 43,
    kAsOpBitXorAssign = 44,
    kAsOpUnaryPlus = 45,
    kAsOpPreIncrement = 46,
    kAsOpPreDecrement = 47,
    kAsOpPostIncrement = 48,
    kAsOpPostDecrement = 49,
    kAsOpTargetPath = 50,
    kAsOpArrayLiteral = 51,      // first: an AsList of the elements
    kAsOpObjectLiteral = 52,     // first: an AsList of AsLocalVar members
    kAsOpTypeof = 53,
    kAsOpIncrementValue = 54,    // built by the code generator
    kAsOpDecrementValue = 55,
    kAsOpComma = 56,
    kAsOpBitAnd = 57,
    kAsOpBitOr = 58,
    kAsOpBitXor = 59,
    kAsOpBitNot = 60,
    kAsOpVoid = 61,
    kAsOpShiftLeft = 62,
    kAsOpShiftRight = 63,
    kAsOpShiftRightUnsigned = 64,
    kAsOpShiftLeftAssign = 65,
    kAsOpShiftRightAssign = 66,
    kAsOpShiftRightUnsignedAssign = 67,
    kAsOpStrictEqual = 68,
    kAsOpStrictNotEqual = 69,
    kAsOpInstanceof = 70,
    kAsOpInternal71 = 71,        // no source form; keeps its type
};

// An operator with up to three operands in source order (all three slots
// registered even when absent).
class AsOper : public AsParentOf<3> {
public:
    AsOper() = default;
    AsOper(int op, AsNode* first, AsNode* second, AsNode* third);
    int GetType() const override { return kAsNodeOper; }
    void Serialize(AscArchive& archive) override;
    // The type id by the operator code from the operands' type ids.
    void Typecheck() override;

    int GetOperator() const { return m_op; }
    AsNode* GetFirst() const { return Member(0); }
    AsNode* GetSecond() const { return Member(1); }
    AsNode* GetThird() const { return Member(2); }

private:
    int m_op = 0;
};

class AsNumber : public AsNode {
public:
    AsNumber() = default;
    AsNumber(double value, const CString& sourceText);
    int GetType() const override { return kAsNodeNumber; }
    void Serialize(AscArchive& archive) override;

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    // The literal as written.
    const CString& GetSourceText() const { return m_sourceText; }
    const std::string& GetNarrowText() const { return m_narrowText; }

private:
    double m_value = 0;
    CString m_sourceText;
    std::string m_narrowText;
};

// A parenthesised expression.
class AsGroup : public AsParentOf<1> {
public:
    AsGroup() = default;
    explicit AsGroup(AsNode* inner);
    int GetType() const override { return kAsNodeGroup; }
    // Takes the inner expression's type id.
    void Typecheck() override;

    AsNode* GetInner() const { return Member(0); }
};

class AsConstant : public AsNode {
public:
    enum Kind { kTrue = 0, kFalse = 1, kNewline = 2, kNull = 3, kUndefined = 4 };

    AsConstant() = default;
    explicit AsConstant(int kind);
    int GetType() const override { return kAsNodeConstant; }
    void Serialize(AscArchive& archive) override;

    int GetKind() const { return m_kind; }

private:
    int m_kind = 0;
};

// A string literal, or a name.
class AsString : public AsNode {
public:
    AsString() = default;
    // `quote`: the quote a literal was written with; 0 for a name and for a
    // string the compiler makes.
    explicit AsString(const CString& text, char16_t quote = 0);
    int GetType() const override { return kAsNodeString; }
    void Serialize(AscArchive& archive) override;

    const CString& GetString() const { return m_text; }
    // Replaces the text and forgets its multibyte form.
    void SetString(const CString& text);
    // The text in the system's multibyte encoding, converted once.
    const std::string& GetStringA();
    char16_t GetQuote() const { return m_quote; }
    // The type checker's mark; not stored.
    unsigned char GetCheckerMark() const { return m_checkerMark; }
    void SetCheckerMark(unsigned char mark) { m_checkerMark = mark; }

private:
    CString m_text;
    std::string m_narrow;
    char16_t m_quote = 0;
    unsigned char m_checkerMark = 0;
    bool m_narrowValid = false;
};

class AsComment : public AsNode {
public:
    AsComment() = default;
    // `block`: a "/*" comment.
    AsComment(const CString& text, bool block);
    int GetType() const override { return kAsNodeComment; }
    void Serialize(AscArchive& archive) override;

    const CString& GetText() const { return m_text; }
    bool IsBlock() const { return m_block != 0; }

private:
    CString m_text;
    std::string m_narrow;
    unsigned char m_block = 0;
    bool m_narrowValid = false;
};

// A movie-clip property (the property table's number) of a target, or of
// the current clip when the target is absent.
class AsProperty : public AsParentOf<1> {
public:
    AsProperty() = default;
    // `callForm`: written as getProperty(target, property).
    AsProperty(AsNode* target, int number, bool callForm);
    int GetType() const override { return kAsNodeProperty; }
    void Serialize(AscArchive& archive) override;

    AsNode* GetTarget() const { return Member(0); }
    int GetNumber() const { return m_number; }
    bool IsCallForm() const { return m_callForm != 0; }
    // "Number", "String", "Boolean" or empty, by property number.
    static const CString& TypeNameOf(int number);

private:
    int m_number = 0;
    unsigned char m_callForm = 0;
};

// A variable reference: a name (normally an AsString), or for "get" and
// "eval" the argument expression.
class AsVariable : public AsParentOf<1> {
public:
    // -1 a plain reference; the function ids of "get" (47) and "eval" (48).
    static constexpr int kPlain = -1;
    // How a class member is reached (the type checker sets it).
    enum MemberKind { kAlone = 0, kStaticMember = 1, kInstanceMember = 2, kPrefixed = 3 };

    AsVariable() = default;
    AsVariable(AsNode* name, int kind);
    int GetType() const override { return kAsNodeVariable; }
    void Serialize(AscArchive& archive) override;

    AsNode* GetName() const { return Member(0); }
    int GetKind() const { return m_kind; }
    int GetMemberKind() const { return m_memberKind; }
    const CString& GetPrefix() const { return m_prefix; }
    void SetMember(int memberKind, const CString& prefix)
    {
        m_memberKind = memberKind;
        m_prefix = prefix;
    }

private:
    int m_kind = 0;
    int m_memberKind = 0;
    CString m_prefix;
};

// o.m or o[m].
class AsArrayReference : public AsParentOf<2> {
public:
    static constexpr int kDot = 46;
    static constexpr int kBracket = 91;

    AsArrayReference() = default;
    AsArrayReference(AsNode* object, AsNode* member, int accessKind);
    int GetType() const override { return kAsNodeArrayReference; }
    void Serialize(AscArchive& archive) override;

    AsNode* GetObject() const { return Member(0); }
    AsNode* GetMember() const { return Member(1); }
    int GetAccessKind() const { return m_accessKind; }
    // Replaces the object.
    void SetVariable(AsNode* object) { Hold(m_children[0], object); }
    // A "prototype" member of a class (set by the type checker); not
    // stored.
    bool IsPrototype() const { return m_prototype; }
    void SetPrototype(bool prototype) { m_prototype = prototype; }

private:
    int m_accessKind = 0;
    bool m_prototype = false;
};

class AsSubstring : public AsParentOf<3> {
public:
    AsSubstring() = default;
    // `count` is absent when the source gives two arguments.
    AsSubstring(AsNode* string, AsNode* index, AsNode* count, bool multibyte);
    int GetType() const override { return kAsNodeSubstring; }
    void Serialize(AscArchive& archive) override;

    AsNode* GetString() const { return Member(0); }
    AsNode* GetIndex() const { return Member(1); }
    AsNode* GetCount() const { return Member(2); }
    bool IsMultibyte() const { return m_multibyte != 0; }

private:
    unsigned char m_multibyte = 0;
};

// The string built-ins with one operand and a multibyte form.
class AsStringBuiltin : public AsParentOf<1> {
public:
    void Serialize(AscArchive& archive) override;
    AsNode* GetOperand() const { return Member(0); }
    bool IsMultibyte() const { return m_multibyte != 0; }

protected:
    AsStringBuiltin() = default;
    AsStringBuiltin(AsNode* operand, bool multibyte, const CString* typeName);

private:
    unsigned char m_multibyte = 0;
};

// length(s), mblength(s).
class AsStringLength : public AsStringBuiltin {
public:
    AsStringLength() = default;
    AsStringLength(AsNode* string, bool multibyte);
    int GetType() const override { return kAsNodeStringLength; }
};

// ord(c), mbord(c).
class AsCharToAscii : public AsStringBuiltin {
public:
    AsCharToAscii() = default;
    AsCharToAscii(AsNode* character, bool multibyte);
    int GetType() const override { return kAsNodeCharToAscii; }
};

// chr(n), mbchr(n).
class AsAsciiToChar : public AsStringBuiltin {
public:
    AsAsciiToChar() = default;
    AsAsciiToChar(AsNode* code, bool multibyte);
    int GetType() const override { return kAsNodeAsciiToChar; }
};

// Nodes whose record body is one child.
class AsSingleChild : public AsParentOf<1> {
public:

protected:
    AsSingleChild() = default;
    explicit AsSingleChild(AsNode* child) { Construct({child}); }
};

// The "call" statement.
class AsCall : public AsSingleChild {
public:
    AsCall() = default;
    explicit AsCall(AsNode* frame) : AsSingleChild(frame) {}
    int GetType() const override { return kAsNodeCall; }
    AsNode* GetFrame() const { return Member(0); }
};

// "#include": the path as an AsString.
class AsInclude : public AsSingleChild {
public:
    AsInclude() = default;
    explicit AsInclude(AsNode* path) : AsSingleChild(path) {}
    int GetType() const override { return kAsNodeInclude; }
    AsNode* GetPath() const { return Member(0); }
};

// The "fscommand2" statement: its arguments as an AsList.
class AsFSCommand2 : public AsSingleChild {
public:
    AsFSCommand2() = default;
    explicit AsFSCommand2(AsNode* arguments) : AsSingleChild(arguments) {}
    int GetType() const override { return kAsNodeFSCommand2; }
    AsNode* GetArguments() const { return Member(0); }
};

// The request method of getURL and the load statements.
enum AsUrlMethod { kAsMethodNone = 0, kAsMethodGet = 1, kAsMethodPost = 2 };

class AsGetURL : public AsParentOf<2> {
public:
    AsGetURL() = default;
    AsGetURL(AsNode* url, AsNode* target, int method);
    int GetType() const override { return kAsNodeGetURL; }
    int GetStatementType() override;
    // A new list: the URL (an empty entry when absent), then with a target
    // the target and the method's name ("GET", "POST") as a variable.
    AsList* GetParameterList() override;
    void Serialize(AscArchive& archive) override;

    AsNode* GetURL() const { return Member(0); }
    AsNode* GetTarget() const { return Member(1); }
    int GetMethod() const { return m_method; }

private:
    int m_method = 0;
};

// loadMovie, loadMovieNum, loadVariables, loadVariablesNum.
class AsLoadMovie : public AsParentOf<3> {
public:
    AsLoadMovie() = default;
    // `variables`: the loadVariables forms; `numbered`: the forms whose
    // target is a level number.
    AsLoadMovie(AsNode* url, AsNode* target, int method, bool variables, bool numbered, AsNode* arguments);
    int GetType() const override { return kAsNodeLoadMovie; }
    int GetStatementType() override;
    // The arguments child, without a reference.
    AsList* GetParameterList() override;
    void Serialize(AscArchive& archive) override;

    AsNode* GetURL() const { return m_children[0]; }
    AsNode* GetTarget() const { return m_children[1]; }
    AsNode* GetArguments() const { return m_children[2]; }
    int GetMethod() const { return m_method; }
    bool IsVariables() const { return m_variables != 0; }
    bool IsNumbered() const { return m_numbered != 0; }

private:
    int m_method = 0;
    unsigned char m_variables = 0;
    unsigned char m_numbered = 0;
};

class AsUnloadMovie : public AsParentOf<1> {
public:
    AsUnloadMovie() = default;
    AsUnloadMovie(AsNode* target, bool numbered);
    int GetType() const override { return kAsNodeUnloadMovie; }
    int GetStatementType() override;
    void Serialize(AscArchive& archive) override;

    AsNode* GetTarget() const { return Member(0); }
    bool IsNumbered() const { return m_numbered != 0; }

private:
    unsigned char m_numbered = 0;
};

// The "#strict" directive.
class AsStrict : public AsNode {
public:
    int GetType() const override { return kAsNodeStrict; }
    void Serialize(AscArchive& archive) override;
};

// The small statements: no children, no record body.
class AsToggleQuality : public AsNode {
public:
    int GetType() const override { return kAsNodeToggleQuality; }
};
class AsStopSounds : public AsNode {
public:
    int GetType() const override { return kAsNodeStopSounds; }
};
class AsPlay : public AsNode {
public:
    int GetType() const override { return kAsNodePlay; }
    int GetStatementType() override;
};
class AsStop : public AsNode {
public:
    int GetType() const override { return kAsNodeStop; }
    int GetStatementType() override;
};
class AsStopDrag : public AsNode {
public:
    int GetType() const override { return kAsNodeStopDrag; }
    int GetStatementType() override;
};
class AsBreak : public AsNode {
public:
    int GetType() const override { return kAsNodeBreak; }
};
// The empty statement ";".
class AsEmpty : public AsNode {
public:
    int GetType() const override { return kAsNodeEmpty; }
};
class AsContinue : public AsNode {
public:
    int GetType() const override { return kAsNodeContinue; }
};
// "#endinitclip".
class AsEndClip : public AsNode {
public:
    int GetType() const override { return kAsNodeEndClip; }
};
