// Test support of the dialogs that measure a video: the measuring wait
// ticked through in a scripted modal run.
#pragma once

#include <chrono>

#include <gtest/gtest.h>

#include "TarvelDialogs/FLVLoadDimDialog.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "ui/swfviewer/DimAndCuePointPlayerWnd.h"

namespace dialogtest {

// The reader of the measuring wait that runs has finished (the first tick
// then hears all it found), waited for with a generous bound.
inline bool ReaderFinished()
{
    using tarvel::dialogs::FLVLoadDimDialog;
    return !FLVLoadDimDialog::pObject || !FLVLoadDimDialog::pObject->GetPlayerWnd() ||
           FLVLoadDimDialog::pObject->GetPlayerWnd()->WaitForReader(std::chrono::seconds(60));
}

// When `window` is the measuring wait: lets its reader finish, ticks it
// until it closes (at most `ticks` ticks) and answers the number of ticks;
// -1 for another window.
inline int TickMeasuring(nubraui::controls::UI_Dialog& window, int ticks = 20)
{
    if (!nubraui::controls::FindViewByID(window, "UI_FlvLoadDim_Progress"))
        return -1;
    int count = 0;
    using tarvel::dialogs::FLVLoadDimDialog;
    EXPECT_TRUE(ReaderFinished());
    while (count < ticks && !window.IsClosed() && FLVLoadDimDialog::pObject &&
           FLVLoadDimDialog::pObject->GetTimerHost() && FLVLoadDimDialog::pObject->GetTimerID() != 0) {
        FLVLoadDimDialog::pObject->GetTimerHost()->UI_FireTimer(FLVLoadDimDialog::pObject->GetTimerID());
        ++count;
    }
    return count;
}

} // namespace dialogtest
