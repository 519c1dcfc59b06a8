// CDocumentPage: one scene of a document or one symbol of its library. This
// holds what the object tree needs of it: its document and its content page;
// the timeline work adds the rest (library item, records, transactions).
#pragma once

#include "ObjectStore/KestoObject.h"

class CPicPage;
class CSketchDoc;

class CDocumentPage : public CKestoObject
{
    DECLARE_DYNAMIC(CDocumentPage)
public:
    explicit CDocumentPage(CSketchDoc* doc = nullptr);

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CDocumentPage* GetCDocumentPagePtr() override { return this; }
    using IAcceptVisitor::GetCDocumentPagePtr;
    bool IsDocumentPage() const override { return true; }

    CSketchDoc* GetSketchDoc() const { return m_doc; }
    void SetSketchDoc(CSketchDoc* doc) { m_doc = doc; }
    // The timeline content; null while not loaded. Not owned here yet.
    CPicPage* GetContent() const { return m_content; }
    void SetContent(CPicPage* content) { m_content = content; }

private:
    CSketchDoc* m_doc;
    CPicPage* m_content = nullptr;
};
