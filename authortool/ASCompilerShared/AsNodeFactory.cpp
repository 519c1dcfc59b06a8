// The node factory of the record readers.
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsStatementNodes.h"

// Turns a node kind number into a new, default-constructed syntax tree node of the matching class.
// ReadObjectFileBody reads the kind from an object file, asks for the node here, checks that it is
// a class or interface, and then lets the node fill itself through Serialize. Taking the first
// reference is left to the caller: ReadObjectFileBody calls AddRef on the node it gets, even on
// one it is about to reject. A number without a case gives null, so the answer must be tested
// before use.
AsNode* GetNewNode(int id)
{
    // The case labels are also stored data: WriteObjectFile puts GetType() in the file as a dword,
    // and the reader passes that dword here. Renumbering a kind would make files already written
    // build a different node, and the record after it would then be read in the wrong form.
    switch (id) {
    case kAsNodeOper: return new AsOper;
    case kAsNodeNumber: return new AsNumber;
    case kAsNodeGroup: return new AsGroup;
    case kAsNodeString: return new AsString;
    case kAsNodeProperty: return new AsProperty;
    case kAsNodeVariable: return new AsVariable;
    case kAsNodeArrayReference: return new AsArrayReference;
    case kAsNodeSubstring: return new AsSubstring;
    case kAsNodeStringLength: return new AsStringLength;
    case kAsNodeCharToAscii: return new AsCharToAscii;
    case kAsNodeAsciiToChar: return new AsAsciiToChar;
    case kAsNodeList: return new AsList;
    case kAsNodeSetVariable: return new AsSetVariable;
    case kAsNodeGoto: return new AsGoto;
    case kAsNodeSetProperty: return new AsSetProperty;
    case kAsNodeWhile: return new AsWhile;
    case kAsNodeDoWhile: return new AsDoWhile;
    case kAsNodeFor: return new AsFor;
    case kAsNodeForIn: return new AsForIn;
    case kAsNodeToggleQuality: return new AsToggleQuality;
    case kAsNodeStopSounds: return new AsStopSounds;
    case kAsNodePlay: return new AsPlay;
    case kAsNodeStop: return new AsStop;
    case kAsNodeIf: return new AsIf;
    case kAsNodeStartDrag: return new AsStartDrag;
    case kAsNodeStopDrag: return new AsStopDrag;
    case kAsNodeCloneSprite: return new AsCloneSprite;
    case kAsNodeRemoveSprite: return new AsRemoveSprite;
    case kAsNodeTrace: return new AsTrace;
    case kAsNodeIfFrameLoaded: return new AsIfFrameLoaded;
    case kAsNodeTellTarget: return new AsTellTarget;
    case kAsNodeFSCommand: return new AsFSCommand;
    case kAsNodeOnMouseEvent: return new AsOnMouseEvent;
    case kAsNodeGetURL: return new AsGetURL;
    case kAsNodeLoadMovie: return new AsLoadMovie;
    case kAsNodeUnloadMovie: return new AsUnloadMovie;
    case kAsNodeConstant: return new AsConstant;
    case kAsNodePrint: return new AsPrint;
    case kAsNodeOnClipEvent: return new AsOnClipEvent;
    case kAsNodeComment: return new AsComment;
    case kAsNodeDelete: return new AsDelete;
    case kAsNodeFunction: return new AsFunction;
    case kAsNodeReturn: return new AsReturn;
    case kAsNodeCall: return new AsCall;
    case kAsNodeInclude: return new AsInclude;
    case kAsNodeDeclareVars: return new AsDeclareVars;
    case kAsNodeLocalVar: return new AsLocalVar;
    case kAsNodeCallFunction: return new AsCallFunction;
    case kAsNodeBreak: return new AsBreak;
    case kAsNodeEmpty: return new AsEmpty;
    case kAsNodeWith: return new AsWith;
    case kAsNodeContinue: return new AsContinue;
    case kAsNodeSwitch: return new AsSwitch;
    case kAsNodeCase: return new AsCase;
    case kAsNodeInitClip: return new AsInitClip;
    case kAsNodeEndClip: return new AsEndClip;
    case kAsNodeClass: return new AsClass;
    case kAsNodeAttributes: return new AsAttributes;
    case kAsNodeInterface: return new AsInterface;
    case kAsNodeTryCatch: return new AsTryCatch;
    case kAsNodeThrow: return new AsThrow;
    case kAsNodeStrict: return new AsStrict;
    case kAsNodeCatch: return new AsCatch;
    case kAsNodeFSCommand2: return new AsFSCommand2;
    // For ReadObjectFileBody a null is no special case: its cast to AsPackageNode yields null as
    // well, and the file is refused.
    default: return nullptr;  // AsImport (62) is written, never read
    }
}
