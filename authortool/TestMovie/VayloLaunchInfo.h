// What a debug run in a launcher hands the debugger: the launcher's path,
// its settings text and the launch mode ("localLaunch": only the first two
// count), with the third and the eight further texts that a run started by
// the script API fills in (all empty here).
#pragma once

#include <array>

#include "mivrel/String.h"

struct VayloLaunchInfo {
    CString m_launcherPath;
    CString m_launchSettings;
    CString m_third;
    CString m_launchMode;
    std::array<CString, 8> m_further;
};
