// The engine of the Find and Replace panel: which documents and objects a
// search walks and in which order (the object list), the resumable iterator
// over them, the matchers of the eight search types (code, text, fonts,
// colours, symbols, sounds, videos, bitmaps), the log whose entries are the
// rows of the results list, navigation to a match, and replacing one match
// (one undoable step) or all of them (one step of each document changed).
//
// One engine per panel; the panel owns it and binds it to its sections (the
// plain models of FindReplaceModels.h). The engine is reachable through
// sInstance, which its constructor sets and its destructor clears: the
// sections' change stamps and the stage's Find Next reach it there. What it
// needs of the application (the open documents, the active stage view, a
// script document's text, message boxes) goes through its environment, so
// that it runs without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "orrin/AppBase.h"
#include "orrin/Messaging.h"
#include "playerengine/Geometry.h"

class CDocumentPage;
class CLibraryItem;
class CMediaElem;
class CObserverLink;
class CPicFrame;
class CPicObj;
class CSketchDoc;
class CSketchView;
class ITextBehavior;
struct DocumentModifiedMessage;
struct LibraryItemChangedMessage;

struct DocumentTitleChangedMessage;

namespace kestopro {
class BaseDocument;
}

namespace kestoauth {

class FindReplacePanelHost;
class FindReplaceSectionContainer;
class FindReplaceSearchResult;
class FindReplaceCodeHeaderModel;
class FindReplaceTextHeaderModel;
class FindReplaceFontHeaderModel;
class FindReplaceColorHeaderModel;
class FindReplaceSymbolHeaderModel;
class FindReplaceTextOptionsModel;
class FindReplaceCodeOptionsModel;
class FindReplaceColorOptionsModel;

// One logged match: a row of the results list.
struct FindReplaceNavPoint {
    enum Kind {
        kFrameLabel = 1,
        kLayerName = 2,
        kComponentValue = 3,
        kTextField = 4,
        kCode = 5,
        kShapeColor = 6,
        kSymbol = 7,
        kSound = 8,
        kBitmap = 9,
        kVideo = 10,
    };

    int32_t m_kind = 0;
    // The frame of a label or a frame script, the layer of a layer name,
    // else the stage object; null in a script document.
    CPicObj* m_object = nullptr;
    // Follows m_object and empties when it is destroyed (rows of one object
    // share it): m_object is followed only while it still reads m_object.
    std::shared_ptr<CObserverLink> m_link;
    // Null once the document closed.
    kestopro::BaseDocument* m_document = nullptr;
    // The document's title as the row's location shows it.
    CString m_title;
    int32_t m_startLine = -1;
    int32_t m_startIndex = -1;
    int32_t m_endLine = -1;
    int32_t m_endIndex = -1;
    SRGB m_fillColor{};
    bool m_hasFillColor = false;
    SRGB m_strokeColor{};
    bool m_hasStrokeColor = false;
    bool m_replaced = false;
    CMediaElem* m_mediaBits = nullptr;
    CString m_matchText;
    CString m_contextText;
};

// What the engine asks of the application; the default one is the running
// application's (FindReplaceManager::MakeApplicationEnvironment).
class FindReplaceEnvironment
{
public:
    virtual ~FindReplaceEnvironment() = default;
    // The open documents in the application's order.
    virtual void GetOpenDocuments(std::vector<kestopro::BaseDocument*>& out) = 0;
    virtual kestopro::BaseDocument* GetActiveDocument() = 0;
    // The drawing of a drawing document; null for other documents.
    virtual CSketchDoc* GetDrawing(kestopro::BaseDocument* document) = 0;
    // The stage view of the active drawing document; null when none.
    virtual CSketchView* GetActiveStageView() = 0;
    // The current text of a script or text document (an open editor's
    // unsaved text included); false for other documents.
    virtual bool GetScriptText(kestopro::BaseDocument* document, CString& text) = 0;
    // Replaces characters [start, end) of that text as one undoable edit;
    // false when nothing was changed.
    virtual bool ReplaceScriptText(kestopro::BaseDocument* document, int start, int end, const CString& text) = 0;
    // The replacements of a Replace All in a script or text document
    // between a begin and an end are one edit of its editor, which one
    // Undo takes back (nothing by default).
    virtual void GroupScriptEdits(kestopro::BaseDocument* /*document*/, bool /*begin*/) {}
    // Brings the document's tab to the front and makes it active.
    virtual void BringToFront(kestopro::BaseDocument* document) = 0;
    // The document's tab, when it is the active one, takes the keyboard
    // focus (nothing by default).
    virtual void FocusTab(kestopro::BaseDocument* /*document*/) {}
    // Selects characters [start, end) of a script or text document's text
    // in its editor and scrolls them into view; false without an editor.
    virtual bool SelectScriptText(kestopro::BaseDocument* document, int start, int end) { return false; }
    // Shows the Actions panel over the frame's script and selects
    // characters [start, end) of it, its editor taking the keyboard focus
    // when `focus` says so; false without the panel.
    virtual bool SelectFrameScriptText(CPicFrame* frame, int start, int end, bool focus) { return false; }
    // Shows the Timeline panel when none is shown, for a layer or frames
    // selected in it.
    virtual void ShowTimeline() {}
    // A message box with an OK button.
    virtual void ShowMessage(const CString& text) = 0;
};

class FindReplaceManager : public orrin::messaging::Listener<const orrin::app::DocStatusMessage&>,
                           public orrin::messaging::Listener<const DocumentModifiedMessage&>,
                           public orrin::messaging::Listener<const LibraryItemChangedMessage&>,
                           public orrin::messaging::Listener<const ::DocumentTitleChangedMessage&>
{
public:
    enum SearchType {
        kSearchCode = 0,
        kSearchText = 1,
        kSearchFont = 2,
        kSearchColor = 3,
        kSearchSymbol = 4,
        kSearchSound = 5,
        kSearchVideo = 6,
        kSearchBitmap = 7,
    };
    enum SearchContext {
        kContextFrame = 0,
        kContextScene = 1,
        kContextDocument = 2,
        kContextAllDocuments = 3,
    };

    // With no environment the running application's is used; a panel may
    // be null (the engine then counts as shown).
    explicit FindReplaceManager(FindReplacePanelHost* panel = nullptr,
                                std::unique_ptr<FindReplaceEnvironment> environment = nullptr);
    ~FindReplaceManager() override;
    FindReplaceManager(const FindReplaceManager&) = delete;
    FindReplaceManager& operator=(const FindReplaceManager&) = delete;

    // The running application's environment, made by the factory the shell
    // installs as it starts; without one, an environment of no documents.
    static std::unique_ptr<FindReplaceEnvironment> MakeApplicationEnvironment();
    using EnvironmentFactory = std::unique_ptr<FindReplaceEnvironment> (*)();
    static void SetApplicationEnvironmentFactory(EnvironmentFactory factory);

    // Life cycle, by the panel.
    void ConstructSectionContainer(FindReplaceSectionContainer* container);
    void Initialize();
    void UnInitialize();
    bool IsInitialised() const { return m_initialised; }

    // Commands of the button bar (and the stage's Find Next); nothing
    // unless initialised.
    virtual void DoFindNext();
    void DoFindAll();
    void DoReplace();
    void DoReplaceAll();

    void SetSearchType(int type);
    void SetSearchContext(int context);
    int GetSearchType() const { return m_searchType; }
    int GetSearchContext() const { return m_searchContext; }
    // A header or options model changed: the next search starts over.
    void OnFindOptionsChanged() { m_resetPending = true; }

    // The results list's row was clicked or double-clicked.
    void OnLocationClick();
    void OnLocationDoubleClick();

    const std::vector<FindReplaceNavPoint>& GetLog() const { return m_log; }
    kestopro::BaseDocument* GetCurrentDocument() const { return m_currentDocument; }
    const std::vector<kestopro::BaseDocument*>& GetDocuments() const { return m_documents; }
    const std::vector<CString>& GetLibraryNames() const { return m_libraryNames; }
    // The flat object list of the current document, in search order.
    const std::vector<CPicObj*>& GetObjects() const { return m_objects; }
    // The location text of an object's containers.
    CString GetLocationString(CPicObj* object);
    // Whether the entry may be navigated to or replaced (it may correct the
    // entry's columns).
    bool ValidateNavPoint(FindReplaceNavPoint& entry);
    // Shows the match; `edit` goes on into editing (a double click).
    void NavigateTo(FindReplaceNavPoint& entry, bool edit);

    // Whether Replace All of a text, font or colour search recomputes the
    // changed objects once after its last step (the default) or at the end
    // of every step, as a single Replace does.
    void SetHoldStepUpdates(bool hold) { m_holdStepUpdates = hold; }

    // Usage events (category and text) go to this procedure when set.
    using UsageLogProc = void (*)(const char* category, const CString& eventName);
    static void SetUsageLogProc(UsageLogProc proc);

    static inline FindReplaceManager* sInstance = nullptr;

private:
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;
    void ListenToMessage(const DocumentModifiedMessage& message) override;
    void ListenToMessage(const LibraryItemChangedMessage& message) override;
    // A document of the rows saved under another name: their locations
    // name it so.
    void ListenToMessage(const ::DocumentTitleChangedMessage& message) override;

    // Documents and the object list.
    void GetAllOpenedDocuments();
    void ActivateDoc(kestopro::BaseDocument* document);
    void StopListeningToCurrent();
    CSketchDoc* Drawing(kestopro::BaseDocument* document) const;
    CSketchDoc* CurrentDrawing() const { return Drawing(m_currentDocument); }
    void ResetIterator();
    void ResetResume();
    void PopulateCurrentList();
    void ReleasePages();
    void ParseDocumentPage(CDocumentPage* page);
    void ParseGenericPicObj(CPicObj* object);
    void SeekToStageObjectIfPossible();
    bool IsInCurrentFrame(CPicObj* object);
    bool IsInCurrentScene(CPicObj* object);
    bool PassesContext(CPicObj* object);
    size_t DocumentPosition(kestopro::BaseDocument* document) const;
    bool AtSearchStart() const;

    // The search.
    // What every command does first (nothing unless initialised: false) and
    // last; the message and restart of a search that found nothing; a
    // search run in every document of the context, the current one first.
    bool BeginStep();
    void EndStep(bool replaced);
    void NothingFound();
    // What a code or text search looks through, as the message of a search
    // that found nothing says it (empty for the other types).
    CString SearchedKinds() const;
    void EveryDocument(const std::function<void()>& search);
    // The end of Find All and Replace All: the count (of `key`) or "No
    // items found." in the status text.
    void FinishBatch(bool found, const char* key, int count, bool replaced);
    bool FindNextItem();
    bool FindInNextDocument();
    // Replaces the selected row's match: false when the press is not used
    // up (the row is refused or its match no longer there). Whether the
    // document changed is left in m_replaceChanged.
    bool ReplaceCurrentItem();
    void ShowNewRow();
    void ClearLog();
    void ResetStatusBar();
    void SetStatus(const CString& text);
    void Message(const char* key);
    void UpdateButtonStatus();
    // The code and text searches share what the user typed: switching to
    // one of them from the other (directly or through another type) shows
    // the other's find and replace texts.
    void CarryTypedTexts(int type);
    void CheckSearchContextPopup();
    void CheckSearchTypePopup();
    void RefreshLibrary();
    void ReadLibrary(kestopro::BaseDocument* document);
    void InitialFocus();
    void LogUsage(const CString& event) const;
    void AddToLog(int kind, CPicObj* object, const CString& contextText, const CString& matchText,
                  const CString& typeText, int startLine, int startIndex, int endLine, int endIndex,
                  const SRGB* fillColor, const SRGB* strokeColor, CMediaElem* mediaBits,
                  const CString& locationSuffix = CString());
    // The entry's object still lives and hangs in a page of its document.
    bool IsLive(const FindReplaceNavPoint& entry);
    // A row that no longer navigates or replaces: replaced, or its object
    // gone.
    bool IsRefused(const FindReplaceNavPoint& entry);
    // Navigates to a row unless it is refused, as a click does.
    void ShowRow(FindReplaceNavPoint& entry, bool edit);
    bool MatchText(const CString& text, const CString& find, bool matchCase, bool wholeWord, bool wildcard,
                   int& start, int& end);

    // Matchers and replacers by search type.
    bool FindNextCode(kestopro::BaseDocument* document);
    bool FindNextCode_Internal(const CString& code, CPicFrame* frame);
    bool FindNextText();
    bool FindNextFont();
    bool FindNextColor();
    bool FindNextLibraryItem();
    bool ReplaceCurrentCode(FindReplaceNavPoint& entry);
    bool ReplaceCurrentText(FindReplaceNavPoint& entry);
    bool ReplaceCurrentFont(FindReplaceNavPoint& entry);
    bool ReplaceCurrentColor(FindReplaceNavPoint& entry);
    bool ReplaceCurrentLibraryItem(FindReplaceNavPoint& entry);
    CLibraryItem* ItemOf(CPicObj* object) const;
    CLibraryItem* ReplacementItem() const;
    void MoveResumeAfterReplace(const FindReplaceNavPoint& entry, int delta);

    FindReplacePanelHost* m_panel;
    std::unique_ptr<FindReplaceEnvironment> m_environment;
    std::vector<kestopro::BaseDocument*> m_documents;
    size_t m_documentCursor = 0;
    std::vector<CString> m_libraryNames;
    std::map<CPicObj*, CString> m_locationCache;
    bool m_resetPending = false;
    bool m_navigating = false;
    bool m_listDirty = true;
    std::vector<CDocumentPage*> m_pages;
    std::vector<CPicObj*> m_objects;
    size_t m_cursor = 0;
    kestopro::BaseDocument* m_currentDocument = nullptr;
    std::vector<FindReplaceNavPoint> m_log;
    bool m_firstSearch = true;
    int32_t m_stage = 0;
    int32_t m_line = 0;
    int32_t m_index = 0;
    int32_t m_paramIndex = 0;
    int32_t m_valueIndex = 0;
    int32_t m_searchType = kSearchText;
    // Code or text, whichever of the two was shown last.
    int32_t m_lastTypedType = kSearchText;
    int32_t m_searchContext = kContextDocument;
    bool m_batchRunning = false;
    // A Replace All is running: its navigations take no keyboard focus.
    bool m_replacingAll = false;
    bool m_holdStepUpdates = true;
    // A Replace All is holding its steps' page updates now.
    bool m_holdingUpdates = false;
    // The last replacement changed the document (Replace All counts these).
    bool m_replaceChanged = false;
    bool m_initialised = false;
    // A wildcard search was stopped by the runaway check in this command.
    bool m_patternStopped = false;
    FindReplaceSectionContainer* m_sections = nullptr;
    FindReplaceSearchResult* m_result = nullptr;
    FindReplaceCodeHeaderModel* m_codeHeaderModel = nullptr;
    FindReplaceTextHeaderModel* m_textHeaderModel = nullptr;
    FindReplaceFontHeaderModel* m_fontHeaderModel = nullptr;
    FindReplaceColorHeaderModel* m_colorHeaderModel = nullptr;
    FindReplaceSymbolHeaderModel* m_libraryHeaderModel = nullptr;
    FindReplaceTextOptionsModel* m_textOptionsModel = nullptr;
    FindReplaceCodeOptionsModel* m_codeOptionsModel = nullptr;
    FindReplaceColorOptionsModel* m_colorOptionsModel = nullptr;
    // Listening to the current drawing's broadcasters.
    CSketchDoc* m_listenedDrawing = nullptr;
};

}  // namespace kestoauth
