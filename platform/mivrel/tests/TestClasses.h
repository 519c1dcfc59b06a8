// Small serialisable classes for the archive tests and the fuzz target.
#pragma once

#include <cstdint>

#include "mivrel/Collections.h"
#include "mivrel/Object.h"
#include "mivrel/String.h"

namespace mivrel_test {

// Objects alive right now, across every test class.
extern int g_liveObjects;
// Whether a TestNode deletes its children (set false where a collector frees
// every created object instead).
extern bool g_nodesOwnChildren;

class TestBase : public CObject
{
    DECLARE_SERIAL(TestBase)
public:
    TestBase() { ++g_liveObjects; }
    TestBase(const TestBase&) = delete;
    ~TestBase() override { --g_liveObjects; }
};

// A tree node: a number, a name, its parent (written inside the record) and
// its children.
class TestNode : public TestBase
{
    DECLARE_SERIAL(TestNode)
public:
    ~TestNode() override;
    void Serialize(CArchive& ar) override;
    TestNode* AddChild(TestNode* child);

    uint32_t value = 0;
    CString name;
    TestNode* parent = nullptr;
    CObList children;
    // The schema GetObjectSchema gave after the children were read.
    unsigned schemaSeenAfterChildren = 0;
};

// Fixed-width values of every kind.
class TestLeaf : public TestBase
{
    DECLARE_SERIAL(TestLeaf)
public:
    void Serialize(CArchive& ar) override;

    uint8_t u8 = 0;
    int16_t i16 = 0;
    int32_t i32 = 0;
    int64_t i64 = 0;
    float f = 0;
    double d = 0;
};

// Versionable, schema 3: schema 1 holds `a`, schema 2 adds `b`, schema 3 adds
// `c`; a schema newer than 3 raises endOfFile, as the records do.
class TestVersioned : public TestBase
{
    DECLARE_SERIAL(TestVersioned)
public:
    void Serialize(CArchive& ar) override;

    unsigned loadedSchema = 0;
    uint32_t a = 0, b = 0, c = 0;
};

// Serialisable, but not a TestBase.
class TestOther : public CObject
{
    DECLARE_SERIAL(TestOther)
public:
    TestOther() { ++g_liveObjects; }
    ~TestOther() override { --g_liveObjects; }
};

// Known to the registry, but cannot be created.
class TestAbstract : public TestBase
{
    DECLARE_DYNAMIC(TestAbstract)
};

// Registers every class above (any number of calls).
void RegisterTestClasses();

} // namespace mivrel_test
