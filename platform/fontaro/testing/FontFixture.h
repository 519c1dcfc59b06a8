// Test fixtures with chosen fonts: the files are linked into a folder of the
// test's scratch folder, and FONTCONFIG_FILE names a configuration that
// lists only that folder, so a font set made afterwards holds exactly those
// faces. The previous FONTCONFIG_FILE comes back when the fixture ends.
#pragma once

#include <string>
#include <vector>

namespace fontaro::testing {

// The installed font file of that name (searched under /usr/share/fonts,
// then among the fonts kept with the fixtures), or "" when there is none.
std::string FindFontFile(const std::string& fileName);

class FontFixture {
public:
    // `scratch` defaults to $KESTO_TEST_ROOT (or a folder of this process in
    // the temporary folder).
    explicit FontFixture(const std::vector<std::string>& fileNames, std::string scratch = std::string());
    ~FontFixture();
    FontFixture(const FontFixture&) = delete;
    FontFixture& operator=(const FontFixture&) = delete;

    // Files of the list that are not installed.
    const std::vector<std::string>& Missing() const { return m_missing; }
    bool Complete() const { return m_missing.empty(); }
    const std::string& FontFolder() const { return m_fonts; }
    const std::string& ConfigFile() const { return m_config; }
    // Links one more file; false when it is not installed.
    bool Add(const std::string& fileName);

private:
    std::string m_fonts;
    std::string m_config;
    std::string m_previous;
    bool m_hadPrevious = false;
    std::vector<std::string> m_missing;
};

// Font files of the fixtures.
// A family of one face, of two (regular and bold), of four.
extern const std::vector<std::string> kOneFaceFamily;
extern const std::vector<std::string> kTwoFaceFamily;
extern const std::vector<std::string> kFourFaceFamily;
// Equivalents of the platform fonts Helvetica (regular and bold), Times and
// Courier, and a Japanese font.
extern const std::vector<std::string> kHelvetica;
extern const std::vector<std::string> kTimes;
extern const std::vector<std::string> kCourier;
extern const std::vector<std::string> kJapanese;
// A font kept with the fixtures (testing/fonts, made by
// scripts/make-kerning-test-font): a few Latin and Hebrew letters drawn as
// boxes, two marks, and kerning pairs, family "Kern Pairs Test".
extern const std::vector<std::string> kKernPairs;

std::vector<std::string> Join(const std::vector<std::vector<std::string>>& lists);

}  // namespace fontaro::testing
