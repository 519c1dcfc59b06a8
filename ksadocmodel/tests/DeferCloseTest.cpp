// Deferred-close guards and their factory. The factory is installed for the
// whole process: the test that installs one takes it out again.
#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "ksadocmodel/src/DeferClose.h"

namespace {

using ksadocmodel::DeferClose;
using ksadocmodel::DeferCloseFactory;

struct Log
{
    std::vector<CSketchDoc*> made;
    int guardsEnded = 0;
    int factoriesDeleted = 0;
};

class CountingGuard : public DeferClose
{
public:
    explicit CountingGuard(Log* log) : m_log(log) {}
    ~CountingGuard() override { ++m_log->guardsEnded; }

private:
    Log* m_log;
};

class CountingFactory : public DeferCloseFactory
{
public:
    explicit CountingFactory(Log* log) : m_log(log) {}
    ~CountingFactory() override { ++m_log->factoriesDeleted; }
    std::unique_ptr<DeferClose> CreateDeferClose(CSketchDoc* doc) override
    {
        m_log->made.push_back(doc);
        return std::make_unique<CountingGuard>(m_log);
    }

private:
    Log* m_log;
};

// The logs of the factories the tests install.
Log first;
Log second;

CSketchDoc* FakeDoc(uintptr_t n)
{
    return reinterpret_cast<CSketchDoc*>(n * 16);
}

TEST(DeferCloseTest, WithoutFactoryAGuardIsStillGiven)
{
    auto guard = ksadocmodel::GetDeferClose(FakeDoc(1));
    ASSERT_NE(guard, nullptr);
    const auto& given = *guard;
    EXPECT_EQ(typeid(given), typeid(DeferClose));
    guard.reset();  // ending it does nothing
}

TEST(DeferCloseTest, InstalledFactoryMakesTheGuards)
{
    std::unique_ptr<DeferCloseFactory> factory = std::make_unique<CountingFactory>(&first);
    DeferCloseFactory* installed = factory.get();
    ksadocmodel::SetDeferCloseFactory(factory);
    EXPECT_EQ(factory, nullptr);

    {
        auto outer = ksadocmodel::GetDeferClose(FakeDoc(1));
        auto inner = ksadocmodel::GetDeferClose(FakeDoc(2));
        EXPECT_EQ(first.made, (std::vector<CSketchDoc*>{FakeDoc(1), FakeDoc(2)}));
        inner.reset();
        EXPECT_EQ(first.guardsEnded, 1);
    }
    EXPECT_EQ(first.guardsEnded, 2);

    // The same factory again: kept, nothing deleted.
    std::unique_ptr<DeferCloseFactory> again(installed);
    ksadocmodel::SetDeferCloseFactory(again);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(first.factoriesDeleted, 0);
    ksadocmodel::GetDeferClose(nullptr);
    EXPECT_EQ(first.made.size(), 3u);

    // Another factory replaces and deletes the installed one.
    std::unique_ptr<DeferCloseFactory> replacement = std::make_unique<CountingFactory>(&second);
    ksadocmodel::SetDeferCloseFactory(replacement);
    EXPECT_EQ(first.factoriesDeleted, 1);
    ksadocmodel::GetDeferClose(FakeDoc(3));
    EXPECT_EQ(second.made, (std::vector<CSketchDoc*>{FakeDoc(3)}));
    EXPECT_EQ(first.made.size(), 3u);

    // None at all: the installed one is deleted and the guards are the base's.
    std::unique_ptr<DeferCloseFactory> none;
    ksadocmodel::SetDeferCloseFactory(none);
    EXPECT_EQ(second.factoriesDeleted, 1);
    const auto guard = ksadocmodel::GetDeferClose(FakeDoc(4));
    ASSERT_NE(guard, nullptr);
    const auto& given = *guard;
    EXPECT_EQ(typeid(given), typeid(DeferClose));
    EXPECT_EQ(second.made.size(), 1u);
}

} // namespace
