#include "ObjectStore/PicPage.h"

IMPLEMENT_SERIAL(CPicPage, CPicObj, 1)

CPicPage::CPicPage() : CPicObj(true)
{
}

void CPicPage::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicPage(this);
}

void CPicPage::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicPage(this);
}
