#include "Utility/Localizer.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class MapLocalizer : public Localizer {
public:
    std::map<std::string, std::u16string, std::less<>> entries;
    std::optional<std::u16string> Lookup(std::string_view key) const override
    {
        auto it = entries.find(key);
        if (it == entries.end())
            return std::nullopt;
        return it->second;
    }
};

struct LocalizerGuard {
    explicit LocalizerGuard(const Localizer* l) : previous(SetLocalizer(l)) {}
    ~LocalizerGuard() { SetLocalizer(previous); }
    const Localizer* previous;
};

TEST(Localizer, DefaultTextAfterFirstEquals)
{
    LocalizerGuard guard(nullptr);
    EXPECT_EQ(LoadLocalizedText("$$$/IDS_X=a=b"), u"a=b");
    EXPECT_EQ(LoadLocalizedText("$$$/IDS_X"), u"");
    EXPECT_EQ(LoadLocalizedText("$$$/IDS_Q=say ^Qhi^Q^nnow"), u"say \"hi\"\nnow");
    EXPECT_EQ(LoadLocalizedText("not a key ^Q"), u"not a key \"");
    EXPECT_EQ(LoadLocalizedText(nullptr), u"");
}

TEST(Localizer, InstalledLocalizerWins)
{
    MapLocalizer loc;
    loc.entries["$$$/IDS_X"] = u"Bonjour ^n";
    LocalizerGuard guard(&loc);
    EXPECT_EQ(LoadLocalizedText("$$$/IDS_X=Hello"), u"Bonjour \n");
    EXPECT_EQ(LoadLocalizedText("$$$/IDS_Y=Fallback"), u"Fallback");
}

TEST(Localizer, PlaceholdersInOnePass)
{
    std::u16string a = u"A@1", b = u"B";
    const std::u16string* values[10] = {&a, &b};
    EXPECT_EQ(ReplacePlaceholders(u"@0 @1@2@9 @ @x", values), u"A@1 B @ @x");
    EXPECT_EQ(ReplacePlaceholders(u"@1@1", values), u"BB");
    EXPECT_EQ(ReplacePlaceholders(u"@0", nullptr), u"");
}

}  // namespace
