// The utils and dialog modules: the plug-in's own preference sections,
// copies bounded by the caller's counts, guides, the importer folder, and
// the progress dialog that never outlives its import.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "services/importersdk/tests/SdkFixture.h"

namespace {

using sdktest::SdkDocument;
using sdktest::Stranger;

TEST(UtilsModule, PreferencesLiveInTheirPlugInsSectionAndCopiesStopAtTheCount)
{
    SdkDocument doc;
    ZNXUtilsModule* u = doc.utils;
    ASSERT_NE(u, nullptr);
    unsigned long value = 99;
    EXPECT_EQ(u->KestoPreferenceGetInt32("PSD", "never", value), 0);
    EXPECT_EQ(value, 0u);
    char16_t wide[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(u->KestoPreferenceGetStringUC(u"PSD", u"never", wide, 8), 0);
    EXPECT_EQ(wide[0], 0);

    ASSERT_EQ(u->KestoPreferenceSetString("PSD", "name", "abcdef"), 0);
    ASSERT_EQ(u->KestoPreferenceSetInt32("PSD", "count", 0xFFFFFFFFul), 0);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Importers\\PSD", u"name", u"").ToUtf8(), "abcdef");
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Importers\\PSD", u"count", 0), -1);
    EXPECT_EQ(u->KestoPreferenceGetInt32UC(u"PSD", u"count", value), 0);
    EXPECT_EQ(value, 0xFFFFFFFFul);

    std::fill(std::begin(wide), std::end(wide), u'x');
    EXPECT_EQ(u->KestoPreferenceGetStringUC(u"PSD", u"name", wide, 4), 0);
    EXPECT_EQ(std::u16string(wide, 5), std::u16string(u"abc\0x", 5));
    std::fill(std::begin(wide), std::end(wide), u'x');
    EXPECT_EQ(u->KestoPreferenceGetStringUC(u"PSD", u"name", wide, 0), 0);
    EXPECT_EQ(wide[0], u'x') << "count 0 copies nothing";
    char narrow[8] = "zzzzzzz";
    EXPECT_EQ(u->KestoPreferenceGetString("PSD", "name", narrow, 3), 0);
    EXPECT_EQ(std::string(narrow, 4), std::string("ab\0z", 4));

    // A section is one plain name: no plug-in reaches another's file.
    for (const char* section : {"../Settings", "..", ".", "", "a/b", "PSD\\..\\Settings"}) {
        EXPECT_EQ(u->KestoPreferenceSetString(section, "k", "v"), 9) << section;
        EXPECT_EQ(u->KestoPreferenceGetInt32(section, "k", value), 9) << section;
    }
    EXPECT_EQ(u->KestoPreferenceSetString(nullptr, "k", "v"), 9);
    EXPECT_EQ(u->KestoPreferenceSetInt32("PSD", nullptr, 1), 9);
}

TEST(UtilsModule, ConversionsStopAtTheCountAndAddNoTerminator)
{
    SdkDocument doc;
    ZNXUtilsModule* u = doc.utils;
    char source[] = "hello";
    char16_t wide[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    unsigned long written = 0;
    EXPECT_EQ(u->ConvertMultiByteToUnicode(source, 5, wide, 3, 0xFFFF, written), 0);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(std::u16string(wide, 4), u"helx");
    EXPECT_EQ(u->ConvertMultiByteToUnicode(source, 5, wide, 0, 65001, written), 0);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(u->ConvertMultiByteToUnicode(nullptr, 5, wide, 3, 0xFFFF, written), 9);
    char narrow[4] = "zzz";
    EXPECT_EQ(u->ConvertUnicodeToMultiByte(u"hello", narrow, 3, 0xFFFF), 0);
    EXPECT_EQ(std::string(narrow, 3), std::string("he\0", 3));
    char language[32];
    EXPECT_EQ(u->GetApplicationLongISOLang(language), 0);
    EXPECT_LT(std::char_traits<char>::length(language), sizeof language);
}

TEST(UtilsModule, TheImporterFolderIsTheUsersOrElseTheApplications)
{
    SdkDocument doc;
    ZNXUtilsModule* u = doc.utils;
    constexpr const char* kKey = "$$$/private/IDS_IMPORTERS_DIRECTORY=Importers";
    const CString user = SketchUtilities::GetConfigurationPath(kKey, false, SketchUtilities::kLocalData);
    const CString application = SketchUtilities::GetConfigurationPath(kKey, false, SketchUtilities::kLocAppConfig);
    ASSERT_NE(user, application);
    std::filesystem::remove_all(user.ToUtf8());
    char16_t buffer[1024] = {};
    ASSERT_EQ(u->GetImportDirectoryUC(buffer, 1024), 0);
    EXPECT_EQ(CString(buffer), application);
    std::filesystem::create_directories(user.ToUtf8());
    ASSERT_EQ(u->GetImportDirectoryUC(buffer, 1024), 0);
    EXPECT_EQ(CString(buffer), user);
    char16_t small[3] = {u'x', u'x', u'x'};
    ASSERT_EQ(u->GetImportDirectoryUC(small, 2), 0);
    EXPECT_EQ(small[1], 0);
    EXPECT_EQ(small[2], u'x');
}

TEST(UtilsModule, AGuideShowsTheDocumentsGuidesAndTheOutputTakesLines)
{
    SdkDocument doc;
    ZNXUtilsModule* u = doc.utils;
    doc.s.d.doc.ShowGuides(false);
    ASSERT_EQ(u->AddGuide(&doc.s.d.scene, 400, true), 0);
    EXPECT_TRUE(doc.s.d.doc.GetGuidesVisible());
    ASSERT_EQ(doc.s.d.scene.GetContent()->GetGuides().size(), 1u);
    EXPECT_TRUE(doc.s.d.scene.GetContent()->GetGuides()[0].IsVertical());
    EXPECT_EQ(doc.s.d.scene.GetContent()->GetGuides()[0].Location(), 400);
    EXPECT_EQ(u->AddGuide(nullptr, 0, true), 9);
    EXPECT_EQ(u->AddGuide(Stranger(), 0, true), 5);

    struct Recorder : kestoprocore::trace::TraceHandler {
        std::u16string text;
        void HandleAppendString(const std::u16string& more) override { text += more; }
    } recorder;
    kestoprocore::trace::TraceHandler* previous = kestoprocore::trace::InstallMasterTraceHandler(&recorder);
    EXPECT_EQ(u->OutputWindowAddLine("plain"), 0);
    EXPECT_EQ(u->OutputWindowAddLineUC(u"sPiKeEPSErrorsPiKe"), 0);
    EXPECT_EQ(u->OutputWindowAddLine(nullptr), 4);
    kestoprocore::trace::InstallMasterTraceHandler(previous);
    EXPECT_EQ(recorder.text.substr(0, 6), u"plain\n");
    EXPECT_EQ(recorder.text.find(u"sPiKe"), std::u16string::npos);
    EXPECT_NE(recorder.text.find(u"EPS file was not completely understood"), std::u16string::npos);

    doc.s.d.doc.AddProfile(CString(u"Default"));
    EXPECT_EQ(u->SetDoExportHiddenLayersFlag(false), 0);
    EXPECT_EQ(doc.s.d.doc.GetPublishProfileInt(u"Vector", u"Invisible Layer", 1), 0);
    EXPECT_EQ(u->Invalidate(Stranger()), 9);
    EXPECT_EQ(u->Invalidate(doc.frame), 0);
    ZNXKestoApplication::GetInstance()->SetView(nullptr);
    EXPECT_EQ(u->SetDoExportHiddenLayersFlag(true), 4);
    ZNXRect rect{};
    EXPECT_EQ(u->GetCurrentViewRect(rect), 4);
}

// ----- The progress dialog

// Indicators whose Cancel button the test presses; each one made is kept
// as a weak reference, so the test sees which still live.
struct Indicators : kestoprocore::ui::ProgressIndicatorFactory {
    struct Indicator : kestoprocore::ui::ProgressIndicator {
        using ProgressIndicator::ProgressIndicator;
        bool pressed = false;
        int asked = 0;
        bool CheckCancelButton() override
        {
            ++asked;
            return pressed;
        }
    };
    std::vector<std::weak_ptr<Indicator>>* made;
    explicit Indicators(std::vector<std::weak_ptr<Indicator>>* out) : made(out) {}
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string& title,
                                                                               unsigned options) override
    {
        auto indicator = std::make_shared<Indicator>(title, options);
        made->push_back(indicator);
        return indicator;
    }
};

struct ProgressFixture {
    std::vector<std::weak_ptr<Indicators::Indicator>> made;
    ProgressFixture() { kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<Indicators>(&made)); }
    ~ProgressFixture()
    {
        kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
        importersdk::SetProgressCloserHandover(nullptr);
    }
    int Live() const
    {
        int live = 0;
        for (const auto& weak : made)
            live += weak.expired() ? 0 : 1;
        return live;
    }
};

TEST(DialogModule, TheDialogStepsAddsStepsAndRemembersCancel)
{
    SdkDocument doc;
    ProgressFixture progress;
    ZNXDialogModule* d = doc.dialogs;
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->StartProgressDialog(0, 10, 1), 0);
    ASSERT_EQ(progress.made.size(), 1u);
    auto dialog = progress.made[0].lock();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetOptions() & 0x11u, 0x11u) << "a Cancel button, shown at once";
    EXPECT_EQ(d->StepProgressDialog(), 0);
    EXPECT_EQ(d->StepProgressDialog(), 0);
    EXPECT_EQ(dialog->GetPos(), 2);
    bool pressed = true;
    EXPECT_EQ(d->IsProgressDialogCancelButtonPressed(pressed), 0);
    EXPECT_FALSE(pressed);
    dialog->pressed = true;
    EXPECT_EQ(d->IsProgressDialogCancelButtonPressed(pressed), 0);
    EXPECT_TRUE(pressed);
    dialog->pressed = false;
    const int asked = dialog->asked;
    EXPECT_EQ(d->IsProgressDialogCancelButtonPressed(pressed), 0);
    EXPECT_TRUE(pressed) << "once seen, Cancel stays pressed";
    EXPECT_EQ(dialog->asked, asked);
    EXPECT_EQ(d->AddSteps(5), 0);
    int low = -1, high = -1;
    dialog->GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 15);
    dialog.reset();

    EXPECT_EQ(d->StopProgressDialog(), 0);
    EXPECT_EQ(progress.Live(), 0) << "outside an import stopping closes it";
    for (int status : {d->StepProgressDialog(), d->SetProgressDialogPosition(3), d->AddSteps(2),
                       d->IsProgressDialogCancelButtonPressed(pressed), d->StopProgressDialog()})
        EXPECT_EQ(status, 0);
    ASSERT_EQ(d->StartProgressDialog(0, 4, 1), 0);
    EXPECT_EQ(d->IsProgressDialogCancelButtonPressed(pressed), 0);
    EXPECT_FALSE(pressed) << "a new dialog starts without Cancel";
    ASSERT_EQ(d->StartProgressDialog(0, 4, 1), 0);
    EXPECT_EQ(progress.Live(), 1) << "a second start replaces the first";
    d->StopProgressDialog();
}

TEST(DialogModule, AnOpenCloserOwnsTheDialogSoItClosesWithTheImport)
{
    SdkDocument doc;
    ProgressFixture progress;
    ZNXDialogModule* d = doc.dialogs;
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> held;
    bool open = false;
    importersdk::SetProgressCloserHandover([&](std::shared_ptr<kestoprocore::ui::ProgressIndicator> dialog) {
        if (!open)
            return false;
        held = std::move(dialog);
        return true;
    });
    open = true;
    ASSERT_EQ(d->StartProgressDialog(0, 10, 2), 0);
    EXPECT_EQ(progress.Live(), 1);
    ASSERT_EQ(d->StepProgressDialog(), 0);
    EXPECT_EQ(progress.made[0].lock()->GetPos(), 2);
    // The import returns without stopping: the closer lets go.
    held.reset();
    open = false;
    EXPECT_EQ(progress.Live(), 0);
    bool pressed = true;
    EXPECT_EQ(d->StepProgressDialog(), 0);
    EXPECT_EQ(d->IsProgressDialogCancelButtonPressed(pressed), 0);
    EXPECT_FALSE(pressed);

    // Stopping inside an import has the closer let go at once.
    open = true;
    ASSERT_EQ(d->StartProgressDialog(0, 10, 2), 0);
    EXPECT_EQ(progress.Live(), 1);
    ASSERT_EQ(d->StopProgressDialog(), 0);
    EXPECT_EQ(progress.Live(), 0);

    OpaqueWindowPtr* window = nullptr;
    EXPECT_EQ(d->GetParentWindowHandle(window), 0);
    EXPECT_EQ(window, nullptr);
    ZNXKestoApplication::GetInstance()->SetView(nullptr);
    EXPECT_EQ(d->GetParentWindowHandle(window), 4);
}

} // namespace
