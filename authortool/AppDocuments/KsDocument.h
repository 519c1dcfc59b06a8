// The document object of a drawing document: one per open document file or
// untitled drawing. It owns the drawing document (CSketchDoc) and connects
// it to the application: opening and saving through the shell's file
// operations, the Save As dialog with its two file types (package ".ksa",
// document folder ".xks"), opening a template as a new untitled document,
// and the auto-recovery copy the application's minute timer asks for while
// the document has unsaved changes.
#pragma once

#include "orrin/Messaging.h"
#include "AppDocuments/Documents.h"

#include <ctime>
#include <functional>
#include <memory>

class CSketchDoc;
struct DocumentModifiedMessage;
struct DocumentTitleChangedMessage;
namespace utility {
class DetachedWork;
}

namespace kestopro {

class KsDocument : public BaseDocument,
                   private orrin::messaging::Listener<const ::DocumentTitleChangedMessage&>,
                   private orrin::messaging::Listener<const ::DocumentModifiedMessage&> {
    using TitleListener = orrin::messaging::Listener<const ::DocumentTitleChangedMessage&>;
    using ChangeListener = orrin::messaging::Listener<const ::DocumentModifiedMessage&>;

public:
    // Makes a drawing document of the kind (CSketchDoc::SketchDocType); the
    // shell makes kind 4 to open a file (the file's own kind replaces it).
    explicit KsDocument(int kind, std::u16string untitledTitle = std::u16string());
    ~KsDocument() override;

    // The new untitled document: a fresh drawing with the title; false when
    // the drawing cannot be made.
    bool InitNewDocument(const std::u16string& title);

    bool IsKsDocument() const override { return true; }
    CSketchDoc* GetSketchDoc() const { return m_doc.get(); }

    // Opens the file into the drawing document and takes it as this
    // document's file; registers for auto-recovery unless the drawing is
    // invisible. A failed open (the drawing document told the user) throws
    // the integer 0.
    virtual void Read(const revozodod::filesupport::File& file);
    // Opens a template as a new untitled document whose first save writes
    // everything.
    virtual void ReadFromTemplate(const revozodod::filesupport::File& file);

    std::u16string GetTitle() const override;
    bool DoIsDirty() const override;
    void SetDirty(bool dirty) override;
    bool SaveAs() override;
    // Save As straight to the file (scripts): takes it and saves.
    bool SaveAsFile(const revozodod::filesupport::File& file) override;
    // The Save As dialog with the package and document-folder types.
    std::optional<revozodod::filesupport::File> GetSaveFileNameFromDialog() override;
    void OnCloseDocument() override;

    // Writes an auto-recovery copy when one is due (the document is in XKS
    // form and modified, and the preference allows it), the program waiting
    // for it; a copy under way ends first. The copy written before stays
    // until the new one is in place.
    bool DoAutoRecover() override;
    // The same copy written by a copy of the process (CSketchDoc::
    // StartAutoRecoverCopy) while the program runs on; written at once when
    // it cannot start so, and after a copy that got stuck.
    bool BeginAutoRecover() override;
    bool AutoRecoverUnderWay() override;
    // The copy's path and, for a document folder, the path of the document
    // file inside it; false when no name can be made.
    bool MakeAutoRecoverFilename(std::u16string& name, std::u16string& recoveryName) const;
    // Removes this document's recovery copies (only those in the
    // application's list).
    void DeleteAutoRecoverFile();
    const std::u16string& GetAutoRecoverFileName() const { return m_autoRecoverFileName; }
    // This document was opened from a recovery copy the start offered: the
    // copy stays (and stays listed, for a crash meanwhile) until the
    // document is saved, closed without saving or the program quits; the
    // document counts as modified, its work being in no file of the user's.
    // A save onto the copy itself makes it the user's file.
    void TakeOverRecoveryCopy();
    const std::u16string& GetRecoveredCopy() const { return m_recoveredCopy; }
    // Deletes a recovery copy listed by the application: a file, or the
    // folder of a ".xks" document file when the folder is named after it.
    // Links are never followed. True when something was deleted.
    static bool DeleteXKSFile(const std::u16string& path);

    // The recovery copy name of an untitled document, made at `when` (local
    // time): prefix, title, "_" and the date and time numbers without
    // leading zeros.
    static std::u16string UntitledRecoveryName(const std::u16string& title, std::tm when);

    // Lets go of the script scope the script host keeps for a drawing; it
    // runs as a document goes, before its drawing does. The script host
    // installs it as it is made (none: nothing to let go of).
    using ScriptScopeRelease = std::function<void(CSketchDoc*)>;
    static void SetScriptScopeRelease(ScriptScopeRelease release);

protected:
    // A plain save, or the end of a Save As.
    bool Write(const revozodod::filesupport::File& file) override;

private:
    static ScriptScopeRelease& ScopeRelease();
    void ListenToMessage(const ::DocumentTitleChangedMessage& message) override;
    void ListenToMessage(const ::DocumentModifiedMessage& message) override;

    // A copy is due: the preference allows it, the drawing is in XKS form
    // and modified.
    bool AutoRecoverDue() const;
    // The copy's name now; false when no copy may be written there.
    bool AutoRecoverTarget(std::u16string& recoveryName) const;
    // A copy's name in the configuration folder: the title and the time.
    std::u16string ConfigurationRecoveryName() const;
    // The name goes into the application's list before the copy is
    // written, so that a crash while it is written still finds it.
    void ListAutoRecoverTarget(const std::u16string& recoveryName);
    // After the copy to `recoveryName` ended: a written one becomes the
    // document's copy (the one before it, of another name, goes); a name
    // under which nothing stands leaves the list; a copy that failed beside
    // the document (not one `stopped`) sends the next ones elsewhere.
    void TakeInAutoRecover(const std::u16string& recoveryName, bool written, bool stopped = false);
    // Ends the copy under way at once (what it left half done goes) and
    // takes it in.
    void StopAutoRecoverCopy();
    // The recovered copy goes (`deleted`) or only leaves the list.
    void LetGoOfRecoveredCopy(bool deleted);

    std::unique_ptr<CSketchDoc> m_doc;
    bool m_inKsSaveAs = false;
    std::u16string m_autoRecoverFileName;
    // The copy under way and its name; after a stuck one the next copy is
    // written at once.
    std::unique_ptr<utility::DetachedWork> m_autoRecoverCopy;
    std::u16string m_autoRecoverTarget;
    bool m_autoRecoverInPlace = false;
    // The copies go to the configuration folder (one beside the document
    // failed).
    bool m_autoRecoverElsewhere = false;
    std::u16string m_recoveredCopy;
};

} // namespace kestopro
