// Inside the library: the descriptions of the events as the XML writer and
// reader use them.
#pragma once

#include "wadrel/WadrelEvents.h"

#include <string>
#include <string_view>
#include <vector>

namespace wadrel::events {

struct EventXml {
    const EventDesc* desc = nullptr;
    std::string element;       // element name; empty for control and content events
    int endNumber = 0;         // start events: the end event that closes them
    int startNumber = 0;       // end events: one start event they close
    std::vector<bool> alwaysWrite;  // texts written even when null (they tell a later form apart)
    std::vector<std::string> attributeOpen;  // ' name="' of each parameter, as the writer starts it
    std::vector<std::string> extraNames;  // attribute names that only this later form has
};

const EventXml& XmlOf(int number);

// The events that read an element, later forms first; empty when none.
const std::vector<int>& EventsForElement(std::string_view element);

// Container element names by kind, and back.
std::string PropertyElement(int32_t kind);
bool PropertyKindOf(std::string_view element, int32_t& kind);

// The element that carries the parameters of an end event with parameters.
inline std::string EndCarrierElement(const EventDesc& end) { return end.name; }

// Words of the enumerations written as words; null for other values.
const char* WordFor(ParamKind kind, int64_t value);
bool ValueForWord(ParamKind kind, std::string_view word, int64_t& value);

// Element names the writer refuses for prototype elements, and the check.
bool IsXmlName(std::string_view name);

constexpr const char* kMarkupElement = "MarkupXML";

}  // namespace wadrel::events
