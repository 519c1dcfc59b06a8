// Export Image and Export Movie: the name's extension or the dialog's row
// chooses the format, an added extension asks before replacing a file, an
// empty stage is 72 by 72 pixels, the GIF rows tell a series from an
// animation, a script's path gets ".swf" when it names no format, and a
// document made of screens exports no image series.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Preferences/tests/UsageEventRecorder.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Preferences/KSPreferences.h"
#include "SketchViewFixture.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace sketchviewtest;

// The exporters' options confirmed as they stand.
struct OptionsConfirmed : kestoprocore::ui::KestoDialogHandler {
    // Installing returns the handler that was there, so this one initialiser both swaps and
    // remembers. Handlers must be destroyed in the reverse order of their making, as locals are,
    // or an older one would be put back too early.
    kestoprocore::ui::KestoDialogHandler* previous = kestoprocore::ui::InstallMasterKestoDialogHandler(this);
    ~OptionsConfirmed() override { kestoprocore::ui::InstallMasterKestoDialogHandler(previous); }
    // Returning true stands for OK; the export object is left untouched, so its settings stay as
    // the exporter prepared them.
    bool DoExportGIFDialog(CSketchDoc*, GIFExport*) override { return true; }
    bool DoExportJPEGDialog(CSketchDoc*, JPEGExport*) override { return true; }
    bool DoExportPNGDialog(CSketchDoc*, PNGExport*) override { return true; }
};

// The save dialog answering one name typed with one row selected.
struct SaveAnswer {
    fs::path typed;
    int row = 0;
    int asked = 0;
    nubraui::dialogs::FileDialogBackend previous;
    SaveAnswer()
    {
        // The callback holds this object's address, so a SaveAnswer must not be copied or moved.
        // It reads the name and the row when the dialog is asked for, which lets a test change
        // them between two exports.
        previous = nubraui::dialogs::SetFileDialogBackend(
            [this](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                ++asked;
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                result.paths = {CString::FromUtf8(typed.string()).Str()};
                // The row counts from 0. In these tests 0 is SWF, 1 JPEG, 2 GIF, 3 PNG, and for
                // movies 4 is the animated GIF.
                result.filterIndex = row;
                return result;
            });
    }
    ~SaveAnswer() { nubraui::dialogs::SetFileDialogBackend(previous); }
};

// Answers every box with a given button and keeps what they said.
class ExportAlerts : public kestoprocore::alerts::AlertHandler {
public:
    ExportAlerts() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~ExportAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    struct Alert {
        std::string text;
        unsigned flags;
    };
    // It is read at the moment a box is shown, so a test may change it between two exports with
    // the same handler.
    int answer = alertstyle::kAnswerOk;
    std::vector<Alert> alerts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned flags) override
    {
        // The text is kept as UTF-8 so that tests can search it with plain strings; the second
        // string passed in is not recorded.
        alerts.push_back({CString(text).ToUtf8(), flags});
        return answer;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

struct ExportScene {
    StageDocument d;
    // Three keyframes of one frame each, which is why a series exported from this scene has three
    // files.
    CPicLayer* layer = d.AddLayer({1, 1, 1});
    TestSketchView view;
    fs::path folder;
    // A drawing of the kind (CSketchDoc::SketchDocType) with three frames
    // drawn, or nothing drawn.
    explicit ExportScene(const std::string& name, bool drawn = true, int kind = CSketchDoc::kPlain)
        : d(kind), folder(importtest::ScratchPath(name))
    {
        // Leftovers of an earlier run are removed, because Written() lists whatever lies in the
        // folder and the tests compare the complete list.
        fs::remove_all(folder);
        fs::create_directories(folder);
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        // Each frame's box is shifted by 200, so the drawings differ: frame 0 spans 0 to 400,
        // frame 1 200 to 600, frame 2 400 to 800.
        if (drawn)
            for (int f : {0, 1, 2})
                AddDrawingBox(layer->FindFrame(f), SRECT{200 * f, 200 * f + 400, 0, 400});
    }
    std::set<std::string> Written() const
    {
        // A directory is listed in no particular order; the set sorts the names, so they can be
        // compared with a fixed list.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// Tells a file's format from its first bytes and never from its name, so a file with the right
// extension and the wrong contents is noticed. The placeholder text "mine" gives "?", which is how
// the tests see that a file was left alone.
std::string Kind(const std::vector<uint8_t>& bytes)
{
    auto starts = [&](std::initializer_list<uint8_t> magic) {
        // The length is checked first, so an empty or very short file is compared with nothing
        // beyond its end.
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    if (starts({0x89, 'P', 'N', 'G'}))
        return "png";
    if (starts({0xFF, 0xD8}))
        return "jpeg";
    // Four letters are enough for both GIF87a and GIF89a.
    if (starts({'G', 'I', 'F', '8'}))
        return "gif";
    // The first letter of an SWF file varies with its compression, so only the two after it are
    // compared.
    if (bytes.size() > 3 && bytes[1] == 'W' && bytes[2] == 'S')
        return "swf";
    return "?";
}

// The width and height of a PNG file's header.
std::pair<uint32_t, uint32_t> PngSize(const std::vector<uint8_t>& bytes)
{
    // The size ends at byte 24: eight bytes of signature, four of chunk length and four of chunk
    // type come before the width at 16 and the height at 20. A shorter file gives 0 by 0, which
    // fails the comparison without reading past the end.
    if (bytes.size() < 24)
        return {0, 0};
    // PNG numbers have their highest byte first: 0, 0, 0, 72 reads as 72. Each byte is widened
    // before the shift, since shifting a large byte by 24 as an int would overflow.
    auto be = [&](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    return {be(16), be(20)};
}

TEST(SketchViewExport, TheNamesExtensionOrTheRowChoosesTheImageFormat)
{
    struct Case {
        const char* name;
        int row;
        const char* typed;
        const char* written;
        const char* kind;
        const char* logged; // the extension the usage event names
    };
    // The dialog adds a row's one extension to a bare name; a row of two
    // adds nothing and the event names no extension.
    const Case cases[] = {
        {"the JPEG row and a bare name", 1, "pic", "pic.jpg", "jpeg", ""},
        {"the JPEG row and .jpeg", 1, "pic.jpeg", "pic.jpeg", "jpeg", ".jpeg"},
        {"a PNG name on the GIF row", 2, "pic.png", "pic.png", "png", ".png"},
        {"the GIF row", 2, "pic", "pic.gif", "gif", ".gif"},
        {"the SWF row", 0, "pic", "pic.swf", "swf", ".swf"},
        {"a JPEG name in capitals", 3, "PIC.JPG", "PIC.JPG", "jpeg", ".JPG"},
    };
    OptionsConfirmed options;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The difference of the addresses is the case's index, so every case gets its own folder.
        // It works only because the loop variable is a reference into the array.
        ExportScene s(std::string("export-image-") + std::to_string(&c - cases));
        SaveAnswer dialog;
        dialog.typed = s.folder / c.typed;
        dialog.row = c.row;
        kestotest::UsageEventRecorder usage;
        EXPECT_TRUE(s.view.OnFileExport());
        EXPECT_EQ(s.Written(), std::set<std::string>{c.written});
        // With no extension logged the expected line has two spaces before "file". The capitals
        // case shows that the extension is logged as typed, ".JPG".
        EXPECT_EQ(usage.Lines(),
                  std::vector<std::string>{std::string("Sketch Command||Export Image used for ") + c.logged + " file"});
        // The contents are checked apart from the name: "pic.png" on the GIF row must really hold
        // a PNG.
        EXPECT_EQ(Kind(importtest::ReadFile((s.folder / c.written).string())), c.kind);
        // The folder alone is remembered, without the file's name.
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Import", u"Export Dir", u"").ToUtf8(),
                  s.folder.string());
    }
}

TEST(SketchViewExport, AnEmptyStageIs72By72AndAnAddedNameAsksBeforeReplacing)
{
    OptionsConfirmed options;
    ExportScene s("export-empty", false);
    SaveAnswer dialog;
    dialog.typed = s.folder / "empty";
    // Row 3 has one extension, so the bare name "empty" becomes "empty.png".
    dialog.row = 3;
    ASSERT_TRUE(s.view.OnFileExport());
    const std::vector<uint8_t> png = importtest::ReadFile((s.folder / "empty.png").string());
    EXPECT_EQ(PngSize(png), (std::pair<uint32_t, uint32_t>{72, 72}));

    // A bare name on the JPEG row (the dialog adds nothing for a row of two
    // extensions) naming a file that is there: the question comes; No and
    // Cancel leave the file alone, Yes writes it anew.
    dialog.row = 1;
    for (int answer : {alertstyle::kAnswerNo, alertstyle::kAnswerCancel, alertstyle::kAnswerYes}) {
        SCOPED_TRACE(answer);
        // The file is written afresh for each answer. The temporary stream closes at the end of
        // this statement, so the text is on disk before the export looks for the file.
        std::ofstream(s.folder / "empty.jpg", std::ios::binary) << "mine";
        // A new log for each answer keeps the count at one alert per export.
        ExportAlerts log;
        log.answer = answer;
        EXPECT_EQ(s.view.OnFileExport(), answer == alertstyle::kAnswerYes);
        ASSERT_EQ(log.alerts.size(), 1u);
        EXPECT_NE(log.alerts[0].text.find("already exists"), std::string::npos) << log.alerts[0].text;
        EXPECT_EQ(log.alerts[0].flags, 35u);
        const std::vector<uint8_t> now = importtest::ReadFile((s.folder / "empty.jpg").string());
        // The comparison works both ways: Yes must leave a JPEG, and No or Cancel must leave
        // something that is not one.
        EXPECT_EQ(Kind(now) == "jpeg", answer == alertstyle::kAnswerYes);
    }

    // A folder that cannot be written: the stop message, nothing written,
    // nothing remembered.
    kestoprocore::KSPreferences::WriteProfileInt(u"Import", u"Export Format", 1);
    // Not even the root user can create a folder under /proc, so the failure does not depend on
    // the rights the tests run with.
    dialog.typed = "/proc/export/pic.png";
    ExportAlerts log;
    EXPECT_FALSE(s.view.OnFileExport());
    ASSERT_EQ(log.alerts.size(), 1u);
    EXPECT_NE(log.alerts[0].text.find("Unable to write to filename"), std::string::npos);
    EXPECT_EQ(log.alerts[0].flags, 16u);
    // The default of -1 tells a lost entry from the 1 written before the failed export.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Import", u"Export Format", -1), 1);
}

TEST(SketchViewExport, TheGifRowsTellASeriesFromAnAnimationAndScriptsGetSwf)
{
    OptionsConfirmed options;
    {
        ExportScene s("export-movie-series");
        SaveAnswer dialog;
        // The name has no number in it; the series puts one before the extension, counting from
        // 0001 with four digits, while the animation below uses the same name as it stands.
        dialog.typed = s.folder / "anim.gif";
        dialog.row = 2;
        kestotest::UsageEventRecorder usage;
        EXPECT_TRUE(s.view.OnFileBuildmovie());
        EXPECT_EQ(usage.Names(), std::vector<std::string>{"Export Movie used for .gif file"});
        EXPECT_EQ(s.Written(), (std::set<std::string>{"anim0001.gif", "anim0002.gif", "anim0003.gif"}));
        // The remembered format is the dialog's row, so the two GIF kinds stay apart as 2 and 4.
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Movie", u"Format", -1), 2);
        dialog.row = 4;
        // The series is removed first, or its three files would still be listed beside the
        // animation.
        fs::remove_all(s.folder);
        fs::create_directories(s.folder);
        EXPECT_TRUE(s.view.OnFileBuildmovie());
        EXPECT_EQ(s.Written(), std::set<std::string>{"anim.gif"}) << "one animated GIF";
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Movie", u"Format", -1), 4);
    }
    {
        ExportScene s("export-movie-script");
        const CString gif = CString::FromUtf8((s.folder / "anim.gif").string());
        // This path takes the name directly and no dialog is involved, so there is no row to tell
        // the two kinds of GIF apart; the extension alone gives the animation.
        EXPECT_TRUE(s.view.DoBuildmovieInternal(gif, true));
        EXPECT_EQ(s.Written(), std::set<std::string>{"anim.gif"}) << "a script's GIF is animated";
        EXPECT_TRUE(s.view.DoBuildmovieInternal(CString::FromUtf8((s.folder / "movie").string()), true));
        // Only the one name is counted, because "anim.gif" from the export before is still in the
        // folder.
        EXPECT_EQ(s.Written().count("movie.swf"), 1u);
        EXPECT_EQ(Kind(importtest::ReadFile((s.folder / "movie.swf").string())), "swf");
    }
}

TEST(SketchViewExport, ANameTheDialogAddedAnExtensionToAsksBeforeReplacingButASeriesNameDoesNot)
{
    OptionsConfirmed options;
    {
        // Export Image: the PNG row's extension, added by the dialog.
        ExportScene s("export-image-replace-added");
        std::ofstream(s.folder / "pic.png", std::ios::binary) << "mine";
        SaveAnswer dialog;
        dialog.typed = s.folder / "pic";
        dialog.row = 3;
        ExportAlerts log;
        log.answer = alertstyle::kAnswerNo;
        EXPECT_FALSE(s.view.OnFileExport());
        ASSERT_EQ(log.alerts.size(), 1u);
        EXPECT_NE(log.alerts[0].text.find("pic.png' already exists"), std::string::npos) << log.alerts[0].text;
        // The four original bytes are compared, so an export that truncated the file before asking
        // would fail here.
        EXPECT_EQ(importtest::ReadFile((s.folder / "pic.png").string()), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
        // The same handler stays installed and only its answer changes. The second export adds its
        // own alert to the list, so the list is emptied before the next check.
        log.answer = alertstyle::kAnswerYes;
        EXPECT_TRUE(s.view.OnFileExport());
        EXPECT_EQ(Kind(importtest::ReadFile((s.folder / "pic.png").string())), "png");
        // A name typed with its extension was the dialog's own question.
        log.alerts.clear();
        dialog.typed = s.folder / "pic.png";
        EXPECT_TRUE(s.view.OnFileExport());
        EXPECT_TRUE(log.alerts.empty());
    }
    // The rows of one extension: the movie, the animated GIF.
    const struct {
        int row;
        const char* written;
        const char* kind;
    } rows[] = {{0, "movie.swf", "swf"}, {4, "movie.gif", "gif"}};
    for (const auto& r : rows) {
        ExportScene s(std::string("export-movie-replace-") + std::to_string(r.row));
        SaveAnswer dialog;
        dialog.typed = s.folder / "movie";
        dialog.row = r.row;
        for (int answer : {alertstyle::kAnswerNo, alertstyle::kAnswerCancel, alertstyle::kAnswerYes}) {
            SCOPED_TRACE(std::to_string(r.row) + " answered " + std::to_string(answer));
            std::ofstream(s.folder / r.written, std::ios::binary) << "mine";
            // No row used here has the number 9, so a stored format that changed can be told from
            // one that was kept.
            kestoprocore::KSPreferences::WriteProfileInt(u"Movie", u"Format", 9);
            ExportAlerts log;
            log.answer = answer;
            EXPECT_EQ(s.view.OnFileBuildmovie(), answer == alertstyle::kAnswerYes);
            ASSERT_EQ(log.alerts.size(), 1u);
            // Skipping the five letters of "movie" leaves the extension, so the text looked for is
            // "movie.swf' already exists" or "movie.gif' already exists".
            EXPECT_NE(log.alerts[0].text.find("movie" + std::string(r.written + 5) + "' already exists"),
                      std::string::npos)
                << log.alerts[0].text;
            EXPECT_EQ(log.alerts[0].flags, 35u);
            // The file left alone still holds "mine", whose kind is "?", so the two sides agree
            // for all three answers.
            EXPECT_EQ(Kind(importtest::ReadFile((s.folder / r.written).string())) == r.kind,
                      answer == alertstyle::kAnswerYes);
            EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Movie", u"Format", -1),
                      answer == alertstyle::kAnswerYes ? r.row : 9)
                << "a kept file leaves the last kind as it was";
        }
        // Nothing there: no question.
        fs::remove(s.folder / r.written);
        ExportAlerts log;
        EXPECT_TRUE(s.view.OnFileBuildmovie());
        EXPECT_TRUE(log.alerts.empty());
    }

    // A JPEG series under a bare name writes numbered files; the file of
    // the bare name with ".jpg" is neither asked about nor touched.
    ExportScene s("export-movie-replace-series");
    std::ofstream(s.folder / "shot.jpg", std::ios::binary) << "mine";
    SaveAnswer dialog;
    dialog.typed = s.folder / "shot";
    // The JPEG row has two extensions, so the dialog adds none and the name reaches the export
    // bare.
    dialog.row = 1;
    ExportAlerts log;
    EXPECT_TRUE(s.view.OnFileBuildmovie());
    EXPECT_TRUE(log.alerts.empty());
    // The complete list is compared, so a fourth numbered file or a lost "shot.jpg" would show as
    // well.
    EXPECT_EQ(s.Written(), (std::set<std::string>{"shot.jpg", "shot0001.jpg", "shot0002.jpg", "shot0003.jpg"}));
    EXPECT_EQ(importtest::ReadFile((s.folder / "shot.jpg").string()), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
}

TEST(SketchViewExport, ADocumentMadeOfScreensExportsNoImageSeries)
{
    OptionsConfirmed options;
    struct Case {
        int docKind;
        int row; // -1: a script's path
        const char* typed;
        bool exported;
        std::set<std::string> written;
    };
    // For documents made of screens, rows 1 to 3 and a script's JPEG or PNG path would need one
    // file per frame and are refused. SWF and the animated GIF make a single file and go through.
    // The two ActionScript kinds show that an ordinary document still writes its series.
    const Case cases[] = {
        {CSketchDoc::kSlides, 1, "shot.jpg", false, {}},
        {CSketchDoc::kSlides, 2, "anim.gif", false, {}},
        {CSketchDoc::kForms, 3, "shot.png", false, {}},
        {CSketchDoc::kForms, -1, "shot.png", false, {}},
        {CSketchDoc::kSlides, -1, "shot.jpeg", false, {}},
        {CSketchDoc::kSlides, 0, "movie.swf", true, {"movie.swf"}},
        {CSketchDoc::kForms, 4, "anim.gif", true, {"anim.gif"}},
        {CSketchDoc::kSlides, -1, "anim.gif", true, {"anim.gif"}},
        {CSketchDoc::kActionScript3, 3, "shot.png", true, {"shot0001.png", "shot0002.png", "shot0003.png"}},
        {CSketchDoc::kActionScript2, -1, "shot.jpg", true, {"shot0001.jpg", "shot0002.jpg", "shot0003.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.docKind) + " " + std::to_string(c.row) + " " + c.typed);
        ExportScene s(std::string("export-movie-screens-") + std::to_string(&c - cases), true, c.docKind);
        // Makes sure the document really took the kind asked for; with a plain one the refusals
        // below would be tested on the wrong document.
        ASSERT_EQ(static_cast<int>(s.d.doc.GetSketchDocType()), c.docKind);
        // Starts from 0, a row that is never refused here, so a refused export that stores its row
        // is seen as a change.
        kestoprocore::KSPreferences::WriteProfileInt(u"Movie", u"Format", 0);
        ExportAlerts log;
        bool exported = false;
        if (c.row >= 0) {
            SaveAnswer dialog;
            dialog.typed = s.folder / c.typed;
            dialog.row = c.row;
            exported = s.view.OnFileBuildmovie();
        } else {
            exported = s.view.DoBuildmovieInternal(CString::FromUtf8((s.folder / c.typed).string()), true);
        }
        EXPECT_EQ(exported, c.exported);
        // A refused export must leave the folder empty, not just report failure.
        EXPECT_EQ(s.Written(), c.written);
        if (c.exported) {
            EXPECT_TRUE(log.alerts.empty());
        } else {
            // ASSERT stops the test before the first alert is read from an empty list.
            ASSERT_EQ(log.alerts.size(), 1u);
            EXPECT_EQ(log.alerts[0].text, "Unable to export sequenced format because document contains screens.");
            EXPECT_EQ(log.alerts[0].flags, 0u);
            EXPECT_NE(kestoprocore::KSPreferences::GetProfileInt(u"Movie", u"Format", -1), 0)
                << "the kind chosen is remembered before the refusal";
        }
    }
}

} // namespace
