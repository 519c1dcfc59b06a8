#include "FindReplace/FindReplaceManager.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocMessages.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "FindReplace/FindReplaceModels.h"
#include "FindReplace/FindReplaceObjects_p.h"
#include "FindReplace/FindReplaceMovieBrowser.h"
#include "Library/LibraryController.h"
#include "Library/LibraryTransaction.h"
#include "AppFramework/SketchDocModel.h"
#include "MFCInfrastructure/ObserverLink.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/SketchDocMessages.h"
#include "ObjectStore/TextBehavior.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Localizer.h"
#include "Utility/StringUtilities.h"
#include "AppMessages/AppDocuments.h"

namespace kestoauth {

using findreplace::FrameOf;
using findreplace::InstanceOn;
using findreplace::PageOf;
using findreplace::Text;

namespace {

constexpr char16_t kPrefSection[] = u"FindReplacePanel";
constexpr char16_t kPrefType[] = u"FindReplaceSearchType";
constexpr char16_t kPrefContext[] = u"FindReplaceSearchContext";

constexpr char kNothingFound[] = "$$$/IDS_FINDREPLACE_NOTHINGFOUND=No items found.";
constexpr char kEndOfDocument[] =
    "$$$/IDS_FINDREPLACE_ENDOFDOC=The end of of the document was reached.^nThe search will continue from the start.";
constexpr char kEndOfLastDocument[] =
    "$$$/IDS_FINDREPLACE_ENDOFLASTDOC=The end of of the selected search context was reached.^nThe search will "
    "continue from the beginning.";
constexpr char kSearching[] = "$$$/IDS_FINDREPLACE_SEARCHING=Searching...";
constexpr char kUpdating[] = "$$$/IDS_FINDREPLACE_UPDATING=Updating internal database...";
constexpr char kFound[] = "$$$/IDS_FINDREPLACE_FOUNDX=Found @0 items.";
constexpr char kFoundReplaced[] = "$$$/IDS_FINDREPLACE_FOUNDXREPLACED=Found and replaced @0 items.";
// What a code or text search that found nothing looked through.
constexpr char kSearchedText[] =
    "$$$/IDS_FINDREPLACE_SEARCHED_TEXT=Text searches @0; frame scripts are searched by Code.";
constexpr char kKindTextFields[] = "$$$/IDS_FINDREPLACE_KIND_TEXTFIELDS=text fields";
constexpr char kKindNames[] = "$$$/IDS_FINDREPLACE_KIND_NAMES=frame labels, layer names and component parameters";
constexpr char kSearchedNothing[] =
    "$$$/IDS_FINDREPLACE_SEARCHED_NONE=Text searches nothing while both of its options are off.";
constexpr char kSearchedCode[] =
    "$$$/IDS_FINDREPLACE_SEARCHED_CODE=Code searches frame scripts; text on the stage is searched by Text.";
// The name of a Replace All's step in the history and the Edit menu.
constexpr char kReplaceAllStep[] = "$$$/IDS_FINDREPLACE_REPLACEALL_STEP=Replace All";
// A Replace All is one step of the kind that modifies the document.
constexpr EDIT_TYPE kReplaceAllEditType = 277;
constexpr char kPatternStopped[] =
    "$$$/IDS_FINDREPLACE_PATTERNSTOPPED=The search was stopped: the expression ran too long.";

FindReplaceManager::UsageLogProc s_usageLog = nullptr;

CString Counted(const char* key, int count)
{
    std::u16string text = LoadLocalizedText(key);
    const std::u16string number = CString::FromUtf8(std::to_string(count)).Str();
    const size_t at = text.find(u"@0");
    if (at != std::u16string::npos)
        text.replace(at, 2, number);
    return CString(text);
}

// The page's library item lies in the library's trash.
bool InTrash(const CDocumentPage* page)
{
    return page->GetParentID() == kTrashFolderID;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

FindReplaceManager::FindReplaceManager(FindReplacePanelHost* panel, std::unique_ptr<FindReplaceEnvironment> environment)
    : m_panel(panel), m_environment(environment ? std::move(environment) : MakeApplicationEnvironment())
{
    sInstance = this;
    CSketchView::SetGlobalFindNextHandler([this] { DoFindNext(); });
    orrin::messaging::Listener<const orrin::app::DocStatusMessage&>::ListenTo(
        orrin::app::DocumentApplication::GetDocStatusNotifier());
}

FindReplaceManager::~FindReplaceManager()
{
    if (sInstance == this) {
        sInstance = nullptr;
        CSketchView::SetGlobalFindNextHandler({});
    }
    StopListeningToCurrent();
    ReleasePages();
    orrin::messaging::Listener<const orrin::app::DocStatusMessage&>::StopListening();
}

void FindReplaceManager::SetUsageLogProc(UsageLogProc proc)
{
    s_usageLog = proc;
}

void FindReplaceManager::LogUsage(const CString& event) const
{
    if (s_usageLog)
        s_usageLog("Sketch Command", event);
}

void FindReplaceManager::ConstructSectionContainer(FindReplaceSectionContainer* container)
{
    m_sections = container;
    if (!container) {
        m_result = nullptr;
        m_codeHeaderModel = nullptr;
        m_textHeaderModel = nullptr;
        m_fontHeaderModel = nullptr;
        m_colorHeaderModel = nullptr;
        m_libraryHeaderModel = nullptr;
        m_codeOptionsModel = nullptr;
        m_textOptionsModel = nullptr;
        m_colorOptionsModel = nullptr;
        return;
    }
    m_codeHeaderModel = &container->codeHeader;
    m_textHeaderModel = &container->textHeader;
    m_fontHeaderModel = &container->fontHeader;
    m_colorHeaderModel = &container->colorHeader;
    m_libraryHeaderModel = &container->libraryHeader;
    m_codeOptionsModel = &container->codeOptions;
    m_textOptionsModel = &container->textOptions;
    m_colorOptionsModel = &container->colorOptions;
    m_result = &container->results;
}

void FindReplaceManager::Initialize()
{
    if (!m_sections)
        return;
    StopListeningToCurrent();
    m_currentDocument = nullptr;
    m_firstSearch = true;
    m_resetPending = false;
    m_navigating = false;
    m_batchRunning = false;
    ResetResume();
    m_libraryNames.clear();
    m_searchType = std::clamp(kestoprocore::KSPreferences::GetProfileInt(kPrefSection, kPrefType, kSearchText), 0, 7);
    if (m_searchType == kSearchCode || m_searchType == kSearchText)
        m_lastTypedType = m_searchType;
    m_searchContext =
        std::clamp(kestoprocore::KSPreferences::GetProfileInt(kPrefSection, kPrefContext, kContextDocument), 0, 3);
    m_sections->searchType.SetValue(m_searchType);
    m_sections->searchContext.SetValue(m_searchContext);
    m_sections->UpdateCurrentSubSections(m_searchType);
    GetAllOpenedDocuments();
    ActivateDoc(m_environment->GetActiveDocument());
    CheckSearchContextPopup();
    CheckSearchTypePopup();
    if (m_searchType == kSearchFont)
        m_fontHeaderModel->UpdateFontMenu();
    RefreshLibrary();
    UpdateButtonStatus();
    InitialFocus();
    m_initialised = true;
}

void FindReplaceManager::UnInitialize()
{
    m_initialised = false;
    ReleasePages();
    m_locationCache.clear();
    m_objects.clear();
    StopListeningToCurrent();
    m_currentDocument = nullptr;
    m_documentCursor = m_documents.size();
    m_listDirty = false;
    kestoprocore::KSPreferences::WriteProfileInt(kPrefSection, kPrefType, m_searchType);
    kestoprocore::KSPreferences::WriteProfileInt(kPrefSection, kPrefContext, m_searchContext);
}

void FindReplaceManager::InitialFocus()
{
    if (m_panel)
        m_panel->ChangeInitialFocus();
}

// ---------------------------------------------------------------------------
// Documents and the object list

CSketchDoc* FindReplaceManager::Drawing(kestopro::BaseDocument* document) const
{
    return document ? m_environment->GetDrawing(document) : nullptr;
}

void FindReplaceManager::GetAllOpenedDocuments()
{
    std::vector<kestopro::BaseDocument*> open;
    m_environment->GetOpenDocuments(open);
    m_documents.clear();
    for (kestopro::BaseDocument* document : open)
        if (document && !kestopro::appdocuments::Is(document, kestopro::appdocuments::Kind::kMovie))
            m_documents.push_back(document);
    m_documentCursor = DocumentPosition(m_currentDocument);
}

size_t FindReplaceManager::DocumentPosition(kestopro::BaseDocument* document) const
{
    const auto at = std::find(m_documents.begin(), m_documents.end(), document);
    return static_cast<size_t>(at - m_documents.begin());
}

void FindReplaceManager::StopListeningToCurrent()
{
    if (!m_listenedDrawing)
        return;
    orrin::messaging::Listener<const DocumentModifiedMessage&>::StopListening();
    orrin::messaging::Listener<const LibraryItemChangedMessage&>::StopListening();
    m_listenedDrawing = nullptr;
}

void FindReplaceManager::ActivateDoc(kestopro::BaseDocument* document)
{
    if (document == m_currentDocument || kestopro::appdocuments::Is(document, kestopro::appdocuments::Kind::kMovie))
        return;
    StopListeningToCurrent();
    m_currentDocument = document;
    m_documentCursor = DocumentPosition(document);
    m_listDirty = true;
    PopulateCurrentList();
    m_line = m_index = m_paramIndex = m_valueIndex = 0;
    if (CSketchDoc* drawing = CurrentDrawing()) {
        orrin::messaging::Listener<const DocumentModifiedMessage&>::ListenTo(
            BroadcastersOf(*drawing).GetModifiedBroadcaster());
        if (CLibraryController* library = drawing->GetLibraryController())
            orrin::messaging::Listener<const LibraryItemChangedMessage&>::ListenTo(library->m_itemChangedBroadcaster);
        m_listenedDrawing = drawing;
    }
}

void FindReplaceManager::ReleasePages()
{
    for (CDocumentPage* page : m_pages)
        page->Release();
    m_pages.clear();
}

void FindReplaceManager::ResetResume()
{
    m_stage = m_line = m_index = m_paramIndex = m_valueIndex = 0;
}

void FindReplaceManager::PopulateCurrentList()
{
    if (!m_listDirty)
        return;
    ReleasePages();
    m_locationCache.clear();
    m_objects.clear();
    m_cursor = 0;
    if (CSketchDoc* drawing = CurrentDrawing()) {
        CString saved;
        if (m_sections) {
            saved = m_sections->GetExtraInfo(FindReplaceSectionContainer::kResults);
            m_sections->SetExtraInfo(FindReplaceSectionContainer::kResults, Text(kUpdating));
        }
        const CSketchDocPages& pages = PagesOf(*drawing);
        for (CDocumentPage* page = pages.GetFirstPage(); page; page = page->GetNextPage())
            if (!InTrash(page))
                ParseDocumentPage(page);
        for (CDocumentPage* page = pages.GetFirstSymbol(); page; page = page->GetNextPage())
            if (!InTrash(page))
                ParseDocumentPage(page);
        if (m_sections)
            m_sections->SetExtraInfo(FindReplaceSectionContainer::kResults, saved);
    }
    m_cursor = 0;
    ResetResume();
    m_listDirty = false;
}

void FindReplaceManager::ParseDocumentPage(CDocumentPage* page)
{
    if (!page || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
        return;
    page->AddRef();
    m_pages.push_back(page);
    CPicPage* root = page->GetContent();
    if (!root)
        return;
    m_objects.push_back(root);
    for (CPicObj* layer = root->GetFirstChild(); layer; layer = layer->GetNext()) {
        if (!layer->IsPicLayer())
            continue;
        m_objects.push_back(layer);
        for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext()) {
            if (!frame->IsPicFrame())
                continue;
            m_objects.push_back(frame);
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
                ParseGenericPicObj(object);
                if (object->IsPicSymbol())
                    ParseDocumentPage(static_cast<CPicSymbol*>(object)->GetLibraryPage());
            }
        }
    }
}

void FindReplaceManager::ParseGenericPicObj(CPicObj* object)
{
    m_objects.push_back(object);
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        ParseGenericPicObj(child);
}

bool FindReplaceManager::IsLive(const FindReplaceNavPoint& entry)
{
    // Destroyed (an object made since at its address is another): the link
    // emptied. Removed by an edit and kept for its Undo: on no page.
    CPicObj* object = entry.m_object;
    if (!object || !entry.m_link || entry.m_link->Get() != object)
        return false;
    CSketchDoc* drawing = Drawing(entry.m_document);
    CDocumentPage* page = PageOf(object);
    if (!drawing || !page || InTrash(page))
        return false;
    const CSketchDocPages& pages = PagesOf(*drawing);
    for (CDocumentPage* first : {pages.GetFirstPage(), pages.GetFirstSymbol()})
        for (CDocumentPage* each = first; each; each = each->GetNextPage())
            if (each == page)
                return true;
    return false;
}

bool FindReplaceManager::IsRefused(const FindReplaceNavPoint& entry)
{
    return entry.m_replaced || (entry.m_link && !IsLive(entry));
}

void FindReplaceManager::ShowRow(FindReplaceNavPoint& entry, bool edit)
{
    if (IsRefused(entry))
        return;
    m_navigating = true;
    NavigateTo(entry, edit);
    m_navigating = false;
}

bool FindReplaceManager::IsInCurrentScene(CPicObj* object)
{
    CSketchView* view = m_environment->GetActiveStageView();
    if (!view)
        return false;
    CDocumentPage* page = PageOf(object);
    return page && (page == view->GetPage() || InstanceOn(page, view->GetPage()));
}

bool FindReplaceManager::IsInCurrentFrame(CPicObj* object)
{
    CSketchView* view = m_environment->GetActiveStageView();
    if (!view)
        return false;
    CDocumentPage* page = PageOf(object);
    if (!page)
        return false;
    if (page != view->GetPage()) {
        object = InstanceOn(page, view->GetPage());
        if (!object)
            return false;
    }
    CPicFrame* frame = FrameOf(object);
    if (!frame || frame->Layer() != view->ActiveLayer())
        return false;
    const int active = view->ActiveFrame();
    return active >= frame->FrameNum() && active <= frame->FrameNum() + frame->GetDuration() - 1;
}

bool FindReplaceManager::PassesContext(CPicObj* object)
{
    switch (m_searchContext) {
    case kContextFrame: return IsInCurrentFrame(object);
    case kContextScene: return IsInCurrentScene(object);
    default: return true;
    }
}

void FindReplaceManager::ResetIterator()
{
    ClearLog();
    m_cursor = 0;
    ResetResume();
    m_documentCursor = DocumentPosition(m_currentDocument);
}

void FindReplaceManager::ClearLog()
{
    if (m_batchRunning)
        return;
    if (m_result)
        m_result->ClearRows();
    m_log.clear();
    ResetStatusBar();
}

void FindReplaceManager::ResetStatusBar()
{
    SetStatus(CString());
}

void FindReplaceManager::SetStatus(const CString& text)
{
    if (m_sections)
        m_sections->SetExtraInfo(FindReplaceSectionContainer::kResults, text);
}

void FindReplaceManager::Message(const char* key)
{
    m_environment->ShowMessage(Text(key));
}

bool FindReplaceManager::AtSearchStart() const
{
    const bool scriptDocument = m_currentDocument && !CurrentDrawing();
    if (m_searchType == kSearchCode && scriptDocument)
        return m_line == 0 && m_index == 0;
    return m_cursor == 0;
}

void FindReplaceManager::SeekToStageObjectIfPossible()
{
    CSketchView* view = m_environment->GetActiveStageView();
    CPicObj* edited = view ? view->ActiveText() : nullptr;
    if (!edited)
        return;
    for (size_t i = m_cursor; i < m_objects.size(); ++i) {
        if (m_objects[i] != edited)
            continue;
        ITextBehavior* text = edited->GetTextBehavior();
        int start = 0, end = 0;
        if (text)
            text->GetRange(start, end, false);
        int line = 0, column = 0;
        m_cursor = i;
        ResetResume();
        m_stage = 1;
        if (text && text->GetLineAndIndexForRawIndex(start, line, column)) {
            m_line = line;
            m_index = column;
        }
        return;
    }
    ResetIterator();
}

// ---------------------------------------------------------------------------
// Logging

void FindReplaceManager::AddToLog(int kind, CPicObj* object, const CString& contextText, const CString& matchText,
                                  const CString& typeText, int startLine, int startIndex, int endLine, int endIndex,
                                  const SRGB* fillColor, const SRGB* strokeColor, CMediaElem* mediaBits,
                                  const CString& locationSuffix)
{
    FindReplaceNavPoint entry;
    entry.m_kind = kind;
    entry.m_object = object;
    entry.m_document = m_currentDocument;
    entry.m_startLine = startLine;
    entry.m_startIndex = startIndex;
    entry.m_endLine = endLine;
    entry.m_endIndex = endIndex;
    if (fillColor) {
        entry.m_fillColor = *fillColor;
        entry.m_hasFillColor = true;
    }
    if (strokeColor) {
        entry.m_strokeColor = *strokeColor;
        entry.m_hasStrokeColor = true;
    }
    entry.m_mediaBits = mediaBits;
    if (object) {
        // Rows of one object (matches in one text) share its link.
        if (!m_log.empty() && m_log.back().m_object == object && m_log.back().m_link &&
            m_log.back().m_link->Get() == object) {
            entry.m_link = m_log.back().m_link;
        } else {
            entry.m_link = std::make_shared<CObserverLink>();
            entry.m_link->Set(object);
        }
    }
    entry.m_matchText = matchText;
    entry.m_contextText = contextText;
    entry.m_title = CString(kestopro::appdocuments::TitleOf(m_currentDocument));
    // A drawing saved under another name renames its rows.
    if (CSketchDoc* drawing = CurrentDrawing())
        orrin::messaging::Listener<const ::DocumentTitleChangedMessage&>::ListenTo(
            drawing->GetTitleChangedBroadcaster());
    m_log.push_back(entry);
    if (!m_result)
        return;
    std::u16string location = entry.m_title.Str();
    if (object) {
        location += u" -> ";
        location += GetLocationString(object).Str();
    }
    location += locationSuffix.Str();
    m_result->AddResult(CString(location), contextText, typeText, m_batchRunning);
}

// ---------------------------------------------------------------------------
// The search

bool FindReplaceManager::FindNextItem()
{
    LogUsage(CString(u"Find and Replace  Find Next Called"));
    if (m_searchType == kSearchCode && m_currentDocument && !CurrentDrawing()) {
        if (FindNextCode(m_currentDocument))
            return true;
        m_line = m_index = m_paramIndex = m_valueIndex = 0;
    }
    static const char16_t* const kTypeNames[] = {u"Code",   u"Text",  u"Font",  u"Color",
                                                 u"Symbol", u"Sound", u"Video", u"Bitmap"};
    while (m_cursor < m_objects.size()) {
        CPicObj* object = m_objects[m_cursor];
        if (PassesContext(object)) {
            bool found = false;
            switch (m_searchType) {
            case kSearchCode:
                if (object->IsPicFrame()) {
                    auto* frame = static_cast<CPicFrame*>(object);
                    if (frame->Actions().HasActions())
                        found = FindNextCode_Internal(frame->Actions().GetActionText(), frame);
                }
                break;
            case kSearchText: found = FindNextText(); break;
            case kSearchFont: found = FindNextFont(); break;
            case kSearchColor: found = FindNextColor(); break;
            default:
                found = FindNextLibraryItem();
                if (found) {
                    ++m_cursor;
                    ResetResume();
                }
                break;
            }
            if (found) {
                LogUsage(CString(u"Find and Replace searched for: ") + CString(kTypeNames[m_searchType]));
                return true;
            }
        }
        ResetResume();
        ++m_cursor;
    }
    return false;
}

void FindReplaceManager::ShowNewRow()
{
    if (!m_result || m_log.empty())
        return;
    const int row = static_cast<int>(m_log.size()) - 1;
    m_result->SetSelectedRowIndex(row);
    m_result->MakeRowVisible(row);
    ShowRow(m_log[static_cast<size_t>(row)], false);
    if (m_sections)
        m_sections->OpenSection(FindReplaceSectionContainer::kResults, true);
}

bool FindReplaceManager::BeginStep()
{
    if (!m_initialised)
        return false;
    m_patternStopped = false;
    if (m_resetPending) {
        ResetIterator();
        m_resetPending = false;
    }
    PopulateCurrentList();
    SetStatus(Text(kSearching));
    return true;
}

void FindReplaceManager::EndStep(bool replaced)
{
    ResetStatusBar();
    if (m_patternStopped)
        SetStatus(Text(kPatternStopped));
    if (m_searchType == kSearchCode && m_codeHeaderModel) {
        m_codeHeaderModel->UpdateFindHistory();
        if (replaced)
            m_codeHeaderModel->UpdateReplaceHistory();
    }
}

CString FindReplaceManager::SearchedKinds() const
{
    // A stopped expression is the reason by itself (the status says so).
    if (m_patternStopped)
        return CString();
    if (m_searchType == kSearchCode)
        return CurrentDrawing() ? Text(kSearchedCode) : CString();
    if (m_searchType != kSearchText || !m_textOptionsModel)
        return CString();
    const bool fields = m_textOptionsModel->m_textFieldContents;
    const bool names = m_textOptionsModel->m_framesLayersParameters;
    if (!fields && !names)
        return Text(kSearchedNothing);
    CString kinds = fields ? Text(kKindTextFields) : CString();
    if (names)
        kinds += (fields ? CString(u", ") : CString()) + Text(kKindNames);
    std::u16string text = LoadLocalizedText(kSearchedText);
    const size_t at = text.find(u"@0");
    if (at != std::u16string::npos)
        text.replace(at, 2, kinds.Str());
    return CString(text);
}

void FindReplaceManager::NothingFound()
{
    // What the search looked through follows: a text search does not read
    // frame scripts, nor a code search the stage's text.
    CString text = Text(kNothingFound);
    if (const CString searched = SearchedKinds(); !searched.IsEmpty())
        text += CString(u"\n") + searched;
    m_environment->ShowMessage(text);
    ResetIterator();
    InitialFocus();
}

void FindReplaceManager::EveryDocument(const std::function<void()>& search)
{
    if (m_searchContext != kContextAllDocuments || m_documents.size() < 2) {
        search();
        return;
    }
    // From the current document on, and back to it at the end.
    kestopro::BaseDocument* first = m_currentDocument;
    const size_t start = DocumentPosition(first) % m_documents.size();
    const std::vector<kestopro::BaseDocument*> documents = m_documents;
    for (size_t k = 0; k < documents.size(); ++k) {
        ActivateDoc(documents[(start + k) % documents.size()]);
        ResetIterator();
        search();
    }
    ActivateDoc(first);
}

void FindReplaceManager::DoFindNext()
{
    if (!BeginStep())
        return;
    if (m_firstSearch) {
        m_firstSearch = false;
        SeekToStageObjectIfPossible();
    }
    // A second round starts at the first object, so it ends on a match or
    // with "No items found.".
    for (int round = 0; round < 2; ++round) {
        const bool atStart = AtSearchStart();
        if (FindNextItem()) {
            ShowNewRow();
            break;
        }
        if (atStart || round == 1) {
            NothingFound();
            break;
        }
        Message(kEndOfDocument);
        ResetIterator();
    }
    EndStep(false);
}

void FindReplaceManager::DoFindAll()
{
    if (!m_initialised)
        return;
    m_patternStopped = false;
    ClearLog();
    PopulateCurrentList();
    LogUsage(CString(u"Find and Replace  Find All Called"));
    SetStatus(Text(kSearching));
    m_firstSearch = false;
    m_batchRunning = true;
    ResetIterator();
    int count = 0;
    EveryDocument([&] {
        while (FindNextItem())
            ++count;
    });
    if (m_result) {
        m_result->ForceLayout();
        if (m_result->GetRowCount() > 0) {
            m_result->MakeRowVisible(0);
            m_result->SetSelectedRowIndex(0);
            ShowRow(m_log.front(), false);
        }
    }
    FinishBatch(count > 0, kFound, count, false);
}

void FindReplaceManager::FinishBatch(bool found, const char* key, int count, bool replaced)
{
    m_batchRunning = false;
    m_resetPending = true;
    if (!found) {
        NothingFound();
        SetStatus(m_patternStopped ? Text(kPatternStopped) : Text(kNothingFound));
    } else {
        // A stopped expression may have hidden matches in other objects.
        SetStatus(m_patternStopped ? Counted(key, count) + u" " + Text(kPatternStopped) : Counted(key, count));
        if (m_sections)
            m_sections->OpenSection(FindReplaceSectionContainer::kResults, true);
    }
    if (m_searchType == kSearchCode && m_codeHeaderModel) {
        m_codeHeaderModel->UpdateFindHistory();
        if (replaced)
            m_codeHeaderModel->UpdateReplaceHistory();
    }
}

bool FindReplaceManager::FindInNextDocument()
{
    if (m_documents.empty())
        return false;
    // A cursor already at the end (the current document is not in the
    // list, as after it closed) wraps with the message too.
    if (m_documentCursor < m_documents.size())
        ++m_documentCursor;
    if (m_documentCursor >= m_documents.size()) {
        Message(kEndOfLastDocument);
        m_documentCursor = 0;
    }
    const size_t start = m_documentCursor;
    const std::vector<kestopro::BaseDocument*> documents = m_documents;
    for (size_t k = 0; k < documents.size(); ++k) {
        kestopro::BaseDocument* document = documents[(start + k) % documents.size()];
        // Activating starts the document's own list over; the rows of the
        // documents already searched stay.
        ActivateDoc(document);
        if (FindNextItem()) {
            ShowNewRow();
            return true;
        }
    }
    NothingFound();
    return false;
}

void FindReplaceManager::DoReplace()
{
    if (!BeginStep())
        return;
    LogUsage(CString(u"Find and Replace Replace Called"));
    const size_t cursor = m_cursor;
    const bool replaced = ReplaceCurrentItem();
    const bool scriptDocument = m_currentDocument && !CurrentDrawing();
    const bool atStart = (m_searchType == kSearchCode && scriptDocument) ? (m_line == 0 && m_index == 0) : cursor == 0;
    const bool all = m_searchContext == kContextAllDocuments && m_documents.size() >= 2;
    if (FindNextItem()) {
        ShowNewRow();
        if (!replaced)
            ReplaceCurrentItem();
    } else if (atStart) {
        if (all)
            FindInNextDocument();
        else
            NothingFound();
        if (!replaced)
            ReplaceCurrentItem();
    } else if (all) {
        if (!replaced) {
            FindInNextDocument();
            ReplaceCurrentItem();
        }
    } else {
        Message(kEndOfDocument);
        ResetIterator();
        if (!replaced) {
            if (FindNextItem())
                ShowNewRow();
            else
                NothingFound();
            ReplaceCurrentItem();
        }
    }
    EndStep(true);
}

bool FindReplaceManager::ReplaceCurrentItem()
{
    m_replaceChanged = false;
    if (!m_result)
        return false;
    const int row = m_result->GetSelectedRowIndex();
    if (row < 0 || static_cast<size_t>(row) >= m_log.size())
        return false;
    FindReplaceNavPoint& entry = m_log[static_cast<size_t>(row)];
    if (entry.m_replaced || !ValidateNavPoint(entry))
        return false;
    switch (m_searchType) {
    case kSearchCode: return ReplaceCurrentCode(entry);
    case kSearchText: return ReplaceCurrentText(entry);
    case kSearchFont: return ReplaceCurrentFont(entry);
    case kSearchColor: return ReplaceCurrentColor(entry);
    default: return ReplaceCurrentLibraryItem(entry);
    }
}

void FindReplaceManager::DoReplaceAll()
{
    if (!m_initialised)
        return;
    m_patternStopped = false;
    ClearLog();
    LogUsage(CString(u"Find and Replace  Replace All Called"));
    PopulateCurrentList();
    SetStatus(Text(kSearching));
    m_batchRunning = true;
    ResetIterator();
    // Only the matches whose replacement changed the document count: not a
    // sound object or a component value left as it was, the same item or
    // style kept, nor anything without a stage view to replace on.
    int replaced = 0;
    const auto replaceAllHere = [&] {
        // The replacements of a drawing are one step of its history, whatever
        // pages they change (frame scripts, text, colours, symbols); those of
        // a script document one edit of its editor.
        std::optional<CLibraryTransaction> step;
        CSketchDoc* drawing = CurrentDrawing();
        if (drawing) {
            TransactionDescriptor descriptor(kReplaceAllEditType);
            descriptor.SetUndoString(Text(kReplaceAllStep));
            step.emplace(ModelOf(drawing), descriptor);
        }
        kestopro::BaseDocument* script = drawing ? nullptr : m_currentDocument;
        if (script)
            m_environment->GroupScriptEdits(script, true);
        int here = 0;
        try {
            while (FindNextItem()) {
                const int row = static_cast<int>(m_log.size()) - 1;
                m_result->SetSelectedRowIndex(row);
                m_result->MakeRowVisible(row);
                // The list is not rebuilt in between: the replacers keep the
                // resume position in step with their change.
                ReplaceCurrentItem();
                if (m_replaceChanged)
                    ++here;
            }
        } catch (CException* e) {
            // A replacement that failed takes the whole step back.
            delete e;
            here = 0;
            if (step)
                step->Abort();
        } catch (CException&) {
            here = 0;
            if (step)
                step->Abort();
        }
        if (script)
            m_environment->GroupScriptEdits(script, false);
        // A Replace All that changed nothing leaves no step (what its
        // navigations recorded is the state as it still is).
        if (step && here == 0)
            step->Discard();
        replaced += here;
    };
    if (m_result) {
        // The replaced fields, labels, names and shapes are recomputed once,
        // after the last replacement (a recoloured shape's edit is closed as
        // its page's part of the step ends).
        std::optional<CDocumentPage::UpdateHold> hold;
        if (m_holdStepUpdates && (m_searchType == kSearchText || m_searchType == kSearchFont ||
                                  m_searchType == kSearchColor))
            hold.emplace();
        m_holdingUpdates = hold.has_value();
        m_replacingAll = true;
        EveryDocument(replaceAllHere);
        m_replacingAll = false;
        m_holdingUpdates = false;
        hold.reset();
        m_result->ForceLayout();
    }
    FinishBatch(!m_log.empty(), kFoundReplaced, replaced, true);
}

// ---------------------------------------------------------------------------
// Buttons, popups and library names

void FindReplaceManager::UpdateButtonStatus()
{
    if (!m_sections)
        return;
    const bool everywhere = m_searchType == kSearchCode || m_searchType == kSearchText || m_searchType == kSearchColor;
    const bool all = m_searchContext == kContextAllDocuments;
    FindReplaceButtonBar& buttons = m_sections->buttons;
    buttons.EnableFindButton(!all);
    buttons.EnableFindAllButton(true);
    buttons.EnableReplaceButton(!all || everywhere);
    buttons.EnableReplaceAllButton(!all || everywhere);
    const bool replaceOn = !(all && !everywhere);
    switch (m_searchType) {
    case kSearchCode: m_codeHeaderModel->m_replaceEnabled = replaceOn; break;
    case kSearchText: m_textHeaderModel->m_replaceEnabled = replaceOn; break;
    case kSearchFont: m_fontHeaderModel->m_replaceEnabled = replaceOn; break;
    case kSearchColor: m_colorHeaderModel->m_replaceEnabled = replaceOn; break;
    default: m_libraryHeaderModel->m_replaceEnabled = replaceOn; break;
    }
}

void FindReplaceManager::CheckSearchContextPopup()
{
    if (!m_sections)
        return;
    const bool drawing = CurrentDrawing() != nullptr;
    m_sections->searchContext.DisableItem(kContextFrame, !drawing);
    m_sections->searchContext.DisableItem(kContextScene, !drawing);
    if (!drawing && m_searchContext < kContextDocument)
        SetSearchContext(kContextDocument);
}

void FindReplaceManager::CheckSearchTypePopup()
{
    if (!m_sections)
        return;
    const bool onlyCode = m_searchContext == kContextDocument && m_currentDocument && !CurrentDrawing();
    for (int type = kSearchText; type <= kSearchBitmap; ++type)
        m_sections->searchType.DisableItem(type, onlyCode);
    if (onlyCode && m_searchType != kSearchCode)
        SetSearchType(kSearchCode);
}

void FindReplaceManager::SetSearchType(int type)
{
    if (type == m_searchType || type < 0 || type > kSearchBitmap)
        return;
    m_searchType = type;
    CarryTypedTexts(type);
    if (m_sections) {
        m_sections->searchType.SetValue(type);
        m_sections->UpdateCurrentSubSections(type);
    }
    ResetIterator();
    if (type == kSearchFont && m_fontHeaderModel)
        m_fontHeaderModel->UpdateFontMenu();
    RefreshLibrary();
    UpdateButtonStatus();
}

void FindReplaceManager::CarryTypedTexts(int type)
{
    if (type != kSearchCode && type != kSearchText)
        return;
    // What was typed into the find and replace fields of the code or text
    // search last shown stays in the fields of the one shown now (an empty
    // field leaves the other's text, a code text from its history say).
    if (m_codeHeaderModel && m_textHeaderModel && m_lastTypedType != type) {
        const auto carry = [](const CString& from, const CString& to, const auto& set) {
            if (!from.IsEmpty() && from != to)
                set(from);
        };
        FindReplaceCodeHeaderModel& code = *m_codeHeaderModel;
        FindReplaceTextHeaderModel& text = *m_textHeaderModel;
        if (type == kSearchCode) {
            carry(text.FindString(), code.FindString(), [&](const CString& s) { code.SetFindString(s); });
            carry(text.m_replaceText, code.m_replaceString, [&](const CString& s) { code.SetReplaceString(s); });
        } else {
            carry(code.FindString(), text.FindString(), [&](const CString& s) { text.SetFindString(s); });
            carry(code.m_replaceString, text.m_replaceText, [&](const CString& s) { text.SetReplaceText(s); });
        }
    }
    m_lastTypedType = type;
}

void FindReplaceManager::SetSearchContext(int context)
{
    if (context < 0 || context > kContextAllDocuments)
        return;
    m_searchContext = context;
    if (m_sections)
        m_sections->searchContext.SetValue(context);
    ResetIterator();
    CheckSearchTypePopup();
    RefreshLibrary();
    UpdateButtonStatus();
}

void FindReplaceManager::RefreshLibrary()
{
    if (m_searchType < kSearchSymbol || !m_libraryHeaderModel)
        return;
    m_libraryNames.clear();
    if (m_searchContext == kContextAllDocuments)
        for (kestopro::BaseDocument* document : m_documents)
            ReadLibrary(document);
    else
        ReadLibrary(m_currentDocument);
    // "Star 2" before "Star 10", letter case aside.
    SortStringArray(m_libraryNames);
    m_libraryHeaderModel->RefreshList(m_libraryNames);
}

void FindReplaceManager::ReadLibrary(kestopro::BaseDocument* document)
{
    CSketchDoc* drawing = Drawing(document);
    if (!drawing)
        return;
    TVectorOfLibraryItems items;
    switch (m_searchType) {
    case kSearchSymbol: FindReplaceMovieBrowser::BuildLibrarySymbolList(*drawing, items); break;
    case kSearchSound: FindReplaceMovieBrowser::BuildLibrarySoundList(*drawing, items); break;
    case kSearchVideo: FindReplaceMovieBrowser::BuildLibraryVideoList(*drawing, items); break;
    default: FindReplaceMovieBrowser::BuildLibraryBitmapList(*drawing, items); break;
    }
    FindReplaceMovieBrowser::GetLibraryNames(items, m_libraryNames);
}

// ---------------------------------------------------------------------------
// Results list

void FindReplaceManager::OnLocationClick()
{
    const int row = m_result ? m_result->GetSelectedRowIndex() : -1;
    if (row >= 0 && static_cast<size_t>(row) < m_log.size())
        ShowRow(m_log[static_cast<size_t>(row)], false);
}

void FindReplaceManager::OnLocationDoubleClick()
{
    const int row = m_result ? m_result->GetSelectedRowIndex() : -1;
    if (row >= 0 && static_cast<size_t>(row) < m_log.size())
        ShowRow(m_log[static_cast<size_t>(row)], true);
}

// ---------------------------------------------------------------------------
// Listening

void FindReplaceManager::ListenToMessage(const DocumentModifiedMessage&)
{
    if (CurrentDrawing() && !m_navigating)
        m_listDirty = true;
}

void FindReplaceManager::ListenToMessage(const LibraryItemChangedMessage&)
{
    RefreshLibrary();
    UpdateButtonStatus();
}

void FindReplaceManager::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    kestopro::BaseDocument* document = kestopro::appdocuments::DocumentOf(message.GetDocument());
    if (!document || kestopro::appdocuments::Is(document, kestopro::appdocuments::Kind::kMovie))
        return;
    const bool visible = !m_panel || m_panel->IsPanelVisible();
    if (message.IsClosing()) {
        for (FindReplaceNavPoint& entry : m_log)
            if (entry.m_document == document) {
                entry.m_document = nullptr;
                entry.m_object = nullptr;
                entry.m_link.reset();
            }
        if (document == m_currentDocument) {
            StopListeningToCurrent();
            ReleasePages();
            m_objects.clear();
            m_locationCache.clear();
            m_cursor = 0;
            m_currentDocument = nullptr;
            m_listDirty = true;
        }
        m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), document), m_documents.end());
        m_documentCursor = DocumentPosition(m_currentDocument);
        if (!visible)
            return;
    } else if (!visible) {
        return;
    } else if (message.BecameActive()) {
        if (m_panel)
            m_panel->SetPanelEnabled(true);
        if (std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end())
            m_documents.insert(m_documents.begin(), document);
        ActivateDoc(document);
        CheckSearchContextPopup();
        CheckSearchTypePopup();
        UpdateButtonStatus();
    } else if (document == m_currentDocument && m_panel) {
        m_panel->SetPanelEnabled(false);
    }
    RefreshLibrary();
}

void FindReplaceManager::ListenToMessage(const ::DocumentTitleChangedMessage&)
{
    if (!m_result)
        return;
    bool changed = false;
    const int rows = std::min(m_result->GetRowCount(), static_cast<int>(m_log.size()));
    for (int i = 0; i < rows; ++i) {
        FindReplaceNavPoint& entry = m_log[static_cast<size_t>(i)];
        if (!entry.m_document)
            continue;
        const CString title(kestopro::appdocuments::TitleOf(entry.m_document));
        const CString& location = m_result->GetRow(i).location;
        if (title == entry.m_title || location.Left(entry.m_title.GetLength()) != entry.m_title)
            continue;
        m_result->SetLocation(i, title + location.Mid(entry.m_title.GetLength()));
        entry.m_title = title;
        changed = true;
    }
    if (changed)
        m_result->ForceLayout();
}

}  // namespace kestoauth
