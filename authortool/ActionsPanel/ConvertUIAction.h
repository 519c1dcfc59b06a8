// Statement lists from syntax trees: a parsed ActionScript 1 or 2 tree
// becomes the stored form of a script, a flat list of statement records in
// which every block is a begin record, its body and an end record.
//
// ConvertActionBase prints expressions back to source text: literally, with
// no parentheses but the author's groups (and around an operator operand of
// a prefix operator), each operator with its own fixed spacing, and string
// literals escaped (as written while the automatic formatter runs). It also
// tells whether a finished parameter was one string literal, so that it is
// stored as plain text. ConvertUIAction adds the statements.
//
// Trees come from document text and old records: a walk deeper than
// kMaxDepth nodes stops descending and marks the conversion as cut short
// (TooDeep), so that no input overflows the stack.
#pragma once

#include <vector>

#include "ASCompilerShared/AsGenBase.h"
#include "mivrel/String.h"

class AsNode;
class UIAction;

class ConvertActionBase : public AsGenBase
{
public:
    static constexpr int kMaxDepth = 256;

    ConvertActionBase() = default;
    ~ConvertActionBase() override = default;

    // Operands mark the parameter as an expression unless they are a string
    // literal.
    void GenerateNode(AsNode* node) override;

    void GenerateOper(AsOper* node) override;
    void GenerateNumber(AsNumber* node) override;
    void GenerateString(AsString* node) override;
    void GenerateProperty(AsProperty* node) override;
    void GenerateVariable(AsVariable* node) override;
    void GenerateArrayReference(AsArrayReference* node) override;
    void GenerateSubstring(AsSubstring* node) override;
    void GenerateStringLength(AsStringLength* node) override;
    void GenerateCharToAscii(AsCharToAscii* node) override;
    void GenerateAsciiToChar(AsAsciiToChar* node) override;
    void GenerateList(AsList* node) override;
    void GenerateGroup(AsGroup* node) override;
    void GenerateConstant(AsConstant* node) override;

    // The text of a keyword or built-in function id (empty for an id the
    // tables do not have).
    static CString Keyword(int id);
    static CString Function(int id);

    // Finishes the current parameter into paramText: a parameter that was a
    // single string literal loses its quotes and escapes.
    void DoneExpression();

    // Whether a walk went deeper than kMaxDepth and was cut short.
    bool TooDeep() const { return m_tooDeep; }

    bool inParameter = false;
    CString exprText;
    CString paramText;
    bool isExpression = false;

protected:
    // Dispatches a node to its operation within the depth limit.
    void Dispatch(AsNode* node);
    // An operand of a prefix operator: in parentheses when it is itself an
    // operator node.
    void PrefixOperand(AsNode* node);
    // The elements of a list node, separated by ", ".
    void CommaList(AsNode* list);
    void Call(int function, AsNode* operand);

    int m_depth = 0;
    bool m_tooDeep = false;
};

class ConvertUIAction : public ConvertActionBase
{
public:
    ConvertUIAction() = default;
    // Frees the pointer array only: the records belong to whoever takes them.
    ~ConvertUIAction() override = default;

    // The statement step: a node standing as a statement makes its records;
    // any other is an operand.
    void GenerateNode(AsNode* node) override;

    void GenerateSetVariable(AsSetVariable* node) override;
    void GenerateGoto(AsGoto* node) override;
    void GenerateSetProperty(AsSetProperty* node) override;
    void GenerateWhile(AsWhile* node) override;
    void GenerateDoWhile(AsDoWhile* node) override;
    void GenerateFor(AsFor* node) override;
    void GenerateForIn(AsForIn* node) override;
    void GenerateToggleQuality(AsToggleQuality* node) override;
    void GenerateStopSounds(AsStopSounds* node) override;
    void GenerateBreak(AsBreak* node) override;
    void GenerateContinue(AsContinue* node) override;
    void GenerateEmpty(AsEmpty* node) override;
    void GeneratePlay(AsPlay* node) override;
    void GenerateStop(AsStop* node) override;
    void GenerateIf(AsIf* node) override;
    void GenerateStartDrag(AsStartDrag* node) override;
    void GenerateStopDrag(AsStopDrag* node) override;
    void GenerateCloneSprite(AsCloneSprite* node) override;
    void GenerateRemoveSprite(AsRemoveSprite* node) override;
    void GenerateTrace(AsTrace* node) override;
    void GenerateIfFrameLoaded(AsIfFrameLoaded* node) override;
    void GenerateTellTarget(AsTellTarget* node) override;
    void GenerateWith(AsWith* node) override;
    void GenerateFSCommand(AsFSCommand* node) override;
    void GenerateFSCommand2(AsFSCommand2* node) override;
    void GenerateOnMouseEvent(AsOnMouseEvent* node) override;
    void GenerateGetURL(AsGetURL* node) override;
    void GenerateLoadMovie(AsLoadMovie* node) override;
    void GenerateUnloadMovie(AsUnloadMovie* node) override;
    void GeneratePrint(AsPrint* node) override;
    void GenerateOnClipEvent(AsOnClipEvent* node) override;
    void GenerateComment(AsComment* node) override;
    void GenerateInclude(AsInclude* node) override;
    void GenerateStrict(AsStrict* node) override;
    void GenerateDelete(AsDelete* node) override;
    void GenerateCall(AsCall* node) override;
    void GenerateFunction(AsFunction* node) override;
    void GenerateReturn(AsReturn* node) override;
    void GenerateDeclareVars(AsDeclareVars* node) override;
    void GenerateCallFunction(AsCallFunction* node) override;
    void GenerateSwitch(AsSwitch* node) override;
    void GenerateInitClip(AsInitClip* node) override;
    void GenerateEndClip(AsEndClip* node) override;
    void GenerateClass(AsClass* node) override;
    void GenerateInterface(AsInterface* node) override;
    void GenerateImport(AsImport* node) override;
    void GenerateThrow(AsThrow* node) override;
    void GenerateTryCatch(AsTryCatch* node) override;

    // A member assigned an anonymous function (o.m = function ...) becomes a
    // method block; false (nothing made) for anything else.
    bool GenerateMethod(AsNode* left, AsNode* right);

    // The records made, in order. Room grows by 65 places whenever a record
    // does not fit.
    int GetCount() const { return static_cast<int>(statements.size()); }
    UIAction* GetAt(int index) const { return statements[static_cast<size_t>(index)]; }
    size_t GetCapacity() const { return statements.capacity(); }
    void Append(UIAction* record);
    // Hands the records over (the array is emptied).
    std::vector<UIAction*> TakeStatements();

    std::vector<UIAction*> statements;
    bool inForHeader = false;

private:
    friend class StmtExprHelper;

    // A parameter printed by the rule every parameter follows; `forced`
    // marks it an expression, `heldPlain` keeps it plain text (a quoted
    // string gives its value).
    CString Param(AsNode* node, bool forced = false, bool heldPlain = false);
    // A node that makes records: converted as a statement list body.
    void Body(AsNode* node);
    // The parameter text of a function: names with their types.
    CString ParameterText(AsNode* parameters);
    // "[text]\n" for each string of a metadata list.
    static CString MetadataText(AsNode* list);
    // The target or level of the load, unload and print statements.
    template <class Record>
    void Location(Record* record, AsNode* target, bool level);
};

// The record of a simple statement being converted: when the statement is
// used inside an expression, its record's text replaces it there.
class StmtExprHelper
{
public:
    StmtExprHelper(ConvertUIAction* converter, AsNode* node);
    // Appends the record, or folds its text into the expression.
    void AddAction(UIAction* record);

private:
    ConvertUIAction* m_converter;
    bool m_standsAsStatement;
    CString m_savedText;
    bool m_savedIsExpression = false;
    bool m_savedInParameter = false;
};
