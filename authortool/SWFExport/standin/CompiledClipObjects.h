// The least of compiled clip instances (CPicSwf, CSwfPage) and script-class
// components (CPicASObj), whose classes are not built yet: every object
// answers as one that has none of it. The movie's object view
// (MovieObjects.h) asks these until those classes replace them.
#pragma once

#include "mivrel/String.h"

class CDocumentPage;
class CKestoObject;
class CPicObj;

namespace compiledclip {

// The compiled clip item of an instance, its root page, root symbol id and
// script version.
inline CKestoObject* SwfItem(CPicObj*) { return nullptr; }
inline CDocumentPage* SwfRootPage(CKestoObject*) { return nullptr; }
inline CString SwfRootSymbolID(CKestoObject*) { return CString(); }
inline int SwfActionScriptVersion(CKestoObject*) { return 0; }
// A component instance's name, the player version it needs and its class.
inline bool ComponentDefinition(CPicObj*, CString&, int&, CString&) { return false; }
// A script-class component's stage class and whether it needs the motion
// runtime.
inline CString StageClassname(CPicObj*) { return CString(); }
inline bool RequiresMotionRuntime(CPicObj*) { return false; }

}  // namespace compiledclip
