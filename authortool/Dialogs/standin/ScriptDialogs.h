// Stand-ins for the script editor's dialogs until the script dialogs
// exist. Go To Line asks on the generic prompt (its layout is the resource
// "GenericPrompt"); Insert Target Path is answered by a runner a test
// installs, and without one answers 0 at once, showing nothing (the
// editor's target button stays disabled then).
#pragma once

#include <functional>

#include "mivrel/String.h"

class CSketchDoc;

namespace tarvel::dialogs {

// The line entered, with the field at 1 to start with; -1 when cancelled
// or when the answer is no whole number.
int DoGotoLineIlskDialog(int lineCount);

// 1 with the chosen path in `path` when the user confirms the target path
// of the document; else 0 with `path` unchanged.
int DoTellTargetIlskDialog(CString& path, CSketchDoc* document);
using TellTargetRunner = std::function<int(CString& path, CSketchDoc* document)>;
// Installs the runner (empty: none) and answers the one it replaces.
TellTargetRunner SetTellTargetRunner(TellTargetRunner runner);
bool CanDoTellTargetIlskDialog();

} // namespace tarvel::dialogs
