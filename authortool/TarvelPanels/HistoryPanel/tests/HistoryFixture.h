// The History panel's tests' fixture: the scene of HistoryScene.h for each
// test, with what the tests ask of it.
#pragma once

#include <gtest/gtest.h>

#include "TarvelPanels/HistoryPanel/tests/HistoryScene.h"

namespace historytest {

// Selects rows through the list and reads results back from the document, the panel's buttons and
// the controller. A test calls Build before the helpers that use list, panel or controller;
// DoneTypes needs only the document.
class HistoryFixture : public ::testing::Test, public HistoryScene {
protected:
    HistoryPanel& Build()
    {
        HistoryPanel& made = HistoryScene::Build();
        // A failed build is recorded, but the test runs on.
        EXPECT_TRUE(built);
        return made;
    }
    std::vector<int> DoneTypes() const
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        // Read from the document, so stale panel rows can't affect the answer.
        s.d.doc.GetUndoDescriptors(undo, redo, out);
        std::vector<int> types;
        for (const TransactionDescriptor& step : undo)
            types.push_back(step.GetEditType());
        return types;
    }
    void Select(std::initializer_list<unsigned> rows)
    {
        list->DeselectAllRows(true);
        for (unsigned row : rows)
            list->SelectRow(list->RowAt(row), true, false);
    }
    bool ButtonsEnabled() const
    {
        return panel->GetReplayButton()->IsEnabled() && panel->GetCopyButton()->IsEnabled() &&
               panel->GetSaveButton()->IsEnabled();
    }
    // Not the negation of ButtonsEnabled: with one button enabled and two disabled, both return
    // false.
    bool ButtonsDisabled() const
    {
        return !panel->GetReplayButton()->IsEnabled() && !panel->GetCopyButton()->IsEnabled() &&
               !panel->GetSaveButton()->IsEnabled();
    }
    bool MenuItemEnabled(unsigned id)
    {
        bool enabled = false, checked = false;
        controller->GetMenuItemState(id, enabled, checked);
        return enabled;
    }
};

} // namespace historytest
