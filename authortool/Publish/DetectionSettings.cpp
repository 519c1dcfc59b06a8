/*
 * Loads the table of known player versions from its XML file, merges it with the text kept in a
 * publish profile, and keeps a document's detection settings. PlayerVersionParserHandler fills a
 * CVersionInfoList while the file is parsed; CDetectionAssets caches the result and hands out
 * copies, so edits to a document's list stay out of the shared table. A profile text is laid over
 * such a copy, and CDetectionSettings then looks up or changes entries by version key. A missing
 * or unreadable file leads to an empty list, not an error.
 */
#include "Publish/DetectionSettings.h"

#include <algorithm>
#include <climits>

#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/PathUtilities.h"

namespace {

constexpr const char* kDetectionFolderKey = "$$$/private/IDS_DETECTION_DIRECTORY=Detection";
constexpr const char* kVersionsFileKey = "$$$/private/IDS_DETECTION_PLAYER_VERSIONS_FILENAME=PlayerVersions.xml";

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Unsigned decimal text with blanks around it; anything else reads as 0,
// a number beyond the int range as its largest value.
int ReadUnsigned(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    long long value = 0;
    size_t digits = 0;
    // The cap is applied at each digit, so the product stays far inside long long however many
    // digits follow.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), INT_MAX);
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // The whole text must be used up: " 10 " gives 10, while "10a", "-5" and blanks alone give 0.
    return digits > 0 && i == text.size() ? static_cast<int>(value) : 0;
}

// A signed decimal number of a profile piece; anything else reads as 0.
int ReadSigned(const CString& text)
{
    CString trimmed = text;
    trimmed.Trim();
    const std::u16string& s = trimmed.Str();
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    long long value = 0;
    size_t digits = 0;
    // The cap is INT_MAX for both signs, so the lowest result is -2147483647, one above INT_MIN.
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i, ++digits)
        value = std::min<long long>(value * 10 + (s[i] - u'0'), INT_MAX);
    if (digits == 0 || i != s.size())
        return 0;
    return static_cast<int>(negative ? -value : value);
}

// The text split at `separator`, empty pieces kept.
std::vector<CString> Split(const CString& text, char16_t separator)
{
    std::vector<CString> pieces;
    int start = 0;
    for (;;) {
        // A separator at the end yields a last empty piece: "a;b;" splits into "a", "b" and "". An
        // empty text yields one empty piece.
        const int at = text.Find(separator, start);
        if (at < 0) {
            pieces.push_back(text.Mid(start));
            return pieces;
        }
        pieces.push_back(text.Mid(start, at - start));
        start = at + 1;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The versions list

CString CVersionInfoList::GenerateProfileString() const
{
    CString text;
    // The version key is not written. When the text is read back, an entry that has to be added
    // gets its player revision as key.
    for (const CVersionInfo& entry : entries)
        text += CStringZ().ReplaceInString("@0,@1,@2,@3;", entry.playerRevision, entry.majorRevision,
                                           entry.minorRevision, entry.internalRevision);
    return text;
}

void CVersionInfoList::InitializeFromProfileString(const CString& text)
{
    if (text.IsEmpty())
        return;
    // The table must be loaded before the pieces are applied, because loading clears the entries.
    InitializeFromDisk();
    for (const CString& piece : Split(text, u';')) {
        if (piece.IsEmpty())
            continue;
        std::vector<CString> numbers = Split(piece, u',');
        // Makes the four reads below valid for any piece: missing numbers become empty and read as
        // 0, extra ones are dropped. "10,2,152" gives internal revision 0.
        numbers.resize(4);
        const int player = ReadSigned(numbers[0]);
        const int major = ReadSigned(numbers[1]);
        const int minor = ReadSigned(numbers[2]);
        const int internal = ReadSigned(numbers[3]);
        bool matched = false;
        // There is no early exit, so duplicates of the same player and major revision are all
        // updated. Entries added by earlier pieces take part too.
        for (CVersionInfo& entry : entries) {
            if (entry.playerRevision == player && entry.majorRevision == major) {
                entry.minorRevision = minor;
                entry.internalRevision = internal;
                matched = true;
            }
        }
        // Player 12 is held back only when nothing matched; a "12,..." piece still updates an
        // entry the table already has.
        if (matched || player == 12)
            continue;
        CVersionInfo added(player);
        added.playerRevision = player;
        added.majorRevision = major;
        added.minorRevision = minor;
        added.internalRevision = internal;
        // Added entries go in front, so GetVersionInfo finds them before a table entry with the
        // same key. Later pieces end up ahead of earlier ones.
        entries.insert(entries.begin(), added);
    }
}

void CVersionInfoList::InitializeFromDisk()
{
    // A failed load leaves the list untouched, so without this the old entries would survive it.
    entries.clear();
    CDetectionAssets::GetSingleton().LoadVersionInfoListFromDisk(this);
}

CVersionInfo CVersionInfoList::GetVersionInfo(int key) const
{
    for (const CVersionInfo& entry : entries)
        if (entry.versionKey == key)
            return entry;
    return CVersionInfo();
}

// ---------------------------------------------------------------------------
// Reading the versions file

void PlayerVersionParserHandler::StartElement(const std::u16string& name, const xmlparser::Attributes&)
{
    if (name == u"version") {
        if (!m_entry)
            m_entry = std::make_unique<CVersionInfo>();
        m_inVersion = true;
    } else if (name == u"player_revision") {
        m_collecting = true;
        m_sawPlayerRevision = true;
    } else if (name == u"major_revision" || name == u"minor_revision" || name == u"update_version" ||
               name == u"internal_revision") {
        // "update_version" is collected although EndElement stores it nowhere: otherwise its
        // digits would join the version's own text and spoil the key.
        m_collecting = true;
    }
}

void PlayerVersionParserHandler::Characters(const std::u16string& text)
{
    // Text is appended because a parser may deliver one run in several parts. Blanks between the
    // child elements land in the version text, where ReadUnsigned skips them at either end.
    if (m_collecting)
        m_revisionText += text;
    else if (m_inVersion)
        m_versionText += text;
}

void PlayerVersionParserHandler::EndElement(const std::u16string& name)
{
    // Without an open entry the revision elements are ignored, though their text is still cleared
    // at the end of this method.
    if (m_entry) {
        if (name == u"player_revision")
            m_entry->playerRevision = ReadUnsigned(m_revisionText);
        else if (name == u"major_revision")
            m_entry->majorRevision = ReadUnsigned(m_revisionText);
        else if (name == u"minor_revision")
            m_entry->minorRevision = ReadUnsigned(m_revisionText);
        else if (name == u"internal_revision")
            m_entry->internalRevision = ReadUnsigned(m_revisionText);
    }
    if (name == u"version") {
        // A "version" inside another ends the entry; the outer end then
        // has none left to add.
        if (m_entry) {
            m_entry->versionKey = ReadUnsigned(m_versionText);
            // The flag records that the element was present, not its value: an empty
            // "player_revision" leaves 0 and does not fall back to the key.
            if (!m_sawPlayerRevision)
                m_entry->playerRevision = m_entry->versionKey;
            m_list.entries.push_back(*m_entry);
            m_entry.reset();
        }
        m_versionText.clear();
        m_inVersion = false;
        m_sawPlayerRevision = false;
    }
    if (m_collecting) {
        m_revisionText.clear();
        m_collecting = false;
    }
}

// ---------------------------------------------------------------------------
// The store

CDetectionAssets::CDetectionAssets() : m_folder(LocalDetectionFolder()) {}

CDetectionAssets::~CDetectionAssets() = default;

CDetectionAssets& CDetectionAssets::GetSingleton()
{
    static std::unique_ptr<CDetectionAssets> store(new CDetectionAssets());
    return *store;
}

CString CDetectionAssets::VersionsFileName()
{
    return CString(LoadLocalizedText(kVersionsFileKey));
}

CString CDetectionAssets::LocalDetectionFolder()
{
    return SketchUtilities::GetConfigurationPath(kDetectionFolderKey, false, SketchUtilities::kLocalData);
}

// Works on files alone and leaves the store's cached table as it is, so a table read earlier in
// the run does not change.
bool CDetectionAssets::InstallShippedVersionsFile(bool replace)
{
    const CString shipped =
        SketchUtilities::GetConfigurationPath(kDetectionFolderKey, false, SketchUtilities::kFirstRunConfig) +
        VersionsFileName();
    const CString local = LocalDetectionFolder();
    if (local.IsEmpty() || !SketchUtilities::FileExists(shipped))
        return false;
    const CString target = local + VersionsFileName();
    if (!replace && SketchUtilities::FileExists(target))
        return false;
    // The returned path is not needed, as `local` already holds it; the call is made for its
    // effect on the folder, ahead of the copy.
    SketchUtilities::GetConfigurationPath(kDetectionFolderKey, true, SketchUtilities::kLocalData);
    return SketchUtilities::CopyFile(shipped, target);
}

bool CDetectionAssets::LoadVersionInfoListFromDisk(CVersionInfoList* list)
{
    // After a failed read the pointer stays null, which is what makes the next request try again.
    if (!m_table)
        m_table = CreateVersionInfoListFromDisk(CString());
    if (!m_table)
        return false;
    if (list)
        *list = *m_table;
    return true;
}

std::unique_ptr<CVersionInfoList> CDetectionAssets::CreateVersionInfoListFromDisk(const CString& folder) const
{
    // Folder and file name are joined without a separator, so a folder passed in must end in "/".
    const CString path = (folder.IsEmpty() ? m_folder : folder) + VersionsFileName();
    // With both folders empty the path would be a bare file name, looked up in the current
    // directory.
    if (m_folder.IsEmpty() && folder.IsEmpty())
        return nullptr;
    if (!SketchUtilities::FileExists(path) || SketchUtilities::IsFolder(path))
        return nullptr;
    auto list = std::make_unique<CVersionInfoList>();
    PlayerVersionParserHandler handler(*list);
    // Entries read before a parse error are thrown away with the list, so callers get a whole
    // table or none.
    if (!xmlparser::ParseXMLFile(path.Str(), handler))
        return nullptr;
    return list;
}

// ---------------------------------------------------------------------------
// The detection settings

CDetectionSettings::CDetectionSettings() : pageExtension(LoadLocalizedText("$$$/private/IDS_FILEEXT_HTML=.html")) {}

CVersionInfo CDetectionSettings::GetVersionInfo() const
{
    return versions.GetVersionInfo(version);
}

void CDetectionSettings::SetVersions(int player, int major, int minor, int internal)
{
    CVersionInfo* found = nullptr;
    for (CVersionInfo& entry : versions.entries) {
        // With a version above 0 the key alone decides, and the major revision is overwritten, not
        // compared. Otherwise the major revision must agree too: with version 0, the call (9, 0,
        // 124, 0) updates the first entry of player 9 and major 0, or appends one keyed 9.
        const bool match = version > 0 ? entry.versionKey == version
                                       : (entry.versionKey == version || entry.playerRevision == player) &&
                                             entry.majorRevision == major;
        if (match) {
            found = &entry;
            break;
        }
    }
    if (!found) {
        versions.entries.emplace_back(version > 0 ? version : player);
        found = &versions.entries.back();
    }
    found->playerRevision = player;
    found->majorRevision = major;
    found->minorRevision = minor;
    found->internalRevision = internal;
}

void CDetectionSettings::InitializeToLatestVersions()
{
    versions.InitializeFromDisk();
}

void CDetectionSettings::SetDefaultFilenameBase(const CString& documentName)
{
    const CString extension = GetFileExtension(documentName);
    // "Banner.ksa" gives the base "Banner" and, with ".html", the pages "Banner.html",
    // "Banner_content.html" and "Banner_alternate.html". Names with other extensions are kept
    // whole.
    defaultFilenameBase = extension == u"ksa" || extension == u"xks" ? RemoveFileExtension(documentName) : documentName;
    ResetDefaultFilenames();
}

void CDetectionSettings::ResetDefaultFilenames()
{
    if (detectionFilenameIsDefault)
        detectionFilename = defaultFilenameBase + pageExtension;
    if (contentFilenameIsDefault)
        contentFilename = defaultFilenameBase + u"_content" + pageExtension;
    if (alternateFilenameIsDefault)
        alternateFilename = defaultFilenameBase + u"_alternate" + pageExtension;
}

void CDetectionSettings::SetDetectionFilename(const CString& name)
{
    // Setting the name it already has must not count as a choice by the user: the default flag
    // stays set and the name keeps following the document's.
    if (name == detectionFilename)
        return;
    detectionFilenameIsDefault = false;
    detectionFilename = name;
}
