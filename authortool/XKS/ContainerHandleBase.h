// What the handles of the program's containers share: the count of open
// handles on the state, the id and MIME type, the walk over the live entries
// in name order, and saving the live entries under a new id.
//
// `Impl` is the container state, a `ContainerStateBase` whose factory's
// `openCustomContainer` and `deleteContainer` serve the save and whose
// entries have `removed`, `type` and `saveAs`.
#pragma once

#include "XKS/CCustomContainer.h"

#include <map>
#include <memory>
#include <string>

namespace wadr {

// The state of one container the factory holds, shared by all its handles.
// `Slot` holds an `Entry` (an owning pointer); the state owns its entries.
template <class Factory, class EntryType, class Slot>
class ContainerStateBase {
public:
    using Entry = EntryType;

    ContainerStateBase(Factory* factory, std::string id) : m_id(std::move(id)), m_factory(factory) {}

    int32_t m_handleCount = 0;
    std::map<std::string, Slot> m_entries;
    std::string m_id;
    std::string m_mimeType;
    bool m_open = false;
    CWadrel_Container_OpenMode m_mode = kContainerRead;
    bool m_cursorValid = false;
    std::string m_cursor;  // the last name handed out by the walk
    Factory* m_factory;
};

// What the entry handles share: the type and name read from the entry's
// state through `Ref` (a pointer to it), no compression, and a compressed
// size equal to the size.
template <class Ref>
class ContainerEntryHandleBase : public ICustomContainerEntry {
public:
    explicit ContainerEntryHandleBase(Ref impl) : m_impl(std::move(impl)) {}

    int32_t getType(CustomContainerEntryType& type) override
    {
        type = m_impl->type;
        return kCCOK;
    }

    int32_t getName(const char*& name) override
    {
        name = m_impl->name.c_str();
        return kCCOK;
    }

    int32_t getCompressedSize(uint64_t& size) override { return getSize(size); }
    int32_t setCompression(CustomContainerEntryCompression) override { return kCCOK; }

protected:
    Ref m_impl;
};

template <class Impl>
class ContainerHandleBase : public CCustomContainer {
public:
    using Entry = typename Impl::Entry;
    using EntrySlot = typename decltype(Impl::m_entries)::mapped_type;

    explicit ContainerHandleBase(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) { ++m_impl->m_handleCount; }
    ~ContainerHandleBase() override { --m_impl->m_handleCount; }

    int32_t getContainerID(const void*& id) override
    {
        id = m_impl->m_id.c_str();
        return kCCOK;
    }

    int32_t getMIMEType(const char*& type) override
    {
        type = m_impl->m_mimeType.c_str();
        return kCCOK;
    }

    int32_t setMIMEType(const char* type) override
    {
        m_impl->m_mimeType = type ? type : "";
        return kCCOK;
    }

    int32_t getFirstEntry(ICustomContainerEntry*& entry) override
    {
        m_impl->m_cursorValid = false;
        m_impl->m_cursor.clear();
        return getNextEntry(entry);
    }

    // The walk resumes after the last name it handed out, so entries added or
    // removed meanwhile neither repeat nor stop it.
    int32_t getNextEntry(ICustomContainerEntry*& entry) override
    {
        auto& entries = m_impl->m_entries;
        auto it = m_impl->m_cursorValid ? entries.upper_bound(m_impl->m_cursor) : entries.begin();
        while (it != entries.end() && it->second->removed)
            ++it;
        entry = nullptr;
        m_impl->m_cursorValid = true;
        if (it == entries.end()) {
            m_impl->m_cursor = entries.empty() ? std::string() : entries.rbegin()->first;
            return kCCOK;
        }
        m_impl->m_cursor = it->first;
        entry = entryHandle(it->second);
        return kCCOK;
    }

    // Makes a new container under the id holding the live files and the
    // created folders; a save that fails leaves no container under the id.
    int32_t saveAs(const void* id) override
    {
        try {
            if (!id)
                return kCCFailure;
            std::string target(static_cast<const char*>(id));
            auto* factory = m_impl->m_factory;
            ICustomContainer* copy = nullptr;
            int32_t status = factory->openCustomContainer(id, kContainerNew, copy, nullptr);
            if (status != kCCOK)
                return status;
            for (const auto& [name, e] : m_impl->m_entries) {
                if (e->removed)
                    continue;
                ICustomContainerEntry* made = nullptr;
                if (e->type == kEntryTypeDirectory) {
                    if (!e->saveAs)
                        continue;
                    status = copy->getDirectory(name.c_str(), made, false);
                    if (status == kCCOK)
                        status = made->create();
                } else if (e->type == kEntryTypeFile) {
                    status = copy->getFile(name.c_str(), made, false);
                    if (status == kCCOK)
                        status = saveFileBytes(*e, *made, target, name);
                }
                delete made;
                if (status != kCCOK)
                    break;
            }
            copy->close();
            delete copy;
            if (status != kCCOK) {
                factory->deleteContainer(id);
                return status;
            }
            return kCCOK;
        } catch (...) {
            return kCCFailure;
        }
    }

protected:
    // A new handle on the entry held in the slot.
    virtual ICustomContainerEntry* entryHandle(const EntrySlot& slot) = 0;
    // Gives the saved copy's file entry `made`, named `name` in the container
    // saved under `target`, the bytes of `entry`.
    virtual int32_t saveFileBytes(const Entry& entry, ICustomContainerEntry& made, const std::string& target,
                                  const std::string& name) = 0;

    std::shared_ptr<Impl> m_impl;
};

}  // namespace wadr
