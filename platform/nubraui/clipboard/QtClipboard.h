// The desktop's clipboard through Qt, as the clipboard backend.
#pragma once

#include "nubraui/clipboard/Clipboard.h"

namespace nubraui::clipboard {

class QtBackend : public Backend {
public:
    void SetData(const std::string& format, const std::vector<uint8_t>& bytes) override;
    bool GetData(const std::string& format, std::vector<uint8_t>& bytes) const override;
    void SetText(const std::u16string& text) override;
    bool GetText(std::u16string& text) const override;
    void SetContent(const Content& content) override;
    bool HasData(const std::string& format) const override;
    bool HasText() const override;
};

} // namespace nubraui::clipboard
