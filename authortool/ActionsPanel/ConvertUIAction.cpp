// Syntax tree to statement list.
#include "ActionsPanel/ConvertUIAction.h"

#include <cctype>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsParse.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AscAutoFormat.h"
#include "ActionsPanel/UIAction.h"
#include "ActionsPanel/UIActionRecords.h"

namespace {

bool IsStringLiteral(const AsNode* node)
{
    return node && node->GetType() == kAsNodeString;
}

const CString& StringOf(const AsNode* node)
{
    // The result is a reference, so the fallback must outlive the call; a static empty string
    // serves all nodes that are not string literals.
    static const CString none;
    return IsStringLiteral(node) ? static_cast<const AsString*>(node)->GetString() : none;
}

// A record's text without its trailing ";" characters.
CString WithoutSemicolons(const CString& text)
{
    // Cuts from the end only: play();; becomes play(), semicolons inside the text stay, and a text
    // of nothing but semicolons becomes empty.
    int end = text.GetLength();
    while (end > 0 && text[end - 1] == u';')
        --end;
    return text.Left(end);
}

bool IsSpaceUnit(char16_t c)
{
    // The range test comes first because std::isspace is undefined for values that do not fit an
    // unsigned char. Units above 255 count as text.
    return c <= 255 && std::isspace(static_cast<unsigned char>(c));
}

// Every run of white space made one blank.
CString OneLine(const CString& text)
{
    CString out;
    // Remembers that the current run already produced its blank: a, newline, tab, b comes out as
    // "a b". A run at the start or end also leaves one blank.
    bool blank = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (IsSpaceUnit(c)) {
            if (!blank)
                out += u' ';
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    }
    return out;
}

// A type written after a name: ":" and the type name when the node carries
// a known type with a name.
CString TypeSuffix(const AsNode* node)
{
    if (node && node->GetTypeId() > 1 && !node->GetTypeName().IsEmpty())
        return u":" + node->GetTypeName();
    return CString();
}

} // namespace

// ---------------------------------------------------------------------------
// StmtExprHelper

StmtExprHelper::StmtExprHelper(ConvertUIAction* converter, AsNode* node)
    : m_converter(converter), m_standsAsStatement(node->GetStatementMark() == AsNode::kStatement)
{
    // Param empties exprText and changes both flags, so a record built in the middle of an
    // expression would wipe what is already printed. The state must be saved before the first
    // Param call, which is why the generators create the helper as their first step.
    if (!m_standsAsStatement) {
        m_savedText = converter->exprText;
        m_savedIsExpression = converter->isExpression;
        m_savedInParameter = converter->inParameter;
    }
}

void StmtExprHelper::AddAction(UIAction* record)
{
    // Takes over the record in both cases: as a statement it goes into the list, otherwise its
    // text is used and it is deleted. The caller must not touch it afterwards.
    if (m_standsAsStatement) {
        m_converter->Append(record);
        return;
    }
    m_converter->inParameter = m_savedInParameter;
    m_converter->isExpression = m_savedIsExpression;
    m_converter->paramText = m_savedText;
    // The record's text continues the interrupted expression. With "a + " saved and a record that
    // prints f();, the result is "a + f()"; the semicolon has to go because the expression may
    // continue.
    m_converter->exprText = m_savedText + WithoutSemicolons(record->GetActionText(0));
    delete record;
}

// ---------------------------------------------------------------------------
// ConvertUIAction

void ConvertUIAction::Append(UIAction* record)
{
    // Grows in steps of 65: a full list of 65 entries gets room for 130, so most appends do not
    // move the pointers.
    if (statements.size() + 1 > statements.capacity())
        statements.reserve(statements.size() + 65);
    statements.push_back(record);
}

std::vector<UIAction*> ConvertUIAction::TakeStatements()
{
    std::vector<UIAction*> taken;
    // The swap leaves the converter's list empty, so the records belong to the caller, who has to
    // delete them.
    taken.swap(statements);
    return taken;
}

CString ConvertUIAction::Param(AsNode* node, bool forced, bool heldPlain)
{
    // Prints one node as a parameter and leaves two further results behind: isExpression tells
    // whether the text is an expression, and exprText holds the printed form with its quotes.
    // Callers must read them before the next Param, which overwrites both. For the literal "x", a
    // normal call returns x with the flag false, outside auto format; a forced call returns "x"
    // with its quotes and the flag true. A null node gives empty text.
    isExpression = AscAutoFormat::InAutoFormat();
    paramText.Empty();
    exprText.Empty();
    inParameter = true;
    if (forced)
        isExpression = true;
    GenerateNode(node);
    // Clearing the flag after printing makes DoneExpression remove the quotes even during auto
    // format, where the flag starts out true. Used for names that a record holds as bare text.
    if (heldPlain)
        isExpression = false;
    DoneExpression();
    return paramText;
}

void ConvertUIAction::Body(AsNode* node)
{
    if (node)
        GenerateNode(node);
}

void ConvertUIAction::GenerateNode(AsNode* node)
{
    if (!node)
        return;
    // Nodes that are not marked as statements add their text to the current expression. The cases
    // below end in records instead.
    if (node->GetStatementMark() != AsNode::kStatement) {
        ConvertActionBase::GenerateNode(node);
        return;
    }
    // Handled before the dispatch because GenerateDelete prints the expression form and makes no
    // record.
    if (node->GetType() == kAsNodeDelete) {
        auto* record = new UIActionDelete;
        record->m_target.SetValue(Param(static_cast<AsDelete*>(node)->GetOperand()));
        record->m_target.m_isExpression = isExpression;
        Append(record);
        return;
    }
    // Plain assignment alone becomes a set-variable record. Others, such as +=, fall through and
    // are evaluated as a whole expression.
    if (node->GetType() == kAsNodeOper && static_cast<AsOper*>(node)->GetOperator() == kAsOpAssign) {
        auto* oper = static_cast<AsOper*>(node);
        // Tried first, as a function assigned to a member gets a method record with its body. When
        // the shape does not fit, nothing has been printed yet and the normal path can go on.
        if (GenerateMethod(oper->GetFirst(), oper->GetSecond()))
            return;
        auto* record = new UIActionSetVariable;
        record->m_name.SetValue(Param(oper->GetFirst()));
        const CString value = Param(oper->GetSecond());
        // Copied while it still holds the quoted form. The value itself has lost its quotes, and
        // the check below needs them to see which kind was used.
        const CString printed = exprText;
        record->m_value.SetValue(value);
        record->m_value.m_isExpression = isExpression;
        const int length = printed.GetLength();
        // The record remembers single quotes just for a plain literal: 'abc' is 5 units long with
        // ' at both ends and gives '. An expression such as 'a'+'b' also begins and ends that way,
        // but its flag is true, so it gets the default.
        record->m_quote = !isExpression && length >= 2 && printed[0] == u'\'' && printed[length - 1] == u'\''
                              ? u'\''
                              : u'"';
        Append(record);
        return;
    }
    // Any other statement: a parameter is begun, forced.
    paramText.Empty();
    exprText.Empty();
    inParameter = true;
    isExpression = true;
    Dispatch(node);
    // Tells a bare expression from a statement that made its own record. For i++ the parameter is
    // still open and holds "i++", so an evaluate record is added. A generator that used Param has
    // closed the parameter, and one such as GeneratePlay leaves the text empty; neither gets a
    // second record.
    if (inParameter && !exprText.IsEmpty()) {
        DoneExpression();
        auto* record = new UIActionEvaluate;
        record->m_expression.SetValue(paramText);
        Append(record);
    }
}

bool ConvertUIAction::GenerateMethod(AsNode* left, AsNode* right)
{
    // Accepts the shape object.name = function with an unnamed function. The tests come before any
    // Param call or Append, so a false result leaves the converter unchanged for the caller.
    if (!left || !right || left->GetType() != kAsNodeArrayReference || right->GetType() != kAsNodeFunction)
        return false;
    auto* member = static_cast<AsArrayReference*>(left);
    auto* function = static_cast<AsFunction*>(right);
    if (member->GetAccessKind() != AsArrayReference::kDot || (function->GetName() && !function->GetName()->GetString().IsEmpty()))
        return false;
    auto* record = new UIActionMethod;
    record->m_object.SetValue(Param(member->GetObject()));
    // The member is printed as a quoted literal; held plain, it loses its quotes and the record
    // gets the bare name.
    record->m_methodName.SetValue(Param(member->GetMember(), false, true));
    record->m_parameters.SetValue(ParameterText(function->GetParameters()));
    record->m_returnType = function->GetReturnTypeName();
    Append(record);
    Body(function->GetBody());
    Append(new UIActionEndMethod);
    return true;
}

CString ConvertUIAction::ParameterText(AsNode* parameters)
{
    CString text;
    if (!parameters || parameters->GetType() != kAsNodeList)
        return text;
    auto* list = static_cast<AsList*>(parameters);
    for (int i = 0; i < list->GetCount(); ++i) {
        AsNode* parameter = list->GetElement(i);
        if (i > 0)
            text += u", ";
        // An untyped a and a b of type Number give "a, b:Number". A parameter that is not a string
        // node contributes no name, but its separator is still written.
        text += StringOf(parameter);
        text += TypeSuffix(parameter);
    }
    return text;
}

CString ConvertUIAction::MetadataText(AsNode* list)
{
    CString text;
    if (!list || list->GetType() != kAsNodeList)
        return text;
    auto* entries = static_cast<AsList*>(list);
    // Each string entry goes on a line of its own in brackets: x and y give "[x]", newline, "[y]",
    // newline. Other entries are skipped.
    for (int i = 0; i < entries->GetCount(); ++i)
        if (IsStringLiteral(entries->GetElement(i)))
            text += u"[" + StringOf(entries->GetElement(i)) + u"]\n";
    return text;
}

// Shared by the load, unload and print records, which are different types with the same
// SetTargetType and m_location members. A level is forced to be an expression, so its flag is
// fixed at 1; any other target keeps the flag that Param found, and a literal path is stored
// without quotes.
template <class Record>
void ConvertUIAction::Location(Record* record, AsNode* target, bool level)
{
    if (level) {
        record->SetTargetType(0);
        record->m_location.SetValue(Param(target, true));
        record->m_location.m_isExpression = 1;
    } else {
        record->SetTargetType(1);
        record->m_location.SetValue(Param(target));
        record->m_location.m_isExpression = isExpression;
    }
}

// ----- Simple statements ----------------------------------------------------

void ConvertUIAction::GenerateSetVariable(AsSetVariable* node)
{
    StmtExprHelper helper(this, node);
    // A method assignment appends its own records and is complete at this point, so the helper is
    // not used for it.
    if (GenerateMethod(node->GetName(), node->GetValue()))
        return;
    auto* record = new UIActionSetVariable;
    // Forced, so a name given as a string literal keeps its quotes and can be told from a bare
    // variable name.
    record->m_name.SetValue(Param(node->GetName(), true));
    record->m_name.m_isExpression = 1;
    record->m_value.SetValue(Param(node->GetValue()));
    record->m_value.m_isExpression = isExpression;
    helper.AddAction(record);
}

void ConvertUIAction::GenerateGoto(AsGoto* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionGoto;
    const int kind = node->GetKind();
    record->m_play = kind == AsGoto::kGotoAndPlay ? 1 : 0;
    switch (kind) {
    case AsGoto::kGotoAndPlay:
    case AsGoto::kGotoAndStop: {
        // The scene has to be printed before the frame, because the frame type below depends on
        // the flag left by the last Param.
        if (node->GetScene())
            record->m_scene.SetValue(Param(node->GetScene(), false, true));
        AsNode* frame = node->GetFrame();
        record->m_frame.SetValue(Param(frame));
        // The number test comes first, since a number also sets isExpression. Outside auto format,
        // frame 5 gives type 0, the label "intro" gives 1 and i+1 gives 2.
        record->SetFrameType(frame && frame->GetType() == kAsNodeNumber ? 0 : isExpression ? 2 : 1);
        break;
    }
    case AsGoto::kPrevFrame: record->SetFrameType(4); break;
    case AsGoto::kNextFrame: record->SetFrameType(3); break;
    case AsGoto::kPrevScene: record->SetFrameType(6); break;
    case AsGoto::kNextScene: record->SetFrameType(5); break;
    default: break;
    }
    helper.AddAction(record);
}

void ConvertUIAction::GenerateSetProperty(AsSetProperty* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionSetProperty;
    record->m_target.SetValue(Param(node->GetTarget()));
    // Read between the two Param calls: the second one would replace the target's flag with that
    // of the value.
    record->m_target.m_isExpression = isExpression;
    record->m_property = node->GetNumber();
    record->m_value.SetValue(Param(node->GetValue()));
    record->m_value.m_isExpression = isExpression;
    helper.AddAction(record);
}

void ConvertUIAction::GenerateToggleQuality(AsToggleQuality* node)
{
    // The temporary helper lives to the end of this statement, long enough for AddAction. No
    // parameter is printed here, so the saved text is still the current one.
    StmtExprHelper(this, node).AddAction(new UIActionToggleQuality);
}

void ConvertUIAction::GenerateStopSounds(AsStopSounds* node)
{
    StmtExprHelper(this, node).AddAction(new UIActionStopAllSounds);
}

void ConvertUIAction::GeneratePlay(AsPlay* node)
{
    StmtExprHelper(this, node).AddAction(new UIActionPlay);
}

void ConvertUIAction::GenerateStop(AsStop* node)
{
    StmtExprHelper(this, node).AddAction(new UIActionStop);
}

void ConvertUIAction::GenerateStopDrag(AsStopDrag* node)
{
    StmtExprHelper(this, node).AddAction(new UIActionStopDrag);
}

// An empty statement becomes an evaluate record without text. It leaves exprText empty, so
// GenerateNode does not add another record after it.
void ConvertUIAction::GenerateEmpty(AsEmpty*)
{
    // Never part of an expression, whatever its mark.
    Append(new UIActionEvaluate);
}

void ConvertUIAction::GenerateStartDrag(AsStartDrag* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionStartDrag;
    record->m_target.SetValue(Param(node->GetTarget()));
    record->m_target.m_isExpression = isExpression;
    record->m_lock = node->IsLockCenter() ? 1 : 0;
    // The four edges are printed when the drag is constrained; otherwise the record keeps its
    // initial values for them.
    if (node->IsConstrained()) {
        record->m_constrain = 1;
        record->m_left.SetValue(Param(node->GetLeft()));
        record->m_top.SetValue(Param(node->GetTop()));
        record->m_right.SetValue(Param(node->GetRight()));
        record->m_bottom.SetValue(Param(node->GetBottom()));
    }
    helper.AddAction(record);
}

void ConvertUIAction::GenerateCloneSprite(AsCloneSprite* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionCloneSprite;
    record->m_target.SetValue(Param(node->GetTarget()));
    record->m_target.m_isExpression = isExpression;
    record->m_newName.SetValue(Param(node->GetNewName()));
    record->m_newName.m_isExpression = isExpression;
    record->m_depth.SetValue(Param(node->GetDepth()));
    helper.AddAction(record);
}

void ConvertUIAction::GenerateRemoveSprite(AsRemoveSprite* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionRemoveSprite;
    record->m_target.SetValue(Param(node->GetTarget()));
    record->m_target.m_isExpression = isExpression;
    helper.AddAction(record);
}

void ConvertUIAction::GenerateTrace(AsTrace* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionTrace;
    record->m_message.SetValue(Param(node->GetMessage()));
    record->m_message.m_isExpression = isExpression;
    helper.AddAction(record);
}

void ConvertUIAction::GenerateFSCommand(AsFSCommand* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionFSCommand;
    record->m_command.SetValue(Param(node->GetCommand()));
    record->m_command.m_isExpression = isExpression;
    record->m_arguments.SetValue(Param(node->GetArguments()));
    record->m_arguments.m_isExpression = isExpression;
    helper.AddAction(record);
}

void ConvertUIAction::GenerateGetURL(AsGetURL* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionGetURL;
    record->m_url.SetValue(Param(node->GetURL()));
    record->m_url.m_isExpression = isExpression;
    record->m_window.SetValue(Param(node->GetTarget()));
    // Without a target, Param returns empty text but may leave the flag true during auto format,
    // so the flag is set to 0 explicitly.
    record->m_window.m_isExpression = node->GetTarget() ? isExpression : 0;
    record->m_method = node->GetMethod();
    helper.AddAction(record);
}

void ConvertUIAction::GenerateLoadMovie(AsLoadMovie* node)
{
    StmtExprHelper helper(this, node);
    // Both record types are handled through the UIActionLoadMovie pointer, since they are filled
    // in the same way; the type chosen here is what tells them apart later.
    UIActionLoadMovie* record = node->IsVariables() ? new UIActionLoadVariables : new UIActionLoadMovie;
    record->m_url.SetValue(Param(node->GetURL()));
    record->m_url.m_isExpression = isExpression;
    Location(record, node->GetTarget(), node->IsNumbered());
    record->m_method = node->GetMethod();
    helper.AddAction(record);
}

void ConvertUIAction::GenerateUnloadMovie(AsUnloadMovie* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionUnloadMovie;
    Location(record, node->GetTarget(), node->IsNumbered());
    helper.AddAction(record);
}

void ConvertUIAction::GeneratePrint(AsPrint* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionPrint;
    Location(record, node->GetTarget(), node->IsNumbered());
    // Set after Location, which replaces the converter's text and flag but does not matter to
    // these two fields, as they come straight from the node.
    record->m_asBitmap = node->GetKind() == AsPrint::kBitmap ? 1 : 0;
    record->m_boundingBox = node->GetBounds();
    helper.AddAction(record);
}

void ConvertUIAction::GenerateCall(AsCall* node)
{
    StmtExprHelper helper(this, node);
    auto* record = new UIActionCall;
    record->SetFrame(Param(node->GetFrame()));
    record->m_frame.m_isExpression = isExpression;
    helper.AddAction(record);
}

// ----- Blocks -----------------------------------------------------------------

void ConvertUIAction::GenerateWhile(AsWhile* node)
{
    // Block statements share one pattern: an opening record, the records of the body, a closing
    // record. The opening parameters must be printed first, because the statements in the body
    // reuse the same text buffers. No StmtExprHelper is used, so a block goes into the list
    // whatever its mark.
    auto* record = new UIActionLoop;
    record->SetCondition(Param(node->GetCondition(), true));
    Append(record);
    Body(node->GetBody());
    Append(new UIActionEndLoop);
}

void ConvertUIAction::GenerateDoWhile(AsDoWhile* node)
{
    // The condition belongs to the closing record but is printed ahead of the body and kept in a
    // local, out of reach of the body's own Param calls.
    const CString condition = Param(node->GetCondition(), true);
    Append(new UIActionDoWhile);
    Body(node->GetBody());
    auto* end = new UIActionEndDoWhile;
    end->SetCondition(condition);
    Append(end);
}

void ConvertUIAction::GenerateFor(AsFor* node)
{
    auto* record = new UIActionFor;
    // While this is set, GenerateDeclareVars prints a declaration as text into the running
    // parameter instead of appending a record. It is cleared before the condition and the body,
    // where declarations must become records again.
    inForHeader = true;
    record->SetInitExpr(Param(node->GetInitialiser(), true));
    inForHeader = false;
    record->SetCondition(Param(node->GetCondition(), true));
    record->SetPostExpr(Param(node->GetIncrement(), true));
    Append(record);
    Body(node->GetBody());
    Append(new UIActionEndFor);
}

void ConvertUIAction::GenerateForIn(AsForIn* node)
{
    auto* record = new UIActionForIn;
    inForHeader = true;
    const CString iterator = Param(node->GetVariable(), true);
    inForHeader = false;
    // A declared iterator k is stored as "var k", an existing variable as "k".
    record->SetIterator(node->IsDeclared() ? u"var " + iterator : iterator);
    record->SetVariable(Param(node->GetObject(), true));
    Append(record);
    Body(node->GetBody());
    Append(new UIActionEndForIn);
}

void ConvertUIAction::GenerateIf(AsIf* node)
{
    auto* record = new UIActionIf;
    record->SetCondition(Param(node->GetCondition(), true));
    Append(record);
    Body(node->GetThen());
    // The nested else branches are flattened into one sequence with a single end record: if a,
    // else if b, else gives If, ElseIf, Else, EndIf with the bodies between them. The loop walks
    // the chain without recursion, so a long chain does not use up the nesting depth. A branch
    // that is not an if is the last one.
    AsNode* rest = node->GetElse();
    while (rest) {
        if (rest->GetType() == kAsNodeIf) {
            auto* elseIf = static_cast<AsIf*>(rest);
            auto* branch = new UIActionElseIf;
            branch->SetCondition(Param(elseIf->GetCondition(), true));
            Append(branch);
            Body(elseIf->GetThen());
            rest = elseIf->GetElse();
        } else {
            Append(new UIActionElse);
            Body(rest);
            rest = nullptr;
        }
    }
    Append(new UIActionEndIf);
}

void ConvertUIAction::GenerateIfFrameLoaded(AsIfFrameLoaded* node)
{
    auto* record = new UIActionIfFrameLoaded;
    if (node->GetScene())
        record->m_scene.SetValue(Param(node->GetScene()));
    AsNode* frame = node->GetFrame();
    // Forced, so a label keeps its quotes. That leaves two frame types here: 0 for a number and 2
    // for everything else, unlike GenerateGoto, which also has 1.
    record->m_frame.SetValue(Param(frame, true));
    record->SetFrameType(frame && frame->GetType() == kAsNodeNumber ? 0 : 2);
    Append(record);
    Body(node->GetBody());
    Append(new UIActionEndIfFrameLoaded);
}

void ConvertUIAction::GenerateTellTarget(AsTellTarget* node)
{
    auto* record = new UIActionTellTarget;
    record->m_target.SetValue(Param(node->GetTarget()));
    // Must be read before Body, whose statements change isExpression.
    record->m_target.m_isExpression = isExpression;
    Append(record);
    Body(node->GetBody());
    Append(new UIActionEndTellTarget);
}

void ConvertUIAction::GenerateWith(AsWith* node)
{
    auto* record = new UIActionWith;
    record->m_object.SetValue(Param(node->GetObject(), true));
    Append(record);
    Body(node->GetBody());
    Append(new UIActionEndWith);
}

void ConvertUIAction::GenerateOnMouseEvent(AsOnMouseEvent* node)
{
    auto* record = new UIActionOnMouseEvent;
    // Events, key code and name are copied from the node as they are; nothing is printed, so the
    // text buffers stay untouched up to the body.
    record->m_events = node->GetEvents();
    record->m_keyCode = static_cast<uint32_t>(node->GetKeyCode());
    record->m_eventText = node->GetEventName();
    Append(record);
    Body(node->GetBody());
    Append(new UIActionEndOnMouseEvent);
}

void ConvertUIAction::GenerateOnClipEvent(AsOnClipEvent* node)
{
    auto* record = new UIActionOnSpriteEvent;
    record->m_events = node->GetEvents();
    Append(record);
    Body(node->GetBody());
    Append(new UIActionEndOnSpriteEvent);
}

void ConvertUIAction::GenerateSwitch(AsSwitch* node)
{
    // A switch without a value gives no records at all, not even an end record. The nodes handed
    // out by this method's getters and iterators are each released once, after their last use.
    AsNode* value = node->GetSwitchVal();
    if (!value)
        return;
    auto* record = new UIActionSwitch;
    record->SetCondition(Param(value, true));
    value->Release();
    Append(record);
    // The position of the walk is kept in the node, so it must be reset before each walk.
    // Statements ahead of the first case are placed between the switch record and the first label.
    node->ResetPreCaseStatements();
    while (AsNode* statement = node->GetNextPreCaseStatement()) {
        Body(statement);
        statement->Release();
    }
    node->ResetCases();
    while (AsCase* entry = node->GetNextCase()) {
        AsNode* caseValue = entry->GetCaseVal();
        // A case without a value is the default branch.
        auto* label = new UIActionCase(caseValue == nullptr);
        if (caseValue) {
            label->SetCondition(Param(caseValue, true));
            caseValue->Release();
        }
        Append(label);
        // A case has no end record; its statements run until the next label or the end of the
        // switch.
        entry->ResetStatements();
        while (AsNode* statement = entry->GetNextStatement()) {
            Body(statement);
            statement->Release();
        }
        entry->Release();
    }
    Append(new UIActionEndSwitch);
}

void ConvertUIAction::GenerateTryCatch(AsTryCatch* node)
{
    Append(new UIActionTry);
    Body(node->GetTryBlock());
    // Try, each catch and finally have end records of their own, so the list stays balanced
    // however many clauses follow.
    Append(new UIActionEndTry);
    if (AsList* catches = node->GetCatchList()) {
        for (int i = 0; i < catches->GetCount(); ++i) {
            AsNode* child = catches->GetElement(i);
            if (!child || child->GetType() != kAsNodeCatch)
                continue;
            auto* clause = static_cast<AsCatch*>(child);
            auto* record = new UIActionCatch;
            CString variable = Param(clause->GetVariable(), true);
            // A non-empty type name is enough here, without the type id test of TypeSuffix: e with
            // the type Error is stored as "e:Error".
            if (clause->GetVariable() && !clause->GetVariable()->GetTypeName().IsEmpty())
                variable += u":" + clause->GetVariable()->GetTypeName();
            record->SetVariable(variable);
            Append(record);
            Body(clause->GetBlock());
            Append(new UIActionEndCatch);
        }
    }
    // Without a finally block, neither of its two records is written.
    if (node->GetFinallyBlock()) {
        Append(new UIActionFinally);
        Body(node->GetFinallyBlock());
        Append(new UIActionEndFinally);
    }
}

// ----- Declarations -------------------------------------------------------------

void ConvertUIAction::GenerateFunction(AsFunction* node)
{
    AsString* name = node->GetName();
    const bool named = name && !name->GetString().IsEmpty();
    const CString parameters = ParameterText(node->GetParameters());
    const CString& returnType = node->GetReturnTypeName();
    // A name is enough to make a record, whatever the mark; an unnamed function gets one when it
    // is a statement. An unnamed function inside an expression is printed as text further down.
    if (named || node->GetStatementMark() == AsNode::kStatement) {
        auto* record = new UIActionFunction;
        CString text = named ? name->GetString() : CString();
        // The return type travels inside the name: f returning Number is stored as "f:Number".
        if (!returnType.IsEmpty())
            text += u":" + returnType;
        record->SetName(text);
        record->SetParameters(parameters);
        if (AsAttributes* attributes = node->GetAttributes())
            record->m_attributes = attributes->GetBits();
        record->m_attributeText = MetadataText(node->GetBracketedAttributes());
        record->m_noBody = node->IsBodyless();
        Append(record);
        Body(node->GetBody());
        // A function without a body has no end record, and m_noBody tells readers of the list not
        // to look for one.
        if (!node->IsBodyless())
            Append(new UIActionEndFunction);
        return;
    }
    exprText += Keyword(547) + u" (" + parameters + u")";
    if (!returnType.IsEmpty())
        exprText += u":" + returnType;
    exprText += u" { ";
    // The body is converted by a separate converter, as its statements would empty the exprText
    // that is being built here and put their records into the outer list.
    ConvertUIAction nested;
    // Starting from the current depth makes functions within functions count towards the same
    // limit; the result is handed back below, so the outer converter also reports a body that was
    // cut off.
    nested.m_depth = m_depth;
    nested.Body(node->GetBody());
    m_tooDeep = m_tooDeep || nested.TooDeep();
    for (UIAction* record : nested.TakeStatements()) {
        // Squeezed to single blanks because the text becomes part of an expression. The records
        // came from TakeStatements and are deleted once their text is copied.
        exprText += OneLine(record->GetActionText(0));
        delete record;
    }
    exprText += u"\n}";
    isExpression = true;
}

void ConvertUIAction::GenerateDeclareVars(AsDeclareVars* node)
{
    AsList* variables = node->GetVariables();
    // The first variable stands for the whole declaration: its attributes and bracketed metadata
    // are used for the record, those of later variables are not read. It stays null when the list
    // is missing, empty or starts with another kind of node.
    AsLocalVar* first = nullptr;
    if (variables && variables->GetCount() > 0 && variables->GetElement(0) &&
        variables->GetElement(0)->GetType() == kAsNodeLocalVar)
        first = static_cast<AsLocalVar*>(variables->GetElement(0));
    // Used by the header and the statement path. It appends to exprText, for instance "a:Number =
    // 1, b", and leaves it to the caller to prepare the buffers.
    auto printVariables = [&] {
        for (int i = 0; variables && i < variables->GetCount(); ++i) {
            AsNode* entry = variables->GetElement(i);
            if (!entry || entry->GetType() != kAsNodeLocalVar)
                continue;
            auto* local = static_cast<AsLocalVar*>(entry);
            if (i > 0)
                exprText += u", ";
            if (AsString* name = local->GetName())
                exprText += name->GetString();
            exprText += TypeSuffix(local);
            if (local->GetValue()) {
                exprText += u" = ";
                GenerateNode(local->GetValue());
            }
        }
    };
    const unsigned bits = first && first->GetAttributes() ? first->GetAttributes()->GetBits() : 0;
    // In a loop header a Param call is already running, so the buffers must not be emptied and no
    // record is made. The modifiers are written as words, public taking precedence over private if
    // both bits are set.
    if (inForHeader) {
        if (bits & AsAttributes::kPublic)
            exprText += Keyword(574) + u" ";
        else if (bits & AsAttributes::kPrivate)
            exprText += Keyword(575) + u" ";
        if (bits & AsAttributes::kStatic)
            exprText += Keyword(576) + u" ";
        exprText += Keyword(545) + u" ";
        printVariables();
        isExpression = true;
        return;
    }
    auto* record = new UIActionVar;
    paramText.Empty();
    exprText.Empty();
    inParameter = true;
    // Keeps DoneExpression from treating the text as a quoted literal.
    isExpression = true;
    record->m_modifiers = bits;
    if (first)
        record->m_customAttr = MetadataText(first->GetBracketedAttributes());
    printVariables();
    DoneExpression();
    record->SetVariables(paramText, false);
    Append(record);
}

void ConvertUIAction::GenerateCallFunction(AsCallFunction* node)
{
    AsNode* callee = node->GetFunction();
    // A call with new is not taken as a simple call; it is printed as text, and GenerateNode then
    // makes an evaluate record of it.
    const bool statement = node->GetStatementMark() == AsNode::kStatement && !node->IsNew();
    const bool plainName = callee && callee->GetType() == kAsNodeVariable &&
                           static_cast<AsVariable*>(callee)->GetKind() == AsVariable::kPlain &&
                           IsStringLiteral(static_cast<AsVariable*>(callee)->GetName());
    const bool memberName = callee && callee->GetType() == kAsNodeArrayReference &&
                            static_cast<AsArrayReference*>(callee)->GetAccessKind() == AsArrayReference::kDot &&
                            IsStringLiteral(static_cast<AsArrayReference*>(callee)->GetMember());
    // The record has separate fields for object and function name, so it fits f(x) and a.b.f(x). A
    // callee of another form, such as one with a bracket access, goes through the text path.
    if (statement && (plainName || memberName)) {
        auto* record = new UIActionCallXMLFunction;
        if (plainName) {
            record->SetObject(CString());
            // GenerateVariable already prints a plain name without quotes, so it can be forced.
            record->m_function.SetValue(Param(callee, true));
        } else {
            auto* member = static_cast<AsArrayReference*>(callee);
            record->SetObject(Param(member->GetObject(), true));
            // Here the member is a bare string node, which prints with quotes; holding it plain
            // removes them.
            record->m_function.SetValue(Param(member->GetMember(), false, true));
        }
        // Opened by hand and not through Param, which would run the arguments together without
        // commas. The flag must be true: "a", "b" begins and ends with a quote, and as plain text
        // it would lose the outer two.
        isExpression = true;
        paramText.Empty();
        exprText.Empty();
        inParameter = true;
        CommaList(node->GetArguments());
        DoneExpression();
        record->m_arguments.SetValue(paramText);
        Append(record);
        return;
    }
    if (node->IsNew())
        exprText += Keyword(543) + u" ";
    GenerateNode(callee);
    exprText += u"(";
    CommaList(node->GetArguments());
    exprText += u")";
    isExpression = true;
}

void ConvertUIAction::GenerateFSCommand2(AsFSCommand2* node)
{
    // Rewritten as an ordinary call to a plain function name, so GenerateCallFunction can build
    // the record. The statement mark makes it choose the record and not the text path.
    auto* name = new AsString(CString(u"fscommand2"));
    auto* callee = new AsVariable(name, AsVariable::kPlain);
    auto* call = new AsCallFunction(callee, node->GetArguments(), false);
    // Holds a reference to the temporary call while it is converted; the matching Release gives it
    // up.
    call->AddRef();
    call->SetStatementMark(AsNode::kStatement);
    GenerateCallFunction(call);
    call->Release();
}

void ConvertUIAction::GenerateClass(AsClass* node)
{
    auto* record = new UIActionClass;
    record->m_name = node->GetClassName();
    if (node->GetSuperclass())
        record->m_extends = GetFunctionName(node->GetSuperclass());
    if (AsList* interfaces = node->GetInterfaces()) {
        // The interface names are joined into one text: A and B give "A, B".
        for (int i = 0; i < interfaces->GetCount(); ++i) {
            if (i > 0)
                record->m_implements += u", ";
            record->m_implements += GetFunctionName(interfaces->GetElement(i));
        }
    }
    record->m_dynamic = node->IsDynamic() ? 1 : 0;
    record->m_intrinsic = node->GetIntrinsicFlag() ? 1 : 0;
    record->m_customAttr = MetadataText(node->GetBracketedAttributes());
    Append(record);
    Body(node->GetBody());
    Append(new UIActionEndClass);
}

void ConvertUIAction::GenerateInterface(AsInterface* node)
{
    auto* record = new UIActionInterface;
    record->m_name = node->GetClassName();
    if (node->GetExtended())
        record->m_extends = GetFunctionName(node->GetExtended());
    Append(record);
    Body(node->GetBody());
    Append(new UIActionEndInterface);
}

// ----- Single records ------------------------------------------------------------

void ConvertUIAction::GenerateBreak(AsBreak*)
{
    Append(new UIActionBreak);
}

void ConvertUIAction::GenerateContinue(AsContinue*)
{
    Append(new UIActionContinue);
}

// Comments leave neither text nor a record, so the statement list does not contain them.
void ConvertUIAction::GenerateComment(AsComment*) {}

void ConvertUIAction::GenerateInclude(AsInclude* node)
{
    // A path that is not a string literal gives no record. The literal is stored without quotes
    // and without being printed through Param.
    if (!IsStringLiteral(node->GetPath()))
        return;
    auto* record = new UIActionInclude;
    record->m_path.SetValue(StringOf(node->GetPath()));
    Append(record);
}

void ConvertUIAction::GenerateStrict(AsStrict*)
{
    Append(new UIActionStrict);
}

void ConvertUIAction::GenerateDelete(AsDelete* node)
{
    // Inside an expression (the statement step makes the record).
    exprText += Keyword(544) + u" ";
    // Parentheses are added when the operand is itself an operator, as for the other prefixes.
    PrefixOperand(node->GetOperand());
    isExpression = true;
}

void ConvertUIAction::GenerateReturn(AsReturn* node)
{
    auto* record = new UIActionReturn;
    // A return without a value stores empty text directly, with no Param call.
    record->SetValue(node->GetValue() ? Param(node->GetValue(), true) : CString());
    Append(record);
}

void ConvertUIAction::GenerateInitClip(AsInitClip* node)
{
    auto* record = new UIActionInitClip;
    CString order;
    // An order of 0 is stored as empty text, 3 as "3".
    if (node->GetOrder() != 0)
        order.Format(u"%i", node->GetOrder());
    record->m_order.SetValue(order);
    Append(record);
}

void ConvertUIAction::GenerateEndClip(AsEndClip*)
{
    Append(new UIActionEndClip);
}

void ConvertUIAction::GenerateImport(AsImport* node)
{
    auto* record = new UIActionImport;
    record->m_path.SetValue(node->GetImportedName());
    Append(record);
}

void ConvertUIAction::GenerateThrow(AsThrow* node)
{
    auto* record = new UIActionThrow;
    // Forced, so a thrown string literal keeps its quotes and stays an expression.
    record->SetExpression(Param(node->GetValue(), true));
    Append(record);
}
