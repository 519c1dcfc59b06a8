/*
 * Groups compiler messages by the script they belong to and ties them to markers in a code editor,
 * so that a message can follow its line while the user types. ErrorsPanelModel finds or makes the
 * list for a position; the list then loads its entries' markers into an editor, reads lines back
 * from them and unloads them. markersLoaded decides which line counts: the marker's while it is
 * true, the stored one otherwise. The lists do not own their entries, which must outlive them.
 */
#include "TarvelPanels/ErrorInfo.h"

#include "ksacompiler/messaging/CompilerErrorData.h"
#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "ActionscriptEditor/TextEditorContainer.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"

namespace kestoauth {

void ErrorInfo::Reset()
{
    line = -1;
    column = -1;
    marker = -1;
    list = nullptr;
    location.clear();
    description.clear();
    isWarning = false;
}

void ErrorInfo::CopyProperties(const CompilerErrorData* data)
{
    // Reset also cuts the link to a list, so a caller sets `list` after this call. Null data
    // leaves a blank entry, and a record without a position keeps line and column at -1.
    Reset();
    if (!data)
        return;
    location = data->GetErrorLocation();
    description = data->GetErrorDescription();
    if (const CompilerErrorInfo* info = data->GetErrorInfo()) {
        line = info->line;
        column = info->column;
        isWarning = info->isWarning;
    }
}

ErrorInfoList::ErrorInfoList(CDocumentPage* page_, CPicObj* object_, std::u16string filePath_)
    : object(object_), page(page_), filePath(std::move(filePath_))
{
    CSketchDoc* owner = page ? page->GetSketchDoc() : nullptr;
    document = owner;
    // Only a list without a file path takes the document's path. It is copied now, so it can still
    // be read once the page and its document are gone.
    if (filePath.empty() && owner)
        documentPath = owner->GetPathName().Str();
}

ErrorInfoList::~ErrorInfoList()
{
    Reset();
}

void ErrorInfoList::Reset()
{
    // This writes into the entries, so none of them may have been freed yet. They stay alive
    // afterwards, merely without a list.
    for (ErrorInfo* entry : entries)
        if (entry)
            entry->list = nullptr;
    markersLoaded = false;
    entries.clear();
    page = nullptr;
    object = nullptr;
    document = nullptr;
    filePath.clear();
    documentPath.clear();
}

void ErrorInfoList::LoadErrorListToTextContainer(TextEditorContainer* editor)
{
    if (!editor || entries.empty())
        return;
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        ErrorInfo* entry = entries[i];
        if (!entry || entry->line < 0)
            continue;
        const int handle = editor->AddErrorMarker(entry->line);
        if (handle != -1) {
            markersLoaded = true;
            entry->marker = handle;
            continue;
        }
        // Refused (a marker stands on the line already): share an earlier
        // entry's marker of the same line.
        entry->marker = -1;
        for (size_t j = i; j-- > 0;) {
            if (entries[j] && entries[j]->line == entry->line) {
                entry->marker = entries[j]->marker;
                markersLoaded = true;
                break;
            }
        }
    }
}

void ErrorInfoList::UpdateLinesFromMarkers(TextEditorContainer* editor)
{
    for (ErrorInfo* entry : entries)
        if (entry)
            entry->line = editor->GetLineNumberFromMarker(entry->marker);
}

void ErrorInfoList::UnloadErrorListFromTextContainer(TextEditorContainer* editor, bool updateLines)
{
    if (editor) {
        // The lines must be read before the loop below drops the handles and the markers are
        // cleared. Without loaded markers the stored lines stand.
        if (updateLines && !entries.empty() && markersLoaded)
            UpdateLinesFromMarkers(editor);
        for (ErrorInfo* entry : entries)
            if (entry)
                entry->marker = -1;
        editor->ClearErrorMarkers();
    }
    markersLoaded = false;
}

int ErrorInfoList::CurrentLine(const ErrorInfo& entry, const TextEditorContainer* editor) const
{
    return markersLoaded && editor ? editor->GetLineNumberFromMarker(entry.marker) : entry.line;
}

void ErrorsPanelModel::ClearAll()
{
    listsByPath.clear();
    listsByObject.clear();
}

ErrorInfoList* ErrorsPanelModel::CreateErrorList(const CompilerErrorInfo* info)
{
    if (!info)
        return nullptr;
    CPicObj* object = static_cast<CPicObj*>(info->object);
    if (object) {
        // The subscript adds an empty slot for a new object, filled at once; later messages of
        // that object get the same list. An object takes precedence over a file path given with
        // it.
        std::unique_ptr<ErrorInfoList>& list = listsByObject[object];
        if (!list)
            list = std::make_unique<ErrorInfoList>(info->page, object, info->filePath);
        return list.get();
    }
    if (!info->filePath.empty()) {
        std::unique_ptr<ErrorInfoList>& list = listsByPath[info->filePath];
        if (!list)
            list = std::make_unique<ErrorInfoList>(info->page, nullptr, info->filePath);
        return list.get();
    }
    return nullptr;
}

ErrorInfoList* ErrorsPanelModel::FindByObject(CPicObj* object) const
{
    const auto found = listsByObject.find(object);
    return found == listsByObject.end() ? nullptr : found->second.get();
}

ErrorInfoList* ErrorsPanelModel::FindByPath(const std::u16string& path) const
{
    const auto found = listsByPath.find(path);
    return found == listsByPath.end() ? nullptr : found->second.get();
}

ErrorInfoList* ErrorsPanelModel::GetErrorList(TextEditorContainer* editor) const
{
    if (!editor || editor->GetEditorType() != kTextEditorTypeFrameScript)
        return nullptr;
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    // The editor must be the open tab itself, because the shown container is asked of that tab's
    // controller and not of `editor`.
    if (!panel || panel != editor || !panel->GetController())
        return nullptr;
    CActionContainer* shown = panel->GetController()->GetShownContainer();
    if (!shown || !shown->IsActionContainerPicFrame())
        return nullptr;
    return FindByObject(static_cast<CFrameActionContainer*>(shown)->GetFrame());
}

void ErrorsPanelModel::ForgetPagesOf(const void* document)
{
    // The page that goes may be freed already: lists compare the document
    // they kept, never reading a page.
    const auto forget = [document](ErrorInfoList& list) {
        if (list.page && list.document == document) {
            list.page = nullptr;
            list.object = nullptr;
        }
    };
    for (auto& entry : listsByPath)
        forget(*entry.second);
    for (auto& entry : listsByObject)
        forget(*entry.second);
}

} // namespace kestoauth
