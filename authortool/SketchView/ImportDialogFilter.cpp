/*
 * Assembles the file type rows of the import dialog. Plug-in formats are reported to a filter
 * object, which gathers their texts by category in m_members; the dialog entries are then split
 * back into label and extension pairs. BuildImportDialogRows puts those rows first, adds the fixed
 * formats after them, and folds the plug-in extensions into the row for all openable formats.
 */
#include "SketchView/ImportDialogFilter.h"

#include "ImportExport/ExternalImportManager.h"
#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"

namespace {

constexpr long kDialogRowCategory = 0x10000001;

// The member (0-based) that gathers a category's extension texts, or -1.
int ExtensionMemberOf(long category)
{
    // Categories not listed, 0x10000003 and kDialogRowCategory among them, give -1, and the
    // callers then add nothing to the extension or pattern members.
    switch (category) {
    case 0x10000002:
        return 0;
    case 0x10000004:
        return 1;
    case 0x10000005:
        return 2;
    default:
        return -1;
    }
}

} // namespace

BuildImportDialogFilter::BuildImportDialogFilter() = default;
BuildImportDialogFilter::~BuildImportDialogFilter() = default;

void BuildImportDialogFilter::AddFormat(CString& extensionText, CString& pattern, CString& description,
                                        long category)
{
    // A format needs both texts; an empty pattern is allowed and only skips AddWindowsFormat.
    if (extensionText.IsEmpty() || description.IsEmpty())
        return;
    CStringZ entry;
    // The closing bar lets entries be appended without a separator: "Foo", "*.foo", "*.foo" give
    // "Foo (*.foo)|*.foo|".
    entry.ReplaceInString("$$$/IDS_DESCRIPTION_AND_TYPES_MAC=@0 (@1)|@2|", description, extensionText, pattern);
    AddFormattedFormat(entry, extensionText, category);
    if (!pattern.IsEmpty())
        AddWindowsFormat(pattern, category);
}

void BuildImportDialogFilter::AddFormattedFormat(const CString& entry, const CString& extensionText, long category)
{
    if (category == kDialogRowCategory) {
        m_members[7] += entry;
        return;
    }
    const int member = ExtensionMemberOf(category);
    if (member < 0)
        return;
    // The separator is written even before the first text, so a non-empty member starts with ';'.
    // AddWindowsFormat puts it only between patterns.
    m_members[member] += u';';
    m_members[member] += extensionText;
}

void BuildImportDialogFilter::AddWindowsFormat(const CString& pattern, long category)
{
    const int member = ExtensionMemberOf(category);
    if (member < 0)
        return;
    // Patterns sit four places after the extension texts of the same category, in members 4 to 6,
    // clear of the dialog entries in member 7.
    CString& patterns = m_members[member + 4];
    if (!patterns.IsEmpty())
        patterns += u';';
    patterns += pattern;
}

void SplitImportDialogEntries(const CString& entries, std::vector<nubraui::dialogs::FileFilter>& rows,
                              CString& extensions)
{
    const std::u16string& text = entries.Str();
    size_t position = 0;
    for (;;) {
        const size_t bar = text.find(u'|', position);
        // Ends the loop after the last closing bar, and also drops a label with nothing behind its
        // bar.
        if (bar == std::u16string::npos || bar + 1 >= text.size())
            break;
        const std::u16string label = text.substr(position, bar - position);
        const size_t end = text.find(u'|', bar + 1);
        std::u16string pattern = text.substr(bar + 1, end == std::u16string::npos ? std::u16string::npos : end - bar - 1);
        // Cuts the leading "*.", so "Foo (*.foo)|*.foo|" yields the label "Foo (*.foo)" with
        // "foo". A pattern of two characters or fewer becomes empty, but its row is still added.
        pattern = pattern.size() > 2 ? pattern.substr(2) : std::u16string();
        rows.push_back({label, pattern});
        // The leading ';' is relied on by BuildImportDialogRows, which appends this text directly
        // to its own list.
        extensions += u';';
        extensions += CString(pattern);
        if (end == std::u16string::npos)
            break;
        position = end + 1;
    }
}

std::vector<nubraui::dialogs::FileFilter> BuildImportDialogRows(bool imagesOnly)
{
    std::vector<nubraui::dialogs::FileFilter> rows;
    auto row = [&](const char* key, const char16_t* extensions) {
        rows.push_back({LoadLocalizedText(key), extensions});
    };
    // Returns before the plug-in manager is touched, so image-only dialogs get this single row.
    if (imagesOnly) {
        row("$$$/IDS_IMPORT_FORMAT_ALL_IMG=All Image Formats", u"tvd;jpg;jpeg;gif;png");
        return rows;
    }
    CString plugInExtensions;
    CExternalImportManager* plugIns = CExternalImportManager::GetInstance();
    // If Init fails, plugInExtensions stays empty and the fixed rows are still offered.
    if (plugIns->Init()) {
        BuildImportDialogFilter filter;
        plugIns->GetDlgImportStrings(&filter);
        SplitImportDialogEntries(filter.GetDialogEntries(), rows, plugInExtensions);
    }
    row("$$$/IDS_IMPORT_FORMAT_AIFF_SOUND_WITH_COMPRESSION=AIFF Sound (*.aif,*.aiff,*.aifc)", u"aif;aiff;aifc");
    row("$$$/IDS_IMPORT_FORMAT_WAVE_SOUND=WAV Sound (*.wav)", u"wav");
    row("$$$/IDS_IMPORT_FORMAT_MP3_SOUND=MP3 Sound (*.mp3)", u"mp3");
    row("$$$/IDS_IMPORT_FORMAT_CSND_SOUND=Corvane Sound Document (*.csnd)", u"csnd");
    row("$$$/IDS_IMPORT_FORMAT_AU_SOUND=Sun AU (*.au,*.snd)", u"au;snd");
    row("$$$/IDS_IMPORT_FORMAT_SOUND_DESIGNER_II=Sound Designer II (*.sd2)", u"sd2");
    row("$$$/IDS_IMPORT_FORMAT_OGG_VORBIS=Ogg Vorbis (*.ogg,*.oga)", u"ogg;oga");
    row("$$$/IDS_IMPORT_FORMAT_FLAC_SOUND=Free Lossless Audio Codec (*.flac)", u"flac");
    row("$$$/IDS_IMPORT_FORMAT_JPG=JPEG Image (*.jpg;*.jpeg)", u"jpg;jpeg");
    row("$$$/IDS_IMPORT_FORMAT_GIF=GIF Image (*.gif)", u"gif");
    row("$$$/IDS_IMPORT_FORMAT_PNG=PNG Image (*.png)", u"png");
    // Repeats the extensions of the fixed rows by hand, so a new fixed row needs its extensions
    // here too. With ";foo" from a plug-in the list ends in "flv;foo".
    const CString openable =
        CString(u"wav;aif;aiff;aifc;mp3;csnd;au;snd;ogg;oga;flac;sd2;jpg;jpeg;gif;png;flv") + plugInExtensions;
    rows.push_back({LoadLocalizedText("$$$/IDS_IMPORT_FORMAT_ALL_OPENABLE=All Openable Formats"), openable.Str()});
    row("$$$/IDS_IMPORT_FORMAT_STAR=All Files (*.*)", u"*");
    return rows;
}
