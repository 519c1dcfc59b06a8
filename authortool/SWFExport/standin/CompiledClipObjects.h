// The least of script-class components (CPicASObj), whose class is not
// built yet: every object answers as one that is none. The movie's object
// view (MovieObjects.h) asks these until that class replaces them.
#pragma once

#include "mivrel/String.h"

class CPicObj;

namespace compiledclip {

// A script-class component's stage class and whether it needs the motion
// runtime.
inline CString StageClassname(CPicObj*) { return CString(); }
inline bool RequiresMotionRuntime(CPicObj*) { return false; }

}  // namespace compiledclip
