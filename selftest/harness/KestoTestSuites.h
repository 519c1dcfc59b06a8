// The list of built-in suites and the base every suite class derives from.
//
// A suite class is default-constructible, derives from KestoUnitTestBase
// and has a static ASCII name kSuiteName, a static flag sRegistered and a
// static CreateTest() that builds a nubraunittesting::TestSuite of its
// cases. A case runs on a fresh suite object, so the base's constructor
// and destructor bracket each case.
#pragma once

#include "nubraunittesting/UnitTesting.h"

namespace KestoTestSuites {

// Registers every built-in suite with the framework; a later call does
// nothing more.
void RegisterTestSuites();

// Suites whose cases drive the panels and dialogs above the harness: their
// factories are installed at start-up, before the suites are made. A suite
// made without one is there by name, empty.
using SuiteFactory = nubraunittesting::Test* (*)();
void InstallSuiteFactory(const char* suiteName, SuiteFactory factory);
nubraunittesting::Test* MakeInstalledSuite(const char* suiteName);

} // namespace KestoTestSuites

namespace KestoUnitTests {

// While a case runs, nothing stops it with a question: the script host's
// prompts are suppressed and the font mapping dialog is off; both are put
// back as they were when the case ends, by a failure too.
class KestoUnitTestBase {
public:
    KestoUnitTestBase();
    virtual ~KestoUnitTestBase();
    KestoUnitTestBase(const KestoUnitTestBase&) = delete;
    KestoUnitTestBase& operator=(const KestoUnitTestBase&) = delete;

private:
    bool m_savedSuppressPrompts = false;
    int m_savedUseFontMappingDlg = 1;
};

// The panels' suites, run together as "panel": "scene", "timeline" and
// "align", each through its installed factory.
class PanelSuite {
public:
    static constexpr const char* kSuiteName = "panel";
    static inline bool sRegistered = false;
    static nubraunittesting::Test* CreateTest();
};

} // namespace KestoUnitTests
