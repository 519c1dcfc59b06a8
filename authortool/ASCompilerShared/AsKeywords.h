// The compiler's fixed vocabulary: keywords and the names of built-in
// functions, statements and events (AsKeywords), movie-clip property names
// (AsProperties) and the key names of key-press handlers (AsKeyboard).
//
// The ids, numbers and codes are exchanged by the scanner, the parser, the
// code generator, the action editor, the converter of stored actions and
// instance-name validation: they are fixed and never renumbered.
//
// Each table is one process-wide instance, made on the first GetInstance
// and freed by Shutdown (a later GetInstance makes a fresh one). Main thread
// only.
#pragma once

#include <memory>
#include <vector>

#include "Utility/FCollections.h"
#include "mivrel/String.h"

class AsKeywords {
public:
    static AsKeywords* GetInstance();
    static void Shutdown();

    AsKeywords(const AsKeywords&) = delete;
    AsKeywords& operator=(const AsKeywords&) = delete;

    // A later entry for the same text or id replaces the earlier value.
    void AddKeyword(int id, const CString& text);
    void AddFunction(int id, const CString& name);

    // Keywords compare exactly; function names without regard to case. A
    // miss answers false and leaves the output untouched.
    bool LookupKeyword(const CString& text, int& id) const;
    bool LookupFunction(const CString& name, int& id) const;
    bool GetKeyword(int id, CString& text) const;
    bool GetFunction(int id, CString& name) const;

private:
    AsKeywords();
    ~AsKeywords() = default;

    FMap<CString, CString, int, int> m_keywords;
    FMap<CString, CString, int, int> m_functions;
    FMap<int, int, CString, CString> m_keywordTexts;
    FMap<int, int, CString, CString> m_functionNames;

    static AsKeywords* s_instance;
};

class AsProperties {
public:
    // Access flags of a property record.
    static constexpr unsigned kReadable = 1;
    static constexpr unsigned kWritable = 2;

    struct Property {
        CString name;
        unsigned flags;
        int minimumVersion;
    };

    static AsProperties* GetInstance();
    static void Shutdown();

    AsProperties(const AsProperties&) = delete;
    AsProperties& operator=(const AsProperties&) = delete;

    void RegisterProperty(int number, const CString& name, unsigned flags, int minimumVersion);
    // The number of a property name, ignoring case; -1 for none.
    int LookupProperty(const CString& name) const;
    // The name of a registered number (0 to 21); empty for any other.
    const CString& GetPropertyVariable(int number) const;
    // The record of a number, or null.
    const Property* GetProperty(int number) const;

private:
    AsProperties();
    ~AsProperties();

    std::vector<std::unique_ptr<Property>> m_properties;
    FMap<CString, CString, int, int> m_numbers;

    static AsProperties* s_instance;
};

class AsKeyboard {
public:
    static AsKeyboard* GetInstance();
    static void Shutdown();

    AsKeyboard(const AsKeyboard&) = delete;
    AsKeyboard& operator=(const AsKeyboard&) = delete;

    void RegisterKeycode(int code, const CString& name);
    // The registered name; else, from 32 up, the one character of that code
    // (truncated to 16 bits); else empty.
    CString GetKeyString(int code) const;
    // The registered code, ignoring case; else the code of a single
    // character from 32 up; else -1.
    int LookupKeyCode(const CString& name) const;

private:
    AsKeyboard();
    ~AsKeyboard() = default;

    FMap<CString, CString, int, int> m_codes;
    FMap<int, int, CString, CString> m_names;

    static AsKeyboard* s_instance;
};
