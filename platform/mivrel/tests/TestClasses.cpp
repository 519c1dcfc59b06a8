#include "TestClasses.h"

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace mivrel_test {

int g_liveObjects = 0;
bool g_nodesOwnChildren = true;

IMPLEMENT_SERIAL(TestBase, CObject, 1)
IMPLEMENT_SERIAL(TestNode, TestBase, 1)
IMPLEMENT_SERIAL(TestLeaf, TestBase, 1)
IMPLEMENT_SERIAL(TestVersioned, TestBase, CRuntimeClass::kVersionableSchema | 3)
IMPLEMENT_SERIAL(TestOther, CObject, 1)
// Given a schema so that it can be named in an archive, but no creator.
MIVREL_IMPLEMENT_CLASS(TestAbstract, TestBase, 1, nullptr)

TestNode::~TestNode()
{
    if (g_nodesOwnChildren) {
        for (POSITION pos = children.GetHeadPosition(); pos;)
            delete children.GetNext(pos);
    }
}

TestNode* TestNode::AddChild(TestNode* child)
{
    child->parent = this;
    children.AddTail(child);
    return child;
}

void TestNode::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << value << name;
        ar.WriteObject(parent);
    } else {
        ar >> value >> name;
        ar >> parent;
    }
    children.Serialize(ar);
    if (ar.IsLoading())
        schemaSeenAfterChildren = ar.GetObjectSchema();
}

void TestLeaf::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << u8 << i16 << i32 << i64 << f << d;
    else
        ar >> u8 >> i16 >> i32 >> i64 >> f >> d;
}

void TestVersioned::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << a << b << c;
        return;
    }
    loadedSchema = ar.GetObjectSchema();
    if (loadedSchema > 3)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    ar >> a;
    if (loadedSchema >= 2)
        ar >> b;
    if (loadedSchema >= 3)
        ar >> c;
}

void RegisterTestClasses()
{
    for (const CRuntimeClass* c : {RUNTIME_CLASS(TestBase), RUNTIME_CLASS(TestNode), RUNTIME_CLASS(TestLeaf),
             RUNTIME_CLASS(TestVersioned), RUNTIME_CLASS(TestOther), RUNTIME_CLASS(TestAbstract)})
        AfxClassInit(c);
}

} // namespace mivrel_test
