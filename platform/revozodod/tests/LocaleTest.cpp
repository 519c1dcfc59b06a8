/*
 * Pins down how the current locale name is chosen and how a localizer turns literals into text.
 * The name override and the installed localizer are process-wide, so the tests that set them also
 * take them away again before they end. Environment variables are put back by ScopedEnv when it
 * leaves scope.
 */
#include "revozodod/Locale.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

using namespace revozodod;
using namespace revozodod::config;
using revozodod::testing::ScopedEnv;

namespace {

TEST(Locale, NameFromTheEnvironment)
{
    struct Case {
        const char* kestoLocale;
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
        {nullptr, "fr_CA@euro", "de_DE.UTF-8", "fr_CA"}, // LC_ALL comes first
        {"ja_JP", "fr_CA", "de_DE", "ja_JP"},             // the override comes first
        {nullptr, nullptr, "C", "en_US"},
        {nullptr, nullptr, "POSIX", "en_US"},
        {nullptr, nullptr, "pt", "pt"},
        {nullptr, nullptr, "../../etc", "en_US"},
        {nullptr, nullptr, nullptr, "en_US"},
    };
    // Unset for the whole loop, so a value in the shell that runs the tests cannot decide a case
    // that does not mention it.
    ScopedEnv messages("LC_MESSAGES", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv a("KESTO_LOCALE", c.kestoLocale);
        ScopedEnv b("LC_ALL", c.lcAll);
        ScopedEnv d("LANG", c.lang);
        EXPECT_EQ(GetCurrentLocaleName(), c.expected);
    }
}

TEST(Locale, OverrideForTheProcess)
{
    ScopedEnv a("KESTO_LOCALE", "de_DE");
    SetCurrentLocaleName("es_ES");
    EXPECT_EQ(GetCurrentLocaleName(), "es_ES");
    // Takes the override away, so KESTO_LOCALE answers again and later tests do not see es_ES.
    SetCurrentLocaleName("");
    EXPECT_EQ(GetCurrentLocaleName(), "de_DE");
}

// Puts square brackets round the built-in answer, so the text shows which localizer was asked:
// $$$/K=v gives [v] here and v from the built-in one.
class UpperLocalizer : public Localizer {
public:
    UTF16String GetLocalizedString(const char* literal) const override
    {
        return u"[" + Localizer::GetLocalizedString(literal) + u"]";
    }
};

TEST(Locale, BuiltInLocalizerAnswersTheDefaultText)
{
    struct Case {
        const char* literal;
        const char16_t* text;
    };
    // The default text starts after the first equals sign, so x=y keeps its own. A key without a
    // default comes back whole.
    const Case cases[] = {
        {"$$$/Tools/ToolTip=@0 (@1)", u"@0 (@1)"},
        {"$$$/A/B=x=y", u"x=y"},
        {"$$$/NoDefault", u"$$$/NoDefault"},
        {"plain text", u"plain text"},
        {"caf\xC3\xA9", u"caf\u00E9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Localizer::Get().GetLocalizedString(c.literal), c.text) << c.literal;

    EXPECT_EQ(Localizer::Install(std::make_unique<UpperLocalizer>()), nullptr);
    EXPECT_EQ(Localizer::Get().GetLocalizedString("$$$/K=v"), u"[v]");
    // Install hands back the localizer it replaces: null above, while the built-in one was active,
    // and the UpperLocalizer here.
    EXPECT_NE(Localizer::Install(nullptr), nullptr);
    EXPECT_EQ(Localizer::Get().GetLocalizedString("$$$/K=v"), u"v");
}

} // namespace
