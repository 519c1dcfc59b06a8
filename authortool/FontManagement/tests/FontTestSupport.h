// Fixture fonts and a font manager over them, for the tests, fuzz targets
// and benchmarks of every area that needs fonts.
#pragma once

#include "FontManagement/FontManagerBase.h"
#include "fontaro/testing/FontFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace fonttest {

// The fixture fonts most tests use: families of one, two and four faces,
// equivalents of Helvetica (regular and bold), Times and Courier, and a
// Japanese font.
std::vector<std::string> StandardFonts();

// Links the fonts into the scratch folder, points the configuration folders
// there when no test has done so, and makes the application's font manager
// over them (with its enumeration thread unless `useThread` is false); the
// manager and the missing-font map go when this object does.
class ManagedFonts {
public:
    explicit ManagedFonts(const std::vector<std::string>& files = StandardFonts(), bool useThread = true);
    ~ManagedFonts();
    ManagedFonts(const ManagedFonts&) = delete;
    ManagedFonts& operator=(const ManagedFonts&) = delete;

    bool Complete() const { return m_fixture->Complete(); }
    const std::vector<std::string>& Missing() const { return m_fixture->Missing(); }
    FontaroFontManagerBase* Manager() const { return m_manager; }
    fontaro::testing::FontFixture& Fixture() { return *m_fixture; }

private:
    std::unique_ptr<fontaro::testing::FontFixture> m_fixture;
    FontaroFontManagerBase* m_manager = nullptr;
};

}  // namespace fonttest
