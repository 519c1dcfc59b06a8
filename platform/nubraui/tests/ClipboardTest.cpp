// The clipboard inside the process and the choice of backend.
#include "nubraui/clipboard/Clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace nubraui::clipboard;

TEST(Clipboard, HoldsOneContentAtATime)
{
    // The zero in the middle would cut the data short if it were handled as a C string.
    const std::vector<uint8_t> bytes{1, 2, 0, 255};
    PutData("Kesto11Picture", bytes);
    std::vector<uint8_t> read;
    ASSERT_TRUE(GetData("Kesto11Picture", read));
    EXPECT_EQ(read, bytes);
    // A format that wasn't put gives false, even though the clipboard holds other data.
    EXPECT_FALSE(GetData("Other", read));

    PutText(u"plain \u00e9");
    std::u16string text;
    ASSERT_TRUE(GetText(text));
    EXPECT_EQ(text, u"plain \u00e9");
    EXPECT_FALSE(GetData("Kesto11Picture", read));

    // Empty data is still content: it replaces the text, and reading it succeeds with no bytes.
    PutData("Kesto11Picture", {});
    EXPECT_FALSE(GetText(text));
    ASSERT_TRUE(GetData("Kesto11Picture", read));
    EXPECT_TRUE(read.empty());
}

TEST(Clipboard, AnInstalledBackendServesUntilTakenAway)
{
    // Records the writes that reach it and answers every read with false.
    struct Log : Backend {
        void SetData(const std::string& format, const std::vector<uint8_t>&) override { formats.push_back(format); }
        bool GetData(const std::string&, std::vector<uint8_t>&) const override { return false; }
        void SetText(const std::u16string&) override { formats.push_back("text"); }
        bool GetText(std::u16string&) const override { return false; }
        void SetContent(const Content&) override { formats.push_back("content"); }
        bool HasData(const std::string&) const override { return false; }
        bool HasText() const override { return false; }
        std::vector<std::string> formats;
    } log;
    SetBackend(&log);
    // The same address shows that the layer uses the installed object itself and no copy, so the
    // object must stay alive until it is taken away.
    EXPECT_EQ(&CurrentBackend(), &log);
    PutData("A", {1});
    PutText(u"t");
    EXPECT_EQ(log.formats, (std::vector<std::string>{"A", "text"}));
    // Taking the backend away brings another one into force, since CurrentBackend returns a
    // reference in either case.
    SetBackend(nullptr);
    EXPECT_NE(&CurrentBackend(), &log);
}

// A backend whose content the test changes behind the layer's back,
// counting what it is asked.
struct Watched : Backend {
    void SetData(const std::string& format, const std::vector<uint8_t>&) override { formats = {format}; }
    bool GetData(const std::string&, std::vector<uint8_t>&) const override { return false; }
    void SetText(const std::u16string&) override { formats = {"text"}; }
    bool GetText(std::u16string&) const override { return false; }
    void SetContent(const Content&) override {}
    bool HasData(const std::string& format) const override
    {
        // Counts the questions that get past the kept answers; it is mutable because the queries
        // are const.
        ++asked;
        // Stands for a change that arrives while the question is still being answered.
        if (changeWhileAsked)
            NoteChange();
        return std::find(formats.begin(), formats.end(), format) != formats.end();
    }
    bool HasText() const override
    {
        ++asked;
        return std::find(formats.begin(), formats.end(), "text") != formats.end();
    }
    bool ReportsChanges() const override { return reports; }
    std::vector<std::string> formats;
    bool reports = true;
    bool changeWhileAsked = false;
    mutable int asked = 0;
};

TEST(Clipboard, AnswersAreKeptUntilTheContentChanges)
{
    Watched backend;
    backend.formats = {"A"};
    SetBackend(&backend);
    EXPECT_TRUE(HasData("A"));
    EXPECT_FALSE(HasData("B"));
    EXPECT_FALSE(HasText());
    EXPECT_TRUE(HasData("A"));
    EXPECT_FALSE(HasData("B"));
    EXPECT_FALSE(HasText());
    // Six questions reached the backend three times: a "no" is kept as well as a "yes", and the
    // answer about text is kept too.
    EXPECT_EQ(backend.asked, 3);

    // A change the backend notes (another program copied).
    backend.formats = {"B", "text"};
    // The content has changed but nothing was noted yet, so the old answer still comes back.
    EXPECT_TRUE(HasData("A"));
    NoteChange();
    EXPECT_FALSE(HasData("A"));
    EXPECT_TRUE(HasData("B"));
    EXPECT_TRUE(HasText());
    // NoteChange dropped all three kept answers, so each was asked once more: 3 + 3.
    EXPECT_EQ(backend.asked, 6);

    // A copy through the layer.
    PutData("A", {1});
    EXPECT_TRUE(HasData("A"));
    EXPECT_FALSE(HasText());
    // PutData drops the kept answers without a NoteChange from the backend, which adds two more
    // questions.
    EXPECT_EQ(backend.asked, 8);
    SetBackend(nullptr);
}

TEST(Clipboard, AnswersAreAskedEachTimeWhenChangesMayGoUnheard)
{
    // Two cases in which an answer must not be kept: with false the backend reports no changes at
    // all, with true it does, but one comes during each HasData call.
    for (const bool reports : {false, true}) {
        SCOPED_TRACE(reports ? "a change came while the backend answered" : "the backend reports no changes");
        Watched backend;
        backend.formats = {"A"};
        backend.reports = reports;
        backend.changeWhileAsked = reports;
        SetBackend(&backend);
        EXPECT_TRUE(HasData("A"));
        // Cleared without a word to the layer; only asking the backend again can reveal it.
        backend.formats.clear();
        EXPECT_FALSE(HasData("A"));
        EXPECT_EQ(backend.asked, 2);
        SetBackend(nullptr);
    }
}

TEST(Clipboard, FormatsTravelUnderPrivateMimeTypes)
{
    EXPECT_EQ(MimeTypeOf("Kesto11Picture"), "application/x-kesto-kesto11picture");
    // Letters are put in lower case, and the blank and the slash each become a hyphen; the picture
    // and document formats below have standard types instead.
    EXPECT_EQ(MimeTypeOf("a b/c"), "application/x-kesto-a-b-c");
    EXPECT_EQ(MimeTypeOf("kUTTypePNG"), "image/png");
    EXPECT_EQ(MimeTypeOf("kUTTypePDF"), "application/pdf");
}

TEST(Clipboard, OneContentCarriesSeveralFlavoursUntilReplaced)
{
    Content content;
    content.data["Kesto11Picture"] = {1, 2};
    content.data["kUTTypePNG"] = {3};
    content.hasText = true;
    content.text = u"words";
    // Both data formats and the text go in as one content; putting them one by one would leave
    // only the last.
    PutContent(content);
    EXPECT_TRUE(HasData("Kesto11Picture"));
    EXPECT_TRUE(HasData("kUTTypePNG"));
    EXPECT_FALSE(HasData("kUTTypePDF"));
    EXPECT_TRUE(HasText());
    std::vector<uint8_t> read;
    ASSERT_TRUE(GetData("kUTTypePNG", read));
    EXPECT_EQ(read, std::vector<uint8_t>{3});
    std::u16string text;
    ASSERT_TRUE(GetText(text));
    EXPECT_EQ(text, u"words");

    // A content without text leaves none of the old one's.
    Content picture;
    picture.data["Kesto11Picture"] = {9};
    // The new content replaces the old one whole and isn't merged with it, so the text and the
    // second format are gone.
    PutContent(picture);
    EXPECT_FALSE(HasText());
    EXPECT_FALSE(HasData("kUTTypePNG"));
    PutText(u"only text");
    EXPECT_FALSE(HasData("Kesto11Picture"));
    EXPECT_TRUE(HasText());
}

} // namespace
