// The Edit Envelope dialog on screen (offscreen), over the application's
// real main window: the envelope editor paints both waveforms of a stereo
// sound with the envelope over them, and "Fade in" and OK write the
// effect's envelope to the frame as one step. With KESTO_SCREEN_GRAB set,
// the dialog's picture is saved there.
#include "TarvelPanels/EditEnvelopeIlskDialog.h"

#include "DialogScreenSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "SketchView/SketchView.h"
#include "Sound/SndEnvelopeModel.h"
#include "TarvelPanels/PIFrameModel.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "playerengine/AuthorSound.h"

namespace {

class EditEnvelopeScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};

class SelectingView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// The widget the envelope editor draws in: the largest child under the
// dialog's middle.
QWidget* EditorWidget(QDialog& dialog)
{
    QWidget* w = dialog.childAt(dialog.width() / 2, dialog.height() / 3);
    return w && w->width() >= 400 && w->height() >= 250 ? w : nullptr;
}

TEST_F(EditEnvelopeScreenTest, BothWaveformsArePaintedAndFadeInIsOneStep)
{
    TimelineDocument t;
    t.doc.SetCurrentPage(&t.scene);
    SelectingView view;
    view.SetPage(&t.scene);
    CPicLayer* layer = t.AddLayer({24});
    auto* item = new CMediaSound;
    item->Create(&t.doc, true);
    item->SetLabel(u"tone");
    // One second of stereo: a loud tone on the left, a quiet one on the right.
    const uint32_t samples = 44100;
    item->sound.format = static_cast<uint16_t>(soundformat::k16Bit | soundformat::kStereo | 3 << 2);
    item->sound.nSamples = samples;
    item->sound.samples = CSampleBuffer::Create(size_t{samples} * 4);
    item->sound.dataLen = samples * 4;
    auto* data = reinterpret_cast<int16_t*>(item->sound.samples->Data());
    for (uint32_t i = 0; i < samples; ++i) {
        const double s = std::sin(i * 2 * 3.14159265 * 440 / 44100);
        data[2 * i] = static_cast<int16_t>(30000 * s);
        data[2 * i + 1] = static_cast<int16_t>(8000 * s);
    }
    CPicFrame* frame = layer->GetFirstChild()->GetCPicFramePtr();
    ASSERT_NE(frame, nullptr);
    t.Begin();
    frame->SetSound(item);
    t.End();
    t.doc.FreeTransactions(0);
    view.frames.AddItem(CFrameSelection(layer, 0, 1));
    tarvel::PIManager manager{nullptr};
    tarvel::PIFrameModel model;
    model.SetManager(&manager);
    manager.GetSelection().document = &t.doc;
    manager.GetSelection().view = &view;
    model.UpdateModel();

    bool checked = false;
    dialogscreen::WhenModal([&](QDialog& dialog) {
        QWidget* editor = EditorWidget(dialog);
        ASSERT_NE(editor, nullptr);
        const QImage image = editor->grab().toImage();
        // Waveform grey (0x80) in the left channel's area and in the right one's.
        auto greyRows = [&](int top, int bottom) {
            int count = 0;
            for (int y = top; y < bottom; ++y)
                count += qGray(image.pixel(300, y)) == 0x80;
            return count;
        };
        const int left = greyRows(10, 140), right = greyRows(175, 305);
        EXPECT_GT(left, 40) << "the loud left channel";
        EXPECT_GT(right, 5) << "the quiet right channel";
        EXPECT_GT(left, right);
        if (const char* path = std::getenv("KESTO_SCREEN_GRAB"))
            dialog.grab().save(QString::fromLocal8Bit(path));
        // The effect popup, the dialog's only one: "Fade in" as the user picks it.
        const auto combos = dialog.findChildren<QComboBox*>();
        ASSERT_EQ(combos.size(), 1);
        QComboBox* popup = combos.front();
        popup->setCurrentIndex(SndEnvelopeModel::kFadeIn);
        emit popup->activated(SndEnvelopeModel::kFadeIn);
        const QImage faded = editor->grab().toImage();
        EXPECT_NE(faded, image) << "the envelope redrawn";
        if (const char* path = std::getenv("KESTO_SCREEN_GRAB"))
            dialog.grab().save(QString::fromLocal8Bit(path) + QStringLiteral(".fadein.png"));
        QPushButton* ok = dialogscreen::ButtonWithText(dialog, QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        checked = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(tarvel::dialogs::DoEditEnvelopeIlskDialog(&model, &view), 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(frame->GetSoundEffect(), SndEnvelopeModel::kFadeIn);
    ASSERT_NE(frame->GetSoundEnvelope(), nullptr);
    EXPECT_EQ(frame->GetSoundEnvelope()->Count(), 2);
    EXPECT_EQ(t.UndoCount(), 1);
}

} // namespace
