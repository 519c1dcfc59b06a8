// Test support of the Preferences dialog: the application with the shipped
// resources, fresh pages for every test, and controls of a scripted run.
#pragma once

#include <string>

#include "Dialogs/tests/DialogTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "TarvelDialogs/PreferencesManager.h"
#include "nubraui/controls/Dialog.h"

#include <gtest/gtest.h>

namespace prefstest {

struct PrefsDialogFixture : ::testing::Test {
    dialogtest::TestApp app{KESTO_SOURCE_RESOURCES_DIR};
    PrefsDialogFixture() { tarvel::PreferencesManager::Terminate(); }
    ~PrefsDialogFixture() override { tarvel::PreferencesManager::Terminate(); }

    template <class T>
    static T* Find(nubraui::controls::UI_Dialog& window, const char* name)
    {
        auto* control = dynamic_cast<T*>(nubraui::controls::FindViewByID(window, name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
};

} // namespace prefstest
