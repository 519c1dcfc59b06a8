/*
 * Finds the HTML templates in the user's configuration, checks the header of each and keeps the
 * valid ones in a list, of which one instance is shared by the program. Loading walks the folder
 * and passes its files to AddHtmlTemplateFile, which has ReadHtmlTemplateHeader feed the lines to
 * a HeaderReader until the header is complete or wrong. The look-ups work on the list in memory
 * and not on the disk, so a file added later is found only after a reload. A reload destroys the
 * records that earlier look-ups returned pointers to.
 */
#include "Publish/HtmlTemplates.h"

#include <string>

#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/LineReader.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "revozodod/FileSupport.h"

namespace {

char16_t HeaderUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The state of one header read.
struct HeaderReader {
    // Filled as the tokens are met, so it can hold a title or a script name even when the read
    // fails in the end.
    CHtmlTemplate& record;
    bool error = false;
    bool complete = false;
    bool descriptionOpen = false;
    std::u16string description;

    // One line; false when reading ends after it.
    bool Line(std::u16string line)
    {
        size_t position = 0;
        for (;;) {
            size_t dollar = line.find(u'$', position);
            while (dollar != std::u16string::npos && dollar > 0 && line[dollar - 1] == u'\\')
                dollar = line.find(u'$', dollar + 1);
            if (dollar == std::u16string::npos)
                break;
            // A "$" that ends the line has no token after it and fails the header, inside the
            // description too.
            if (dollar + 1 == line.size()) {
                error = true;
                return false;
            }
            // With a single character left the token is that one character, which matches none of
            // the names below.
            const size_t tokenLength = dollar + 2 < line.size() ? 2 : 1;
            std::u16string token = line.substr(dollar + 1, tokenLength);
            for (char16_t& c : token)
                c = HeaderUpper(c);
            const size_t argumentStart = dollar + 1 + tokenLength;
            const std::u16string argument = argumentStart < line.size() ? line.substr(argumentStart) : u"";
            if (token == u"TT") {
                record.m_title = CString(argument);
                line.clear();
            } else if (token == u"EP") {
                line.clear();
            } else if (token == u"DS") {
                // The rest of the line becomes description text with its leading blank: "$ds
                // Hello" is stored as " Hello" and a line break.
                line = argument;
                descriptionOpen = true;
                break;  // the opening line's text is not searched
            } else if (token == u"DX") {
                record.m_hasDetection = true;
                record.m_detectionTemplate = CString(argument);
                line.clear();
            } else if (token == u"DJ") {
                record.m_detectionScript = CString(argument);
                line.clear();
            } else if (token == u"DF") {
                // Text ahead of the token still belongs to the description, so a last line
                // "world$DF" adds "world" and no line break.
                description += line.substr(0, dollar);
                record.m_description = CString(description);
                complete = true;
                return false;
            } else if (descriptionOpen) {
                // Inside the description an unknown token is plain text: in "Costs $5.00" the
                // search goes on behind "5." and the whole line is kept.
                position = argumentStart;
                continue;
            } else {
                error = true;
                return false;
            }
            break;
        }
        // Blank lines ahead of the first description text are dropped; later ones are kept as line
        // breaks.
        if (descriptionOpen && (!description.empty() || !line.empty())) {
            description += line;
            description += u'\n';
        }
        return true;
    }
};

}  // namespace

bool ReadHtmlTemplateHeader(CFile& stream, CHtmlTemplate& record)
{
    HeaderReader reader{record};
    try {
        UTF8toUTF16LineReader lines(&stream, 1024);
        while (lines.HasMoreLines())
            if (!reader.Line(lines.GetNextLine()))
                break;
    } catch (const CException&) {
        return false;
    }
    // Line answers false for an error and for a finished header alike, so the flags tell the two
    // apart. A file that ends before the closing token leaves `complete` false.
    return !reader.error && reader.complete && !record.m_title.IsEmpty();
}

// ---------------------------------------------------------------------------
// The list

namespace {

CHtmlTemplateList*& MadeList()
{
    // Null until Instance runs, which lets InstanceIfMade answer without causing a read of the
    // disk.
    static CHtmlTemplateList* made = nullptr;
    return made;
}

}  // namespace

CHtmlTemplateList::CHtmlTemplateList(bool load)
{
    if (load)
        LoadFromDisk();
}

CHtmlTemplateList::~CHtmlTemplateList() = default;

CHtmlTemplateList& CHtmlTemplateList::Instance()
{
    // Constructed without loading, so that its address is recorded before the files are read; the
    // second static makes the load run once.
    static CHtmlTemplateList list(false);
    static const bool loaded = [] {
        MadeList() = &list;
        return list.LoadFromDisk();
    }();
    (void)loaded;
    return list;
}

CHtmlTemplateList* CHtmlTemplateList::InstanceIfMade()
{
    return MadeList();
}

bool CHtmlTemplateList::ReloadInstance()
{
    if (CHtmlTemplateList* made = InstanceIfMade())
        return made->ReloadFromDisk();
    // Instance has just read the folder here, so a further reload would only read it twice.
    return !Instance().m_templateList.empty();
}

CString CHtmlTemplateList::GetHtmlFolder()
{
    const CString config = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig);
    return config.IsEmpty() ? config : config + u"HTML/";
}

CString CHtmlTemplateList::GetHtmlDetectionFolder()
{
    return SketchUtilities::GetConfigurationPath("$$$/private/IDS_DETECTION_DIRECTORY=Detection", false,
                                                 SketchUtilities::kUserConfig);
}

bool CHtmlTemplateList::LoadFromDisk()
{
    const CString folder = GetHtmlFolder();
    if (!folder.IsEmpty()) {
        // The test above keeps an empty folder out, for which Left would be given -1; the closing
        // "/" is cut off here.
        const revozodod::filesupport::Dir dir(folder.Left(folder.GetLength() - 1).Str());
        for (auto file = dir.BeginFiles(); file != dir.EndFiles(); ++file)
            AddHtmlTemplateFile(*file);
    }
    return !m_templateList.empty();
}

bool CHtmlTemplateList::ReloadFromDisk()
{
    m_templateList.clear();
    return LoadFromDisk();
}

void CHtmlTemplateList::AddHtmlTemplateFile(const revozodod::filesupport::File& file)
{
    const std::u16string extension = file.GetExtension(true);
    if (extension != u".html" && extension != u".htm")
        return;
    auto record = std::make_unique<CHtmlTemplate>();
    bool valid = false;
    CFile stream;
    if (stream.Open(file.FullPath().c_str(), CFile::modeRead))
        valid = ReadHtmlTemplateHeader(stream, *record);
    stream.Abort();
    if (!valid) {
        const CString message =
            CStringZ().ReplaceInString("$$$/IDS_BAD_HTML_TEMPLATE=An invalid template file ( @0 ) has been found in "
                                       "your HTML folder.",
                                       CString(file.GetName()));
        SketchUtilities::DisplayMessageBox(message.GetString(), 0, false);
        return;
    }
    record->m_filePath = CString(file.FullPath());
    // An exact comparison, letter case included. The front position also decides which folder
    // GetDefaultTemplateFilename looks in.
    if (file.GetName() == u"Default.html")
        m_templateList.insert(m_templateList.begin(), std::move(record));
    else
        m_templateList.push_back(std::move(record));
}

CString CHtmlTemplateList::GetDefaultTemplateFilename() const
{
    if (m_templateList.empty())
        return CString();
    CString path = m_templateList.front()->m_filePath;
    GetPathFromFileName(path);
    path += u"Default.html";
    // The list is searched, not the disk, so a "Default.html" that was rejected as invalid is not
    // chosen.
    return FindFilename(path) ? path : m_templateList.front()->m_filePath;
}

CString CHtmlTemplateList::GetMatchingTemplateFilename(const CString& path) const
{
    if (m_templateList.empty())
        return CString();
    const CString defaultPath = GetDefaultTemplateFilename();
    CString folder = defaultPath;
    GetPathFromFileName(folder);
    // Only the file name of `path` counts: a path recorded under another folder still finds the
    // template of that name here.
    CString name = path;
    GetBaseFileName(name);
    const CString candidate = folder + name;
    return FindFilename(candidate) ? candidate : defaultPath;
}

const CHtmlTemplate* CHtmlTemplateList::FindFilename(const CString& path) const
{
    for (const auto& t : m_templateList)
        if (t->m_filePath == path)
            return t.get();
    return nullptr;
}

const CHtmlTemplate* CHtmlTemplateList::FindName(const CString& title) const
{
    // Titles need not be unique. The first match wins, which favours "Default.html" because it
    // stands in front.
    for (const auto& t : m_templateList)
        if (t->m_title == title)
            return t.get();
    return nullptr;
}

const CHtmlTemplate* CHtmlTemplateList::GetDefaultTemplate() const
{
    // Null only for an empty list, since the file name looked up is otherwise that of a listed
    // template.
    return FindFilename(GetDefaultTemplateFilename());
}
