/*
 * Finds font files by name and gives a test a private fontconfig setup made of links to them. The
 * constructor empties its folder, writes the configuration, links each file through Add and last
 * of all points FONTCONFIG_FILE at the result; the destructor puts the variable back. That
 * variable belongs to the whole process, so fixtures that overlap have to end in reverse order,
 * and each needs its own scratch folder.
 */
#include "fontaro/testing/FontFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace fontaro::testing {

namespace fs = std::filesystem;

const std::vector<std::string> kOneFaceFamily = {"DejaVuSansMono.ttf"};
const std::vector<std::string> kTwoFaceFamily = {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"};
const std::vector<std::string> kFourFaceFamily = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                                  "DejaVuSans-BoldOblique.ttf"};
const std::vector<std::string> kHelvetica = {"NimbusSans-Regular.otf", "NimbusSans-Bold.otf"};
const std::vector<std::string> kTimes = {"NimbusRoman-Regular.otf"};
const std::vector<std::string> kCourier = {"NimbusMonoPS-Regular.otf"};
const std::vector<std::string> kJapanese = {"DroidSansFallbackFull.ttf"};
const std::vector<std::string> kKernPairs = {"KernPairsTest.ttf"};

// Keeps order and duplicates. A name given twice would end up in Missing(), since its second link
// fails.
std::vector<std::string> Join(const std::vector<std::vector<std::string>>& lists)
{
    std::vector<std::string> all;
    for (const auto& list : lists)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

std::string FindFontFile(const std::string& fileName)
{
    static std::mutex lock;
    static std::map<std::string, std::string> found;
    std::lock_guard<std::mutex> guard(lock);
    // Once something is found the walk is not repeated, so fonts installed later in the process
    // stay unknown.
    if (found.empty()) {
        std::error_code ec;
        // The installed fonts, then the fonts kept beside the fixtures.
        for (const char* folder : {"/usr/share/fonts", KESTO_FIXTURE_FONT_DIR}) {
            ec.clear();
            for (auto it = fs::recursive_directory_iterator(folder, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                // emplace keeps the first path of a name, so an installed font wins over one kept
                // with the fixtures.
                if (it->is_regular_file(ec))
                    found.emplace(it->path().filename().string(), it->path().string());
            }
        }
    }
    auto it = found.find(fileName);
    return it == found.end() ? std::string() : it->second;
}

FontFixture::FontFixture(const std::vector<std::string>& fileNames, std::string scratch)
{
    if (scratch.empty()) {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        // An empty variable counts as unset; the process number keeps parallel runs apart.
        scratch = root && *root ? std::string(root)
                                : (fs::temp_directory_path() / ("kesto-fonts-" + std::to_string(::getpid()))).string();
    }
    const fs::path base = fs::path(scratch) / "fontfixture";
    std::error_code ec;
    // Links left by an earlier fixture would otherwise join this one's set.
    fs::remove_all(base, ec);
    fs::create_directories(base / "fonts", ec);
    m_fonts = (base / "fonts").string();
    m_config = (base / "fonts.conf").string();
    {
        // The block closes the stream, so the file is written out before fontconfig can read it.
        std::ofstream conf(m_config);
        conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
             << "  <dir>" << m_fonts << "</dir>\n"
             << "  <cachedir>" << (base / "cache").string() << "</cachedir>\n"
             << "</fontconfig>\n";
    }
    for (const std::string& name : fileNames)
        if (!Add(name))
            m_missing.push_back(name);
    // Copied, as the setenv below may invalidate the pointer. The flag tells an unset variable
    // from an empty one.
    if (const char* previous = std::getenv("FONTCONFIG_FILE")) {
        m_previous = previous;
        m_hadPrevious = true;
    }
    setenv("FONTCONFIG_FILE", m_config.c_str(), 1);
}

FontFixture::~FontFixture()
{
    if (m_hadPrevious)
        setenv("FONTCONFIG_FILE", m_previous.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
}

bool FontFixture::Add(const std::string& fileName)
{
    const std::string source = FindFontFile(fileName);
    if (source.empty())
        return false;
    std::error_code ec;
    // Fails if the link exists already.
    fs::create_symlink(source, fs::path(m_fonts) / fileName, ec);
    return !ec;
}

}  // namespace fontaro::testing
