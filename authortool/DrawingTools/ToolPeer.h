#pragma once

#include "ObjectStore/ScriptLink.h"

class CToolButtonDescriptor;

// The script object of a tool entry: the tool as the scripts see it. Tool
// entries own their peers; a peer's script object stays the same while the
// peer lives and is dead once it goes. A peer is bound to the entry (slot
// and index) it was made for, or to the first script tool current when
// one of its methods needs an entry.
class JSObjToolPeer : public JSScriptPeer
{
public:
    CToolButtonDescriptor* slot = nullptr;
    int index = -1;
};

