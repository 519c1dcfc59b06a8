// The HTML templates a published page is written from: the files ending in
// ".html" or ".htm" directly in the "HTML" folder of the user configuration.
//
// A template is UTF-8 text (a byte order mark allowed; lines end with CR,
// LF or CR LF) that begins with a header of tokens, each "$" and two
// characters compared in upper case ("\$" is no token); a token's argument
// is the rest of its line, blanks included:
//   $TT title          the template's title (required)
//   $DS first line     opens the description
//   ...                description lines
//   last line$DF       closes the description and ends the header (required)
//   $DX name           the file in the detection folder that is this
//                      template's player-checking variant
//   $DJ name           the script file that variant needs
//   $EP program        a program to run on the written page
// Lines before the header tokens that hold no "$" are passed over; any
// other token outside the description makes the file invalid. What follows
// the line of the first "$DF" is the page body.
//
// Main thread only; no lock.
#pragma once

#include <memory>
#include <vector>

#include "mivrel/String.h"

class CFile;

namespace revozodod::filesupport {
class File;
}

// One valid template file.
class CHtmlTemplate {
public:
    CString m_title;
    CString m_description;
    CString m_filePath;
    bool m_hasDetection = false;
    CString m_detectionTemplate;
    CString m_detectionScript;
};

// Reads a template's header from the stream (in blocks of 1024 bytes) into
// `record`; true when the header is complete and gives a title. Reading
// stops at the line that completes the header, at an error or at the end.
// A failure of the stream answers false.
bool ReadHtmlTemplateHeader(CFile& stream, CHtmlTemplate& record);

class CHtmlTemplateList {
public:
    // Empty; with `load` the HTML folder is read (LoadFromDisk).
    explicit CHtmlTemplateList(bool load);
    ~CHtmlTemplateList();
    CHtmlTemplateList(const CHtmlTemplateList&) = delete;
    CHtmlTemplateList& operator=(const CHtmlTemplateList&) = delete;

    // The program's list, read from disk when first asked for.
    static CHtmlTemplateList& Instance();
    // The program's list when it has been made, else null.
    static CHtmlTemplateList* InstanceIfMade();
    // The program's list read from disk again (once only when it is made
    // now); true when it holds a template.
    static bool ReloadInstance();

    // Adds the templates of the HTML folder (the list is not emptied
    // first); true when the list then holds one. A missing folder adds
    // nothing.
    bool LoadFromDisk();
    // Empties the list, then LoadFromDisk.
    bool ReloadFromDisk();
    // Files of other extensions are passed over silently. An invalid file
    // is reported by name and not listed. "Default.html" goes in front,
    // every other template at the end.
    void AddHtmlTemplateFile(const revozodod::filesupport::File& file);

    // "Default.html" in the folder of the first template when listed, else
    // the first template's path; "" for an empty list.
    CString GetDefaultTemplateFilename() const;
    // The listed template of the same file name in the default template's
    // folder, else the default template's path; "" for an empty list.
    CString GetMatchingTemplateFilename(const CString& path) const;
    // The first template of exactly this path or title, else null. Valid
    // until the next reload.
    const CHtmlTemplate* FindFilename(const CString& path) const;
    const CHtmlTemplate* FindName(const CString& title) const;
    const CHtmlTemplate* GetDefaultTemplate() const;

    // The HTML folder of the user configuration, ending in "/".
    static CString GetHtmlFolder();
    // The folder of detection variants and their scripts in the user
    // configuration, ending in "/".
    static CString GetHtmlDetectionFolder();

    std::vector<std::unique_ptr<CHtmlTemplate>> m_templateList;
};
