/*
 * Checks the class records behind CObject: their names and schemas, the derivation tests built on
 * them, creation by name and the exception classes that use them. A record exists as soon as its
 * class is defined, but test classes have to be registered before a lookup by name finds them. The
 * registry is shared by the whole process, so the test that needs an unregistered class removes
 * its record again at the end.
 */
#include "mivrel/Object.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"

using namespace mivrel_test;

namespace {

// A class registered only inside one test.
class LocalClass : public CObject
{
    DECLARE_SERIAL(LocalClass)
};
// This defines the record with schema 2 but does not register it, so "10LocalClass" stays unknown
// until AfxClassInit.
IMPLEMENT_SERIAL(LocalClass, CObject, 2)

// Created only through its class record.
class HiddenConstructor : public CObject
{
    DECLARE_DYNCREATE(HiddenConstructor)
protected:
    // Outside code cannot construct the class, but the creation function declared by the macro is
    // a member and can.
    HiddenConstructor() = default;
};
IMPLEMENT_DYNCREATE(HiddenConstructor, CObject)

// Another class record under the same registered name.
const CRuntimeClass kLocalClassTwin = {"LocalClass", "10LocalClass", 1, nullptr, RUNTIME_CLASS(CObject)};

// The registered name is the class name with its length in front: "TestNode" has eight letters and
// becomes "8TestNode".
TEST(ObjectTest, RegisteredNamesCarryTheLengthOfTheClassName)
{
    struct Case
    {
        const CRuntimeClass* runtimeClass;
        const char* name;
        const char* registered;
        // Holds the raw schema field, in which a versionable class has a flag combined with its
        // number.
        unsigned schema;
    };
    const Case cases[] = {
        {RUNTIME_CLASS(CObject), "CObject", "7CObject", CRuntimeClass::kNoSchema},
        {RUNTIME_CLASS(CObList), "CObList", "7CObList", 0},
        {RUNTIME_CLASS(TestNode), "TestNode", "8TestNode", 1},
        {RUNTIME_CLASS(TestVersioned), "TestVersioned", "13TestVersioned", CRuntimeClass::kVersionableSchema | 3},
        {RUNTIME_CLASS(CArchiveException), "CArchiveException", "17CArchiveException", CRuntimeClass::kNoSchema},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.runtimeClass->m_lpszClassName, c.name);
        EXPECT_STREQ(c.runtimeClass->m_lpszRegisteredName, c.registered);
        EXPECT_EQ(c.runtimeClass->m_wSchema, c.schema);
    }
    // GetSchemaNumber strips the flag, so kVersionableSchema | 3 gives 3.
    EXPECT_EQ(RUNTIME_CLASS(TestVersioned)->GetSchemaNumber(), 3);
    EXPECT_TRUE(RUNTIME_CLASS(TestVersioned)->IsVersionable());
    EXPECT_FALSE(RUNTIME_CLASS(TestNode)->IsVersionable());
}

TEST(ObjectTest, KindsAndDerivation)
{
    TestNode node;
    EXPECT_EQ(node.GetRuntimeClass(), RUNTIME_CLASS(TestNode));
    EXPECT_TRUE(node.IsKindOf(RUNTIME_CLASS(TestNode)));
    EXPECT_TRUE(node.IsKindOf(RUNTIME_CLASS(TestBase)));
    EXPECT_TRUE(node.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(node.IsKindOf(RUNTIME_CLASS(TestLeaf)));
    // A null class record gives false.
    EXPECT_FALSE(node.IsKindOf(nullptr));
    EXPECT_TRUE(node.IsSerializable());
    // Derivation runs one way: a node is a base, but a base is not a node.
    EXPECT_FALSE(RUNTIME_CLASS(TestBase)->IsDerivedFrom(RUNTIME_CLASS(TestNode)));

    // Through a CObject pointer the cast has to decide by the object's own class record. A
    // mismatch or a null pointer gives null.
    CObject* object = &node;
    EXPECT_EQ(DYNAMIC_DOWNCAST(TestNode, object), &node);
    EXPECT_EQ(DYNAMIC_DOWNCAST(TestLeaf, object), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(TestLeaf, static_cast<CObject*>(nullptr)), nullptr);

    // The class derives from CUserException, which derives from CException, so both checks
    // succeed.
    CUserCanceledException cancel;
    EXPECT_TRUE(cancel.IsKindOf(RUNTIME_CLASS(CUserException)));
    EXPECT_TRUE(cancel.IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_FALSE(cancel.IsSerializable());
}

TEST(ObjectTest, CreationThroughTheRegistry)
{
    // The lookups of "8TestNode" below depend on this registration.
    RegisterTestClasses();
    const CRuntimeClass* found = CRuntimeClass::FromName("8TestNode");
    ASSERT_EQ(found, RUNTIME_CLASS(TestNode));
    EXPECT_EQ(CRuntimeClass::FromName(u"8TestNode"), found);
    // CreateObject returns a new object that the caller owns, hence the unique_ptr.
    std::unique_ptr<CObject> object(found->CreateObject());
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(TestNode)));
    // A class that cannot be created gives null.
    EXPECT_EQ(RUNTIME_CLASS(TestAbstract)->CreateObject(), nullptr);
    std::unique_ptr<CObject> hidden(RUNTIME_CLASS(HiddenConstructor)->CreateObject());
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->IsKindOf(RUNTIME_CLASS(HiddenConstructor)));
    // Creation through the record does not imply serialisation; this class supports just the
    // first.
    EXPECT_FALSE(hidden->IsSerializable());
    EXPECT_EQ(CRuntimeClass::FromName("TestNode"), nullptr) << "the plain name is not the registered one";
    // The cast selects the narrow overload, since a bare nullptr would fit both pointer types.
    EXPECT_EQ(CRuntimeClass::FromName(static_cast<const char*>(nullptr)), nullptr);
    // The library's own serialisable classes need no registration.
    EXPECT_EQ(CRuntimeClass::FromName("7CObList"), RUNTIME_CLASS(CObList));
    EXPECT_EQ(CRuntimeClass::FromName("12CStringArray"), RUNTIME_CLASS(CStringArray));
}

TEST(ObjectTest, RegistrationIsExplicitAndKeepsTheFirstRecordOfAName)
{
    // This holds only if no earlier test left the class registered.
    EXPECT_EQ(CRuntimeClass::FromName("10LocalClass"), nullptr);
    EXPECT_TRUE(AfxClassInit(RUNTIME_CLASS(LocalClass)));
    // Registering the same record again succeeds, while a different record under the same name is
    // refused.
    EXPECT_TRUE(AfxClassInit(RUNTIME_CLASS(LocalClass)));
    EXPECT_FALSE(AfxClassInit(&kLocalClassTwin));
    EXPECT_EQ(CRuntimeClass::FromName("10LocalClass"), RUNTIME_CLASS(LocalClass));
    // Removal goes by record, not by name: the twin was never accepted, so the first record stays.
    AfxClassRemove(&kLocalClassTwin);
    EXPECT_EQ(CRuntimeClass::FromName("10LocalClass"), RUNTIME_CLASS(LocalClass));
    // Taking the record out restores the state the first check expects, so the test can run again
    // in the same process.
    AfxClassRemove(RUNTIME_CLASS(LocalClass));
    EXPECT_EQ(CRuntimeClass::FromName("10LocalClass"), nullptr);
    EXPECT_FALSE(AfxClassInit(nullptr));
}

TEST(ObjectTest, ExceptionsCarryTheirCauseAndAText)
{
    try {
        AfxThrowArchiveException(CArchiveException::badSchema, u"doc.ksa");
    } catch (const CException& e) {
        ASSERT_TRUE(e.IsKindOf(RUNTIME_CLASS(CArchiveException)));
        // The static_cast is valid because the assertion above has confirmed the class.
        const auto& archive = static_cast<const CArchiveException&>(e);
        // The causes are compared as plain numbers here and below: badSchema is 7 and endOfFile is
        // 3.
        EXPECT_EQ(archive.m_cause, 7);
        EXPECT_EQ(archive.m_strFileName, u"doc.ksa");
        EXPECT_NE(std::strstr(e.what(), "doc.ksa"), nullptr);
    }
    try {
        // A null file name ends up as an empty string in the exception.
        AfxThrowArchiveException(3, nullptr);
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_TRUE(e.m_strFileName.IsEmpty());
    }
    EXPECT_THROW(AfxThrowFileException(CFileException::diskFull), CFileException);
    EXPECT_THROW(AfxThrowMemoryException(), CMemoryException);
    EXPECT_THROW(AfxThrowNotSupportedException(), CNotSupportedException);
    EXPECT_THROW(AfxThrowUserException(), CUserException);
    // EXPECT_THROW accepts a derived type, so this and the next line check that the cancel
    // exception can be caught through either base.
    EXPECT_THROW(AfxThrowUserCanceledException(), CUserException);
    EXPECT_THROW(AfxThrowUserCanceledException(), std::exception);
}

} // namespace
