// Springs tools while keys are held on a stage view: Command gives the
// selection arrow, Space the hand, Command and Space the zoom tool, Option
// (with the lasso chosen) the polygon lasso; on release the chosen tool
// comes back. Key changes made while a mouse button is down wait until the
// button is up and the next key event or cursor update (RepairState).
#pragma once

#include "SketchView/ViewTools.h"

class CSketchView;
class TOOL;

class CToolMachine final : public ViewToolKeys
{
public:
    enum State : int { kNone = 0, kCommand = 1, kSpace = 2, kCommandSpace = 3, kOption = 5 };

    // True for the keys the machine uses (Space, Command, Option).
    bool DoKeyDown(unsigned int key, signed char = 0) override;
    bool DoKeyUp(unsigned int key) override;
    // Replays the presses and releases that the held keys show were missed;
    // `force` ends the arrow state whatever Command does.
    void RepairState(bool force) override;
    // Enters the pending state even while a button is down.
    void GoToNextState() override;
    // Returns to the saved tool at once.
    void PopTool() override;
    void Activate(signed char active) override { machineActive = active != 0; }
    // In state 0 chooses the tool through the tool manager; otherwise only
    // changes the tool to return to.
    void SetTool(TOOL* tool, signed char a, signed char b, int toolIndex);
    void SetTextEditing(bool editing) override { textEditing = editing; }

    int GetState() const { return state; }
    int GetPendingState() const { return pendingState; }
    TOOL* GetSavedTool() const { return savedTool; }
    int GetSavedIndex() const { return savedIndex; }

private:
    int KeyDownState(unsigned int key) const;
    int KeyUpState(unsigned int key, int from) const;
    void ApplyPending();
    void ChangeState(int newState);

    int state = 0;
    int pendingState = 0;
    TOOL* savedTool = nullptr;
    int savedIndex = -1;
    bool textEditing = false;
    bool machineActive = true;
    // A change of state updates cursors, which repair the state: the repair
    // waits until the change is done.
    bool changing = false;
};

// The machine of a view (the tools make every view's).
CToolMachine& ToolMachineOf(CSketchView* view);
