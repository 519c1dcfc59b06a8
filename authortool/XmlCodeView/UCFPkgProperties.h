// Named string properties of a package and its entries. The zip properties
// (DOS date, DOS time, type and creator of entries; the archive comment of the
// package) travel with the zip records; the generic ones need a client XML
// parser, which nothing supplies, so they are refused.
#pragma once

#include "XmlCodeView/UCFPkgBase.h"

#include <map>

namespace pkg {

class BasePackage;

class PkgPropertyMgr {
public:
    struct ValueElem {
        bool changed = false;
        std::string value;
    };
    using PropertyMap = std::map<std::string, std::map<UCFPropertyName, ValueElem>>;

    // The key under which the package's own properties are filed.
    static const std::string fPkgPath;

    explicit PkgPropertyMgr(BasePackage* package) : fPackage(package) {}

    void setZipProperty(const std::string& path, UCFPropertyName name, const std::string& value, bool fromRecords);
    std::string getZipProperty(const std::string& path, UCFPropertyName name, bool* changedOut = nullptr) const;
    void setGenericProperty(const std::string& path, UCFPropertyName name, const std::string& value, bool fromFile);
    std::string getGenericProperty(const std::string& path, UCFPropertyName name, bool* changedOut = nullptr) const;

    void updateBegins();
    void updateEnds();
    void updateCancelled();
    bool isInUpdate() const { return fInUpdate; }

    void clearPackage() { fPackage = nullptr; }
    BasePackage* getPackage() const { return fPackage; }

private:
    static void checkZipName(const std::string& path, UCFPropertyName name);

    BasePackage* fPackage;
    bool fInUpdate = false;
    PropertyMap fProperties;
    PropertyMap fBackup;
};

}  // namespace pkg
