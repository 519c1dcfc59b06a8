/*
 * Builds an empty panel whose own id equals its tab type until SetRealID changes it.
 */
#include "ui/pellow/standin/EmptyPanel.h"

namespace pellowhost {

PanelRef EmptyPanel::Make(ITabType tabType, std::u16string title)
{
    return std::make_shared<EmptyPanel>(tabType, std::move(title));
}

EmptyPanel::EmptyPanel(ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true), m_id(tabType)
{
}

} // namespace pellowhost
