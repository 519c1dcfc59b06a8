/*
 * Answers the script editor's Go To Line and target path requests. The first parses the text of
 * the generic prompt; the second passes the call to the installed runner, a function-local static
 * shared by the three target path functions.
 */
#include "Dialogs/standin/ScriptDialogs.h"

#include <climits>
#include <utility>

#include "Dialogs/GenericPromptIlskDialog.h"
#include "Utility/CStringZ.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::dialogs {

namespace {

TellTargetRunner& Runner()
{
    static TellTargetRunner runner;
    return runner;
}

} // namespace

int DoGotoLineIlskDialog(int lineCount)
{
    CStringZ prompt;
    prompt.ReplaceInString("$$$/GotoLine/Prompt=Go to line number (1 to @0):", lineCount);
    const CString answer = DoGenericPromptIlskDialog(prompt, CString(u"1"));
    int line = -1;
    // lineCount only fills the prompt, so the number is answered without a check against it.
    if (answer.IsEmpty() || !utils::ParseWholeNumber(answer, INT_MIN, INT_MAX, line))
        return -1;
    return line;
}

int DoTellTargetIlskDialog(CString& path, CSketchDoc* document)
{
    if (!Runner())
        return 0;
    // The runner edits a copy, so a cancelled choice leaves path untouched.
    CString chosen = path;
    const int result = Runner()(chosen, document);
    if (result == 1)
        path = chosen;
    return result == 1 ? 1 : 0;
}

TellTargetRunner SetTellTargetRunner(TellTargetRunner runner)
{
    return std::exchange(Runner(), std::move(runner));
}

bool CanDoTellTargetIlskDialog()
{
    return static_cast<bool>(Runner());
}

} // namespace tarvel::dialogs
