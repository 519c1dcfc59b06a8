// The HTML page of one publish: written from a template (HtmlTemplates.h)
// beside the published movie. Construct it with the document and the
// complete movie and page paths (either may be empty: the formats section
// names them), call CheckMediaTagConflict, then Build.
//
// The page is the template with its tokens ("$" and two characters,
// compared in upper case) replaced, line by line; "\$" writes "$". The text
// after a line's last token is written with one "\n"; a line that ends with
// a token gets no line end, an empty line writes nothing. Header and
// description lines leave nothing. The page is UTF-8, with a byte order mark
// exactly when the template has one, and replaces an earlier page only once
// it is complete.
//
//   MO  the movie's address, relative to the page, without ".swf"
//   TI  the movie's name (its address without extension, from the first
//       "/" on)
//   WI HE  the size (with "%" in percent); AL HA the alignment; PL LO ME DE
//       QU SC SA WM  the playback values; PO PE  the player parameters as
//       object and embed markup; BG  the background colour
//   IS GN JN PN IW IH GW GH JW JH PW PH IM IU  the image outputs
//   MT MU BL  the movie's text (in a comment), its button links, its frame
//       labels as anchors; CS the character set meta element; MD  the
//       document's metadata; FV JR NR  the player version to check for;
//   CF AF  the content and alternate pages; JS  the detection script
//   EP  a program to run on the written page (asked for once per template
//       version; never run without a user to ask; stopped after 60 s)
//   other tokens: "$" and the token in capitals.
//
// Main thread only; the program named by a template is waited for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Publish/PubFormatsProperties.h"
#include "Publish/PubHtmlProperties.h"
#include "Publish/PubImageProperties.h"
#include "Publish/PubSwfProperties.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CFile;
class CHtmlTemplate;
class CSketchDoc;

namespace moviecontent {
class Movie;
struct Character;
}  // namespace moviecontent

// What the compiled document class of a script 3 movie declares about the
// movie, each value with whether it is declared.
struct DeclaredMovieMetadata {
    bool hasPixelSize = false;  // width and height 1 to 2880
    int width = 0;
    int height = 0;
    bool hasPercentSize = false;  // both at least 1
    int percentWidth = 0;
    int percentHeight = 0;
    bool hasTitle = false;
    CString title;
    bool hasBackground = false;
    uint32_t background = 0;  // red << 16 | green << 8 | blue
};

class CPublishHtml {
public:
    CPublishHtml(CSketchDoc* document, const CString& swfPath, const CString& htmlPath);
    ~CPublishHtml();
    CPublishHtml(const CPublishHtml&) = delete;
    CPublishHtml& operator=(const CPublishHtml&) = delete;

    // Gathers every value a token can ask for from the sections.
    void GetHtmlProperties();
    // Shows the warning about image tokens without an image output.
    void CheckMediaTagConflict();
    // Gathers the values, reads the movie's content the template asks for
    // (the movie is read once) and writes the page.
    void Build();
    void WriteHtml(const CString& page, bool detection);
    // Which of IS IW IH MU BL MT the template holds.
    void ScanTemplate();
    // The page of a template stream in UTF-8, tokens replaced; the last
    // "EP" program in `processor`. False when the stream failed.
    bool ExpandTemplate(CFile& stream, std::string& page, CString& processor);

    // `target` relative to the page `base`: letter case ignored when
    // comparing, kept in the result; "" for the same path, the target itself
    // without a common start.
    static CString GetRelativeURL(const CString& base, const CString& target);
    // The player parameters: 0 object markup, any other value embed markup.
    CString FormatSwfParameters(int form) const;

    CString ExtractText();
    static CString ExtractTextFromObj(const moviecontent::Movie& movie, const moviecontent::Character* character);
    CString ExtractURLs();
    CString ExtractBookmarks();
    // The map's name after the stand-in image; the map itself is empty.
    void BuildImageMap();

    // Whether a program named by a template may be asked about: only while
    // a user is there to answer (the application window says so).
    static void SetProcessorQuestionsAllowed(bool allowed);
    static bool ProcessorQuestionsAllowed();

    CString m_htmlPath;
    CString m_swfPath;
    CString m_movieURL;
    CString m_movieName;
    CString m_movieBaseURL;
    CString m_imagePath;
    CString m_imageURL;
    CString m_imageWidth;
    CString m_imageHeight;
    CString m_gifURL;
    CString m_jpegURL;
    CString m_pngURL;
    CString m_bgColor;
    CString m_imageMap;
    CString m_imageMapName;
    CString m_urlLinks;
    CString m_bookmarks;
    CString m_movieText;
    bool m_usesImageSource = false;
    bool m_usesImageWidth = false;
    bool m_usesImageHeight = false;
    bool m_usesUrlList = false;
    bool m_usesBookmarks = false;
    bool m_usesMovieText = false;
    CSketchDoc* m_document = nullptr;

    CPubHtmlProperties m_htmlSection;
    CPubSwfProperties m_swfSection;
    CPubGifProperties m_gifSection;
    CPubJpegProperties m_jpegSection;
    CPubPNGProperties m_pngSection;
    CPubFormatsProperties m_formatsSection;

    // The last WriteHtml wrote its page.
    bool m_pageWritten = false;

    // What the compiled document class declares, when known.
    std::optional<DeclaredMovieMetadata> declaredMetadata;

    // The names the images were written under (complete), when they are not
    // the profile's own: the page shows them by these.
    std::optional<CPubFormatsProperties> writtenNames;

private:
    // The movie at m_swfPath, read on first use; null when it is none.
    moviecontent::Movie* LoadedMovie();
    // The text of a token; false when it drops the rest of its line.
    bool TokenText(const std::u16string& token, const std::u16string& rest, CString& text, CString& processor);
    void ApplyDeclaredMetadata(const DeclaredMovieMetadata& metadata);

    std::unique_ptr<moviecontent::Movie> m_movie;
    bool m_movieRead = false;
    const CHtmlTemplate* m_selectedTemplate = nullptr;
    bool m_descriptionOpen = false;
};

// "#" and the colour's red, green and blue as two lower-case hex digits each.
CString SRGBToHexString(SRGB colour);

// Runs the program with the page as its only argument, without a shell,
// and waits for it (at most 60 seconds, then it is stopped). False, with a
// message, when it could not start, failed or was stopped.
bool RunExternalProcessor(const CString& processor, const CString& page);
