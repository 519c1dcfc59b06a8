/*
 * Sends clipboard calls to the installed backend, or to one inside the process when none is
 * installed, and keeps the answers of HasData and HasText between changes. A counter ties this
 * together: puts, backend switches and noted changes raise it, and Kept drops its answers once the
 * counter has moved on. The counter, the answers and the backend pointer are globals without a
 * lock, so the calls belong on one thread.
 */
#include "nubraui/clipboard/Clipboard.h"

#include <map>
#include <utility>

namespace nubraui::clipboard {

namespace {

// One content at a time, as on the desktop.
class ProcessBackend : public Backend {
public:
    void SetData(const std::string& format, const std::vector<uint8_t>& bytes) override
    {
        m_data.clear();
        // m_text may still hold the old string; m_hasText alone decides whether it counts.
        m_hasText = false;
        m_data[format] = bytes;
        NoteChange();
    }
    bool GetData(const std::string& format, std::vector<uint8_t>& bytes) const override
    {
        const auto found = m_data.find(format);
        // The limit applies on reading: larger data is stored but answers as missing, here and in
        // HasData alike, and the caller's bytes stay as they were.
        if (found == m_data.end() || found->second.size() > kMaxDataSize)
            return false;
        bytes = found->second;
        return true;
    }
    void SetText(const std::u16string& text) override
    {
        m_data.clear();
        m_text = text;
        m_hasText = true;
        NoteChange();
    }
    bool GetText(std::u16string& text) const override
    {
        if (!m_hasText)
            return false;
        text = m_text;
        return true;
    }
    void SetContent(const Content& content) override
    {
        m_data = content.data;
        m_hasText = content.hasText;
        m_text = content.hasText ? content.text : std::u16string();
        NoteChange();
    }
    bool HasData(const std::string& format) const override
    {
        const auto found = m_data.find(format);
        return found != m_data.end() && found->second.size() <= kMaxDataSize;
    }
    bool HasText() const override { return m_hasText; }
    // Its content changes only through the setters above.
    bool ReportsChanges() const override { return true; }

private:
    std::map<std::string, std::vector<uint8_t>> m_data;
    std::u16string m_text;
    bool m_hasText = false;
};

ProcessBackend& Process()
{
    static ProcessBackend backend;
    return backend;
}

// Not owned. Whoever installs a backend must install another one, or null, before destroying it.
Backend* g_backend = nullptr;

// Counts the changes of the clipboard's content (and of the backend).
uint64_t g_changes = 0;

// The answers of HasData and HasText asked since the last change.
struct KeptAnswers {
    // The value of g_changes the answers belong to.
    uint64_t change = 0;
    std::vector<std::pair<std::string, bool>> formats;
    bool textKnown = false;
    bool hasText = false;
};

// Hands out the answers after dropping outdated ones: with change at 4 and g_changes at 5, the
// formats are cleared and the text is asked for again. hasText needs no reset, as it is read only
// while textKnown is set.
KeptAnswers& Kept()
{
    static KeptAnswers kept;
    if (kept.change != g_changes) {
        kept.change = g_changes;
        kept.formats.clear();
        kept.textKnown = false;
    }
    return kept;
}

} // namespace

void SetBackend(Backend* backend)
{
    g_backend = backend;
    NoteChange();
}

void NoteChange()
{
    ++g_changes;
}

Backend& CurrentBackend()
{
    return g_backend ? *g_backend : Process();
}

void PutData(const std::string& format, const std::vector<uint8_t>& bytes)
{
    CurrentBackend().SetData(format, bytes);
    // The backend may have noted the change already. Counting it twice does no harm, since Kept
    // looks only for a difference.
    NoteChange();
}

bool GetData(const std::string& format, std::vector<uint8_t>& bytes)
{
    return CurrentBackend().GetData(format, bytes);
}

void PutText(const std::u16string& text)
{
    CurrentBackend().SetText(text);
    NoteChange();
}

bool GetText(std::u16string& text)
{
    return CurrentBackend().GetText(text);
}

void PutContent(const Content& content)
{
    CurrentBackend().SetContent(content);
    NoteChange();
}

// An answer is kept only when no change came while the backend answered
// (a desktop clipboard may hear of one while it asks).
bool HasData(const std::string& format)
{
    Backend& backend = CurrentBackend();
    // Asked before Kept, because a backend may note a change while answering, as the Qt one does
    // when it starts to watch a clipboard.
    if (!backend.ReportsChanges())
        return backend.HasData(format);
    KeptAnswers& kept = Kept();
    for (const auto& [known, has] : kept.formats)
        if (known == format)
            return has;
    const uint64_t before = g_changes;
    const bool has = backend.HasData(format);
    if (g_changes == before)
        kept.formats.emplace_back(format, has);
    return has;
}

bool HasText()
{
    Backend& backend = CurrentBackend();
    if (!backend.ReportsChanges())
        return backend.HasText();
    KeptAnswers& kept = Kept();
    if (kept.textKnown)
        return kept.hasText;
    const uint64_t before = g_changes;
    const bool has = backend.HasText();
    if (g_changes == before) {
        kept.textKnown = true;
        kept.hasText = has;
    }
    return has;
}

std::string MimeTypeOf(const std::string& format)
{
    if (format == "kUTTypePNG")
        return "image/png";
    if (format == "kUTTypePDF")
        return "application/pdf";
    // Other names are lowered, and what is not a letter, digit, '-' or '.' becomes '-': "My
    // Data_1" ends the type as "my-data-1". Names that differ only in case or in such characters
    // share one type.
    std::string mime = "application/x-kesto-";
    for (char c : format) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (c >= 'A' && c <= 'Z')
            mime += static_cast<char>(c - 'A' + 'a');
        else
            mime += plain ? c : '-';
    }
    return mime;
}

} // namespace nubraui::clipboard
