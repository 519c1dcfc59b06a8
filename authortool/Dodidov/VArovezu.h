// The distance-field text renderer's process-wide state.
#pragma once

class VArovezu {
public:
    // Forgets every cached glyph rendering and distance field; called when
    // the installed fonts change. The renderer keeps no caches yet.
    static void ClearCaches();
};
