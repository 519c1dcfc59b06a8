// Runtime dialogs in tests: texts measured 10 pixels a character and 14 a
// line (lines break to stay within a wrap width), the dialogs' scripts
// recorded instead of run, and the Output panel and message boxes recorded.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/ListControls.h"
#include "xmlToUI/RuntimeDialog.h"
#include "xmlToUI/XMLtoUI.h"
#include "xmlToUI/RuntimeDialogItem.h"

namespace xmltest {

nubraui::controls::SizeF TenPixelMeasurer(std::u16string_view text, float fontSize, float wrapWidth);

// The measurer, the script recorder and the recorders of the Output panel
// and the message boxes, for one test.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a dialog from a description text (the caller's map first).
    CRuntimeDialog& Build(const std::u16string& xml, std::map<CString, CString> callerMap = {});
    // Runs the built dialog with `driver` answering its window.
    int Run(std::function<void(CMainDialogBox&)> driver);

    // The layout item of an id (the last with it), or null.
    const LayoutItem* Item(const CString& id);
    const LayoutItem* ItemOfControlId(unsigned controlId);
    // The control of an id in the open window.
    template <class T>
    T* Control(CMainDialogBox& window, const char* id)
    {
        return dynamic_cast<T*>(nubraui::controls::FindViewByID(*window.GetContent(), id));
    }
    // The first control of a class in the window's content with a text
    // (buttons and radios, which scripts do not reach by id).
    template <class T>
    T* Labelled(CMainDialogBox& window, const std::u16string& text)
    {
        for (const auto& child : window.GetContent()->GetChildren())
            if (auto* control = dynamic_cast<T*>(child.get()); control && control->GetText() == text)
                return control;
        return nullptr;
    }

    std::map<CString, CString> values;
    std::unique_ptr<CRuntimeDialog> dialog;
    std::vector<std::u16string> scripts;
    // Runs for each recorded script (after recording it).
    std::function<void(CRuntimeDialog&, const std::u16string&)> onScript;
    jstest::RecordingAlerts alerts;
    jstest::RecordingOutput output;

private:
    nubraui::controls::TextMeasurer m_measurer;
    CRuntimeDialog::ScriptRunner m_runner;
    nubraui::controls::UI_Dialog::ScriptedDriver m_driver;
    nubraui::controls::UI_Dialog::Presenter* m_presenter = nullptr;
};

}  // namespace xmltest
