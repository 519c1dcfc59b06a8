// Edit with... in the whole main window, offscreen: a picture imported onto
// the stage of a saved document goes, from the Library panel's menu, to an
// editor chosen in the dialog it opens (a program of the test's own, which
// writes other pictures over the file when the test says so). The picture
// it saved comes back when the application returns to the front, and,
// without the application leaving the front, at the watch's own look; each
// time the document counts as changed and the stage shows the new picture.
#include "shell/tests/window/AppWindowHarness.h"

#include <QGuiApplication>
#include <QImage>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "Library/panel/LibraryPanel.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaDocument.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/LaunchAndEditList.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/tests/ProgramRun.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PellowPanel.h"

namespace editwithwindow {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using kestoprocore::KSPreferences;

// The stage's pixels that `wanted` takes.
template <class F>
int CountStagePixels(AppWindowHarness& h, F&& wanted)
{
    const QImage grab = h.ActiveStage()->GetScrollView()->viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            n += wanted(QColor(grab.pixel(x, y)));
    return n;
}

bool IsBlue(const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }
bool IsRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool IsGreen(const QColor& c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }

int32_t WidthOf(CMediaBits* item)
{
    item->AddRef();
    const int32_t width = item->Loaded() ? item->bitmap.width : -1;
    item->Release();
    return width;
}

void Picture(const fs::path& path, int size, const QColor& colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

// Waits for a file without running the application's events.
bool WaitForFile(const fs::path& path)
{
    for (int i = 0; i < 3000 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

// The remembered editor is put back.
struct EditorSettings {
    CString path = KSPreferences::GetProfileString(u"Vector", u"External Editor Path", u"");
    CString name = KSPreferences::GetProfileString(u"Vector", u"External Editor Name", u"");
    ~EditorSettings()
    {
        KSPreferences::WriteProfileString(u"Vector", u"External Editor Path", path.GetString());
        KSPreferences::WriteProfileString(u"Vector", u"External Editor Name", name.GetString());
    }
};

TEST(EditWithWindow, TheSavedPictureComesBackOnTheReturnToTheFrontAndAtTheWatchsOwnLook)
{
    AppWindowHarness h("kesto_shell_media_tests");
    EditorSettings settings;
    const fs::path folder = kestotest::ScratchFolder("edit-with-window");
    const fs::path picture = folder / "leaf.png";
    Picture(picture, 40, QColor(0, 0, 255));
    Picture(folder / "picture-1.png", 60, QColor(255, 0, 0));
    Picture(folder / "picture-2.png", 50, QColor(0, 255, 0));
    // The editor: notes the file it got, and for each go the test gives
    // saves the next picture over it.
    const fs::path editor = folder / "Painter" / "painter";
    fs::create_directories(editor.parent_path());
    std::ofstream(editor) << "#!/bin/sh\n"
                             "dir='" << folder.string() << "'\n"
                             "printf '%s\\n' \"$1\" > \"$dir/args.part\" && mv \"$dir/args.part\" \"$dir/args\"\n"
                             "for n in 1 2; do\n"
                             "  i=0\n"
                             "  while [ ! -e \"$dir/go-$n\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                             "  cp \"$dir/picture-$n.png\" \"$1\"\n"
                             "  touch \"$dir/done-$n\"\n"
                             "done\n";
    fs::permissions(editor, fs::perms::owner_all);

    ASSERT_TRUE(h.NewDrawing());
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Import", "Import to Stage..."}, {picture}));
    CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
    CMediaElem* media = MediaDocument::GetFirstMedia(doc);
    ASSERT_TRUE(media && media->IsMediaBits() && !media->nextMedia) << "the picture is the one media item";
    auto* item = static_cast<CMediaBits*>(media);
    ASSERT_TRUE(doc->DoFileSaveAs(kestotest::U16(folder / "leaves.ksa").c_str(), 130, false));
    h.Settle();
    ASSERT_FALSE(doc->IsModified());
    EXPECT_GT(CountStagePixels(h, IsBlue), 400) << "the picture is on the stage";

    // Library > Edit with..., the editor chosen in its dialog.
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    ASSERT_TRUE(library);
    if (!h.window->GetPanels()->GetPresenter().ViewOf(library->GetHostWidget())->isVisible())
        ASSERT_TRUE(h.Choose({"Window", "Library"}));
    ASSERT_TRUE(h.RevealLibraryRow(item));
    pellowhost::FlyoutMenu menu;
    library->PopulateFlyoutMenu(menu);
    unsigned editWith = 0;
    for (const pellowhost::FlyoutMenu::Item& entry : menu.items)
        if (entry.text == u"Edit with..." && entry.enabled)
            editWith = entry.command;
    ASSERT_NE(editWith, 0u) << "Edit with... in the Library panel's menu";
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
            EXPECT_EQ(request.title, u"Select External Editor");
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {editor.u16string()};
            return result;
        });
    library->DoFlyoutMenuCommand(editWith);
    nubraui::dialogs::SetFileDialogBackend(previous);
    h.Settle();
    ASSERT_TRUE(WaitForFile(folder / "args")) << "the editor started";
    EXPECT_EQ(programrun::ReadWhole(folder / "args"), picture.string() + "\n") << "the editor has the picture's file";

    // The editor saves while the application is in the back; the
    // application returns to the front.
    std::ofstream(folder / "go-1").close();
    ASSERT_TRUE(WaitForFile(folder / "done-1"));
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(WidthOf(item), 60) << "taken back on the return";
    EXPECT_TRUE(doc->IsModified());
    h.Settle();
    EXPECT_GT(CountStagePixels(h, IsRed), 400);
    EXPECT_EQ(CountStagePixels(h, IsBlue), 0);

    // The editor saves again; the application stays in front.
    doc->SetModifiedFlag(false);
    std::ofstream(folder / "go-2").close();
    for (int i = 0; i < 3000 && WidthOf(item) != 50; ++i) {
        QThread::msleep(10);
        h.Settle();
    }
    EXPECT_EQ(WidthOf(item), 50) << "taken back at the watch's own look";
    EXPECT_TRUE(doc->IsModified());
    h.Settle();
    EXPECT_GT(CountStagePixels(h, IsGreen), 400);
    EXPECT_EQ(CountStagePixels(h, IsRed), 0);
    ASSERT_TRUE(h.ActiveStage()->GetSketchView()->GetExternalEditList());
    EXPECT_EQ(h.ActiveStage()->GetSketchView()->GetExternalEditList()->GetCount(), 1u) << "still watched";
    h.Close();
    fs::remove_all(folder);
}

} // namespace editwithwindow
