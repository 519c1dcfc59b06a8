#include "ObjectStore/DocumentPage.h"

IMPLEMENT_DYNAMIC(CDocumentPage, CKestoObject)

CDocumentPage::CDocumentPage(CSketchDoc* doc) : m_doc(doc)
{
}

void CDocumentPage::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCDocumentPage(this);
}

void CDocumentPage::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCDocumentPage(this);
}
