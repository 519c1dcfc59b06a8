// "ZNXDialogModule" 6.0: the application's progress dialog for a long
// import, and what a plug-in needs to build dialogs of its own. The dialog
// closes when the import returns, stopped or not; once it is gone, every
// operation that drives it does nothing and answers 0.
#pragma once

#include "ZNXTypes.h"

struct OpaqueWindowPtr;

class ZNXDialogModule {
public:
    // A new dialog (a second start replaces the first), with a Cancel button.
    virtual int StartProgressDialog(unsigned short rangeStart, unsigned short rangeEnd, unsigned short step) = 0;
    virtual int SetProgressDialogPosition(unsigned short position) = 0;
    // Advances by the step given at the start.
    virtual int StepProgressDialog() = 0;
    virtual int StopProgressDialog() = 0;
    // Once Cancel was pressed, true until the next start.
    virtual int IsProgressDialogCancelButtonPressed(bool& pressed) = 0;
    // Does nothing.
    virtual int LaunchKestoHelp(unsigned long topic) = 0;
    // Writes nothing: 0 with a stage view, 4 without. Use
    // GetMainTopLevelWindow and GetAppDrawSupplier.
    virtual int GetParentWindowHandle(OpaqueWindowPtr*& window) = 0;
    // Does nothing.
    virtual int MinimizeUpdates(bool minimize) = 0;
    // The end of the range moves on by `steps`.
    virtual int AddSteps(unsigned short steps) = 0;
    virtual const void* GetAppDrawSupplier() = 0;
    virtual void* GetMainTopLevelWindow() = 0;
    virtual ~ZNXDialogModule() = default;
};
