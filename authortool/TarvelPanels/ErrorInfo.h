// The compiler messages behind the Compiler Errors panel: one entry per
// message (ErrorInfo), the messages of one script (ErrorInfoList: a frame
// or object script inside a document, or a script file), and the lists of
// the panel by object and by file path (ErrorsPanelModel).
//
// While a list's markers are loaded into a code editor, each entry's true
// line is the line its marker stands on (the editor moves markers with
// their lines); unloading reads the lines back for scripts inside a
// document.
//
// Entries belong to the panel's errors list (ErrorsPanelTree), which frees
// them; lists hold them by plain pointer and write into them when reset, so
// the model is always cleared before the errors list.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDocumentPage;
class CPicObj;
class CompilerErrorData;
struct CompilerErrorInfo;

namespace kestoauth {

class ErrorInfoList;
class TextEditorContainer;

class ErrorInfo {
public:
    ErrorInfo() = default;
    void Reset();
    // Location and description from the record, line and warning flag from
    // its position when it has one.
    void CopyProperties(const CompilerErrorData* data);

    int line = -1;   // from 0; -1: none
    int column = -1; // from 0; -1: none
    int marker = -1; // the editor's marker handle; -1: none
    ErrorInfoList* list = nullptr;
    bool isWarning = false;
    std::u16string location;
    std::u16string description;
};

class ErrorInfoList {
public:
    ErrorInfoList(CDocumentPage* page, CPicObj* object, std::u16string filePath);
    ~ErrorInfoList();
    ErrorInfoList(const ErrorInfoList&) = delete;
    ErrorInfoList& operator=(const ErrorInfoList&) = delete;

    void Reset();
    // The entries' error markers into the editor: a line the editor refuses
    // shares the marker of an earlier entry on the same line.
    void LoadErrorListToTextContainer(TextEditorContainer* editor);
    // Takes every error marker out of the editor, first reading the lines
    // back when `updateLines`.
    void UnloadErrorListFromTextContainer(TextEditorContainer* editor, bool updateLines);
    // The entries' lines read back from their markers (after a file's save).
    void UpdateLinesFromMarkers(TextEditorContainer* editor);
    // The line the entry stands on now.
    int CurrentLine(const ErrorInfo& entry, const TextEditorContainer* editor) const;
    // A script inside a document (an object, or no file).
    bool IsDocumentScript() const { return object != nullptr || filePath.empty(); }

    CPicObj* object = nullptr;
    CDocumentPage* page = nullptr;
    // The page's document when the list was made (compared, never read).
    const void* document = nullptr;
    std::u16string filePath;
    // The path of the page's document when the list was made ("" for a
    // document never saved); set only for scripts inside a document.
    std::u16string documentPath;
    std::vector<ErrorInfo*> entries;
    bool markersLoaded = false;
};

class ErrorsPanelModel {
public:
    void ClearAll();
    // The list of the script the position names, made on first use; null
    // for a position that names neither an object nor a file.
    ErrorInfoList* CreateErrorList(const CompilerErrorInfo* info);
    // The list of the frame script an Actions panel's editor shows.
    ErrorInfoList* GetErrorList(TextEditorContainer* editor) const;
    ErrorInfoList* FindByObject(CPicObj* object) const;
    ErrorInfoList* FindByPath(const std::u16string& path) const;
    // Lists of the document's pages forget their page and object (the page
    // is going).
    void ForgetPagesOf(const void* document);
    size_t CountLists() const { return listsByPath.size() + listsByObject.size(); }

    std::map<std::u16string, std::unique_ptr<ErrorInfoList>> listsByPath;
    std::map<CPicObj*, std::unique_ptr<ErrorInfoList>> listsByObject;
};

} // namespace kestoauth
