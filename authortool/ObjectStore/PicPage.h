// CPicPage: the root of one timeline (a scene's or a symbol's content). Its
// children are the layers, bottom row first. This holds what the object tree
// needs of the page: the owning document page; the timeline work adds the
// rest of the page.
#pragma once

#include "ObjectStore/PicObj.h"

class CPicPage : public CPicObj
{
    DECLARE_SERIAL(CPicPage)
public:
    CPicPage();
    // Leaves the live stage first, then tells the owner that its content is
    // gone.
    ~CPicPage() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicPage* GetCPicPagePtr() override { return this; }
    using IAcceptVisitor::GetCPicPagePtr;
    bool IsPicPage() const override { return true; }

    // The scene or symbol that owns this page; not owned.
    CDocumentPage* GetOwner() const { return m_owner; }
    void SetOwner(CDocumentPage* owner) { m_owner = owner; }

private:
    CDocumentPage* m_owner = nullptr;
};
