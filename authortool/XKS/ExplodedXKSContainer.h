// The folder container: a document that is an ordinary folder on disk whose
// path is the container id; every entry is a file or folder below it.
// Entry states are made lazily, only for the paths the library asks for.
// No entry path leaves the folder: paths are checked, and no symbolic link
// below the folder is followed.
#pragma once

#include "XKS/CCustomContainer.h"
#include "XKS/ContainerFactoryBase.h"
#include "XKS/ContainerHandleBase.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace wadr {

class ExplodedXKSContainerFactory;

struct ExplodedXKSContainerEntryImpl {
    ~ExplodedXKSContainerEntryImpl();
    void closeFile();

    std::string name;
    CustomContainerEntryType type = kEntryTypeNone;
    bool saveAs = false;
    bool removed = false;
    uint32_t stamp = 0;
    std::string fullPath;
    std::string containerPath;
    FILE* file = nullptr;
};

// Entries are shared with their handles and streams.
class ExplodedXKSContainerImpl
    : public ContainerStateBase<ExplodedXKSContainerFactory, ExplodedXKSContainerEntryImpl,
                                std::shared_ptr<ExplodedXKSContainerEntryImpl>> {
public:
    using ContainerStateBase::ContainerStateBase;
    // Opens on the folder, making it when missing; stays closed when it
    // cannot be made.
    void open(CWadrel_Container_OpenMode mode);
};

class ExplodedXKSContainerEntry : public ContainerEntryHandleBase<std::shared_ptr<ExplodedXKSContainerEntryImpl>> {
public:
    using ContainerEntryHandleBase::ContainerEntryHandleBase;
    int32_t remove() override;
    int32_t create() override;
    int32_t getSize(uint64_t& size) override;
    int32_t getModDateTime(uint32_t& stamp) override;
    int32_t openInputStream(xqelt::IQELTInputStream*& stream) override;
    int32_t openOutputStream(xqelt::IQELTOutputStream*& stream, const uint32_t* modStamp, bool flag) override;
};

class ExplodedXKSContainer : public ContainerHandleBase<ExplodedXKSContainerImpl> {
public:
    explicit ExplodedXKSContainer(std::shared_ptr<ExplodedXKSContainerImpl> impl) : ContainerHandleBase(std::move(impl))
    {
    }

    int32_t close() override;
    int32_t entryExists(const char* path, CustomContainerEntryType& type) override;
    int32_t getDirectory(const char* path, ICustomContainerEntry*& entry, bool mustExist) override;
    int32_t getFile(const char* path, ICustomContainerEntry*& entry, bool mustExist) override;

protected:
    ICustomContainerEntry* entryHandle(const std::shared_ptr<ExplodedXKSContainerEntryImpl>& slot) override;
    // Copies the entry's file on disk, when there is one, beside its place in
    // the new folder and then into it.
    int32_t saveFileBytes(const ExplodedXKSContainerEntryImpl& entry, ICustomContainerEntry& made,
                          const std::string& target, const std::string& name) override;
};

class ExplodedXKSContainerFactory
    : public ContainerFactoryBase<ExplodedXKSContainerFactory, ExplodedXKSContainer, ExplodedXKSContainerImpl> {
public:
    ~ExplodedXKSContainerFactory() override;

protected:
    // A folder the list does not hold closed opens from the disk when it is there.
    int32_t openUnheld(const std::string& key, CWadrel_Container_OpenMode mode, ICustomContainer*& container) override;
    long long dumpedSize(const ExplodedXKSContainerEntryImpl& entry) const override;
    void dumpFileDetails(FILE* out, const ExplodedXKSContainerEntryImpl& entry) const override;
};

ICustomContainerFactory* getExplodedXKSContainerFactory();

}  // namespace wadr
