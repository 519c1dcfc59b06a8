// The memory container: every entry is a byte array held in the process.
// The document layer keeps clipboard documents in it, writing one in mode 1
// and reading it back in mode 0 as often as needed.
#pragma once

#include "XKS/CCustomContainer.h"
#include "XKS/ContainerFactoryBase.h"
#include "XKS/ContainerHandleBase.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wadr {

class MemContainerFactory;

struct MemContainerEntryImpl {
    std::string name;
    CustomContainerEntryType type = kEntryTypeNone;
    bool saveAs = false;
    bool removed = false;
    bool streamOpen = false;
    uint64_t cursor = 0;
    std::vector<uint8_t> data;  // its size is the entry's size
};

// The container owns its entries; handles and streams only refer to them.
class MemContainerImpl
    : public ContainerStateBase<MemContainerFactory, MemContainerEntryImpl, std::unique_ptr<MemContainerEntryImpl>> {
public:
    using ContainerStateBase::ContainerStateBase;
    void open(CWadrel_Container_OpenMode mode)
    {
        m_open = true;
        m_mode = mode;
    }
};

class MemContainerEntry : public ContainerEntryHandleBase<MemContainerEntryImpl*> {
public:
    MemContainerEntry(std::shared_ptr<MemContainerImpl> owner, MemContainerEntryImpl* impl)
        : ContainerEntryHandleBase(impl), m_owner(std::move(owner))
    {
    }
    int32_t remove() override;
    int32_t create() override;
    int32_t getSize(uint64_t& size) override;
    int32_t openInputStream(xqelt::IQELTInputStream*& stream) override;
    int32_t openOutputStream(xqelt::IQELTOutputStream*& stream, const uint32_t* modStamp, bool flag) override;

private:
    std::shared_ptr<MemContainerImpl> m_owner;  // keeps the entry alive
};

class MemContainer : public ContainerHandleBase<MemContainerImpl> {
public:
    explicit MemContainer(std::shared_ptr<MemContainerImpl> impl) : ContainerHandleBase(std::move(impl)) {}

    int32_t close() override;
    int32_t entryExists(const char* path, CustomContainerEntryType& type) override;
    int32_t getDirectory(const char* path, ICustomContainerEntry*& entry, bool mustExist) override;
    int32_t getFile(const char* path, ICustomContainerEntry*& entry, bool mustExist) override;
    // A memory container names no folder on disk: moving and copying work
    // on its own entries.
    int32_t moveDirectory(const char* from, const char* to) override;
    int32_t copyDirectory(const char* from, const char* to, bool flag) override;

protected:
    ICustomContainerEntry* entryHandle(const std::unique_ptr<MemContainerEntryImpl>& slot) override;
    // Writes the entry's bytes, when it has any, through the copy's stream.
    int32_t saveFileBytes(const MemContainerEntryImpl& entry, ICustomContainerEntry& made, const std::string& target,
                          const std::string& name) override;

private:
    int32_t getEntry(const char* path, CustomContainerEntryType type, ICustomContainerEntry*& entry, bool mustExist);
};

class MemContainerFactory : public ContainerFactoryBase<MemContainerFactory, MemContainer, MemContainerImpl> {
protected:
    // Only containers made in this process exist: there is nothing else to open.
    int32_t openUnheld(const std::string&, CWadrel_Container_OpenMode, ICustomContainer*&) override
    {
        return kCCFailure;
    }
    long long dumpedSize(const MemContainerEntryImpl& entry) const override
    {
        return static_cast<long long>(entry.data.size());
    }
};

ICustomContainerFactory* getMemContainerFactory();

}  // namespace wadr
