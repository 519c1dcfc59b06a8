// Stand-in for an object's graphic effect record (filters, blend mode,
// bitmap caching, visibility, opaque background and export as a bitmap):
// the settings without the filter list. The graphic effects subsystem
// replaces this header's content; callers keep including it.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

class GraphicEffectInstance
{
public:
    // Which settings the record carries.
    enum Present : uint8_t {
        kHasFilters = 0x01,
        kHasCaching = 0x02,
        kHasBlendMode = 0x04,
        kHasVisibility = 0x08,
        kHasBackground = 0x10,
    };

    uint8_t GetPresent() const { return m_present; }
    void SetPresent(uint8_t bits) { m_present = bits; }

    bool GetCacheAsBitmap() const { return m_cacheAsBitmap; }
    void SetCacheAsBitmap(bool cache) { m_cacheAsBitmap = cache; }
    // 1 is normal.
    int GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(int mode) { m_blendMode = mode; }
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // False: the cached bitmap has an opaque background.
    bool Get32Bit() const { return m_32bit; }
    void Set32Bit(bool on) { m_32bit = on; }
    bool GetBackgroundOn() const { return m_backgroundOn; }
    SRGB GetBackgroundColor() const { return m_background; }
    void SetBackground(bool on, SRGB color)
    {
        m_backgroundOn = on;
        m_background = color;
    }
    // The object is exported as a bitmap only when both flags are set.
    bool ExportsAsBitmap() const { return m_exportAsBitmap[0] && m_exportAsBitmap[1]; }
    void SetExportAsBitmapFlags(bool first, bool second)
    {
        m_exportAsBitmap[0] = first;
        m_exportAsBitmap[1] = second;
    }

private:
    uint8_t m_present = 0;
    bool m_cacheAsBitmap = false;
    int m_blendMode = 1;
    bool m_visible = true;
    bool m_32bit = true;
    bool m_backgroundOn = false;
    SRGB m_background{};
    bool m_exportAsBitmap[2] = {false, false};
};
