#include "nubraunittesting/UnitTesting.h"

#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace nubraunittesting {

namespace {

struct Registration {
    UTF16String name;
    TestRegistry::Factory factory = nullptr;
    std::unique_ptr<Test> installed;
};

struct State {
    bool initialized = false;
    std::vector<Registration> registrations;
};

State& GetState()
{
    static State state;
    return state;
}

class NullStream : public UTF16OutputStream {
protected:
    void DoWrite(std::u16string_view) override {}
};

// Finds the test of a whole name below a test whose whole name is `path`.
class Finder : public TestVisitor {
public:
    Finder(UTF16String wanted) : m_wanted(std::move(wanted)) {}

    Test* Find(Test& root, const UTF16String& rootPath)
    {
        m_path = rootPath;
        if (m_path == m_wanted)
            return &root;
        root.Accept(*this);
        return m_found;
    }

    void VisitCase(TestCaseBase&) override {}
    void VisitSuite(TestSuite& suite) override
    {
        for (std::size_t i = 0; i < suite.GetTestCount() && !m_found; ++i) {
            Test& child = suite.GetTest(i);
            const UTF16String saved = m_path;
            m_path += u"/" + child.GetName();
            // Only a prefix of the wanted name can lead to it.
            if (m_path == m_wanted)
                m_found = &child;
            else if (m_wanted.compare(0, m_path.size() + 1, m_path + u"/") == 0)
                child.Accept(*this);
            m_path = saved;
        }
    }

private:
    UTF16String m_wanted;
    UTF16String m_path;
    Test* m_found = nullptr;
};

// The first suite below a test (the test itself left out) whose own name
// is `wanted`, looked for level by level; its whole name in `path`.
class SubSuiteFinder : public TestVisitor {
public:
    explicit SubSuiteFinder(UTF16String wanted) : m_wanted(std::move(wanted)) {}

    Test* Find(Test& root, const UTF16String& rootPath, UTF16String& path)
    {
        m_level = {{&root, rootPath}};
        while (!m_level.empty()) {
            std::vector<std::pair<Test*, UTF16String>> level;
            level.swap(m_level);
            for (auto& [test, at] : level) {
                m_at = at;
                test->Accept(*this);
                if (m_found) {
                    path = m_foundPath;
                    return m_found;
                }
            }
        }
        return nullptr;
    }

    void VisitCase(TestCaseBase&) override {}
    void VisitSuite(TestSuite& suite) override
    {
        for (std::size_t i = 0; i < suite.GetTestCount() && !m_found; ++i) {
            Test& child = suite.GetTest(i);
            const UTF16String childPath = m_at + u"/" + child.GetName();
            if (child.GetName() == m_wanted && dynamic_cast<TestSuite*>(&child)) {
                m_found = &child;
                m_foundPath = childPath;
            } else {
                m_level.emplace_back(&child, childPath);
            }
        }
    }

private:
    UTF16String m_wanted;
    UTF16String m_at;
    std::vector<std::pair<Test*, UTF16String>> m_level;
    Test* m_found = nullptr;
    UTF16String m_foundPath;
};

// Runs every case below a test, each reported under its whole name.
class Runner : public TestVisitor {
public:
    Runner(const TestContext& context, TestDriver::Result& result) : m_context(context), m_result(result) {}

    void RunAt(Test& test, const UTF16String& path)
    {
        m_path = path;
        test.Accept(*this);
    }

    void VisitCase(TestCaseBase& test) override
    {
        UTF16OutputStream& out = m_context.TraceOut();
        try {
            test.Run(m_context);
            ++m_result.passed;
            out << u"PASS " << m_path << u"\n";
        } catch (const TestFailure& failure) {
            ++m_result.failed;
            out << u"FAIL " << m_path << u": " << failure.Message() << u"\n";
        } catch (const std::exception& e) {
            ++m_result.unexpected;
            out << u"FAIL " << m_path << u": exception: " << e.what() << u"\n";
        } catch (...) {
            ++m_result.unexpected;
            out << u"FAIL " << m_path << u": unknown exception\n";
        }
    }

    void VisitSuite(TestSuite& suite) override
    {
        for (std::size_t i = 0; i < suite.GetTestCount(); ++i) {
            Test& child = suite.GetTest(i);
            const UTF16String saved = m_path;
            m_path += u"/" + child.GetName();
            child.Accept(*this);
            m_path = saved;
        }
    }

private:
    const TestContext& m_context;
    TestDriver::Result& m_result;
    UTF16String m_path;
};

} // namespace

void Initialize()
{
    GetState().initialized = true;
}

void Terminate()
{
    State& state = GetState();
    state.registrations.clear();
    state.initialized = false;
}

bool IsInitialized()
{
    return GetState().initialized;
}

UTF16OutputStream& TestContext::TraceOut() const
{
    static NullStream none;
    return m_trace ? *m_trace : none;
}

TestSuite::TestSuite(const std::string& name) : Test(revozodod::utility::AsciiToUTF16(name)) {}

void TestSuite::AddTest(Test* test)
{
    if (test)
        m_tests.emplace_back(test);
}

void TestSuite::Run(const TestContext& context)
{
    for (const auto& test : m_tests)
        test->Run(context);
}

bool TestRegistry::RegisterTest(const UTF16String& name, Factory factory)
{
    if (name.empty() || !factory)
        return false;
    State& state = GetState();
    for (const Registration& r : state.registrations)
        if (r.name == name)
            return false;
    state.registrations.push_back({name, factory, nullptr});
    return true;
}

void TestRegistry::InstallRegisteredTests()
{
    for (Registration& r : GetState().registrations)
        if (!r.installed)
            r.installed.reset(r.factory());
}

std::vector<UTF16String> TestRegistry::RegisteredNames()
{
    std::vector<UTF16String> names;
    for (const Registration& r : GetState().registrations)
        names.push_back(r.name);
    return names;
}

Test* TestRegistry::FindInstalled(const UTF16String& name)
{
    for (Registration& r : GetState().registrations)
        if (r.name == name)
            return r.installed.get();
    return nullptr;
}

TestDriver& TestDriver::Instance()
{
    static TestDriver driver;
    return driver;
}

TestDriver::Result TestDriver::Run(const UTF16String& name)
{
    Result result;
    const std::size_t slash = name.find(u'/');
    const UTF16String root = name.substr(0, slash);
    UTF16String whole = name;
    Test* top = root.empty() ? nullptr : TestRegistry::FindInstalled(root);
    if (!top && !root.empty()) {
        // No suite of the process has that name: a suite inside one that
        // has it is found by its own name ("scene" for "panel/scene").
        for (const UTF16String& registered : TestRegistry::RegisteredNames()) {
            Test* installed = TestRegistry::FindInstalled(registered);
            UTF16String path;
            if (Test* inner = installed ? SubSuiteFinder(root).Find(*installed, registered, path) : nullptr) {
                (void)inner;
                top = installed;
                whole = path + (slash == UTF16String::npos ? UTF16String() : name.substr(slash));
                break;
            }
        }
    }
    const UTF16String topName = whole.substr(0, whole.find(u'/'));
    Test* test = top ? Finder(whole).Find(*top, topName) : nullptr;
    if (!test) {
        m_context.TraceOut() << u"FAIL " << name << u": no test of that name\n";
        return result;
    }
    result.found = true;
    Runner(m_context, result).RunAt(*test, whole);
    return result;
}

} // namespace nubraunittesting
