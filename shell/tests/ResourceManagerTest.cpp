#include "shell/ResourceManager.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

using kestopro::ResourceManager;

namespace {

TEST(ResourceManagerTest, FindsResourcesByNameAndTypeOnly)
{
    const auto folder = kestotest::ScratchFolder("resources");
    kestotest::MakeFile(folder / "xml" / "MainMenu.xml", "<MenuResource/>");
    kestotest::MakeFile(folder / "secret.xml", "outside the type folder");
    kestotest::MakeFile(folder / "xml" / "a.b.xml", "dotted");
    ResourceManager resources(folder);

    EXPECT_EQ(resources.GetText("MainMenu", "xml"), "<MenuResource/>");
    EXPECT_TRUE(resources.HasBinary("MainMenu", "xml"));
    EXPECT_EQ(resources.GetText("a.b", "xml"), "dotted");
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(resources.GetBinary("MainMenu", "xml", bytes));
    EXPECT_EQ(bytes.size(), 15u);

    const struct {
        const char* name;
        const char* type;
    } refused[] = {
        {"Missing", "xml"}, {"../secret", "xml"}, {"..", "xml"}, {"x/../../secret", "xml"},
        {"/etc/passwd", "xml"}, {"MainMenu", "../xml"}, {"MainMenu", "XML"}, {"", "xml"}, {"MainMenu", ""},
        {".hidden", "xml"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.name) + "." + r.type);
        EXPECT_FALSE(resources.HasBinary(r.name, r.type));
        EXPECT_FALSE(resources.GetText(r.name, r.type).has_value());
    }
}

TEST(ResourceManagerTest, TheShippedResourcesAreThere)
{
    ResourceManager resources(KESTO_SOURCE_RESOURCES_DIR);
    for (const char* name : {"CommandRegistry", "MainMenu", "OrrinMainMenu"})
        EXPECT_TRUE(resources.HasBinary(name, "xml")) << name;
}

} // namespace
