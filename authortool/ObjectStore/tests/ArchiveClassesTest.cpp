// The object tree's classes that archives name: each one the library
// declares serialisable is registered by name, so that a stored object of
// that class can be read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ObjectStore/ObjectStoreInit.h"
#include "mivrel/Object.h"

namespace {

// The classes the library's own sources declare with IMPLEMENT_SERIAL
// (tests and fuzz targets declare classes of their own and are left out).
std::set<std::string> DeclaredSerialClasses()
{
    std::set<std::string> names;
    const std::regex declaration(R"(^IMPLEMENT_SERIAL\((\w+),)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KESTO_OBJECTSTORE_SOURCE_DIR)) {
        const std::string relative =
            std::filesystem::relative(entry.path(), KESTO_OBJECTSTORE_SOURCE_DIR).generic_string();
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp" || relative.rfind("tests/", 0) == 0 ||
            relative.rfind("fuzz/", 0) == 0 || relative.rfind("bench/", 0) == 0)
            continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, declaration))
                names.insert(match[1].str());
    }
    return names;
}

} // namespace

TEST(ArchiveClasses, EverySerialisableClassOfTheTreeIsRegisteredByName)
{
    ObjectStoreClassInit();
    const std::set<std::string> declared = DeclaredSerialClasses();
    // The scan found the library's classes (a wrong source folder would
    // find none and pass).
    for (const char* known : {"CPicObj", "CPicText", "CPicShape", "CPicSymbol", "CDocumentPage", "CMediaBits"})
        EXPECT_TRUE(declared.count(known)) << known;

    std::set<std::string> listed;
    for (const CRuntimeClass* c : ObjectStoreArchiveClasses()) {
        listed.insert(c->m_lpszClassName);
        EXPECT_EQ(CRuntimeClass::FromName(c->m_lpszRegisteredName), c) << c->m_lpszClassName;
    }
    for (const std::string& name : declared) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(listed.count(name)) << "declared serialisable but not registered";
        const std::string registered = std::to_string(name.size()) + name;
        const CRuntimeClass* found = CRuntimeClass::FromName(registered.c_str());
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->m_lpszClassName, name.c_str());
        EXPECT_NE(found->m_pfnCreateObject, nullptr);
    }
}
