// Stand-in for an object's graphic effect record (filters, blend mode and
// bitmap caching): only the cache-as-bitmap setting so far. The graphic
// effects subsystem replaces this header's content; callers keep including
// it.
#pragma once

class GraphicEffectInstance
{
public:
    bool GetCacheAsBitmap() const { return m_cacheAsBitmap; }
    void SetCacheAsBitmap(bool cache) { m_cacheAsBitmap = cache; }

private:
    bool m_cacheAsBitmap = false;
};
