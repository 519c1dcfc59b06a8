/*
 * Works out which temporary tool the held keys ask for and switches to it and back. KeyDownState
 * and KeyUpState only compute a next state; the key handlers store it in pendingState, and
 * ApplyPending hands it to ChangeState once no mouse button is down. ChangeState swaps the tools
 * through CKestoToolManager and remembers the chosen one. RepairState compares the state with the
 * keys really held and feeds the differences through the same path.
 */
#include "DrawingTools/ToolMachine.h"

#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "nubraui/ui/Input.h"

using namespace nubraui::ui;

// The cast is unchecked, so it relies on every view's machine being a CToolMachine.
CToolMachine& ToolMachineOf(CSketchView* view) { return static_cast<CToolMachine&>(view->GetToolMachine()); }

namespace {
bool UsedKey(unsigned int key) { return key == kKeySpace || key == kKeyCommand || key == kKeyOption; }
} // namespace

// Starts from the entered state, not the pending one: Space pressed in kCommand (1) gives
// kCommandSpace (3). Other keys leave the state as it is.
int CToolMachine::KeyDownState(unsigned int key) const
{
    CKestoToolManager* m = CKestoToolManager::GetInstance();
    switch (key) {
    case kKeySpace:
        switch (state) {
        case kNone: return textEditing ? kNone : kSpace;
        case kCommand: return kCommandSpace;
        default: return state;
        }
    case kKeyCommand:
        switch (state) {
        case kNone: {
            // While one of these tools is active Command springs nothing, so the key stays free
            // for the tool.
            const bool keep = m->TheBezierPenToolIsActive(true) || m->TheBezierSelectToolIsActive(true) ||
                              m->TheFreeXformToolIsActive(true) ||
                              (m->GetActiveTool() && m->GetActiveTool() == m->EraserTip());
            return keep ? kNone : kCommand;
        }
        case kSpace: return kCommandSpace;
        default: return state;
        }
    case kKeyOption:
        if (state == kNone)
            return m->TheLassoToolIsActive(true) ? kOption : kNone;
        return state;
    default:
        return state;
    }
}

// The starting state is a parameter so that releases can be chained: from 3, Space up gives 1, and
// Command up from there gives 0.
int CToolMachine::KeyUpState(unsigned int key, int from) const
{
    switch (key) {
    case kKeySpace:
        switch (from) {
        case kCommand: return kCommand;
        case kSpace: return kNone;
        case kCommandSpace: return kCommand;
        default: return from;
        }
    case kKeyCommand:
        switch (from) {
        case kCommand: return kNone;
        case kSpace: return kSpace;
        // During text editing Space is a typed character, so the hand must not appear when Command
        // goes up first.
        case kCommandSpace: return textEditing ? kNone : kSpace;
        default: return from;
        }
    case kKeyOption:
        return from == kOption ? kNone : from;
    default:
        return from;
    }
}

void CToolMachine::ApplyPending()
{
    if (GetCurrentMouseButtonState() == 0 && machineActive && pendingState != state)
        ChangeState(pendingState);
}

bool CToolMachine::DoKeyDown(unsigned int key, signed char)
{
    pendingState = KeyDownState(key);
    ApplyPending();
    return UsedKey(key);
}

bool CToolMachine::DoKeyUp(unsigned int key)
{
    pendingState = KeyUpState(key, state);
    ApplyPending();
    return UsedKey(key);
}

// Unlike ApplyPending this asks neither about the button nor about machineActive.
void CToolMachine::GoToNextState()
{
    if (pendingState != state)
        ChangeState(pendingState);
}

void CToolMachine::PopTool()
{
    // Cleared first, so a change still waiting for the button cannot bring the temporary tool back
    // later.
    pendingState = kNone;
    if (state != kNone)
        ChangeState(kNone);
}

void CToolMachine::RepairState(bool force)
{
    if (!machineActive || changing)
        return;
    auto apply = [this](int next) {
        pendingState = next;
        ApplyPending();
    };
    switch (state) {
    case kCommand:
        if (!IsKeyDown(kKeyCommand) || force)
            apply(KeyUpState(kKeyCommand, state));
        // Reads the state left by the release above: with Command up and Space held, the machine
        // goes from kCommand to kNone and then to kSpace.
        if (IsKeyDown(kKeySpace))
            DoKeyDown(kKeySpace);
        break;
    case kSpace:
        if (!IsKeyDown(kKeySpace))
            apply(KeyUpState(kKeySpace, state));
        if (IsKeyDown(kKeyCommand))
            DoKeyDown(kKeyCommand);
        break;
    case kCommandSpace:
        if (!IsKeyDown(kKeySpace)) {
            apply(KeyUpState(kKeySpace, state));
            // Continues from pendingState, because with a button down the first release has not
            // been entered and state is still kCommandSpace.
            if (!IsKeyDown(kKeyCommand))
                apply(KeyUpState(kKeyCommand, pendingState));
        }
        break;
    case kOption:
        if (!IsKeyDown(kKeyOption))
            apply(kNone);
        break;
    default:
        break;
    }
    // A key event that came while a button was down takes effect now.
    ApplyPending();
}

void CToolMachine::SetTool(TOOL* tool, signed char a, signed char b, int toolIndex)
{
    if (state == kNone) {
        CKestoToolManager::GetInstance()->SetTool(tool, a, b, toolIndex);
        return;
    }
    savedTool = tool;
    savedIndex = toolIndex;
}

void CToolMachine::ChangeState(int newState)
{
    if (changing)
        return;
    // The destructor lowers the flag on every way out, so a failed switch cannot leave the machine
    // locked.
    struct Changing {
        bool& flag;
        explicit Changing(bool& f) : flag(f) { flag = true; }
        ~Changing() { flag = false; }
    } scope(changing);
    CKestoToolManager* m = CKestoToolManager::GetInstance();
    const int old = state;
    // Saved only on leaving kNone. Going from kCommand to kCommandSpace the active tool is already
    // a temporary one, and saving it would lose the user's choice.
    if (old == kNone && newState != kNone) {
        savedTool = m->GetActiveTool();
        savedIndex = m->GetActiveIndex();
    }
    switch (newState) {
    case kNone:
        if (old == kCommand)
            m->Gesture()->UseDefaultDupeKey();
        // The polygon selection is finished before SetTool below brings the lasso back.
        if (old == kOption)
            if (CSketchView* view = GetActiveSketchView())
                m->PolygonLasso()->FinishSelection(view, false, false, false);
        if (savedTool) {
            TOOL* tool = savedTool;
            m->SetTool(tool, true, true, savedIndex);
            tool->ForceUpdateCursor();
            savedTool = nullptr;
            savedIndex = 0;
        }
        // Back on the fill transform tool, the fill it edits follows what
        // the temporary tool left selected.
        if (m->GetActiveTool() && m->GetActiveTool() == static_cast<TOOL*>(m->FillTransform()))
            if (CSketchView* view = GetActiveSketchView())
                view->ResetEditFillFromSelection(nullptr);
        break;
    case kCommand:
        if (m->GetActiveTool() != m->Gesture())
            m->SetTempTool(m->Gesture(), true, true, 0);
        break;
    case kSpace:
        m->SetTempTool(m->Hand(), true, true, 16);
        break;
    case kCommandSpace:
        if (m->GetActiveTool() != m->Magnifier())
            m->SetTempTool(m->Magnifier(), true, true, 17);
        break;
    case kOption:
        if (m->GetActiveTool() != m->PolygonLasso())
            m->SetTempTool(m->PolygonLasso(), true, true, 29);
        break;
    default:
        break;
    }
    // Written last, so code called during the switch still reads the old state.
    state = newState;
}
