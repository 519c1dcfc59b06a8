/*
 * Exports the document as a video by way of a temporary SWF. ExportMovie reserves a name next to
 * the published SWF, writes the movie there, has CPlayerCapture record it to the output path, may
 * start a conversion of the result, and removes the temporary file. The settings start from Setup
 * and can then be changed by the stored profile, the options dialog or the command line. The
 * exporter passes itself to the capture, and Start, UpdateProgress and End drive the progress
 * window. Two further functions turn a time in milliseconds into text and back.
 */
#include "VideoCapture/EnhancedQuickTimeExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ImportExport/ExtSedrin.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubFormatsProperties.h"
#include "SWFExport/VectorExport.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/File.h"

namespace {

constexpr const char16_t* kSection = u"QuickTime";

// The SWF export's reason bit for leaving out the preloader of runtime
// shared libraries: a video export.
constexpr std::uint32_t kVideoExportReason = 32;

// Being local to the function, the pointer is initialized at first use, so a dialog can be
// registered during start-up in any order. It is null until then, and EditOptions returns false.
EnhancedQuickTimeExport::OptionsDialog& Dialog()
{
    static EnhancedQuickTimeExport::OptionsDialog dialog = nullptr;
    return dialog;
}

// Pads with zeros up to the width but never cuts: 7 at width 3 gives "007", 1234 at width 3 stays
// "1234", and width 0 adds nothing.
std::u16string Digits(std::uint32_t value, std::size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return std::u16string(text.begin(), text.end());
}

} // namespace

void EnhancedQuickTimeExport::SetOptionsDialog(OptionsDialog dialog)
{
    Dialog() = dialog;
}

EnhancedQuickTimeExport::EnhancedQuickTimeExport() = default;

EnhancedQuickTimeExport::~EnhancedQuickTimeExport()
{
    m_progress.reset();
}

void EnhancedQuickTimeExport::Setup(const CString& path, CSketchDoc* doc, bool setupFlag)
{
    CExporter::Setup(path, doc, setupFlag);
    // The bounds are in twentieths of a pixel, so a span of 11000 gives 550. Widening to 64 bits
    // first keeps the subtraction from overflowing.
    m_settings.height = static_cast<std::int32_t>((std::int64_t(stageBounds.ymax) - stageBounds.ymin) / 20);
    m_settings.width = static_cast<std::int32_t>((std::int64_t(stageBounds.xmax) - stageBounds.xmin) / 20);
    // The document's rate is 16.16 fixed point and its fraction is dropped here: 29.97 becomes 29.
    m_settings.frameRate = doc ? (doc->GetFrameRate() >> 16) : 0;
    m_convertVideoInSedrin = true;
}

// The current members are passed as the defaults, so this belongs after Setup, which would
// otherwise set the conversion flag back to true.
void EnhancedQuickTimeExport::LoadProfile()
{
    using kestoprocore::KSPreferences;
    m_convertVideoInSedrin = KSPreferences::GetProfileBool(kSection, u"ConvertVideoInSedrin", m_convertVideoInSedrin);
    m_settings.transparent = KSPreferences::GetProfileInt(kSection, u"Transparent", m_settings.transparent);
    m_settings.stopMode = KSPreferences::GetProfileInt(kSection, u"StopMode", m_settings.stopMode);
    m_settings.stopValue = static_cast<std::uint32_t>(
        KSPreferences::GetProfileInt(kSection, u"StopTime", static_cast<int>(m_settings.stopValue)));
}

void EnhancedQuickTimeExport::WriteProfile()
{
    using kestoprocore::KSPreferences;
    KSPreferences::WriteProfileBool(kSection, u"ConvertVideoInSedrin", m_convertVideoInSedrin);
    KSPreferences::WriteProfileInt(kSection, u"Transparent", m_settings.transparent);
    KSPreferences::WriteProfileInt(kSection, u"StopMode", m_settings.stopMode);
    // The value passes through a signed integer and is cast back in LoadProfile, which keeps all
    // 32 bits: 4000000000 is stored as -294967296 and returns unchanged.
    KSPreferences::WriteProfileInt(kSection, u"StopTime", static_cast<int>(m_settings.stopValue));
}

bool EnhancedQuickTimeExport::EditOptions()
{
    // Only a result of 1 counts as accepted; any other result, or no registered dialog, gives
    // false.
    return Dialog() && Dialog()(m_settings.frameRate, this) == 1;
}

void EnhancedQuickTimeExport::SetPropsFromCommandLine(bool transparent, bool stopAtEnd, std::uint32_t stopTime)
{
    m_settings.transparent = transparent ? 1 : 0;
    // Mode 1 stops at the given time and mode 0 at the movie's end, where ExportMovie ignores the
    // time.
    m_settings.stopMode = stopAtEnd ? 0 : 1;
    m_settings.stopValue = stopTime;
}

// Finds a free numbered name and creates an empty file under it, so the name stays taken until the
// movie is written there. The caller has to remove that file. An empty result means that no name
// could be reserved.
CString EnhancedQuickTimeExport::ReserveTemporaryName(const CString& swfName)
{
    // The file name is lower-cased, not its folder (folder names keep
    // their case on this system).
    const std::u16string& whole = swfName.Str();
    const std::size_t slash = whole.rfind(u'/');
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : whole.substr(0, slash + 1);
    std::u16string pattern = whole.substr(folder.size());
    for (char16_t& c : pattern)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    const std::u16string extension = u".swf";
    // Without the extension the number would have no place to go, and all the candidates would be
    // the same name. The test follows the lower-casing, so "Movie.SWF" passes and first becomes
    // "movie0.swf".
    if (pattern.find(extension) == std::u16string::npos)
        return CString();
    // Each ".swf" takes the number (the rest of the name is kept as it is,
    // whatever it holds).
    for (int i = 0; i < 300; ++i) {
        const std::string number = std::to_string(i);
        const std::u16string numbered = std::u16string(number.begin(), number.end()) + extension;
        std::u16string candidate;
        // Copies the text between the extensions and puts the number before each one: with 2,
        // "a.swf.swf" becomes "a2.swf2.swf".
        for (std::size_t from = 0;;) {
            const std::size_t at = pattern.find(extension, from);
            if (at == std::u16string::npos) {
                candidate += pattern.substr(from);
                break;
            }
            candidate += pattern.substr(from, at - from) + numbered;
            from = at + extension.size();
        }
        const CString name(folder + candidate);
        if (SketchUtilities::FileExists(name))
            continue;
        // O_EXCL makes the check and the creation one step, so a file that appears after the
        // FileExists test is not taken over.
        const int fd = ::open(name.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            continue;  // taken meanwhile, or no such folder
        ::close(fd);
        return name;
    }
    return CString();
}

CString EnhancedQuickTimeExport::LogPath()
{
    return SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + u"QuickTime Export Log.txt";
}

bool EnhancedQuickTimeExport::ExportMovie(bool, bool*)
{
    if (!document)
        return false;
    CString temporary;
    {
        CPubFormatsProperties formats;
        formats.Init(document);
        formats.Load();
        formats.BuildCompleteFileNames();
        const CString swfName = formats.fileName[CPubFormatsProperties::kSwf];
        if (swfName.IsEmpty())
            return false;
        temporary = ReserveTemporaryName(swfName);
    }
    if (temporary.IsEmpty())
        return false;
    bool exported = false;
    // An exception becomes a plain failure here, so that control still reaches the removal of the
    // temporary file.
    try {
        VectorExport movie;
        movie.rslSuppressed = true;
        movie.rslSuppressReasons |= kVideoExportReason;
        movie.Setup(temporary, document, true);
        movie.LoadProfile();
        // Set after LoadProfile so that it holds whatever the profile says.
        movie.exportSwc = false;
        exported = movie.ExportMovie(true, nullptr);
    } catch (...) {
        exported = false;
    }
    // A file that cannot be removed must not change the export's result, so errors are swallowed.
    auto removeTemporary = [&temporary] {
        try {
            CFile::Remove(temporary.GetString());
        } catch (...) {
        }
    };
    if (!exported) {
        removeTemporary();
        return false;
    }
    bool result = false;
    {
        // The block ends the capture's life before the temporary file it loaded is removed. The
        // settings are copied so that clearing the stop time does not lose the user's value in
        // m_settings.
        CPlayerCapture capture;
        // A stop at the last frame records every frame: the kept stop time
        // is milliseconds, which the capture would count as frames.
        CPlayerCapture::Settings settings = m_settings;
        if (settings.stopMode != 1)
            settings.stopValue = 0;
        if (capture.Initialize(&settings)) {
            capture.LoadSWF(temporary);
            capture.SetOutputPath(outputPath);
            capture.SetLogFile(LogPath());
            try {
                result = capture.DoCapture(*this);
            } catch (...) {
                result = false;
            }
        }
    }
    if (result && m_convertVideoInSedrin) {
        CStringZ specifier;
        specifier.LoadString("$$$/private/IDS_APP_SPECIFIER=kesto-13.0");
        // Keeps the fraction that m_settings.frameRate drops, so 29.97 stays close to 29.97. The
        // conversion reads and writes the same path, and its outcome does not affect the value
        // returned.
        const double frameRate = document->GetFrameRate() / 65536.0;
        CExtSedrin::StartEncodePreset(specifier, CString(), outputPath, outputPath, true, frameRate);
    }
    removeTemporary();
    return result;
}

void EnhancedQuickTimeExport::Start(const CString& title)
{
    m_progress = kestoprocore::ui::GetProgressIndicator(title.Str(), 7);
    if (m_progress) {
        m_progress->SetRange(0, 100);
        m_progress->SetPos(0);
    }
}

// Returns the state of the cancel button, or false without a progress window. The percentage is
// cut, not rounded: 99.9 shows as 99.
bool EnhancedQuickTimeExport::UpdateProgress(float percent)
{
    if (!m_progress)
        return false;
    m_progress->SetPos(static_cast<int>(percent));
    return m_progress->CheckCancelButton();
}

void EnhancedQuickTimeExport::End()
{
    if (m_progress)
        m_progress->SetPos(100);
}

// Builds the text from right to left. The leading group is not padded, later ones get two digits,
// and a fraction appears only when it is not zero: 3725040 gives ".040", then "05", "02" and "1",
// so "1:02:05.040", while 5000 gives "5".
CString EnhancedQuickTimeExport::CreateTimeString(std::uint32_t ms)
{
    std::u16string text;
    if (ms % 1000 != 0)
        text = u"." + Digits(ms % 1000, 3);
    text = Digits((ms / 1000) % 60, ms < 60000 ? 0 : 2) + text;
    if (ms >= 60000)
        text = Digits((ms / 60000) % 60, ms < 3600000 ? 0 : 2) + u":" + text;
    if (ms >= 3600000)
        text = Digits(ms / 3600000, 0) + u":" + text;
    return CString(text);
}

// Reads seconds with optional minutes and hours before them and up to three decimals, the reverse
// of CreateTimeString. Anything else gives kNotATime, but an empty text counts as 0.
std::uint32_t EnhancedQuickTimeExport::ParseTimeString(const CString& value)
{
    const std::u16string& text = value.Str();
    std::vector<std::uint32_t> groups;
    std::uint64_t group = 0;
    std::size_t groupDigits = 0;
    bool point = false, colon = false, tooLong = false;
    std::size_t fractionStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Digits after the point are only checked here and read later from fractionStart; a second
        // point or a colon is refused.
        if (point) {
            if (c < u'0' || c > u'9')
                return kNotATime;
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            group = group * 10 + static_cast<std::uint64_t>(c - u'0');
            // The flag stays set once raised, so a digit run long enough to wrap the 64-bit group
            // is still refused.
            tooLong = tooLong || group > 0xFFFFFFFFull;
            ++groupDigits;
        } else if (c == u':' || c == u'.') {
            // Refuses an empty group before a separator, as in ":30" or ".5".
            if (groupDigits == 0 || tooLong)
                return kNotATime;
            groups.push_back(static_cast<std::uint32_t>(group));
            group = 0;
            groupDigits = 0;
            if (c == u':') {
                colon = true;
            } else {
                point = true;
                fractionStart = i + 1;
            }
        } else {
            return kNotATime;
        }
    }
    std::uint64_t milliseconds = 0;
    if (point) {
        const std::u16string fraction = text.substr(fractionStart);
        if (fraction.size() > 3)
            return kNotATime;
        // Missing decimals count as zeros on the right: ".5" is 500 milliseconds and ".05" is 50.
        // A bare point, as in "5.", adds nothing.
        std::uint32_t value3 = 0;
        for (std::size_t i = 0; i < 3; ++i)
            value3 = value3 * 10 + (i < fraction.size() ? static_cast<std::uint32_t>(fraction[i] - u'0') : 0);
        milliseconds = value3;
    } else if (!colon) {
        if (tooLong)
            return kNotATime;
        groups.push_back(static_cast<std::uint32_t>(group));  // possibly empty: 0
    } else {
        // After a colon the last group must have digits, so "1:" is refused.
        if (groupDigits == 0 || tooLong)
            return kNotATime;
        groups.push_back(static_cast<std::uint32_t>(group));
    }
    if (groups.size() > 3)
        return kNotATime;
    static constexpr std::uint32_t kFactors[3] = {1000, 60000, 3600000};
    for (std::size_t k = 0; k < groups.size(); ++k) {
        // Groups are taken from the right: seconds, minutes, hours. Only the leftmost may pass 59,
        // so "90" gives 90000 and "90:00" gives 5400000, but "1:75" is refused.
        const std::uint32_t g = groups[groups.size() - 1 - k];
        const bool first = k == groups.size() - 1;
        if (!first && k < 2 && g >= 60)
            return kNotATime;
        milliseconds += std::uint64_t(g) * kFactors[k];
    }
    // A time beyond what the milliseconds hold is no time.
    return milliseconds >= kNotATime ? kNotATime : static_cast<std::uint32_t>(milliseconds);
}
