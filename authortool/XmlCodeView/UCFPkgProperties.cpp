/*
 * Files string values under a path and a property name, and refuses the generic properties
 * outright. updateBegins takes a snapshot of the whole map; updateEnds drops it and keeps the
 * changes, while updateCancelled puts it back. Both closing calls do nothing if no update has
 * begun.
 */
#include "XmlCodeView/UCFPkgProperties.h"

namespace pkg {

const std::string PkgPropertyMgr::fPkgPath = "/";

void PkgPropertyMgr::checkZipName(const std::string& path, UCFPropertyName name)
{
    if (name == kZipPropComment)
        return;
    // These three belong to entries, so they are refused for the package key "/"; the comment is
    // accepted for whatever path is given.
    if ((name == kZipPropDate || name == kZipPropTime || name == kZipPropTypeCreator) && path != fPkgPath)
        return;
    ThrowPackageException(kErrBadArgument);
}

void PkgPropertyMgr::setZipProperty(const std::string& path, UCFPropertyName name, const std::string& value,
                                    bool fromRecords)
{
    checkZipName(path, name);
    ValueElem& elem = fProperties[path][name];
    // A value that came from the zip records does not count as changed; one set by a client does.
    elem.changed = !fromRecords;
    elem.value = value;
}

std::string PkgPropertyMgr::getZipProperty(const std::string& path, UCFPropertyName name, bool* changedOut) const
{
    checkZipName(path, name);
    auto p = fProperties.find(path);
    if (p == fProperties.end())
        return std::string();
    auto v = p->second.find(name);
    if (v == p->second.end())
        return std::string();
    // Reached for a value that was found; for a missing one changedOut keeps what the caller put
    // there.
    if (changedOut)
        *changedOut = v->second.changed;
    return v->second.value;
}

void PkgPropertyMgr::setGenericProperty(const std::string&, UCFPropertyName, const std::string&, bool)
{
    ThrowPackageException(kErrUnsupportedOperation);
}

std::string PkgPropertyMgr::getGenericProperty(const std::string&, UCFPropertyName, bool*) const
{
    ThrowPackageException(kErrUnsupportedOperation);
}

void PkgPropertyMgr::updateBegins()
{
    fBackup = fProperties;
    fInUpdate = true;
}

void PkgPropertyMgr::updateEnds()
{
    if (!fInUpdate)
        return;
    fBackup.clear();
    fInUpdate = false;
}

void PkgPropertyMgr::updateCancelled()
{
    // Only an update that got as far as taking its backup has one to restore.
    if (!fInUpdate)
        return;
    fProperties = fBackup;
    fBackup.clear();
    fInUpdate = false;
}

}  // namespace pkg
