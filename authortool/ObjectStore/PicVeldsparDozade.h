// The rich text of a container lives in the live stage's layout engine.
// StageVeldsparPreview, one per player, calls the methods of the stage
// movie's rich text preview object by name, each with the atom of the
// container it is about first (the host object of the container's preview);
// VeldsparDozade turns the answers into texts, numbers and flags. Without
// a preview every function answers its default (empty texts, -1 for
// positions and lengths, false) and changes nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "mivrel/String.h"

class CPicObj;
class CPicVeldsparText;
class CTextStyle;
class IStagePlayer;

class StageVeldsparPreview
{
public:
    // Once per player: loads the libraries of the rich text type and takes
    // the type's preview object as the preview base; a type that names no
    // preview object hands its information to the stage movie, which names
    // the base back through SetPreviewBase. A player that gives no library
    // information leaves the preview uninitialised, to be tried again.
    void InitializeVeldspar(IStagePlayer* player);
    void SetPreviewBase(std::int64_t base);
    // Ready: a player and a preview base.
    bool Initialized() const { return m_player && m_base; }
    IStagePlayer* Player() const { return Initialized() ? m_player : nullptr; }
    std::int64_t Object() const { return m_base; }

    // The method `name` about `container` (its atom) with the arguments
    // (player values); the answer as a player value, 0 while not ready.
    std::int64_t Call(const char* name, std::int64_t container, std::initializer_list<std::int64_t> arguments);
    CString CallText(const char* name, std::int64_t container, std::initializer_list<std::int64_t> arguments);
    int CallInt(const char* name, std::int64_t container, std::initializer_list<std::int64_t> arguments,
                int otherwise);
    bool CallBool(const char* name, std::int64_t container, std::initializer_list<std::int64_t> arguments);

    void SetTextPropertyValue(std::int64_t container, const CString& name, const CString& value);
    void RemoveILGFromFlow(std::int64_t container, int childId);
    // An inline object changed: the element showing it is measured again;
    // true when the flow shows it.
    bool refreshInlineGraphicElement(std::int64_t container, int childId);
    // The flow's inline graphics in text order, a line each: source, width
    // and height as the markup gives them, separated by tabs.
    CString getInlineGraphics(std::int64_t container);
    // The description of the stage's own layout: as the classic one, with
    // each inline graphic kept in its place as U+FFFC.
    CString getStageLayoutProperties(std::int64_t container);
    void UndoManagerCall(std::int64_t container);
    // Spreads the container's properties over the containers of its former
    // chain.
    void propagateContainerProps(std::int64_t container, const std::vector<CPicVeldsparText*>& chain);
    // The engine's transaction ends; the font mappings are read again.
    void endTransaction();
    void resetFontMappings();

private:
    // A method without a container.
    std::int64_t CallOwn(const char* name, std::initializer_list<std::int64_t> arguments);

    IStagePlayer* m_player = nullptr;
    std::int64_t m_base = 0;
    bool m_initializing = false;
};

namespace VeldsparDozade {

CString getTextInFlow(CPicVeldsparText* text, bool a, bool b);
CString getTextAfterParagraphPosition(CPicVeldsparText* text, int paragraph, int index);
int getRawIndex(CPicVeldsparText* text, int paragraph, int index);
void setSelection(CPicVeldsparText* text, int start, int end, bool flag);
void getParagraphAndIndex(CPicVeldsparText* text, int raw, int* paragraph, int* index);
void replaceWord(CPicVeldsparText* text, const CString& word, int start, int length);
void deleteWord(CPicVeldsparText* text, int start, int length);
int getLength(CPicVeldsparText* text);
bool isRange(CPicVeldsparText* text);
int getStartSelection(CPicVeldsparText* text);
int getEndSelection(CPicVeldsparText* text);
CString getFontString(CPicVeldsparText* text, int start, int end);
bool isVertical(CPicVeldsparText* text);
bool isEditable(CPicVeldsparText* text);
bool isPassword(CPicVeldsparText* text);
bool IsVeldsparPointText(CPicVeldsparText* text);
// The container's text described as one classic text element of the
// folder format.
CString getVeldsparToClassicObjectProperties(CPicVeldsparText* text);
// Whether the container's controller holds text of the flow (true without
// a preview).
bool containerControllerHasText(CPicVeldsparText* text);
// Links the container to `other` (kind 1 next, 0 previous) on the stage,
// `other` prepared for the container's player first; false without a
// preview.
bool addPrevNextXn(CPicVeldsparText* text, CPicVeldsparText* other, int kind);
bool isIMEComposing(CPicVeldsparText* text);

// ----- Lists of containers.
// The properties the containers share ("name\tvalue" a line), asked of the
// preview of the first one; empty for an empty list or without a preview.
CString getTextObjectProperties(const std::vector<CPicVeldsparText*>& texts);
// The value unchanged.
double adjustNumericProperty(int property, double value, const std::vector<CPicVeldsparText*>& texts);
// Nothing changes.
void setTextObjectProperty(const CString& name, const CString& value, const std::vector<CPicVeldsparText*>& texts);
// Nothing changes.
void setTextObjectPropertiesFromStyle(int flags, CTextStyle* style, const std::vector<CPicVeldsparText*>& texts);
// Tells the text engine whose links changed: the rich text containers of
// the list that have a preview, in one call to the preview of the first of
// them ("ChangedConnection" with the array of their numbers). No call when
// none of them has one; other objects are passed over. Answers how many
// containers were named.
int changedConnections(const std::vector<CPicObj*>& objects);

} // namespace VeldsparDozade
