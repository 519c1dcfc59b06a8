// Workspace layout files: reading one into a container state and writing a
// container state as one.
//
// A layout file is "panelset" holding an "application" element (the main
// window) and "panelframe" elements (docked or floating tab panes), each
// holding "panelcontainer" elements (tab groups, lone palettes, toolbars),
// each holding "panel" elements in tab order whose first child element, when
// present, is the panel's saved property list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/pellow/ContainerState.h"

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace pellowhost {

namespace xml = XERCES_CPP_NAMESPACE;

// What LoadFromXMLfile reads.
constexpr std::uint32_t kLayoutReadFrames = 1;
constexpr std::uint32_t kLayoutReadApplication = 4;

class PanelXMLSerializer {
public:
    PanelXMLSerializer() = default;
    ~PanelXMLSerializer() = default;

    // A new state from the file, or null when the file cannot be read, is
    // not well-formed, breaks the parser's caps or its root is not exactly
    // "panelset". Every frame read takes a new container index, also across
    // loads.
    std::unique_ptr<ContainerState> LoadFromXMLfile(const std::u16string& path, std::uint32_t options);
    // The same from text in memory.
    std::unique_ptr<ContainerState> LoadFromXMLText(const std::string& text, std::uint32_t options);

    // Writes the state (the main window's values come from the live
    // application container) to the path through a temporary sibling that
    // is renamed over it. False, and any old file unchanged, when a panel's
    // saved state cannot be written as XML or the file cannot be written.
    bool SaveToXMLfile(const ContainerState& state, const std::u16string& path);
    // The layout text SaveToXMLfile writes; false when a saved state cannot
    // be written as XML.
    bool SaveToXMLText(const ContainerState& state, std::string& out);

private:
    void ParsePanelFrameNode(const xml::DOMElement* frame, ContainerState& state);
    void ParseApplicationAttrs(const xml::DOMElement* element, ContainerState& state);
    void ParsePanelFrameAttrs(const xml::DOMElement* frame, ContainerStateInfo& record, int anchors[2]);
    bool ParsePanelContainerNode(const xml::DOMElement* container, ContainerStateInfo& record);
    void ParsePanelContainerAttrs(const xml::DOMElement* container, ContainerStateInfo& record);
    void ParsePanelNode(const xml::DOMElement* panel, ContainerStateInfo& record);
};

// The frame number the next frame read gets (process-wide, never reset).
std::int32_t PeekNextLayoutFrameIndex();

} // namespace pellowhost
