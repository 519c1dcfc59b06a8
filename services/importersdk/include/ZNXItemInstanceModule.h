// "ZNXItemInstanceModule" 6.0: instances of library symbols on keyframes
// and in groups, their transformation, colour, name, scripts and
// transformation point, and the test and repair of instance names.
#pragma once

#include "ZNXTypes.h"

class ZNXItemInstanceModule {
public:
    // 0 and 2 keep a script's text, 1 stores its canonical form.
    enum ZNXASEditMode : int { kZNXKeepText = 0, kZNXNormalise = 1, kZNXKeepTextToo = 2 };

    // An instance of the symbol (a record of the library module) in front
    // of everything else in the keyframe or group.
    virtual int CreateItemInstance(void*& instance, void* container, void* libraryItem) = 0;
    // Concatenated onto the instance's matrix.
    virtual int ApplyTransformation(void* instance, ZNXMatrix& matrix) = 0;
    // Percentages -100..100, offsets -255..255; anything else answers 9.
    virtual int ApplyColorTransformation(void* instance, const short& redPercent, const short& greenPercent,
                                         const short& bluePercent, const short& alphaPercent, const short& redOffset,
                                         const short& greenOffset, const short& blueOffset,
                                         const short& alphaOffset) = 0;
    // Movie clip and button instances only; the name is not checked.
    virtual int AssignInstanceNameUC(void* instance, const char16_t* name) = 0;
    virtual int AssignInstanceName(void* instance, const char* name) = 0;
    // Whether scripts can use the name: an identifier that is no keyword
    // and no built-in function name (the empty name counts as valid).
    virtual int ValidateInstanceNameUC(const char16_t* name, bool& valid) = 0;
    virtual int ValidateInstanceName(const char* name, bool& valid) = 0;
    // Repairs the name in place, keeping its length: units that cannot be
    // in an identifier become "_", then the first, second, ... unit of a
    // reserved name until it is none.
    virtual int FixBadInstanceName(char* name) = 0;
    virtual int FixBadInstanceNameUC(const char16_t* name) = 0;
    // A movie clip's or button's script.
    virtual int SetActionScriptUC(void* instance, const char16_t* script, ZNXASEditMode mode) = 0;
    virtual int SetActionScript(void* instance, const char* script, ZNXASEditMode mode) = 0;
    // The transformation point becomes the centre of the instance's bounds.
    virtual int DefaultRotationPoint(void* instance) = 0;
    virtual ~ZNXItemInstanceModule() = default;
};
