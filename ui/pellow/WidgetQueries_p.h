// Small queries of framework widgets shared by the panel host's sources
// (internal to ui/pellow).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Utility/CStringZ.h"
#include "pellow/Pellow.h"

namespace pellowhost::detail {

// A null widget or a failed count gives an empty list, so calls can be chained without checks.
inline std::vector<PELLOWWidgetRef> Children(PELLOWWidgetRef widget)
{
    std::vector<PELLOWWidgetRef> children;
    std::uint16_t count = 0;
    if (!widget || PELLOWWidgetGetChildCount(widget, &count) != kPellowOK)
        return children;
    children.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        PELLOWWidgetRef child = nullptr;
        // A child that cannot be fetched is skipped, so the list may be shorter than the count and
        // positions may shift.
        if (PELLOWWidgetGetNthChild(widget, i, &child) == kPellowOK)
            children.push_back(child);
    }
    return children;
}

// Null or a failed query reads as not closed.
inline bool IsClosed(PELLOWWidgetRef widget)
{
    bool closed = false;
    return widget && PELLOWWidgetGetIsClosed(widget, &closed) == kPellowOK && closed;
}

// Null or a failed query reads as not visible.
inline bool IsVisible(PELLOWWidgetRef widget)
{
    bool visible = false;
    return widget && PELLOWWidgetGetEffectiveVisibility(widget, &visible) == kPellowOK && visible;
}

// The tab group holding the widget, or null.
inline PELLOWWidgetRef ParentGroup(PELLOWWidgetRef widget)
{
    PELLOWWidgetRef parent = nullptr;
    if (!widget || PELLOWWidgetGetParent(widget, &parent) != kPellowOK || !PELLOWIsTabGroup(parent))
        return nullptr;
    return parent;
}

inline std::u16string Localised(const char* key)
{
    // A null or empty key gives empty text without a lookup.
    if (!key || !*key)
        return {};
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

inline PELLOWSize ClampSize(PELLOWSize size, PELLOWSize minimum, PELLOWSize maximum)
{
    // std::clamp needs its lower bound not above its upper, so a maximum below the minimum is
    // raised to it: width 500 with minimum 200 and maximum 0 becomes 200.
    size.width = std::clamp(size.width, minimum.width, std::max(minimum.width, maximum.width));
    size.height = std::clamp(size.height, minimum.height, std::max(minimum.height, maximum.height));
    return size;
}

} // namespace pellowhost::detail
