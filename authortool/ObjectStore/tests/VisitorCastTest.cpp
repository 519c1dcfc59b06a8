// The object tree's classes answer the visitors and casts of their rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestDocument.h"

namespace visitor_cast_tests {

// Overrides four typed operations and the default. An object whose own operation is not overridden
// here arrives through the fall-backs of the base visitor, which lead to a base class's operation
// or to VisitDefault.
class Recorder : public ksadocmodel::IVisitor
{
public:
    void VisitCPicObj(CPicObj* o) override { calls.push_back("CPicObj"); }
    void VisitCPicPage(CPicPage* o) override { calls.push_back("CPicPage"); }
    void VisitCKestoObject(CKestoObject* o) override { calls.push_back("CKestoObject"); }
    void VisitCSketchDoc(CSketchDoc* o) override { calls.push_back("CSketchDoc"); }
    void VisitDefault(ksadocmodel::IAcceptVisitor*) override { calls.push_back("Default"); }
    std::vector<std::string> calls;
};

// Overrides fewer classes than Recorder on purpose: with no operation for CPicPage, CKestoObject
// or CSketchDoc, the fall-backs become visible. A page arrives as CPicObj, a document as
// CDocument, and a document page ends in VisitDefault.
class ConstRecorder : public ksadocmodel::IConstVisitor
{
public:
    void VisitCPicObj(const CPicObj* o) override { calls.push_back("CPicObj"); }
    void VisitCDocument(const CDocument* o) override { calls.push_back("CDocument"); }
    void VisitDefault(const ksadocmodel::IAcceptVisitor*) override { calls.push_back("Default"); }
    std::vector<std::string> calls;
};

TEST(VisitorCastTest, EachClassCallsItsOwnOperationOnce)
{
    TestDocument t;
    struct Case
    {
        ksadocmodel::IAcceptVisitor* object;
        const char* visitor;       // Recorder's operation reached
        const char* constVisitor;  // ConstRecorder's operation reached
    };
    const Case cases[] = {
        {t.keyframe, "CPicObj", "CPicObj"},
        {t.page, "CPicPage", "CPicObj"},  // the layers are not visited
        {&t.docPage, "CKestoObject", "Default"},
        {&t.doc, "CSketchDoc", "CDocument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visitor);
        Recorder r;
        c.object->Accept(r);
        // The whole list is compared, so a second call, for a base class or a child, fails as
        // surely as a wrong one.
        EXPECT_EQ(r.calls, std::vector<std::string>{c.visitor});
        ConstRecorder cr;
        // Going through a pointer to const requires an Accept that can be called on a const
        // object.
        static_cast<const ksadocmodel::IAcceptVisitor*>(c.object)->Accept(cr);
        EXPECT_EQ(cr.calls, std::vector<std::string>{c.constVisitor});
    }
}

TEST(VisitorCastTest, CastsOfTheTreeClasses)
{
    TestDocument t;
    CPicObj* node = t.keyframe;
    EXPECT_EQ(node->GetCObjectPtr(), static_cast<CObject*>(node));
    EXPECT_EQ(node->GetCKestoObjectPtr(), node);
    EXPECT_EQ(node->GetCPicObjPtr(), node);
    // A cast to a class the object does not have answers null, so callers can use the result as a
    // type test.
    EXPECT_EQ(node->GetCPicPagePtr(), nullptr);
    EXPECT_EQ(node->GetCPicFramePtr(), nullptr);
    EXPECT_EQ(node->GetCDocumentPagePtr(), nullptr);

    EXPECT_EQ(t.page->GetCPicPagePtr(), t.page);
    EXPECT_EQ(t.page->GetCPicObjPtr(), t.page);
    EXPECT_TRUE(t.page->IsPicPage());

    // A document page shares CKestoObject with the tree nodes but is not a CPicObj, so the two
    // branches must not answer for each other.
    EXPECT_EQ(t.docPage.GetCPicObjPtr(), nullptr);
    EXPECT_EQ(t.docPage.GetCDocumentPagePtr(), &t.docPage);
    EXPECT_EQ(t.docPage.GetCKestoObjectPtr(), &t.docPage);
    EXPECT_TRUE(t.docPage.IsDocumentPage());
    EXPECT_FALSE(t.docPage.IsPicObj());

    // The document descends from CObject through CDocument and bypasses CKestoObject, hence null
    // here.
    EXPECT_EQ(t.doc.GetCKestoObjectPtr(), nullptr);
    EXPECT_EQ(t.doc.GetCDocumentPtr(), &t.doc);
    EXPECT_EQ(t.doc.GetCSketchDocPtr(), &t.doc);
    EXPECT_EQ(t.doc.GetCObjectPtr(), static_cast<CObject*>(&t.doc));
}

TEST(VisitorCastTest, TableBasesShareTheObjectsAddress)
{
    // The visitor fall-backs pass an object up the table unchanged; that
    // holds only while each class keeps its table base first.
    CPicPage page;
    CDocumentPage docPage;
    CSketchDoc doc;
    const void* pagePtr = &page;
    // A static_cast to a base adjusts the pointer when that base is not at offset zero. Both sides
    // are compared as void pointers because comparing the typed pointers would convert one to the
    // other's type and hide such an offset.
    EXPECT_EQ(static_cast<const void*>(static_cast<CPicObj*>(&page)), pagePtr);
    EXPECT_EQ(static_cast<const void*>(static_cast<CKestoObject*>(&page)), pagePtr);
    EXPECT_EQ(static_cast<const void*>(static_cast<CObject*>(&page)), pagePtr);
    EXPECT_EQ(static_cast<const void*>(static_cast<CKestoObject*>(&docPage)), static_cast<const void*>(&docPage));
    EXPECT_EQ(static_cast<const void*>(static_cast<CDocument*>(&doc)), static_cast<const void*>(&doc));
    EXPECT_EQ(static_cast<const void*>(static_cast<CObject*>(&doc)), static_cast<const void*>(&doc));
}

} // namespace visitor_cast_tests
