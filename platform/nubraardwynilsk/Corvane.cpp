#include "nubraardwynilsk/Corvane.h"

#include "revozodod/UTF.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

namespace corvane {

bool any_regular_t::to_bool() const
{
    return is_bool() && std::get<bool>(m_value);
}

double any_regular_t::to_number() const
{
    return is_number() ? std::get<double>(m_value) : 0.0;
}

std::string any_regular_t::to_string() const
{
    return is_string() ? std::get<std::string>(m_value) : std::string();
}

bool any_regular_t::truthy() const
{
    if (is_bool())
        return std::get<bool>(m_value);
    if (is_number())
        return std::get<double>(m_value) != 0;
    if (is_string())
        return !std::get<std::string>(m_value).empty();
    return false;
}

parse_error::parse_error(const std::string& source, int line, const std::string& what)
    : std::runtime_error(source + ":" + std::to_string(line) + ": " + what), m_source(source), m_line(line)
{
}

void sheet_t::set(const name_t& cell, const any_regular_t& value)
{
    m_pending.emplace_back(cell, value);
}

void sheet_t::update()
{
    ++m_updates;
    std::vector<std::pair<name_t, any_regular_t>> pending;
    pending.swap(m_pending);
    std::vector<size_t> changed;
    for (auto& [cell, value] : pending) {
        auto it = m_index.find(cell);
        if (it == m_index.end()) {
            m_index.emplace(cell, m_cells.size());
            changed.push_back(m_cells.size());
            m_cells.emplace_back(cell, std::move(value));
        } else if (!(m_cells[it->second].second == value)) {
            m_cells[it->second].second = std::move(value);
            changed.push_back(it->second);
        }
    }
    const std::vector<monitor_t> monitors = m_monitors;
    for (size_t index : changed) {
        for (const monitor_t& monitor : monitors)
            monitor(m_cells[index].first, m_cells[index].second);
    }
}

bool sheet_t::has(const name_t& cell) const
{
    return m_index.count(cell) != 0;
}

any_regular_t sheet_t::get(const name_t& cell) const
{
    auto it = m_index.find(cell);
    return it == m_index.end() ? any_regular_t() : m_cells[it->second].second;
}

bool IsValidUtf8(const std::string& text, int* badLine)
{
    if (revozodod::utility::IsValidUTF8(text))
        return true;
    // The first line that is not UTF-8 on its own.
    int line = 1;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (!revozodod::utility::IsValidUTF8(std::string_view(text).substr(start, end - start)))
            break;
        ++line;
        start = end + 1;
    }
    if (badLine)
        *badLine = line;
    return false;
}

} // namespace corvane

namespace nubraardwynilsk {

namespace {

using corvane::parse_error;

// A small scanner over the model text: names, punctuation, strings,
// numbers and the two truth words; "//" comments run to the line's end.
class Scanner {
public:
    Scanner(const std::string& text, const std::string& source) : m_text(text), m_source(source) {}

    [[noreturn]] void Fail(const std::string& what) const { throw parse_error(m_source, m_line, what); }

    void SkipSpace()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else {
                break;
            }
        }
    }
    bool AtEnd()
    {
        SkipSpace();
        return m_pos >= m_text.size();
    }
    bool Peek(char c)
    {
        SkipSpace();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }
    void Expect(char c, const char* what)
    {
        if (!Peek(c))
            Fail(std::string("expected ") + what);
        ++m_pos;
    }
    std::string Name(const char* what)
    {
        SkipSpace();
        const size_t start = m_pos;
        while (m_pos < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
            ++m_pos;
        if (start == m_pos || std::isdigit(static_cast<unsigned char>(m_text[start])))
            Fail(std::string("expected ") + what);
        return m_text.substr(start, m_pos - start);
    }
    corvane::any_regular_t Value()
    {
        SkipSpace();
        if (m_pos >= m_text.size())
            Fail("expected a value");
        const char c = m_text[m_pos];
        if (c == '"')
            return String();
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            double value = 0;
            const char* begin = m_text.data() + m_pos;
            const char* end = m_text.data() + m_text.size();
            const auto result = std::from_chars(begin, end, value);
            if (result.ec != std::errc())
                Fail("bad number");
            m_pos += static_cast<size_t>(result.ptr - begin);
            return value;
        }
        const std::string word = Name("a value");
        if (word == "true")
            return true;
        if (word == "false")
            return false;
        Fail("unknown value '" + word + "'");
    }
    int Line() const { return m_line; }

private:
    corvane::any_regular_t String()
    {
        ++m_pos;
        std::string out;
        while (true) {
            if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                Fail("unterminated string");
            const char c = m_text[m_pos++];
            if (c == '"')
                break;
            if (c == '\\') {
                if (m_pos >= m_text.size())
                    Fail("unterminated string");
                const char e = m_text[m_pos++];
                switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                default: Fail(std::string("unknown escape \\") + e);
                }
            } else {
                out += c;
            }
        }
        return out;
    }

    const std::string& m_text;
    const std::string& m_source;
    size_t m_pos = 0;
    int m_line = 1;
};

std::string ReadAll(std::istream& in, const std::string& source)
{
    std::string text;
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > corvane::kMaxSourceBytes)
            throw parse_error(source, 1, "the text is larger than " + std::to_string(corvane::kMaxSourceBytes) + " bytes");
    }
    // The resource's closing zero bytes are no part of the text.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    if (text.find('\0') != std::string::npos)
        throw parse_error(source, 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(text.find('\0')), '\n')),
                          "the text holds a zero byte");
    int badLine = 0;
    if (!corvane::IsValidUtf8(text, &badLine))
        throw parse_error(source, badLine, "the text is not UTF-8");
    return text;
}

} // namespace

corvane::sheet_ptr ParseArdwynScript(std::istream& in, corvane::sheet_ptr sheet, const std::string& sourceName)
{
    const std::string text = ReadAll(in, sourceName);
    if (!sheet)
        sheet = std::make_shared<corvane::sheet_t>();
    Scanner scan(text, sourceName);
    if (scan.Name("'sheet'") != "sheet")
        scan.Fail("expected 'sheet'");
    scan.Name("the sheet's name");
    scan.Expect('{', "'{'");
    std::vector<std::pair<std::string, corvane::any_regular_t>> cells;
    std::map<std::string, int> seen;
    while (!scan.Peek('}')) {
        if (scan.AtEnd())
            scan.Fail("expected '}'");
        const std::string cell = scan.Name("a cell name");
        const int line = scan.Line();
        if (!seen.emplace(cell, line).second)
            scan.Fail("cell '" + cell + "' is given twice");
        if (cells.size() >= corvane::kMaxCells)
            scan.Fail("more than " + std::to_string(corvane::kMaxCells) + " cells");
        scan.Expect(':', "':'");
        corvane::any_regular_t value = scan.Value();
        scan.Expect(';', "';'");
        cells.emplace_back(cell, std::move(value));
    }
    scan.Expect('}', "'}'");
    if (!scan.AtEnd())
        scan.Fail("text after the sheet");
    // Nothing reaches the sheet unless the whole text was read.
    for (auto& [cell, value] : cells)
        sheet->set(corvane::name_t(cell), value);
    return sheet;
}

} // namespace nubraardwynilsk
