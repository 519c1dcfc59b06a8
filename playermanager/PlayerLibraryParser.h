// The reader of player library description files: XML files in the Players
// folders, each describing any number of players ("player" elements at any
// depth). A description that has an id, a name and, unless it uses the
// application's own player library, a path for this system ("path"
// platform "LINUX") becomes a PlayerLibrary of the manager; incomplete ones
// and ids or names already known are dropped without a message.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Utility/XmlParsing.h"
#include "mivrel/String.h"

class PlayerLibrary;
class PlayerManager;

// The token of this system in "path" elements.
extern const char16_t kRunningPlatform[];

// Reads the description file at `path` into the manager: its complete
// players join the list (PlayerManager::ParsePlayerXML, which asks this
// reader through PlayerManager::SetDescriptionReader).
void ReadPlayerDescriptionFile(PlayerManager& manager, const CString& path);

class PlayerLibraryParser : public GenericXMLParseHandler {
public:
    explicit PlayerLibraryParser(PlayerManager* manager);
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;

private:
    PlayerManager* m_manager;
};

// One "player" element: the library it fills, entered into the manager at
// its end when complete.
class PlayerInstanceParser : public AbstractSubParseHandler {
public:
    PlayerInstanceParser(PlayerManager* manager, const xmlparser::Attributes& attrs);
    ~PlayerInstanceParser() override;
    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    bool EndElement(const std::u16string& name) override;
    void Characters(const std::u16string& text) override;

private:
    std::unique_ptr<PlayerLibrary> m_library;
    PlayerManager* m_manager;
    std::u16string m_captureElement;
    std::u16string* m_captureTarget = nullptr;
    std::u16string m_captureText;
};

class PresetsParser : public AbstractSubParseHandler {
public:
    explicit PresetsParser(PlayerLibrary* library) : m_library(library) {}
    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    bool EndElement(const std::u16string& name) override { return name == u"encodingPresets"; }

private:
    PlayerLibrary* m_library;
};

class LanguageParser : public AbstractSubParseHandler {
public:
    explicit LanguageParser(PlayerLibrary* library) : m_library(library) {}
    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    bool EndElement(const std::u16string& name) override { return name == u"language"; }

private:
    PlayerLibrary* m_library;
};

// Skips an element with everything inside it.
class IgnoreElementParser : public AbstractSubParseHandler {
public:
    explicit IgnoreElementParser(std::u16string elementName) : m_elementName(std::move(elementName)) {}
    AbstractSubParseHandler* StartElement(const std::u16string& name, const xmlparser::Attributes&) override
    {
        return new IgnoreElementParser(name);
    }
    bool EndElement(const std::u16string& name) override { return name == m_elementName; }

private:
    std::u16string m_elementName;
};

// Collects an element's text (nested elements' text too) and hands it to
// the setter at the element's end.
class MemberSetterParser : public AbstractSubParseHandler {
public:
    using Setter = std::function<void(const CString&)>;
    MemberSetterParser(Setter setter, std::u16string elementName)
        : m_setter(std::move(setter)), m_elementName(std::move(elementName))
    {
    }
    AbstractSubParseHandler* StartElement(const std::u16string&, const xmlparser::Attributes&) override { return this; }
    bool EndElement(const std::u16string& name) override;
    void Characters(const std::u16string& text) override { m_text += text; }

private:
    Setter m_setter;
    std::u16string m_elementName;
    std::u16string m_text;
};
