// The busy indicator: long geometry operations call Spin() now and then so
// that the application can show that it is working.
#pragma once

using SpinProc = void (*)(void* context);

// Steps the busy indicator: counts the call and calls the installed procedure.
void Spin();
// Installs the procedure Spin calls (null for none).
void SetSpinProc(SpinProc proc, void* context);
// Number of Spin calls so far.
unsigned long SpinCount();
