/*
 * Fills the rows with a document's first few history records and writes the whole history as a
 * text table to the Output panel. The section looks up the controls, and its controller copies the
 * button pointers when it is constructed, so InitControls has to run before CreateController. Both
 * UpdateInspector and the history message lead to SyncSWFHistory, which refreshes rows and buttons
 * and decides which document is followed. Rows and log share the same static text functions; their
 * forLog flag adds the padding that lines up the log's columns.
 */
#include "TarvelPanels/PIDocumentSWFHistorySection.h"
#include "Preferences/PemblyHelper.h"

#include <cstdio>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/PIDocumentSections.h"
#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace tarvel {

using namespace nubraui;

namespace {

constexpr uint32_t kKB = 1024;
constexpr uint32_t kMB = 1024 * 1024;
constexpr uint32_t kGB = 1024 * 1024 * 1024;

std::u16string Text(const char* key) { return LoadLocalizedText(key); }

// The format has to consume exactly one double, since the value is passed through variadic
// arguments unchecked.
std::u16string Format(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return revozodod::utility::UTF8to16(buffer);
}

// A translated label can be wider than its column, which makes the gap negative; a 12-character
// size label gives 10 - 12 = -2. Clamping to zero keeps that from turning into a huge unsigned
// length.
std::u16string Blanks(int count) { return std::u16string(count > 0 ? static_cast<size_t>(count) : 0, u' '); }

std::u16string PadLeft(std::u16string text, size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), u' ');
    return text;
}

// The local calendar time of a time in seconds since 1970; false for 0 or
// earlier, or a time the calendar cannot give.
bool LocalTime(int64_t time, std::tm& out)
{
    if (time <= 0)
        return false;
    const std::time_t t = static_cast<std::time_t>(time);
    return localtime_r(&t, &out) != nullptr;
}

void LogUsage(const char* name)
{
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, CString::FromUtf8(name).Str().c_str(), nullptr);
}

} // namespace

// The section owns this controller, so the plain pointer kept in m_rows stays valid for the
// controller's life. Row controls are read through it at each sync, while the two buttons are
// shared from here on.
PIDocumentSWFHistoryController::PIDocumentSWFHistoryController(PIDocumentSWFHistorySection* section)
    : PISectionController(section, 0), m_rows(section), m_log(section->logButton), m_clear(section->clearButton)
{
}

PIDocumentSWFHistoryController::~PIDocumentSWFHistoryController() = default;

void PIDocumentSWFHistoryController::ConnectControls()
{
    // Either button may be null when the layout does not provide it, and is then left unconnected.
    // The callbacks capture a bare this, so the controller must be alive whenever a button
    // notifies.
    if (m_log)
        m_log->NotifyWhenChanged([this](controls::UI_ControlChangedMessage*) { LogButtonChanged(); });
    if (m_clear)
        m_clear->NotifyWhenChanged([this](controls::UI_ControlChangedMessage*) { ClearButtonChanged(); });
}

void PIDocumentSWFHistoryController::FollowDocument(CSketchDoc* document)
{
    // Each sync calls this, so an unchanged document must leave the subscription as it is.
    if (document == m_followed)
        return;
    // The history messages of every document come through one broadcaster;
    // it is heard while a document is shown.
    auto& changes = ksacompiler::messaging::GetSwfHistoryChangedMessageBroadcaster();
    if (document)
        ListenTo(changes);
    else
        StopListeningTo(changes);
    m_followed = document;
}

void PIDocumentSWFHistoryController::ListenToMessage(const ksacompiler::messaging::SwfHistoryChangedMessage& message)
{
    CSketchDoc* document = message.document;
    // The broadcaster carries messages for other documents too. The sender must be both the
    // followed document and the model's current one, because the model may have moved on since the
    // last sync.
    if (m_model && m_model->GetManager() && document && document == m_followed &&
        document == m_model->GetDocument())
        SyncSWFHistory();
}

void PIDocumentSWFHistoryController::SyncSWFHistory()
{
    CSketchDoc* document = m_model && m_model->GetManager() ? m_model->GetDocument() : nullptr;
    // A non-null document implies a non-null m_model, so the second operand can use the model
    // directly.
    const bool shown = document && m_model->GetSketchView();
    // Runs before the early return below, so that listening also stops when there is no document
    // or view to show.
    FollowDocument(shown ? document : nullptr);
    auto clearRow = [this](int i) {
        PIPositionController::ShowCtrl(m_rows->warnings[i].get(), false);
        PIPositionController::ShowCtrl(m_rows->debugLabels[i].get(), false);
        SetStringValue(m_rows->sizes[i].get(), {});
        SetStringValue(m_rows->dates[i].get(), {});
        SetStringValue(m_rows->times[i].get(), {});
    };
    if (!shown) {
        PIPositionController::EnableCtrl(m_log.get(), false);
        PIPositionController::EnableCtrl(m_clear.get(), false);
        for (int i = 0; i < kRows; ++i)
            clearRow(i);
        return;
    }
    const std::vector<CSketchDoc::SWFHistoryItem> history = document->GetSWFHistory();
    const size_t n = history.size();
    // The log button is useful only when the history holds more records than the rows can display;
    // with three or fewer, the panel already shows them all.
    const bool more = n > static_cast<size_t>(kRows);
    m_logToolTip = more ? Text("$$$/PI/Document/SWFHistory/tooltip=Display log in output panel") : std::u16string();
    PIPositionController::EnableCtrl(m_log.get(), more);
    m_clearToolTip = n > 0 ? Text("$$$/PI/Document/SWFHistory/ClearButtonTip/tooltip=Clear SWF History")
                           : std::u16string();
    PIPositionController::EnableCtrl(m_clear.get(), n > 0);
    for (int i = 0; i < kRows; ++i) {
        const size_t row = static_cast<size_t>(i);
        if (row >= n) {
            clearRow(i);
            continue;
        }
        const auto& record = history[row];
        const uint32_t size = record.first.first;
        const int64_t time = record.first.second;
        const int threshold =
            kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"SWF History Warning Percentage Threshold", 50);
        // The next record is the movie published before this one, so the oldest record never gets
        // a warning, and the third row is compared with a fourth record that has no row. With the
        // default threshold of 50, a movie after one of 1000 bytes is marked from 1500 bytes up,
        // the limit included.
        const bool grew = row + 1 < n && static_cast<double>(size) >= (threshold / 100.0 + 1) *
                                                                           static_cast<double>(history[row + 1].first.first);
        PIPositionController::ShowCtrl(m_rows->warnings[i].get(), grew);
        PIPositionController::ShowCtrl(m_rows->debugLabels[i].get(), record.second);
        SetStringValue(m_rows->sizes[i].get(), CalcByteText(size, false, false));
        SetStringValue(m_rows->dates[i].get(), CalcDateText(time, false));
        SetStringValue(m_rows->times[i].get(), CalcWatchTimeText(time, false));
    }
}

// Does not touch the rows itself; they change at the next SyncSWFHistory.
void PIDocumentSWFHistoryController::ClearButtonChanged()
{
    LogUsage("SWF History Clear Button Clicked");
    if (CSketchDoc* document = m_model && m_model->GetManager() ? m_model->GetDocument() : nullptr)
        document->EraseSWFHistory();
}

void PIDocumentSWFHistoryController::LogButtonChanged()
{
    LogUsage("SWF History Log Button Clicked");
    kestoprocore::trace::TraceHost::Get().AppendLine(BuildLog());
}

std::u16string PIDocumentSWFHistoryController::BuildLog() const
{
    const std::u16string title = Text("$$$/PI/Document/SWFHistory/SWF_History_Log=SWF History Log");
    const std::u16string entry = Text("$$$/PI/Document/SWFHistory/Entry=Entry");
    const std::u16string size = Text("$$$/PI/Document/SWFHistory/Size=Size");
    const std::u16string date = Text("$$$/PI/Document/SWFHistory/Date=Date");
    const std::u16string time = Text("$$$/PI/Document/SWFHistory/Time=Time");
    const std::u16string debug = Text("$$$/PI/Document/SWFHistory/Debug=DEBUG");
    // The gaps make the headings end where the columns below end. A record's number takes 6
    // characters and its size 9, together 15, which equals a 5-letter entry label plus 10. The
    // date adds 3 blanks and 10 characters, hence 13, and the time 3 and 8, hence 11.
    const int sizeGap = 10 - static_cast<int>(size.size());
    const int dateGap = 13 - static_cast<int>(date.size());
    const int timeGap = 11 - static_cast<int>(time.size());
    std::u16string out = title + u"\n" + std::u16string(title.size(), u'-') + u"\n\n";
    out += entry + Blanks(sizeGap) + size + Blanks(dateGap) + date + Blanks(timeGap) + time + u"\n";
    out += std::u16string(entry.size(), u'-') + Blanks(sizeGap) + std::u16string(size.size(), u'-') + Blanks(dateGap) +
           std::u16string(date.size(), u'-') + Blanks(timeGap) + std::u16string(time.size(), u'-') + u"\n";
    CSketchDoc* document = m_model && m_model->GetManager() ? m_model->GetDocument() : nullptr;
    // Without a document the log is still returned, with its title and headings only.
    if (!document)
        return out;
    const std::vector<CSketchDoc::SWFHistoryItem> history = document->GetSWFHistory();
    // One size of 1024 or more brings a two-letter unit into the column, and plain byte counts
    // then need an extra blank after their unit to line up. This must be known before the first
    // line is written.
    bool pad = false;
    for (const auto& record : history)
        pad = pad || record.first.first > 1023;
    int number = 1;
    for (const auto& record : history) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%5d ", number++);
        out += revozodod::utility::UTF8to16(buffer);
        out += CalcByteText(record.first.first, true, pad) + u"   ";
        out += CalcDateText(record.first.second, true) + u"   ";
        out += CalcWatchTimeText(record.first.second, true) + u"   ";
        if (record.second)
            out += debug;
        out += u"\n";
    }
    return out;
}

std::u16string PIDocumentSWFHistoryController::CalcByteText(uint32_t bytes, bool forLog, bool padByteUnit)
{
    const char* unitKey = nullptr;
    double quotient = 0;
    if (bytes >= kGB) {
        unitKey = "$$$/SWF_HISTORY/GB=GB";
        quotient = bytes / static_cast<double>(kGB);
    } else if (bytes >= kMB) {
        unitKey = "$$$/SWF_HISTORY/MB=MB";
        quotient = bytes / static_cast<double>(kMB);
    } else if (bytes >= kKB) {
        unitKey = "$$$/SWF_HISTORY/KB=KB";
        quotient = bytes / static_cast<double>(kKB);
    }
    if (unitKey)
        return Format(forLog ? "%6.1f" : "%.1f", quotient) + u" " + Text(unitKey);
    const std::u16string unit = Text("$$$/SWF_HISTORY/B=B");
    const double whole = bytes;
    if (!forLog)
        return Format("%.0f", whole) + u" " + unit;
    // Both log forms are 9 characters wide with a one-letter unit. For 512 bytes the padded one is
    // "   512 B ", its digits ending where those of "   1.5 KB" do; the other is "    512 B",
    // flush right.
    if (padByteUnit)
        return Format("%6.0f", whole) + u" " + unit + u" ";
    return Format("%7.0f", whole) + u" " + unit;
}

std::u16string PIDocumentSWFHistoryController::CalcDateText(int64_t time, bool forLog)
{
    std::tm local{};
    std::u16string text;
    if (LocalTime(time, local)) {
        char buffer[64];
        if (std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local) > 0)
            text = revozodod::utility::UTF8to16(buffer);
    }
    // A time that cannot be converted leaves the text empty; the log then gets 10 blanks, so the
    // columns after it stay in place.
    return forLog ? PadLeft(text, 10) : text;
}

std::u16string PIDocumentSWFHistoryController::CalcWatchTimeText(int64_t time, bool forLog)
{
    std::tm local{};
    std::u16string text;
    if (LocalTime(time, local)) {
        char buffer[64];
        if (std::strftime(buffer, sizeof buffer, "%H:%M", &local) > 0)
            text = revozodod::utility::UTF8to16(buffer);
    }
    // The 24-hour text has 5 characters, so the log form of 17:45 starts with 3 blanks.
    return forLog ? PadLeft(text, 8) : text;
}

// ---------------------------------------------------------------------------
// Section

PIDocumentSWFHistorySection::~PIDocumentSWFHistorySection() = default;

bool PIDocumentSWFHistorySection::SectionSupportsSelectionType(int type)
{
    return DocumentSectionSupportsSelectionType(type);
}

void PIDocumentSWFHistorySection::InitControls(nubraui::ui::UI_NodeBuilder& builder,
                                               nubraui::ui::UI_ControlIdMap& controls)
{
    for (int i = 0; i < PIDocumentSWFHistoryController::kRows; ++i) {
        // Control IDs count from 1 while the arrays count from 0, so warnings[0] belongs to the ID
        // ending in 1.
        const std::string n = std::to_string(i + 1);
        warnings[i] = InitPictureButton(builder, controls, "UI_SWF_HISTORY_WARN_" + n);
        if (!warnings[i])
            builder.GetTypedControlForID<controls::UI_PictureButton>("UI_SWF_HISTORY_WARN_" + n);
        sizes[i] = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SWF_FILESIZE_" + n);
        dates[i] = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SWF_DATE_" + n);
        times[i] = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SWF_TIME_" + n);
        debugLabels[i] = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SWF_DEBUG_" + n);
    }
    logButton = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_SWF_HISTORY_LOG");
    clearButton = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_SWF_HISTORY_CLEAR");
    // No history has been read at this point, so the marks stay hidden until SyncSWFHistory
    // decides on them for each row.
    HideMarks();
}

void PIDocumentSWFHistorySection::HideMarks()
{
    for (int i = 0; i < PIDocumentSWFHistoryController::kRows; ++i) {
        PIPositionController::ShowCtrl(warnings[i].get(), false);
        PIPositionController::ShowCtrl(debugLabels[i].get(), false);
    }
}

} // namespace tarvel
