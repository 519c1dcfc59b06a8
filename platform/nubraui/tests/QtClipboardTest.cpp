// The desktop's clipboard through Qt while a toolkit front lives.
#include "nubraui/QtFront.h"
#include "nubraui/clipboard/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace nubraui::clipboard;

TEST(QtClipboard, DataAndTextGoThroughTheDesktopClipboardWhileTheFrontLives)
{
    {
        // The front has to exist before the clipboard is used. The inner scope ends it before the
        // last check.
        nubraui::QtFront front;
        // The zero inside the bytes would cut the data short if it were handled as a C string at
        // some point.
        const std::vector<uint8_t> bytes{'P', 'K', 3, 4, 0, 9};
        PutData("Kesto11Picture", bytes);
        // Reads through Qt directly, which shows what is really on the desktop clipboard and not
        // just what the layer remembers.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        const QString mime = QString::fromStdString(MimeTypeOf("Kesto11Picture"));
        ASSERT_TRUE(data->hasFormat(mime));
        EXPECT_EQ(data->data(mime), QByteArray("PK\x03\x04\x00\x09", 6));
        std::vector<uint8_t> read;
        ASSERT_TRUE(GetData("Kesto11Picture", read));
        EXPECT_EQ(read, bytes);
        EXPECT_FALSE(GetData("Other", read));

        PutText(u"stop();");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("stop();"));
        std::u16string text;
        ASSERT_TRUE(GetText(text));
        EXPECT_EQ(text, u"stop();");
        // Putting text replaces the whole content, so the earlier data is gone.
        EXPECT_FALSE(GetData("Kesto11Picture", read));
    }
    // Without the front the process clipboard serves again.
    EXPECT_EQ(dynamic_cast<QtBackend*>(&CurrentBackend()), nullptr);
}

// The layer keeps its answers between changes; each way the content changes
// (a copy in the application, another program's copy, clearing) must still
// turn them over at once.
TEST(QtClipboard, KeptAnswersFollowCopiesOtherProgramsAndClearing)
{
    nubraui::QtFront front;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString native = QString::fromStdString(MimeTypeOf("Kesto11Picture"));
    // The steps run in order on one clipboard, so each also checks that the answers left by the
    // step before are dropped.
    struct Step {
        std::string what;
        std::function<void()> change;
        bool hasNative;
        bool hasText;
    };
    const Step steps[] = {
        {"copy in the application", [] { PutData("Kesto11Picture", {1, 2}); }, true, false},
        {"another program's text", [&] { clipboard->setText("from elsewhere"); }, false, true},
        {"another program's drawing",
         [&] {
             // The clipboard takes ownership of the object in setMimeData, so it is not deleted
             // here.
             auto* data = new QMimeData;
             data->setData(native, QByteArray("\x01", 1));
             clipboard->setMimeData(data);
         },
         true, false},
        {"cleared", [&] { clipboard->clear(); }, false, false},
        {"text and drawing copied in the application",
         [] {
             // Both kinds must go in one PutContent, since a PutText after a PutData would remove
             // the data.
             Content content;
             content.data["Kesto11Picture"] = {3};
             content.hasText = true;
             content.text = u"words";
             PutContent(content);
         },
         true, true},
        {"cleared again", [&] { clipboard->clear(); }, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Asked twice: the second answer is the kept one.
        for (int ask = 0; ask < 2; ++ask) {
            // The two flags are asked separately, because a change may turn one over and leave the
            // other.
            EXPECT_EQ(HasData("Kesto11Picture"), step.hasNative);
            EXPECT_EQ(HasText(), step.hasText);
            EXPECT_FALSE(HasData("Other"));
        }
    }
}

} // namespace
