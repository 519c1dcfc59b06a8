// Every test binary of the controls resolves "$$$/" texts through the
// application's localiser.
#include "Localization/Localizer.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvel::testing {

namespace {

// "$$$/" texts resolve through the application's localiser with an empty
// dictionary: the default texts with their character references resolved.
class LocalizerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        auto localizer = std::make_unique<kestopro::Localizer>();
        localizer->LoadDictionary(u"/nonexistent/ks_dictionary.dat");
        m_previous = revozodod::config::Localizer::Install(std::move(localizer));
    }
    void TearDown() override { revozodod::config::Localizer::Install(std::move(m_previous)); }

private:
    std::unique_ptr<revozodod::config::Localizer> m_previous;
};

[[maybe_unused]] const auto* const kLocalizerEnvironment =
    ::testing::AddGlobalTestEnvironment(new LocalizerEnvironment);

} // namespace

} // namespace tarvel::testing
