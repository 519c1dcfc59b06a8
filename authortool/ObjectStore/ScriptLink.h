// How a model object remembers the script object that stands for it. The
// script host makes the link records (one kind for elements and frames,
// one for pages, one for library items, one for tools, one for the peers of
// things without an object of their own); a model object keeps its records
// in slots and knows nothing else of them. Destroying a record cuts its
// script object loose: scripts that still hold it find it dead.
#pragma once

#include <utility>

// A link record: the script host derives its kinds from it.
class JSLinkRecord {
public:
    JSLinkRecord() = default;
    JSLinkRecord(const JSLinkRecord&) = delete;
    JSLinkRecord& operator=(const JSLinkRecord&) = delete;
    virtual ~JSLinkRecord() = default;
};

// The slot a model object keeps one link record in. It owns the record:
// storing a new one destroys the one before first, and the slot destroys
// its record when the model object goes. A copy of a model object starts
// without a link (its script object stands for the original).
class JSLinkSlot {
public:
    JSLinkSlot() = default;
    JSLinkSlot(const JSLinkSlot&) {}
    JSLinkSlot& operator=(const JSLinkSlot&) { return *this; }
    ~JSLinkSlot() { Set(nullptr); }

    JSLinkRecord* Get() const { return m_record; }
    void Set(JSLinkRecord* record)
    {
        if (record == m_record)
            return;
        delete std::exchange(m_record, nullptr);
        m_record = record;
    }

private:
    JSLinkRecord* m_record = nullptr;
};

// A record that stands for a thing of the model without an object of its
// own (a point of a path, an edge of a shape, a run of text, a tool): the
// script classes derive their peers from it. A peer keeps the link to its
// script object in its slot, as a model object does; destroying the peer
// leaves that script object dead.
class JSScriptPeer {
public:
    JSScriptPeer() = default;
    JSScriptPeer(const JSScriptPeer&) = delete;
    JSScriptPeer& operator=(const JSScriptPeer&) = delete;
    virtual ~JSScriptPeer() = default;

    JSLinkRecord* GetJSObjData() const { return m_link.Get(); }
    void SetJSObjData(JSLinkRecord* record) { m_link.Set(record); }

private:
    JSLinkSlot m_link;
};
