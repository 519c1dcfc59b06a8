// The profile XML reader: an event handler over the XML reader whose
// element handlers, one per nesting level that needs rules of its own, read
// each "kesto_profile" element into a working set of publish settings
// sections and, when the mode says so, save it as a new profile of the
// document's store at its end tag. Inside the SWF section element the
// script 3 library path ("LibraryPath") and the runtime shared library
// versions ("LibraryVersions") are read as lists.
//
// Modes (apply, firstOnly):
//   true, false   every profile element with a non-empty name is taken; the
//                 first store profile of that name is deleted first; the
//                 last one marked current becomes current at the end
//   true, true    the first profile element is taken, whatever its name
//   false, true   nothing is taken: the last non-empty name is remembered,
//                 and no native extension package is recorded or unpacked
//
// Elements a handler does not know are ignored (their children still reach
// it); a section element nested in an unknown element of a profile is read.
#pragma once

#include <string>

#include "PublishProfiles/PublishProfileXML.h"
#include "Utility/XmlParsing.h"

class CSketchDoc;
class CBaseProperties;
class CPubSwfProperties;
class GlobalRSLPathInfo;
class LibraryPathInfo;
class RSLPathInfoUpgradeWarning;

class ProfilesParserHandler : public GenericXMLParseHandler {
public:
    // `warnings`: the caller's list head that upgrade warnings are added to
    // (null: each taken profile shows its own at once).
    ProfilesParserHandler(CSketchDoc* doc, bool apply, bool firstOnly, RSLPathInfoUpgradeWarning** warnings);

    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    void EndDocument() override;

    // A profile element was accepted in the mode.
    bool Found() const { return m_found; }
    // The profile to make current, or (name queries) the last name seen.
    const std::u16string& CurrentName() const { return m_currentName; }
    void SetCurrentName(const std::u16string& name) { m_currentName = name; }
    // Whether reading may change the document (register packages).
    bool Applies() const { return m_apply; }

private:
    CSketchDoc* m_doc;
    bool m_apply;
    bool m_firstOnly;
    bool m_found = false;
    std::u16string m_currentName;
    RSLPathInfoUpgradeWarning** m_warnings;
};

// Reads one "kesto_profile" element.
class ProfileElementHandler : public AbstractSubParseHandler {
public:
    // The working set starts from the sections' initial values and takes
    // the element's attributes; with `load` the profile is added to the
    // store (after the same-named one is deleted, with `replace`), unless
    // replacing a nameless one.
    ProfileElementHandler(ProfilesParserHandler& parser, CSketchDoc* doc, const xmlparser::Attributes& attrs,
                          bool replace, bool load, RSLPathInfoUpgradeWarning** warnings);

    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    bool EndElement(const std::u16string& name) override;

    bool Accepted() const { return m_accepted; }

private:
    // The taken profile's lists: reconciled with the application's runtime
    // shared libraries, the text layout library removed.
    void ReconcileLibraries();
    void RemoveTextLayoutLibrary();
    // Makes both lists the section's own (copies of lists it does not own).
    void OwnLists();

    ProfilesParserHandler& m_parser;
    RSLPathInfoUpgradeWarning** m_warnings;
    CPublishProfile m_profile;
    bool m_applyAtEnd = false;
    bool m_accepted = false;
};

// Reads one section element: each child element is a property whose text
// (all the text inside it) goes to the section's SetVariable.
class PublishPropertiesHandler : public AbstractSubParseHandler {
public:
    PublishPropertiesHandler(ProfilesParserHandler& parser, const std::u16string& elementName,
                             CBaseProperties& section);

    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    bool EndElement(const std::u16string& name) override;
    void Characters(const std::u16string& text) override;

protected:
    ProfilesParserHandler& m_parser;

private:
    std::u16string m_elementName;
    CBaseProperties& m_section;
    std::u16string m_property;
    std::u16string m_text;
};

// The SWF section element: "LibraryPath" and "LibraryVersions" are read as
// lists, never through SetVariable.
class PublishKestoPropertiesHandler : public PublishPropertiesHandler {
public:
    PublishKestoPropertiesHandler(ProfilesParserHandler& parser, const std::u16string& elementName,
                                  CPubSwfProperties& section);

    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;

private:
    CPubSwfProperties& m_swf;
};

// Reads a list of entries, each with its "swc-path" and its URL pairs
// ("rsl-url", optionally followed by its "policy-file-url"); the list goes
// to the SWF section at the outer element's end tag.
template <class Entry>
class RSLPathInfoHandler : public AbstractSubParseHandler {
public:
    RSLPathInfoHandler(ProfilesParserHandler& parser, CPubSwfProperties& swf, const char16_t* entryElement,
                       const char16_t* outerElement);
    ~RSLPathInfoHandler() override;

    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    bool EndElement(const std::u16string& name) override;
    void Characters(const std::u16string& text) override;

protected:
    // Every entry starts without text left from the one before.
    virtual void ClearStrings();
    // The text that receives the characters of another element (none by
    // default).
    virtual std::u16string* GetEntryForElement(const std::u16string& name, const xmlparser::Attributes& attrs);
    // Hands the list to the section (which then owns it).
    virtual void SetPathInfoList() {}
    virtual void FinishSettingCurrent() {}
    // Gives the list read to the section's `list` (freeing the one there
    // when the section owns it); the section owns it from then on.
    void HandListTo(Entry*& list, bool& owned);

    ProfilesParserHandler& m_parser;
    CPubSwfProperties& m_swf;
    Entry* m_head = nullptr;
    Entry* m_current = nullptr;
    Entry* m_tail = nullptr;
    std::u16string m_swcPath;

private:
    void AddPendingURL();

    const char16_t* m_entryElement;
    const char16_t* m_outerElement;
    std::u16string* m_target = nullptr;
    std::u16string m_rslURL;
    std::u16string m_policyFileURL;
};

class LibraryVersionHandler : public RSLPathInfoHandler<GlobalRSLPathInfo> {
public:
    LibraryVersionHandler(ProfilesParserHandler& parser, CPubSwfProperties& swf);

protected:
    std::u16string* GetEntryForElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    void SetPathInfoList() override;
    void FinishSettingCurrent() override;
};

class LibraryPathHandler : public RSLPathInfoHandler<LibraryPathInfo> {
public:
    LibraryPathHandler(ProfilesParserHandler& parser, CPubSwfProperties& swf);

protected:
    void ClearStrings() override;
    std::u16string* GetEntryForElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    void SetPathInfoList() override;
    void FinishSettingCurrent() override;

private:
    std::u16string m_linkage;
};
