/*
 * Pins the rules that saved layout records follow: lookup by panel id, default values, copying,
 * and the mapping between anchors and dock bar ids. The tests build their records by hand and need
 * no running host. Several expected values are what a reader of a layout sees when a field was
 * never set, so changing a default changes such layouts too.
 */
#include <gtest/gtest.h>

#include "ui/pellow/ContainerState.h"

namespace pellowhost {
namespace {

std::unique_ptr<ContainerStateInfo> Record(std::vector<std::int32_t> ids, std::int32_t index)
{
    auto record = std::make_unique<ContainerStateInfo>();
    record->panelIds = std::move(ids);
    record->containerIndex = index;
    return record;
}

TEST(ContainerStateTest, GetInfoFindsTheEarlierRecordAndTakingOneShortensByOne)
{
    ContainerState state;
    EXPECT_EQ(state.GetInfo(266), nullptr);
    // Null entries stand before and between the records: lookups must step over them, and taking a
    // record must erase its slot rather than leave another null.
    state.records.push_back(nullptr);
    state.records.push_back(Record({274, 266}, 1));
    state.records.push_back(nullptr);
    state.records.push_back(Record({266}, 2));
    // The order of the records decides, not the place inside one: 266 is second in the first
    // record and still wins over the record that holds it alone.
    EXPECT_EQ(state.GetInfo(266)->containerIndex, 1);
    EXPECT_EQ(state.GetInfo(999), nullptr);
    EXPECT_EQ(state.records.size(), 4u) << "looking does not change the list";

    std::unique_ptr<ContainerStateInfo> first = state.TakeInfo(266);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->containerIndex, 1);
    EXPECT_EQ(state.records.size(), 3u);
    // With the first record gone, the later one holding the same id is found; the two nulls are
    // what remains at the end.
    EXPECT_EQ(state.TakeInfo(266)->containerIndex, 2);
    EXPECT_EQ(state.TakeInfo(266), nullptr);
    EXPECT_EQ(state.records.size(), 2u);
}

TEST(ContainerStateTest, NewRecordsAndStatesHaveTheirDefaults)
{
    ContainerState state;
    EXPECT_EQ(state.appRect, (FloatRect{-1, -1, -1, -1}));
    EXPECT_TRUE(state.appMaximized);
    ContainerStateInfo record;
    EXPECT_TRUE(record.floating);
    EXPECT_EQ(record.dockBarId, 59423);
    EXPECT_TRUE(record.visible);
    EXPECT_FALSE(record.minimized);
    EXPECT_EQ(record.selectedId, -1);
    EXPECT_EQ(record.rect, (FloatRect{-1, -1, -1, -1}));
    EXPECT_EQ(record.width, -1);
    EXPECT_EQ(record.height, -1);
    EXPECT_EQ(record.unconstrainedWidth, 0);
    record.panelIds = {266, 383};
    EXPECT_FALSE(record.IsPanelIDVisible(266)) << "no visible ids: none is visible";
}

TEST(ContainerStateTest, CopiedStateRecordsAreIndependent)
{
    PanelSpecificStateInfo original(266);
    original.GetPropList().SetValue("zoom", std::int32_t{2});
    PanelSpecificStateInfo copy(original);
    // Changing the copy must leave the original at 2; a property list shared between them would
    // read 5.
    copy.GetPropList().SetValue("zoom", std::int32_t{5});
    std::int32_t zoom = 0;
    ASSERT_TRUE(original.GetPropList().GetValue("zoom", zoom));
    EXPECT_EQ(zoom, 2);
    EXPECT_EQ(copy.GetPanelID(), 266);
}

TEST(ContainerStateTest, DockBarIdsAndAnchorsCorrespond)
{
    // The ids do not rise with the anchors: 0 gives 59420 but 1 gives 59419, so this cannot become
    // a plain offset.
    const std::pair<std::int32_t, std::int32_t> pairs[] = {{0, 59420}, {1, 59419}, {2, 59421}, {3, 59422}};
    for (auto [anchor, bar] : pairs) {
        EXPECT_EQ(DockBarIdForAnchor(anchor), bar);
        EXPECT_EQ(AnchorForDockBarId(bar), anchor);
    }
    // Values outside the four pairs do not survive a round trip: bar 59423, a new record's
    // default, gives anchor 4, and anchor 4 gives bar 0.
    EXPECT_EQ(DockBarIdForAnchor(4), 0);
    EXPECT_EQ(AnchorForDockBarId(59423), 4);
    EXPECT_EQ(AnchorForDockBarId(0), 4);
}

} // namespace
} // namespace pellowhost
