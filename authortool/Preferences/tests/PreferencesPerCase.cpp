// Linked into a test program, this empties the preference table after
// every case. The table belongs to the process and is read from the home
// folder of the case that first asks (each case has a home of its own):
// written there and emptied when the case ends, the next case starts as a
// first run does, whatever the cases before it wrote.
#include "Preferences/KSPreferences.h"

#include <gtest/gtest.h>

namespace {

class EmptyPreferencesAfterEachCase : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { kestoprocore::KSPreferences::WritePreferences(); }
};

[[maybe_unused]] const bool gInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyPreferencesAfterEachCase);
    return true;
}();

} // namespace
