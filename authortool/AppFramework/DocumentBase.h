// The class library's document: title, path name, modified flag and life
// cycle. The drawing document (SketchDoc.h) derives from it.
#pragma once

#include "ksadocmodel/src/Visitor.h"
#include "mivrel/String.h"

class CSketchDoc;

class CDocument : public ksadocmodel::VisitableObject
{
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CDocument* GetCDocumentPtr() override { return this; }
    using IAcceptVisitor::GetCDocumentPtr;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const CString& title) { m_strTitle = title; }
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const char16_t* path, bool addToRecentFiles = true);
    bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true, bool notify = true) { m_bModified = modified; }
    // The life cycle, implemented by the drawing document: a new untitled
    // document, reading the document at `path`, writing it there, and
    // emptying it (SketchDoc.h says what each does).
    virtual bool OnNewDocument() = 0;
    virtual bool OnOpenDocument(const char16_t* path) = 0;
    virtual bool OnSaveDocument(const char16_t* path) = 0;
    virtual void DeleteContents() = 0;

protected:
    CString m_strTitle;
    CString m_strPathName;
    bool m_bModified = false;
};

// The drawing document as its class library document (its first base), for
// code that holds it only as a forward-declared pointer.
CDocument& DocumentOf(CSketchDoc& doc);
