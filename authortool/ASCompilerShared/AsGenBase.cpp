/*
 * Turns a syntax node into a call of the matching virtual operation, so that a code generator
 * derived from the base class can handle a tree without testing node types itself. Control goes
 * from GenerateNode through the type id to an override, which gets the node already cast to its
 * concrete class. The dispatcher looks at one node and does not descend: an override that wants a
 * child generated has to pass it on, for instance to GenerateNode, and so decides the order of the
 * children. No state is kept between calls here.
 */
#include "ASCompilerShared/AsGenBase.h"

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsStatementNodes.h"

// Runs at most one operation per call, since each case ends in a break. A new kind of node needs a
// type id, an operation in the class and a case here; without the case the node is dropped with no
// error, because the default branch accepts it.
void AsGenBase::GenerateNode(AsNode* node)
{
    // Has to come before the switch, which calls through the pointer. It lets an override pass on
    // a child that may be null without testing it first.
    if (!node)
        return;
    // The casts below rest on this id alone. static_cast checks nothing at run time, so a node
    // whose GetType gave the id of another class would be read as the wrong type. The casts also
    // need the full class definitions, hence the node headers included above.
    switch (node->GetType()) {
    case kAsNodeOper: GenerateOper(static_cast<AsOper*>(node)); break;
    case kAsNodeNumber: GenerateNumber(static_cast<AsNumber*>(node)); break;
    case kAsNodeGroup: GenerateGroup(static_cast<AsGroup*>(node)); break;
    case kAsNodeString: GenerateString(static_cast<AsString*>(node)); break;
    case kAsNodeProperty: GenerateProperty(static_cast<AsProperty*>(node)); break;
    case kAsNodeVariable: GenerateVariable(static_cast<AsVariable*>(node)); break;
    case kAsNodeArrayReference: GenerateArrayReference(static_cast<AsArrayReference*>(node)); break;
    case kAsNodeSubstring: GenerateSubstring(static_cast<AsSubstring*>(node)); break;
    case kAsNodeStringLength: GenerateStringLength(static_cast<AsStringLength*>(node)); break;
    case kAsNodeCharToAscii: GenerateCharToAscii(static_cast<AsCharToAscii*>(node)); break;
    case kAsNodeAsciiToChar: GenerateAsciiToChar(static_cast<AsAsciiToChar*>(node)); break;
    case kAsNodeList: GenerateList(static_cast<AsList*>(node)); break;
    case kAsNodeSetVariable: GenerateSetVariable(static_cast<AsSetVariable*>(node)); break;
    case kAsNodeGoto: GenerateGoto(static_cast<AsGoto*>(node)); break;
    case kAsNodeSetProperty: GenerateSetProperty(static_cast<AsSetProperty*>(node)); break;
    case kAsNodeWhile: GenerateWhile(static_cast<AsWhile*>(node)); break;
    case kAsNodeDoWhile: GenerateDoWhile(static_cast<AsDoWhile*>(node)); break;
    case kAsNodeFor: GenerateFor(static_cast<AsFor*>(node)); break;
    case kAsNodeForIn: GenerateForIn(static_cast<AsForIn*>(node)); break;
    case kAsNodeToggleQuality: GenerateToggleQuality(static_cast<AsToggleQuality*>(node)); break;
    case kAsNodeStopSounds: GenerateStopSounds(static_cast<AsStopSounds*>(node)); break;
    case kAsNodePlay: GeneratePlay(static_cast<AsPlay*>(node)); break;
    case kAsNodeStop: GenerateStop(static_cast<AsStop*>(node)); break;
    case kAsNodeIf: GenerateIf(static_cast<AsIf*>(node)); break;
    case kAsNodeStartDrag: GenerateStartDrag(static_cast<AsStartDrag*>(node)); break;
    case kAsNodeStopDrag: GenerateStopDrag(static_cast<AsStopDrag*>(node)); break;
    case kAsNodeCloneSprite: GenerateCloneSprite(static_cast<AsCloneSprite*>(node)); break;
    case kAsNodeRemoveSprite: GenerateRemoveSprite(static_cast<AsRemoveSprite*>(node)); break;
    case kAsNodeTrace: GenerateTrace(static_cast<AsTrace*>(node)); break;
    case kAsNodeIfFrameLoaded: GenerateIfFrameLoaded(static_cast<AsIfFrameLoaded*>(node)); break;
    case kAsNodeTellTarget: GenerateTellTarget(static_cast<AsTellTarget*>(node)); break;
    case kAsNodeFSCommand: GenerateFSCommand(static_cast<AsFSCommand*>(node)); break;
    case kAsNodeOnMouseEvent: GenerateOnMouseEvent(static_cast<AsOnMouseEvent*>(node)); break;
    case kAsNodeGetURL: GenerateGetURL(static_cast<AsGetURL*>(node)); break;
    case kAsNodeLoadMovie: GenerateLoadMovie(static_cast<AsLoadMovie*>(node)); break;
    case kAsNodeUnloadMovie: GenerateUnloadMovie(static_cast<AsUnloadMovie*>(node)); break;
    case kAsNodeConstant: GenerateConstant(static_cast<AsConstant*>(node)); break;
    case kAsNodePrint: GeneratePrint(static_cast<AsPrint*>(node)); break;
    case kAsNodeOnClipEvent: GenerateOnClipEvent(static_cast<AsOnClipEvent*>(node)); break;
    case kAsNodeComment: GenerateComment(static_cast<AsComment*>(node)); break;
    case kAsNodeDelete: GenerateDelete(static_cast<AsDelete*>(node)); break;
    case kAsNodeFunction: GenerateFunction(static_cast<AsFunction*>(node)); break;
    case kAsNodeReturn: GenerateReturn(static_cast<AsReturn*>(node)); break;
    case kAsNodeCall: GenerateCall(static_cast<AsCall*>(node)); break;
    case kAsNodeInclude: GenerateInclude(static_cast<AsInclude*>(node)); break;
    case kAsNodeDeclareVars: GenerateDeclareVars(static_cast<AsDeclareVars*>(node)); break;
    case kAsNodeCallFunction: GenerateCallFunction(static_cast<AsCallFunction*>(node)); break;
    case kAsNodeBreak: GenerateBreak(static_cast<AsBreak*>(node)); break;
    case kAsNodeEmpty: GenerateEmpty(static_cast<AsEmpty*>(node)); break;
    case kAsNodeWith: GenerateWith(static_cast<AsWith*>(node)); break;
    case kAsNodeContinue: GenerateContinue(static_cast<AsContinue*>(node)); break;
    case kAsNodeSwitch: GenerateSwitch(static_cast<AsSwitch*>(node)); break;
    case kAsNodeInitClip: GenerateInitClip(static_cast<AsInitClip*>(node)); break;
    case kAsNodeEndClip: GenerateEndClip(static_cast<AsEndClip*>(node)); break;
    case kAsNodeClass: GenerateClass(static_cast<AsClass*>(node)); break;
    case kAsNodeInterface: GenerateInterface(static_cast<AsInterface*>(node)); break;
    case kAsNodeTryCatch: GenerateTryCatch(static_cast<AsTryCatch*>(node)); break;
    case kAsNodeThrow: GenerateThrow(static_cast<AsThrow*>(node)); break;
    // The base class gives this operation an empty body, as it does for the init clip, end clip
    // and import kinds, so these cases have an effect only in a generator that overrides them.
    case kAsNodeStrict: GenerateStrict(static_cast<AsStrict*>(node)); break;
    case kAsNodeImport: GenerateImport(static_cast<AsImport*>(node)); break;
    case kAsNodeFSCommand2: GenerateFSCommand2(static_cast<AsFSCommand2*>(node)); break;
    // An override that owns such parts has to generate them itself: passing a case or a catch to
    // GenerateNode yields nothing.
    default: break;  // a case, a local variable, attributes, a catch, an unknown id
    }
}
