// The mobile devices connected for testing, as the device extensions last
// reported them: a list of names and the selected one for each of the two
// mobile targets "ios" and "android". A change rebuilds the menu of
// connected devices through the hook the application installs.
#pragma once

#include <functional>
#include <vector>

#include "mivrel/String.h"

namespace testmovie {

class ConnectedDevices {
public:
    static ConnectedDevices& Instance();

    // For "ios" or "android" (exact): the names (separated by ":", empty
    // parts dropped) replace that target's list; the selected device stays
    // when it is still listed, else the first listed becomes selected. Any
    // other type changes no list. The menu is rebuilt either way.
    void SetDeviceList(const CString& names, const CString& type);
    // The selected device of "ios" or "android"; "" for any other type.
    CString GetSelectedDeviceName(const CString& type) const;
    std::vector<CString> GetDevices(const CString& type) const;
    void SelectDevice(const CString& type, const CString& name);

    void SetMenuRebuild(std::function<void()> rebuild) { m_rebuildMenu = std::move(rebuild); }
    void Clear();

private:
    struct Target {
        std::vector<CString> names;
        CString selected;
    };
    Target* TargetOf(const CString& type);
    const Target* TargetOf(const CString& type) const;

    Target m_ios;
    Target m_android;
    std::function<void()> m_rebuildMenu;
};

}  // namespace testmovie
