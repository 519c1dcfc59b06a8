// The parts of CScriptSelector that move the stage and the panels (the
// rest, which the editor container needs, is in ScriptSelector.cpp).
#include "ActionscriptEditor/ScriptSelector.h"

#include "ActionscriptEditor/TextEditorContainer.h"
#include "SketchView/SketchView.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentPageHold.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicObj.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "revozodod/FileSupport.h"

#include <algorithm>
#include <string>
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace {

// The flags of the frame selection's step.
constexpr int kFrameSelectionFlags = 261;
constexpr int kSelectionFlags = 256;

void BringDocumentForward(CSketchDoc* doc)
{
    kestopro::Application* app = kestopro::Application::Get();
    if (app && app->GetActiveSketchDoc() != doc && app->GetSketchViewForSketchDoc(doc))
        if (kestopro::KsDocument* document = app->GetKsDocumentForSketchDoc(doc))
            app->SetActiveWindow(document);
}

} // namespace

bool CScriptSelector::Navigate(kestoauth::TextEditorContainer* container, int line, bool select, int column)
{
    if (!container)
        return false;
    const kestoauth::UI_TextEditor_KestoP& editor = container->GetEditor();
    editor->TakeKeyboardFocus(3);
    editor->GotoLineEnsureVisible(line);
    const int start = editor->GetPositionFromLine(line);
    const int end = editor->GetLineEndPosition(line);
    if (column >= 0) {
        // The editor counts bytes of UTF-8: walk the line's characters.
        const std::string text = editor->GetTextRange(start, end);
        size_t at = 0;
        for (int units = 0; at < text.size() && units < column;) {
            const unsigned char lead = static_cast<unsigned char>(text[at]);
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            units += length == 4 ? 2 : 1;
            at = std::min(text.size(), at + length);
        }
        editor->SetSelection(start + static_cast<int>(at), start + static_cast<int>(at));
        editor->ScrollToCaret();
    } else if (select) {
        editor->SetSelection(end, start);
    }
    return true;
}

void CScriptSelector::RunSelectionStep(CDocumentPage* page, int flags, const std::function<void()>& step)
{
    TryAsUndoStep(page, TransactionDescriptor(edittype::kSelectionChange), step, flags);
}

void CScriptSelector::SelectKeyframe(CSketchView* view, CPicFrame* frame)
{
    CPicLayer* layer = frame ? frame->Layer() : nullptr;
    if (!view || !view->GetPage() || !layer)
        return;
    RunSelectionStep(view->GetPage(), kFrameSelectionFlags, [&] {
        view->SetTimelineHasFocus(true, true);
        view->SelectAll(false, false, true, nullptr, false);
        const int first = frame->FrameNum();
        const CFrameSelection span(layer, first, frame->GetDuration());
        view->SetActiveFrame(first);
        layer->SetCurrent();
        view->ClearTimelineSelection();
        view->SetSelection(span);
    });
}

void CScriptSelector::ShowActionsPanel()
{
    pellowhost::PanelManager* panels = pellowhost::PanelManager::PeekInstance();
    if (!panels)
        return;
    if (!panels->IsPanelShown(pellowhost::kActionsPanel))
        pellowhost::PellowWorkspaceUtil::ToggleTabState(nullptr, pellowhost::kActionsPanel);
    if (pellowhost::PanelRef panel = panels->FindFirstTabOfType(pellowhost::kActionsPanel))
        pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(panel.get(), true, false);
}

bool CScriptSelector::ActivateFrame(CSketchDoc* doc, CDocumentPage* page, CPicObj* object)
{
    if (!doc || !page || !object)
        return false;
    if (page->GetParentID() == kTrashFolderID)
        return false;
    CDocumentPageHold hold(page);
    BringDocumentForward(doc);
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    if (!view || view->GetDocument() != doc)
        return false;
    view->ActivateText(nullptr);
    ShowActionsPanel();
    CPicFrame* keyframe = object->IsPicFrame() ? static_cast<CPicFrame*>(object) : nullptr;
    if (CDocumentPage* current = view->GetPage()) {
        if (current == page) {
            if (view->InSymbolInPlace())
                view->ExitSymbolInPlace();
            if (keyframe) {
                CDocumentPage* owner = keyframe->OwnerPage();
                if (owner && owner->IsSymbol())
                    view->SetPage(owner, 0, 0, -1);
            } else {
                view->ExitGroup(true, true);
                view->SetPage(page, 0, 0, -1);
            }
        } else {
            RunSelectionStep(current, kSelectionFlags, [&] {
                view->SetTimelineHasFocus(false, true);
                view->SelectAll(false, false, true, nullptr, false);
                view->SetPage(page, 0, 0, -1);
            });
        }
    }
    if (keyframe) {
        SelectKeyframe(view, keyframe);
    } else if (CDocumentPage* current = view->GetPage()) {
        RunSelectionStep(current, kSelectionFlags, [&] {
            if (!object->IsPicSymbol() && !object->IsPicSwf())
                return;
            view->SelectAll(false, false, true, nullptr, false);
            view->SetTimelineHasFocus(false, true);
            if (CPicFrame* holder = object->GetFrameFromPicObj()) {
                view->SetTimelineHasFocus(true, true);
                view->SetActiveFrame(holder->FrameNum());
                view->SetTimelineHasFocus(false, true);
            }
            object->Select(true, false);
        });
    }
    return true;
}

bool CScriptSelector::OpenExternalScript(const std::u16string& path)
{
    kestopro::Application* app = kestopro::Application::Get();
    revozodod::filesupport::File file(path);
    kestopro::BaseDocument* open = app ? app->GetBaseDocumentIfOpen(file) : nullptr;
    if (file.Exists()) {
        if (open) {
            open->BringDocumentToFocus();
            return true;
        }
        if (!app)
            return false;
        try {
            return app->OpenDocument(&file, false) != nullptr;
        } catch (const std::exception&) {
            return false;
        }
    }
    if (open)
        return true;
    // The pattern's quotation marks are its own ("^Q" where no dictionary
    // turned it into one); the path goes in as it is.
    CStringZ pattern;
    pattern.LoadString("$$$/FailedOpenAS= ^Q@0^Q was not found");
    std::u16string message = pattern.Str();
    for (size_t at = message.find(u"^Q"); at != std::u16string::npos; at = message.find(u"^Q", at + 1))
        message.replace(at, 2, u"\"");
    if (const size_t at = message.find(u"@0"); at != std::u16string::npos)
        message.replace(at, 2, path);
    CStringZ title;
    title.LoadString("$$$/private/IDS_KESTO_NAME_FULL=Corvane Kesto Professional");
    SketchUtilities::DisplayMessageBoxWithTitle(message.c_str(), title.Str().c_str(), 48, false);
    return false;
}
