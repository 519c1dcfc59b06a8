// The trace host: where the model and the exporters write lines for the
// Output panel. It forwards to the installed master trace handler; the
// default handler writes the text to standard output (as UTF-8) and ignores
// clearing, bringing the panel to the front and saving.
#pragma once

#include <string>

namespace kestoprocore::trace {

class TraceHandler {
public:
    virtual ~TraceHandler() = default;
    virtual void HandleAppendString(const std::u16string& text);
    virtual void HandleClear() {}
    virtual void HandleBringOutputWinToTopOnNextFlush(bool) {}
    // The file exists (created empty when it did not); write the text there.
    // False when the text could not be written.
    virtual bool HandleSaveTextFile(const std::u16string& path, bool append, bool useSystemEncoding) { return true; }
};

// Installs the master trace handler (not owned; null restores the default).
// Returns the previous one (null for the default).
TraceHandler* InstallMasterTraceHandler(TraceHandler* handler);
TraceHandler& GetMasterTraceHandler();

class TraceHost {
public:
    static TraceHost& Get();

    // `text` and a line feed; with append false the output is cleared first.
    void AppendLine(const std::u16string& text, bool append = true);
    void AppendString(const std::u16string& text);
    // Appends each line of a UTF-8 file; false when it cannot be read.
    bool AppendFile(const std::u16string& path, bool append = true);
    void Clear();
    void BringOutputWinToTopOnNextFlush(bool bringToTop);
    // Creates the file's folders and the file, then lets the handler write
    // the output there. False when the file cannot be created or written.
    bool SaveTextFile(const std::u16string& path, bool append, bool useSystemEncoding);
};

}  // namespace kestoprocore::trace

namespace SketchUtilities {
// Appends the text (or the localised text of a key) as one trace line.
void AppendMessageToTrace(const char16_t* text);
void AppendMessageToTrace(const char* key);
}  // namespace SketchUtilities
