// The stage test document with a view on it and a History panel built
// from its layout, with what the panel reaches around it stood in: Edit >
// Undo and Edit > Redo on the command chain (counted), the script host
// that replays steps (each script recorded, and a step of its own on the
// document), the message boxes (answered), and a configuration folder of
// its own. Each step made records the document's settings and sets the
// frame rate to 100 + the number of steps made so far, so the frame rate
// tells how far the document is undone. The tests' fixture and the
// benchmarks stand on it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppResources/ResourceManager.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "SketchView/StageClipboard.h"
#include "SketchView/tests/SceneDocument.h"
#include "TarvelPanels/HistoryPanel/HistoryItemTree.h"
#include "TarvelPanels/HistoryPanel/HistoryPanel.h"
#include "TarvelPanels/HistoryPanel/HistoryPanelController.h"
#include "Utility/MasterHandlers.h"
#include "orrin/Commands.h"
#include "orrin/IdleTasks.h"
#include "shell/App.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace historytest {

using tarvel::HistoryItemTree;
using tarvel::HistoryPanel;
using tarvel::HistoryPanelController;

constexpr EDIT_TYPE kMove = 175;        // "ks.getDocumentDOM().moveSelectionBy(...)"
constexpr EDIT_TYPE kRectangle = 153;   // "ks.getDocumentDOM().addNewRectangle(...)"
constexpr EDIT_TYPE kDelete = 30;       // "ks.getDocumentDOM().deleteSelection();"
constexpr EDIT_TYPE kNoScript = 12;     // "Change Selection": nothing to replay
constexpr EDIT_TYPE kReplaySteps = 8;
constexpr int kFirstRate = 100;

// The message boxes of the master handler: each recorded, each answered.
class AlertAnswers : public kestoprocore::alerts::AlertHandler {
public:
    AlertAnswers() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~AlertAnswers() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned flags) override
    {
        shown.push_back(CString(text).ToUtf8());
        this->flags.push_back(flags);
        return answer;
    }
    std::vector<std::string> shown;
    std::vector<unsigned> flags;
    int answer = 6;

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

// Edit > Undo and Edit > Redo as the current command handler answers them.
class UndoRedoCommands : public orrin::uisupport::CommandHandlerBase {
public:
    explicit UndoRedoCommands(CSketchDoc& doc) : m_doc(doc)
    {
        undoID = Known(u"Edit.Undo", 31001);
        redoID = Known(u"Edit.Redo", 31002);
        m_previous = GetCurrentCommandHandler();
        SetCurrentCommandHandler(this);
    }
    ~UndoRedoCommands() override { SetCurrentCommandHandler(m_previous); }
    bool DoHandleCommand(std::int32_t id) override
    {
        if (id == undoID) {
            ++undos;
            m_doc.Undo();
            RunDuring();
            return true;
        }
        if (id == redoID) {
            ++redos;
            m_doc.Redo();
            RunDuring();
            return true;
        }
        return false;
    }
    int undos = 0;
    int redos = 0;
    // Run once, inside the next Undo or Redo, after the document's own.
    std::function<void()> during;
    std::int32_t undoID = 0;
    std::int32_t redoID = 0;

private:
    void RunDuring()
    {
        if (std::function<void()> once = std::exchange(during, {}))
            once();
    }
    static std::int32_t Known(const char16_t* name, std::int32_t id)
    {
        auto& registry = orrin::uisupport::CommandRegistry::Get();
        if (const std::int32_t known = registry.CommandIDForName(name))
            return known;
        registry.RegisterCommand(name, id);
        return registry.CommandIDForName(name);
    }
    CSketchDoc& m_doc;
    orrin::uisupport::CommandHandlerBase* m_previous = nullptr;
};

// A folder of the test's own as the user's configuration root.
class ScratchHome {
public:
    ScratchHome()
        : root(std::filesystem::temp_directory_path() / ("kesto-history-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        if (const char* before = std::getenv("KESTO_HOME_ROOT"))
            m_saved = before;
        ::setenv("KESTO_HOME_ROOT", root.c_str(), 1);
    }
    ~ScratchHome()
    {
        if (m_saved)
            ::setenv("KESTO_HOME_ROOT", m_saved->c_str(), 1);
        else
            ::unsetenv("KESTO_HOME_ROOT");
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::filesystem::path root;

private:
    std::optional<std::string> m_saved;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string HistoryLayout()
{
    return ReadFile(kestopro::ResourceManager::FindResourceFolder() / "xml" / "historypanel.xml");
}

class HistoryScene {
public:
    HistoryScene()
    {
        app.SetResourceManager(
            std::make_unique<kestopro::ResourceManager>(kestopro::ResourceManager::FindResourceFolder()));
        m_mode = kestoprocore::KSPreferences::GetProfileInt(u"Settings", HistoryItemTree::kDisplayModeKey, 0);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", HistoryItemTree::kDisplayModeKey, 0);
        s.view.SetPage(&s.d.scene);
        s.d.doc.FreeTransactions(0);
        s.d.doc.SetFrameRate(kFirstRate << 16);
        HistoryPanelController::SetActiveViewSource([this] { return active; });
        m_runner = stageclipboard::SetScriptRunner([this](const TransactionDescriptor& step, CDocumentPage*) {
            scripts.push_back(step.GetJavascript().ToUtf8());
            s.d.doc.SaveUndo();
            s.d.doc.SetFrameRate((kFirstRate + ++made) << 16);
            return true;
        });
    }
    ~HistoryScene()
    {
        panel.reset();
        orrin::uisupport::IdleTaskQueue::Get().Clear();
        stageclipboard::SetScriptRunner(m_runner);
        HistoryPanelController::SetActiveViewSource({});
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", HistoryItemTree::kDisplayModeKey, m_mode);
    }
    HistoryScene(const HistoryScene&) = delete;
    HistoryScene& operator=(const HistoryScene&) = delete;

    // The panel, built from the application's layout, ten rows high.
    HistoryPanel& Build()
    {
        panel = std::make_unique<HistoryPanel>(HistoryPanel::kPanelID, u"History");
        built = panel->BuildControls(HistoryLayout());
        panel->UI_SetSize(208, 258);
        list = panel->GetStepList().get();
        controller = panel->GetController();
        return *panel;
    }

    // One step of the edit type on the scene.
    void Step(TransactionDescriptor descriptor)
    {
        TransactionBlock block(&s.d.scene);
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        s.d.doc.SaveUndo();
        s.d.doc.SetFrameRate((kFirstRate + ++made) << 16);
        block.EndTransaction();
    }
    void Step(EDIT_TYPE type) { Step(Descriptor(type)); }
    static TransactionDescriptor Descriptor(EDIT_TYPE type)
    {
        TransactionDescriptor d(type);
        if (type == kMove)
            d.SetArguments(1, SPOINT{20, 40});
        else if (type == kRectangle)
            d.SetArguments(2, SRECT{0, 200, 0, 100}, 0);
        return d;
    }
    void Steps(std::initializer_list<EDIT_TYPE> types)
    {
        for (EDIT_TYPE type : types)
            Step(type);
    }

    // How many of the steps made are applied now.
    int Applied() const { return (s.d.doc.GetFrameRate() >> 16) - kFirstRate; }

    kestopro::App app;
    ScratchHome home;
    AlertAnswers alerts;
    sketchviewtest::SceneDocument s;
    UndoRedoCommands commands{s.d.doc};
    CSketchView* active = &s.view;
    std::unique_ptr<HistoryPanel> panel;
    HistoryItemTree* list = nullptr;
    HistoryPanelController* controller = nullptr;
    std::vector<std::string> scripts;
    int made = 0;
    bool built = false;

private:
    stageclipboard::ScriptRunner m_runner;
    int m_mode = 0;
};

} // namespace historytest
