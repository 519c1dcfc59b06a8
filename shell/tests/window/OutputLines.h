// The Output panel's lines as the master trace handler receives them, for
// the whole-window tests: installed while it lives.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Utility/TraceHost.h"

namespace kestotest {

class OutputLines : public kestoprocore::trace::TraceHandler {
public:
    OutputLines() : m_previous(kestoprocore::trace::InstallMasterTraceHandler(this)) {}
    ~OutputLines() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    OutputLines(const OutputLines&) = delete;
    OutputLines& operator=(const OutputLines&) = delete;
    void HandleAppendString(const std::u16string& text) override
    {
        for (char16_t c : text) {
            if (c == u'\n') {
                lines.push_back(current);
                current.clear();
            } else {
                current += static_cast<char>(c < 0x80 ? c : '?');
            }
        }
    }
    // The lines holding `part`.
    std::vector<std::string> Containing(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }
    // How many lines are exactly `line`.
    std::size_t Count(const std::string& line) const
    {
        std::size_t n = 0;
        for (const std::string& l : lines)
            n += l == line ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;

private:
    std::string current;
    kestoprocore::trace::TraceHandler* m_previous;
};

} // namespace kestotest
