// Panel placeholders: a restored layout makes the framework palettes of all
// its panels at once, while a panel itself is built only when it is first
// needed (shown, or its tab chosen). A placeholder keeps what the panel will
// need: its palette, whether it is visible, its sizes and its saved state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pellow/Pellow.h"
#include "ui/pellow/ContainerState.h"
#include "ui/pellow/PanelFactory.h"

namespace pellowhost {

class PellowPanelPlaceholder {
public:
    // Appends the placeholder to the list of all placeholders, which owns it.
    static PellowPanelPlaceholder* Create(ITabType id, PELLOWWidgetRef palette, bool visible, FloatRect size,
                                          FloatRect unconstrained);
    ~PellowPanelPlaceholder();
    PellowPanelPlaceholder(const PellowPanelPlaceholder&) = delete;
    PellowPanelPlaceholder& operator=(const PellowPanelPlaceholder&) = delete;

    // The first placeholder with that palette or id, or null.
    static PellowPanelPlaceholder* GetPanelPlaceholder(PELLOWWidgetRef palette);
    static PellowPanelPlaceholder* GetPanelPlaceholder(ITabType id);
    // Destroys every placeholder with the palette it still stands in.
    static void DestroyAllPlaceholders();
    static std::size_t GetPlaceholderCount();

    // The panel of the placeholder: the registered one of its id, else one
    // the factory builds in the placeholder's palette (which the placeholder
    // then forgets), loaded with the saved state. Null for a null
    // placeholder or an id the factory cannot build.
    static PanelRef CreatePanelFromPlaceholder(PellowPanelPlaceholder* placeholder, PELLOWWidgetRef palette);

    ITabType GetPanelID() const { return m_id; }
    PELLOWWidgetRef GetPalette() const { return m_palette; }
    bool IsVisible() const { return m_visible; }
    const FloatRect& GetSize() const { return m_size; }
    const FloatRect& GetUnconstrainedSize() const { return m_unconstrained; }
    PanelSpecificStateInfo* GetSavedState() const { return m_state.get(); }
    void SetSavedState(std::unique_ptr<PanelSpecificStateInfo> state) { m_state = std::move(state); }

private:
    PellowPanelPlaceholder(ITabType id, PELLOWWidgetRef palette, bool visible, FloatRect size, FloatRect unconstrained);
    void ForgetPalette();
    static std::int32_t HostEventHandler(PELLOWFourCC code, void* context, void* userData,
                                         PELLOWDictionaryRef dictionary);

    ITabType m_id;
    PELLOWWidgetRef m_palette;
    bool m_visible;
    FloatRect m_size;
    FloatRect m_unconstrained;
    std::unique_ptr<PanelSpecificStateInfo> m_state;
};

} // namespace pellowhost
