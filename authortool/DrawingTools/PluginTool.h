// The script object of a tool entry: the tool as the scripts see it. Tool
// entries own their peers; a peer's script object stays the same while the
// peer lives and is dead once it goes.
#pragma once

#include "ObjectStore/ScriptLink.h"

class JSObjToolPeer : public JSScriptPeer
{
};
