/*
 * Turns the parsed tree of one action block into SWF action bytes. ParseScript parses and
 * GenerateAll folds the tree and walks it; GenerateNode calls the method for each node type, which
 * writes through Action and the Put and Push helpers. Where a constant pool is wanted the same
 * walk runs twice, first with m_emitting off to collect strings, then to write. Branches and sizes
 * are written as 0 and patched once the target is known. The walk keeps the player's stack
 * balanced: expressions leave one value, and statements leave none. The player version picks the
 * actions.
 */
#include "ASCompilerShared/AsCodeGen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsCodeGenInternal.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsOptimizer.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsParse.h"
#include "ASCompilerShared/AsRecorder.h"
#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AsSymbols.h"
#include "ASCompilerShared/AscFile.h"
#include "playerengine/NumberFunctions.h"
#include "revozodod/NumberText.h"

using namespace ascodegen;

namespace {


// Export warning ids of the movie builder.
constexpr int kWarnActionExpression = 8;
constexpr int kWarnSetVariable = 18;
constexpr int kWarnWith = 9;
constexpr int kWarnIf = 10;
constexpr int kWarnWhile = 11;
constexpr int kWarnDoWhile = 12;
constexpr int kWarnForIn = 13;
constexpr int kWarnFor = 14;
constexpr int kWarnBreak = 16;
constexpr int kWarnContinue = 17;
constexpr int kWarnSetProperty = 19;
constexpr int kWarnDrag = 20;
constexpr int kWarnDuplicate = 21;
constexpr int kWarnDelete = 25;
constexpr int kWarnTrace = 26;
constexpr int kWarnVar = 27;
constexpr int kWarnMouseEvent = 4;
constexpr int kWarnClipEvent = 5;
constexpr int kWarnLoadMovie = 23;
constexpr int kWarnKeyPress = 24;

// Parse flag: the script asks for strict mode.
constexpr unsigned kParseStrictMode = 0x80;

// Compile option: no trace actions.
constexpr unsigned kOptionOmitTrace = 0x2000;

// Our own error: inline bytes that are not whole action records.
constexpr int kErrorBadBytecode = 1306;
constexpr int kWarnFunction = 28;
constexpr int kWarnReturn = 29;

// Compile option: DefineFunction2 below player 7.
constexpr unsigned kOptionDefineFunction2 = 0x40000;

// The deepest walk of the generator; deeper trees report the parser's
// nesting error instead of running out of stack.
constexpr int kMaxGenerateDepth = 4 * AsParse::kMaxNesting;

// The error of a branch whose offset does not fit 16 signed bits.
constexpr int kErrorBranchTooFar = 1203;


// Built-in statements that leave no value of their own.
bool IsValuelessStatement(int type)
{
    // GenerateNode relies on this list: nothing is popped after these nodes, and where one stands
    // as a value a placeholder is pushed for it.
    switch (type) {
    case kAsNodeSetVariable:
    case kAsNodeGoto:
    case kAsNodeSetProperty:
    case kAsNodeToggleQuality:
    case kAsNodeStopSounds:
    case kAsNodePlay:
    case kAsNodeStop:
    case kAsNodeStartDrag:
    case kAsNodeStopDrag:
    case kAsNodeCloneSprite:
    case kAsNodeRemoveSprite:
    case kAsNodeTrace:
    case kAsNodeFSCommand:
    case kAsNodeGetURL:
    case kAsNodeLoadMovie:
    case kAsNodeUnloadMovie:
    case kAsNodePrint:
    case kAsNodeCall:
        return true;
    default:
        return false;
    }
}

// Assignments and increments, which as statements leave no value.
bool IsStoreOperator(int op)
{
    // GenerateStore drops its own value when it is told that it writes a statement, so a second
    // pop after these operators would take a value that belongs to something else. The tests are
    // ranges and depend on the order of the operator codes.
    return (op >= kAsOpAssign && op <= kAsOpBitXorAssign) || (op >= kAsOpPreIncrement && op <= kAsOpPostDecrement)
        || (op >= kAsOpShiftLeftAssign && op <= kAsOpShiftRightUnsignedAssign);
}

// The bytes of a string in the block's encoding.
std::string EncodeString(const CString& text, int playerVersion)
{
    // From player 6 strings are UTF-8, below it they are multibyte text. Sizes must be taken from
    // these bytes, not from the character count, because both the pool's budget and the push
    // records count bytes.
    if (playerVersion >= 6)
        return text.ToUtf8();
    std::string bytes;
    ConvertWideToMBCS(text, bytes);
    return bytes;
}


// The concatenation of two path parts (folded where it is generated).
AsNode* Concatenate(AsNode* a, AsNode* b)
{
    return new AsOper(kAsOpStringAdd, a, b, nullptr);
}

}  // namespace

// The pool's order is that of its strings array, so its index is a hash
// table of the standard library: any strings, also ones that share a bucket
// of the application's tables, are found in constant time.
AsConstantPool::AsConstantPool(int playerVersion) : m_playerVersion(playerVersion) {}

// Called in the collecting pass for each string the block pushes. A string seen before is not
// stored again but sets m_reused, the condition on which GenerateConstantPool writes a pool at
// all.
void AsConstantPool::Add(const CString& text)
{
    std::u16string key(text.GetString(), static_cast<size_t>(text.GetLength()));
    if (m_index.count(key)) {
        m_reused = true;
        return;
    }
    if (m_count > 0xFFFF)
        return;
    const int size = static_cast<int>(EncodeString(text, m_playerVersion).size()) + 1;
    // The record's 16-bit length must hold the count word and the strings with their end bytes:
    // from 2, "abc" brings the budget to 6. A string that does not fit is left out, a shorter one
    // after it may still go in, and GenerateString pushes the missing ones as text.
    if (m_byteBudget + size > 0xFFFF)
        return;
    m_index.emplace(std::move(key), m_count);
    m_strings.push_back(text);
    ++m_count;
    m_byteBudget += size;
}

int AsConstantPool::Find(const CString& text) const
{
    const auto found = m_index.find(std::u16string(text.GetString(), static_cast<size_t>(text.GetLength())));
    return found == m_index.end() ? -1 : found->second;
}

void AsConstantPool::Reset()
{
    m_index.clear();
    m_strings.clear();
    m_count = 0;
    // The two bytes are the count word at the head of the pool record.
    m_byteBudget = 2;
    m_reused = false;
}

// The debug recorder is also a switch for the generator: when it is present, pushes are not
// joined, no registers are given to variables, and functions take the plain DefineFunction form.
// The host may be null, and the resolve methods then give neutral answers.
AsCodeGen::AsCodeGen(ActionScriptCompiler* host, ACTIONTYPE type, int playerVersion, ActionRecorder* recorder,
                     AscDebugRecorder* debugRecorder, AsActionsContainerInfo* info, unsigned options, int asVersion)
    : AsCompiler(debugRecorder, info, recorder ? recorder->GetWriter()->GetID() : 0),
      m_pool(playerVersion),
      m_host(host),
      m_type(type),
      m_generatorPlayerVersion(playerVersion),
      m_generatorAsVersion(asVersion),
      m_recorder(recorder),
      m_debugRecorder(debugRecorder),
      m_options(options)
{
}

// Returns the number of bytes written, 0 after a class file was stored, or -1 when errors exist.
// The bytes are counted from the writer's position on entry, because the caller may have written
// the head of the block already.
int AsCodeGen::ParseScript(const char16_t* text, bool& warningsOnly, bool generate)
{
    AsRecorder* writer = m_recorder->GetWriter();
    const int start = writer->GetPos();
    warningsOnly = false;
    const unsigned flags = kAsParseIncludes | 1 | (m_debugRecorder ? kAsParseDebug : 0) | m_options;
    AsNode* root = nullptr;
    const bool parsed = ParseString(m_type, text, flags, &root, m_generatorPlayerVersion, m_generatorAsVersion);
    Held held(root);
    if (root)
        root->Release();  // the parse's reference; `held` keeps the tree

    if (!parsed) {
        // A failed parse without errors had only warnings, so the caller is told and generation
        // still goes on with the tree.
        if (ErrorsExist(false))
            return -1;
        warningsOnly = true;
    }
    // SetupForArchives asked for a class object file instead of action bytes. The request holds
    // for one parse: its flag is cleared in the parse flags and in m_options, from which the next
    // call builds its flags, and the paths are emptied.
    if ((GetParseFlags() & kAsParseArchive) && !m_archiveSource.IsEmpty()) {
        StoreASArchives(m_archiveSource, m_archivePath, m_classPathRoot, root);
        SetParseFlags(GetParseFlags() & ~kAsParseArchive);
        m_options &= ~kAsParseArchive;
        m_archiveSource.Empty();
        m_archivePath.Empty();
        m_classPathRoot.Empty();
        SetClassName(CString());
        SetComponentSource(false);
        return 0;
    }
    if (GetParseFlags() & kAsParseRegisterClass)
        AddRegisterClass(root, registeredClassPath.GetString(), registeredClassName.GetString());
    if (generate && root)
        GenerateAll(root, true);
    // Asked again after generation, since the generator reports errors of its own, such as a
    // branch that is too far.
    if (ErrorsExist(false))
        return -1;
    return writer->GetPos() - start;
}

int AsCodeGen::GenerateAll(AsNode* root, bool writeDebugInfo)
{
    AsRecorder* writer = m_recorder->GetWriter();
    const int start = m_emitting ? writer->GetPos() : 0;
    // Folding first; the slot holds its own reference on the tree.
    AsNode* tree = root;
    // The optimizer may put another node into the slot and give up its reference on the old one.
    // Without this extra reference the caller's root would go with it.
    tree->AddRef();
    AsOptimizer().Optimize(&tree, m_generatorPlayerVersion, GetParseOptionBits());
    Held heldTree(tree);
    tree->Release();
    if (GetParseFlags() & kParseStrictMode) {
        Action(kActionStrictMode);
        PutByte(1);
    }
    // A frame block has one pool and one set of hoisted functions;
    // button and clip-event blocks have them per handler.
    if (!m_recorder->IsButtonMode() && !m_recorder->IsClipMode()) {
        // The pool record must be written before the functions, whose pushes already use its
        // indexes, and the named functions before the code that may call them.
        GenerateConstantPool(tree);
        GenerateFunctions(tree);
    }
    m_markers.RemoveAll();
    GenerateNode(tree);
    // Indexes are valid only inside the block whose pool was written, so later code must not find
    // them.
    m_pool.Reset();
    if (writeDebugInfo && m_debugRecorder)
        WriteDebugInfo();
    return m_emitting ? writer->GetPos() - start : 0;
}

// ---- Output ---------------------------------------------------------------

void AsCodeGen::Action(int code)
{
    // In the collecting pass nothing is written, here or in the Put helpers below. Generators can
    // therefore run the same code in both passes.
    if (m_emitting)
        m_recorder->BeginAction(code);
}

void AsCodeGen::PutByte(unsigned char value)
{
    if (m_emitting)
        m_recorder->GetWriter()->PutByte(value);
}

void AsCodeGen::PutWord(unsigned short value)
{
    if (m_emitting)
        m_recorder->GetWriter()->PutWord(value);
}

void AsCodeGen::PutDWord(unsigned value)
{
    if (m_emitting)
        m_recorder->GetWriter()->PutDWord(value);
}

// Writes a text field inside the current record, ended by a 0 byte. For a string on the player's
// stack use PushString or GenerateString.
void AsCodeGen::PutString(const CString& text)
{
    if (m_emitting) {
        const std::string bytes = EncodeString(text, m_generatorPlayerVersion);
        m_recorder->GetWriter()->PutData(bytes.data(), static_cast<int>(bytes.size()));
        m_recorder->GetWriter()->PutByte(0);
    }
}

// Starts one pushed value, whose `dataSize` bytes the caller must write next. From player 5 a
// value can be added to the push record just written, which saves a record head. This needs
// lastActionCode to be still the push, so code that becomes a branch target sets it to -1 first: a
// branch cannot land inside a record.
void AsCodeGen::GeneratePush(unsigned char itemType, int dataSize)
{
    if (!m_emitting)
        return;
    AsRecorder* writer = m_recorder->GetWriter();
    bool join = m_generatorPlayerVersion >= 5 && !m_debugRecorder && m_recorder->lastActionCode == kActionPush
        && m_pushDataStart >= 0;
    // The record is kept below 0x8000 bytes. With 32760 bytes written and 10 more to come, 32760 +
    // 1 + 10 is 32771, so a new record is begun.
    if (join && writer->GetPos() - m_pushDataStart + 1 + dataSize >= 0x8000)
        join = false;
    if (!join) {
        m_recorder->BeginAction(kActionPush);
        m_pushDataStart = writer->GetPos();
    }
    writer->PutByte(itemType);
}

// Pushes the text itself and does not look in the pool. It is used for names and values the
// generator makes up, and by GenerateString for strings the pool lacks.
void AsCodeGen::PushString(const CString& text)
{
    if (!m_emitting)
        return;
    const std::string bytes = EncodeString(text, m_generatorPlayerVersion);
    GeneratePush(kAsPushString, static_cast<int>(bytes.size()) + 1);
    m_recorder->GetWriter()->PutData(bytes.data(), static_cast<int>(bytes.size()));
    m_recorder->GetWriter()->PutByte(0);
}

void AsCodeGen::PushNumber(double value)
{
    // Below player 5 a number is pushed as its decimal text.
    if (m_generatorPlayerVersion < 5) {
        PushString(CString(revozodod::utility::NumberToString(value, 0, 15, 0, 31).c_str()));
        return;
    }
    // Whole numbers in the signed 32-bit range take the short integer form: 7 becomes four bytes.
    // Zero, 7.5 and 4294967295 go on to the double form. The range is tested before the cast,
    // which would be undefined for larger values.
    if (!KestoIsNaN(value) && KestoIsInf(value) == 0 && value != 0 && value >= -2147483648.0 && value <= 2147483647.0
        && value == static_cast<double>(static_cast<int>(value))) {
        GeneratePush(kAsPushInteger, 4);
        PutDWord(static_cast<unsigned>(static_cast<int>(value)));
        return;
    }
    GeneratePush(kAsPushDouble, 8);
    unsigned long long bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The format stores the high half of a double first: 1.0 has the bits 0x3FF0000000000000, so
    // 0x3FF00000 is written and then 0.
    PutDWord(static_cast<unsigned>(bits >> 32));
    PutDWord(static_cast<unsigned>(bits & 0xFFFFFFFFu));
}

void AsCodeGen::PushRegister(int number)
{
    GeneratePush(kAsPushRegister, 1);
    PutByte(static_cast<unsigned char>(number));
}

void AsCodeGen::PushUndefined()
{
    GeneratePush(kAsPushUndefined, 0);
}

void AsCodeGen::PushBoolean(bool value)
{
    GeneratePush(kAsPushBoolean, 1);
    PutByte(value ? 1 : 0);
}

// ---- The walk ---------------------------------------------------------------

void AsCodeGen::GenerateDebugOffset(AsNode* node)
{
    if (!m_debugRecorder || !m_emitting || !node->HasPosition())
        return;
    const int type = node->GetType();
    // A comment writes no code, and a named function was written earlier, so neither has an offset
    // here.
    if (type == kAsNodeComment || type == kAsNodeFunction)
        return;
    // In a button block with no open record the next action is preceded by the head of a condition
    // record, two words, so the code will start 4 bytes further on.
    const int offset = m_recorder->GetWriter()->GetPos() + (m_recorder->IsButtonMode() && !m_recorder->IsRecordOpen() ? 4 : 0);
    AddDebugOffset(node->GetModuleId(), node->GetLine(), offset);
}

// All generation passes through here, so this is where the depth is limited and the stack is
// balanced. The statement mark says how the node is used: 0 means that its value is wanted,
// anything else that it stands as a statement.
void AsCodeGen::GenerateNode(AsNode* node)
{
    if (!node)
        return;
    if (m_depth >= kMaxGenerateDepth) {
        // A tree that is too deep reports once, and the flag keeps its other deep branches quiet.
        // The depth has not been raised yet, so returning here leaves the counter right.
        if (!m_depthReported) {
            const std::string limit = std::to_string(kMaxGenerateDepth);
            const std::u16string text(limit.begin(), limit.end());
            ReportError(nullptr, AsParse::kNestingTooDeep, node->GetLine(), text.c_str());
        }
        m_depthReported = true;
        return;
    }
    ++m_depth;
    GenerateDebugOffset(node);
    AsGenBase::GenerateNode(node);
    const int type = node->GetType();
    const int mark = node->GetStatementMark();
    if (IsValuelessStatement(type)) {
        if (mark == 0) {
            // The other nodes of this group push their own placeholder through GenerateDummyReturn
            // from player 5. Player 4 has no undefined, so an empty string takes its place there.
            if (m_generatorPlayerVersion >= 5 && type == kAsNodeSetVariable)
                PushUndefined();
            else if (m_generatorPlayerVersion == 4)
                PushString(CString());
        }
    } else if (mark != 0 && type != kAsNodeDeclareVars && type != kAsNodeReturn
               && !(type == kAsNodeOper && IsStoreOperator(static_cast<AsOper*>(node)->GetOperator()))
               && !(type == kAsNodeCallFunction && m_inlineBytes)) {
        // An expression used as a statement leaves a value nobody reads, and it is dropped here.
        // Left out are the nodes that leave none: declarations, returns, stores that dropped their
        // own value, and a call that wrote inline bytes.
        Action(kActionPop);
    }
    // Cleared after each node, so the mark reaches only the call that set it and not an expression
    // around it.
    m_inlineBytes = false;
    --m_depth;
}

bool AsCodeGen::NeedsPlayer(int version, int warning)
{
    if (m_generatorPlayerVersion >= version)
        return true;
    ShowWarning(warning);
    return false;
}

// For nodes made on the spot: the holder keeps the new node alive during the walk and frees it
// afterwards.
void AsCodeGen::GenerateTemporary(AsNode* node)
{
    Held held(node);
    GenerateNode(node);
}

// For trees the generator builds itself, which GenerateAll's folding has not seen. The reference
// belongs to the local slot, because the optimizer may exchange the node in it; the release at the
// end drops whichever node is there.
void AsCodeGen::GenerateFolded(AsNode* node)
{
    if (!node)
        return;
    node->AddRef();
    AsOptimizer().Optimize(&node, m_generatorPlayerVersion, GetParseOptionBits());
    GenerateNode(node);
    node->Release();
}

// Gives a player statement a value when it is used inside an expression, for example as the
// operand of a comma. A statement proper gets nothing, and player 4 is served in GenerateNode.
void AsCodeGen::GenerateDummyReturn(AsNode* node)
{
    if (node && m_generatorPlayerVersion >= 5 && node->GetStatementMark() == 0)
        PushUndefined();
}

// ---- Values -------------------------------------------------------------------

void AsCodeGen::GenerateNumber(AsNumber* node)
{
    PushNumber(node->GetValue());
}

void AsCodeGen::GenerateString(AsString* node)
{
    // This is the whole purpose of the collecting pass: strings that reach this point go into the
    // pool, and nothing else is kept.
    if (!m_emitting) {
        m_pool.Add(node->GetString());
        return;
    }
    const int index = m_generatorPlayerVersion >= 5 ? m_pool.Find(node->GetString()) : -1;
    // Index 255 still fits the one-byte form and 256 needs a word. A string that is not in the
    // pool is pushed as text.
    if (index >= 0 && index <= 255) {
        GeneratePush(kAsPushConstant8, 1);
        PutByte(static_cast<unsigned char>(index));
    } else if (index > 255) {
        GeneratePush(kAsPushConstant16, 2);
        PutWord(static_cast<unsigned short>(index));
    } else {
        PushString(node->GetString());
    }
}

void AsCodeGen::GenerateConstant(AsConstant* node)
{
    // Players below 5 have no boolean type and get the numbers 1 and 0. They have no null or
    // undefined either, so those two only give a warning.
    const bool modern = m_generatorPlayerVersion >= 5;
    switch (node->GetKind()) {
    case AsConstant::kTrue:
        if (modern)
            PushBoolean(true);
        else
            PushNumber(1);
        break;
    case AsConstant::kFalse:
        if (modern)
            PushBoolean(false);
        else
            PushNumber(0);
        break;
    case AsConstant::kNewline: GenerateTemporary(new AsString(CString(u"\n"))); break;
    case AsConstant::kNull:
        if (modern)
            GeneratePush(kAsPushNull, 0);
        else
            ShowWarning(kWarnActionExpression);
        break;
    case AsConstant::kUndefined:
        if (modern)
            PushUndefined();
        else
            ShowWarning(kWarnActionExpression);
        break;
    default: break;
    }
}

// The text of a literal for record fields that are written directly, such as a label or a URL.
// Null and anything computed give an empty string, so callers first test whether the node is a
// literal.
CString AsCodeGen::ConstString(AsNode* node) const
{
    if (auto* s = dynamic_cast<AsString*>(node))
        return s->GetString();
    if (auto* n = dynamic_cast<AsNumber*>(node))
        return CString(revozodod::utility::NumberToString(n->GetValue(), 0, 15, 0, 31).c_str());
    if (auto* c = dynamic_cast<AsConstant*>(node)) {
        switch (c->GetKind()) {
        case AsConstant::kTrue: return CString(u"1");
        case AsConstant::kFalse: return CString(u"0");
        case AsConstant::kNewline: return CString(u"\r");
        default: break;
        }
    }
    return CString();
}

// ---- Operators ------------------------------------------------------------------

void AsCodeGen::GenerateLogical(AsOper* node, bool isAnd)
{
    // The first operand stays on the stack as the result if it decides. For a && b with a false:
    // the copy is negated to true, the branch is taken, and a remains. With a true the branch is
    // not taken, a is popped and b takes its place. Below player 5 nothing can duplicate a value,
    // so the first operand is generated, and evaluated, twice.
    GenerateNode(node->GetFirst());
    if (m_generatorPlayerVersion >= 5)
        Action(kActionPushDuplicate);
    else
        GenerateNode(node->GetFirst());
    if (isAnd)
        Action(kActionNot);
    const int end = BeginForwardBranch(kActionIf);
    Action(kActionPop);
    GenerateNode(node->GetSecond());
    LandHere(end);
}

void AsCodeGen::GenerateConditional(AsOper* node)
{
    // The branch is taken when the condition is true, so the third operand comes first in the code
    // and the second behind it. Each arm leaves one value, and just one arm runs.
    GenerateNode(node->GetFirst());
    const int toTrue = BeginForwardBranch(kActionIf);
    GenerateNode(node->GetThird());
    const int toEnd = BeginForwardBranch(kActionJump);
    LandHere(toTrue);
    GenerateNode(node->GetSecond());
    LandHere(toEnd);
}

void AsCodeGen::GenerateStrictEquality(AsOper* node)
{
    const int v = m_generatorPlayerVersion;
    if (v < 4)
        return;
    if (v == 4) {
        GenerateNode(node->GetFirst());
        GenerateNode(node->GetSecond());
        // Player 4 compares either as text or as numbers, so a string literal on either side
        // chooses the text comparison.
        const bool text = dynamic_cast<AsString*>(node->GetFirst()) || dynamic_cast<AsString*>(node->GetSecond());
        Action(text ? kActionStringEquals : kActionEquals);
    } else if (v == 5) {
        // Player 5 lacks a strict comparison, so the type names are compared first, with the
        // operands kept in registers 1 and 2. For "1" === 1 these are "string" and "number", and
        // false is pushed; with equal types the two registers are compared.
        GenerateNode(node->GetFirst());
        Action(kActionStoreRegister);
        PutByte(1);
        Action(kActionTypeOf);
        GenerateNode(node->GetSecond());
        Action(kActionStoreRegister);
        PutByte(2);
        Action(kActionTypeOf);
        Action(kActionEquals2);
        const int toTrue = BeginForwardBranch(kActionIf);
        PushBoolean(false);
        const int toEnd = BeginForwardBranch(kActionJump);
        LandHere(toTrue);
        PushRegister(1);
        PushRegister(2);
        Action(kActionEquals2);
        LandHere(toEnd);
    } else {
        GenerateNode(node->GetFirst());
        GenerateNode(node->GetSecond());
        Action(kActionStrictEquals);
    }
    if (node->GetOperator() == kAsOpStrictNotEqual)
        Action(kActionNot);
}

void AsCodeGen::GenerateOper(AsOper* node)
{
    const int v = m_generatorPlayerVersion;
    AsNode* l = node->GetFirst();
    AsNode* r = node->GetSecond();
    auto binary = [&](int code) {
        GenerateNode(l);
        GenerateNode(r);
        Action(code);
    };
    // Without a greater-than action, a > b is written as b < a, which means that the right operand
    // is evaluated first.
    auto reversed = [&](int code) {
        GenerateNode(r);
        GenerateNode(l);
        Action(code);
    };
    // From player 5 the typed comparisons are used; the older actions compare numbers only.
    const int less = v >= 5 ? kActionLess2 : kActionLess;
    const int equals = v >= 5 ? kActionEquals2 : kActionEquals;
    switch (node->GetOperator()) {
    case kAsOpAdd: binary(v >= 5 ? kActionAdd2 : kActionAdd); break;
    case kAsOpSubtract: binary(kActionSubtract); break;
    case kAsOpMultiply: binary(kActionMultiply); break;
    case kAsOpDivide: binary(kActionDivide); break;
    case kAsOpModulo:
        if (v >= 5) {
            binary(kActionModulo);
        } else {
            // Player 4 gets l - int(l / r) * r. For 7 and 3: 7 / 3 is cut to 2, 2 * 3 is 6, and 7
            // - 6 leaves 1. The left operand is pushed first for the final subtraction, and both
            // operands are generated twice.
            GenerateNode(l);
            GenerateNode(l);
            GenerateNode(r);
            Action(kActionDivide);
            Action(kActionToInteger);
            GenerateNode(r);
            Action(kActionMultiply);
            Action(kActionSubtract);
        }
        break;
    case kAsOpNegate:
        // There is no action for the sign, so -x is written as 0 - x.
        PushNumber(0);
        GenerateNode(l);
        Action(kActionSubtract);
        break;
    case kAsOpEqualSign:
    case kAsOpEqual: binary(equals); break;
    case kAsOpAngleNotEqual:
    case kAsOpNotEqual:
        binary(equals);
        Action(kActionNot);
        break;
    case kAsOpLess: binary(less); break;
    case kAsOpGreater:
        if (v >= 6)
            binary(kActionGreater);
        else
            reversed(less);
        break;
    // Written as "not greater": a <= b is the negation of a > b, and a >= b below is the negation
    // of a < b.
    case kAsOpLessOrEqual:
        if (v >= 6)
            binary(kActionGreater);
        else
            reversed(less);
        Action(kActionNot);
        break;
    case kAsOpGreaterOrEqual:
        binary(less);
        Action(kActionNot);
        break;
    case kAsOpWordAnd: binary(kActionAnd); break;
    case kAsOpLogicalAnd: GenerateLogical(node, true); break;
    case kAsOpWordOr: binary(kActionOr); break;
    case kAsOpLogicalOr: GenerateLogical(node, false); break;
    case kAsOpWordNot:
    case kAsOpLogicalNot:
        GenerateNode(l);
        Action(kActionNot);
        break;
    case kAsOpToNumber:
        GenerateNode(l);
        if (v >= 5)
            Action(kActionToNumber);
        break;
    case kAsOpToString:
        GenerateNode(l);
        if (v >= 5)
            Action(kActionToString);
        break;
    case kAsOpStringEq: binary(kActionStringEquals); break;
    case kAsOpStringAdd: binary(kActionStringAdd); break;
    case kAsOpStringNe:
        binary(kActionStringEquals);
        Action(kActionNot);
        break;
    case kAsOpStringLt: binary(kActionStringLess); break;
    case kAsOpStringGt:
        if (v >= 6)
            binary(kActionStringGreater);
        else
            reversed(kActionStringLess);
        break;
    case kAsOpStringLe:
        if (v >= 6)
            binary(kActionStringGreater);
        else
            reversed(kActionStringLess);
        Action(kActionNot);
        break;
    case kAsOpStringGe:
        binary(kActionStringLess);
        Action(kActionNot);
        break;
    case kAsOpConditional: GenerateConditional(node); break;
    case kAsOpGetTimer: Action(kActionGetTime); break;
    case kAsOpRandom:
        GenerateNode(l);
        Action(kActionRandomNumber);
        break;
    case kAsOpInt:
        GenerateNode(l);
        Action(kActionToInteger);
        break;
    case kAsOpGetVersion:
        GenerateTemporary(new AsString(CString(u"/:$version")));
        Action(kActionGetVariable);
        break;
    case kAsOpAssign: GenerateStore(l, r, node->GetStatementMark()); break;
    // a += b is generated as a = a + b with a temporary operator node over the same operands, so
    // the target's own subexpressions appear twice in the code.
    case kAsOpAddAssign:
    case kAsOpSubtractAssign:
    case kAsOpMultiplyAssign:
    case kAsOpDivideAssign:
    case kAsOpModuloAssign:
    case kAsOpBitAndAssign:
    case kAsOpBitOrAssign:
    case kAsOpBitXorAssign:
    case kAsOpShiftLeftAssign:
    case kAsOpShiftRightAssign:
    case kAsOpShiftRightUnsignedAssign: {
        // The start value serves the plain += case, which has no entry in the switch.
        int op = kAsOpAdd;
        switch (node->GetOperator()) {
        case kAsOpSubtractAssign: op = kAsOpSubtract; break;
        case kAsOpMultiplyAssign: op = kAsOpMultiply; break;
        case kAsOpDivideAssign: op = kAsOpDivide; break;
        case kAsOpModuloAssign: op = kAsOpModulo; break;
        case kAsOpBitAndAssign: op = kAsOpBitAnd; break;
        case kAsOpBitOrAssign: op = kAsOpBitOr; break;
        case kAsOpBitXorAssign: op = kAsOpBitXor; break;
        case kAsOpShiftLeftAssign: op = kAsOpShiftLeft; break;
        case kAsOpShiftRightAssign: op = kAsOpShiftRight; break;
        case kAsOpShiftRightUnsignedAssign: op = kAsOpShiftRightUnsigned; break;
        default: break;
        }
        Held value(new AsOper(op, l, r, nullptr));
        GenerateStore(l, value.get(), node->GetStatementMark());
        break;
    }
    case kAsOpUnaryPlus:
    case kAsOpInternal71: GenerateNode(l); break;
    case kAsOpPreIncrement:
    case kAsOpPreDecrement: {
        // The new value is a temporary increment or decrement node, so the store is the same as
        // for an ordinary assignment.
        const int op = node->GetOperator() == kAsOpPreIncrement ? kAsOpIncrementValue : kAsOpDecrementValue;
        Held value(new AsOper(op, l, nullptr, nullptr));
        GenerateStore(l, value.get(), node->GetStatementMark());
        break;
    }
    case kAsOpPostIncrement:
    case kAsOpPostDecrement: {
        // The old value is pushed before the store and stays below it. With x at 5, x++ in an
        // expression pushes 5, stores 6 and leaves the 5.
        if (node->GetStatementMark() == 0)
            GenerateFetch(l);
        const int op = node->GetOperator() == kAsOpPostIncrement ? kAsOpIncrementValue : kAsOpDecrementValue;
        Held value(new AsOper(op, l, nullptr, nullptr));
        // Marked as a statement in both uses, since the new value must not stay on the stack as
        // well.
        GenerateStore(l, value.get(), 1);
        break;
    }
    case kAsOpTargetPath:
        GenerateNode(l);
        Action(kActionTargetPath);
        break;
    case kAsOpArrayLiteral: {
        auto* list = dynamic_cast<AsList*>(l);
        const int count = list ? list->GetCount() : 0;
        // The player takes the first element from the top of the stack, so the elements go on last
        // to first: [1, 2, 3] pushes 3, 2, 1 and then the count 3.
        for (int i = count - 1; i >= 0; --i)
            GenerateNode(list->GetElement(i));
        PushNumber(count);
        Action(kActionInitArray);
        break;
    }
    case kAsOpObjectLiteral: {
        auto* list = dynamic_cast<AsList*>(l);
        const int count = list ? list->GetCount() : 0;
        for (int i = 0; i < count; ++i) {
            // The members of an object literal are held as local-variable nodes, of which only the
            // name and the value are used here.
            if (auto* member = dynamic_cast<AsLocalVar*>(list->GetElement(i))) {
                GenerateNode(member->GetName());
                GenerateNode(member->GetValue());
            }
        }
        PushNumber(count);
        Action(kActionInitObject);
        break;
    }
    case kAsOpTypeof:
        GenerateNode(l);
        Action(kActionTypeOf);
        break;
    case kAsOpIncrementValue:
    case kAsOpDecrementValue: {
        const bool up = node->GetOperator() == kAsOpIncrementValue;
        if (v >= 5) {
            GenerateNode(l);
            Action(up ? kActionIncrement : kActionDecrement);
        } else {
            // Below player 5 there is no increment action, so x + 1 or x - 1 is generated.
            Held value(new AsOper(up ? kAsOpAdd : kAsOpSubtract, l, new AsNumber(1, CString(u"1")), nullptr));
            GenerateNode(value.get());
        }
        break;
    }
    case kAsOpComma:
        // The first operand is evaluated for its effects only; its value is popped, so one value
        // is left, that of the second.
        GenerateNode(l);
        Action(kActionPop);
        GenerateNode(r);
        break;
    case kAsOpBitAnd: binary(kActionBitAnd); break;
    case kAsOpBitOr: binary(kActionBitOr); break;
    case kAsOpBitXor: binary(kActionBitXor); break;
    case kAsOpBitNot:
        GenerateNode(l);
        // All 32 bits are flipped by an exclusive or with 4294967295: 5 gives 4294967290, which is
        // -6 as a signed 32-bit number. The constant lies above the integer range and is pushed as
        // a double.
        PushNumber(4294967295.0);
        Action(kActionBitXor);
        break;
    case kAsOpVoid:
        GenerateNode(l);
        Action(kActionPop);
        PushUndefined();
        break;
    case kAsOpShiftLeft: binary(kActionBitLShift); break;
    case kAsOpShiftRight: binary(kActionBitRShift); break;
    case kAsOpShiftRightUnsigned: binary(kActionBitURShift); break;
    case kAsOpStrictEqual:
    case kAsOpStrictNotEqual: GenerateStrictEquality(node); break;
    case kAsOpInstanceof: binary(kActionInstanceOf); break;
    default: break;  // codes 1, 32 and unknown ones
    }
}

// ---- Loads and stores -------------------------------------------------------------

int AsCodeGen::RegisterOf(AsNode* node) const
{
    // Gives the register only if it holds the variable's value at this point of the code. A
    // variable that has a register but has not been stored yet is not live, and like a computed
    // name it gives -1, so the access goes by name.
    AsStackFrame* frame = GetCurrentFrame();
    if (!frame || !node)
        return -1;
    const CString name = AsStackFrame::GetNameFromNode(node);
    if (name.IsEmpty())
        return -1;
    const int r = frame->LookupRegisterVariable(name);
    if (r < 0 || frame->GetRegister(r).IsEmpty() || !frame->IsLive(r))
        return -1;
    return r;
}

void AsCodeGen::GenerateFetch(AsNode* node)
{
    if (!node)
        return;
    const int type = node->GetType();
    // Other nodes are plain expressions. The three reference types must be handled here, since
    // their own generators call this method and would otherwise call each other without end.
    if (type != kAsNodeVariable && type != kAsNodeProperty && type != kAsNodeArrayReference) {
        GenerateNode(node);
        return;
    }
    if (const int r = RegisterOf(node); r >= 0) {
        PushRegister(r);
        return;
    }
    if (m_generatorPlayerVersion >= 5 && type == kAsNodeArrayReference) {
        auto* ref = static_cast<AsArrayReference*>(node);
        // The object is fetched by this same method, so a chain such as a.b.c becomes a fetch of a
        // followed by two member actions.
        GenerateFetch(ref->GetObject());
        GenerateNode(ref->GetMember());
        Action(kActionGetMember);
        return;
    }
    int property = -1;
    // This pushes either a name for GetVariable or, when a property number comes back, only the
    // target path, to which the number is added.
    GenerateVariableName(node, &property);
    if (property >= 0) {
        PushNumber(property);
        Action(kActionGetProperty);
    } else {
        Action(kActionGetVariable);
    }
}

// Writes a value to a variable, register, member or property. If `isStatement` is 0, the stored
// value is left on the stack for the expression around it; otherwise nothing is left.
void AsCodeGen::GenerateStore(AsNode* target, AsNode* value, int isStatement)
{
    // Parentheses around the target mean nothing for a store, so (a) = 1 is stored like a = 1.
    while (target && target->GetType() == kAsNodeGroup)
        target = static_cast<AsGroup*>(target)->GetInner();
    if (!target)
        return;
    if (GenerateSetterStore(target, value, isStatement))
        return;
    const bool modern = m_generatorPlayerVersion >= 5;
    // The set actions use up the value. Where it is still wanted it is put into register 0 first
    // and pushed again at the end: y = 3 as a value pushes "y" and 3, stores 3 in register 0, sets
    // y and pushes register 0.
    auto keepValue = [&] {
        if (!isStatement && modern) {
            Action(kActionStoreRegister);
            PutByte(0);
        }
    };
    if (const int r = RegisterOf(target); r >= 0) {
        GenerateNode(value);
        Action(kActionStoreRegister);
        PutByte(static_cast<unsigned char>(r));
        // Storing into a register leaves the value on the stack, so a statement must pop it and an
        // expression already has its result.
        if (isStatement)
            Action(kActionPop);
        return;
    }
    if (modern && target->GetType() == kAsNodeArrayReference) {
        auto* ref = static_cast<AsArrayReference*>(target);
        GenerateFetch(ref->GetObject());
        GenerateNode(ref->GetMember());
        GenerateNode(value);
        keepValue();
        Action(kActionSetMember);
    } else {
        int property = -1;
        GenerateVariableName(target, &property);
        if (property >= 0) {
            PushNumber(property);
            GenerateNode(value);
            keepValue();
            Action(kActionSetProperty);
        } else {
            GenerateNode(value);
            keepValue();
            Action(kActionSetVariable);
        }
    }
    // Below player 5 there is no register to read back, so the target itself is fetched again.
    if (!isStatement) {
        if (modern)
            PushRegister(0);
        else
            GenerateFetch(target);
    }
}

bool AsCodeGen::GenerateSetterStore(AsNode* target, AsNode* value, int isStatement)
{
    auto* call = dynamic_cast<AsCallFunction*>(target);
    auto* ref = call ? dynamic_cast<AsArrayReference*>(call->GetFunction()) : nullptr;
    auto* member = ref ? dynamic_cast<AsString*>(ref->GetMember()) : nullptr;
    // A target that was turned into a getter call cannot be assigned. The name must begin with the
    // getter prefix, or the store goes the ordinary way.
    if (!member || member->GetString().Find(u"__get__") != 0)
        return false;
    CString name = member->GetString();
    // Only the third character changes: "__get__size" gives "__", then "s", then "et__size", which
    // is "__set__size".
    name = name.Mid(0, 2) + CString(u"s") + name.Mid(3);
    auto* arguments = new AsList();
    arguments->Append(value);
    Held setter(new AsCallFunction(new AsArrayReference(ref->GetObject(), new AsString(name), ref->GetAccessKind()),
                                   arguments, false));
    GenerateNode(setter.get());
    // The setter call leaves its result like any call; it is the value of the assignment in an
    // expression and is dropped in a statement.
    if (isStatement)
        Action(kActionPop);
    return true;
}

// Pushes the name or path that the variable actions take. If `property` is given, a built-in
// property of a clip can be returned instead: its target path is then pushed and its number stored
// there. Callers that pass null want a name and nothing else.
void AsCodeGen::GenerateVariableName(AsNode* node, int* property)
{
    if (property)
        *property = -1;
    if (!node)
        return;
    switch (node->GetType()) {
    case kAsNodeArrayReference: {
        // From player 5 paths are written with dots; older players separate the variable from its
        // clip by a colon.
        const char16_t* separator = m_generatorPlayerVersion >= 5 ? u"." : u":";
        GenerateFolded(ConvertArrayReference(static_cast<AsArrayReference*>(node), separator, property));
        break;
    }
    case kAsNodeVariable: {
        auto* variable = static_cast<AsVariable*>(node);
        AsNode* name = variable->GetName();
        // Inside a class a bare member name is found only through its object, so "this." is put
        // before instance members and "this.constructor." before static ones.
        switch (variable->GetMemberKind()) {
        case AsVariable::kStaticMember:
            name->AddRef();
            GenerateFolded(Concatenate(new AsString(CString(u"this.constructor.")), name));
            break;
        case AsVariable::kInstanceMember:
            name->AddRef();
            GenerateFolded(Concatenate(new AsString(CString(u"this.")), name));
            break;
        case AsVariable::kPrefixed:
            name->AddRef();
            GenerateFolded(Concatenate(new AsString(variable->GetPrefix()), name));
            break;
        default: GenerateNode(name); break;
        }
        break;
    }
    case kAsNodeProperty:
        if (property) {
            auto* p = static_cast<AsProperty*>(node);
            if (p->GetTarget())
                GenerateNode(p->GetTarget());
            else
                PushString(CString());
            *property = p->GetNumber();
        }
        break;
    default: GenerateNode(node); break;
    }
}

// Builds the path of a reference as a tree of string additions, which the caller folds. For player
// 4, _root.clip.x comes out as "/clip:x": the inner reference is converted with "/" and gives
// "/clip", then ":" and "x" follow. From player 5 the parts are simply joined by dots.
AsNode* AsCodeGen::ConvertArrayReference(AsArrayReference* ref, const char16_t* separator, int* property)
{
    const bool old = m_generatorPlayerVersion < 5;
    CString sep(separator);
    AsNode* objectPart = nullptr;
    AsNode* object = ref->GetObject();
    if (auto* variable = dynamic_cast<AsVariable*>(object)) {
        objectPart = variable->GetName();
        if (old) {
            const CString text = ConstString(objectPart);
            if (text.CompareNoCase(u"_root") == 0) {
                objectPart = new AsString(CString(u"/"));
                // The root's own slash already separates, so _root.clip gives "/clip" and not
                // "//clip". The colon before a variable stays: _root.x gives "/:x".
                if (sep != CString(u":"))
                    sep = CString();
            } else if (text.CompareNoCase(u"_parent") == 0) {
                objectPart = new AsString(CString(u".."));
            } else if (text.CompareNoCase(u"_level") == 0) {
                // No separator follows here, so the name and the member run together: "_level"
                // with member "0" gives "_level0".
                sep = CString();
            }
        }
    } else if (auto* inner = dynamic_cast<AsArrayReference*>(object)) {
        objectPart = ConvertArrayReference(inner, old ? u"/" : u".", property);
    }
    AsNode* member = ref->GetMember();
    if (auto* name = dynamic_cast<AsString*>(member)) {
        if (old) {
            if (property) {
                *property = -1;
                const CString& text = name->GetString();
                // Only names with an underscore in front are looked up. When the name is a
                // property, the result is just the path of the object, and the number goes back
                // through `property`: for clip._x the path is "clip".
                if (text.GetLength() > 0 && text.GetString()[0] == u'_') {
                    const int number = AsProperties::GetInstance()->LookupProperty(text);
                    if (number >= 0) {
                        *property = number;
                        if (objectPart)
                            return objectPart;
                        // A property without an object belongs to the current clip, whose path is
                        // the empty string.
                        return new AsString(CString());
                    }
                }
            }
            // These two names are joined to a text field with a dot in player 4, not with the
            // colon of a variable.
            if (m_generatorPlayerVersion == 4
                && (name->GetString().CompareNoCase(u"scroll") == 0 || name->GetString().CompareNoCase(u"maxscroll") == 0))
                sep = CString(u".");
        }
    }
    if (!objectPart)
        objectPart = new AsString(CString());
    if (member)
        member->AddRef();
    AsNode* head = Concatenate(objectPart, new AsString(sep));
    if (!member)
        return head;
    AsNode* path = Concatenate(head, member);
    if (member)
        member->Release();
    return path;
}

void AsCodeGen::GenerateVariable(AsVariable* node)
{
    GenerateFetch(node);
}

void AsCodeGen::GenerateArrayReference(AsArrayReference* node)
{
    GenerateFetch(node);
}

void AsCodeGen::GenerateProperty(AsProperty* node)
{
    GenerateNode(node->GetTarget());
    PushNumber(node->GetNumber());
    Action(kActionGetProperty);
}

void AsCodeGen::GenerateSetVariable(AsSetVariable* node)
{
    if (!NeedsPlayer(4, kWarnSetVariable))
        return;
    // A computed name is an expression whose value is the name, so it is pushed as it is.
    // Otherwise the node is a reference and takes the ordinary store, which may go to a register
    // or a member.
    if (node->IsComputedName()) {
        GenerateNode(node->GetName());
        GenerateNode(node->GetValue());
        Action(kActionSetVariable);
    } else {
        GenerateStore(node->GetName(), node->GetValue(), 1);
    }
}

// ---- String functions and lists ------------------------------------------------------

void AsCodeGen::GenerateSubstring(AsSubstring* node)
{
    GenerateNode(node->GetString());
    GenerateNode(node->GetIndex());
    if (node->GetCount())
        GenerateNode(node->GetCount());
    else
        PushNumber(-1);
    Action(node->IsMultibyte() ? kActionMBStringExtract : kActionStringExtract);
}

void AsCodeGen::GenerateStringLength(AsStringLength* node)
{
    GenerateNode(node->GetOperand());
    Action(node->IsMultibyte() ? kActionMBStringLength : kActionStringLength);
}

void AsCodeGen::GenerateCharToAscii(AsCharToAscii* node)
{
    GenerateNode(node->GetOperand());
    Action(node->IsMultibyte() ? kActionMBCharToAscii : kActionCharToAscii);
}

void AsCodeGen::GenerateAsciiToChar(AsAsciiToChar* node)
{
    GenerateNode(node->GetOperand());
    Action(node->IsMultibyte() ? kActionMBAsciiToChar : kActionAsciiToChar);
}

void AsCodeGen::GenerateList(AsList* node)
{
    for (int i = 0; i < node->GetCount(); ++i)
        GenerateNode(node->GetElement(i));
}

void AsCodeGen::GenerateGroup(AsGroup* node)
{
    GenerateNode(node->GetInner());
}

void AsCodeGen::GenerateEmpty(AsEmpty*) {}
void AsCodeGen::GenerateComment(AsComment*) {}

// ---- Statements --------------------------------------------------------------------

void AsCodeGen::GeneratePlay(AsPlay* node)
{
    Action(kActionPlay);
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateStop(AsStop* node)
{
    Action(kActionStop);
    GenerateDummyReturn(node);
}

// Declarations the block's top level does not generate yet.
void AsCodeGen::GenerateInclude(AsInclude*) {}

// Arms the next ParseScript, which then stores a class file instead of generating and clears the
// request. It must be called before that parse; the source path must not be empty, or the flag
// alone has no effect there.
void AsCodeGen::SetupForArchives(const CString& sourcePath, const CString& archivePath, const CString& classPathRoot,
                                 const CString& className, bool componentSource)
{
    m_options |= kAsParseArchive;
    m_archiveSource = sourcePath;
    m_archivePath = archivePath;
    m_classPathRoot = classPathRoot;
    SetClassName(className);
    SetComponentSource(componentSource);
}

// These requests go to the host. Without one the numbers are 0, an include has no path, and
// warnings and reports are dropped.
int AsCodeGen::ResolveScene(const char16_t* name)
{
    return m_host ? m_host->ResolveScene(name) : 0;
}

int AsCodeGen::ResolveFrame(const char16_t* label)
{
    return m_host ? m_host->ResolveFrame(label) : 0;
}

int AsCodeGen::ResolveNextScene()
{
    return m_host ? m_host->ResolveNextScene() : 0;
}

int AsCodeGen::ResolvePrevScene()
{
    return m_host ? m_host->ResolvePrevScene() : 0;
}

void AsCodeGen::ShowWarning(int id)
{
    if (m_host)
        m_host->ShowWarning(id);
}

CString AsCodeGen::ResolveInclude(const char16_t* path, const char16_t* baseFolder)
{
    return m_host ? m_host->ResolveInclude(path, baseFolder) : CString();
}

bool AsCodeGen::AllowEvalOnLeftSide()
{
    return m_host ? m_host->AllowEvalOnLeftSide() : AsCompiler::AllowEvalOnLeftSide();
}

void AsCodeGen::ReportError(AsError* error)
{
    if (m_host)
        m_host->ReportError(error);
}

void AsCodeGen::ReportString(const char16_t*) {}

// ---- Control flow -------------------------------------------------------------------

namespace {

// Takes over the reference an iteration handed out.
class Adopted {
public:
    // Unlike the holder used for new nodes, this adds no reference of its own; it gives back the
    // one the getter already added. Using it on a borrowed pointer would release the node once too
    // often.
    explicit Adopted(AsNode* node) : m_node(node) {}
    Adopted(const Adopted&) = delete;
    Adopted& operator=(const Adopted&) = delete;
    ~Adopted()
    {
        if (m_node)
            m_node->Release();
    }

private:
    AsNode* m_node;
};

std::u16string DecimalText(int value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

int AsCodeGen::BeginForwardBranch(int code)
{
    // Writes the branch with offset 0 and returns the position of the offset word, which LandHere
    // or FixUpToThere fills in later. A position that is not patched leaves a branch to the next
    // action.
    Action(code);
    const int position = m_recorder->GetWriter()->GetPos();
    PutWord(0);
    return position;
}

void AsCodeGen::FixUpToThere(int offsetPosition, int target)
{
    if (!m_emitting || offsetPosition < 0)
        return;
    // Offsets count from the byte after the offset word. A word at 100 with target 150 gets 48;
    // with target 50 it gets -52.
    const int offset = target - offsetPosition - 2;
    if (offset < -32767 || offset > 32767) {
        // The report names the function or, outside one, the class, because a position in the
        // bytes alone would not tell where to look.
        CString prefix = !m_currentFunctionName.IsEmpty() ? m_currentFunctionName : m_currentClassName;
        if (!prefix.IsEmpty())
            prefix += u": ";
        const std::u16string from = DecimalText(offsetPosition), to = DecimalText(target);
        ReportError(nullptr, kErrorBranchTooFar, 0, prefix.GetString(), from.c_str(), to.c_str());
    }
    AsRecorder* writer = m_recorder->GetWriter();
    const int here = writer->GetPos();
    // The writer goes back to the offset word and then returns to where it was, or the following
    // code would overwrite what is already there.
    writer->SetPos(offsetPosition);
    writer->PutWord(static_cast<unsigned short>(offset & 0xFFFF));
    writer->SetPos(here);
}

void AsCodeGen::BranchBack(int code, int target)
{
    const int position = BeginForwardBranch(code);
    FixUpToThere(position, target);
}

void AsCodeGen::LandHere(int offsetPosition)
{
    // Code placed here is a branch target: no push joins across it.
    m_recorder->lastActionCode = -1;
    FixUpToThere(offsetPosition, m_recorder->GetWriter()->GetPos());
}

void AsCodeGen::PushLoopStack(int kind)
{
    // The kinds are 0 for do-while, 1 for while, 2 for for, 3 for for-in and 4 for one case of a
    // switch. The position is kept as the target of a continue in kinds 1 and 3, so in those loops
    // the record must be pushed right before the code that is repeated.
    m_loops->push_back(LoopRecord{kind, m_recorder->GetWriter()->GetPos(), {}, {}});
}

void AsCodeGen::PopLoopStack()
{
    if (m_loops->empty() || m_loops->back().kind == 4)
        return;
    // Breaks land at the current position, so this is called when the next action written is the
    // first one after the loop.
    for (const int position : m_loops->back().breaks)
        LandHere(position);
    m_loops->pop_back();
}

void AsCodeGen::PopLoopStackForCase(std::vector<int>& exits)
{
    if (m_loops->empty() || m_loops->back().kind != 4)
        return;
    // A break in one case must leave the whole switch, whose end is not known yet. The positions
    // are handed to GenerateSwitch, which lands them behind the last case.
    exits.insert(exits.end(), m_loops->back().breaks.begin(), m_loops->back().breaks.end());
    m_loops->pop_back();
}

void AsCodeGen::GenerateNegation(AsNode* condition)
{
    // The branch action jumps when its value is true, so a condition is negated to jump over the
    // code it guards. The new node goes through folding, which the tree had before the negation
    // was added.
    GenerateFolded(new AsOper(kAsOpWordNot, condition, nullptr, nullptr));
}

void AsCodeGen::GenerateIf(AsIf* node)
{
    if (!NeedsPlayer(4, kWarnIf))
        return;
    GenerateNegation(node->GetCondition());
    // The pending branches are markers: a relay in front of a class member
    // may move them.
    auto land = [this](PositionMarker* marker) {
        // The position is read before the marker is removed, since it may have moved after the
        // marker was made.
        const int position = marker->position;
        m_markers.Remove(marker);
        LandHere(position);
    };
    PositionMarker* toElse = m_markers.CreateMarker(BeginForwardBranch(kActionIf));
    GenerateNode(node->GetThen());
    if (!node->GetElse()) {
        land(toElse);
        return;
    }
    PositionMarker* toEnd = m_markers.CreateMarker(BeginForwardBranch(kActionJump));
    // The jump over the else part is written first, so this lands behind it, at the first action
    // of the else part.
    land(toElse);
    GenerateNode(node->GetElse());
    land(toEnd);
}

void AsCodeGen::GenerateWhile(AsWhile* node)
{
    if (!NeedsPlayer(4, kWarnWhile))
        return;
    PushLoopStack(1);
    // The start of a loop is a branch target. If its first push joined the record before it, the
    // jump back would land behind values it needs.
    m_recorder->lastActionCode = -1;
    const int start = m_recorder->GetWriter()->GetPos();
    GenerateNegation(node->GetCondition());
    const int exit = BeginForwardBranch(kActionIf);
    GenerateNode(node->GetBody());
    BranchBack(kActionJump, start);
    // The exit of the condition and the breaks, which PopLoopStack lands next, come to the same
    // place, behind the jump back.
    LandHere(exit);
    PopLoopStack();
}

void AsCodeGen::GenerateDoWhile(AsDoWhile* node)
{
    if (!NeedsPlayer(4, kWarnDoWhile))
        return;
    PushLoopStack(0);
    m_recorder->lastActionCode = -1;
    const int start = m_recorder->GetWriter()->GetPos();
    GenerateNode(node->GetBody());
    // A continue has to go to the condition, which lies behind the body, so these branches are
    // collected and land here.
    for (const int position : m_loops->back().continues)
        LandHere(position);
    GenerateNode(node->GetCondition());
    // The condition is not negated in this loop: a true value goes back to the start, a false one
    // falls through.
    BranchBack(kActionIf, start);
    PopLoopStack();
}

void AsCodeGen::GenerateFor(AsFor* node)
{
    if (!NeedsPlayer(4, kWarnFor))
        return;
    PushLoopStack(2);
    GenerateNode(node->GetInitialiser());
    m_recorder->lastActionCode = -1;
    // The initialiser lies before this point and runs once. A turn is condition, body, increment,
    // and then the jump back to here.
    const int top = m_recorder->GetWriter()->GetPos();
    int exit = -1;
    if (node->GetCondition()) {
        GenerateNegation(node->GetCondition());
        exit = BeginForwardBranch(kActionIf);
    }
    GenerateNode(node->GetBody());
    // A continue lands on the increment. If it went to the top, the counter would not move on.
    for (const int position : m_loops->back().continues)
        LandHere(position);
    GenerateNode(node->GetIncrement());
    BranchBack(kActionJump, top);
    if (node->GetCondition())
        LandHere(exit);
    PopLoopStack();
}

void AsCodeGen::GenerateBreak(AsBreak*)
{
    if (!NeedsPlayer(4, kWarnBreak))
        return;
    if (m_loops->empty())
        return;
    const int position = BeginForwardBranch(kActionJump);
    // The innermost record takes the break, and that may be a case of a switch inside a loop.
    // Outside loops and switches nothing is written.
    m_loops->back().breaks.push_back(position);
}

void AsCodeGen::GenerateContinue(AsContinue*)
{
    if (!NeedsPlayer(4, kWarnContinue))
        return;
    for (auto loop = m_loops->rbegin(); loop != m_loops->rend(); ++loop) {
        // A switch does not catch a continue, so its records are passed over up to the next real
        // loop.
        if (loop->kind == 4)
            continue;
        if (loop->kind == 0 || loop->kind == 2) {
            // In these loops the place to continue at lies ahead and is not known yet, so the
            // branch waits in the list. In the other two the start lies behind and the offset is
            // written at once.
            loop->continues.push_back(BeginForwardBranch(kActionJump));
        } else {
            const int position = BeginForwardBranch(kActionJump);
            if (m_emitting) {
                AsRecorder* writer = m_recorder->GetWriter();
                const int here = writer->GetPos();
                writer->SetPos(position);
                writer->PutWord(static_cast<unsigned short>((loop->start - position - 2) & 0xFFFF));
                writer->SetPos(here);
            }
        }
        return;
    }
}

void AsCodeGen::GenerateForIn(AsForIn* node)
{
    if (!NeedsPlayer(4, kWarnForIn))
        return;
    if (m_generatorPlayerVersion < 6) {
        // Players below 6 enumerate an object by its name, later ones take the object itself from
        // the stack.
        GenerateVariableName(node->GetObject(), nullptr);
        Action(kActionEnumerate);
    } else {
        GenerateFetch(node->GetObject());
        Action(kActionEnumerate2);
    }
    PushLoopStack(3);
    m_recorder->lastActionCode = -1;
    const int start = m_recorder->GetWriter()->GetPos();
    // The enumeration has left a null and, above it, the names. Each turn takes the top value into
    // register 0 and compares it with null; the comparison uses the value up, so at the end the
    // null is gone too.
    Action(kActionStoreRegister);
    PutByte(0);
    GeneratePush(kAsPushNull, 0);
    Action(kActionEquals2);
    const int exit = BeginForwardBranch(kActionIf);
    AsNode* variable = node->GetVariable();
    if (const int r = RegisterOf(variable); r >= 0) {
        // A loop variable with a register is copied from register 0 and is live from here on, so
        // the body reads the register.
        PushRegister(0);
        Action(kActionStoreRegister);
        PutByte(static_cast<unsigned char>(r));
        Action(kActionPop);
        GetCurrentFrame()->AddDefinedLocal(variable);
        GetCurrentFrame()->SetLive(r);
    } else {
        GenerateVariableName(variable, nullptr);
        PushRegister(0);
        // A variable declared in the loop head becomes a local of the function; otherwise an
        // existing variable is set.
        Action(node->IsDeclared() ? kActionDefineLocal : kActionSetVariable);
    }
    GenerateNode(node->GetBody());
    BranchBack(kActionJump, start);
    // Asked before the record is popped, because its list of breaks goes with it.
    const bool breaks = !m_loops->back().breaks.empty();
    PopLoopStack();
    if (breaks) {
        // The names the enumeration left, up to its null end mark.
        m_recorder->lastActionCode = -1;
        // After a break the remaining names are still on the stack. This small loop takes values
        // off until it has taken the null: with "b", "a" and null left it runs three times.
        const int drain = m_recorder->GetWriter()->GetPos();
        GeneratePush(kAsPushNull, 0);
        Action(kActionEquals2);
        Action(kActionNot);
        BranchBack(kActionIf, drain);
    }
    // The normal exit has already used up the null, so it must land behind the drain loop, which
    // would otherwise take values that belong to the code around.
    LandHere(exit);
}

void AsCodeGen::GenerateWith(AsWith* node)
{
    if (!NeedsPlayer(5, kWarnWith))
        return;
    GenerateNode(node->GetObject());
    Action(kActionWith);
    // The action carries the size of the body it covers, written as 0 and patched below. It is
    // counted from the byte after the size word, as branch offsets are.
    const int size = m_recorder->GetWriter()->GetPos();
    PutWord(0);
    GenerateNode(node->GetBody());
    m_recorder->lastActionCode = -1;
    if (m_emitting) {
        AsRecorder* writer = m_recorder->GetWriter();
        const int here = writer->GetPos();
        writer->SetPos(size);
        writer->PutWord(static_cast<unsigned short>((here - size - 2) & 0xFFFF));
        writer->SetPos(here);
    }
}

// All tests are written first, each with a branch to its case, and then the bodies in source
// order, so a case without a break runs on into the next one.
void AsCodeGen::GenerateSwitch(AsSwitch* node)
{
    AsNode* value = node->GetSwitchVal();
    Adopted heldValue(value);
    std::vector<AsCase*> cases;
    node->ResetCases();
    while (AsCase* label = node->GetNextCase()) {
        cases.push_back(label);
        // The pointers in the list stay valid because the switch still holds its cases.
        label->Release();  // the switch keeps it
    }
    // A switch without cases writes nothing, and its value is not evaluated either.
    if (!value || cases.empty())
        return;
    const int v = m_generatorPlayerVersion;
    int tested = 0;
    for (AsCase* label : cases)
        tested += label->IsDefault() ? 0 : 1;
    const bool isTextValue = dynamic_cast<AsString*>(value) != nullptr;
    std::vector<int> slots(cases.size(), -1);
    bool first = true;
    int defaultIndex = -1;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i]->IsDefault()) {
            // The default takes part in no test. Its jump is written after the last test, so it is
            // reached only when nothing matched, wherever it stands in the source.
            defaultIndex = static_cast<int>(i);
            continue;
        }
        AsNode* caseValue = cases[i]->GetCaseVal();
        Adopted heldCase(caseValue);
        if (v < 4)
            continue;
        if (v == 4) {
            // Player 4 has no registers, so with two or more tests the value is stored in a
            // variable first and is evaluated once. A single test compares the value directly.
            if (first && tested >= 2) {
                GenerateTemporary(new AsString(CString(u"/:$X3")));
                GenerateNode(value);
                Action(kActionSetVariable);
            }
            if (!first || tested >= 2) {
                GenerateTemporary(new AsString(CString(u"/:$X3")));
                Action(kActionGetVariable);
            } else {
                GenerateNode(value);
            }
            GenerateNode(caseValue);
            Action(isTextValue || dynamic_cast<AsString*>(caseValue) ? kActionStringEquals : kActionEquals);
        } else {
            if (first) {
                // The value is evaluated with the first test and stays in register 0, from which
                // the later tests read it.
                GenerateNode(value);
                Action(kActionStoreRegister);
                PutByte(0);
            } else {
                PushRegister(0);
            }
            if (v == 5) {
                // The same comparison as for === in player 5: type names first, then the values,
                // here from registers 0 and 2.
                Action(kActionTypeOf);
                GenerateNode(caseValue);
                Action(kActionStoreRegister);
                PutByte(2);
                Action(kActionTypeOf);
                Action(kActionEquals2);
                const int toTrue = BeginForwardBranch(kActionIf);
                PushBoolean(false);
                const int toEnd = BeginForwardBranch(kActionJump);
                LandHere(toTrue);
                PushRegister(0);
                PushRegister(2);
                Action(kActionEquals2);
                LandHere(toEnd);
            } else {
                GenerateNode(caseValue);
                Action(kActionStrictEquals);
            }
        }
        first = false;
        slots[i] = BeginForwardBranch(kActionIf);
    }
    std::vector<int> exits;
    // When no test matched, control goes to the default case if there is one and otherwise behind
    // the switch.
    if (defaultIndex >= 0)
        slots[static_cast<size_t>(defaultIndex)] = BeginForwardBranch(kActionJump);
    else
        exits.push_back(BeginForwardBranch(kActionJump));
    for (size_t i = 0; i < cases.size(); ++i) {
        LandHere(slots[i]);
        // Each case has its own record, so that a break inside it is collected and a continue
        // finds the loop outside.
        PushLoopStack(4);
        cases[i]->ResetStatements();
        while (AsNode* statement = cases[i]->GetNextStatement()) {
            Adopted heldStatement(statement);
            GenerateNode(statement);
        }
        PopLoopStackForCase(exits);
    }
    for (const int position : exits)
        LandHere(position);
}

// Fills a size word with the number of bytes from `start` to the current position: a block from 40
// to 65 gets 25. The write position is put back afterwards.
void AsCodeGen::PatchSize(int field, int start)
{
    if (!m_emitting)
        return;
    AsRecorder* writer = m_recorder->GetWriter();
    const int here = writer->GetPos();
    writer->SetPos(field);
    writer->PutWord(static_cast<unsigned short>((here - start) & 0xFFFF));
    writer->SetPos(here);
}

// Writes the head of a try record: the flags byte and the sizes of the try, catch and finally
// blocks, all 0 for now. The caller must write the catch variable next, a register byte or a name,
// because it ends the head.
AsCodeGen::TryFields AsCodeGen::BeginTry()
{
    AsRecorder* writer = m_recorder->GetWriter();
    TryFields fields;
    Action(kActionTry);
    fields.flags = writer->GetPos();
    PutByte(0);
    fields.trySize = writer->GetPos();
    PutWord(0);
    fields.catchSize = writer->GetPos();
    PutWord(0);
    fields.finallySize = writer->GetPos();
    PutWord(0);
    return fields;
}

// Called when the try and catch blocks are written, since the finally block has to follow them. In
// the flags 1 stands for a catch block, 2 for a finally block and 4 for a catch variable in a
// register; the byte is patched last, when they are all known.
void AsCodeGen::EndTry(const TryFields& fields, unsigned char flags, AsNode* finallyBlock)
{
    AsRecorder* writer = m_recorder->GetWriter();
    if (finallyBlock) {
        m_recorder->lastActionCode = -1;
        const int finallyStart = writer->GetPos();
        GenerateNode(finallyBlock);
        PatchSize(fields.finallySize, finallyStart);
        flags |= 2;
    }
    m_recorder->lastActionCode = -1;
    if (m_emitting) {
        const int here = writer->GetPos();
        writer->SetPos(fields.flags);
        writer->PutByte(flags);
        writer->SetPos(here);
    }
}

namespace {

// A catch variable written with a type; the type walk leaves an untyped one
// with no type name.
bool HasDeclaredType(AsNode* variable)
{
    return variable->GetTypeId() != kAsTypeUnknown && !variable->GetTypeName().IsEmpty();
}

}  // namespace

void AsCodeGen::GenerateTryCatch(AsTryCatch* node)
{
    if (m_generatorPlayerVersion < 7)
        return;
    AsList* catches = node->GetCatchList();
    // The player's own catch takes any value. As soon as a type must be tested, or there are
    // several clauses, the full form is needed, which writes the tests as code.
    bool full = false;
    if (catches && catches->GetCount() >= 2) {
        full = true;
    } else if (catches && catches->GetCount() == 1) {
        auto* clause = dynamic_cast<AsCatch*>(catches->GetElement(0));
        AsNode* variable = clause ? clause->GetVariable() : nullptr;
        full = variable && HasDeclaredType(variable);
    }
    if (full)
        GenerateTryCatchFull(node);
    else
        GenerateTryCatchSimple(node);
}

// Here the player itself puts the thrown value into the catch variable, named in the head by a
// register or by a string.
void AsCodeGen::GenerateTryCatchSimple(AsTryCatch* node)
{
    AsList* catches = node->GetCatchList();
    auto* clause = catches && catches->GetCount() > 0 ? dynamic_cast<AsCatch*>(catches->GetElement(0)) : nullptr;
    AsNode* variable = clause ? clause->GetVariable() : nullptr;
    AsNode* block = clause ? clause->GetBlock() : nullptr;
    AsRecorder* writer = m_recorder->GetWriter();
    const TryFields fields = BeginTry();
    unsigned char flags = 0;
    if (variable) {
        AsStackFrame* frame = GetCurrentFrame();
        const CString name = AsStackFrame::GetNameFromNode(variable);
        if (const int r = frame && !name.IsEmpty() ? frame->LookupRegisterVariable(name) : -1; r >= 0) {
            PutByte(static_cast<unsigned char>(r));
            frame->SetLive(r);
            frame->AddDefinedLocal(name);
            // With this flag the byte after the sizes is a register number; without it a name is
            // read there.
            flags |= 4;
        } else {
            if (frame)
                frame->AddDefinedLocal(variable);
            AsNode* name = variable;
            if (auto* v = dynamic_cast<AsVariable*>(variable))
                name = v->GetName();
            else if (auto* local = dynamic_cast<AsLocalVar*>(variable))
                name = local->GetName();
            PutString(ConstString(name));
        }
    } else {
        // A lone 0 byte is an empty name, which keeps the head complete when there is no catch
        // variable.
        PutByte(0);
    }
    m_recorder->lastActionCode = -1;
    const int tryStart = writer->GetPos();
    GenerateNode(node->GetTryBlock());
    int skip = -1;
    if (block)
        skip = BeginForwardBranch(kActionJump);
    PatchSize(fields.trySize, tryStart);
    if (block) {
        m_recorder->lastActionCode = -1;
        const int catchStart = writer->GetPos();
        GenerateNode(block);
        flags |= 1;
        PatchSize(fields.catchSize, catchStart);
        // Lands before the finally block is written, so the normal path runs into it too.
        LandHere(skip);
    }
    EndTry(fields, flags, node->GetFinallyBlock());
}

// One catch block holds all clauses. Each typed clause tries to cast the thrown value in register
// 0 and branches to the next clause if that gives null; a matching clause runs its block and jumps
// to the common end.
void AsCodeGen::GenerateTryCatchFull(AsTryCatch* node)
{
    AsRecorder* writer = m_recorder->GetWriter();
    const TryFields fields = BeginTry();
    PutByte(0);  // the thrown value arrives in register 0
    m_recorder->lastActionCode = -1;
    const int tryStart = writer->GetPos();
    GenerateNode(node->GetTryBlock());
    std::vector<int> ends{BeginForwardBranch(kActionJump)};
    PatchSize(fields.trySize, tryStart);
    m_recorder->lastActionCode = -1;
    const int catchStart = writer->GetPos();
    int pending = -1;
    bool catchesAll = false;
    AsList* catches = node->GetCatchList();
    for (int i = 0; catches && i < catches->GetCount(); ++i) {
        auto* clause = dynamic_cast<AsCatch*>(catches->GetElement(i));
        if (!clause)
            continue;
        AsNode* variable = clause->GetVariable();
        if (!variable)
            break;
        // Reached when the cast of the clause before gave null. That null is still on the stack
        // and is popped before the next test.
        if (pending >= 0) {
            LandHere(pending);
            Action(kActionPop);
            pending = -1;
        }
        if (HasDeclaredType(variable)) {
            CString typeName = variable->GetTypeName();
            if (AsSymbolTable* symbols = GetSymbolTable())
                if (AsTypeTable* types = symbols->GetTypeTable()) {
                    // The name from the type table is preferred to the one written in the source,
                    // where a class may stand without its package.
                    const CString name = types->GetTypeName(variable->GetTypeId());
                    if (!name.IsEmpty())
                        typeName = name;
                }
            Held type(new AsVariable(new AsString(typeName), 0));
            GenerateFetch(type.get());
            PushRegister(0);
            Action(kActionCastOp);
            // The comparison with null uses up one copy; the other stays as the value for the
            // catch variable.
            Action(kActionPushDuplicate);
            GeneratePush(kAsPushNull, 0);
            Action(kActionEquals2);
            pending = BeginForwardBranch(kActionIf);
        } else {
            PushRegister(0);
            catchesAll = true;
        }
        if (const int r = RegisterOf(variable); r >= 0) {
            Action(kActionStoreRegister);
            PutByte(static_cast<unsigned char>(r));
            Action(kActionPop);
        } else {
            GenerateVariableName(variable, nullptr);
            // The value was pushed before the name, but DefineLocal wants the name below the
            // value, so the two are swapped.
            Action(kActionStackSwap);
            Action(kActionDefineLocal);
        }
        GenerateNode(clause->GetBlock());
        ends.push_back(BeginForwardBranch(kActionJump));
        // An untyped clause takes whatever comes, so clauses after it could not be reached and are
        // not written.
        if (catchesAll)
            break;
    }
    // No clause matched: the null of the last cast is dropped and the value in register 0 is
    // thrown again for an outer handler.
    if (!catchesAll && pending >= 0) {
        LandHere(pending);
        Action(kActionPop);
        PushRegister(0);
        Action(kActionThrow);
    }
    PatchSize(fields.catchSize, catchStart);
    for (const int position : ends)
        LandHere(position);
    // The flags are 1 and 4: there is a catch block, and the value arrives in a register.
    EndTry(fields, 5, node->GetFinallyBlock());
}

void AsCodeGen::GenerateThrow(AsThrow* node)
{
    if (m_generatorPlayerVersion < 7)
        return;
    GenerateNode(node->GetValue());
    Action(kActionThrow);
}

// Gives the zero-based movie frame of a goto or frame-loaded node. `a` counts the frames before
// the scene and `b` is the frame in it from 1: 20 frames before and frame 5 give 20 + 5 - 1 = 24.
// A label that is not found gives only the start of the scene.
int AsCodeGen::ResolveFrameNum(AsNode* node)
{
    AsNode* frame = nullptr;
    AsNode* scene = nullptr;
    if (auto* go = dynamic_cast<AsGoto*>(node)) {
        frame = go->GetFrame();
        scene = go->GetScene();
    } else if (auto* loaded = dynamic_cast<AsIfFrameLoaded*>(node)) {
        frame = loaded->GetFrame();
        scene = loaded->GetScene();
    }
    const int a = scene ? ResolveScene(ConstString(scene).GetString()) : ResolveScene(nullptr);
    int b = 0;
    if (!frame)
        b = 0;
    else if (auto* text = dynamic_cast<AsString*>(frame))
        b = ResolveFrame(text->GetString().GetString());
    else if (auto* number = dynamic_cast<AsNumber*>(frame))
        b = static_cast<int>(std::trunc(std::clamp(number->GetValue(), -2147483648.0, 2147483647.0)));
    else
        b = 1;
    return b < 1 ? a : a + b - 1;
}

void AsCodeGen::GenerateGoto(AsGoto* node)
{
    switch (node->GetKind()) {
    case AsGoto::kPrevFrame: Action(kActionPreviousFrame); break;
    case AsGoto::kNextFrame: Action(kActionNextFrame); break;
    case AsGoto::kPrevScene:
    case AsGoto::kNextScene:
        Action(kActionGotoFrame);
        PutWord(static_cast<unsigned short>(node->GetKind() == AsGoto::kPrevScene ? ResolvePrevScene() : ResolveNextScene()));
        break;
    case AsGoto::kGotoAndPlay:
    case AsGoto::kGotoAndStop: {
        const bool play = node->GetKind() == AsGoto::kGotoAndPlay;
        AsNode* frame = node->GetFrame();
        auto* text = dynamic_cast<AsString*>(frame);
        auto* number = dynamic_cast<AsNumber*>(frame);
        // A colon marks a path with a frame behind it, which a label record cannot express, so
        // such text goes the computed way.
        const bool plainText = text && text->GetString().Find(u":") < 0;
        if (plainText && (m_inTellTarget || m_generatorPlayerVersion >= 3)) {
            Action(kActionGoToLabel);
            PutString(ConstString(text));
        } else if (number || plainText) {
            int target = 0;
            if (m_inTellTarget) {
                // Inside tellTarget the number belongs to another clip's timeline, so scenes play
                // no part and only the step to zero-based frames is made: frame 5 becomes 4.
                const double value = number ? number->GetValue() : std::strtod(text->GetString().ToUtf8().c_str(), nullptr);
                target = static_cast<int>(std::trunc(std::clamp(value - 1, -2147483648.0, 2147483647.0)));
            } else {
                target = ResolveFrameNum(node);
            }
            Action(kActionGotoFrame);
            PutWord(static_cast<unsigned short>(target));
        } else {
            if (m_generatorPlayerVersion < 4) {
                ShowWarning(kWarnActionExpression);
                GenerateDummyReturn(node);
                return;
            }
            // The expression gives a frame within the scene, so the frames before that scene are
            // passed along as a bias. Inside tellTarget there is no scene to add.
            const int bias = m_inTellTarget ? 0 : ResolveFrameNum(node);
            GenerateNode(frame);
            Action(kActionGotoFrame2);
            const bool biased = bias != 0 && m_generatorPlayerVersion >= 5;
            // This action holds the play bit itself, so the branch returns before the separate
            // play action below. The bias word follows only if its bit is set.
            PutByte(static_cast<unsigned char>((play ? 1 : 0) | (biased ? 2 : 0)));
            if (biased)
                PutWord(static_cast<unsigned short>(bias));
            GenerateDummyReturn(node);
            return;
        }
        // Going to a frame by number or label stops the clip there, so gotoAndPlay needs a play
        // action after it.
        if (play)
            Action(kActionPlay);
        break;
    }
    default: break;
    }
    GenerateDummyReturn(node);
}

// ---- Registers and functions ----------------------------------------------------------

namespace {

// A suppressible name has two bits in the function's flags, one to preload it and one to leave it
// out altogether; the others have only the preload bit.
struct PreloadItem {
    const char16_t* name;
    bool suppressible;
};
// The order matters twice: it is the order of the flag bits in DefineFunction2 and the order in
// which the player fills registers from 1 upwards. A change here would put values into the wrong
// registers.
constexpr PreloadItem kPreloadItems[] = {{u"this", true},   {u"arguments", true}, {u"super", true},
                                         {u"_root", false}, {u"_parent", false},  {u"_global", false}};

// The preloaded names by priority ("this" highest).
FMap<CString, const CString&, int, int>* gPreloadMap = nullptr;

FMap<CString, const CString&, int, int>* GetPreloadMap()
{
    if (!gPreloadMap) {
        gPreloadMap = new FMap<CString, const CString&, int, int>();
        gPreloadMap->InitHashTable(17);
        gPreloadMap->SetCaseSensitive(true);
        int row = 0;
        // The priorities lie at the top of the integer range, above the scores of ordinary
        // variables, so these names get the first registers in the order of the table.
        for (const PreloadItem& item : kPreloadItems)
            gPreloadMap->SetAt(CString(item.name), 2147483647 - row++);
    }
    return gPreloadMap;
}

bool IsLoop(int type)
{
    return type == kAsNodeFor || type == kAsNodeForIn || type == kAsNodeWhile || type == kAsNodeDoWhile;
}

// The name string of a variable reference, or null.
AsString* VariableNameOf(AsNode* node)
{
    auto* variable = dynamic_cast<AsVariable*>(node);
    return variable ? dynamic_cast<AsString*>(variable->GetName()) : nullptr;
}

// Variable kinds of names computed by eval and get.
constexpr int kVariableGet = 47;
constexpr int kVariableEval = 48;

// The deepest tree the register walks take.
constexpr int kMaxWalkDepth = kMaxGenerateDepth;

// A with block, or a name computed by eval or get, can reach a variable by its name at run time,
// and a variable kept in a register would not be found. A tree that is too deep to search counts
// as having such names.
bool HasComputedNames(AsNode* node, int depth)
{
    if (!node || depth > kMaxWalkDepth)
        return depth > kMaxWalkDepth;
    if (node->GetType() == kAsNodeWith)
        return true;
    if (auto* variable = dynamic_cast<AsVariable*>(node))
        if (variable->GetKind() == kVariableGet || variable->GetKind() == kVariableEval)
            return true;
    for (int i = 0; i < node->GetNumChild(); ++i)
        if (HasComputedNames(node->GetChild(i), depth + 1))
            return true;
    return false;
}

}  // namespace

// The pointer is set to null, so a compile after this builds the map again.
void AsCodeGen::Shutdown()
{
    delete gPreloadMap;
    gPreloadMap = nullptr;
}

// A DefineFunction2 function has registers of its own, numbered here up to 254. A plain function
// shares the player's four, of which 0 serves as scratch, so 1 to 3 are left.
AsStackFrame::AsStackFrame(int playerVersion, bool defineFunction2)
    : m_lastRegister(defineFunction2 ? 254 : 3), m_definedLocals(playerVersion), m_registerOfName(playerVersion)
{
}

void AsStackFrame::SetRegister(int reg, const CString& name, bool isParameter)
{
    if (reg < 1 || reg > m_lastRegister)
        return;
    // Counts register 0 as well: if register 3 is the highest one given out, 4 are in use.
    if (reg + 1 > m_registersUsed)
        m_registersUsed = reg + 1;
    // The name table and the register array must agree, so the name that held this register before
    // is taken out.
    if (!m_names[reg].IsEmpty())
        m_registerOfName.RemoveKey(m_names[reg]);
    m_registerOfName.SetAt(name, reg);
    m_names[reg] = name;
    m_parameter[reg] = isParameter ? 1 : 0;
    // A new register holds nothing yet. The caller marks it live when the code has stored a value
    // in it.
    m_live[reg] = 0;
}

CString AsStackFrame::GetRegister(int reg) const
{
    if (reg < 1 || reg > m_lastRegister)
        return CString();
    return m_names[reg];
}

// Works for a variable reference and for a declaration. A computed name gives an empty string,
// which callers treat as "no register possible".
CString AsStackFrame::GetNameFromNode(AsNode* node)
{
    if (!node)
        return CString();
    if (AsString* name = VariableNameOf(node))
        return name->GetString();
    if (auto* local = dynamic_cast<AsLocalVar*>(node))
        if (AsString* name = local->GetName())
            return name->GetString();
    return CString();
}

void AsStackFrame::AddDefinedLocal(const CString& name)
{
    if (!m_definedLocals.Contains(name))
        m_definedLocals.SetAt(name, true);
}

void AsStackFrame::AddDefinedLocal(AsNode* node)
{
    const CString name = GetNameFromNode(node);
    if (!name.IsEmpty())
        AddDefinedLocal(name);
}

bool AsStackFrame::IsLocalDefined(const CString& name) const
{
    return m_definedLocals.Contains(name);
}

bool AsStackFrame::IsLocalDefined(AsNode* node) const
{
    const CString name = GetNameFromNode(node);
    return !name.IsEmpty() && IsLocalDefined(name);
}

int AsStackFrame::LookupRegisterVariable(const CString& name) const
{
    int reg = -1;
    return m_registerOfName.Lookup(name, reg) ? reg : -1;
}

// DefineFunction2 is used from player 7, or below it if the option asks for it, but not while
// debug information is written.
bool AsCodeGen::IsDefineFunction2Form() const
{
    return (m_generatorPlayerVersion > 6 || (m_options & kOptionDefineFunction2)) && !m_debugRecorder;
}

// Without registers variables are reached by name, which works for any code. Registers are tried
// only from player 6, without debugging and without names computed at run time.
bool AsCodeGen::CanAllocateRegisters(AsNode* body)
{
    if (m_generatorPlayerVersion < 6 || m_debugRecorder)
        return false;
    return !HasComputedNames(body, 0);
}

// Collects names that must stay real variables because some function uses them without declaring
// them. If an inner function reads x of the outer one, it looks x up by name, so x may not move
// into a register of the outer function.
void AsCodeGen::GetNonLocals(AsNode* node, AsVariablesMap<bool>* locals, AsVariablesMap<bool>* nonLocals)
{
    struct Walk {
        AsCodeGen& gen;
        AsVariablesMap<bool>* nonLocals;
        void operator()(AsNode* node, AsVariablesMap<bool>* locals, int depth)
        {
            if (!node || depth > kMaxWalkDepth)
                return;
            if (auto* function = dynamic_cast<AsFunction*>(node)) {
                // A nested function starts with its own set: the preloaded names and its
                // parameters are local to it, and the locals of the function around it are not.
                AsVariablesMap<bool> own(gen.m_generatorPlayerVersion);
                for (const PreloadItem& item : kPreloadItems)
                    own.SetAt(CString(item.name), true);
                if (AsList* parameters = function->GetParameters())
                    for (int i = 0; i < parameters->GetCount(); ++i)
                        if (auto* name = dynamic_cast<AsString*>(parameters->GetElement(i)))
                            own.SetAt(name->GetString(), true);
                (*this)(function->GetBody(), &own, depth + 1);
                return;
            }
            for (int i = 0; i < node->GetNumChild(); ++i) {
                AsNode* child = node->GetChild(i);
                // A declaration is entered when the walk reaches it, in source order. A name used
                // before its "var" therefore counts as not local and gets no register.
                if (locals && child) {
                    if (auto* local = dynamic_cast<AsLocalVar*>(child)) {
                        if (AsString* name = local->GetName())
                            locals->SetAt(name->GetString(), true);
                    } else if (auto* loop = dynamic_cast<AsForIn*>(child)) {
                        if (loop->IsDeclared())
                            if (AsString* name = VariableNameOf(loop->GetVariable()))
                                locals->SetAt(name->GetString(), true);
                    }
                }
                (*this)(child, locals, depth + 1);
            }
            if (AsString* name = VariableNameOf(node)) {
                if (!locals || !locals->Contains(name->GetString()))
                    nonLocals->SetAt(name->GetString(), true);
            } else if (auto* ref = dynamic_cast<AsArrayReference*>(node)) {
                AsString* object = VariableNameOf(ref->GetObject());
                auto* member = dynamic_cast<AsString*>(ref->GetMember());
                // this.x can mean the same variable as a bare x, so the member name is kept out of
                // registers as well, unless x is a local already declared.
                if (object && member && object->GetString() == u"this"
                    && !(locals && locals->Contains(member->GetString())))
                    nonLocals->SetAt(member->GetString(), true);
            }
        }
    };
    Walk{*this, nonLocals}(node, locals, 0);
}

// Estimates how much a register would save: a use counts 1 outside loops and 6 times the loop
// depth inside. "var i = 0" outside a loop gives 2, and three uses in one loop add 18, so i scores
// 20.
void AsCodeGen::ScoreLocalVariables(AsNode* node, AsVariablesMap<int>& scores, int loopDepth)
{
    struct Walk {
        AsVariablesMap<int>& scores;
        void operator()(AsNode* node, int d, int depth)
        {
            if (!node || depth > kMaxWalkDepth)
                return;
            if (IsLoop(node->GetType()))
                ++d;
            for (int i = 0; i < node->GetNumChild(); ++i)
                (*this)(node->GetChild(i), d, depth + 1);
            const int w = d > 0 ? 6 * d : 1;
            if (auto* loop = dynamic_cast<AsForIn*>(node)) {
                if (loop->IsDeclared())
                    if (AsString* name = VariableNameOf(loop->GetVariable()))
                        scores.SetAt(name->GetString(), w);
            } else if (auto* local = dynamic_cast<AsLocalVar*>(node)) {
                if (AsString* name = local->GetName())
                    scores.SetAt(name->GetString(), (local->GetValue() ? 2 : 1) * (d > 0 ? 6 * d : 1));
            } else if (AsString* name = VariableNameOf(node)) {
                int score = 0;
                // Only names with an entry gain points. These are the parameters and preloaded
                // names entered by the caller and the variables declared earlier in the walk, so
                // globals are not scored.
                if (scores.Lookup(name->GetString(), score))
                    scores.SetAt(name->GetString(), score + w);
            }
        }
    };
    Walk{scores}(node, loopDepth, 0);
}

// Chooses the variables of a function that live in registers, and sets the flags for the preloaded
// names. If registers cannot be used, the frame stays empty and the function takes the plain form.
void AsCodeGen::AllocateRegisters(AsStackFrame* frame, AsFunction* function, unsigned short& preloadFlags)
{
    AsList* body = function->GetBody();
    if (!CanAllocateRegisters(body))
        return;
    const int v = m_generatorPlayerVersion;
    AsVariablesMap<int> scores(v);
    AsVariablesMap<bool> parameters(v);
    if (AsList* list = function->GetParameters())
        for (int i = 0; i < list->GetCount(); ++i)
            if (auto* name = dynamic_cast<AsString*>(list->GetElement(i))) {
                scores.SetAt(name->GetString(), 0);
                parameters.SetAt(name->GetString(), true);
            }
    for (const PreloadItem& item : kPreloadItems) {
        scores.SetAt(CString(item.name), 0);
        parameters.SetAt(CString(item.name), true);
    }
    ScoreLocalVariables(body, scores, 0);
    AsVariablesMap<bool> nonLocals(v);
    GetNonLocals(function, nullptr, &nonLocals);
    const bool form2 = IsDefineFunction2Form();
    // In a plain function a register must be saved and restored around the body, which does not
    // pay for one or two uses. DefineFunction2 has no such cost.
    const int threshold = form2 ? 1 : 3;
    struct Candidate {
        int score;
        int order;
        CString name;
    };
    std::vector<Candidate> candidates;
    FPOSITION position = scores.GetStartPosition();
    while (position) {
        CString name;
        int score = 0;
        scores.GetNextAssoc(position, name, score);
        if (score < threshold)
            continue;
        // A preloaded name gets its high priority only after passing the threshold, so one that
        // the body does not use takes no register.
        int priority = 0;
        if (form2 && GetPreloadMap()->Lookup(name, priority))
            score = priority;
        if (!nonLocals.Contains(name))
            candidates.push_back({score, static_cast<int>(candidates.size()), name});
    }
    // Highest score first; of equal scores the one met last first.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.score != b.score ? a.score > b.score : a.order > b.order;
    });
    int reg = frame->GetFirstRegister();
    for (const Candidate& c : candidates) {
        if (reg > frame->GetLastRegister())
            break;
        const bool isParameter = parameters.Contains(c.name);
        frame->SetRegister(reg, c.name, isParameter);
        // Parameters hold their value from the start of the body. This must follow SetRegister,
        // which clears the mark.
        if (isParameter)
            frame->SetLive(reg);
        ++reg;
    }
    preloadFlags = 0;
    if (form2) {
        int bit = 0;
        for (const PreloadItem& item : kPreloadItems) {
            // A name without a register is suppressed where that is possible, so the player need
            // not create it. If only "this" is used, the flags are 1 for it, 8 to suppress
            // "arguments" and 32 to suppress "super", together 0x29.
            if (frame->LookupRegisterVariable(CString(item.name)) < 0) {
                if (item.suppressible)
                    preloadFlags = static_cast<unsigned short>(preloadFlags | (1u << (bit + 1)));
            } else {
                preloadFlags = static_cast<unsigned short>(preloadFlags | (1u << bit));
            }
            bit += item.suppressible ? 2 : 1;
        }
    }
}

void AsCodeGen::GenerateFunction(AsFunction* node)
{
    // A named function was written where its block begins.
    if (!node->GetName())
        GenerateFunction2(node);
}

// Writes one function: head, optional saving of registers, inner functions, body and optional
// restoring. The frame is on the stack of frames while this runs, so that loads and stores in the
// body find the registers.
void AsCodeGen::GenerateFunction2(AsFunction* function)
{
    if (!NeedsPlayer(5, kWarnFunction))
        return;
    const bool form2 = IsDefineFunction2Form();
    AsStackFrame frame(m_generatorPlayerVersion, form2);
    m_frames.push_back(&frame);
    unsigned short preloadFlags = 0;
    AllocateRegisters(&frame, function, preloadFlags);
    const bool define2 = frame.GetRegistersUsed() > 0 && form2;
    // A plain function uses registers that its caller may be using too, so their old values are
    // kept on the stack during the body.
    const bool saved = frame.GetRegistersUsed() > 0 && !form2;
    AsRecorder* writer = m_recorder->GetWriter();
    Action(define2 ? kActionDefineFunction2 : kActionDefineFunction);
    const CString name = function->GetName() ? function->GetName()->GetString() : CString();
    PutString(name);
    // Kept for the message of a branch that is too far.
    m_currentFunctionName = name;
    AsList* parameters = function->GetParameters();
    const int count = parameters ? parameters->GetCount() : 0;
    PutWord(static_cast<unsigned short>(count));
    if (define2) {
        PutByte(static_cast<unsigned char>(frame.GetRegistersUsed()));
        PutWord(preloadFlags);
    }
    for (int i = 0; i < count; ++i) {
        auto* parameter = dynamic_cast<AsString*>(parameters->GetElement(i));
        const CString parameterName = parameter ? parameter->GetString() : CString();
        if (define2) {
            const int r = parameterName.IsEmpty() ? -1 : frame.LookupRegisterVariable(parameterName);
            // Register 0 in the head means that the parameter is passed as a named variable.
            PutByte(static_cast<unsigned char>(r > 0 ? r : 0));
            if (r > 0)
                frame.SetLive(r);
        }
        PutString(parameterName);
        if (!parameterName.IsEmpty())
            frame.AddDefinedLocal(parameterName);
    }
    const int codeSizeAt = writer->GetPos();
    PutWord(0);
    m_recorder->lastActionCode = -1;
    const int bodyStart = writer->GetPos();
    if (saved) {
        // The old values are pushed in rising order; the restore below takes them off in falling
        // order.
        for (int r = 0; r < frame.GetRegistersUsed(); ++r)
            if (!frame.GetRegister(r).IsEmpty())
                PushRegister(r);
        m_recorder->lastActionCode = -1;
        for (int r = 0; r < frame.GetRegistersUsed(); ++r) {
            if (frame.GetRegister(r).IsEmpty() || !frame.IsParameter(r))
                continue;
            // In a plain function parameters arrive as named variables and are copied into their
            // registers before the body reads them.
            PushString(frame.GetRegister(r));
            Action(kActionGetVariable);
            Action(kActionStoreRegister);
            PutByte(static_cast<unsigned char>(r));
            Action(kActionPop);
            frame.SetLive(r);
        }
    }
    GenerateFunctions(function->GetBody());
    std::vector<LoopRecord> loops;
    std::vector<LoopRecord>* enclosingLoops = m_loops;
    // The body gets an empty loop stack: a break or return in it must not see the loops around the
    // function, which belong to other code.
    m_loops = &loops;
    GenerateNode(function->GetBody());
    m_loops = enclosingLoops;
    if (saved) {
        // Each pass stores the top value into its register and pops it, so the number of registers
        // taken off must equal the number pushed above.
        auto restore = [&] {
            for (int r = frame.GetRegistersUsed() - 1; r >= frame.GetFirstRegister(); --r) {
                if (frame.GetRegister(r).IsEmpty())
                    continue;
                Action(kActionStoreRegister);
                PutByte(static_cast<unsigned char>(r));
                Action(kActionPop);
            }
        };
        for (const int position : frame.returnsWithoutValue)
            LandHere(position);
        // If no return carries a value, falling off the end is enough, and only the registers are
        // put back.
        if (frame.returnsWithValue.empty()) {
            restore();
        } else {
            // Paths without a value come through here and push undefined, while returns with a
            // value land just behind it, so there is one value on top in both cases. It waits in
            // register 0 while the saved values below it are taken off.
            PushUndefined();
            for (const int position : frame.returnsWithValue)
                LandHere(position);
            Action(kActionStoreRegister);
            PutByte(0);
            Action(kActionPop);
            restore();
            PushRegister(0);
            Action(kActionReturn);
        }
    }
    m_frames.pop_back();
    m_recorder->lastActionCode = -1;
    if (m_emitting) {
        const int size = writer->GetPos() - bodyStart;
        // The size word holds at most 65535 bytes. A longer body is reported at the function's
        // line, and the size stays 0.
        if (size > 0xFFFF) {
            ReportError(nullptr, kAsErrorActionTooLong, function->GetLine());
        } else {
            const int here = writer->GetPos();
            writer->SetPos(codeSizeAt);
            writer->PutWord(static_cast<unsigned short>(size));
            writer->SetPos(here);
        }
    }
}

// Writes named functions before the code of their block, so that they exist when it runs. From
// player 6 only the direct children of the node are looked at; below that the whole tree under it
// is searched.
void AsCodeGen::GenerateFunctions(AsNode* node)
{
    struct Walk {
        AsCodeGen& gen;
        void operator()(AsNode* node, int depth)
        {
            if (!node || depth > kMaxWalkDepth)
                return;
            for (int i = 0; i < node->GetNumChild(); ++i) {
                AsNode* child = node->GetChild(i);
                if (auto* function = dynamic_cast<AsFunction*>(child); function && function->GetName()) {
                    if (gen.m_generatorPlayerVersion < 5)
                        gen.ShowWarning(kWarnFunction);
                    else
                        gen.GenerateFunction2(function);
                }
                if (gen.m_generatorPlayerVersion <= 5)
                    (*this)(child, depth + 1);
            }
        }
    };
    Walk{*this}(node, 0);
}

void AsCodeGen::GenerateDeclareVars(AsDeclareVars* node)
{
    if (!NeedsPlayer(5, kWarnVar))
        return;
    AsList* variables = node->GetVariables();
    AsStackFrame* frame = GetCurrentFrame();
    for (int i = 0; variables && i < variables->GetCount(); ++i) {
        AsNode* entry = variables->GetElement(i);
        if (!entry)
            continue;
        auto* local = dynamic_cast<AsLocalVar*>(entry);
        AsNode* value = local ? local->GetValue() : nullptr;
        const CString name = AsStackFrame::GetNameFromNode(entry);
        // The register is looked up without asking whether it is live, because the declaration
        // itself is what first stores a value in it.
        const int r = frame && !name.IsEmpty() ? frame->LookupRegisterVariable(name) : -1;
        if (r >= 0) {
            if (value) {
                GenerateNode(value);
            } else if (frame->IsLocalDefined(name)) {
                // A second "var x" without a value must not clear the x that is already there.
                continue;
            } else {
                PushUndefined();
            }
            Action(kActionStoreRegister);
            PutByte(static_cast<unsigned char>(r));
            Action(kActionPop);
            frame->AddDefinedLocal(name);
            frame->SetLive(r);
            continue;
        }
        if (local)
            GenerateNode(local->GetName());
        else if (auto* variable = dynamic_cast<AsVariable*>(entry))
            GenerateNode(variable->GetName());
        if (value) {
            GenerateNode(value);
            Action(kActionDefineLocal);
        } else {
            // Without a value the other action is used, which takes only the name from the stack.
            Action(kActionDefineLocal2);
        }
    }
}

void AsCodeGen::GenerateReturn(AsReturn* node)
{
    if (!NeedsPlayer(5, kWarnReturn))
        return;
    // Each for-in around the return still has names on the stack, down to its null. They are taken
    // off loop by loop before the return value is pushed, or they would lie between it and the
    // saved registers.
    for (auto loop = m_loops->rbegin(); loop != m_loops->rend(); ++loop) {
        if (loop->kind != 3)
            continue;
        m_recorder->lastActionCode = -1;
        const int drain = m_recorder->GetWriter()->GetPos();
        GeneratePush(kAsPushNull, 0);
        Action(kActionEquals2);
        Action(kActionNot);
        BranchBack(kActionIf, drain);
    }
    AsStackFrame* frame = GetCurrentFrame();
    // The registers must be restored before the function is left, so the return becomes a jump to
    // the end of the function, where GenerateFunction2 lands it.
    if (frame && frame->GetRegistersUsed() > 0 && !IsDefineFunction2Form()) {
        if (node->GetValue()) {
            GenerateNode(node->GetValue());
            frame->returnsWithValue.push_back(BeginForwardBranch(kActionJump));
        } else {
            frame->returnsWithoutValue.push_back(BeginForwardBranch(kActionJump));
        }
        return;
    }
    if (node->GetValue())
        GenerateNode(node->GetValue());
    else
        PushUndefined();
    Action(kActionReturn);
}

void AsCodeGen::GenerateCall(AsCall* node)
{
    if (!NeedsPlayer(4, kWarnActionExpression))
        return;
    GenerateNode(node->GetFrame());
    Action(kActionCall);
    GenerateDummyReturn(node);
}

// ---- Player statements and calls ---------------------------------------------------------

void AsCodeGen::GenerateToggleQuality(AsToggleQuality* node)
{
    Action(kActionToggleQuality);
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateStopSounds(AsStopSounds* node)
{
    Action(kActionStopSounds);
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateStopDrag(AsStopDrag* node)
{
    if (!NeedsPlayer(4, kWarnDrag))
        return;
    Action(kActionEndDrag);
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateStartDrag(AsStartDrag* node)
{
    if (!NeedsPlayer(4, kWarnDrag))
        return;
    // The player reads from the top: target, lock, constraint flag, and the four bounds only if
    // the flag is 1. Without bounds nothing may be pushed below the flag.
    if (node->IsConstrained()) {
        GenerateNode(node->GetLeft());
        GenerateNode(node->GetTop());
        GenerateNode(node->GetRight());
        GenerateNode(node->GetBottom());
        PushNumber(1);
    } else {
        PushNumber(0);
    }
    PushNumber(node->IsLockCenter() ? 1 : 0);
    GenerateNode(node->GetTarget());
    Action(kActionStartDrag);
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateCloneSprite(AsCloneSprite* node)
{
    if (!NeedsPlayer(4, kWarnDuplicate))
        return;
    GenerateNode(node->GetTarget());
    GenerateNode(node->GetNewName());
    // The player's depth is the given one above 16384.
    AsNode* depth = node->GetDepth();
    if (depth)
        depth->AddRef();
    // Depth 5 is sent as 16389. The sum is folded, so a constant depth takes one push and a
    // computed one an addition.
    AsNode* sum = new AsOper(kAsOpAdd, new AsNumber(16384, CString(u"16384")), depth, nullptr);
    if (depth)
        depth->Release();
    GenerateFolded(sum);
    Action(kActionCloneSprite);
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateRemoveSprite(AsRemoveSprite* node)
{
    if (!NeedsPlayer(4, kWarnDuplicate))
        return;
    GenerateNode(node->GetTarget());
    Action(kActionRemoveSprite);
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateSetProperty(AsSetProperty* node)
{
    if (!NeedsPlayer(4, kWarnSetProperty))
        return;
    GenerateNode(node->GetTarget());
    if (m_emitting) {
        // The number goes as a 32-bit float, the numeric push type that player 4 already knows.
        GeneratePush(kAsPushFloat, 4);
        const float number = static_cast<float>(node->GetNumber());
        unsigned bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        PutDWord(bits);
    }
    GenerateNode(node->GetValue());
    Action(kActionSetProperty);
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateDelete(AsDelete* node)
{
    if (!NeedsPlayer(5, kWarnDelete))
        return;
    AsNode* operand = node->GetOperand();
    AsStackFrame* frame = GetCurrentFrame();
    const CString name = AsStackFrame::GetNameFromNode(operand);
    // A variable in a register does not exist under its name, so there is nothing to delete, and
    // the result is false.
    if (frame && dynamic_cast<AsVariable*>(operand) && !name.IsEmpty() && frame->LookupRegisterVariable(name) >= 0) {
        PushBoolean(false);
        return;
    }
    // A member is deleted from its object, with object and name on the stack; a plain variable
    // below by its name alone.
    if (auto* ref = dynamic_cast<AsArrayReference*>(operand)) {
        GenerateFetch(ref->GetObject());
        GenerateNode(ref->GetMember());
        Action(kActionDelete);
        return;
    }
    GenerateVariableName(operand, nullptr);
    Action(kActionDelete2);
}

void AsCodeGen::GenerateTrace(AsTrace* node)
{
    // With this option the message is not evaluated either, so its side effects go with the trace.
    if (m_options & kOptionOmitTrace)
        return;
    if (!NeedsPlayer(4, kWarnTrace))
        return;
    GenerateNode(node->GetMessage());
    Action(kActionTrace);
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateIfFrameLoaded(AsIfFrameLoaded* node)
{
    AsNode* frame = node->GetFrame();
    // A literal frame is resolved now and written into the record. A computed one is added to the
    // start of its scene at run time, which needs player 4.
    const bool literal = dynamic_cast<AsNumber*>(frame) || dynamic_cast<AsString*>(frame);
    bool skip = false;
    if (literal) {
        Action(kActionWaitForFrame);
        PutWord(static_cast<unsigned short>(ResolveFrameNum(node)));
        skip = true;
    } else if (m_generatorPlayerVersion < 4) {
        ShowWarning(kWarnActionExpression);
    } else {
        const int start = ResolveFrameNum(node);
        if (frame)
            frame->AddRef();
        Held sum(new AsOper(kAsOpAdd, frame, new AsNumber(start, CString()), nullptr));
        if (frame)
            frame->Release();
        GenerateNode(sum.get());
        Action(kActionWaitForFrame2);
        skip = true;
    }
    // The wait actions skip a number of actions, not bytes, so the recorder counts the actions of
    // the body from here to EndSkip.
    if (skip && m_emitting)
        m_recorder->BeginSkip();
    GenerateNode(node->GetBody());
    if (skip && m_emitting)
        m_recorder->EndSkip();
    // A skip lands here, so the next push must begin its own record.
    m_recorder->lastActionCode = -1;
}

// Points the actions of the body at another clip and then back. m_inTellTarget tells goto that
// frames belong to that clip and not to this document's scenes.
void AsCodeGen::GenerateTellTarget(AsTellTarget* node)
{
    AsNode* target = node->GetTarget();
    auto* text = dynamic_cast<AsString*>(target);
    auto setTarget = [&](const CString& path) {
        Action(kActionSetTarget);
        PutString(path);
    };
    if (m_generatorPlayerVersion < 4) {
        if (text)
            setTarget(ConstString(text));
        else
            ShowWarning(kWarnActionExpression);
        m_inTellTarget = true;
        GenerateNode(node->GetBody());
        m_inTellTarget = false;
        setTarget(CString());
        return;
    }
    const bool nested = m_inTellTarget;
    // Inside another tellTarget a value read from the current target waits on the stack under the
    // body. The SetTarget2 at the end takes it, so the outer target comes back after the reset.
    if (nested) {
        PushString(CString());
        PushNumber(11);
        Action(kActionGetProperty);
    }
    if (text) {
        setTarget(ConstString(text));
    } else {
        GenerateNode(target);
        Action(kActionSetTarget2);
    }
    m_inTellTarget = true;
    GenerateNode(node->GetBody());
    // Restored to the former value and not simply cleared, so the rest of an outer body still
    // counts as inside.
    m_inTellTarget = nested;
    setTarget(CString());
    if (nested)
        Action(kActionSetTarget2);
}

void AsCodeGen::GenerateFSCommand(AsFSCommand* node)
{
    auto* command = dynamic_cast<AsString*>(node->GetCommand());
    auto* arguments = dynamic_cast<AsString*>(node->GetArguments());
    // Two literals fit into a plain GetURL record, with the command in the URL and the arguments
    // as the target. Otherwise both are put on the stack, and the URL is built by an addition that
    // is folded if it can be.
    if (command && arguments) {
        Action(kActionGetURL);
        PutString(CString(u"FSCommand:") + ConstString(command));
        PutString(ConstString(arguments));
    } else if (m_generatorPlayerVersion < 4) {
        ShowWarning(kWarnActionExpression);
    } else {
        AsNode* commandNode = node->GetCommand();
        if (commandNode)
            commandNode->AddRef();
        AsNode* url = Concatenate(new AsString(CString(u"FSCommand:")), commandNode);
        if (commandNode)
            commandNode->Release();
        GenerateFolded(url);
        GenerateNode(node->GetArguments());
        Action(kActionGetURL2);
        PutByte(0);
    }
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateFSCommand2(AsFSCommand2* node)
{
    auto* arguments = dynamic_cast<AsList*>(node->GetArguments());
    const int count = arguments ? arguments->GetCount() : 0;
    // The arguments go on last to first, so that the first one lies just below the count.
    for (int i = count - 1; i >= 0; --i)
        GenerateNode(arguments->GetElement(i));
    PushNumber(count);
    Action(kActionFSCommand2);
}

// Turns a call of __bytecode__ with one string literal of hex digits into the bytes it spells.
// False means that it is some other call; once the form is recognised the result is true, even
// when the bytes are refused.
bool AsCodeGen::GenerateKSASM(AsCallFunction* call)
{
    if (call->IsNew())
        return false;
    AsString* name = VariableNameOf(call->GetFunction());
    auto* arguments = dynamic_cast<AsList*>(call->GetArguments());
    if (!name || name->GetString() != u"__bytecode__" || !arguments || arguments->GetCount() != 1)
        return false;
    auto* text = dynamic_cast<AsString*>(arguments->GetElement(0));
    if (!text)
        return false;
    auto digit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        return -1;
    };
    std::vector<unsigned char> bytes;
    const CString& hex = text->GetString();
    // Digits are read in pairs up to the first pair that is not hex; a single digit at the end is
    // ignored.
    for (int i = 0; i + 1 < hex.GetLength(); i += 2) {
        const int high = digit(hex.GetString()[i]);
        const int low = digit(hex.GetString()[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    // The bytes must be whole action records, or the block would be
    // read wrongly from there on.
    size_t at = 0;
    int records = 0;
    while (at < bytes.size()) {
        ++records;
        const unsigned char code = bytes[at++];
        // A code below 0x80 is a record of one byte. A higher one is followed by a 16-bit length,
        // low byte first, and that many bytes: length 2 makes 1 + 2 + 2 = 5 bytes.
        if (code & 0x80) {
            if (at + 2 > bytes.size()) {
                // A cut-off length word moves the position past the end, so the test below refuses
                // the bytes.
                at = bytes.size() + 1;
                break;
            }
            at += 2 + static_cast<size_t>(bytes[at] | (bytes[at + 1] << 8));
        }
    }
    m_inlineBytes = true;  // leaves no value
    if (at != bytes.size()) {
        // Reported only while writing, since the collecting pass walks the same call first.
        if (m_emitting)
            ReportError(nullptr, kErrorBadBytecode, call->GetLine());
        return true;
    }
    // The number of records is passed along because these bytes hold several actions at once.
    if (m_emitting && !bytes.empty())
        m_recorder->PutRecords(bytes.data(), static_cast<int>(bytes.size()), records);
    return true;
}

void AsCodeGen::GenerateCallFunction(AsCallFunction* call)
{
    if (GenerateKSASM(call))
        return;
    // Players up to 4 cannot call functions. Known Math calls are tried; for others an empty
    // string stands in as the value, so the expression around the call keeps its stack.
    if (m_generatorPlayerVersion <= 4) {
        if (ConvertMathFunction(call))
            return;
        ShowWarning(kWarnFunction);
        PushString(CString());
        return;
    }
    AsNode* function = call->GetFunction();
    auto* arguments = dynamic_cast<AsList*>(call->GetArguments());
    if (call->IsCast()) {
        if (!arguments || arguments->GetCount() < 1)
            return;
        // Below player 7 there is no cast action, so the value passes through unchecked.
        if (m_generatorPlayerVersion < 7) {
            GenerateNode(arguments->GetElement(0));
        } else {
            GenerateNode(function);
            GenerateNode(arguments->GetElement(0));
            Action(kActionCastOp);
        }
        return;
    }
    const int count = arguments ? arguments->GetCount() : 0;
    // Arguments are pushed last to first and then counted, so the callee finds the first one on
    // top: f(1, 2) pushes 2, 1 and the count 2.
    for (int i = count - 1; i >= 0; --i)
        GenerateNode(arguments->GetElement(i));
    PushNumber(count);
    const int method = call->IsNew() ? kActionNewMethod : kActionCallMethod;
    // A function that is itself the result of a call has no name. It is pushed as an object with
    // undefined as the method name, which makes the player call the object itself.
    if (dynamic_cast<AsCallFunction*>(function)) {
        GenerateNode(function);
        PushUndefined();
        Action(method);
    } else if (auto* ref = dynamic_cast<AsArrayReference*>(function)) {
        GenerateFetch(ref->GetObject());
        GenerateNode(ref->GetMember());
        Action(method);
    } else if (const int r = RegisterOf(function); r >= 0 && dynamic_cast<AsVariable*>(function)) {
        // The function value lies in a register, so it is called like a call result, with no
        // method name.
        PushRegister(r);
        PushUndefined();
        Action(method);
    } else {
        GenerateVariableName(function, nullptr);
        Action(call->IsNew() ? kActionNewObject : kActionCallFunction);
    }
}

// ---- The block's top level: pools, handlers and the remaining player statements -------

void AsCodeGen::GenerateConstantPool(AsNode* node)
{
    // Does nothing in the collecting pass. That pass may come through here again for an inner
    // handler, and clearing the pool would lose the strings found so far.
    if (m_generatorPlayerVersion < 5 || !m_emitting)
        return;
    m_pool.Reset();
    // The dry run takes the same two steps in the same order as the real one. Named functions need
    // their own call, since the walk of the tree passes over them.
    m_emitting = false;
    GenerateFunctions(node);
    GenerateNode(node);
    m_emitting = true;
    // A pool pays only if some string occurs twice. Otherwise it is emptied, so that
    // GenerateString finds no index and pushes the texts themselves.
    if (m_pool.IsReused() && m_pool.GetCount() > 0) {
        Action(kActionConstantPool);
        PutWord(static_cast<unsigned short>(m_pool.GetCount()));
        for (const CString& text : m_pool.GetStrings())
            PutString(text);
    } else {
        m_pool.Reset();
    }
    m_recorder->lastActionCode = -1;
}

// Writes one clip action record: event flags, size, key code if there is one, and the actions with
// their End. The handler has its own pool and functions, because it runs on its own.
void AsCodeGen::GenerateClipRecord(unsigned flags, int keyCode, AsList* body)
{
    // Collects the event for the field at the head of the block that names all events in use.
    AddClipEvents(flags);
    if (m_generatorPlayerVersion >= 6)
        PutDWord(flags);
    else
        PutWord(static_cast<unsigned short>(flags));
    AsRecorder* writer = m_recorder->GetWriter();
    const int sizeAt = writer->GetPos();
    PutDWord(0);
    // Only the key-press event carries a key code. The byte comes after the size field and is
    // counted in it.
    if (flags & 0x20000)
        PutByte(static_cast<unsigned char>(keyCode));
    const int bodyStart = writer->GetPos();
    m_recorder->lastActionCode = -1;
    if (m_generatorPlayerVersion >= 5) {
        GenerateConstantPool(body);
        GenerateFunctions(body);
    }
    GenerateNode(body);
    if (m_emitting) {
        m_recorder->BeginAction(0);
        const int here = writer->GetPos();
        writer->SetPos(sizeAt);
        // The size counts from the byte after its own four: with the field at 100 and the end at
        // 130 it is 26.
        writer->PutDWord(static_cast<unsigned>(here - sizeAt - 4));
        writer->SetPos(here);
    }
    m_recorder->lastActionCode = -1;
    m_pool.Reset();
    (void)bodyStart;
}

void AsCodeGen::GenerateOnMouseEvent(AsOnMouseEvent* node)
{
    const unsigned events = node->GetEvents();
    // In a clip's block, button events become clip events, which players know from version 6.
    if (m_type == kActionClipEvents) {
        if (m_generatorPlayerVersion < 6) {
            // The button form would break the clip's records.
            ShowWarning(kWarnMouseEvent);
            return;
        }
        // Bit n of the node's events selects entry n, so the order must follow the event bits of
        // the node.
        static const unsigned kClipFlags[8] = {0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000};
        unsigned flags = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (events & (1u << bit))
                flags |= kClipFlags[bit];
        GenerateClipRecord(flags, node->GetKeyCode(), node->GetBody());
        return;
    }
    // The same mapping for button conditions. Two entries hold two bits each, for events that
    // stand for two changes of the button's state.
    static const unsigned kConditions[7] = {0x0004, 0x0008, 0x0040, 0x0001, 0x0002, 0x00A0, 0x0110};
    unsigned condition = 0;
    for (int bit = 0; bit < 7; ++bit)
        if (events & (1u << bit))
            condition |= kConditions[bit];
    if (events & AsOnMouseEvent::kKeyPress) {
        // The key code takes the top seven bits of the condition word: code 13 gives 13 * 512 =
        // 0x1A00.
        condition |= static_cast<unsigned>(node->GetKeyCode()) << 9;
        if (m_generatorPlayerVersion < 4)
            ShowWarning(kWarnKeyPress);
    }
    if (m_generatorPlayerVersion < 3 && (condition & ~0x0008u & 0x1FF))
        ShowWarning(kWarnMouseEvent);
    // Set before any action of the handler, since the condition belongs to the head of its record.
    if (m_emitting)
        m_recorder->SetCondition(static_cast<unsigned short>(condition & 0xFFFF));
    m_recorder->lastActionCode = -1;
    if (m_generatorPlayerVersion >= 5) {
        GenerateConstantPool(node->GetBody());
        GenerateFunctions(node->GetBody());
    }
    GenerateNode(node->GetBody());
    if (m_emitting)
        m_recorder->SetCondition(0x0008);
    m_recorder->lastActionCode = -1;
    m_pool.Reset();
}

void AsCodeGen::GenerateOnClipEvent(AsOnClipEvent* node)
{
    if (!NeedsPlayer(4, kWarnClipEvent))
        return;
    const unsigned events = node->GetEvents();
    if (events == 0)
        return;
    // Keeps only the lowest bit, so one record stands for one event: 12, binary 1100, gives 4.
    const unsigned lowest = events & (~events + 1);
    unsigned flags = lowest;
    if (lowest == AsOnClipEvent::kConstruct)
        flags = m_generatorPlayerVersion >= 6 ? 0x40000 : 0;
    GenerateClipRecord(flags, 0, node->GetBody());
}

void AsCodeGen::GenerateGetURL(AsGetURL* node)
{
    AsNode* url = node->GetURL();
    AsNode* target = node->GetTarget();
    // A missing target counts as a literal, since its text is just empty.
    const bool literal = dynamic_cast<AsString*>(url) && (!target || dynamic_cast<AsString*>(target));
    if (literal && node->GetMethod() == 0) {
        Action(kActionGetURL);
        PutString(ConstString(url));
        PutString(ConstString(target));
    } else if (m_generatorPlayerVersion >= 4) {
        GenerateNode(url);
        if (target)
            GenerateNode(target);
        else
            PushString(CString());
        Action(kActionGetURL2);
        // The method goes into the low bits of the flags: 1 and 2 as they are, anything else as 0,
        // no variables sent.
        PutByte(node->GetMethod() == 2 ? 2 : node->GetMethod() == 1 ? 1 : 0);
    } else {
        ShowWarning(kWarnActionExpression);
        Action(kActionGetURL);
        PutString(ConstString(url));
        PutString(ConstString(target));
    }
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateLevel(AsNode* target)
{
    if (target)
        target->AddRef();
    // The level's target name is built by addition, so level 3 folds to "_level3" and a computed
    // number is joined at run time.
    AsNode* level = Concatenate(new AsString(CString(u"_level")), target);
    if (target)
        target->Release();
    GenerateFolded(level);
}

void AsCodeGen::GenerateLoadMovie(AsLoadMovie* node)
{
    AsNode* url = node->GetURL();
    auto* level = dynamic_cast<AsNumber*>(node->GetTarget());
    // The short record has room for two texts only, so it serves a literal URL loaded into a
    // literal level with no variables in either direction.
    if (dynamic_cast<AsString*>(url) && level && !node->IsVariables() && node->GetMethod() == 0) {
        Action(kActionGetURL);
        PutString(ConstString(url));
        PutString(CString(u"_level") + ConstString(level));
    } else if (m_generatorPlayerVersion < 4) {
        ShowWarning(kWarnLoadMovie);
        return;
    } else {
        unsigned char flags = static_cast<unsigned char>(node->GetMethod() == 2 ? 2 : node->GetMethod() == 1 ? 1 : 0);
        // The high bits tell the player what to do with the answer: 0x80 reads it as variables,
        // and 0x40 says that the target is a clip path and not a level or window.
        if (node->IsVariables())
            flags |= 0x80;
        GenerateNode(url);
        if (node->IsNumbered()) {
            GenerateLevel(node->GetTarget());
        } else {
            GenerateNode(node->GetTarget());
            flags |= 0x40;
        }
        Action(kActionGetURL2);
        PutByte(flags);
    }
    GenerateDummyReturn(node);
}

void AsCodeGen::GenerateUnloadMovie(AsUnloadMovie* node)
{
    if (auto* level = dynamic_cast<AsNumber*>(node->GetTarget())) {
        Action(kActionGetURL);
        // Unloading is loading an empty URL into the same target.
        PutString(CString());
        PutString(CString(u"_level") + ConstString(level));
    } else if (m_generatorPlayerVersion < 4) {
        ShowWarning(kWarnLoadMovie);
        return;
    } else {
        PushString(CString());
        unsigned char flags = 0;
        if (node->IsNumbered()) {
            GenerateLevel(node->GetTarget());
        } else {
            GenerateNode(node->GetTarget());
            flags = 0x40;
        }
        Action(kActionGetURL2);
        PutByte(flags);
    }
    GenerateDummyReturn(node);
}

void AsCodeGen::GeneratePrint(AsPrint* node)
{
    if (!NeedsPlayer(4, kWarnActionExpression))
        return;
    // Printing goes through the URL action too: the pseudo-address carries the kind and, after
    // "#", how the page bounds are taken.
    CString command(node->GetKind() == 1 ? u"printasbitmap:" : u"print:");
    if (node->GetBounds() == 1)
        command += u"#bframe";
    else if (node->GetBounds() == 2)
        command += u"#bmax";
    GenerateTemporary(new AsString(command));
    if (node->IsNumbered())
        GenerateLevel(node->GetTarget());
    else
        GenerateNode(node->GetTarget());
    Action(kActionGetURL2);
    PutByte(0);
    GenerateDummyReturn(node);
}

// ---- Math for players without the Math object -------------------------------------------

namespace {

// What the staging stores before a function's snippet reads it.
enum MathStaging { kStageX, kStageX1, kStageTan, kStageQuotient, kStageTwo, kStagePow, kStageRound, kStageNone };

struct MathFunction {
    const char16_t* name;
    int kind;
    int arguments;
    MathStaging staging;
};

constexpr MathFunction kMathFunctions[] = {
    {u"sin", 0, 1, kStageX},       {u"cos", 1, 1, kStageX},       {u"tan", 2, 1, kStageTan},
    {u"atan", 3, 1, kStageX},      {u"asin", 4, 1, kStageX1},     {u"acos", 5, 1, kStageX1},
    {u"atan2", 6, 2, kStageQuotient}, {u"sqrt", 7, 1, kStageX1},  {u"exp", 8, 1, kStageX},
    {u"log", 9, 1, kStageX},       {u"abs", 10, 1, kStageX},      {u"min", 11, 2, kStageTwo},
    {u"max", 12, 2, kStageTwo},    {u"floor", 15, 1, kStageX},    {u"ceil", 16, 1, kStageX},
    {u"round", 13, 1, kStageRound}, {u"pow", 14, 2, kStagePow},   {u"random", 17, 0, kStageNone},
};

// Compares with exact case, though the object name "Math" is accepted in any case. Null means that
// the function is not known.
const MathFunction* LookupMathFunction(const CString& name)
{
    for (const MathFunction& f : kMathFunctions)
        if (name == f.name)
            return &f;
    return nullptr;
}

}  // namespace

bool AsCodeGen::ConvertMathFunction(AsCallFunction* call)
{
    auto* ref = dynamic_cast<AsArrayReference*>(call->GetFunction());
    AsString* object = ref ? VariableNameOf(ref->GetObject()) : nullptr;
    auto* member = ref ? dynamic_cast<AsString*>(ref->GetMember()) : nullptr;
    auto* arguments = dynamic_cast<AsList*>(call->GetArguments());
    if (!object || object->GetString().CompareNoCase(u"Math") != 0 || !member || !arguments)
        return false;
    const MathFunction* function = LookupMathFunction(member->GetString());
    if (!function)
        return false;
    const int count = arguments->GetCount();
    // Checked before anything is written, so that false really leaves the stack as it was.
    if (function->arguments == 2 && count < 2)
        return false;
    if (function->arguments == 1 && count < 1) {
        PushString(CString());
        return true;
    }
    AsNode* a = count > 0 ? arguments->GetElement(0) : nullptr;
    AsNode* b = count > 1 ? arguments->GetElement(1) : nullptr;
    // The value is passed as code to run, because the name must be on the stack before the value.
    auto store = [&](const char16_t* name, auto&& value) {
        PushString(CString(name));
        value();
        Action(kActionSetVariable);
    };
    auto fetch = [&](const char16_t* name) {
        PushString(CString(name));
        Action(kActionGetVariable);
    };
    switch (function->staging) {
    case kStageRound:
        GenerateNode(a);
        // Rounding is done in place as int(x + 0.5): 2.6 gives 3.1 and then 3.
        PushNumber(0.5);
        Action(kActionAdd);
        Action(kActionToInteger);
        return true;
    case kStageX: store(u"/:$X", [&] { GenerateNode(a); }); break;
    case kStageX1: store(u"/:$X1", [&] { GenerateNode(a); }); break;
    case kStageTan:
        store(u"/:$X", [&] { GenerateNode(a); });
        // Also stores the square of the argument, read back from the variable so that the argument
        // expression runs once.
        store(u"/:$X2", [&] {
            fetch(u"/:$X");
            fetch(u"/:$X");
            Action(kActionMultiply);
        });
        break;
    case kStageQuotient:
        store(u"/:$X", [&] {
            GenerateNode(a);
            GenerateNode(b);
            Action(kActionDivide);
        });
        break;
    case kStageTwo:
        store(u"/:$X1", [&] { GenerateNode(a); });
        store(u"/:$X2", [&] { GenerateNode(b); });
        break;
    case kStagePow:
        store(u"/:$X", [&] { GenerateNode(a); });
        store(u"/:$X2", [&] { GenerateNode(b); });
        break;
    case kStageNone: break;
    }
    // No snippet reads the staged temporaries (none is shipped): the call's
    // value is an empty string, as for any call the player cannot make,
    // so that the expression around it stays balanced.
    PushString(CString());
    return true;
}
