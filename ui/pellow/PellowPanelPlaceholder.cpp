#include "ui/pellow/PellowPanelPlaceholder.h"

#include <algorithm>

#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"

namespace pellowhost {

namespace {

std::vector<std::unique_ptr<PellowPanelPlaceholder>>& List()
{
    static std::vector<std::unique_ptr<PellowPanelPlaceholder>> list;
    return list;
}

constexpr PELLOWFourCC kPlaceholderCodes[] = {PellowFourCC("wevc"), PellowFourCC("dlet")};

} // namespace

PellowPanelPlaceholder* PellowPanelPlaceholder::Create(ITabType id, PELLOWWidgetRef palette, bool visible,
                                                       FloatRect size, FloatRect unconstrained)
{
    // The constructor is private, so make_unique cannot reach it. The list holds pointers, so the
    // address returned below stays valid when the vector grows.
    List().push_back(std::unique_ptr<PellowPanelPlaceholder>(
        new PellowPanelPlaceholder(id, palette, visible, size, unconstrained)));
    return List().back().get();
}

PellowPanelPlaceholder::PellowPanelPlaceholder(ITabType id, PELLOWWidgetRef palette, bool visible, FloatRect size,
                                               FloatRect unconstrained)
    : m_id(id), m_palette(palette), m_visible(visible), m_size(size), m_unconstrained(unconstrained)
{
    // The user choosing the placeholder's tab builds its panel.
    PELLOWHostEventTargetRef target = nullptr;
    // ForgetPalette must name the same function and user data to take this handler off again. A
    // null palette gets no handler.
    if (palette && PELLOWWidgetGetHostEventTarget(palette, &target) == kPellowOK)
        PELLOWHostEventInstallHandler(target, this, &HostEventHandler,
                                      static_cast<std::int32_t>(std::size(kPlaceholderCodes)), kPlaceholderCodes);
}

PellowPanelPlaceholder::~PellowPanelPlaceholder()
{
    // A palette still standing in for its panel belongs to the arrangement
    // that goes with the placeholder; left behind it would stay an empty
    // tab in a group nobody uses.
    PELLOWWidgetRef palette = m_palette;
    // This clears m_palette, hence the copy above. With the handler gone first, destroying the
    // palette cannot call back into an object that is being destructed.
    ForgetPalette();
    if (palette && PELLOWIsInitialized() && PELLOWIsPalette(palette))
        PELLOWWidgetDestroy(palette);
}

void PellowPanelPlaceholder::ForgetPalette()
{
    PELLOWHostEventTargetRef target = nullptr;
    // Once the framework has shut down, only the pointer is cleared.
    if (m_palette && PELLOWIsInitialized() && PELLOWWidgetGetHostEventTarget(m_palette, &target) == kPellowOK)
        PELLOWHostEventRemoveHandler(target, this, &HostEventHandler);
    m_palette = nullptr;
}

std::int32_t PellowPanelPlaceholder::HostEventHandler(PELLOWFourCC code, void*, void* userData,
                                                      PELLOWDictionaryRef dictionary)
{
    auto* self = static_cast<PellowPanelPlaceholder*>(userData);
    if (!self)
        return kPellowNotHandled;
    // The palette is going away by itself, so the pointer is dropped and the destructor will not
    // destroy it a second time.
    if (code == PellowFourCC("dlet")) {
        self->m_palette = nullptr;
        return kPellowNotHandled;
    }
    bool visible = false;
    if (dictionary)
        PELLOWDictionaryGetBool(dictionary, PellowFourCC("visb"), &visible);
    PanelManager* manager = PanelManager::PeekInstance();
    // Conversion clears m_palette, so a second visible event for the same placeholder builds
    // nothing.
    if (visible && manager && self->m_palette) {
        // An exception ends here as the result 1 instead of unwinding through the framework that
        // made the call.
        try {
            manager->RegisterPanel(CreatePanelFromPlaceholder(self, nullptr));
        } catch (...) {
            return 1;
        }
    }
    return kPellowNotHandled;
}

PellowPanelPlaceholder* PellowPanelPlaceholder::GetPanelPlaceholder(PELLOWWidgetRef palette)
{
    // Converted placeholders hold a null palette, so a null argument would match the first of
    // them.
    if (!palette)
        return nullptr;
    for (const auto& placeholder : List())
        if (placeholder->m_palette == palette)
            return placeholder.get();
    return nullptr;
}

PellowPanelPlaceholder* PellowPanelPlaceholder::GetPanelPlaceholder(ITabType id)
{
    // Unlike the lookup by palette, this one also finds placeholders whose panel has already been
    // built.
    for (const auto& placeholder : List())
        if (placeholder->m_id == id)
            return placeholder.get();
    return nullptr;
}

void PellowPanelPlaceholder::DestroyAllPlaceholders()
{
    std::vector<std::unique_ptr<PellowPanelPlaceholder>> list;
    // The shared list is empty before the first destructor runs, so a lookup made while palettes
    // are destroyed meets no half-destroyed entry.
    list.swap(List());
}

std::size_t PellowPanelPlaceholder::GetPlaceholderCount()
{
    return List().size();
}

PanelRef PellowPanelPlaceholder::CreatePanelFromPlaceholder(PellowPanelPlaceholder* placeholder, PELLOWWidgetRef palette)
{
    if (!placeholder)
        return nullptr;
    if (!palette)
        palette = placeholder->m_palette;
    // The palette has to be given up before the panel adopts it; otherwise the placeholder would
    // go on handling its events and its destructor would destroy the panel's host widget.
    placeholder->ForgetPalette();
    PanelManager& manager = PanelManager::Instance();
    if (PanelRef panel = manager.GetPanel(placeholder->m_id))
        return panel;
    PanelRef panel = manager.GetFactory().ConstructPanel(placeholder->m_id);
    if (!panel)
        return nullptr;
    PELLOWWidgetRef parent = nullptr;
    if (palette)
        PELLOWWidgetGetParent(palette, &parent);
    PELLOWSize size, unconstrained;
    if (palette) {
        PELLOWPaletteGetSize(palette, &size);
        PELLOWPaletteGetUnconstrainedPreferredSize(palette, &unconstrained);
    }
    // The panel takes the palette over as its host widget.
    panel->AdoptHostWidget(palette);
    panel->CreateYourself(parent, size, unconstrained, true);
    panel->FinishCreate();
    // Saved state is loaded into a newly built panel after FinishCreate; a panel found by id above
    // is returned as it is.
    if (placeholder->m_state)
        panel->DoLoadStateData(placeholder->m_state->GetPropList());
    return panel;
}

} // namespace pellowhost
