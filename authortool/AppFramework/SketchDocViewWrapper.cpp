/*
 * Lends a command a document through a wrapper, either one opened from a file for the purpose or
 * one the caller already has. The constructor saves the document's wrapper option and sets it to
 * zero. closeTempDoc, which the destructor calls too, saves changes where allowed and puts the
 * option back. It closes a document that the wrapper opened and merely lets go of a borrowed one.
 * After a failed open GetDocument gives null, so a caller tests it first.
 */
#include "AppFramework/SketchDocViewWrapper.h"

#include "AppFramework/SketchDoc.h"
#include "History/Undo.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"

std::unique_ptr<CSketchDoc> OpenInvisibleDoc(const CString& path)
{
    if (path.IsEmpty())
        return nullptr;
    // Opening records nothing in the history of the document being edited.
    CUndoTransaction* const undo = CUndoTransaction::theUndo;
    // The open transaction is set aside here and put back below even when opening fails, because
    // the catch turns an exception into a plain failure.
    CUndoTransaction::theUndo = nullptr;
    auto doc = std::make_unique<CSketchDoc>(CSketchDoc::kActionScript3);
    doc->SetInvisibleDoc();
    bool opened = false;
    try {
        opened = doc->OnOpenDocument(path.GetString());
    } catch (...) {
        doc->OnCloseDocument(true);
        opened = false;
    }
    CUndoTransaction::theUndo = undo;
    if (!opened)
        return nullptr;
    return doc;
}

CSketchDocViewWrapper::CSketchDocViewWrapper(const CString& path, int, bool readOnly) : m_readOnly(readOnly)
{
    m_temporary = OpenInvisibleDoc(path);
    if (!m_temporary)
        return;
    m_doc = m_temporary.get();
    m_savedOption = m_doc->GetWrapperOption();
    m_doc->SetWrapperOption(0);
}

CSketchDocViewWrapper::CSketchDocViewWrapper(CSketchDoc* borrowed, bool readOnly)
    : m_doc(borrowed), m_readOnly(readOnly)
{
    if (m_doc) {
        m_savedOption = m_doc->GetWrapperOption();
        m_doc->SetWrapperOption(0);
    }
}

CSketchDocViewWrapper::~CSketchDocViewWrapper()
{
    closeTempDoc();
}

bool CSketchDocViewWrapper::fileIsLocked(CSketchDoc* doc)
{
    if (!doc)
        return false;
    const CString& path = doc->GetPathName();
    if (path.IsEmpty() || !SketchUtilities::FileExists(path) || !SketchUtilities::IsFileLocked(path))
        return false;
    const std::u16string pattern = LoadLocalizedText(
        "$$$/IDS_READ_ONLY_FILE=The file '@0' is read-only.  Please try again with a different filename.");
    const std::u16string value = path.Str();
    const std::u16string* values[10] = {&value};
    SketchUtilities::DisplayMessageBox(ReplacePlaceholders(pattern, values).c_str(), 0, false);
    return true;
}

void CSketchDocViewWrapper::closeTempDoc()
{
    if (!m_doc)
        return;
    // The test for a locked file comes last because it shows a message, which is wanted only when
    // there are changes to save.
    if (!m_readOnly && m_doc->IsModified() && !fileIsLocked(m_doc))
        m_doc->DoFileSave();
    if (m_temporary) {
        m_temporary->SetWrapperOption(m_savedOption);
        m_temporary->OnCloseDocument(true);
        m_temporary.reset();
    } else {
        m_doc->SetWrapperOption(m_savedOption);
    }
    // With the pointer cleared, the destructor does nothing after an explicit close.
    m_doc = nullptr;
}
