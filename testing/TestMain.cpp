// Test entry point for every unit-test executable.
//
// CTest runs each test case in a process of its own, many at once. Each case gets
// a scratch folder of its own: KESTO_TEST_ROOT, set by CTest for the executable, is
// narrowed to <root>/<Suite.Case> (created empty) before the case starts, so cases
// that clean their folder never disturb one another.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class ScratchFolderPerTest : public ::testing::EmptyTestEventListener
{
public:
    explicit ScratchFolderPerTest(std::string base) : m_base(std::move(base)) {}

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::string name = std::string(info.test_suite_name()) + "." + info.name();
        for (char& c : name) {
            if (c == '/' || c == '\\' || c == ':' || c == ' ')
                c = '_';
        }
        std::filesystem::path dir = std::filesystem::path(m_base) / name;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
        setenv("KESTO_TEST_ROOT", dir.c_str(), 1);
    }

private:
    std::string m_base;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    if (const char* base = std::getenv("KESTO_TEST_ROOT"); base && *base) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchFolderPerTest(base));
    }
    return RUN_ALL_TESTS();
}
