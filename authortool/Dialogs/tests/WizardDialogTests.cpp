/*
 * Runs wizard dialogs from a script and checks which page is current, what the buttons say and how
 * the run ends, then checks what the title view draws. Each wizard test sets up the app, the model
 * and a ScriptedRun before calling Launch. The script's expectations look at the open window, and
 * those after Launch look at the outcome. The title view needs no dialog: it draws straight into a
 * recorder, whose lists are then compared with expected values.
 */
#include "Dialogs/TarvelWizardDialog.h"

#include "DialogTestSupport.h"
#include "nubraui/drawbot/Drawbot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvel;
using namespace nubraui::controls;
using dialogtest::ScriptedRun;
using dialogtest::TestApp;

namespace {

// Counts OnFinish calls, so a test can tell a finished wizard (1) from a cancelled one (0).
struct WizardModel : model::TarvelWizardDialogModel {
    WizardModel() : TarvelWizardDialogModel(nullptr) {}
    void OnFinish() override { ++finished; }
    int finished = 0;
};

// Answers the wizard's navigation questions from plain fields, so a test shapes the page path by
// setting them. Wizard fills them in while it registers its pages.
class StepPage : public dialogs::TarvelWizardPage {
public:
    using TarvelWizardPage::TarvelWizardPage;
    TarvelWizardPage* GetNextPage() override { return next; }
    bool IsLastPage() override { return last; }
    bool IsFirstPage() override { return first; }
    void OnShow() override { ++shows; }
    TarvelWizardPage* next = nullptr;
    bool last = false;
    bool first = false;
    int shows = 0;
};

// Pages "page_a" and, unless alone, "page_b" after it.
class Wizard : public dialogs::TarvelWizardDialog {
public:
    // RegisterWizardPages reads m_alone, so it must run after construction. A virtual call from
    // the base constructor would not reach this class anyway.
    Wizard(WizardModel* model, bool alone) : TarvelWizardDialog(model), m_alone(alone) {}
    void RegisterWizardPages() override
    {
        // The page names live in a buffer that is gone before the pages.
        std::string name = "page_a";
        // The title is the text after the equals sign. Its padding spaces are deliberate: the
        // two-page test expects "First step" without them.
        a = new StepPage(this, "$$$/Test/A=  First step  ", name.c_str(), new model::TarvelWizardPageModel(m_model));
        a->first = true;
        a->last = m_alone;
        AddPage(a);
        if (!m_alone) {
            // Reuses the buffer that held "page_a", so the first page must not depend on the
            // pointer it was given.
            name = "page_b";
            b = new StepPage(this, "$$$/Test/B=Second step", name.c_str(), new model::TarvelWizardPageModel(m_model));
            b->last = true;
            // Without this link the first page would answer null when asked for its next page.
            a->next = b;
            AddPage(b);
        }
        // Overwrites or replaces the buffer once the pages exist. The one-page test then reads
        // "page_a" back from the page, which a page keeping only the pointer could not reliably
        // give.
        name.assign(32, 'x');
    }
    UI_TextButton& Back() { return *GetNode<UI_TextButton>("UI_WIZARD_PAGE_BACK"); }
    UI_TextButton& Next() { return *GetNode<UI_TextButton>("UI_OK"); }
    std::shared_ptr<TarvelWizardPageTitle> Title() { return GetNode<TarvelWizardPageTitle>("UI_WIZARD_PAGE_TITLE"); }
    // Takes the panel's name, not the page's: the page registered as "page_a" is looked up here as
    // "PageA".
    bool Shown(const char* panel) { return GetNode<UI_View>(panel)->IsVisible(); }
    // Plain pointers for the tests to look through; the wizard deletes its pages. In a one-page
    // wizard b stays null and must not be dereferenced.
    StepPage* a = nullptr;
    StepPage* b = nullptr;

private:
    bool m_alone;
};

TEST(WizardDialogTest, OnePageShowsFinishAndFinishes)
{
    TestApp app;
    WizardModel model;
    Wizard wizard(&model, true);
    ScriptedRun run([&](UI_Dialog& window) {
        // The only page is both first and last, so the forward button already reads Finish and
        // there is nothing to go back to.
        EXPECT_EQ(wizard.Next().GetText(), u"Finish");
        EXPECT_FALSE(wizard.Back().IsEnabled());
        EXPECT_EQ(std::string(wizard.a->GetName()), "page_a");
        wizard.Next().Click();
        EXPECT_TRUE(window.IsClosed());
    });
    wizard.Launch(u"Wizard", u"Wizard", nullptr);
    EXPECT_EQ(model.finished, 1);
    EXPECT_EQ(wizard.GetResponse(), 1);
}

TEST(WizardDialogTest, NextAndBackRetraceThePathAndMoveTheFocus)
{
    TestApp app;
    WizardModel model;
    Wizard wizard(&model, false);
    ScriptedRun run([&](UI_Dialog& window) {
        EXPECT_TRUE(wizard.Shown("PageA"));
        EXPECT_FALSE(wizard.Shown("PageB"));
        EXPECT_EQ(wizard.Title()->GetTitle(), CString(u"First step"));
        wizard.Back().Click();
        EXPECT_EQ(wizard.GetCurrentPage(), wizard.a) << "Back on the first page does nothing";
        EXPECT_EQ(wizard.Next().GetText(), u"Next >");
        wizard.Next().Click();
        EXPECT_EQ(wizard.GetCurrentPage(), wizard.b);
        EXPECT_TRUE(wizard.Shown("PageB"));
        EXPECT_FALSE(wizard.Shown("PageA"));
        EXPECT_EQ(wizard.b->GetPreviousPage(), wizard.a);
        EXPECT_EQ(wizard.Next().GetText(), u"Finish");
        EXPECT_TRUE(wizard.Back().IsEnabled());
        EXPECT_EQ(wizard.Title()->GetTitle(), CString(u"Second step"));
        // Puts the focus on Back just before Back leads to the first page, where it has no use.
        // The focus must then turn up on Next.
        wizard.Back().UI_GainKeyboardFocus(2);
        wizard.Back().Click();
        EXPECT_EQ(wizard.GetCurrentPage(), wizard.a);
        EXPECT_TRUE(wizard.Shown("PageA"));
        EXPECT_TRUE(wizard.Next().UI_HasKeyboardFocus());
        // Page a has been on screen twice by now, at launch and after Back, yet only one OnShow
        // call is expected.
        EXPECT_EQ(wizard.a->shows, 1);
        EXPECT_FALSE(window.IsClosed());
        // Ends the run without finishing, hence the response 0 and the untouched finish count
        // below.
        window.RequestCancel();
    });
    wizard.Launch(u"Wizard", u"Wizard", nullptr);
    EXPECT_EQ(model.finished, 0);
    EXPECT_EQ(wizard.GetResponse(), 0);
}

TEST(WizardDialogTest, APageOfARecordedNameReplacesItWithoutLosingEither)
{
    // Static because a local class cannot use an automatic variable of the function around it.
    static int alive = 0;
    struct Counted : dialogs::TarvelWizardPage {
        using TarvelWizardPage::TarvelWizardPage;
        Counted(const Counted&) = delete;
        ~Counted() override { --alive; }
    };
    struct Twice : dialogs::TarvelWizardDialog {
        using TarvelWizardDialog::TarvelWizardDialog;
        void RegisterWizardPages() override
        {
            for (const char* title : {"$$$/Test/One=One", "$$$/Test/Two=Two"}) {
                // Counted here because the inherited constructors have no body to count in; the
                // destructor takes one off. Copying is deleted so that no uncounted page can
                // appear.
                ++alive;
                AddPage(new Counted(this, title, "page_a", new model::TarvelWizardPageModel(m_model)));
            }
        }
    };
    TestApp app;
    WizardModel model;
    ScriptedRun run(nullptr);
    {
        // The inner block destroys the wizard before the last check. The count goes from 2 inside
        // it to 0 after it.
        Twice wizard(&model);
        wizard.Launch(u"Wizard", u"Wizard", nullptr);
        // Stops the test on a null page, which the next line would dereference.
        ASSERT_TRUE(wizard.GetCurrentPage());
        EXPECT_EQ(wizard.GetCurrentPage()->GetTitle(), CString(u"One")) << "the first page added stays current";
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0) << "the wizard deletes the replaced page too";
}

// Records what a view draws.
class RecordingDrawbot : public nubraui::drawbot::Drawbot {
public:
    void DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect&, int32_t,
                    int32_t) override
    {
    }
    void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override {}
    void FillRect(const nubraui::drawbot::RectT<float>& rect, const nubraui::drawbot::ColorRGBA& color) override
    {
        fills.push_back({rect, color});
    }
    void DrawText(const char16_t* text, float x, float, float size, const nubraui::drawbot::ColorRGBA& color) override
    {
        // Copies the characters, so the record does not depend on the caller's pointer after the
        // call. The vertical position is not kept.
        texts.push_back({text, x, size, color});
    }
    float TextWidth(const char16_t* text, float size) override
    {
        return MeasureTextFixed(text, size).width;
    }
    struct Fill {
        nubraui::drawbot::RectT<float> rect;
        nubraui::drawbot::ColorRGBA color;
    };
    struct Text {
        std::u16string text;
        float x, size;
        nubraui::drawbot::ColorRGBA color;
    };
    std::vector<Fill> fills;
    std::vector<Text> texts;
};

TEST(WizardPageTitleTest, DrawsTheTitleEightUnitsInOnItsBand)
{
    const struct {
        const char16_t* title;
        float width;
        const char16_t* drawn;
    } cases[] = {{u"Import video", 300, u"Import video"}, {u"Import video", 80, u"Impor\u2026"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TarvelWizardPageTitle title;
        title.SetFrame({0, 0, c.width, 40});
        title.SetTitle(CString(c.title));
        RecordingDrawbot drawbot;
        title.UI_Draw(drawbot);
        // An assertion rather than an expectation, since the lines below index the first fill.
        ASSERT_EQ(drawbot.fills.size(), 1u);
        EXPECT_EQ(drawbot.fills[0].rect.right, c.width);
        // Colour channels are fractions of one, so they are scaled by 255 and compared with a
        // float tolerance.
        EXPECT_FLOAT_EQ(drawbot.fills[0].color.red * 255, 188);
        EXPECT_FLOAT_EQ(drawbot.fills[0].color.green * 255, 206);
        EXPECT_FLOAT_EQ(drawbot.fills[0].color.blue * 255, 236);
        ASSERT_EQ(drawbot.texts.size(), 1u);
        EXPECT_EQ(drawbot.texts[0].x, 8);
        EXPECT_EQ(drawbot.texts[0].size, 20);
        EXPECT_EQ(drawbot.texts[0].text, c.drawn);
        EXPECT_FLOAT_EQ(drawbot.texts[0].color.red * 255, 28);
        EXPECT_FLOAT_EQ(drawbot.texts[0].color.green * 255, 74);
        EXPECT_FLOAT_EQ(drawbot.texts[0].color.blue * 255, 140);
    }
}

} // namespace
