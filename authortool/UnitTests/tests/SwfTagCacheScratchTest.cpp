// The tag cache suite deletes the scratch folder it names: a localised name
// that is not one plain folder name fails the case before any cache is made.
#include <gtest/gtest.h>

#include "SWFExport/ExportFont.h"
#include "UnitTests/SwfTagCacheTest.h"
#include "Utility/Localizer.h"

#include <optional>
#include <string>

namespace {

// Answers one key, the name of the scratch folder, with a text chosen by the test and reports each
// other key as not found. It holds its own copy of the name, so repeated lookups give the same
// answer.
class OneName : public Localizer {
public:
    explicit OneName(std::u16string name) : m_name(std::move(name)) {}
    std::optional<std::u16string> Lookup(std::string_view key) const override
    {
        if (key == "$$$/private/SwfTagCache/TestDirectoryName")
            return m_name;
        return std::nullopt;
    }

private:
    std::u16string m_name;
};

TEST(SwfTagCacheScratch, ANameThatIsNoPlainFolderNameFailsTheCases)
{
    for (const char16_t* name : {u"", u".", u"..", u"../Preferences", u"a/b", u"a\\b"}) {
        // Must live until the previous localizer is back, because SetLocalizer is given only its
        // address.
        const OneName localizer(name);
        const Localizer* previous = SetLocalizer(&localizer);
        // Each case gets a new suite and context, so the second cannot depend on what the first
        // left behind.
        for (int which = 0; which < 2; ++which) {
            KestoUnitTests::SwfTagCacheTest suite;
            nubraunittesting::TestContext context;
            std::string message;
            try {
                if (which == 0)
                    suite.FontCacheTest(context);
                else
                    suite.SoundCacheTest(context);
            } catch (const nubraunittesting::TestFailure& failure) {
                message = revozodod::utility::UTF16to8(failure.Message());
            }
            // The quotation marks belong to the text sought, so even the empty name is really
            // checked: the message has to contain is "". A case that did not fail leaves the
            // message empty and is reported here.
            EXPECT_NE(message.find("the scratch folder's name is \"" +
                                   revozodod::utility::UTF16to8(std::u16string(name)) + "\""),
                      std::string::npos)
                << "case " << which << ": " << message;
        }
        // Puts the previous localizer back before this turn's object is destroyed, so no pointer
        // to it stays installed.
        SetLocalizer(previous);
    }
}

}  // namespace
