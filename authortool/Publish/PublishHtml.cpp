#include "Publish/PublishHtml.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/MovieContent.h"
#include "Utility/CStringZ.h"
#include "Utility/ChildProcess.h"
#include "Utility/FileOperations.h"
#include "Utility/LineReader.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/ReplaceFile.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

namespace {

using kestoprocore::KSPreferences;

// The values the settings' numbers stand for in the page.
const char16_t* const qualityTable[] = {u"low", u"autolow", u"autohigh", u"medium", u"high", u"best"};
const bool qualityDefaultTable[] = {true, true, true, true, true, true};
const char16_t* const scaleTable[] = {u"showall", u"noborder", u"exactfit", u"noscale"};
const bool scaleDefaultTable[] = {false, true, true, true};
const char16_t* const halignTable[] = {u"l", u"", u"r"};
const bool halignDefaultTable[] = {true, false, true};
const char16_t* const valignTable[] = {u"t", u"", u"b"};
const bool valignDefaultTable[] = {true, false, true};
const char16_t* const wmodeTable[] = {u"window", u"opaque", u"transparent", u"direct"};
const bool wmodeDefaultTable[] = {false, true, true, false};
const char16_t* const wmodeExtendedTable[] = {u"", u"direct", u"gpu"};
const bool wmodeExtendedDefaultTable[] = {false, true, true};
const char16_t* const alignTable[] = {u"middle", u"left", u"right", u"top", u"bottom"};
constexpr char16_t hexTab[] = u"0123456789abcdef";

// A table's entry; "" for a value outside the table.
template <size_t N>
CString Entry(const char16_t* const (&table)[N], int index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? CString(table[index]) : CString();
}
template <size_t N>
bool Emits(const bool (&table)[N], int index)
{
    return index >= 0 && static_cast<size_t>(index) < N && table[index];
}

// A number as the page writes it (a negative setting as 0).
CString Unsigned(int value)
{
    CString text;
    ConvertIntegerToString(value < 0 ? 0 : value, text);
    return text;
}

CString Decimal(int value)
{
    CString text;
    ConvertIntegerToString(value, text);
    return text;
}

// The text before the last "." when that "." is not the first character.
CString WithoutExtension(const CString& text)
{
    const int dot = text.ReverseFind(u'.');
    return dot > 0 ? text.Left(dot) : text;
}

char16_t TokenUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

CString Message(const char* key, const CString& p0 = CString(), const CString& p1 = CString(),
                const CString& p2 = CString())
{
    return CStringZ().ReplaceInString(key, p0, p1, p2);
}

void Show(const CString& text, unsigned flags = alertstyle::kOk)
{
    SketchUtilities::DisplayMessageBox(text.GetString(), flags, false);
}

// A name a template gives for a file of the detection folder: a plain file
// name, never a path that reaches elsewhere.
bool IsPlainFileName(const CString& name)
{
    return !name.IsEmpty() && name.Find(u'/') < 0 && name.Find(u'\\') < 0 && name != u"." && name != u"..";
}

// The movie text inside an HTML comment: no "--" that could end it early.
CString CommentSafe(const CString& text)
{
    CString out;
    for (char16_t c : text.Str()) {
        if (c == u'-' && !out.IsEmpty() && out.GetAt(out.GetLength() - 1) == u'-')
            out += u' ';
        out += c;
    }
    return out;
}

bool g_processorQuestionsAllowed = false;

constexpr int kProcessorSeconds = 60;
constexpr const char16_t* kProcessorAnswers = u"PublishHtmlTemplatePrograms";

// Whether the user agreed that the template's program runs on its pages:
// asked once per template path and modification time (and program).
bool ProcessorAgreed(const CString& templatePath, const CString& program)
{
    if (!g_processorQuestionsAllowed) {
        Show(Message("$$$/IDS_HTML_TEMPLATE_PROCESSOR_NOT_RUN=The HTML template @0 names the program @1 to run on "
                     "the pages written from it. Such a program runs only after you agree to it in Kesto Pro's "
                     "window; it was not run.",
                     templatePath, program));
        return false;
    }
    const revozodod::filesupport::File file(templatePath.Str());
    const CString version = CString::FromUtf8(std::to_string(static_cast<long long>(file.Modified())));
    const CString asked = version + u"\t" + program + u"\t";
    const std::string key = templatePath.ToUtf8();
    kestoprocore::PrefsSection* answers = KSPreferences::GetInstanceBySection(kProcessorAnswers);
    if (answers->m_propList.HasKey(key)) {
        const CString stored = KSPreferences::GetProfileString(kProcessorAnswers, templatePath.GetString(), u"");
        if (stored.Left(asked.GetLength()) == asked)
            return stored.Mid(asked.GetLength()) == u"1";
    }
    const int answer = SketchUtilities::DisplayMessageBox(
        Message("$$$/IDS_HTML_TEMPLATE_PROCESSOR_QUESTION=The HTML template @0 names the program @1 to run on each "
                "page written from it. Run it? Your answer is kept until the template changes.",
                templatePath, program)
            .GetString(),
        alertstyle::kYesNo | alertstyle::kIconWarning, false);
    if (answer != alertstyle::kAnswerYes && answer != alertstyle::kAnswerNo)
        return false;  // not asked: nothing is kept
    KSPreferences::WriteProfileString(kProcessorAnswers, templatePath.GetString(),
                                      (asked + (answer == alertstyle::kAnswerYes ? u"1" : u"0")).GetString());
    return answer == alertstyle::kAnswerYes;
}

// A file (no folder) is at the path.
bool TemplateExists(const CString& path)
{
    return !path.IsEmpty() && SketchUtilities::FileExists(path) && !SketchUtilities::IsFolder(path);
}

}  // namespace

CString SRGBToHexString(SRGB colour)
{
    const uint8_t parts[] = {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
    CString text(u"#");
    for (uint8_t part : parts) {
        text += hexTab[part >> 4];
        text += hexTab[part & 15];
    }
    return text;
}

bool RunExternalProcessor(const CString& processor, const CString& page)
{
    bool timedOut = false;
    const int status = utility::RunProgramAndWait(processor.ToUtf8(), {page.ToUtf8()}, kProcessorSeconds, &timedOut);
    if (timedOut) {
        Show(Message("$$$/IDS_HTML_TEMPLATE_PROCESSOR_STOPPED=The program @0 that the HTML template names did not "
                     "end within 60 seconds and was stopped.",
                     processor));
        return false;
    }
    if (status != 0) {
        Show(Message("$$$/SELECT55/IDS_FILE_OPEN_FAILED=An error occurred opening file '@0'", processor));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

CPublishHtml::CPublishHtml(CSketchDoc* document, const CString& swfPath, const CString& htmlPath)
    : m_htmlPath(htmlPath), m_swfPath(swfPath), m_document(document)
{
}

CPublishHtml::~CPublishHtml() = default;

void CPublishHtml::SetProcessorQuestionsAllowed(bool allowed)
{
    g_processorQuestionsAllowed = allowed;
}

bool CPublishHtml::ProcessorQuestionsAllowed()
{
    return g_processorQuestionsAllowed;
}

void CPublishHtml::GetHtmlProperties()
{
    m_htmlSection.Init(m_document);
    m_swfSection.Init(m_document);
    m_gifSection.Init(m_document);
    m_jpegSection.Init(m_document);
    m_pngSection.Init(m_document);
    m_formatsSection.Init(m_document);
    m_htmlSection.Load();
    // The page takes its template's extension (without one, the default).
    const CString extension = m_htmlSection.GetTemplateExtension();
    if (!extension.IsEmpty())
        m_formatsSection.htmlExtension = extension;
    m_swfSection.Load();
    m_gifSection.Load();
    m_jpegSection.Load();
    m_pngSection.Load();
    m_formatsSection.Load();
    m_formatsSection.BuildCompleteFileNames();
    using F = CPubFormatsProperties;
    if (writtenNames)
        for (F::Output output : {F::kSwf, F::kGif, F::kJpeg, F::kPng})
            m_formatsSection.fileName[output] = writtenNames->fileName[output];
    if (m_htmlSection.templateFileName.IsEmpty())
        m_htmlSection.templateFileName = CHtmlTemplateList::Instance().GetDefaultTemplateFilename();
    if (m_swfPath.IsEmpty()) {
        m_swfPath = m_formatsSection.fileName[F::kSwf];
        AddFileExtension(m_swfPath, CString(u".swf"));
    }
    if (m_htmlPath.IsEmpty()) {
        m_htmlPath = m_formatsSection.fileName[F::kHtml];
        AddFileExtension(m_htmlPath, m_formatsSection.htmlExtension);
    }
    const CPubImageProperties* image = &m_gifSection;
    m_imagePath = m_formatsSection.fileName[F::kGif];
    if (!m_formatsSection.enabled[F::kGif]) {
        if (m_formatsSection.enabled[F::kJpeg]) {
            image = &m_jpegSection;
            m_imagePath = m_formatsSection.fileName[F::kJpeg];
        } else if (m_formatsSection.enabled[F::kPng]) {
            image = &m_pngSection;
            m_imagePath = m_formatsSection.fileName[F::kPng];
        }
    }
    m_imageWidth = Decimal(image->width);
    m_imageHeight = Decimal(image->height);
    m_imageURL = GetRelativeURL(m_htmlPath, m_imagePath);
    m_gifURL = GetRelativeURL(m_htmlPath, m_formatsSection.fileName[F::kGif]);
    m_jpegURL = GetRelativeURL(m_htmlPath, m_formatsSection.fileName[F::kJpeg]);
    m_pngURL = GetRelativeURL(m_htmlPath, m_formatsSection.fileName[F::kPng]);
    m_movieBaseURL = GetRelativeURL(m_htmlPath, m_formatsSection.fileName[F::kSwf]);
    m_movieURL = GetRelativeURL(m_htmlPath, m_swfPath);
    SRGB background{};
    if (m_document)
        background = m_document->GetBackgroundColor();
    m_bgColor = SRGBToHexString(background);
    m_movieBaseURL = WithoutExtension(m_movieBaseURL);
    m_movieName = WithoutExtension(m_movieURL);
    if (declaredMetadata)
        ApplyDeclaredMetadata(*declaredMetadata);
}

void CPublishHtml::ApplyDeclaredMetadata(const DeclaredMovieMetadata& metadata)
{
    if (metadata.hasPercentSize && metadata.percentWidth >= 1 && metadata.percentHeight >= 1) {
        m_htmlSection.units = 2;
        m_htmlSection.width = metadata.percentWidth;
        m_htmlSection.height = metadata.percentHeight;
    } else if (m_htmlSection.units == 0 && metadata.hasPixelSize && metadata.width >= 1 && metadata.width <= 2880 &&
               metadata.height >= 1 && metadata.height <= 2880) {
        m_htmlSection.width = metadata.width;
        m_htmlSection.height = metadata.height;
    }
    if (metadata.hasTitle)
        m_movieName = metadata.title;
    if (metadata.hasBackground) {
        SRGB colour{};
        colour.all = 0xFF000000u | (metadata.background & 0xFFFFFFu);
        m_bgColor = SRGBToHexString(colour);
    }
}

CString CPublishHtml::GetRelativeURL(const CString& base, const CString& target)
{
    CString lowerBase = base;
    CString lowerTarget = target;
    lowerBase.MakeLower();
    lowerTarget.MakeLower();
    const int shorter = std::min(lowerBase.GetLength(), lowerTarget.GetLength());
    int afterSlash = 0;
    int i = 0;
    for (; i < shorter; ++i) {
        if (lowerBase.GetAt(i) != lowerTarget.GetAt(i))
            break;
        if (lowerBase.GetAt(i) == u'/')
            afterSlash = i + 1;
    }
    const int common = i < shorter ? afterSlash : shorter;
    if (common == 0)
        return target;
    CString result;
    for (int j = common; j < base.GetLength(); ++j)
        if (base.GetAt(j) == u'/')
            result += u"../";
    return result + target.Mid(common);
}

CString CPublishHtml::FormatSwfParameters(int form) const
{
    const char* pattern = form == 0 ? "$$$/IDS_Publish_HTML=<param name=\"@0\" value=\"@1\" />"
                                    : "$$$/IDS_Publish_HTML_2=@0=\"@1\" ";
    CString result;
    auto add = [&](const CString& name, const CString& value) {
        result += CStringZ().ReplaceInString(pattern, name, value);
    };
    const CPubHtmlProperties& html = m_htmlSection;
    if (!m_movieURL.IsEmpty())
        add(form == 0 ? u"movie" : u"src", WithoutExtension(m_movieURL) + u".swf");
    if (html.startPaused)
        add(u"play", u"false");
    if (!html.loop)
        add(u"loop", u"false");
    if (!html.displayMenu)
        add(u"menu", u"false");
    if (Emits(qualityDefaultTable, html.quality))
        add(u"quality", Entry(qualityTable, html.quality));
    if (Emits(scaleDefaultTable, html.scale))
        add(u"scale", Entry(scaleTable, html.scale));
    if (Emits(halignDefaultTable, html.horizontalAlignment) || Emits(valignDefaultTable, html.verticalAlignment))
        add(u"salign", Entry(halignTable, html.horizontalAlignment) + Entry(valignTable, html.verticalAlignment));
    const int acceleration = m_swfSection.hardwareAcceleration;
    if (acceleration == 1 || acceleration == 2) {
        if (Emits(wmodeExtendedDefaultTable, acceleration))
            add(u"wmode", Entry(wmodeExtendedTable, acceleration));
    } else if (Emits(wmodeDefaultTable, html.windowMode)) {
        add(u"wmode", Entry(wmodeTable, html.windowMode));
    }
    if (html.deviceFont)
        add(u"devicefont", u"true");
    add(u"bgcolor", m_bgColor);
    return result;
}

// ---------------------------------------------------------------------------
// The template

void CPublishHtml::ScanTemplate()
{
    const CString& path = m_htmlSection.templateFileName;
    if (!TemplateExists(path))
        return;
    CFile stream;
    if (!stream.Open(path.GetString(), CFile::modeRead))
        return;
    try {
        UTF8toUTF16LineReader lines(&stream, 1024);
        while (lines.HasMoreLines()) {
            const std::u16string line = lines.GetNextLine();
            for (size_t at = line.find(u'$'); at != std::u16string::npos; at = line.find(u'$', at + 1)) {
                if ((at > 0 && line[at - 1] == u'\\') || at + 2 >= line.size())
                    continue;
                const char16_t token[] = {TokenUpper(line[at + 1]), TokenUpper(line[at + 2]), 0};
                const std::u16string& t = token;
                if (t == u"IS")
                    m_usesImageSource = true;
                else if (t == u"IW")
                    m_usesImageWidth = true;
                else if (t == u"IH")
                    m_usesImageHeight = true;
                else if (t == u"MU")
                    m_usesUrlList = true;
                else if (t == u"BL")
                    m_usesBookmarks = true;
                else if (t == u"MT")
                    m_usesMovieText = true;
                at += 2;
            }
        }
    } catch (const CException&) {
        // What was read counts.
    }
}

void CPublishHtml::CheckMediaTagConflict()
{
    GetHtmlProperties();
    ScanTemplate();
    using F = CPubFormatsProperties;
    const bool images = m_formatsSection.enabled[F::kGif] || m_formatsSection.enabled[F::kJpeg] ||
                        m_formatsSection.enabled[F::kPng];
    if (m_usesImageSource && !images && m_htmlSection.showTagWarnMsg)
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_HTML_TAG_CONFLICT_MSG=The HTML template for this document contains a tag which requires "
            "additional formats to be selected and published. Publish will proceed without creating this file. "
            "Publish will write the corresponding filename to the destination HTML file.",
            alertstyle::kOk, false);
}

moviecontent::Movie* CPublishHtml::LoadedMovie()
{
    if (m_movieRead)
        return m_movie.get();
    m_movieRead = true;
    std::string bytes;
    {
        std::ifstream in(std::filesystem::path(m_swfPath.ToUtf8()), std::ios::binary);
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto movie = std::make_unique<moviecontent::Movie>();
    if (bytes.empty() || !movie->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        Show(Message("$$$/IDS_PUBLISHHTML_MOVIE_UNREADABLE=The movie @0 could not be read: the HTML page is written "
                     "without its text, links and frame labels.",
                     m_swfPath));
        return nullptr;
    }
    m_movie = std::move(movie);
    return m_movie.get();
}

CString CPublishHtml::ExtractText()
{
    moviecontent::Movie* movie = LoadedMovie();
    return movie ? moviecontent::ExtractText(*movie) : CString();
}

CString CPublishHtml::ExtractTextFromObj(const moviecontent::Movie& movie, const moviecontent::Character* character)
{
    return moviecontent::ExtractTextFromObj(movie, character);
}

CString CPublishHtml::ExtractURLs()
{
    moviecontent::Movie* movie = LoadedMovie();
    return movie ? moviecontent::ExtractURLs(*movie) : CString();
}

CString CPublishHtml::ExtractBookmarks()
{
    moviecontent::Movie* movie = LoadedMovie();
    return movie ? moviecontent::ExtractBookmarks(*movie) : CString();
}

void CPublishHtml::BuildImageMap()
{
    CString name = m_imagePath;
    GetBaseFileName(name);
    m_imageMapName = WithoutExtension(name);
    m_imageMap.Empty();
}

void CPublishHtml::Build()
{
    GetHtmlProperties();
    ScanTemplate();
    if (m_usesImageSource && m_usesImageWidth && m_usesImageHeight)
        BuildImageMap();
    if (m_usesUrlList)
        m_urlLinks = ExtractURLs();
    if (m_usesMovieText)
        m_movieText = ExtractText();
    if (m_usesBookmarks)
        m_bookmarks = ExtractBookmarks();
    WriteHtml(m_htmlPath, m_htmlSection.IsVersionDetectionActive());
}

bool CPublishHtml::TokenText(const std::u16string& token, const std::u16string& rest, CString& text,
                             CString& processor)
{
    const CPubHtmlProperties& html = m_htmlSection;
    const CDetectionSettings& detection = html.detectionSettings;
    auto quoted = [](const CString& value) { return CString(u"\"") + value + u"\""; };
    auto flag = [](bool on) { return CString(on ? u"true" : u"false"); };
    auto size = [&](int value) { return Unsigned(value) + (html.units == 2 ? u"%" : u""); };
    text.Empty();
    const std::u16string& t = token;
    if (t == u"MO") {
        text = m_movieBaseURL;
    } else if (t == u"TI") {
        const int slash = m_movieName.Find(u'/');
        text = slash < 0 ? m_movieName : m_movieName.Mid(slash + 1);
    } else if (t == u"AL" || t == u"HA") {
        text = Entry(alignTable, html.align);
    } else if (t == u"WI") {
        text = size(html.width);
    } else if (t == u"HE") {
        text = size(html.height);
    } else if (t == u"PL") {
        text = flag(!html.startPaused);
    } else if (t == u"LO") {
        text = flag(html.loop);
    } else if (t == u"ME") {
        text = flag(html.displayMenu);
    } else if (t == u"DE") {
        text = flag(html.deviceFont);
    } else if (t == u"QU") {
        text = Entry(qualityTable, html.quality);
    } else if (t == u"SC") {
        text = Entry(scaleTable, html.scale);
    } else if (t == u"SA") {
        text = Entry(halignTable, html.horizontalAlignment) + Entry(valignTable, html.verticalAlignment);
    } else if (t == u"WM") {
        const int acceleration = m_swfSection.hardwareAcceleration;
        text = acceleration == 1 || acceleration == 2 ? Entry(wmodeExtendedTable, acceleration)
                                                      : Entry(wmodeTable, html.windowMode);
    } else if (t == u"PO") {
        text = FormatSwfParameters(0);
    } else if (t == u"PE") {
        text = FormatSwfParameters(1);
    } else if (t == u"BG") {
        text = m_bgColor;
    } else if (t == u"IS") {
        text = quoted(m_imageURL);
    } else if (t == u"GN") {
        text = quoted(m_gifURL);
    } else if (t == u"JN") {
        text = quoted(m_jpegURL);
    } else if (t == u"PN") {
        text = quoted(m_pngURL);
    } else if (t == u"IW") {
        text = m_imageWidth;
    } else if (t == u"IH") {
        text = m_imageHeight;
    } else if (t == u"GW") {
        text = Unsigned(m_gifSection.width);
    } else if (t == u"GH") {
        text = Unsigned(m_gifSection.height);
    } else if (t == u"JW") {
        text = Unsigned(m_jpegSection.width);
    } else if (t == u"JH") {
        text = Unsigned(m_jpegSection.height);
    } else if (t == u"PW") {
        text = Unsigned(m_pngSection.width);
    } else if (t == u"PH") {
        text = Unsigned(m_pngSection.height);
    } else if (t == u"IM") {
        text = m_imageMap;
    } else if (t == u"IU") {
        text = u"\"#" + m_imageMapName + u"\"";
    } else if (t == u"BL") {
        text = m_bookmarks;
    } else if (t == u"MU") {
        text = m_urlLinks;
    } else if (t == u"MT") {
        if (!m_movieText.IsEmpty())
            text = u"<!--\n" + CommentSafe(m_movieText) + u"-->\n";
    } else if (t == u"CS") {
        text = u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n";
    } else if (t == u"MD") {
        if (m_document)
            text = m_document->GetMetadataXML();
    } else if (t == u"FV") {
        text = html.versionDetectionIfAvailable ? Unsigned(detection.GetVersionInfo().playerRevision)
                                                : Unsigned(m_swfSection.version);
    } else if (t == u"JR") {
        text = html.versionDetectionIfAvailable ? Unsigned(detection.GetVersionInfo().majorRevision) : CString(u"0");
    } else if (t == u"NR") {
        text = html.versionDetectionIfAvailable ? Unsigned(detection.GetVersionInfo().minorRevision) : CString(u"0");
    } else if (t == u"CF") {
        text = GetRelativeURL(m_htmlPath, detection.contentFilename);
    } else if (t == u"AF") {
        text = GetRelativeURL(m_htmlPath,
                              detection.ownAlternateFile ? detection.ownAlternateFilename : detection.alternateFilename);
    } else if (t == u"JS") {
        const CString script = m_selectedTemplate ? m_selectedTemplate->m_detectionScript : CString();
        if (!IsPlainFileName(script))
            return false;
        text = script;
    } else if (t == u"EP") {
        processor = CString(rest);
        processor.Trim();
        return false;
    } else if (t == u"TT" || t == u"DX" || t == u"DJ") {
        return false;
    } else if (t == u"DS") {
        m_descriptionOpen = true;
    } else if (t == u"DF") {
        m_descriptionOpen = false;
    } else if (t == u"TL" || t == u"DC") {
        // nothing
    } else {
        text = u"$" + CString(token);
    }
    return true;
}

bool CPublishHtml::ExpandTemplate(CFile& stream, std::string& page, CString& processor)
{
    m_descriptionOpen = false;
    auto write = [&page](std::u16string_view text) {
        if (!text.empty())
            page += revozodod::utility::UTF16to8(std::u16string(text));
    };
    try {
        UTF8toUTF16LineReader lines(&stream, 1024);
        while (lines.HasMoreLines()) {
            const std::u16string line = lines.GetNextLine();
            const size_t lineStart = page.size();
            size_t position = 0;
            bool dropped = false;
            for (;;) {
                const size_t dollar = line.find(u'$', position);
                if (dollar == std::u16string::npos)
                    break;
                if (dollar > 0 && line[dollar - 1] == u'\\') {
                    write(std::u16string_view(line).substr(position, dollar - 1 - position));
                    write(u"$");
                    position = dollar + 1;
                    continue;
                }
                write(std::u16string_view(line).substr(position, dollar - position));
                if (dollar + 1 == line.size()) {
                    position = line.size();
                    break;
                }
                const size_t tokenLength = dollar + 2 < line.size() ? 2 : 1;
                std::u16string token = line.substr(dollar + 1, tokenLength);
                for (char16_t& c : token)
                    c = TokenUpper(c);
                position = dollar + 1 + tokenLength;
                CString text;
                if (!TokenText(token, line.substr(position), text, processor)) {
                    // A script line without its script goes whole: what
                    // stood before the token would be half an element.
                    if (token == u"JS")
                        page.resize(lineStart);
                    dropped = true;
                    break;
                }
                write(text.Str());
            }
            if (!dropped && position < line.size() && !m_descriptionOpen) {
                write(std::u16string_view(line).substr(position));
                page += '\n';
            }
        }
        if (lines.StreamHasBOM())
            page.insert(0, "\xEF\xBB\xBF");
    } catch (const CException&) {
        return false;
    }
    return true;
}

void CPublishHtml::WriteHtml(const CString& page, bool detection)
{
    CHtmlTemplateList& list = CHtmlTemplateList::Instance();
    CString& templatePath = m_htmlSection.templateFileName;
    if (!list.FindFilename(templatePath))
        templatePath = list.GetMatchingTemplateFilename(templatePath);
    m_selectedTemplate = list.FindFilename(templatePath);
    const CString detectionFolder = CHtmlTemplateList::GetHtmlDetectionFolder();
    CString pageFolder = page;
    GetPathFromFileName(pageFolder);

    if (detection && m_selectedTemplate && !m_selectedTemplate->m_detectionTemplate.IsEmpty()) {
        const CString& variant = m_selectedTemplate->m_detectionTemplate;
        const CString& script = m_selectedTemplate->m_detectionScript;
        if (!IsPlainFileName(variant)) {
            Show(Message("$$$/IDS_HTML_TEMPLATE_NOT_PLAIN_NAME=The HTML template @0 names the detection file @1, "
                         "which is not a plain file name of its detection folder. It is ignored.",
                         templatePath, variant));
        } else if (TemplateExists(detectionFolder + variant)) {
            templatePath = detectionFolder + variant;
            if (!script.IsEmpty() && !IsPlainFileName(script)) {
                Show(Message("$$$/IDS_HTML_TEMPLATE_NOT_PLAIN_NAME=The HTML template @0 names the detection file @1, "
                             "which is not a plain file name of its detection folder. It is ignored.",
                             m_selectedTemplate->m_filePath, script));
            } else if (!script.IsEmpty()) {
                const CString source = detectionFolder + script;
                if (!TemplateExists(source))
                    Show(Message("$$$/IDS_FAILED_TO_OPEN_JS_INPUT_FILE=Kesto could not find the JavaScript file used "
                                 "for Kesto Player version detection. Please ensure that @0 exists and is not locked "
                                 "or read protected.",
                                 source));
                else if (!SketchUtilities::CopyFile(source, pageFolder + script))
                    Show(Message("$$$/IDS_FAILED_TO_COPY_JS_INPUT_FILE=Kesto could not copy the JavaScrip file used "
                                 "for Kesto Player version detection. Please ensure that both the input javascript "
                                 "file (@0) and the target directory are not locked or read/write protected.",
                                 source));
            }
        }
    }

    m_pageWritten = false;
    CString processor;
    CFile stream;
    if (!TemplateExists(templatePath) || !stream.Open(templatePath.GetString(), CFile::modeRead)) {
        Show(Message("$$$/IDS_PUBLISHHTML_TEMPLATE_ERROR=Error opening HTML template file.  HTML export failed."));
    } else {
        std::string bytes;
        const bool read = ExpandTemplate(stream, bytes, processor);
        stream.Abort();
        m_pageWritten = read && ReplaceFileContents(page.ToUtf8(), bytes);
        if (!m_pageWritten) {
            if (!SketchUtilities::IsFolder(pageFolder))
                Show(Message("$$$/IDS_PUBLISHHTML_BAD_PATH_ERROR=Error creating HTML file.^n^nDestination directory "
                             "does not exist.  Change your publish settings."));
            else
                Show(Message("$$$/IDS_PUBLISHHTML_FILE_ERROR=Error creating HTML file.^n^nBe sure the destination "
                             "file is not locked or on a locked drive. Also, check that the file name is not too "
                             "long."));
        }
    }

    if (processor.IsEmpty())
        return;
    CString program = processor;
    if (program.GetAt(0) != u'/')
        CreateFullPath(&program, templatePath, processor);
    if (program.IsEmpty() || !ProcessorAgreed(templatePath, program))
        return;
    RunExternalProcessor(program, page);
}
