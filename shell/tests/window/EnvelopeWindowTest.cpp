// The sound envelope in the whole main window, offscreen, on a copy of the
// Import example: the keyframe that starts tone.wav chosen in the Timeline,
// the Properties panel's Edit... opens Edit Envelope, which shows both
// channels' waves; "Fade in" and OK is one step; saved as a folder and as a binary document
// the keyframe opens again with its envelope; the program's publish of the
// saved copy starts the sound with that envelope (read back with
// python3-yaswfp).
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/FrameSectionsSupport.h"
#include "shell/tests/window/ShownDialogs.h"

#include <QDialog>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Sound/SndEnvelopeModel.h"
#include "TarvelPanels/PIFrameSections.h"
#include "nubraui/controls/Controls.h"
#include "playerengine/Sound.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// Counts the undo steps by walking from the current one through m_older to the oldest, so a
// document with no undo gives 0. The test uses the count only as a difference, before and after
// the dialog.
int Steps(CSketchDoc& doc)
{
    int n = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++n;
    return n;
}

// The first keyframe of the scene's "Sounds" layer.
CPicFrame* SoundKeyframe(CSketchDoc& doc)
{
    CDocumentPage* scene = PagesOf(doc).GetCurrentPage();
    CPicPage* content = scene ? scene->GetContent() : nullptr;
    // Children that are not layers fail the cast and are passed over, and so are layers of another
    // name. A layer named "Sounds" without a keyframe does not end the search: the walk goes on to
    // the next child, and null comes back when nothing matches.
    for (CPicObj* child = content ? content->GetFirstChild() : nullptr; child; child = child->GetNext()) {
        auto* layer = dynamic_cast<CPicLayer*>(child);
        if (!layer || layer->GetName().ToUtf8() != "Sounds")
            continue;
        for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
            if (CPicFrame* key = frame->GetCPicFramePtr())
                return key;
    }
    return nullptr;
}

// Copies the points out, so the result stays usable after the document holding the frame is
// closed. A frame without an envelope gives an empty vector, the same as an envelope with no
// points.
std::vector<SoundEnvelopePoint> PointsOf(CPicFrame& frame)
{
    const SoundEnvelope* envelope = frame.GetSoundEnvelope();
    std::vector<SoundEnvelopePoint> points;
    for (int i = 0; envelope && i < envelope->Count(); ++i)
        points.push_back(envelope->points[i]);
    return points;
}

TEST(EnvelopeWindow, AFadeInIsOneStepSurvivesSavingAndStartsTheSoundInTheMovie)
{
    AppWindowHarness h("kesto_shell_media_tests");
    const fs::path folder = kestotest::ScratchFolder("envelope-window");
    // The test opens this copy, so the files of the examples folder stay out of its reach.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Import", folder / "Import", fs::copy_options::recursive);
    auto* opened = dynamic_cast<kestopro::KsDocument*>(h.Open(folder / "Import" / "Import.xks"));
    CSketchDoc* doc = opened ? opened->GetSketchDoc() : nullptr;
    ASSERT_TRUE(doc);
    ASSERT_TRUE(h.ActiveStage());
    CPicFrame* key = SoundKeyframe(*doc);
    ASSERT_TRUE(key && key->HasSound()) << "the example starts tone.wav on its Sounds layer";
    EXPECT_TRUE(PointsOf(*key).empty()) << "without an envelope";

    // The keyframe chosen in the Timeline (the second row); the Properties
    // panel's Edit... beside the sound's effect opens Edit Envelope.
    const auto section = kestotest::ChooseFrame<tarvel::PIFrameSoundSection>(h, 1);
    ASSERT_TRUE(section && section->editEffect);
    EXPECT_TRUE(section->editEffect->IsVisible());
    EXPECT_TRUE(section->editEffect->IsEnabled());
    // Taken after the keyframe is chosen, so that whatever choosing it may have recorded is not
    // counted as the dialog's step.
    const int steps = Steps(*doc);

    kestotest::ScriptedAlertHandler alerts;
    kestotest::ShownDialogs dialogs;
    bool shown = false;
    // Has to be set before the click on Edit..., since the callback is what drives the dialog and
    // closes it. The callback reports through `shown`, so a dialog that never opened fails the
    // test instead of passing unchecked.
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        auto* effect = dialogs.Control<nubraui::controls::UI_Popup>("UI_POP_EFFECT");
        auto* editor = dialogs.Control<tarvel::EnvelopeEditor>("UI_ENVELOPEEDITOR");
        QWidget* waves = editor ? kestotest::WidgetOf(window, *editor) : nullptr;
        // Cancels when a control is missing, so the dialog does not stay open waiting for an
        // answer.
        if (!effect || !waves) {
            ADD_FAILURE() << "not the Edit Envelope dialog";
            return dialogs.current->RequestCancel();
        }
        // Both channels' waves (0x808080): the half second of tone.wav over
        // the first half of the view (one second), each above its envelope
        // area's bottom, none after the out point.
        const QImage picture = kestotest::PictureOf(*waves);
        picture.save(QString::fromStdString((folder / "envelope-waves.png").string()));
        const int w = picture.width(), ht = picture.height();
        // Rows are cut by integer percentages: a view 200 high gives rows 0 to 83 for the left
        // channel and 104 to 183 for the right. The rows between and below the two bands are not
        // looked at.
        for (const auto& [name, top, bottom] : {std::tuple{"the left channel", 0, ht * 42 / 100},
                                                std::tuple{"the right channel", ht * 52 / 100, ht * 92 / 100}}) {
            SCOPED_TRACE(name);
            int wave = 0, columns = 0, after = 0;
            for (int x = 0; x < w; ++x) {
                int inColumn = 0;
                for (int y = top; y < bottom; ++y)
                    inColumn += picture.pixel(x, y) == qRgb(0x80, 0x80, 0x80);
                // A column counts only with three or more wave pixels, which a thin flat line
                // would not reach. The strip from the middle to 55 percent of the width belongs to
                // neither count, which leaves room for the edge at the out point.
                if (x < w / 2) {
                    wave += inColumn;
                    columns += inColumn >= 3;
                } else if (x > w * 55 / 100) {
                    after += inColumn;
                }
            }
            // For a view 400 wide, more than 180 of the 200 columns in the first half must hold
            // wave, and together they must hold over 2000 pixels, about ten a column.
            EXPECT_GT(columns, w * 45 / 100) << "the wave across the sound's half of the view";
            EXPECT_GT(wave, 5 * w) << "a wave, not a line";
            EXPECT_EQ(after, 0) << "nothing after the out point";
        }
        // The choice goes through the popup as a user's would, and the events are run before the
        // dialog is grabbed and accepted.
        effect->UI_UserChose(SndEnvelopeModel::kFadeIn);
        QCoreApplication::processEvents();
        window.grab().save(QString::fromStdString((folder / "edit-envelope.png").string()));
        dialogs.current->RequestDefault();
    });
    section->editEffect->Click();
    h.Settle();
    ASSERT_TRUE(shown);
    EXPECT_EQ(Steps(*doc), steps + 1) << "one step";
    EXPECT_EQ(key->GetSoundEffect(), SndEnvelopeModel::kFadeIn);
    // This copy is the reference for the rest of the test: both reopened documents and the
    // published movie are compared with it.
    const std::vector<SoundEnvelopePoint> points = PointsOf(*key);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].level0, 0) << "silent at the in point";
    EXPECT_EQ(points[1].level1, 32768) << "full a quarter on";
    EXPECT_GT(points[1].mark44, points[0].mark44);

    const fs::path folderForm = folder / "Saved" / "Saved.xks";
    const fs::path binary = folder / "Saved.ksa";
    fs::create_directories(folderForm.parent_path());
    // The flag is on for the folder save and off again before the binary save, so the order of
    // these four lines matters.
    doc->SetOpenedAsXKSFolder(true);
    ASSERT_TRUE(doc->OnSaveDocument(folderForm.u16string().c_str()));
    doc->SetOpenedAsXKSFolder(false);
    ASSERT_TRUE(doc->DoFileSaveAs(kestotest::U16(binary).c_str(), 130, false));
    h.Settle();
    // The documents are closed so that the loop reads from disk what was saved; `doc`, `key` and
    // `opened` are not to be used from here on.
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    for (const fs::path& saved : {folderForm, binary}) {
        SCOPED_TRACE(saved.string());
        auto* ks = dynamic_cast<kestopro::KsDocument*>(h.Open(saved));
        CSketchDoc* again = ks ? ks->GetSketchDoc() : nullptr;
        ASSERT_TRUE(again);
        CPicFrame* reopened = SoundKeyframe(*again);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->GetSoundEffect(), SndEnvelopeModel::kFadeIn);
        EXPECT_EQ(PointsOf(*reopened), points);
        ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    }
    // Closing comes before the look at the alerts, so a message raised while closing is caught as
    // well.
    h.Close();
    EXPECT_TRUE(alerts.texts.empty()) << CString(alerts.texts.empty() ? u"" : alerts.texts[0]).ToUtf8();

    // The program's publish of the saved copy, read by an independent
    // reader: the sound starts with the envelope.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
    const fs::path movie = folder / "Saved.swf";
    // Each path stands in single quotes so that the shell keeps one with spaces as a single
    // argument. The output goes to publish.txt beside the movie.
    const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + binary.string() + "' '" +
                                movie.string() + "' > '" + (folder / "publish.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(publish.c_str()), 0);
    const fs::path listing = folder / "sounds.txt";
    const std::string read = std::string("/usr/bin/python3 '") + KESTO_YASWFP_SOUNDINFO_SCRIPT + "' '" +
                             movie.string() + "' > '" + listing.string() + "'";
    ASSERT_EQ(std::system(read.c_str()), 0);
    // Each start with its points.
    std::vector<std::vector<SoundEnvelopePoint>> starts;
    std::ifstream in(listing);
    std::string kind;
    // The listing is read word by word. "start 1 0 0 0 point 0 0 0 point 100 32768 32768" gives
    // one start with two points; unknown words are passed over, and a point before the first start
    // is ignored.
    while (in >> kind) {
        if (kind == "start") {
            // The four numbers after "start" are read only to move past them.
            long skip = 0;
            in >> skip >> skip >> skip >> skip;
            starts.emplace_back();
        } else if (kind == "point" && !starts.empty()) {
            unsigned position = 0, left = 0, right = 0;
            in >> position >> left >> right;
            // The casts are needed because braces refuse to narrow; a full level of 32768 fits an
            // unsigned 16-bit value but not a signed one.
            starts.back().push_back(SoundEnvelopePoint{position, static_cast<uint16_t>(left),
                                                       static_cast<uint16_t>(right)});
        }
    }
    ASSERT_FALSE(starts.empty()) << "the movie starts its sounds";
    int withEnvelope = 0;
    // Starts without points are allowed here, and the count below holds those with points to
    // exactly one.
    for (const auto& start : starts)
        if (!start.empty()) {
            ++withEnvelope;
            EXPECT_EQ(start, points) << "the envelope as the keyframe holds it";
        }
    EXPECT_EQ(withEnvelope, 1) << "tone.wav's start alone";
}

} // namespace
