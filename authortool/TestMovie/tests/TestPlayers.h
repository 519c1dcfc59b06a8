// Player libraries for tests: a description file of one or more "player"
// elements written into the test's scratch folder and read by a manager
// (the application's unless one is given), as a Players folder's file is.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestMovie/PlayerInstance.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"

#include <vector>

namespace kestotest {

inline std::filesystem::path TestPlayersFile(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    std::filesystem::path folder = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
                                   "test-players";
    std::filesystem::create_directories(folder);
    return folder / (name + ".xml");
}

// Reads `players` (the elements inside "players") and answers the library
// of `id`, null when the description was dropped.
inline PlayerLibrary* AddTestPlayers(const std::string& id, const std::string& players,
                                     PlayerManager* manager = PlayerManager::Instance())
{
    const std::filesystem::path file = TestPlayersFile(id);
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<players>" << players << "</players>\n";
    manager->ParsePlayerXML(CString::FromUtf8(file.string()));
    return manager->GetPlayerLibraryByID(CString::FromUtf8(id));
}

// One library of the application's own player: an id, a name, a version.
inline PlayerLibrary* AddBuiltInTestPlayer(const std::string& id, const std::string& name, int version,
                                           const std::string& inside = {})
{
    return AddTestPlayers(id, "<player id=\"" + id + "\" name=\"" + name + "\" version=\"" +
                                  std::to_string(version) + "\" minasversion=\"1\"><path builtin=\"true\"/>" + inside +
                                  "</player>");
}

// Records every alert instead of showing it.
class RecordingAlerts : public kestoprocore::alerts::AlertHandler {
public:
    RecordingAlerts() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~RecordingAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::u16string> texts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        return 0;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

// Records the Output panel's text.
class RecordingTrace : public kestoprocore::trace::TraceHandler {
public:
    RecordingTrace() : m_previous(kestoprocore::trace::InstallMasterTraceHandler(this)) {}
    ~RecordingTrace() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    void HandleAppendString(const std::u16string& text) override { output += text; }
    std::u16string output;

private:
    kestoprocore::trace::TraceHandler* m_previous;
};

// A host object with what a player asks of its host kept: its traces and
// errors, and how often it asked for a redraw.
struct TestPlayerHost : PlayerInstance {
    ~TestPlayerHost() override { DeletePlayer(); }
    void GetWindowSize(std::int32_t& width, std::int32_t& height) override { width = height = 0; }
    void BltToScreen(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void InvalidateRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { ++invalidations; }
    void FillBackground(std::int32_t, std::int32_t, std::int32_t) override {}
    void RequestResize(std::int32_t, std::int32_t) override {}
    void SetPlayerCursor(QXCursor) override {}
    void* GetWindowHandle() override { return nullptr; }
    void* GetBitmapHandle() override { return nullptr; }
    void Trace(const char* text) override { traced.emplace_back(text ? text : ""); }
    void SendError(QXPlayerError, const char* text) override { errors.emplace_back(text ? text : ""); }
    bool AskToKillScript() override { return false; }
    QXError QXA_LockBits(void** bits) override
    {
        *bits = nullptr;
        return kQXFailed;
    }
    void QXA_UnlockBits() override {}
    void QXA_SendDebugInfo(const char*) override {}
    double QXA_SoundData(const void*, std::int32_t, std::int32_t, std::int32_t, double value) override { return value; }

    int invalidations = 0;
    std::vector<std::string> traced;
    std::vector<std::string> errors;
};

} // namespace kestotest
