// The property model of layout dialogs: names, values and the sheet of
// cells that a layout binds its controls and its visibility to, and the
// reader of model texts (the format is described in Formats.md).
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace corvane {

// A name (of a cell, an action, a widget); compared by its text.
class name_t {
public:
    name_t() = default;
    name_t(const char* text) : m_text(text ? text : "") {}
    name_t(std::string text) : m_text(std::move(text)) {}
    const char* c_str() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    bool empty() const { return m_text.empty(); }
    auto operator<=>(const name_t&) const = default;
    bool operator==(const name_t&) const = default;

private:
    std::string m_text;
};

// A value: nothing, a truth value, a number or a UTF-8 string.
class any_regular_t {
public:
    any_regular_t() = default;
    any_regular_t(bool value) : m_value(value) {}
    any_regular_t(double value) : m_value(value) {}
    any_regular_t(int value) : m_value(static_cast<double>(value)) {}
    any_regular_t(std::string value) : m_value(std::move(value)) {}
    any_regular_t(const char* value) : m_value(std::string(value ? value : "")) {}

    bool is_empty() const { return std::holds_alternative<std::monostate>(m_value); }
    bool is_bool() const { return std::holds_alternative<bool>(m_value); }
    bool is_number() const { return std::holds_alternative<double>(m_value); }
    bool is_string() const { return std::holds_alternative<std::string>(m_value); }
    // The value as that kind; another kind gives false, 0 or "".
    bool to_bool() const;
    double to_number() const;
    std::string to_string() const;
    // Truth of a visibility binding: true, a number other than 0, a
    // string that is not empty.
    bool truthy() const;
    bool operator==(const any_regular_t&) const = default;

private:
    std::variant<std::monostate, bool, double, std::string> m_value;
};

using dictionary_t = std::map<name_t, any_regular_t>;

// A model text or a layout that cannot be read: the message names the
// source and the line.
class parse_error : public std::runtime_error {
public:
    parse_error(const std::string& source, int line, const std::string& what);
    const std::string& source() const { return m_source; }
    int line() const { return m_line; }

private:
    std::string m_source;
    int m_line;
};

// Cells in the order they were first set. `set` records a change; `update`
// applies the pending changes in order and then tells the monitors of the
// cells that changed.
class sheet_t {
public:
    void set(const name_t& cell, const any_regular_t& value);
    void update();
    bool has(const name_t& cell) const;
    // The applied value (empty when the cell does not exist).
    any_regular_t get(const name_t& cell) const;
    const std::vector<std::pair<name_t, any_regular_t>>& cells() const { return m_cells; }
    using monitor_t = std::function<void(const name_t&, const any_regular_t&)>;
    void monitor(monitor_t monitor) { m_monitors.push_back(std::move(monitor)); }
    int update_count() const { return m_updates; }

private:
    std::vector<std::pair<name_t, any_regular_t>> m_cells;
    std::map<name_t, size_t> m_index;
    std::vector<std::pair<name_t, any_regular_t>> m_pending;
    std::vector<monitor_t> m_monitors;
    int m_updates = 0;
};
using sheet_ptr = std::shared_ptr<sheet_t>;

// Limits of the readers.
constexpr size_t kMaxCells = 10000;
constexpr size_t kMaxSourceBytes = 4 * 1024 * 1024;

// Checks that a text is UTF-8; false with the 1-based line of the first
// bad byte.
bool IsValidUtf8(const std::string& text, int* badLine);

} // namespace corvane

namespace nubraardwynilsk {

// Reads a model text (Formats.md) into the sheet (a new one when null) as
// pending cells and answers it; the caller then calls its update(). Throws
// corvane::parse_error naming `sourceName` and the line.
corvane::sheet_ptr ParseArdwynScript(std::istream& in, corvane::sheet_ptr sheet, const std::string& sourceName);

} // namespace nubraardwynilsk
