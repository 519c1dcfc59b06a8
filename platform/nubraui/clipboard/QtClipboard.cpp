/*
 * Reads and writes the desktop's clipboard through QClipboard and QMimeData, under the types
 * MimeTypeOf gives. Each method looks the clipboard up anew, so without an application object
 * writes do nothing and reads answer false. ReportsChanges also sets up the watch that passes Qt's
 * change signal on to NoteChange, which lets the layer above keep its answers.
 */
#include "nubraui/clipboard/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace nubraui::clipboard {

namespace {

QClipboard* SystemClipboard()
{
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

QtBackend::~QtBackend()
{
    // The connected lambda does not depend on this object, so it would go on noting changes after
    // the backend is gone.
    QObject::disconnect(m_watch);
}

bool QtBackend::ReportsChanges() const
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard)
        return false;
    // The QPointer turns null when its clipboard is destroyed, so the clipboard of a later
    // application is seen as new even at the same address.
    if (clipboard != m_watched) {
        QObject::disconnect(m_watch);
        m_watch = QObject::connect(clipboard, &QClipboard::dataChanged, [] { NoteChange(); });
        m_watched = clipboard;
        // What the layer kept may be from before this clipboard was watched.
        NoteChange();
    }
    return true;
}

void QtBackend::SetData(const std::string& format, const std::vector<uint8_t>& bytes)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard)
        return;
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(MimeTypeOf(format)),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    clipboard->setMimeData(data);
}

bool QtBackend::GetData(const std::string& format, std::vector<uint8_t>& bytes) const
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    const QString mime = QString::fromStdString(MimeTypeOf(format));
    if (!data || !data->hasFormat(mime))
        return false;
    const QByteArray content = data->data(mime);
    // Checked before the copy, so the caller's bytes stay untouched when the data is too large.
    if (static_cast<uint64_t>(content.size()) > kMaxDataSize)
        return false;
    bytes.assign(content.begin(), content.end());
    return true;
}

void QtBackend::SetText(const std::u16string& text)
{
    if (QClipboard* clipboard = SystemClipboard())
        clipboard->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

bool QtBackend::GetText(std::u16string& text) const
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return false;
    const QString content = data->text();
    // The size counts 16-bit units and is doubled to compare bytes: at most 52428800 units pass.
    if (static_cast<uint64_t>(content.size()) * 2 > kMaxDataSize)
        return false;
    text.assign(reinterpret_cast<const char16_t*>(content.utf16()), static_cast<size_t>(content.size()));
    return true;
}

void QtBackend::SetContent(const Content& content)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard)
        return;
    // All flavours go into one object, because each setMimeData call replaces the whole content
    // and a second one would drop the first flavour.
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : content.data)
        data->setData(QString::fromStdString(MimeTypeOf(format)),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    if (content.hasText)
        data->setText(QString::fromUtf16(content.text.data(), static_cast<qsizetype>(content.text.size())));
    clipboard->setMimeData(data);
}

bool QtBackend::HasData(const std::string& format) const
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(QString::fromStdString(MimeTypeOf(format)));
}

bool QtBackend::HasText() const
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasText();
}

} // namespace nubraui::clipboard
