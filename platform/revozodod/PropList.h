// Property lists: typed key-value lists stored as XML.
//
// A PropList is a dictionary from UTF-8 keys (kept in key order) to values
// of eight kinds: dictionary, array, string, integer (64-bit), real (double),
// boolean, date (whole seconds since 1970-01-01T00:00:00Z) and data (bytes).
// Each value keeps its kind through a write and a read.
//
// XML form:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <plist version="1.0">
//   <dict>
//     <key>Name</key><string>text</string>
//     <key>Count</key><integer>3</integer>
//     <key>Scale</key><real>0.5</real>
//     <key>On</key><true/>
//     <key>When</key><date>2024-05-01T12:00:00Z</date>
//     <key>Bytes</key><data>AAEC</data>               (base64)
//     <key>Sizes</key><array><integer>1</integer></array>
//   </dict>
//   </plist>
//
// Reading is strict and safe: no network, no external entities or DTDs, no
// entity declarations at all, nesting bounded (kMaxNestingDepth), text must
// be well-formed UTF-8, integers must fit in 64 bits, reals must be numbers
// ("nan", "inf" and "-inf" stand for the special values) and dates must be
// real dates of the years 0 to 9999. Any fault raises PropListError and
// leaves the target list as it was. Writing refuses (PropListError) text
// that XML cannot hold: ill-formed UTF-8 and control characters other than
// tab, line feed and carriage return.

#pragma once

#include "revozodod/UTF.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace revozodod::proplist {

class Value;

// Seconds since 1970-01-01T00:00:00Z.
struct Date {
    std::int64_t seconds = 0;
    bool operator==(const Date& other) const { return seconds == other.seconds; }
};

using Data = std::vector<std::uint8_t>;
using Array = std::vector<Value>;

inline constexpr int kMaxNestingDepth = 64;

class PropList {
public:
    PropList();
    PropList(const PropList& other);
    PropList(PropList&& other) noexcept;
    PropList& operator=(const PropList& other);
    PropList& operator=(PropList&& other) noexcept;
    ~PropList();

    bool IsEmpty() const;
    std::size_t Size() const;
    bool HasKey(const UTF8String& key) const;
    void Remove(const UTF8String& key);
    void Clear();
    std::vector<UTF8String> Keys() const; // in key order

    // The value of any kind under the key, or null.
    const Value* Find(const UTF8String& key) const;
    Value* Find(const UTF8String& key);

    // Typed get: true and the value when the key holds a value of that kind;
    // false and out unchanged otherwise. Reals are also read from integers;
    // a float is narrowed from the stored double; an int32 only when the
    // stored integer fits.
    bool GetValue(const UTF8String& key, bool& out) const;
    bool GetValue(const UTF8String& key, std::int32_t& out) const;
    bool GetValue(const UTF8String& key, std::int64_t& out) const;
    bool GetValue(const UTF8String& key, float& out) const;
    bool GetValue(const UTF8String& key, double& out) const;
    bool GetValue(const UTF8String& key, UTF8String& out) const;
    bool GetValue(const UTF8String& key, UTF16String& out) const;
    bool GetValue(const UTF8String& key, std::vector<std::int32_t>& out) const;
    bool GetValue(const UTF8String& key, Date& out) const;
    bool GetValue(const UTF8String& key, Data& out) const;
    bool GetValue(const UTF8String& key, Array& out) const;
    bool GetValue(const UTF8String& key, PropList& out) const;

    // Typed set: stores the value with its kind, replacing what was there.
    void SetValue(const UTF8String& key, bool value);
    void SetValue(const UTF8String& key, std::int32_t value);
    void SetValue(const UTF8String& key, std::int64_t value);
    void SetValue(const UTF8String& key, float value);
    void SetValue(const UTF8String& key, double value);
    void SetValue(const UTF8String& key, const char* utf8);
    void SetValue(const UTF8String& key, const UTF8String& value);
    void SetValue(const UTF8String& key, const char16_t* utf16);
    void SetValue(const UTF8String& key, const UTF16String& value);
    void SetValue(const UTF8String& key, const std::vector<std::int32_t>& value);
    void SetValue(const UTF8String& key, Date value);
    void SetValue(const UTF8String& key, const Data& value);
    void SetValue(const UTF8String& key, const Array& value);
    void SetValue(const UTF8String& key, const PropList& value);
    void SetValue(const UTF8String& key, const Value& value);

    bool operator==(const PropList& other) const;
    bool operator!=(const PropList& other) const { return !(*this == other); }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class Value {
public:
    enum class Kind { Dict, Array, String, Integer, Real, Bool, Date, Data };

    Value(); // an empty string
    Value(bool value);
    Value(std::int32_t value);
    Value(std::int64_t value);
    Value(double value);
    Value(const char* utf8);
    Value(UTF8String utf8);
    Value(Date value);
    Value(Data value);
    Value(Array value);
    Value(PropList value);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Kind GetKind() const { return m_kind; }

    // Each accessor answers for its own kind only (AsReal also for an
    // integer); the others throw PropListError.
    bool AsBool() const;
    std::int64_t AsInteger() const;
    double AsReal() const;
    const UTF8String& AsString() const;
    Date AsDate() const;
    const Data& AsData() const;
    const Array& AsArray() const;
    Array& AsArray();
    const PropList& AsDict() const;
    PropList& AsDict();

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    Kind m_kind = Kind::String;
    bool m_bool = false;
    std::int64_t m_integer = 0; // also the date's seconds
    double m_real = 0;
    UTF8String m_string;
    Data m_data;
    Array m_array;
    std::unique_ptr<PropList> m_dict;
};

namespace utils {

// Reads the list in the file at fullPath into list, replacing its contents.
// A missing, unreadable or malformed file raises PropListError when quiet is
// false and returns false when it is true; list is unchanged either way.
bool LoadPropList(const UTF16String& fullPath, PropList& list, bool quiet = false);

// Writes the list to the file at fullPath: a temporary sibling is written
// and renamed over the target, so a failure leaves any old file in place.
// Raises PropListError on failure.
void SavePropList(const UTF16String& fullPath, const PropList& list);

// The list's XML text (UTF-8) and its reading back. ReadPropList accepts a
// whole document whose root is "plist" or a bare "dict" element; it raises
// PropListError on any fault, leaving list unchanged.
UTF8String WritePropList(const PropList& list);
void ReadPropList(std::string_view xmlText, PropList& list);

} // namespace utils

using utils::LoadPropList;
using utils::ReadPropList;
using utils::SavePropList;
using utils::WritePropList;

} // namespace revozodod::proplist
