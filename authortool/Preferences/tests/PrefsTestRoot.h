// A fixture that points the preference folder and the application folder
// into the test's scratch folder and empties the store after each test.
#pragma once

#include "Preferences/KSPreferences.h"

#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class PrefsTestRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a test root from the runner, a fresh temporary one keeps the
        // test away from the real home folder.
        const char* root = std::getenv("KESTO_TEST_ROOT");
        if (!root || !*root) {
            char pattern[] = "/tmp/kesto-preferences-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            setenv("KESTO_TEST_ROOT", pattern, 1);
            root = std::getenv("KESTO_TEST_ROOT");
        }
        unsetenv("KESTO_HOME_ROOT");
        unsetenv("XDG_CONFIG_HOME");
        m_root = root;
        m_app = m_root + "/app";
        setenv("KESTO_APP_DIR", m_app.c_str(), 1);
        UserDir().Delete();
        ShippedDir().Delete();
    }
    void TearDown() override
    {
        kestoprocore::KSPreferences::WritePreferences();
        unsetenv("KESTO_APP_DIR");
    }

    static revozodod::filesupport::Dir UserDir() { return revozodod::filesupport::Dir::PrefDir(); }
    revozodod::filesupport::Dir ShippedDir() const
    {
        return revozodod::filesupport::Dir(revozodod::utility::UTF8to16(m_app + "/preferences"));
    }
    static std::u16string FileName(const std::u16string& section) { return section + u".xml"; }

    std::string m_root;
    std::string m_app;
};
