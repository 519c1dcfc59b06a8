// The walk of a syntax tree for code generation: one operation per kind of
// node, reached from GenerateNode by the node's type id.
#pragma once

// Forward declarations are enough because the class below handles nodes by pointer. A generator
// that reads a node's members has to include the header that defines it.
class AsNode;
class AsOper;
class AsNumber;
class AsString;
class AsProperty;
class AsVariable;
class AsArrayReference;
class AsSubstring;
class AsStringLength;
class AsCharToAscii;
class AsAsciiToChar;
class AsList;
class AsSetVariable;
class AsGoto;
class AsSetProperty;
class AsWhile;
class AsDoWhile;
class AsFor;
class AsForIn;
class AsToggleQuality;
class AsStopSounds;
class AsBreak;
class AsContinue;
class AsEmpty;
class AsPlay;
class AsStop;
class AsIf;
class AsStartDrag;
class AsStopDrag;
class AsCloneSprite;
class AsRemoveSprite;
class AsTrace;
class AsIfFrameLoaded;
class AsTellTarget;
class AsWith;
class AsFSCommand;
class AsFSCommand2;
class AsOnMouseEvent;
class AsGetURL;
class AsLoadMovie;
class AsUnloadMovie;
class AsConstant;
class AsPrint;
class AsOnClipEvent;
class AsComment;
class AsInclude;
class AsStrict;
class AsDelete;
class AsCall;
class AsFunction;
class AsReturn;
class AsDeclareVars;
class AsCallFunction;
class AsSwitch;
class AsInitClip;
class AsEndClip;
class AsClass;
class AsInterface;
class AsTryCatch;
class AsThrow;
class AsImport;
class AsGroup;

// Abstract base for code generators. A derived class supplies the operations and calls
// GenerateNode from them for child nodes, so the recursion runs through virtual functions. It can
// be instantiated once the pure virtual operations are all implemented, so adding a new kind as
// pure makes the compiler point out a generator that lacks it. The class has no data members;
// state such as the output belongs to the derived class.
class AsGenBase {
public:
    // Has to be spelled out, because the copy constructor declared next suppresses the implicit
    // default constructor.
    AsGenBase() = default;
    // Deleting the copies also deletes the implicit copies of derived generators, and no move
    // operations are generated, so a generator is handed on by pointer or reference.
    AsGenBase(const AsGenBase&) = delete;
    AsGenBase& operator=(const AsGenBase&) = delete;
    // Virtual so that deleting a derived generator through an AsGenBase pointer runs the derived
    // destructor too.
    virtual ~AsGenBase() = default;

    // Calls the operation of the node's kind; a null node, a kind without
    // an operation of its own (a case, a catch, attributes) and an unknown
    // id do nothing.
    virtual void GenerateNode(AsNode* node);

    // When called from GenerateNode, this and the following operations get a node that is not
    // null. A direct call skips that test, so the caller must then know that the pointer is set.
    // The pointer is not const, so an override may change the node.
    virtual void GenerateOper(AsOper* node) = 0;
    virtual void GenerateNumber(AsNumber* node) = 0;
    virtual void GenerateString(AsString* node) = 0;
    virtual void GenerateProperty(AsProperty* node) = 0;
    virtual void GenerateVariable(AsVariable* node) = 0;
    virtual void GenerateArrayReference(AsArrayReference* node) = 0;
    virtual void GenerateSubstring(AsSubstring* node) = 0;
    virtual void GenerateStringLength(AsStringLength* node) = 0;
    virtual void GenerateCharToAscii(AsCharToAscii* node) = 0;
    virtual void GenerateAsciiToChar(AsAsciiToChar* node) = 0;
    virtual void GenerateList(AsList* node) = 0;
    virtual void GenerateSetVariable(AsSetVariable* node) = 0;
    virtual void GenerateGoto(AsGoto* node) = 0;
    virtual void GenerateSetProperty(AsSetProperty* node) = 0;
    virtual void GenerateWhile(AsWhile* node) = 0;
    virtual void GenerateDoWhile(AsDoWhile* node) = 0;
    virtual void GenerateFor(AsFor* node) = 0;
    virtual void GenerateForIn(AsForIn* node) = 0;
    virtual void GenerateToggleQuality(AsToggleQuality* node) = 0;
    virtual void GenerateStopSounds(AsStopSounds* node) = 0;
    virtual void GenerateBreak(AsBreak* node) = 0;
    virtual void GenerateContinue(AsContinue* node) = 0;
    virtual void GenerateEmpty(AsEmpty* node) = 0;
    virtual void GeneratePlay(AsPlay* node) = 0;
    virtual void GenerateStop(AsStop* node) = 0;
    virtual void GenerateIf(AsIf* node) = 0;
    virtual void GenerateStartDrag(AsStartDrag* node) = 0;
    virtual void GenerateStopDrag(AsStopDrag* node) = 0;
    virtual void GenerateCloneSprite(AsCloneSprite* node) = 0;
    virtual void GenerateRemoveSprite(AsRemoveSprite* node) = 0;
    virtual void GenerateTrace(AsTrace* node) = 0;
    virtual void GenerateIfFrameLoaded(AsIfFrameLoaded* node) = 0;
    virtual void GenerateTellTarget(AsTellTarget* node) = 0;
    virtual void GenerateWith(AsWith* node) = 0;
    virtual void GenerateFSCommand(AsFSCommand* node) = 0;
    virtual void GenerateFSCommand2(AsFSCommand2* node) = 0;
    virtual void GenerateOnMouseEvent(AsOnMouseEvent* node) = 0;
    virtual void GenerateGetURL(AsGetURL* node) = 0;
    virtual void GenerateLoadMovie(AsLoadMovie* node) = 0;
    virtual void GenerateUnloadMovie(AsUnloadMovie* node) = 0;
    virtual void GenerateConstant(AsConstant* node) = 0;
    virtual void GeneratePrint(AsPrint* node) = 0;
    virtual void GenerateOnClipEvent(AsOnClipEvent* node) = 0;
    virtual void GenerateComment(AsComment* node) = 0;
    virtual void GenerateInclude(AsInclude* node) = 0;
    // Empty and not pure: a generator with nothing to emit for this kind can leave it out, and the
    // node is then skipped silently.
    virtual void GenerateStrict(AsStrict*) {}
    virtual void GenerateDelete(AsDelete* node) = 0;
    virtual void GenerateCall(AsCall* node) = 0;
    virtual void GenerateFunction(AsFunction* node) = 0;
    virtual void GenerateReturn(AsReturn* node) = 0;
    virtual void GenerateDeclareVars(AsDeclareVars* node) = 0;
    virtual void GenerateCallFunction(AsCallFunction* node) = 0;
    virtual void GenerateSwitch(AsSwitch* node) = 0;
    // A generator that needs this kind must repeat the signature exactly. Marking the function
    // override lets the compiler catch a mismatch, which would otherwise leave the empty body in
    // use.
    virtual void GenerateInitClip(AsInitClip*) {}
    virtual void GenerateEndClip(AsEndClip*) {}
    virtual void GenerateClass(AsClass* node) = 0;
    virtual void GenerateInterface(AsInterface* node) = 0;
    virtual void GenerateTryCatch(AsTryCatch* node) = 0;
    virtual void GenerateThrow(AsThrow* node) = 0;
    virtual void GenerateImport(AsImport*) {}
    virtual void GenerateGroup(AsGroup* node) = 0;
};
