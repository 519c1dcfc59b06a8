// The stand-in of every panel whose own class does not exist yet: an empty
// palette with the factory's title, sizes and style, drawn in the palette
// background. Each panel's own class takes its id over from it.
#pragma once

#include "revozodod/PropList.h"
#include "ui/pellow/PellowPanel.h"

namespace pellowhost {

class EmptyPanel : public PellowPanel {
public:
    static PanelRef Make(ITabType tabType, std::u16string title);

    EmptyPanel(ITabType tabType, std::u16string title);

    ITabType GetID() const override { return m_id; }
    // Panels of a range are built with its first id and told their own.
    void SetRealID(ITabType id) { m_id = id; }

    void DoLoadStateData(const revozodod::proplist::PropList& list) override { m_state = list; }
    void DoSaveStateData(revozodod::proplist::PropList& list) override { list = m_state; }

private:
    ITabType m_id;
    // What the panel was given to keep, so that a layout keeps it too.
    revozodod::proplist::PropList m_state;
};

} // namespace pellowhost
