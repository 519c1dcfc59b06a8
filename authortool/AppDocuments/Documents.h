// Documents of the application: the base of every open document, its view,
// the kinds of documents and the choice of a kind by file extension
// (drawing documents: KsDocument.h; text and script files: TextDocument.h;
// movies: SwfDocument.h).
#pragma once

#include "orrin/AppBase.h"
#include "orrin/Messaging.h"
#include "revozodod/FileSupport.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class CSketchView;

namespace kestopro {

class BaseDocument;

// A document could not be opened; the message names the file and the reason.
class DocumentOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The document kind told the user already (no second message).
    DocumentOpenError(const std::string& what, bool reported) : std::runtime_error(what), m_reported(reported) {}
    bool WasReported() const { return m_reported; }

private:
    bool m_reported = false;
};
[[noreturn]] void ThrowDocumentOpenError(const std::u16string& path, const std::string& reason);

// The view of a document in its tab: the File menu's Save, Save As and
// Revert act on its document.
class DocumentView {
public:
    explicit DocumentView(BaseDocument& document) : m_document(document) {}
    // Tells whoever keeps the view that it goes (DocumentViewGoingMessage).
    virtual ~DocumentView();
    BaseDocument& GetDocument() const { return m_document; }
    virtual bool IsKsDocumentView() const;
    virtual bool IsTextDocumentView() const;
    virtual bool IsSwfDocumentView() const;
    // The stage view a drawing document's tab shows through this view.
    virtual CSketchView* GetSketchView() { return nullptr; }

    // A read-only file is saved as another; an existing writable one, or a
    // document without a file, is saved (the latter asks for a name). True
    // when the document is no longer modified.
    virtual bool HandleFileSave();
    // A modified document, or a clean one that was never saved.
    virtual bool CanFileSave() const;
    virtual bool HandleFileSaveAs();
    virtual bool CanFileSaveAs() const { return true; }
    // After the revert question, closes the document unasked and opens its
    // file again.
    virtual bool HandleFileRevert();
    virtual bool CanFileRevert() const;

    // The Edit menu of the document's view: each handler answers whether it
    // handled the command, each enabler whether the item is available; the
    // Undo and Redo texts name the next step. A view without them has every
    // item disabled.
    virtual bool HandleEditUndo() { return false; }
    virtual bool CanEditUndo() { return false; }
    virtual std::u16string GetUndoMenuString() { return {}; }
    virtual bool HandleEditRedo() { return false; }
    virtual bool CanEditRedo() { return false; }
    virtual std::u16string GetRedoMenuString() { return {}; }
    virtual bool HandleEditCut() { return false; }
    virtual bool CanEditCut() { return false; }
    virtual bool HandleEditCopy() { return false; }
    virtual bool CanEditCopy() { return false; }
    virtual bool HandleEditPaste() { return false; }
    virtual bool CanEditPaste() { return false; }
    virtual bool HandleEditClear() { return false; }
    virtual bool CanEditClear() { return false; }
    virtual bool HandleEditSelectAll() { return false; }
    virtual bool CanEditSelectAll() { return false; }

private:
    BaseDocument& m_document;
};

// Sent when another document view becomes the active one (null: none).
class DocumentViewActivationChangedMessage {
public:
    explicit DocumentViewActivationChangedMessage(DocumentView* view) : m_view(view) {}
    DocumentView* GetView() const { return m_view; }
    // The stage view of a drawing document's view (null for other views).
    CSketchView* GetSketchView() const { return m_view ? m_view->GetSketchView() : nullptr; }

private:
    DocumentView* m_view;
};

// Sent as a document view goes, its own parts gone already: whoever keeps
// the view (the active view of the command handler, say) lets go of it
// here, before any later message could have it read.
struct DocumentViewGoingMessage {
    DocumentView* view = nullptr;
};
orrin::messaging::Broadcaster<const DocumentViewGoingMessage&>& GetDocumentViewGoingBroadcaster();

// The shown title of a document may have changed: carries the new dirty
// state, or false after the document was given another file.
struct DocumentTitleChangedMessage {
    bool dirty = false;
};

class BaseDocument : public orrin::document::DocumentInterface {
public:
    // A document of the file, or an untitled one with the title.
    BaseDocument(std::optional<revozodod::filesupport::File> file, std::u16string untitledTitle);
    ~BaseDocument() override;

    virtual bool IsKsDocument() const { return false; }
    virtual bool IsASDocument() const { return false; }
    virtual bool IsSwfDocument() const { return false; }
    virtual bool IsJSKSDocument() const { return false; }
    virtual bool IsGenericTextDocument() const { return false; }
    bool IsTextDocument() const { return IsASDocument() || IsJSKSDocument() || IsGenericTextDocument(); }

    // The file's name with its extension, or the untitled title.
    std::u16string GetTitle() const override;
    // The title with "*" while modified; while the document has no title
    // (its file went away), the name part of the old file path.
    virtual std::u16string GetModifiedTitle() const;
    // The full path, or "" for an untitled document.
    virtual std::u16string GetPathName() const;
    // Takes the file (none: the document has no file any more) and tells
    // the title listeners, with false.
    virtual void SetFile(const std::optional<revozodod::filesupport::File>& file);
    bool DoIsFileBacked() const override { return m_file.has_value(); }
    // Tells the title listeners when the state changes.
    void SetDirty(bool dirty) override;
    orrin::messaging::Broadcaster<const DocumentTitleChangedMessage&>& GetTitleChangedBroadcaster()
    {
        return m_titleChanged;
    }

    // Save As: asks for a file and writes the document there. While it
    // runs, the old file path holds the path the document had.
    virtual bool SaveAs();
    // The file to save the document as; none when cancelled. Asks the
    // application's save chooser unless the kind has a dialog of its own.
    virtual std::optional<revozodod::filesupport::File> GetSaveFileNameFromDialog();
    bool IsInSaveAs() const { return m_inSaveAs; }
    const std::u16string& GetOldFilePath() const { return m_oldFilePath; }
    void SetOldFilePath(const std::u16string& path) { m_oldFilePath = path; }
    // The file exists, can be written and the document is modified.
    virtual bool CanRevertDocument() const;

    // A modified document asks SaveBeforeCloseMessage: Yes saves (a failed
    // save keeps the document open), No closes without saving, Cancel (or
    // no answer) keeps it open.
    bool CanClose() override;
    // The close answers of the shell.
    enum CloseAnswer { kCloseCancel = 1, kCloseSave = 4, kCloseDontSave = 5 };
    // "Save changes to "<title>"?" with Yes, No and Cancel.
    virtual CloseAnswer SaveBeforeCloseMessage();
    // When the application comes to the front: a saved document whose file
    // went away says so, keeps its path as the old file path, loses its
    // file and becomes modified (its next Save asks for a name). True when
    // the document is fine.
    virtual bool CheckFileBackedOnAppActivate();
    // A file-backed document writes its file; an untitled one asks for a
    // file name first (none given: false).
    bool Save() override;
    // Writes the document as that file and takes the file as its own.
    virtual bool SaveAsFile(const revozodod::filesupport::File& file);
    // Makes this the active document.
    virtual void BringDocumentToFocus();
    // Writes the auto-recovery copy when one is due (the document is
    // registered for it, Application::StartAutoRecover); true when a copy
    // was written. The program waits for the writer.
    virtual bool DoAutoRecover() { return false; }
    // The same copy, written where the program does not wait for it when
    // the kind can (else as DoAutoRecover): true when a copy was written or
    // is under way. While it is, AutoRecoverUnderWay answers true (one copy
    // at a time); once it has ended, AutoRecoverUnderWay takes it in and
    // answers false.
    virtual bool BeginAutoRecover() { return DoAutoRecover(); }
    virtual bool AutoRecoverUnderWay() { return false; }
    // Called when the document closes (after the unlink message).
    void OnCloseDocument() override {}

    DocumentView& GetView() { return *m_view; }

    // The minute count of the application's minute timer (modulo the
    // interval) when the document was registered for auto-recovery; -1
    // while it is not registered.
    int GetAutoRecoverPhase() const { return m_autoRecoverPhase; }
    void SetAutoRecoverPhase(int phase) { m_autoRecoverPhase = phase; }

    // The file (none for an untitled document or one whose file went away).
    const std::optional<revozodod::filesupport::File>& GetFile() const { return m_file; }

protected:
    void BroadcastTitleChanged(bool dirty) { m_titleChanged.BroadcastMessage(DocumentTitleChangedMessage{dirty}); }
    void ReplaceView(std::unique_ptr<DocumentView> view) { m_view = std::move(view); }

    // Writes the document to the file. The stand-in kinds write nothing:
    // they succeed only for an unmodified document's own file, which holds
    // the document already.
    virtual bool Write(const revozodod::filesupport::File& file)
    {
        return !DoIsDirty() && DoIsFileBacked() && file.FullPath() == GetPathName();
    }

private:
    // Write, told first to those who follow the document's saves.
    bool WriteAnnounced(const revozodod::filesupport::File& file);

    orrin::messaging::Broadcaster<const DocumentTitleChangedMessage&> m_titleChanged;
    std::u16string m_oldFilePath;
    bool m_inSaveAs = false;
    std::optional<revozodod::filesupport::File> m_file;
    std::u16string m_untitledTitle;
    std::unique_ptr<DocumentView> m_view;
    int m_autoRecoverPhase = -1;
};

enum class DocumentKind { kDrawing, kSwf, kActionScript, kJsks, kText };

// The kind for a file, by its extension compared exactly: ".swf" a movie,
// ".as" an ActionScript file, ".jsks" a script, ".xml", ".ini" and ".txt"
// plain text, anything else a drawing document.
DocumentKind DocumentKindForPath(const std::u16string& path);

// A new untitled drawing document of a drawing kind (CSketchDoc's
// SketchDocType: its stage size and publish defaults are the kind's);
// raises DocumentOpenError when the drawing cannot be made.
std::unique_ptr<BaseDocument> CreateUntitledDrawing(int sketchDocKind, const std::u16string& title);

// The factories of the document kinds. A factory gets the file to open, or
// null and a title for a new untitled document; it raises
// DocumentOpenError when the file cannot be opened.
class DocumentKindRegistry {
public:
    using Factory = std::function<std::unique_ptr<BaseDocument>(const revozodod::filesupport::File* file,
                                                               const std::u16string& untitledTitle)>;
    // Starts with the document class of every kind.
    DocumentKindRegistry();
    // Replaces the kind's factory.
    void SetFactory(DocumentKind kind, Factory factory);
    std::unique_ptr<BaseDocument> Create(DocumentKind kind, const revozodod::filesupport::File* file,
                                         const std::u16string& untitledTitle) const;

private:
    Factory m_factories[5];
};

} // namespace kestopro
