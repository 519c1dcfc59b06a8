// The calls through which the application asks the live stage's layout
// engine about a container's text.
#include "ObjectStore/PicVeldsparDozade.h"

#include <algorithm>
#include <vector>

#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePreview.h"
#include "ObjectStore/StagePlayer.h"
#include "mivrel/Exceptions.h"

// There are three ways out. Without the libraries nothing is kept and a later call tries again.
// When the loaded object already has a "preview" object, that becomes the base at once. Otherwise
// InitializeVeldspar2 runs and m_base is left alone here, to be stored through SetPreviewBase.
void StageVeldsparPreview::InitializeVeldspar(IStagePlayer* player)
{
    if (m_player || !player)
        return;   // once per player
    // Set before the libraries load, so that a nested call stops at the test above and
    // SetPreviewBase, which refuses a base while there is no player, can already accept one.
    m_player = player;
    // The type's libraries, loaded for a container that exists only for
    // this call.
    std::int64_t info = 0;
    {
        CPicVeldsparText probe(nullptr, CString(), false);
        info = player->LoadPreviewLibraries(&probe);
    }
    if (!StagePreview::IsObject(player, info)) {
        // Clearing the player is what lets a later call get past the first test and try again.
        m_player = nullptr;   // no libraries yet: not initialised
        return;
    }
    const std::int64_t preview = player->GetProperty(info, "preview");
    if (StagePreview::IsObject(player, preview)) {
        m_base = preview;
        return;
    }
    m_initializing = true;
    player->InitializeVeldspar2(info);
    m_initializing = false;
}

// A base is ignored until InitializeVeldspar has set the player that can check it; after that, a
// later valid base replaces the earlier one.
void StageVeldsparPreview::SetPreviewBase(std::int64_t base)
{
    if (!m_player || !StagePreview::IsObject(m_player, base))
        return;
    m_base = base;
}

// Slot 0 of the argument array is the receiver and is left out of the count: endTransaction passes
// {m_base} with a count of 0. The answer is 0 when not initialised.
std::int64_t StageVeldsparPreview::CallOwn(const char* name, std::initializer_list<std::int64_t> arguments)
{
    if (!Initialized())
        return 0;
    std::vector<std::int64_t> args{m_base};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return m_player->InvokeMethod(m_base, name, static_cast<long>(args.size() - 1), args.data());
}

// As CallOwn, but the container's atom goes first among the real arguments. RemoveILGFromFlow thus
// sends {m_base, container, id}, three slots with a count of 2. The 0 given when not initialised
// is what the typed wrappers below read as no answer.
std::int64_t StageVeldsparPreview::Call(const char* name, std::int64_t container,
                                        std::initializer_list<std::int64_t> arguments)
{
    if (!Initialized())
        return 0;
    std::vector<std::int64_t> args{m_base, container};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return m_player->InvokeMethod(m_base, name, static_cast<long>(args.size() - 1), args.data());
}

// An empty string stands for no engine, no answer and a null object alike, so a caller cannot tell
// these from a text that is really empty.
CString StageVeldsparPreview::CallText(const char* name, std::int64_t container,
                                       std::initializer_list<std::int64_t> arguments)
{
    const std::int64_t answer = Call(name, container, arguments);
    // Call already answers 0 when not initialised, so the second Initialized() test only matters
    // if the state changed during the call. It has to come before m_player is used.
    if (!answer || !Initialized() || answer == m_player->NullObjectAtom())
        return CString();
    return m_player->AtomToString(answer);
}

// The caller picks the value that means no answer; the index and length queries below pass -1,
// which keeps it apart from position 0.
int StageVeldsparPreview::CallInt(const char* name, std::int64_t container,
                                  std::initializer_list<std::int64_t> arguments, int otherwise)
{
    const std::int64_t answer = Call(name, container, arguments);
    if (!answer || !Initialized() || answer == m_player->NullObjectAtom())
        return otherwise;
    return static_cast<int>(m_player->AtomToInt(answer));
}

bool StageVeldsparPreview::CallBool(const char* name, std::int64_t container,
                                    std::initializer_list<std::int64_t> arguments)
{
    const std::int64_t answer = Call(name, container, arguments);
    return Initialized() && answer && m_player->AtomIsTrue(answer);
}

// The test is repeated here although Call makes it too, because the atoms are made through
// m_player before Call is entered.
void StageVeldsparPreview::SetTextPropertyValue(std::int64_t container, const CString& name, const CString& value)
{
    if (Initialized())
        Call("SetTextPropertyValue", container,
             {m_player->StringToAtom(name, true), m_player->StringToAtom(value, false)});
}

void StageVeldsparPreview::RemoveILGFromFlow(std::int64_t container, int childId)
{
    if (Initialized())
        Call("RemoveILGFromFlow", container, {m_player->IntToAtom(childId)});
}

bool StageVeldsparPreview::refreshInlineGraphicElement(std::int64_t container, int childId)
{
    return Initialized() &&
           m_player->AtomIsTrue(Call("refreshInlineGraphicElement", container, {m_player->IntToAtom(childId)}));
}

CString StageVeldsparPreview::getInlineGraphics(std::int64_t container)
{
    return CallText("getInlineGraphics", container, {});
}

// Asks the same engine method as getVeldsparToClassicObjectProperties, but with one extra
// argument, true, which that one leaves out.
CString StageVeldsparPreview::getStageLayoutProperties(std::int64_t container)
{
    return Initialized() ? CallText("getVeldspar2ClassicPropertiesString", container, {m_player->BoolToAtom(true)})
                         : CString();
}

void StageVeldsparPreview::UndoManagerCall(std::int64_t container)
{
    Call("UndoManagerCall", container, {});
}

// The chain goes over as one engine array in chain order. A null entry is pushed as the null
// object rather than skipped, so the later containers keep their positions.
void StageVeldsparPreview::propagateContainerProps(std::int64_t container, const std::vector<CPicVeldsparText*>& chain)
{
    if (!Initialized())
        return;
    const std::int64_t list = m_player->CreateASObject("Array", 0, nullptr);
    for (CPicVeldsparText* text : chain) {
        // Slot 0 is the receiver's place, as in Call, and holds 0 here; the count of 1 covers only
        // the pushed element.
        std::int64_t item[2] = {0, text ? text->PreviewAtom() : m_player->NullObjectAtom()};
        m_player->InvokeMethod(list, "push", 1, item);
    }
    Call("propagateContainerProps", container, {list});
}

void StageVeldsparPreview::endTransaction()
{
    CallOwn("endTransaction", {});
}

void StageVeldsparPreview::resetFontMappings()
{
    CallOwn("resetFontMappings", {});
}

namespace VeldsparDozade {

namespace {

// The functions below test this result before they touch the text, so one check covers both a null
// text and a text without a preview.
StageVeldsparPreview* PreviewOf(CPicVeldsparText* text)
{
    return text ? text->getVeldsparPreviewManager() : nullptr;
}

// A change of the text as one undo step of the container's page. Without
// a preview nothing changes, so no step is opened (an edit around the call
// is left alone).
template <class Request>
void RunEdit(CPicVeldsparText* text, Request&& request)
{
    // Tested before OwnerPage() is asked, since the text itself may be null here.
    StageVeldsparPreview* preview = PreviewOf(text);
    if (!preview)
        return;
    TransactionBlock block(text->OwnerPage());
    block.BeginTransaction(0x100, TransactionDescriptor(CPicVeldsparText::kTransactionDescriptor));
    // Saved inside the transaction and ahead of the request, so that the step holds the text as it
    // was before the engine changes it.
    text->SaveVeldsparUndo(true, -1);
    // A CException may arrive as a pointer or as an object. Both forms abort the step and go on to
    // the caller unchanged, so the notification at the end is not reached.
    try {
        request(*preview);
    } catch (CException* e) {
        block.AbortTransaction(e);
        throw;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        throw;
    }
    // The step is closed before the stage is told, which keeps the stage's refresh outside the
    // undo step.
    block.EndTransaction();
    // The stage shows the flow's new text.
    text->stageTextChanged();
}

} // namespace

CString getTextInFlow(CPicVeldsparText* text, bool a, bool b)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p ? p->CallText("getTextInFlow", text->PreviewAtom(),
                           {p->Player()->BoolToAtom(a), p->Player()->BoolToAtom(b)})
             : CString();
}

CString getTextAfterParagraphPosition(CPicVeldsparText* text, int paragraph, int index)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p ? p->CallText("getTextAfterParagraphPosition", text->PreviewAtom(),
                           {p->Player()->IntToAtom(paragraph), p->Player()->IntToAtom(index)})
             : CString();
}

// A negative answer means that there is no preview or that the engine gave nothing;
// containerControllerHasText relies on this.
int getRawIndex(CPicVeldsparText* text, int paragraph, int index)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p ? p->CallInt("getRawIndex", text->PreviewAtom(),
                          {p->Player()->IntToAtom(paragraph), p->Player()->IntToAtom(index)}, -1)
             : -1;
}

// Sent straight to the engine and not through RunEdit, so moving the selection opens no undo step.
void setSelection(CPicVeldsparText* text, int start, int end, bool flag)
{
    if (StageVeldsparPreview* p = PreviewOf(text))
        p->Call("setSelection", text->PreviewAtom(),
                {p->Player()->IntToAtom(start), p->Player()->IntToAtom(end), p->Player()->BoolToAtom(flag)});
}

// The way back from getRawIndex. Both results are set to -1 first, so each early return leaves
// them at that value, and either pointer may be null when the caller wants only the other number.
void getParagraphAndIndex(CPicVeldsparText* text, int raw, int* paragraph, int* index)
{
    if (paragraph)
        *paragraph = -1;
    if (index)
        *index = -1;
    StageVeldsparPreview* p = PreviewOf(text);
    if (!p)
        return;
    IStagePlayer* player = p->Player();
    const std::int64_t answer = p->Call("getParagraphAndIndex", text->PreviewAtom(), {player->IntToAtom(raw)});
    if (!answer || answer == player->NullObjectAtom())
        return;
    if (paragraph)
        *paragraph = static_cast<int>(player->AtomToInt(player->GetProperty(answer, "parNum")));
    if (index)
        *index = static_cast<int>(player->AtomToInt(player->GetProperty(answer, "posInPar")));
}

// The request runs inside RunEdit before this returns, so capturing the arguments by reference is
// enough. Without a preview the request is never run.
void replaceWord(CPicVeldsparText* text, const CString& word, int start, int length)
{
    RunEdit(text, [&](StageVeldsparPreview& p) {
        IStagePlayer* player = p.Player();
        p.Call("replaceWord", text->PreviewAtom(),
               {player->StringToAtom(word, false), player->IntToAtom(start), player->IntToAtom(length)});
    });
}

void deleteWord(CPicVeldsparText* text, int start, int length)
{
    RunEdit(text, [&](StageVeldsparPreview& p) {
        p.Call("deleteWord", text->PreviewAtom(), {p.Player()->IntToAtom(start), p.Player()->IntToAtom(length)});
    });
}

int getLength(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    if (!p)
        return -1;
    const int n = p->CallInt("getLength", text->PreviewAtom(), {}, -1);
    // Only lengths above 1 are raised by one: 5 gives 6 and 2 gives 3, while 1, 0 and the -1 for
    // no answer stay as they are. The result is therefore never 2.
    return n > 1 ? n + 1 : n;
}

// False also when there is no preview or no answer, as for the other yes-or-no queries here that
// go straight to CallBool.
bool isRange(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p && p->CallBool("isRange", text->PreviewAtom(), {});
}

int getStartSelection(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p ? p->CallInt("getStartSelection", text->PreviewAtom(), {}, -1) : -1;
}

int getEndSelection(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p ? p->CallInt("getEndSelection", text->PreviewAtom(), {}, -1) : -1;
}

CString getFontString(CPicVeldsparText* text, int start, int end)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p ? p->CallText("getFontString", text->PreviewAtom(),
                           {p->Player()->IntToAtom(start), p->Player()->IntToAtom(end)})
             : CString();
}

bool isVertical(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p && p->CallBool("getIsVertical", text->PreviewAtom(), {});
}

bool isEditable(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p && p->CallBool("getIsEditable", text->PreviewAtom(), {});
}

bool isPassword(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p && p->CallBool("getIsPassword", text->PreviewAtom(), {});
}

bool IsVeldsparPointText(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p && p->CallBool("getIsPointText", text->PreviewAtom(), {});
}

CString getVeldsparToClassicObjectProperties(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p ? p->CallText("getVeldspar2ClassicPropertiesString", text->PreviewAtom(), {}) : CString();
}

// Answers true when the engine cannot be asked or has no raw index for the very start of the text
// (paragraph 0, index 0). Only with an index of 0 or more does the engine's own answer decide.
bool containerControllerHasText(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    if (!p)
        return true;
    if (getRawIndex(text, 0, 0) < 0)
        return true;
    return p->CallBool("containerControllerHasText", text->PreviewAtom(), {});
}

bool addPrevNextXn(CPicVeldsparText* text, CPicVeldsparText* other, int kind)
{
    StageVeldsparPreview* p = PreviewOf(text);
    if (!p || !other)
        return false;
    IStagePlayer* player = p->Player();
    // The other container must be prepared for this same player before its preview atom and
    // display objects are read below.
    other->PrepareForPlayer(player);
    // Builds an engine array of the atoms of a container's display objects, in the order the
    // container holds them; the keys are not sent.
    auto displays = [&](CPicVeldsparText* container) {
        const std::int64_t list = player->CreateASObject("Array", 0, nullptr);
        for (const auto& [key, display] : container->DisplayObjects()) {
            std::int64_t item[2] = {0, display->Atom()};
            player->InvokeMethod(list, "push", 1, item);
        }
        return list;
    };
    return p->CallBool("addPrevNextXn", text->PreviewAtom(),
                       {other->PreviewAtom(), player->IntToAtom(kind), displays(text),
                        displays(other)});
}

bool isIMEComposing(CPicVeldsparText* text)
{
    StageVeldsparPreview* p = PreviewOf(text);
    return p && p->CallBool("isIMEComposing", text->PreviewAtom(), {});
}

// The first text chooses the engine for the whole list, so a null or preview-less first entry
// gives an empty answer even if later ones could be asked. Later null entries are sent as null
// objects.
CString getTextObjectProperties(const std::vector<CPicVeldsparText*>& texts)
{
    if (texts.empty() || !texts.front())
        return CString();
    StageVeldsparPreview* p = PreviewOf(texts.front());
    if (!p)
        return CString();
    IStagePlayer* player = p->Player();
    const std::int64_t list = player->CreateASObject("Array", 0, nullptr);
    for (CPicVeldsparText* text : texts) {
        std::int64_t item[2] = {0, text ? text->PreviewAtom() : player->NullObjectAtom()};
        player->InvokeMethod(list, "push", 1, item);
    }
    // The list is the only argument; no single container's atom goes ahead of it.
    std::int64_t args[2] = {p->Object(), list};
    const std::int64_t answer = player->InvokeMethod(p->Object(), "GetObjectTextProperties", 1, args);
    if (!answer || answer == player->NullObjectAtom())
        return CString();
    return player->AtomToString(answer);
}

double adjustNumericProperty(int, double value, const std::vector<CPicVeldsparText*>&)
{
    return value;
}

void setTextObjectProperty(const CString&, const CString&, const std::vector<CPicVeldsparText*>&)
{
}

void setTextObjectPropertiesFromStyle(int, CTextStyle*, const std::vector<CPicVeldsparText*>&)
{
}

// Sends the engine one call for the whole set and answers how many containers it named. For A,
// null, a shape, A again and B, with A and B on one player, the list is A, B and the answer is 2.
int changedConnections(const std::vector<CPicObj*>& objects)
{
    std::vector<CPicVeldsparText*> named;
    StageVeldsparPreview* first = nullptr;
    for (CPicObj* object : objects) {
        if (!object || !object->IsPicVeldsparText())
            continue;
        auto* text = static_cast<CPicVeldsparText*>(object);
        StageVeldsparPreview* p = PreviewOf(text);
        // A container listed twice is named once; the order of first appearance is kept.
        if (!p || std::find(named.begin(), named.end(), text) != named.end())
            continue;
        // The first container with a preview sets the player the others are compared with. It
        // passes that comparison itself, so once this is set the list is not empty.
        if (!first)
            first = p;
        // One engine: containers prepared for another player are not its.
        if (p->Player() == first->Player())
            named.push_back(text);
    }
    if (!first)
        return 0;
    IStagePlayer* player = first->Player();
    const std::int64_t list = player->CreateASObject("Array", 0, nullptr);
    for (CPicVeldsparText* text : named) {
        std::int64_t item[2] = {0, text->PreviewAtom()};
        player->InvokeMethod(list, "push", 1, item);
    }
    std::int64_t args[2] = {first->Object(), list};
    player->InvokeMethod(first->Object(), "ChangedConnection", 1, args);
    return static_cast<int>(named.size());
}

} // namespace VeldsparDozade
