#include "ObjectStore/PicPage.h"

#include "ObjectStore/DocumentPage.h"

IMPLEMENT_SERIAL(CPicPage, CPicObj, 1)

CPicPage::CPicPage() : CPicObj(true)
{
}

CPicPage::~CPicPage()
{
    CleanUpInStagePlayerForDestructor();
    // The layers go while this is still a page, so that they still find the
    // document whose live stage must forget them.
    CSketchDoc* const previous = sDeleteContext;
    if (!sDeleteContext)
        sDeleteContext = OwnerDoc();
    while (CPicObj* layer = GetLastChild())
        delete layer;
    sDeleteContext = previous;
    if (m_owner && m_owner->GetContent() == this)
        m_owner->SetContent(nullptr);
}

void CPicPage::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicPage(this);
}

void CPicPage::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicPage(this);
}
