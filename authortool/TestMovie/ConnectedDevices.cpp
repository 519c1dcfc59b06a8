/*
 * Keeps, for iOS and for Android, the names of the connected devices and the one selected. A new
 * list replaces the old one, repairs the selection and then has the menu rebuilt through a
 * callback, if one is set. Other types have no target: queries answer empty and changes to them
 * are dropped.
 */
#include "TestMovie/ConnectedDevices.h"

#include <algorithm>

namespace testmovie {

ConnectedDevices& ConnectedDevices::Instance()
{
    static ConnectedDevices devices;
    return devices;
}

ConnectedDevices::Target* ConnectedDevices::TargetOf(const CString& type)
{
    if (type == CString(u"ios"))
        return &m_ios;
    if (type == CString(u"android"))
        return &m_android;
    return nullptr;
}

const ConnectedDevices::Target* ConnectedDevices::TargetOf(const CString& type) const
{
    // The lookup changes nothing, so both overloads can share it; the result is const again.
    return const_cast<ConnectedDevices*>(this)->TargetOf(type);
}

void ConnectedDevices::SetDeviceList(const CString& names, const CString& type)
{
    if (Target* target = TargetOf(type)) {
        target->names.clear();
        const std::u16string& text = names.Str();
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(u':', start);
            if (end == std::u16string::npos)
                end = text.size();
            // Skips empty parts: "A::B" gives "A" and "B", and an empty text gives no names.
            if (end > start)
                target->names.emplace_back(std::u16string_view(text).substr(start, end - start));
            start = end + 1;
        }
        // A selection that is still listed survives; otherwise the first device takes over, or
        // none.
        if (std::find(target->names.begin(), target->names.end(), target->selected) == target->names.end())
            target->selected = target->names.empty() ? CString() : target->names.front();
    }
    if (m_rebuildMenu)
        m_rebuildMenu();
}

CString ConnectedDevices::GetSelectedDeviceName(const CString& type) const
{
    const Target* target = TargetOf(type);
    return target ? target->selected : CString();
}

std::vector<CString> ConnectedDevices::GetDevices(const CString& type) const
{
    const Target* target = TargetOf(type);
    return target ? target->names : std::vector<CString>();
}

void ConnectedDevices::SelectDevice(const CString& type, const CString& name)
{
    // The name is not checked against the list; the next SetDeviceList replaces it if it is
    // missing there.
    if (Target* target = TargetOf(type))
        target->selected = name;
}

void ConnectedDevices::Clear()
{
    m_ios = Target();
    m_android = Target();
}

}  // namespace testmovie
