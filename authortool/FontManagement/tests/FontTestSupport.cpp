/*
 * Puts one font manager over a set of fixture fonts for the life of an object. The constructor
 * first settles the configuration folder, then links the fonts, and only then replaces the
 * process-wide manager, since that one must start from both. Objects therefore cannot overlap: a
 * second one deletes the first one's manager.
 */
#include "FontManagement/tests/FontTestSupport.h"

#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fonttest {

std::vector<std::string> StandardFonts()
{
    using namespace fontaro::testing;
    return Join({kOneFaceFamily, kTwoFaceFamily, kFourFaceFamily, kHelvetica, kTimes, kCourier, kJapanese});
}

ManagedFonts::ManagedFonts(const std::vector<std::string>& files, bool useThread)
{
    const char* testRoot = std::getenv("KESTO_TEST_ROOT");
    if ((!testRoot || !*testRoot) && !std::getenv("KESTO_HOME_ROOT")) {
        // Outside a test (fuzz targets, benchmarks) nothing may reach the
        // user's own configuration.
        const auto home = std::filesystem::temp_directory_path() / ("kesto-home-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        // Later objects in the process find the variable set and keep the same folder; the process
        // id in its name keeps parallel runs apart.
        setenv("KESTO_HOME_ROOT", home.c_str(), 1);
    }
    m_fixture = std::make_unique<fontaro::testing::FontFixture>(files);
    FontaroFontManagerBase::DeleteInstance();
    if (useThread) {
        m_manager = FontaroFontManager::GetInstance();
    } else {
        m_manager = new FontaroFontManager(false);
        CFontMap::GetInstance();
    }
}

ManagedFonts::~ManagedFonts()
{
    // The members are destroyed after this body, so the manager goes while the fixture's font
    // files still exist.
    FontaroFontManagerBase::DeleteInstance();
}

}  // namespace fonttest
