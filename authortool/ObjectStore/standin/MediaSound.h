// Stand-in for a sound item of the library, holding what keyframes use of
// it: its media id (the number binary records store), its library path (the
// name folder documents store), whether its samples are loaded, and a
// reference count. The media model replaces this header's content; callers
// keep including it.
#pragma once

#include <cstdint>

#include "mivrel/String.h"

class CMediaSound
{
public:
    explicit CMediaSound(uint16_t id = 0, CString path = CString()) : m_id(id), m_path(std::move(path)) {}
    virtual ~CMediaSound() = default;

    uint16_t GetMediaID() const { return m_id; }
    void SetMediaID(uint16_t id) { m_id = id; }
    bool GetLibraryPath(CString& out) const
    {
        out = m_path;
        return true;
    }
    bool Loaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }

    void AddRef() { ++m_refs; }
    void Release() { --m_refs; }
    int GetRefCount() const { return m_refs; }
    // Tells the library that the item's use changed (its usage column).
    void BroadcastUsageChange() { ++m_usageBroadcasts; }
    int UsageBroadcasts() const { return m_usageBroadcasts; }

private:
    uint16_t m_id;
    CString m_path;
    bool m_loaded = true;
    int m_refs = 0;
    int m_usageBroadcasts = 0;
};
