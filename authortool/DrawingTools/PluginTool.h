// The script object of a tool entry: the tool as the scripts see it. Tool
// entries own their peers.
#pragma once

class JSObjToolPeer
{
public:
    virtual ~JSObjToolPeer() = default;
};
