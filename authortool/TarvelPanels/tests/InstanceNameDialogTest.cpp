// The instance name prompt through its layout: OK follows the field, and
// the names OK refuses with their messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "TarvelPanels/InstanceNameIlskDialog.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

using namespace nubraui::controls;

// What the application's alert handler and the message boxes showed while
// it lives.
class Shown : public kestoprocore::alerts::AlertHandler {
public:
    // Installing hands back the handler that was in place, and the destructor reinstates it.
    // Instances must therefore end in the reverse order of their creation, or a stale handler
    // would be put back.
    Shown() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~Shown() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::string> texts;
    alerttest::BoxDriver boxes;
    // Alert texts come first and message box texts after them, whatever order they appeared in, so
    // only the count and the content can be relied on.
    std::vector<std::string> All() const
    {
        std::vector<std::string> all = texts;
        for (const alerttest::Seen& seen : boxes.seen)
            all.push_back(CString(seen.text).ToUtf8());
        return all;
    }

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        return 1;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

TEST(InstanceNamePrompt, OkFollowsTheFieldAndRefusesWhatIsNoInstanceName)
{
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    // The runs of 64 and 65 letters sit on either side of the length limit.
    struct Case {
        std::u16string typed;
        const char* refusal;  // the start of the message, null: accepted
    } cases[] = {
        {std::u16string(64, u'a'), nullptr},
        {u"ball_1", nullptr},
        {std::u16string(65, u'a'), "Please enter no more than 64 characters."},
        {u"1a", "'1a' is not a valid instance name.  Please enter an identifier that begins"},
        {u"a b", "'a b' is not a valid instance name.  Please enter an identifier that contains"},
        {u"class", "'class' is not a valid instance name.  Please enter an identifier that is not a reserved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        // Made anew for each case, so the texts counted below belong to this name alone.
        Shown shown;
        // Each flag starts at the value the checks reject, so a callback that never ran or
        // returned early cannot pass unnoticed.
        bool okAtFirst = true, okTyped = false, okEmptied = true, stayed = false;
        dialogtest::LayoutRuns runs([&](UI_Dialog& window) {
            auto* field = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_EDIT_INSTANCE_NAME"));
            auto* ok = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_OK"));
            // A failed ASSERT here leaves only the lambda, not the test.
            ASSERT_TRUE(field && ok);
            okAtFirst = ok->IsEnabled();
            // Typing and then clearing brings the field back to empty through edits, a different
            // path from the untouched field read above.
            field->UI_UserEditedText(u"x");
            field->UI_UserEditedText(u"");
            okEmptied = ok->IsEnabled();
            field->UI_UserEditedText(c.typed);
            okTyped = ok->IsEnabled();
            // OK is expected to be enabled even for "1a", so a bad name is refused only at this
            // request, not while typing.
            window.RequestDefault();
            stayed = !window.IsClosed();
            // A refusal leaves the window open, and cancelling closes it with the result 2 checked
            // below.
            if (stayed)
                window.RequestCancel();
        });
        // The starting text matches no typed name, so an overwritten string can be told from an
        // untouched one.
        CString name(u"kept");
        const int result = tarvel::dialogs::DoInstanceNameIlskDialog(name);
        EXPECT_EQ(runs.runs, 1);
        EXPECT_FALSE(okAtFirst);
        EXPECT_FALSE(okEmptied);
        EXPECT_TRUE(okTyped);
        if (!c.refusal) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(name.Str(), c.typed);
            EXPECT_TRUE(shown.All().empty());
            continue;
        }
        EXPECT_TRUE(stayed) << "a refused name keeps the prompt open";
        EXPECT_EQ(result, 2);
        EXPECT_EQ(name.ToUtf8(), "kept") << "Cancel leaves the caller's string";
        const std::vector<std::string> all = shown.All();
        // This has to be an ASSERT because the next line reads the first element.
        ASSERT_EQ(all.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the rest of the message is left unchecked.
        EXPECT_EQ(all[0].rfind(c.refusal, 0), 0u) << all[0];
    }
}

} // namespace
