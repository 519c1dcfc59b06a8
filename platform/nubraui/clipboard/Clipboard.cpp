#include "nubraui/clipboard/Clipboard.h"

#include <map>

namespace nubraui::clipboard {

namespace {

// One content at a time, as on the desktop.
class ProcessBackend : public Backend {
public:
    void SetData(const std::string& format, const std::vector<uint8_t>& bytes) override
    {
        m_data.clear();
        m_hasText = false;
        m_data[format] = bytes;
    }
    bool GetData(const std::string& format, std::vector<uint8_t>& bytes) const override
    {
        const auto found = m_data.find(format);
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
    }
    bool HasData(const std::string& format) const override
    {
        const auto found = m_data.find(format);
        return found != m_data.end() && found->second.size() <= kMaxDataSize;
    }
    bool HasText() const override { return m_hasText; }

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

Backend* g_backend = nullptr;

} // namespace

void SetBackend(Backend* backend)
{
    g_backend = backend;
}

Backend& CurrentBackend()
{
    return g_backend ? *g_backend : Process();
}

void PutData(const std::string& format, const std::vector<uint8_t>& bytes)
{
    CurrentBackend().SetData(format, bytes);
}

bool GetData(const std::string& format, std::vector<uint8_t>& bytes)
{
    return CurrentBackend().GetData(format, bytes);
}

void PutText(const std::u16string& text)
{
    CurrentBackend().SetText(text);
}

bool GetText(std::u16string& text)
{
    return CurrentBackend().GetText(text);
}

void PutContent(const Content& content)
{
    CurrentBackend().SetContent(content);
}

bool HasData(const std::string& format)
{
    return CurrentBackend().HasData(format);
}

bool HasText()
{
    return CurrentBackend().HasText();
}

std::string MimeTypeOf(const std::string& format)
{
    if (format == "kUTTypePNG")
        return "image/png";
    if (format == "kUTTypePDF")
        return "application/pdf";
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
