// The unit-testing framework the application carries its regression tests
// in: named suites of named cases, registered by name with a factory and
// run by name through the one driver.
//
// A test's whole name is its path from the registered suite down, the names
// joined by "/": "panel" runs that suite, "panel/scene" a suite inside it,
// "panel/scene/Smoke" one case. The driver writes one line per case to the
// context's trace ("PASS <whole name>" or "FAIL <whole name>: <message>"),
// each line as the case ends.
#pragma once

#include "revozodod/Streams.h"
#include "revozodod/UTF.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nubraunittesting {

using revozodod::UTF16OutputStream;
using revozodod::UTF16String;

// Started once before the first registration, stopped once at shut-down;
// stopping forgets every registration.
void Initialize();
void Terminate();
bool IsInitialized();

class TestCaseBase;
class TestSuite;

class TestVisitor {
public:
    virtual ~TestVisitor() = default;
    virtual void VisitCase(TestCaseBase& test) = 0;
    virtual void VisitSuite(TestSuite& suite) = 0;
};

// What a run gives its tests: where their text goes and whether optional
// diagnostics are wanted (off unless set).
class TestContext {
public:
    void SetTraceOut(UTF16OutputStream& out) { m_trace = &out; }
    // The run's text; a stream that drops everything while none is set.
    UTF16OutputStream& TraceOut() const;
    bool IsVerbose() const { return m_verbose; }
    void SetVerbose(bool verbose) { m_verbose = verbose; }

private:
    UTF16OutputStream* m_trace = nullptr;
    bool m_verbose = false;
};

// The exception a failed check throws by value.
class TestFailure {
public:
    explicit TestFailure(UTF16String message) : m_message(std::move(message)) {}
    const UTF16String& Message() const { return m_message; }

private:
    UTF16String m_message;
};

class Test {
public:
    virtual ~Test() = default;
    virtual void Accept(TestVisitor& visitor) = 0;
    virtual void Run(const TestContext& context) = 0;
    const UTF16String& GetName() const { return m_name; }

protected:
    explicit Test(UTF16String name) : m_name(std::move(name)) {}

private:
    UTF16String m_name;
};

// A named test that runs on its own.
class TestCaseBase : public Test {
public:
    explicit TestCaseBase(UTF16String name) : Test(std::move(name)) {}
    void Accept(TestVisitor& visitor) override { visitor.VisitCase(*this); }
};

// A named group that owns what is added, in the order of addition.
class TestSuite : public Test {
public:
    explicit TestSuite(const std::string& name);
    // Takes ownership; null is ignored.
    void AddTest(Test* test);
    void Accept(TestVisitor& visitor) override { visitor.VisitSuite(*this); }
    // Runs the members in order (what the driver does, without its report).
    void Run(const TestContext& context) override;
    std::size_t GetTestCount() const { return m_tests.size(); }
    Test& GetTest(std::size_t index) const { return *m_tests[index]; }

private:
    std::vector<std::unique_ptr<Test>> m_tests;
};

// A case of a suite class T: each run default-constructs a fresh T, calls
// the member with the context and destroys it again, also when it throws.
template <class T>
class TestCase : public TestCaseBase {
public:
    using Method = void (T::*)(const TestContext&);
    TestCase(const std::string& name, Method method)
        : TestCaseBase(revozodod::utility::AsciiToUTF16(name)), m_method(method) {}
    void Run(const TestContext& context) override
    {
        T fixture;
        (fixture.*m_method)(context);
    }

private:
    Method m_method;
};

// A case that also writes "<name> TESTCASE - PASSED" to the trace when the
// member returns; a failing case writes nothing of its own.
template <class T>
class KsTestCase : public TestCase<T> {
public:
    using typename TestCase<T>::Method;
    KsTestCase(const std::string& name, Method method) : TestCase<T>(name, method), m_caseName(name) {}
    void Run(const TestContext& context) override
    {
        TestCase<T>::Run(context);
        context.TraceOut() << m_caseName << " TESTCASE - PASSED\n";
    }

private:
    std::string m_caseName;
};

class TestRegistry {
public:
    using Factory = Test* (*)();
    // False when the name is empty or taken, or the factory is null.
    static bool RegisterTest(const UTF16String& name, Factory factory);
    // Makes the registered tests; called once after all registrations.
    static void InstallRegisteredTests();
    static std::vector<UTF16String> RegisteredNames();
    // The installed test of a registered name, or null.
    static Test* FindInstalled(const UTF16String& name);
};

// Registers T::kSuiteName with T::CreateTest once per class.
template <class T>
class TestRegistrar {
public:
    TestRegistrar()
    {
        if (T::sRegistered)
            return;
        TestRegistry::RegisterTest(revozodod::utility::AsciiToUTF16(T::kSuiteName), &T::CreateTest);
        T::sRegistered = true;
    }
};

class TestDriver {
public:
    struct Result {
        bool found = false;    // a test of that whole name existed
        int passed = 0;        // cases that returned
        int failed = 0;        // cases that ended by a TestFailure
        int unexpected = 0;    // cases that ended by any other exception
    };

    static TestDriver& Instance();
    TestContext& Context() { return m_context; }
    // Runs the suite or case of that whole name and returns when done; a
    // failure ends only its own case.
    Result Run(const UTF16String& name);

private:
    TestContext m_context;
};

} // namespace nubraunittesting
