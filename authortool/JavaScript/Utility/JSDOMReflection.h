// The script classes' extended tables and the one reflection map of the
// application. Each class declares its properties and methods once, in rows
// that carry beside what the engine needs a declared type, a return type
// and a parameter signature; registration builds the engine's members from
// the rows and records the class, its typed properties and its methods in
// the map, which stays unchanged until the process ends.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ctemplate {
class TemplateDictionary;
}

// One property row: a null name ends a table. Flags: 1 enumerable, 2
// read-only.
struct JSPropertyExtraSpec {
    const char* name;
    int8_t tinyid;
    uint8_t flags;
    std::string returnType;
};

// A method's native: the call carries the context, the arguments, the
// object (already checked to be of the class and alive) and the row's name.
struct ScriptCall;
using ScriptNative = bool (*)(ScriptCall& call);

// One method row: a null name ends a table. The signature is items
// separated by blanks or tabs, "name:Type" or, optional, "name:Type:default"
// (an empty default stands for the type's own).
struct JSFunctionExtraSpec {
    const char* name;
    ScriptNative call;
    uint16_t nargs;
    std::string returnType;
    std::string params;
};

namespace jsreflection {
constexpr uint8_t kEnumerate = 1;
constexpr uint8_t kReadOnly = 2;
}  // namespace jsreflection

struct KestoDOMParameter {
    std::string name;
    std::string type;
    bool hasDefault = false;
    std::string description;
    std::string defaultValue;
};

struct KestoDOMProperty {
    std::string name;
    std::string className;
    std::string type;
    bool readOnly = false;
    std::string description;
};

struct KestoDOMMethod {
    std::string name;
    std::string className;
    int nargs = 0;
    std::vector<KestoDOMParameter> params;
    std::string returnType;
    std::string description;
    // The return type is neither "void" nor "none", in any letter case.
    bool methodHasReturnType() const;
};

struct KestoDOMObject {
    std::string name;
    std::vector<KestoDOMProperty> properties;
    std::vector<KestoDOMMethod> methods;
    std::string description;
};

class CJSDOMReflection {
public:
    static CJSDOMReflection& getInstance();
    virtual ~CJSDOMReflection() = default;

    // Records the class under its name (a name already recorded keeps its
    // first record). The rows end at their first row without a name.
    void addObjectToDOMMap(const char* className, const JSPropertyExtraSpec* props, const JSFunctionExtraSpec* methods);
    KestoDOMObject buildObjectInfoMap(const char* className, const JSPropertyExtraSpec* props,
                                      const JSFunctionExtraSpec* methods) const;
    // The type of the first row with the name; "String" when none has it.
    static std::string getPropertyReturnType(const char* name, const JSPropertyExtraSpec* rows);
    // The return type (true) or the signature (false) of the first row with
    // the name; "String" when none has it.
    static std::string getFunctionExtraInfo(const char* name, const JSFunctionExtraSpec* rows, bool wantReturnType);
    static std::vector<KestoDOMParameter> parseParameters(const std::string& signature);
    static std::string getParaDefaultValue(const std::string& type);

    const std::map<std::string, KestoDOMObject>& GetMap() const { return m_map; }

    // Writes `outputFolder` + class name + ".as" for every recorded class,
    // the template at `templatePath` expanded with the class's dictionary
    // (JSDOMWrapper.cpp). An unreadable template writes nothing. Every class
    // is tried; the path of the first file that could not be written, or
    // empty when all were (or the template is unreadable).
    std::string generateWrapper(const std::string& outputFolder, const std::string& templatePath);
    // Expands the template with the dictionary into `outputPath`, written
    // beside it and renamed over it, so an old file stays whole when the
    // write fails; false when the template cannot be read or the file
    // cannot be written.
    static bool sendToTemplate(ctemplate::TemplateDictionary* dictionary, const std::string& templatePath,
                               const std::string& outputPath);
    const KestoDOMObject* Find(const std::string& className) const;

private:
    CJSDOMReflection() = default;
    std::map<std::string, KestoDOMObject> m_map;
};

namespace jsreflection {
// How many rows come before a table's closing row.
int CountRows(const JSPropertyExtraSpec* rows);
int CountRows(const JSFunctionExtraSpec* rows);
}  // namespace jsreflection
