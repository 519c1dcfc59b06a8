// The settings of a script-defined tool (the options its settings file
// declares). Tool entries own them.
#pragma once

class CToolSettings
{
public:
    virtual ~CToolSettings() = default;
};
