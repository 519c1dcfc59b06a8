// The code generator: it turns the syntax tree of one ActionScript 1 or 2
// action block into SWF action records, and it is at the same time the
// compile context that parses the block and collects its reports and debug
// data.
//
// Consecutive pushes share one ActionPush record (never across a branch
// target, never reaching 0x8000 data bytes), integral numbers are written
// as 32-bit integers from player 5, and from player 5 the strings a block
// uses more than once are written once into its constant pool and pushed
// by their index. A construct the player version cannot run is left out
// and reported through the host's export warnings.
//
// A class becomes prototype code: its constructor stored under its dotted
// name below _global, its instance members on the prototype, its statics
// on the constructor, its accessors installed with addProperty. An
// interface becomes an empty function that knows the interface it extends.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsGenBase.h"
#include "Utility/FCollections.h"

class ActionRecorder;
class ActionScriptCompiler;
class AsCodeGen;

// ActionPush item types.
enum AsPushType : unsigned char {
    kAsPushString = 0,
    kAsPushFloat = 1,
    kAsPushNull = 2,
    kAsPushUndefined = 3,
    kAsPushRegister = 4,
    kAsPushBoolean = 5,
    kAsPushDouble = 6,
    kAsPushInteger = 7,
    kAsPushConstant8 = 8,
    kAsPushConstant16 = 9,
};

// Names to values; exact from player 7, without regard to letter case
// below (as the player compares names).
template <class VALUE>
class AsVariablesMap : public FMap<CString, const CString&, VALUE, VALUE> {
public:
    explicit AsVariablesMap(int playerVersion)
    {
        this->InitHashTable(17);
        this->SetCaseSensitive(playerVersion > 6);
    }
    bool Contains(const CString& name) const
    {
        VALUE value{};
        return this->Lookup(name, value);
    }
};

// The registers and locals of one function being generated.
class AsStackFrame {
public:
    AsStackFrame(int playerVersion, bool defineFunction2);

    // Ignored outside the frame's registers; the live flag is cleared.
    void SetRegister(int reg, const CString& name, bool isParameter);
    // The name a register holds; empty when free or outside the range.
    CString GetRegister(int reg) const;
    // The name of a variable reference or a local declaration; else empty.
    static CString GetNameFromNode(AsNode* node);
    void AddDefinedLocal(const CString& name);
    void AddDefinedLocal(AsNode* node);
    bool IsLocalDefined(const CString& name) const;
    bool IsLocalDefined(AsNode* node) const;
    // The register of a name, or -1.
    int LookupRegisterVariable(const CString& name) const;

    int GetRegistersUsed() const { return m_registersUsed; }
    int GetFirstRegister() const { return 1; }
    int GetLastRegister() const { return m_lastRegister; }
    bool IsLive(int reg) const { return InRange(reg) && m_live[reg] != 0; }
    void SetLive(int reg)
    {
        if (InRange(reg))
            m_live[reg] = 1;
    }
    bool IsParameter(int reg) const { return InRange(reg) && m_parameter[reg] != 0; }

    std::vector<int> returnsWithValue;
    std::vector<int> returnsWithoutValue;

private:
    bool InRange(int reg) const { return reg >= 0 && reg < 255; }

    int m_lastRegister;
    int m_registersUsed = 0;
    CString m_names[255];
    AsVariablesMap<bool> m_definedLocals;
    AsVariablesMap<int> m_registerOfName;
    unsigned char m_live[255] = {};
    unsigned char m_parameter[255] = {};
};

// The strings of a block's ActionConstantPool record, in index order.
class AsConstantPool {
public:
    explicit AsConstantPool(int playerVersion);
    AsConstantPool(const AsConstantPool&) = delete;
    AsConstantPool& operator=(const AsConstantPool&) = delete;

    // Maps a new string to the next index while the record's data stays
    // within 65,535 bytes; a string met again sets the reuse flag.
    void Add(const CString& text);
    // The index of a pooled string, or -1.
    int Find(const CString& text) const;
    void Reset();

    int GetCount() const { return m_count; }
    int GetByteBudget() const { return m_byteBudget; }
    bool IsReused() const { return m_reused; }
    const std::vector<CString>& GetStrings() const { return m_strings; }

private:
    std::unordered_map<std::u16string, int> m_index;
    std::vector<CString> m_strings;
    int m_count = 0;
    int m_byteBudget = 2;
    bool m_reused = false;
    int m_playerVersion;
};


// A pending forward branch of an if statement: the position of its 16-bit
// offset field, which a branch relay may move.
struct PositionMarker {
    int id = 0;
    int position = 0;
    int reserved = 0;
    // Counts down from -1, one id per marker made in the process.
    static int s_uidGenerator;
};

class PositionMarkerList {
public:
    // A marker for a stream position with the next id, appended.
    PositionMarker* CreateMarker(int position);
    void Remove(PositionMarker* marker);
    void RemoveAll() { m_markers.clear(); }
    int GetCount() const { return static_cast<int>(m_markers.size()); }
    PositionMarker* GetAt(int index) const { return m_markers[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<PositionMarker>> m_markers;
};

class AsCodeGen : public AsGenBase, public AsCompiler {
public:
    AsCodeGen(ActionScriptCompiler* host, ACTIONTYPE type, int playerVersion, ActionRecorder* recorder,
              AscDebugRecorder* debugRecorder, AsActionsContainerInfo* info, unsigned options, int asVersion);

    // Parses and, with `generate`, writes one block; the number of bytes
    // written, 0 for an archive build, -1 when the parse reported errors.
    // `warningsOnly` is set when reports were made and the last one is a
    // warning.
    int ParseScript(const char16_t* text, bool& warningsOnly, bool generate);
    // Folds and writes a parsed tree: strict mode, the constant pool and
    // the hoisted functions of a frame block, the statements, the debug
    // data. The number of bytes written.
    int GenerateAll(AsNode* root, bool writeDebugInfo);
    // The next ParseScript builds the class archive instead of code.
    void SetupForArchives(const CString& sourcePath, const CString& archivePath, const CString& classPathRoot,
                          const CString& className, bool componentSource);

    ActionScriptCompiler* GetHost() const { return m_host; }
    void SetActionScriptVersion(int version) { m_generatorAsVersion = version; }
    int GetGeneratorActionScriptVersion() const { return m_generatorAsVersion; }
    unsigned GetOptions() const { return m_options; }
    // The union of the event flags of every clip-event record written, in
    // the 32-bit layout.
    unsigned GetAllClipEvents() const { return m_allClipEvents; }
    void AddClipEvents(unsigned flags) { m_allClipEvents |= flags; }

    // Forwarders to the host; neutral answers without one.
    int ResolveScene(const char16_t* name);
    int ResolveFrame(const char16_t* label);
    int ResolveNextScene();
    int ResolvePrevScene();
    void ShowWarning(int id);
    CString ResolveInclude(const char16_t* path, const char16_t* baseFolder) override;
    bool AllowEvalOnLeftSide() override;
    using AsCompiler::ReportError;
    void ReportError(AsError* error) override;
    void ReportString(const char16_t* text) override;

    // Frees the process-wide tables of the generator.
    static void Shutdown();

    // The walk (the node kinds of the base).
    using AsGenBase::GenerateNode;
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
    void GenerateConstant(AsConstant* node) override;
    void GeneratePrint(AsPrint* node) override;
    void GenerateOnClipEvent(AsOnClipEvent* node) override;
    void GenerateComment(AsComment* node) override;
    void GenerateInclude(AsInclude* node) override;
    void GenerateDelete(AsDelete* node) override;
    void GenerateCall(AsCall* node) override;
    void GenerateFunction(AsFunction* node) override;
    void GenerateReturn(AsReturn* node) override;
    void GenerateDeclareVars(AsDeclareVars* node) override;
    void GenerateCallFunction(AsCallFunction* node) override;
    void GenerateSwitch(AsSwitch* node) override;
    void GenerateClass(AsClass* node) override;
    void GenerateInterface(AsInterface* node) override;
    void GenerateTryCatch(AsTryCatch* node) override;
    void GenerateThrow(AsThrow* node) override;
    void GenerateGroup(AsGroup* node) override;

    // Makes room for an ActionPush item of `dataSize` data bytes (a new
    // record or the open one) and writes its type byte; the caller writes
    // the data. Nothing while not emitting.
    void GeneratePush(unsigned char itemType, int dataSize);
    // The string in the block's encoding (the multibyte code page below
    // player 6, UTF-8 from 6) and a 0 byte.
    void PutString(const CString& text);
    // Pushes a value or a name of the current scope.
    void GenerateFetch(AsNode* node);
    // Stores `value` into `target`; with `isStatement` 0 the value stays on
    // the stack as the expression's.
    void GenerateStore(AsNode* target, AsNode* value, int isStatement);
    // Pushes the name or target path of a reference; `*property` gets a
    // movie-clip property number or -1.
    void GenerateVariableName(AsNode* node, int* property);
    // The target path of a reference as a tree of string concatenations
    // (a new node, which the caller releases).
    AsNode* ConvertArrayReference(AsArrayReference* ref, const char16_t* separator, int* property);
    // A store into a getter call made as a call of the matching setter.
    bool GenerateSetterStore(AsNode* target, AsNode* value, int isStatement);
    // The text of a literal node; empty for any other node.
    CString ConstString(AsNode* node) const;
    // The placeholder value of a statement used inside an expression.
    void GenerateDummyReturn(AsNode* node);

    // Pushes of one item.
    void PushString(const CString& text);
    void PushNumber(double value);
    void PushRegister(int number);
    void PushUndefined();
    void PushBoolean(bool value);

    // Control flow. The offset of the branch whose placeholder is at
    // `offsetPosition` is made to land on `target`; an offset outside 16
    // signed bits is error 1203.
    void FixUpToThere(int offsetPosition, int target);
    // Loop records of break and continue: kinds 0 do-while, 1 while, 2 for,
    // 3 for-in, 4 switch.
    void PushLoopStack(int kind);
    void PopLoopStack();
    void PopLoopStackForCase(std::vector<int>& exits);
    // The frame of a goto or ifFrameLoaded by the host's scenes and labels.
    int ResolveFrameNum(AsNode* node);
    void SetInTellTarget(bool inside) { m_inTellTarget = inside; }

    // Functions and their registers. False below player 6, with debug
    // data, and for a body with `with`, eval or a computed get.
    bool CanAllocateRegisters(AsNode* body);
    // Every name used in `node` (and the functions in it) that is not local
    // to the function that uses it.
    void GetNonLocals(AsNode* node, AsVariablesMap<bool>* locals, AsVariablesMap<bool>* nonLocals);
    // How much each local is used, uses in loops counting six times per level.
    void ScoreLocalVariables(AsNode* node, AsVariablesMap<int>& scores, int loopDepth);
    void AllocateRegisters(AsStackFrame* frame, AsFunction* function, unsigned short& preloadFlags);
    // One complete function definition.
    virtual void GenerateFunction2(AsFunction* function);
    // The named functions of `node`, written before its code.
    void GenerateFunctions(AsNode* node);
    // A Math call below player 5: its arguments staged in the root's math
    // temporaries; false when the call is not one of the Math functions.
    bool ConvertMathFunction(AsCallFunction* call);
    // Inline action bytes of a __bytecode__ call; false for any other call.
    bool GenerateKSASM(AsCallFunction* call);
    // The constant-pool pass over a block or a handler (player 5 on):
    // writes ActionConstantPool when a string is met twice.
    void GenerateConstantPool(AsNode* node);
    // The frame of the innermost function being generated, or null.
    AsStackFrame* GetCurrentFrame() const { return m_frames.empty() ? nullptr : m_frames.back(); }

    // Relays the pending if branches that the code written since `start`
    // (a class member) would put out of range: a pair of jumps in front of
    // that code, the second the branch's new start. The relays written.
    int EnsureBranchLimit(int start, AsNode* member);
    PositionMarkerList& GetMarkers() { return m_markers; }

    // Classes and interfaces. While a class is generated, register 1 holds
    // its constructor and register 2 its prototype.
    void GenerateClassConstructor(AsClass* cls, const CString& className, AsNode* body);
    void GenerateClassInheritance(AsClass* cls, AsNode* prototypeRef);
    void GenerateClassMembers(AsClass* cls, const CString& className, AsNode* body, AsNode* prototypeRef);
    // The accessors of a class by name, in code-unit order of the names.
    struct GetSetData {
        AsNode* name = nullptr;
        AsNode* getter = nullptr;
        AsNode* setter = nullptr;
        AsNode* member = nullptr;
        bool isStatic = false;
    };
    using GetSetMap = std::map<std::u16string, GetSetData>;
    // True when the member is a named function (written, or passed over as
    // the constructor).
    bool GenerateClassMemberFunction(AsClass* cls, const CString& className, AsNode* member, GetSetMap& accessors);
    // True when the member is a variable declaration.
    bool GenerateClassMemberVariable(AsNode* member);
    void GenerateStaticClassMember(AsNode* name, AsNode* value);
    void GenerateInstanceClassMember(AsNode* name, AsNode* value);
    // A known name keeps its entry; only the given getter or setter is
    // replaced. The map holds a reference on every node it keeps.
    void AddToGetSetMap(GetSetMap& accessors, const CString& name, AsNode* nameNode, AsNode* getter, AsNode* setter,
                        AsNode* member, bool isStatic);
    // R.addProperty(name, R.getter or an empty function, R.setter or an
    // empty function), R the constructor for statics, else the prototype.
    void GenerateAddProperty(AsNode* name, AsNode* getter, AsNode* setter, bool isStatic);
    // A new reference to a class or interface below _global (held by none).
    static AsArrayReference* MakeClassName(AsNode* node);
    // Makes the script begin with Object.registerClass(linkageId, className).
    static void AddRegisterClass(AsNode* script, const char16_t* className, const char16_t* linkageId);

    bool IsEmitting() const { return m_emitting; }
    AsConstantPool& GetConstantPool() { return m_pool; }

private:
    // BeginAction through the recorder while emitting.
    void Action(int code);
    void PutByte(unsigned char value);
    void PutWord(unsigned short value);
    void PutDWord(unsigned value);
    void GenerateDebugOffset(AsNode* node);
    // The debug offset of a class member, functions included.
    void GenerateMemberDebugOffset(AsNode* member);
    // register.name = value, nothing without a value.
    void GenerateClassMember(int reg, AsNode* name, AsNode* value);
    // An unnamed copy of a function, sharing its parts.
    static AsFunction* UnnamedCopy(AsFunction* function, AsNode* body);
    // False, after the export warning, below the player version that has
    // a construct.
    bool NeedsPlayer(int version, int warning);
    // Generates a node built for the purpose and releases it.
    void GenerateTemporary(AsNode* node);
    // The same after constant folding.
    void GenerateFolded(AsNode* node);
    // A register variable of the current function, or -1.
    int RegisterOf(AsNode* node) const;
    void GenerateStrictEquality(AsOper* node);
    void GenerateLogical(AsOper* node, bool isAnd);
    void GenerateConditional(AsOper* node);
    // The position of a 16-bit branch offset written as 0, and its patch to
    // the current position.

    struct LoopRecord {
        int kind;
        int start;
        std::vector<int> breaks;
        std::vector<int> continues;
    };
    // A branch action with a 0 placeholder; the placeholder's position.
    int BeginForwardBranch(int code);
    // A branch back to a known position.
    void BranchBack(int code, int target);
    // Marks a branch target here and lands the branch at `offsetPosition`
    // on it.
    void LandHere(int offsetPosition);
    // The negation of a condition (a `not` of a `not` is its operand).
    void GenerateNegation(AsNode* condition);
    // The positions of the try action's flags and size fields.
    struct TryFields {
        int flags = -1;
        int trySize = -1;
        int catchSize = -1;
        int finallySize = -1;
    };
    TryFields BeginTry();
    // The finally block (flag 2), then the flags byte.
    void EndTry(const TryFields& fields, unsigned char flags, AsNode* finallyBlock);
    void GenerateTryCatchSimple(AsTryCatch* node);
    void GenerateTryCatchFull(AsTryCatch* node);
    // Lands the try action's size field at `field` for the block that began
    // at `start`.
    void PatchSize(int field, int start);

    // One clip action record: its event flags, size and body.
    void GenerateClipRecord(unsigned flags, int keyCode, AsList* body);
    // "_level" joined to a level expression.
    void GenerateLevel(AsNode* target);
    // Whether functions are written with their registers in the header.
    bool IsDefineFunction2Form() const;
    bool m_emitting = true;
    PositionMarkerList m_markers;
    bool m_inTellTarget = false;
    // Set by a __bytecode__ call, which leaves no value to pop.
    bool m_inlineBytes = false;
    std::vector<AsStackFrame*> m_frames;
    AsConstantPool m_pool;
    // The loop records of the code being generated, innermost last (each
    // function body has its own).
    std::vector<LoopRecord> m_blockLoops;
    std::vector<LoopRecord>* m_loops = &m_blockLoops;
    CString m_currentClassName;
    CString m_currentFunctionName;
    // The writer position of the open push record's data.
    int m_pushDataStart = -1;
    // The generation depth, limited against runaway trees.
    int m_depth = 0;
    bool m_depthReported = false;


    ActionScriptCompiler* m_host;
    ACTIONTYPE m_type;
    int m_generatorPlayerVersion;
    int m_generatorAsVersion;
    ActionRecorder* m_recorder;
    AscDebugRecorder* m_debugRecorder;
    unsigned m_options;
    unsigned m_allClipEvents = 0;
    CString m_archiveSource;
    CString m_archivePath;
    CString m_classPathRoot;
};
