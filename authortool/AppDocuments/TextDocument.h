// Documents of script and plain text files: ActionScript, scripts of the
// automation interface, XML and other text. The text is held as UTF-8
// without a byte order mark; the editor view puts its text into the buffer
// when the refresh message asks before a save. Files are written as UTF-8,
// with a byte order mark when they were read with one, beside the old file
// and renamed over it.
#pragma once

#include "orrin/Messaging.h"
#include "AppDocuments/Documents.h"

#include <cstdint>
#include <limits>
#include <string>

namespace nubraui::dialogs {
struct FileFilter;
}

namespace kestopro {

// Sent before a text document is written: the view copies its text into
// the document's buffer.
struct RefreshBufferMessage {
    class TextDocument* document = nullptr;
};

class TextDocument : public BaseDocument {
public:
    static constexpr std::int64_t kNoFileTime = std::numeric_limits<std::int64_t>::min();

    // A document of the file, or (none) an untitled one.
    explicit TextDocument(std::optional<revozodod::filesupport::File> file = std::nullopt);

    // Reads the file into the buffer: a UTF-8 mark is dropped, a UTF-16
    // mark (FF FE) makes the rest read as UTF-16; with "Application" /
    // "Import Encoding" set, unmarked text is taken in the system encoding.
    // The text ends at the first zero byte: a file with more after it is
    // not shown whole (an alert says so) and is never written over.
    // The document takes the file and is clean afterwards, also when the
    // read failed (after the error alert).
    virtual void Read(const revozodod::filesupport::File& file);
    // DoWrite with error messages.
    bool Write(const revozodod::filesupport::File& file) override;
    // Writes the buffer, after EF BB BF when the file read had a mark
    // (beside the file, then renamed over it, so a failed write keeps the
    // old file; a new file gets the user's usual permissions). A read-only
    // file and the file that was not shown whole fail.
    virtual bool DoWrite(const revozodod::filesupport::File& file, bool showErrors);

    std::u16string GetTitle() const override;
    bool SaveAs() override;
    std::optional<revozodod::filesupport::File> GetSaveFileNameFromDialog() override;

    // When the application comes to the front: the file changed outside
    // since it was read or written; "Application" / "Editor Reload Files"
    // 1 never reloads, 2 asks, anything else reloads. True when reloaded.
    virtual bool CheckModifiedOnAppActivate();
    virtual bool DoCheckModifiedOutside() const;
    virtual void DoRevertToSaved();
    virtual void UpdateFileTime();
    std::int64_t GetFileTime() const { return m_fileTime; }

    virtual void SetBuffer(const std::string& bytes) { m_buffer = bytes; }
    // False when the file read holds more than the buffer: the view shows
    // it read-only.
    bool IsShownWhole() const { return m_notShownWhole.empty(); }
    // Whether writes put a byte order mark in front (as the file read had).
    bool WritesMark() const { return m_marked; }
    const std::string& GetBuffer() const { return m_buffer; }
    // The title while the document has no file.
    virtual void SetUntitledFileName(const std::u16string& name);

    // The one file type of the kind's Save As dialog.
    virtual nubraui::dialogs::FileFilter GetFileFilterInfo() const = 0;

    orrin::messaging::Broadcaster<const RefreshBufferMessage&>& GetRefreshBufferBroadcaster() { return m_refresh; }
    // The save failure text for the file.
    static void GenericFileSaveErrorString(const revozodod::filesupport::File& file, std::u16string& message);

protected:
    // The folder the first Save As offers when nothing better is known.
    virtual std::u16string DefaultScriptFolder() const { return {}; }
    // A text read from a template becomes a new file's: no mark, nothing
    // kept of the template file.
    void ForgetFileForm()
    {
        m_marked = false;
        m_notShownWhole.clear();
    }

private:
    orrin::messaging::Broadcaster<const RefreshBufferMessage&> m_refresh;
    std::u16string m_untitledFileName;
    bool m_inTextSaveAs = false;
    std::string m_buffer;
    std::int64_t m_fileTime = kNoFileTime;
    bool m_marked = false;
    // The path of the file read that was not shown whole; empty when it was.
    std::u16string m_notShownWhole;
};

class ASDocument : public TextDocument {
public:
    using TextDocument::TextDocument;
    bool IsASDocument() const override { return true; }
    nubraui::dialogs::FileFilter GetFileFilterInfo() const override;
};

class JSKSDocument : public TextDocument {
public:
    using TextDocument::TextDocument;
    bool IsJSKSDocument() const override { return true; }
    nubraui::dialogs::FileFilter GetFileFilterInfo() const override;

protected:
    // The "Commands" folder of the user configuration folder.
    std::u16string DefaultScriptFolder() const override;
};

class GenericTextDocument : public TextDocument {
public:
    using TextDocument::TextDocument;
    bool IsGenericTextDocument() const override { return true; }
    nubraui::dialogs::FileFilter GetFileFilterInfo() const override;
};

// A new ActionScript 3.0 class or interface: the full class name is split
// into package and class name; an untitled one is titled by its class name.
class ASClassDocumentBase : public ASDocument {
public:
    ASClassDocumentBase(std::u16string fullClassName, std::u16string baseClassPath);
    std::u16string GetTitle() const override;
    virtual bool IsActionScriptClass() const { return false; }
    virtual bool IsActionScriptInterface() const { return false; }
    // The template file's name; empty: no template.
    virtual std::u16string GetTemplateName() const { return {}; }
    const std::u16string& GetPackageName() const { return m_packageName; }
    const std::u16string& GetClassName() const { return m_className; }

protected:
    // Reads the template of the configuration folder's "ActionScript 3.0/
    // Templates" and fills in the names; the document stays untitled.
    void InitializeFromTemplate();

private:
    std::u16string m_fullClassName;
    std::u16string m_baseClassPath;
    std::u16string m_packageName;
    std::u16string m_className;
};

class ASClassDocument : public ASClassDocumentBase {
public:
    ASClassDocument(std::u16string fullClassName, std::u16string baseClassPath);
    bool IsActionScriptClass() const override { return true; }
    std::u16string GetTemplateName() const override;

private:
    bool m_hasBase;
};

class ASInterfaceDocument : public ASClassDocumentBase {
public:
    ASInterfaceDocument(std::u16string fullClassName, std::u16string baseClassPath);
    bool IsActionScriptInterface() const override { return true; }
    std::u16string GetTemplateName() const override { return u"standardInterface_as3.as"; }
};

} // namespace kestopro
