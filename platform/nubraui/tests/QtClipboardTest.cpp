// The desktop's clipboard through Qt while a toolkit front lives.
#include "nubraui/QtFront.h"
#include "nubraui/clipboard/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using namespace nubraui::clipboard;

TEST(QtClipboard, DataAndTextGoThroughTheDesktopClipboardWhileTheFrontLives)
{
    {
        nubraui::QtFront front;
        const std::vector<uint8_t> bytes{'P', 'K', 3, 4, 0, 9};
        PutData("Kesto11Picture", bytes);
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
        EXPECT_FALSE(GetData("Kesto11Picture", read));
    }
    // Without the front the process clipboard serves again.
    EXPECT_EQ(dynamic_cast<QtBackend*>(&CurrentBackend()), nullptr);
}

} // namespace
