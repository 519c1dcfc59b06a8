// The Compiler Errors panel (panel 382, layout "errorspanel") and its
// controller. The controller lives as long as the application: it hears
// the compilers' four messages, the pages that go, the requests to clear
// the panel and the activation of script file views, owns the message
// lists, and, while a panel exists, fills its list and toolbar and goes to
// a message's source (the frame's script in the Actions panel, or the
// script file), selecting the line. The code editors reach it as their
// error marker keeper.
#pragma once

#include <memory>
#include <string>

#include "ksacompiler/messaging/CompilerErrorData.h"
#include "ActionscriptEditor/ErrorMarkers.h"
#include "AppMessages/Messages.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"

class CScriptSelector;

namespace nubraui::controls {
class UI_MultiColumnTreeRow;
}

namespace kestopro {
class DocumentViewActivationChangedMessage;
}

namespace kestoauth {

class ErrorInfo;
class ErrorInfoList;
class ErrorsPanel;
class ErrorsPanelModel;
class ErrorsPanelTree;
class ErrorsToolbar;

class ErrorsPanelController : public ErrorMarkerKeeper,
                              public orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorMessage&>,
                              public orrin::messaging::Listener<const ksacompiler::messaging::CompilerErrorTotalsMessage&>,
                              public orrin::messaging::Listener<const ksacompiler::messaging::StartCompileMessage&>,
                              public orrin::messaging::Listener<const ksacompiler::messaging::StopCompileMessage&>,
                              public orrin::messaging::Listener<const ksadocmodel::messaging::DocPageDestructedMessage&>,
                              public orrin::messaging::Listener<const kestopro::messaging::ClearErrorPanelMessage&>,
                              public orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&> {
public:
    // The context menu's commands.
    enum MenuCommand : unsigned { kCopy = 1, kClear = 2, kGoToSource = 3, kGoToPrevious = 4, kGoToNext = 5 };

    // Listens to the compilers and the document model; becomes the
    // application's marker keeper.
    ErrorsPanelController();
    ~ErrorsPanelController() override;
    ErrorsPanelController(const ErrorsPanelController&) = delete;
    ErrorsPanelController& operator=(const ErrorsPanelController&) = delete;

    // The application's controller, or null.
    static ErrorsPanelController* Get();

    void AttachToPanel(ErrorsPanel* panel);
    void DetachFromPanel(ErrorsPanel* panel);
    ErrorsPanel* GetPanel() const { return m_panel; }
    ErrorsToolbar* GetToolbar() const { return m_toolbar; }
    ErrorsPanelTree* GetTree() const { return m_tree.get(); }
    ErrorsPanelModel* GetModel() const { return m_model.get(); }

    void AppendError(const CompilerErrorData& data);
    void ClearErrors();
    void SetTotalErrors(int errors, int warnings);
    void ShowErrors(bool showErrors, bool showWarnings);
    void ShowWarnings(bool showErrors, bool showWarnings);

    void GoToError();
    void GoToPreviousError();
    void GoToNextError();
    void NavigateToError(nubraui::controls::UI_MultiColumnTreeRow* row, bool selectRow);
    void NavigateToError(ErrorInfoList* list, ErrorInfo* entry);

    // The menu of a right click in the list, and its commands.
    pellowhost::FlyoutMenu BuildContextMenu() const;
    void DispatchContextMenu(nubraui::controls::UI_MultiColumnTreeRow* row, nubraui::ui::PointF point);
    void HandleMenuResult(unsigned command);

    ErrorInfoList* FindErrorList(CPicObj* object, const std::u16string& path) const;
    void LoadErrorInfo(TextEditorContainer* container, CPicObj* object, const std::u16string& path) override;
    void UnloadErrorInfo(TextEditorContainer* container, CPicObj* object, const std::u16string& path) override;
    void SaveErrorInfo(TextEditorContainer* container, const std::u16string& path) override;

    // Copying and the script interface's reports.
    static void CopyToClipboard(const std::u16string& text);
    // The text of the shown rows: the detailed form (a line of four tab-
    // separated fields per message) or the list with its summary. False
    // without a list or when the file cannot be written.
    bool SaveErrorsToFile(const std::u16string& path, bool append, bool noByteOrderMark, bool detailed,
                          bool externalFilesOnly, int* externalCount);
    std::u16string BuildErrorsText(bool detailed, bool externalFilesOnly, int* externalCount) const;
    static bool WriteTextFile(const std::u16string& path, const std::u16string& text, bool noByteOrderMark,
                              bool append);

    void ListenToMessage(const ksacompiler::messaging::CompilerErrorMessage& message) override;
    void ListenToMessage(const ksacompiler::messaging::CompilerErrorTotalsMessage& message) override;
    void ListenToMessage(const ksacompiler::messaging::StartCompileMessage& message) override;
    void ListenToMessage(const ksacompiler::messaging::StopCompileMessage& message) override;
    void ListenToMessage(const ksadocmodel::messaging::DocPageDestructedMessage& message) override;
    void ListenToMessage(const kestopro::messaging::ClearErrorPanelMessage& message) override;
    // A script file view that becomes active gets the markers of its file.
    void ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message) override;

private:
    void ShowPanel();

    ErrorsPanel* m_panel = nullptr;
    std::shared_ptr<ErrorsPanelTree> m_tree;
    std::unique_ptr<ErrorsPanelModel> m_model;
    ErrorsToolbar* m_toolbar = nullptr;
    std::unique_ptr<CScriptSelector> m_scriptSelector;
    std::u16string m_menuLabels[5];
};

class ErrorsPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 382;

    ErrorsPanel(pellowhost::ITabType tabType, std::u16string title);
    ~ErrorsPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, std::u16string title);

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    // Builds the panel's controls from the layout text and attaches the
    // application's controller (FinishCreate reads the text from the
    // resources); false when the layout lacks a control.
    bool BuildControls(const std::string& layout);

    // Whether the last compile reported errors (or, not `errorsOnly`,
    // errors or warnings); false before the panel was ever built.
    bool ErrorsExist(bool errorsOnly) const;
    bool DisplayingErrors(bool) const { return false; }
    bool SaveErrorsToFile(const std::u16string& path, bool append, bool noByteOrderMark, bool detailed,
                          bool externalFilesOnly, int* externalCount);

    ErrorsPanelController* GetController() const { return m_controller; }
    const std::shared_ptr<ErrorsToolbar>& GetToolbar() const { return m_toolbar; }
    const std::shared_ptr<ErrorsPanelTree>& GetTree() const { return m_tree; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetErrorsCountText() const { return m_errorsText; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetWarningsCountText() const { return m_warningsText; }
    const std::u16string& GetErrorsCountFormat() const { return m_errorsFormat; }
    const std::u16string& GetWarningsCountFormat() const { return m_warningsFormat; }
    const std::u16string& GetMenuLabel(int index) const { return m_labels[index]; }

    void FinishCreate() override;
    bool ShouldGrayForView() override { return false; }
    pellowhost::ITabType GetID() const override { return kPanelID; }
    std::u16string GetHelpID() override { return u"HELPID_PANEL_ERRORS"; }
    void UI_SizeChanged() override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

private:
    // A controller that goes before its panel lets go of it.
    friend class ErrorsPanelController;
    void LayoutControls();
    // The titles of the list's columns above it.
    void DrawColumnTitles(nubraui::drawbot::Drawbot& drawbot);

    ErrorsPanelController* m_controller = nullptr;
    nubraui::controls::UI_ViewP m_root;
    std::shared_ptr<ErrorsToolbar> m_toolbar;
    std::shared_ptr<ErrorsPanelTree> m_tree;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_errorsText;
    std::u16string m_errorsFormat;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_warningsText;
    std::u16string m_warningsFormat;
    std::u16string m_labels[5];
};

// Window > Compiler Errors builds the panel (an empty registration takes it
// away).
void RegisterErrorsPanel();
void UnregisterErrorsPanel();

} // namespace kestoauth
