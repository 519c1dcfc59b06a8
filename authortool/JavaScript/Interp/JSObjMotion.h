// The Frame's item and motion tween methods and the Timeline's motion
// methods (JSObjMotion.cpp).
#pragma once

#include "JavaScript/Utility/JSClassBinding.h"

namespace JSObjFrame {
// Each function has the shape that a script class's method table takes. Arguments come in through
// the ScriptCall and the script's result goes back through it, so the bool is no answer to the
// script: by the engine's convention for native functions, false means the call failed.
bool AddItem(ScriptCall& call);
bool ConvertToFrameByFrameAnimation(ScriptCall& call);
bool IsMotionObject(ScriptCall& call);
bool GetMotionObjectXML(ScriptCall& call);
bool SetMotionObjectXML(ScriptCall& call);
bool Is3DMotionObject(ScriptCall& call);
bool ConvertMotionObjectTo3D(ScriptCall& call);
bool ConvertMotionObjectTo2D(ScriptCall& call);
bool HasMotionPath(ScriptCall& call);
bool SelectMotionPath(ScriptCall& call);
bool SetMotionObjectDuration(ScriptCall& call);
}  // namespace JSObjFrame

namespace JSObjTimeline {
bool CopyMotion(ScriptCall& call);
bool PasteMotion(ScriptCall& call);
bool PasteMotionSpecial(ScriptCall& call);
bool CopyMotionAsAS3(ScriptCall& call);
bool CreateMotionObject(ScriptCall& call);
bool RemoveMotionObject(ScriptCall& call);
}  // namespace JSObjTimeline
