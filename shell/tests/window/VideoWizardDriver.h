// The video import wizard answered on screen in a window test, control by
// control, file dialogs that answer one file, and a player that takes
// device video.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TestMovie/PlayerManager.h"
#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/tests/ShellTestSupport.h"

namespace kestotest {

// Drives the modal windows while it lives: the video import wizard is
// answered on screen, control by control.
class WizardDriver {
public:
    using UI_Dialog = nubraui::controls::UI_Dialog;
    explicit WizardDriver(std::function<void(WizardDriver&)> drive)
        : m_presenter(UI_Dialog::SetPresenter(nullptr))
    {
        m_previous = UI_Dialog::SetScriptedModalDriver([this, drive](UI_Dialog& window) {
            if (!nubraui::controls::FindViewByID(window, "UI_KESTORADIO_VIDIMP_SEDRIN_SELECT_FILE")) {
                // A window the wizard opens (the encoder's information).
                ++others;
                window.RequestDefault();
                return;
            }
            m_window = &window;
            ++runs;
            drive(*this);
            m_window = nullptr;
        });
    }
    ~WizardDriver()
    {
        UI_Dialog::SetScriptedModalDriver(m_previous);
        UI_Dialog::SetPresenter(m_presenter);
    }
    template <class T>
    T* Find(const char* name)
    {
        return m_window ? dynamic_cast<T*>(nubraui::controls::FindViewByID(*m_window, name)) : nullptr;
    }
    void Click(const char* name)
    {
        auto* button = Find<nubraui::controls::UI_TextButton>(name);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->IsEnabled()) << name;
        button->Click();
    }
    void Next() { Click("UI_OK"); }
    void Radio(const char* name)
    {
        auto* radio = Find<nubraui::controls::UI_InteractiveControlView>(name);
        ASSERT_TRUE(radio) << name;
        radio->UI_UserChangedValue(1);
    }
    void Box(const char* name, bool on)
    {
        auto* box = Find<nubraui::controls::UI_Checkbox>(name);
        ASSERT_TRUE(box) << name;
        box->UI_UserChangedValue(on ? 1 : 0);
    }
    void Type(const char* name, const std::u16string& text)
    {
        auto* field = Find<nubraui::controls::UI_TextEdit>(name);
        ASSERT_TRUE(field) << name;
        field->UI_UserEditedText(text);
    }
    bool NextEnabled() { return Find<nubraui::controls::UI_TextButton>("UI_OK")->IsEnabled(); }
    std::u16string NextText() { return Find<nubraui::controls::UI_TextButton>("UI_OK")->GetText(); }
    std::u16string CurrentFile()
    {
        return Find<nubraui::controls::UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_FILE_CURRENT")->GetText();
    }
    bool Shown(const char* name) { return Find<nubraui::controls::UI_View>(name)->IsVisibleInTree(); }
    void Cancel() { m_window->RequestCancel(); }
    int runs = 0;
    int others = 0;

private:
    UI_Dialog::Presenter* m_presenter;
    UI_Dialog::ScriptedDriver m_previous;
    UI_Dialog* m_window = nullptr;
};

// Every file dialog chooses `file` until the backend returned is put back.
inline nubraui::dialogs::FileDialogBackend AnswerFileDialogsWith(const std::filesystem::path& file)
{
    return nubraui::dialogs::SetFileDialogBackend(
        [file](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {kestotest::U16(file)};
            return result;
        });
}

// A player library of the process's manager that takes device video, named
// by `id`, added once: not built in, so that new documents keep the target
// they start with.
inline void InstallDeviceVideoPlayer(const CString& id)
{
    PlayerManager* players = PlayerManager::Instance();
    players->GetPlayerLibraries();
    if (players->GetPlayerLibraryByID(id))
        return;
    auto library = std::make_unique<PlayerLibrary>(players);
    library->m_id = id;
    library->m_name = CString(u"Device Test Player");
    library->m_version = 10;
    library->m_asVersion = 2;
    library->SetFeatureAvailable(CString(u"deviceVideo"), 1);
    players->AddPlayerLibrary(std::move(library));
}

} // namespace kestotest
