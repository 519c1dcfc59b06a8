/*
 * Converts between dock anchors and dock bar ids and searches an in-memory panel layout. A
 * ContainerState owns container records, each of which owns the state records of its panels. The
 * Get and Find methods lend a raw pointer that lasts as long as the record stays owned, while the
 * Take methods hand over ownership and shorten the list.
 */
#include "ui/pellow/ContainerState.h"

#include <algorithm>

namespace pellowhost {

std::int32_t DockBarIdForAnchor(std::int32_t anchor)
{
    switch (anchor) {
    case 0: return kDockBarLeft;
    case 1: return kDockBarTop;
    case 2: return kDockBarRight;
    case 3: return kDockBarBottom;
    // Floating does not survive the round trip as an id: anchor 4 gives 0 here, not
    // kDockBarFloating, though AnchorForDockBarId turns both back into 4.
    default: return 0;
    }
}

std::int32_t AnchorForDockBarId(std::int32_t dockBarId)
{
    switch (dockBarId) {
    case kDockBarLeft: return 0;
    case kDockBarTop: return 1;
    case kDockBarRight: return 2;
    case kDockBarBottom: return 3;
    default: return 4;
    }
}

PanelSpecificStateInfo::PanelSpecificStateInfo(std::int32_t panelID)
    : m_propList(std::make_unique<revozodod::proplist::PropList>()), m_panelID(panelID)
{
}

PanelSpecificStateInfo::PanelSpecificStateInfo(const PanelSpecificStateInfo& other)
    : m_propList(std::make_unique<revozodod::proplist::PropList>(*other.m_propList)), m_panelID(other.m_panelID)
{
}

PanelSpecificStateInfo::~PanelSpecificStateInfo() = default;

ContainerStateInfo::~ContainerStateInfo() = default;

bool ContainerStateInfo::IsPanelIDVisible(std::int32_t id) const
{
    return std::find(visibleIds.begin(), visibleIds.end(), id) != visibleIds.end();
}

bool ContainerStateInfo::HasPanelID(std::int32_t id) const
{
    return std::find(panelIds.begin(), panelIds.end(), id) != panelIds.end();
}

PanelSpecificStateInfo* ContainerStateInfo::FindStateRecord(std::int32_t id) const
{
    for (const auto& record : stateRecords)
        if (record && record->GetPanelID() == id)
            return record.get();
    return nullptr;
}

std::unique_ptr<PanelSpecificStateInfo> ContainerStateInfo::TakeStateRecord(std::int32_t id)
{
    for (auto it = stateRecords.begin(); it != stateRecords.end(); ++it)
        if (*it && (*it)->GetPanelID() == id) {
            // The record is moved out before the erase, which would otherwise destroy it.
            // Returning at once also matters, as the erase invalidates the iterator.
            std::unique_ptr<PanelSpecificStateInfo> record = std::move(*it);
            stateRecords.erase(it);
            return record;
        }
    return nullptr;
}

ContainerState::~ContainerState() = default;

ContainerStateInfo* ContainerState::GetInfo(std::int32_t id) const
{
    for (const auto& record : records)
        if (record && record->HasPanelID(id))
            return record.get();
    return nullptr;
}

std::unique_ptr<ContainerStateInfo> ContainerState::TakeInfo(std::int32_t id)
{
    for (auto it = records.begin(); it != records.end(); ++it)
        if (*it && (*it)->HasPanelID(id)) {
            // Only the first match leaves the list; a second container holding the same id would
            // be found by the next call.
            std::unique_ptr<ContainerStateInfo> record = std::move(*it);
            records.erase(it);
            return record;
        }
    return nullptr;
}

} // namespace pellowhost
