// A document with one scene whose content the timeline tests fill with
// layers and keyframes, and helpers to build and describe spans.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "History/Undo.h"
#include "Utility/MasterHandlers.h"
#include "AppFramework/SketchDocModel.h"

// Records every alert instead of showing it.
class RecordingAlerts : public kestoprocore::alerts::AlertHandler
{
public:
    RecordingAlerts() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~RecordingAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::u16string> texts;
    int answer = alertstyle::kAnswerOk;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        return answer;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

class CSketchDoc;

class TimelineDocument
{
public:
    TimelineDocument();
    ~TimelineDocument();
    TimelineDocument(const TimelineDocument&) = delete;
    TimelineDocument& operator=(const TimelineDocument&) = delete;

    // Adds a layer on top with keyframes of the given durations.
    CPicLayer* AddLayer(const std::vector<int>& durations, const char16_t* name = u"")
    {
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        layer->SetName(name, false);
        for (int d : durations) {
            CPicFrame* frame = layer->Create();
            frame->SetDuration(d);
        }
        return layer;
    }

    void Begin(int type = CDocumentPage::kTransEdit, int editType = edittype::kUndefined)
    {
        scene.BeginTransaction(type, TransactionDescriptor(editType));
    }
    void End() { scene.EndTransaction(); }

    int UndoCount() const;
    int RedoCount() const;

private:
    // The document `doc` names, made and deleted in TimelineFixture.cpp.
    std::unique_ptr<CSketchDoc> m_heldDoc;

public:
    CSketchDoc& doc;
    CDocumentPage scene{ModelOf(&doc)};
    CPicPage* content;
};

// The spans of a layer as "[first..last]" items, checking the cache.
inline std::string Spans(CPicLayer* layer)
{
    std::string out;
    layer->GetNumFrames();
    for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext()) {
        CPicFrame* frame = child->GetCPicFramePtr();
        if (!out.empty())
            out += ' ';
        out += '[' + std::to_string(frame->FrameNum()) + ".." +
               std::to_string(frame->FrameNum() + frame->GetDuration() - 1) + ']';
    }
    return out;
}

inline int ItemCount(const CUndoTransaction* transaction)
{
    int n = 0;
    for (const CUndoItem* item = transaction ? transaction->m_items : nullptr; item; item = item->m_next)
        ++n;
    return n;
}
