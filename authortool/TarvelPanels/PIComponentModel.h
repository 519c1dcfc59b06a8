// The component parameters model of the Properties panel: a working copy of
// the parameter values of the one selected component instance (a movie clip
// instance of a component symbol, or a compiled clip), reloaded from the
// instance and written back to it as one undoable step.
#pragma once

#include <memory>
#include <string>

#include "Components/UserProps.h"
#include "TarvelPanels/TarvelPISymbol.h"

class CPicObj;
class CPropertyInstance;

namespace tarvel {

class PIComponentModel : public PISymbolModel {
public:
    static constexpr int kModelID = 38;
    static constexpr int kEditUndefined = 59;

    PIComponentModel() { parameters.Clear(); }
    ~PIComponentModel() override { parameters.Clear(); }

    int GetModelID() override { return kModelID; }
    std::u16string GetHelpName() const { return u"HELPID_PI_COMPONENT"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIComponentModel>(); }
    void UpdateModel() override { SetTargetInfo(); }
    void SetTargetInfo() override;

    // Writes the parameter values into the target instance as one step
    // (none when they equal the instance's).
    void UpdateObjProperties();

    // The inspected object (null when none).
    CPicObj* GetTarget() const;
    // The target's parameters (null for none or another kind of object).
    static CPropertyInstance* PropertyInstanceOf(CPicObj* object);

    // The target the controller last rebuilt its rows for.
    CPicObj* lastRefreshedTarget = nullptr;
    CUserProps parameters;
    bool parametersLocked = false;
};

} // namespace tarvel
