/*
 * Checks how icon options become a file name, how the provider finds an image for them and how
 * control flags choose an icon state. The provider test builds a scratch resource folder with png
 * and jpg subfolders and asks for icons whose exact file is often absent, so the substitutes show.
 * The default brightness is shared by the whole process, and the lookups count on it being 0.
 */
#include "AppResources/Icons.h"

#include "ShellTestSupport.h"
#include "AppResources/ResourceManager.h"

#include <gtest/gtest.h>

using namespace kestopro;

namespace {

TEST(IconOptionsTest, FileNames)
{
    // The name is built in the order base, size, state, brightness, scale, extension. Normal
    // state, brightness 0 and scale 0 add nothing, so the last row is left with the bare
    // "tool.png".
    const struct {
        IconOptions options;
        const char* file;
    } cases[] = {
        {IconOptions(), "tool_Md.png"},
        {IconOptions(kIconXs, kIconRollover), "tool_Xs_Ro.png"},
        {IconOptions(kIconSm, kIconDisabled).SetBrightness(1), "tool_Sm_Ds_Lt.png"},
        {IconOptions(kIconWide).SetScaleFactor(2), "tool_Wi@2x.png"},
        {IconOptions(kIconLg).SetFileType(0), "tool_Lg.jpg"},
        {IconOptions(kIconPanel), "tool_Pn.png"},
        {IconOptions(kIconNone).SetScaleFactor(0), "tool.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.options.FileName("tool"), c.file);
    IconOptions::SetDefaultBrightness(1);
    EXPECT_EQ(IconOptions().GetBrightness(), 1);
    // Put back to 0 because later tests leave brightness unset: with 1, asking for "a" in the
    // small size could yield a_Sm_Lt.png instead of a_Sm.png.
    IconOptions::SetDefaultBrightness(0);
    EXPECT_EQ(IconOptions().GetBrightness(), 0);
}

TEST(IconProviderTest, FallsBackStepByStep)
{
    const auto folder = kestotest::ScratchFolder("icons");
    // Each file holds its own name as content, so the bytes of an icon prove which file was read.
    for (const char* file : {"a_Sm_Ro_Lt.png", "a_Sm_Lt.png", "a_Sm_Ro.png", "a_Sm.png", "b_Sm_Ro.png", "c_Lg.png",
                             "d_Xs_Ds.png"})
        kestotest::MakeFile(folder / "png" / file, file);
    kestotest::MakeFile(folder / "jpg" / "e_Md.jpg", "e_Md.jpg");
    ResourceManager resources(folder);
    IconProvider icons(&resources);

    // In the second row a_Sm_Ds_Lt.png is absent, and a_Sm_Lt.png must win over a_Sm.png: the
    // light image is preferred when the state is given up. The last row would reach an existing
    // file if the name were simply joined to the png folder, yet it must find nothing.
    const struct {
        const char* name;
        IconOptions options;
        const char* found; // null: none
    } cases[] = {
        {"a", IconOptions(kIconSm, kIconRollover).SetBrightness(1), "a_Sm_Ro_Lt.png"},
        {"a", IconOptions(kIconSm, kIconDisabled).SetBrightness(1), "a_Sm_Lt.png"},   // normal state
        {"b", IconOptions(kIconSm, kIconRollover).SetBrightness(1), "b_Sm_Ro.png"},   // dark
        {"a", IconOptions(kIconSm, kIconDisabled).SetBrightness(0), "a_Sm.png"},      // normal state
        {"c", IconOptions(kIconSm, kIconRollover), "c_Lg.png"},                       // any image
        {"d", IconOptions(kIconXs), "d_Xs_Ds.png"},                                   // any image
        {"e", IconOptions(kIconSm), "e_Md.jpg"},                                      // any type
        {"missing", IconOptions(), nullptr},
        {"../png/a_Sm", IconOptions(kIconNone), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.FileName(c.name));
        auto icon = icons.GetIcon(c.name, c.options);
        if (!c.found) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->fileName, c.found);
        EXPECT_EQ(std::string(icon->bytes.begin(), icon->bytes.end()), c.found);
    }
    // Read once, then kept.
    auto first = icons.GetIcon("a", IconOptions(kIconSm));
    // With the file gone, only a kept icon can compare equal to the first pointer; a new search
    // would have to make another.
    std::filesystem::remove(folder / "png" / "a_Sm.png");
    EXPECT_EQ(icons.GetIcon("a", IconOptions(kIconSm)), first);
    // So is the absence of a file, until the cache is cleared.
    EXPECT_EQ(icons.GetIcon("f", IconOptions(kIconSm)), nullptr);
    // The miss for "f" was remembered, so the new file stays unseen until ClearCache.
    kestotest::MakeFile(folder / "png" / "f_Sm.png", "f_Sm.png");
    EXPECT_EQ(icons.GetIcon("f", IconOptions(kIconSm)), nullptr);
    icons.ClearCache();
    ASSERT_TRUE(icons.GetIcon("f", IconOptions(kIconSm)));
    EXPECT_EQ(icons.GetIcon("f", IconOptions(kIconSm))->fileName, "f_Sm.png");
}

TEST(IconProviderTest, StateFromControlFlags)
{
    EXPECT_EQ(GetIconStateFromControlStateFlags(0), kIconNormal);
    EXPECT_EQ(GetIconStateFromControlStateFlags(1), kIconNormal);
    EXPECT_EQ(GetIconStateFromControlStateFlags(2), kIconRollover);
    EXPECT_EQ(GetIconStateFromControlStateFlags(4), kIconDisabled);
    // 6 combines 2 and 4, and disabled wins over rollover.
    EXPECT_EQ(GetIconStateFromControlStateFlags(6), kIconDisabled);
}

} // namespace
