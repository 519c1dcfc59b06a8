// The application's mouse cursor by number, and the busy cursor. A cursor
// identifier maps to an image of the application's resources with its hot
// spot; it is registered with the resource manager once and shown from
// then on. Long operations run as named busy tasks: the first shows the
// busy cursor, the last to end the arrow. Suppression of the busy cursor
// is counted, so nested suppressions end at the last RestoreBusy.
#pragma once

#include <cstdint>
#include <string>

#include "mivrel/String.h"

namespace ks {

extern const CString BUSY_STRING;

namespace Cursor {

void SetCursor(unsigned id);
// The image for a name and hot spot: the name itself, name_x_y, or the
// first name_i_j (i, j from 0 to 31; the hot spot becomes (i, j)).
std::u16string GetCursorNameAndHotspot(const std::u16string& name, short& x, short& y);
// 1 through the node manager's resource manager, others through the
// application's (0 arrow, 2 busy).
void SetStandardCursor(int standard);
// 1 for resource 1001, 0 for anything else.
int LoadStandardCursor(const unsigned short* resource);
void SetCursorForMouseCapture(unsigned id);
void ReleaseCursorForMouseCapture();

void BeginBusy(const CString& task);
void EndBusy(const CString& task);
void BeginBusy();
void EndBusy();
void SuppressBusy();
void RestoreBusy();

// State, for the scope classes and tests.
bool IsBusyCursorSet();
int GetActiveTaskCount();
int GetSuppressDepth();
bool IsCursorMadeFromPng(unsigned id);
// Back to the state at start (tests).
void ResetForTesting();

extern bool m_suppressBusyArrowCursor;

} // namespace Cursor

class BusyCursorForcer
{
public:
    explicit BusyCursorForcer(const CString& task) : m_task(task) { Cursor::BeginBusy(m_task); }
    ~BusyCursorForcer() { Cursor::EndBusy(m_task); }
    BusyCursorForcer(const BusyCursorForcer&) = delete;
    BusyCursorForcer& operator=(const BusyCursorForcer&) = delete;

private:
    CString m_task;
};

class BusyCursorSuppressor
{
public:
    BusyCursorSuppressor();
    ~BusyCursorSuppressor();
    BusyCursorSuppressor(const BusyCursorSuppressor&) = delete;
    BusyCursorSuppressor& operator=(const BusyCursorSuppressor&) = delete;

private:
    bool m_savedArrowFlag;
};

} // namespace ks
