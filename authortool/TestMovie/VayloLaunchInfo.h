// What a run in a launcher hands the debugger: the launcher's path, its
// settings text (a script's run: the runtime's path), the launch folder and
// the launch mode ("localLaunch" for the mobile debug run, whose first two
// only count), then the further values of a run a script starts: texts 5 to
// 7 in m_further[0..2], the launch number, texts 9 to 12 in m_further[3..6]
// (m_further[7] stays empty). The debugger gives them their meaning.
#pragma once

#include <array>

#include "mivrel/String.h"

struct VayloLaunchInfo {
    CString m_launcherPath;
    CString m_launchSettings;
    CString m_third;
    CString m_launchMode;
    std::array<CString, 8> m_further;
    int m_launchNumber = -1;
};
