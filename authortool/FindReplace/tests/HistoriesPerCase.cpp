// Linked into a test program of the Find and Replace panel: the find and
// replace histories are the application's, kept for its run; each case
// leaves them empty for the next, as a run starts.
#include "FindReplace/FindReplaceModels.h"

#include <gtest/gtest.h>

namespace {

class EmptyHistoriesAfterEachCase : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        kestoauth::FindReplaceCodeHeaderModel::m_findHistoryList.clear();
        kestoauth::FindReplaceCodeHeaderModel::m_replaceHistoryList.clear();
    }
};

[[maybe_unused]] const bool gInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyHistoriesAfterEachCase);
    return true;
}();

} // namespace
