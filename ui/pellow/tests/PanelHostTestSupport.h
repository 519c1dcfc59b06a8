// A started panel host for tests: the framework with an application
// container over a 1400 by 900 screen, the workspace and the panel manager,
// and panels whose closing behaviour a test chooses.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/standin/EmptyPanel.h"

namespace pellowhost::testing {

// An empty panel that may go for good when closed, refuse to close as a
// tab, or keep its size.
class TestPanel : public EmptyPanel {
public:
    TestPanel(ITabType id, std::u16string title) : EmptyPanel(id, std::move(title)) {}
    bool ObliterateWhenClosed() override { return obliterate; }
    bool IsStretchy() override { return stretchy; }
    bool CloseAsTab() override
    {
        ++closeRequests;
        return refuseClose ? false : EmptyPanel::CloseAsTab();
    }
    void NotifyClosed() override { ++closedNotices; }

    bool obliterate = false;
    bool refuseClose = false;
    bool stretchy = true;
    int closeRequests = 0;
    int closedNotices = 0;
};

// The settings panel's place: a panel in the container's host view.
class HostViewTestPanel : public PellowPanel {
public:
    HostViewTestPanel(ITabType id, PELLOWWidgetRef hostView) : PellowPanel(id, u"", hostView, false, false), m_id(id) {}
    ITabType GetID() const override { return m_id; }

private:
    ITabType m_id;
};

// Builds TestPanels for the ids a test configures, else as the factory does.
class TestFactory : public PanelFactory {
public:
    PanelRef ConstructPanel(ITabType id) override
    {
        ++constructed[id];
        auto it = make.find(id);
        if (it == make.end())
            return PanelFactory::ConstructPanel(id);
        auto panel = std::make_shared<TestPanel>(id, GetPanelName(id));
        it->second(*panel);
        return panel;
    }
    std::map<ITabType, std::function<void(TestPanel&)>> make;
    std::map<ITabType, int> constructed;
};

class PanelHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;


    std::unique_ptr<PellowWorkspace> workspace;
    PanelManager* manager = nullptr;
    TestFactory* factory = nullptr;
};

} // namespace pellowhost::testing
