// The desktop's clipboard through Qt, as the clipboard backend. It hears of
// every change of the clipboard's content (QClipboard::dataChanged, another
// program's copies included) and notes it to the clipboard layer, which
// keeps its answers of HasData and HasText until then.
#pragma once

#include "nubraui/clipboard/Clipboard.h"

#include <QMetaObject>
#include <QPointer>

class QClipboard;

namespace nubraui::clipboard {

class QtBackend : public Backend {
public:
    QtBackend() = default;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;
    ~QtBackend() override;

    void SetData(const std::string& format, const std::vector<uint8_t>& bytes) override;
    bool GetData(const std::string& format, std::vector<uint8_t>& bytes) const override;
    void SetText(const std::u16string& text) override;
    bool GetText(std::u16string& text) const override;
    void SetContent(const Content& content) override;
    bool HasData(const std::string& format) const override;
    bool HasText() const override;
    // While an application (and so its clipboard) exists: the first call
    // with a clipboard it does not watch yet starts watching that one.
    bool ReportsChanges() const override;

private:
    // The clipboard whose changes reach NoteChange().
    mutable QPointer<QClipboard> m_watched;
    mutable QMetaObject::Connection m_watch;
};

} // namespace nubraui::clipboard
