// Library > Properties... of a bitmap in the main window (offscreen): the
// dialog's preview plays the bitmap's movie on the frame player, and the
// dialog's grab shows the bitmap's pixels there. The movie itself is read
// back by the SWF reader.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Library/LibraryController.h"
#include "Library/panel/BitmapPreviewInstall.h"
#include "Library/panel/BitmapPreviewMovie.h"
#include "Library/panel/LibraryPanel.h"
#include "Library/panel/LibraryPanelController.h"
#include "Library/panel/LibraryItemTree.h"
#include "ObjectStore/MediaBits.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/QtControls.h"
#include "ui/pellow/PanelManager.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"

namespace {

namespace fs = std::filesystem;

CMediaBits* BitmapNamed(CSketchDoc* doc, const char* name)
{
    for (CLibraryItem* item : doc->GetLibraryController()->GetItems()) {
        CString text;
        item->GetNameForLibrary(text);
        if (text.ToUtf8() == name)
            return dynamic_cast<CMediaBits*>(item);
    }
    return nullptr;
}

TEST(BitmapPropertiesScreen, LibraryPropertiesOfABitmapShowsItInThePreview)
{
    kestotest::MainWindowHarness h("kesto_BitmapProperties_screen_tests", [] { tarvel::RegisterLibraryPanel(); });
    h.Show(QSize(1200, 800));
    nubraui::controls::InstallQtDialogPresenter();
    tarvel::InstallBitmapPropertiesPreview();
    h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Bitmap" / "Bitmap.xks");
    CSketchView* view = h.app.GetActiveSketchView();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    CMediaBits* bits = BitmapNamed(doc, "Bitmap 1");
    ASSERT_TRUE(bits);
    ASSERT_TRUE(bits->bitmap.bits);

    // The preview movie: one bitmap and one shape, the stage the bitmap's
    // size (or 1024 at most).
    const std::vector<std::uint8_t> movie = librarypanel::BitmapPreviewMovie(*bits);
    ASSERT_FALSE(movie.empty());
    EXPECT_EQ(movie[0], 'F');
    EXPECT_EQ(movie[1], 'W');
    EXPECT_EQ(movie[2], 'S');
    EXPECT_EQ(movie[4] | movie[5] << 8 | movie[6] << 16 | movie[7] << 24, static_cast<int>(movie.size()));
    // An independent reader takes every tag: attributes, background, the
    // bitmap, the shape, its placement and the frame.
    const std::string movieFile = (fs::path(KESTO_TEST_OUTPUT_DIR) / "bitmap-preview.swf").string();
    std::ofstream(movieFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    std::string read;
    if (FILE* pipe = ::popen(("/usr/bin/python3 '" KESTO_YASWFP_SCRIPT "' '" + movieFile + "'").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            read += buffer;
        ::pclose(pipe);
    }
    const int side = std::max(bits->bitmap.width, bits->bitmap.height);
    const int width = side > 1024 ? bits->bitmap.width * 1024 / side : bits->bitmap.width;
    const int height = side > 1024 ? bits->bitmap.height * 1024 / side : bits->bitmap.height;
    EXPECT_EQ(read, "FWS 10 1 6144 " + std::to_string(width * 20) + " " + std::to_string(height * 20) +
                        " 69 9 36 2 26 1\n");

    // Window > Library, the bitmap selected, Properties....
    auto& manager = pellowhost::PanelManager::Instance();
    if (!manager.GetPanel(tarvel::LibraryPanel::kID))
        if (QAction* item = h.FindMenuItem(QStringLiteral("Window"),
                                           [](QAction* a) { return a->text() == QStringLiteral("Library"); }))
            item->trigger();
    h.Settle();
    auto* panel = dynamic_cast<tarvel::LibraryPanel*>(manager.GetPanel(tarvel::LibraryPanel::kID).get());
    ASSERT_TRUE(panel);
    panel->ShowDocument(doc);
    TVectorOfLibraryItems list{bits};
    panel->GetTree()->DeselectAllRows(false);
    panel->GetTree()->RevealItems(list);
    panel->GetTree()->SelectItems(list, false, true);

    QImage grab;
    bool shown = false;
    auto* poll = new QTimer;
    poll->setInterval(50);
    int ticks = 0;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (++ticks < 4)
            return;  // let the player draw
        poll->stop();
        poll->deleteLater();
        shown = true;
        grab = dialog->grab().toImage();
        dialog->reject();
    });
    poll->start();
    ASSERT_FALSE(doc->IsModified());
    panel->GetCommands()->EditProperties();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(doc->IsModified()) << "a cancelled dialog changes nothing";
    const std::string file = (fs::path(KESTO_TEST_OUTPUT_DIR) / "bitmap-properties-preview.png").string();
    grab.save(QString::fromStdString(file));

    // The grab holds the bitmap's own colours: the preview shows its first
    // row's colour somewhere in the top part of the dialog.
    const std::uint32_t corner = bits->bitmap.GetRGBPixel(0, 0) | 0xFF000000u;
    int matching = 0;
    const QImage image = grab.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height() / 2; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
            if (near(qRed(p), (corner >> 16) & 0xFF) && near(qGreen(p), (corner >> 8) & 0xFF) &&
                near(qBlue(p), corner & 0xFF))
                ++matching;
        }
    EXPECT_GT(matching, 20) << "the preview shows the bitmap; grab in " << file;

    nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    h.Close();
}

} // namespace
