// Every test binary of the controls resolves "$$$/" texts through the
// application's localiser.
#include "Localization/Localizer.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvel::testing {

namespace {

// "$$$/" texts resolve through the application's localiser with an empty
// dictionary: the default texts with their character references resolved.
// Each case starts with one of its own: a case that started and ended the
// application took the application's away with it.
class LocalizerForEachCase : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        auto localizer = std::make_unique<kestopro::Localizer>();
        localizer->LoadDictionary(u"/nonexistent/ks_dictionary.dat");
        revozodod::config::Localizer::Install(std::move(localizer));
    }
};

[[maybe_unused]] const bool kLocalizerForEachCase = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LocalizerForEachCase);
    return true;
}();

} // namespace

} // namespace tarvel::testing
