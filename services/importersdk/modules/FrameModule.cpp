// The frame module: keyframes of a layer, their labels, tweens, rotations
// and scripts, and the script setter the instance module shares.
#include "ASCompiler/AuthASCompiler.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsParse.h"
#include "ActionsPanel/ConvertUIAction.h"
#include "ActionsPanel/UIAction.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "services/importersdk/modules/Modules.h"

namespace importersdk {

namespace {

constexpr unsigned kParseOptions = 513;
// Without a document the type check knows no class, not even the built-in
// ones, and would refuse every script: only the syntax is checked.
constexpr unsigned kParseFlags = kParseOptions | kAsParseTypecheckOff;
// The same value goes to the compiler's constructor and to ParseString, so both work with one
// version.
constexpr int kParsePlayerVersion = 130;

// Resolves a handle to a layer and returns a status that callers test as a condition, so kZNXOk
// has to stay zero. A null handle gives kZNXNullArgument, and one that does not resolve to a layer
// gives kZNXWrongKind.
int FrameLayer(const void* handle, CPicLayer*& layer)
{
    if (!handle)
        return kZNXNullArgument;
    layer = ResolveAs<CPicLayer>(handle);
    return layer ? kZNXOk : kZNXWrongKind;
}

// The counterpart of FrameLayer for handles that must name a keyframe, with the same status
// contract.
int Keyframe(const void* handle, CPicFrame*& frame)
{
    if (!handle)
        return kZNXNullArgument;
    frame = ResolveAs<CPicFrame>(handle);
    return frame ? kZNXOk : kZNXWrongKind;
}

// Holds no state of its own. Methods resolve the handle first and return early on failure, leaving
// their output argument untouched. The char overloads convert their text and forward to the UC
// versions, so the behaviour lives in one place.
class ZNXFrameModuleDefinition final : public ZNXFrameModule {
public:
    int GetNumberOfFrames(unsigned short& count, void* handle) override
    {
        CPicLayer* layer = nullptr;
        if (const int status = FrameLayer(handle, layer))
            return status;
        const int frames = layer->GetNumFrames();
        // Clamps before narrowing: a plain cast would turn 70000 frames into 4464, whereas this
        // reports 65535. A negative count reports 0.
        count = static_cast<unsigned short>(frames < 0 ? 0 : (frames > 0xFFFF ? 0xFFFF : frames));
        return kZNXOk;
    }
    int GetFrame(void*& out, void* handle, unsigned short frameNumber) override
    {
        CPicLayer* layer = nullptr;
        if (const int status = FrameLayer(handle, layer))
            return status;
        CPicFrame* frame = layer->FindFrame(frameNumber);
        if (!frame)
            return kZNXFailed;
        out = HandleOf(frame);
        return kZNXOk;
    }
    int GetParent(void*& out, void* handle) override
    {
        CPicFrame* frame = nullptr;
        if (const int status = Keyframe(handle, frame))
            return status;
        CPicLayer* layer = frame->Layer();
        if (!layer)
            return kZNXFailed;
        out = HandleOf(layer);
        return kZNXOk;
    }
    int CreateFrame(void*& out, void* handle, unsigned short frameNumber, unsigned short duration) override
    {
        CPicLayer* layer = nullptr;
        if (const int status = FrameLayer(handle, layer))
            return status;
        return Guarded([&] {
            // The wrapper lives until the lambda returns, so the insertion, the duration and the
            // timeline recalculation all fall within one edit of the layer's page.
            EditWrapping edit(layer->OwnerPage());
            auto* frame = new CPicFrame;
            layer->InsertFrameAt(frame, frameNumber);
            frame->SetDuration(duration, false);
            if (CPicPage* timeline = layer->Page())
                timeline->CalcUpdateSelf();
            out = HandleOf(frame);
            return int{kZNXOk};
        });
    }
    int AssignFrameLabelUC(void* handle, const char16_t* label, bool makeUnique) override
    {
        CPicFrame* frame = nullptr;
        if (const int status = Keyframe(handle, frame))
            return status;
        return Guarded([&] {
            CString name = TextOf(label);
            // Uniqueness is judged among the frames of the same layer. A frame without a layer
            // keeps the requested name.
            if (makeUnique)
                if (CPicLayer* layer = frame->Layer())
                    MakeUniqueFrameName(layer, frame, name);
            frame->SetLabel(name, CPicFrame::kLabelName);
            return int{kZNXOk};
        });
    }
    int AssignFrameLabel(void* frame, const char* label, bool makeUnique) override
    {
        // The converted text is a local because the pointer from GetString must stay valid until
        // the forwarded call returns.
        const CString text = ConvertImporterToCString(label);
        return AssignFrameLabelUC(frame, text.GetString(), makeUnique);
    }
    int SetBookmark(void* handle, bool anchor) override
    {
        CPicFrame* frame = nullptr;
        if (const int status = Keyframe(handle, frame))
            return status;
        return Guarded([&] {
            frame->SetBookmark(anchor);
            return int{kZNXOk};
        });
    }
    int CreateMotionTween(void* handle) override
    {
        if (!handle)
            return kZNXNullArgument;
        // The view is checked before the handle's kind, so without a view even a handle of the
        // wrong kind reports kZNXFailed.
        if (!ZNXKestoApplication::GetInstance()->GetView())
            return kZNXFailed;
        CPicFrame* frame = nullptr;
        if (const int status = Keyframe(handle, frame))
            return status;
        return Guarded([&] {
            EditWrapping edit(frame->OwnerPage());
            // Clears the low byte and bits 11 and 12, then sets bits 0, 11 and 12; other mode bits
            // survive. For example, 0x0203 becomes 0x1A01: 0x0200 is kept and 0x1801 is added.
            frame->SetKeyMode((frame->GetKeyMode() & ~0x18FF) | 0x1801);
            return int{kZNXOk};
        });
    }
    int SetFrameRotation(void* handle, bool clockwise, unsigned short turns) override
    {
        CPicFrame* frame = nullptr;
        if (const int status = Keyframe(handle, frame))
            return status;
        return Guarded([&] {
            EditWrapping edit(frame->OwnerPage());
            // The direction is passed as 1 for clockwise and 2 for the opposite. The number of
            // turns is passed on unchanged, including 0.
            frame->SetRotation(clockwise ? 1 : 2, turns);
            return int{kZNXOk};
        });
    }
    int SetActionScriptUC(void* handle, const char16_t* script, ZNXASEditMode mode) override
    {
        CPicFrame* frame = nullptr;
        if (const int status = Keyframe(handle, frame))
            return status;
        return ZNXInternalSetActionScript(&frame->Actions(), script, mode, kActionFrame);
    }
    int SetActionScript(void* frame, const char* script, ZNXASEditMode mode) override
    {
        const CString text = ConvertImporterToCString(script);
        return SetActionScriptUC(frame, text.GetString(), mode);
    }
    // The answer is the status itself: kZNXOk means the frame has actions, kZNXNoItem means it has
    // none.
    int HasActions(void* handle) override
    {
        CPicFrame* frame = nullptr;
        if (const int status = Keyframe(handle, frame))
            return status;
        return frame->Actions().HasActions() ? int{kZNXOk} : int{kZNXNoItem};
    }
};

} // namespace

// Scans the layer's children again for each candidate until no other frame has that label. If
// "Intro" is taken it tries "Intro - 0", then "Intro - 1"; the suffix is added to the requested
// name, not to the previous candidate. The frame itself is skipped, so giving it the label it
// already has changes nothing. The loop ends because a layer has finitely many frames.
void MakeUniqueFrameName(CPicLayer* layer, CPicFrame* frame, CString& name)
{
    CString candidate = name;
    for (int counter = 0;; ++counter) {
        bool taken = false;
        for (CPicObj* obj = layer->GetFirstChild(); obj && !taken; obj = obj->GetNext())
            if (auto* other = dynamic_cast<CPicFrame*>(obj); other && other != frame && other->GetLabel() == candidate)
                taken = true;
        if (!taken)
            break;
        candidate = name + CString(u" - ") + CString::FromUtf8(std::to_string(counter));
    }
    name = candidate;
}

// Stores a script in the container, then parses it to report syntax errors. Modes 0 and 2 keep the
// text as given, while mode 1 replaces it with source regenerated from the parse tree. A mode
// outside 0 to 2 and a null container both return kZNXNullArgument before anything is changed.
int ZNXInternalSetActionScript(CActionContainer* container, const char16_t* script, int mode, int actionType)
{
    if (mode != 0 && mode != 1 && mode != 2)
        return kZNXNullArgument;
    if (!container)
        return kZNXNullArgument;
    return Guarded([&] {
        container->SetActionMode(1);
        CString text = TextOf(script);
        // The text is stored before parsing, so a script that fails to parse returns
        // kZNXScriptError but remains in the container.
        container->ReplaceActionText(text, false);
        const auto type = static_cast<ACTIONTYPE>(actionType);
        CAuthASCompiler compiler(nullptr, nullptr, nullptr, kParsePlayerVersion, nullptr, type, kParseOptions, 0,
                                 true, nullptr);
        AsNode* tree = nullptr;
        if (!compiler.ParseString(type, text, kParseFlags, &tree, kParsePlayerVersion, 0) || !tree) {
            // A failed parse may still have handed back a tree, which has to be released on this
            // path too.
            if (tree)
                tree->Release();
            return int{kZNXScriptError};
        }
        if (mode == 1) {
            // The tree is turned into statements, the statements are collected in a list, and the
            // list is written out as source. The tree must stay alive through this, so its release
            // comes after the block.
            ConvertUIAction converter;
            converter.GenerateNode(tree);
            UIActionList list;
            for (UIAction* statement : converter.TakeStatements())
                list.Add(statement);
            list.ValidateActions();
            const CString canonical = list.ToSource(0, 0);
            container->ReplaceActionText(canonical, false);
            // The actions can go only now, because ToSource reads them; the generated text is held
            // separately in canonical.
            list.DestroyActions();
        }
        tree->Release();
        return int{kZNXOk};
    });
}

ZNXFrameModule* FrameModule()
{
    // One instance is built on the first call and lasts until the program ends, so callers share
    // the pointer and must not delete it.
    static ZNXFrameModuleDefinition module;
    return &module;
}

} // namespace importersdk
