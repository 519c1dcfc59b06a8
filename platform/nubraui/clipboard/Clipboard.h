// The system clipboard, free of Qt: data under private formats and plain
// text. The toolkit front installs the desktop's clipboard while it lives;
// without it (headless runs) a clipboard inside the process serves.
//
// Clipboard data may come from another process: what is read is bounded
// (kMaxDataSize) and handed over as bytes only.
//
// The idle command update asks HasData and HasText on every pass; asking the
// desktop's clipboard for its formats each time is costly. Of a backend that
// reports every change of its content (ReportsChanges), the layer keeps the
// answers and asks again only after a change: one made through this layer
// or one the backend notes (NoteChange), such as another program copying.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nubraui::clipboard {

// The largest data read from the clipboard; larger data counts as none.
constexpr uint64_t kMaxDataSize = 104857600;

// One clipboard content in several flavours at once: data under private
// formats and, optionally, plain text.
struct Content {
    std::map<std::string, std::vector<uint8_t>> data;
    bool hasText = false;
    std::u16string text;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Replaces the clipboard's content by the bytes under the format.
    virtual void SetData(const std::string& format, const std::vector<uint8_t>& bytes) = 0;
    // The bytes under the format; false when the clipboard holds none (or
    // more than kMaxDataSize).
    virtual bool GetData(const std::string& format, std::vector<uint8_t>& bytes) const = 0;
    // Replaces the clipboard's content by plain text.
    virtual void SetText(const std::u16string& text) = 0;
    virtual bool GetText(std::u16string& text) const = 0;
    // Replaces the clipboard's content by every flavour of `content`.
    virtual void SetContent(const Content& content) = 0;
    // Whether the clipboard offers the format (within kMaxDataSize), or
    // plain text.
    virtual bool HasData(const std::string& format) const = 0;
    virtual bool HasText() const = 0;
    // Whether every change of the content, its own Set* calls and changes
    // from outside alike, reaches NoteChange(): only then are the answers of
    // HasData and HasText kept between changes.
    virtual bool ReportsChanges() const { return false; }
};

// Installs the backend (null: the clipboard inside the process again).
void SetBackend(Backend* backend);
Backend& CurrentBackend();

void PutData(const std::string& format, const std::vector<uint8_t>& bytes);
bool GetData(const std::string& format, std::vector<uint8_t>& bytes);
void PutText(const std::u16string& text);
bool GetText(std::u16string& text);
void PutContent(const Content& content);
bool HasData(const std::string& format);
bool HasText();

// The clipboard's content has changed: the kept answers of HasData and
// HasText are dropped, and the next ones ask the backend again.
void NoteChange();

// The MIME type a format travels under on the desktop's clipboard: the
// stage's PNG and PDF flavours ("kUTTypePNG", "kUTTypePDF") under the
// desktop's own image and document types, every other one under a private
// type.
std::string MimeTypeOf(const std::string& format);

} // namespace nubraui::clipboard
