// Statement nodes of the syntax tree: control flow, "set" and
// "setProperty", calls and "delete", and the player and movie-clip
// statements.
//
// Each class holds its children in a fixed slot order. Four player
// statements also describe the movie-clip method that does their job
// (GetStatementType, GetParameterList), which the type checker calls in
// place of the statement inside a class that is or extends MovieClip.
// AsSwitch and AsCase keep arrays of their own, with iteration positions
// that are part of their state and of their records.
#pragma once

#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsNode.h"

class AsIf : public AsParentOf<3> {
public:
    AsIf() = default;
    // The three comments are kept only while formatting source: the one
    // between "if" and "(", the one inside the parentheses, and the one
    // before "else". They are held, but neither children nor stored.
    AsIf(AsNode* condition, AsNode* thenStatement, AsNode* elseStatement, AsNode* ifComment = nullptr,
         AsNode* conditionComment = nullptr, AsNode* elseComment = nullptr);
    ~AsIf() override;
    int GetType() const override { return kAsNodeIf; }

    AsNode* GetCondition() const { return m_children[0]; }
    AsNode* GetThen() const { return m_children[1]; }
    AsNode* GetElse() const { return m_children[2]; }
    AsNode* GetIfComment() const { return m_comments[0]; }
    AsNode* GetConditionComment() const { return m_comments[1]; }
    AsNode* GetElseComment() const { return m_comments[2]; }

private:
    AsNode* m_comments[3] = {};
};

// Condition and body: while, do-while.
class AsLoop : public AsParentOf<2> {
public:
    AsNode* GetCondition() const { return Member(0); }
    AsNode* GetBody() const { return Member(1); }

protected:
    AsLoop() = default;
    AsLoop(AsNode* condition, AsNode* body) { Construct({condition, body}); }
};

class AsWhile : public AsLoop {
public:
    AsWhile() = default;
    AsWhile(AsNode* condition, AsNode* body) : AsLoop(condition, body) {}
    int GetType() const override { return kAsNodeWhile; }
};

class AsDoWhile : public AsLoop {
public:
    AsDoWhile() = default;
    AsDoWhile(AsNode* condition, AsNode* body) : AsLoop(condition, body) {}
    int GetType() const override { return kAsNodeDoWhile; }
};

class AsFor : public AsParentOf<4> {
public:
    AsFor() = default;
    // Marks the initialiser and the increment as such.
    AsFor(AsNode* initialiser, AsNode* condition, AsNode* increment, AsNode* body);
    int GetType() const override { return kAsNodeFor; }

    AsNode* GetInitialiser() const { return Member(0); }
    AsNode* GetCondition() const { return Member(1); }
    AsNode* GetIncrement() const { return Member(2); }
    AsNode* GetBody() const { return Member(3); }
};

class AsForIn : public AsParentOf<3> {
public:
    AsForIn() = default;
    // `declared`: the loop variable is declared with "var" in the head.
    AsForIn(AsNode* variable, AsNode* object, AsNode* body, bool declared);
    int GetType() const override { return kAsNodeForIn; }
    void Serialize(AscArchive& archive) override;

    AsNode* GetVariable() const { return Member(0); }
    AsNode* GetObject() const { return Member(1); }
    AsNode* GetBody() const { return Member(2); }
    bool IsDeclared() const { return m_declared != 0; }

private:
    unsigned char m_declared = 0;
};

// One "case" or "default" clause: its value (absent for "default") and its
// statements. Children: 0 the value, 1 to n the statements.
class AsCase : public AsNode {
public:
    AsCase() = default;
    explicit AsCase(AsNode* value);
    ~AsCase() override;
    int GetType() const override { return kAsNodeCase; }
    int GetNumChild() const override { return m_statements.GetCount() + 1; }
    AsNode* GetChild(int index) const override;
    void SetChild(int index, AsNode* node) override;
    void Serialize(AscArchive& archive) override;

    // The value with a reference for the caller; null for "default".
    AsNode* GetCaseVal() const;
    bool IsDefault() const { return m_value == nullptr; }
    void AddStatement(AsNode* statement);
    int GetStatementCount() const { return m_statements.GetCount(); }
    void ResetStatements() { m_position = 0; }
    // The statement at the position with a reference for the caller, and
    // the position advances; null at the end or for an emptied entry.
    AsNode* GetNextStatement();
    // Appends the value (when present) and the statements up to the first
    // empty entry, each with a reference for the caller.
    void GetChildren(FArray<AsNode*>& out);

private:
    AsNode* m_value = nullptr;
    FArray<AsNode*> m_statements;
    int m_position = 0;
};

// A switch: its value, its cases in source order (a "default" clause among
// them), the last "default" clause, and the statements before the first
// label. Children: 0 the value, 1 to c the cases, c + 1 to c + p the
// statements before the first label.
class AsSwitch : public AsNode {
public:
    AsSwitch() = default;
    explicit AsSwitch(AsNode* value);
    ~AsSwitch() override;
    int GetType() const override { return kAsNodeSwitch; }
    int GetNumChild() const override { return m_cases.GetCount() + m_preCase.GetCount() + 1; }
    AsNode* GetChild(int index) const override;
    // A case slot takes only an AsCase (anything else empties it); the
    // default case stays.
    void SetChild(int index, AsNode* node) override;
    void Serialize(AscArchive& archive) override;

    // Places one statement or label (an AsCase) given with its source line:
    // a label joins the cases (a "default" one becomes the default case), a
    // statement joins the last case, or the statements before every label.
    void AddStatement(AsNode* statement, unsigned line);

    // With a reference for the caller, or null.
    AsNode* GetSwitchVal() const;
    AsCase* GetDefaultCase() const;
    int GetCaseCount() const { return m_cases.GetCount(); }
    int GetPreCaseCount() const { return m_preCase.GetCount(); }
    void ResetCases() { m_casePosition = 0; }
    AsCase* GetNextCase();
    void ResetPreCaseStatements() { m_preCasePosition = 0; }
    AsNode* GetNextPreCaseStatement();
    // Appends the value, the statements before every label, then the cases,
    // each with a reference for the caller.
    void GetChildren(FArray<AsNode*>& out);

    unsigned GetFirstStrayLine() const { return static_cast<unsigned>(m_firstStrayLine); }
    // The "default" labels the parser met.
    int GetDefaultCount() const { return m_defaultCount; }
    void SetDefaultCount(int count) { m_defaultCount = count; }

private:
    AsNode* m_value = nullptr;
    FArray<AsNode*> m_cases;
    AsNode* m_defaultCase = nullptr;
    FArray<AsNode*> m_preCase;
    int m_casePosition = 0;
    int m_preCasePosition = 0;
    int m_firstStrayLine = 0;
    int m_defaultCount = 0;
};

class AsTryCatch : public AsParentOf<3> {
public:
    AsTryCatch() = default;
    // `catches`: an AsList of AsCatch nodes; `finallyBlock` absent without
    // "finally".
    AsTryCatch(AsNode* tryBlock, AsNode* catches, AsNode* finallyBlock);
    int GetType() const override { return kAsNodeTryCatch; }
    void Serialize(AscArchive& archive) override;

    AsNode* GetTryBlock() const { return m_children[0]; }
    AsList* GetCatchList() const { return dynamic_cast<AsList*>(m_children[1]); }
    AsNode* GetFinallyBlock() const { return m_children[2]; }
};

class AsCatch : public AsParentOf<2> {
public:
    AsCatch() = default;
    AsCatch(AsNode* variable, AsNode* block);
    int GetType() const override { return kAsNodeCatch; }

    AsNode* GetVariable() const { return Member(0); }
    AsNode* GetBlock() const { return Member(1); }
};

// Nodes whose record body is one child value.
class AsValueStatement : public AsParentOf<1> {
public:
    AsNode* GetValue() const { return Member(0); }

protected:
    AsValueStatement() = default;
    explicit AsValueStatement(AsNode* value) { Construct({value}); }
};

class AsThrow : public AsValueStatement {
public:
    AsThrow() = default;
    explicit AsThrow(AsNode* value) : AsValueStatement(value) {}
    int GetType() const override { return kAsNodeThrow; }
};

// "return", with its value absent for a bare return.
class AsReturn : public AsValueStatement {
public:
    AsReturn() = default;
    explicit AsReturn(AsNode* value) : AsValueStatement(value) {}
    int GetType() const override { return kAsNodeReturn; }
};

class AsDelete : public AsValueStatement {
public:
    AsDelete() = default;
    explicit AsDelete(AsNode* operand);
    int GetType() const override { return kAsNodeDelete; }
    AsNode* GetOperand() const { return Member(0); }
};

class AsTrace : public AsValueStatement {
public:
    AsTrace() = default;
    explicit AsTrace(AsNode* message) : AsValueStatement(message) {}
    int GetType() const override { return kAsNodeTrace; }
    AsNode* GetMessage() const { return Member(0); }
};

class AsRemoveSprite : public AsValueStatement {
public:
    AsRemoveSprite() = default;
    explicit AsRemoveSprite(AsNode* target) : AsValueStatement(target) {}
    int GetType() const override { return kAsNodeRemoveSprite; }
    int GetStatementType() override;
    AsNode* GetTarget() const { return Member(0); }
};

// Two children: with, tellTarget, fscommand.
class AsPairStatement : public AsParentOf<2> {
public:

protected:
    AsPairStatement() = default;
    AsPairStatement(AsNode* first, AsNode* second) { Construct({first, second}); }
};

class AsWith : public AsPairStatement {
public:
    AsWith() = default;
    AsWith(AsNode* object, AsNode* body) : AsPairStatement(object, body) {}
    int GetType() const override { return kAsNodeWith; }
    AsNode* GetObject() const { return Member(0); }
    AsNode* GetBody() const { return Member(1); }
};

class AsTellTarget : public AsPairStatement {
public:
    AsTellTarget() = default;
    AsTellTarget(AsNode* target, AsNode* body) : AsPairStatement(target, body) {}
    int GetType() const override { return kAsNodeTellTarget; }
    AsNode* GetTarget() const { return Member(0); }
    AsNode* GetBody() const { return Member(1); }
};

class AsFSCommand : public AsPairStatement {
public:
    AsFSCommand() = default;
    // `arguments`: an AsString with empty text when only the command is
    // given.
    AsFSCommand(AsNode* command, AsNode* arguments) : AsPairStatement(command, arguments) {}
    int GetType() const override { return kAsNodeFSCommand; }
    AsNode* GetCommand() const { return Member(0); }
    AsNode* GetArguments() const { return Member(1); }
};

// "set" (a computed name) and assignments stored to a name directly.
class AsSetVariable : public AsParentOf<2> {
public:
    AsSetVariable() = default;
    AsSetVariable(AsNode* name, AsNode* value, bool computedName);
    int GetType() const override { return kAsNodeSetVariable; }
    void Serialize(AscArchive& archive) override;

    AsNode* GetName() const { return Member(0); }
    AsNode* GetValue() const { return Member(1); }
    bool IsComputedName() const { return m_computedName != 0; }

private:
    unsigned char m_computedName = 0;
};

class AsSetProperty : public AsParentOf<2> {
public:
    AsSetProperty() = default;
    AsSetProperty(AsNode* target, int number, AsNode* value);
    int GetType() const override { return kAsNodeSetProperty; }
    void Serialize(AscArchive& archive) override;

    AsNode* GetTarget() const { return Member(0); }
    AsNode* GetValue() const { return Member(1); }
    int GetNumber() const { return m_number; }

private:
    int m_number = 0;
};

class AsCallFunction : public AsParentOf<2> {
public:
    AsCallFunction() = default;
    // `isNew`: a call made with "new".
    AsCallFunction(AsNode* function, AsNode* arguments, bool isNew);
    int GetType() const override { return kAsNodeCallFunction; }
    void Serialize(AscArchive& archive) override;

    AsNode* GetFunction() const { return Member(0); }
    AsNode* GetArguments() const { return Member(1); }
    bool IsNew() const { return m_new != 0; }
    // Set by the type checker when the called name is a class.
    bool IsCast() const { return m_cast != 0; }
    void SetCast(bool cast) { m_cast = cast ? 1 : 0; }

private:
    unsigned char m_new = 0;
    unsigned char m_cast = 0;
};

// The goto family.
class AsGoto : public AsParentOf<2> {
public:
    enum Kind {
        kGotoAndPlay = 0,
        kGotoAndStop = 1,
        kPrevFrame = 2,
        kNextFrame = 3,
        kPrevScene = 4,
        kNextScene = 5,
    };

    AsGoto() = default;
    // `frame` is absent for kinds 2 to 5; `scene` is an AsString or absent.
    AsGoto(int kind, AsNode* frame, AsNode* scene);
    int GetType() const override { return kAsNodeGoto; }
    int GetStatementType() override;
    // Kinds 0 and 1: a list holding the frame (an empty entry without one).
    AsList* GetParameterList() override;
    void Serialize(AscArchive& archive) override;

    int GetKind() const { return m_kind; }
    AsNode* GetFrame() const { return Member(0); }
    AsNode* GetScene() const { return Member(1); }

private:
    int m_kind = 0;
};

class AsStartDrag : public AsParentOf<5> {
public:
    AsStartDrag() = default;
    AsStartDrag(AsNode* target, bool lockCenter);
    // Constrained to a rectangle.
    AsStartDrag(AsNode* target, bool lockCenter, AsNode* left, AsNode* top, AsNode* right, AsNode* bottom);
    int GetType() const override { return kAsNodeStartDrag; }
    int GetStatementType() override;
    // The lock-centre flag as a true or false constant, then the four
    // bounds when all four are present.
    AsList* GetParameterList() override;
    void Serialize(AscArchive& archive) override;

    AsNode* GetTarget() const { return Member(0); }
    AsNode* GetLeft() const { return Member(1); }
    AsNode* GetTop() const { return Member(2); }
    AsNode* GetRight() const { return Member(3); }
    AsNode* GetBottom() const { return Member(4); }
    bool IsLockCenter() const { return m_lockCenter != 0; }
    bool IsConstrained() const { return m_constrained != 0; }

private:
    unsigned char m_lockCenter = 0;
    unsigned char m_constrained = 0;
};

// duplicateMovieClip.
class AsCloneSprite : public AsParentOf<3> {
public:
    AsCloneSprite() = default;
    AsCloneSprite(AsNode* target, AsNode* newName, AsNode* depth);
    int GetType() const override { return kAsNodeCloneSprite; }
    int GetStatementType() override;
    // Target, new name and depth, absent ones as empty entries.
    AsList* GetParameterList() override;

    AsNode* GetTarget() const { return Member(0); }
    AsNode* GetNewName() const { return Member(1); }
    AsNode* GetDepth() const { return Member(2); }
};

class AsIfFrameLoaded : public AsParentOf<3> {
public:
    AsIfFrameLoaded() = default;
    // `scene` is absent when the source gives one expression.
    AsIfFrameLoaded(AsNode* frame, AsNode* scene, AsNode* body);
    int GetType() const override { return kAsNodeIfFrameLoaded; }

    AsNode* GetFrame() const { return Member(0); }
    AsNode* GetScene() const { return Member(1); }
    AsNode* GetBody() const { return Member(2); }
};

// print, printNum, printAsBitmap, printAsBitmapNum.
class AsPrint : public AsParentOf<1> {
public:
    enum Kind { kVectors = 0, kBitmap = 1 };
    enum Bounds { kMovie = 0, kFrame = 1, kMax = 2 };

    AsPrint() = default;
    AsPrint(int kind, AsNode* target, int bounds, bool numbered);
    int GetType() const override { return kAsNodePrint; }
    void Serialize(AscArchive& archive) override;

    AsNode* GetTarget() const { return Member(0); }
    int GetKind() const { return m_kind; }
    int GetBounds() const { return m_bounds; }
    bool IsNumbered() const { return m_numbered != 0; }

private:
    int m_kind = 0;
    int m_bounds = 0;
    unsigned char m_numbered = 0;
};

// "#initclip" with its order number.
class AsInitClip : public AsNode {
public:
    AsInitClip() = default;
    explicit AsInitClip(int order) : m_order(order) {}
    int GetType() const override { return kAsNodeInitClip; }
    void Serialize(AscArchive& archive) override;

    int GetOrder() const { return m_order; }

private:
    int m_order = 0;
};
