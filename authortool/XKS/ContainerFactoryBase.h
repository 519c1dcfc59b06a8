// The bookkeeping every container factory of the program shares: the list of
// containers by id, opening one (a fresh one for mode 2, a closed one again for
// modes 0 and 1), forgetting one, and the dump of the list.
//
// `Factory` is the factory deriving from this; `Container` is its handle, made
// from a `std::shared_ptr<Impl>`; `Impl` is the container state, made from
// (`Factory*`, id), with `open(mode)`, `m_open`, `m_mimeType`, and `m_entries`
// (name to pointer to `Impl::Entry`, each with `removed` and `type`).
#pragma once

#include "XKS/CCustomContainer.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace wadr {

template <class Factory, class Container, class Impl>
class ContainerFactoryBase : public ICustomContainerFactory {
public:
    using Entry = typename Impl::Entry;

    int32_t openCustomContainer(const void* id, CWadrel_Container_OpenMode mode, ICustomContainer*& container,
                                xqelt::QELTAllocator*) override
    {
        try {
            if (!id)
                return kCCFailure;
            std::string key(static_cast<const char*>(id));
            auto it = m_containers.find(key);
            if (mode == kContainerRead || mode == kContainerUpdate) {
                if (it != m_containers.end() && !it->second->m_open) {
                    container = new Container(it->second);
                    it->second->open(mode);
                    return kCCOK;
                }
                return openUnheld(key, mode, container);
            }
            if (mode == kContainerNew) {
                if (it != m_containers.end()) {
                    if (it->second->m_open)
                        return kCCFailure;
                    m_containers.erase(it);
                }
                return openFresh(key, mode, container);
            }
            return kCCFailure;
        } catch (...) {
            return kCCFailure;
        }
    }

    void dumpContainers(FILE* out) override
    {
        std::fprintf(out, "BEGIN dumpContainers\n");
        std::fprintf(out, "\tContainer Count: %ld\n", static_cast<long>(m_containers.size()));
        for (const auto& [id, impl] : m_containers) {
            std::fprintf(out, "\t\tContainer: %s\n", id.c_str());
            std::fprintf(out, "\t\t\tMIMEType: %s\n", impl->m_mimeType.c_str());
            for (const auto& [name, e] : impl->m_entries) {
                if (e->removed)
                    continue;
                std::fprintf(out, "\t\t\t%s\n", name.c_str());
                if (e->type != kEntryTypeFile)
                    continue;
                std::fprintf(out, "\t\t\t\tSize: %lld", dumpedSize(*e));
                dumpFileDetails(out, *e);
                std::fprintf(out, "\n");
            }
        }
        std::fprintf(out, "END dumpContainers\n");
    }

    // Forgets the container under the id; handles still open keep its state.
    void deleteContainer(const void* id)
    {
        if (id)
            m_containers.erase(std::string(static_cast<const char*>(id)));
    }

protected:
    // Makes a new container under the key, in place of any held there, and
    // opens it.
    int32_t openFresh(const std::string& key, CWadrel_Container_OpenMode mode, ICustomContainer*& container)
    {
        auto impl = std::make_shared<Impl>(static_cast<Factory*>(this), key);
        m_containers[key] = impl;
        container = new Container(impl);
        impl->open(mode);
        return kCCOK;
    }

    // Opening for reading or update a container the list holds no closed
    // state for: absent from the list, or open already.
    virtual int32_t openUnheld(const std::string& key, CWadrel_Container_OpenMode mode,
                               ICustomContainer*& container) = 0;
    // The size the dump gives a file entry.
    virtual long long dumpedSize(const Entry& entry) const = 0;
    // What the dump writes after a file entry's size, on the same line.
    virtual void dumpFileDetails(FILE*, const Entry&) const {}

    std::map<std::string, std::shared_ptr<Impl>> m_containers;
};

}  // namespace wadr
