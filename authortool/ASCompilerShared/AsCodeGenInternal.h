// Shared by the code generator's sources: the action codes it writes (the
// SWF action records) and the holder of the nodes it makes for itself.
#pragma once

#include "ASCompilerShared/AsNode.h"

namespace ascodegen {

// The values are fixed by the SWF format, so a constant can be added here but not renumbered. The
// list is not sorted by value, so search all of it before adding one. The high bit decides the
// shape of a record: a code below 0x80, such as kActionPop (0x17), is a record of one byte, while
// a code from 0x80 up, such as kActionPush (0x96), is followed by a 16-bit length and that many
// bytes of data.
enum : int {
    kActionNextFrame = 0x04,
    kActionPlay = 0x06,
    kActionStop = 0x07,
    kActionAdd = 0x0A,
    kActionSubtract = 0x0B,
    kActionMultiply = 0x0C,
    kActionDivide = 0x0D,
    kActionEquals = 0x0E,
    kActionLess = 0x0F,
    kActionAnd = 0x10,
    kActionOr = 0x11,
    kActionNot = 0x12,
    kActionStringEquals = 0x13,
    kActionStringLength = 0x14,
    kActionStringExtract = 0x15,
    kActionPop = 0x17,
    kActionToInteger = 0x18,
    kActionGetVariable = 0x1C,
    kActionSetVariable = 0x1D,
    kActionStringAdd = 0x21,
    kActionGetProperty = 0x22,
    kActionSetProperty = 0x23,
    kActionStringLess = 0x29,
    kActionRandomNumber = 0x30,
    kActionMBStringLength = 0x31,
    kActionCharToAscii = 0x32,
    kActionAsciiToChar = 0x33,
    kActionGetTime = 0x34,
    kActionMBStringExtract = 0x35,
    kActionMBCharToAscii = 0x36,
    kActionMBAsciiToChar = 0x37,
    kActionModulo = 0x3F,
    kActionInitArray = 0x42,
    kActionInitObject = 0x43,
    kActionTypeOf = 0x44,
    kActionTargetPath = 0x45,
    // Not an alias of kActionAdd: that one adds numbers, while this one joins strings when an
    // operand is a string.
    kActionAdd2 = 0x47,
    kActionLess2 = 0x48,
    kActionEquals2 = 0x49,
    kActionToNumber = 0x4A,
    kActionToString = 0x4B,
    kActionPushDuplicate = 0x4C,
    kActionGetMember = 0x4E,
    kActionSetMember = 0x4F,
    kActionIncrement = 0x50,
    kActionDecrement = 0x51,
    kActionInstanceOf = 0x54,
    kActionBitAnd = 0x60,
    kActionBitOr = 0x61,
    kActionBitXor = 0x62,
    kActionBitLShift = 0x63,
    kActionBitRShift = 0x64,
    kActionBitURShift = 0x65,
    kActionStrictEquals = 0x66,
    kActionGreater = 0x67,
    kActionStringGreater = 0x68,
    kActionStoreRegister = 0x87,
    kActionConstantPool = 0x88,
    kActionPush = 0x96,
    kActionJump = 0x99,
    kActionIf = 0x9D,
    kActionPreviousFrame = 0x05,
    kActionThrow = 0x2A,
    kActionCastOp = 0x2B,
    kActionDefineLocal = 0x3C,
    kActionEnumerate = 0x46,
    kActionStackSwap = 0x4D,
    kActionEnumerate2 = 0x55,
    kActionGotoFrame = 0x81,
    kActionGoToLabel = 0x8C,
    kActionTry = 0x8F,
    kActionWith = 0x94,
    kActionGotoFrame2 = 0x9F,
    kActionReturn = 0x3E,
    kActionDefineLocal2 = 0x41,
    kActionDefineFunction2 = 0x8E,
    kActionDefineFunction = 0x9B,
    // Has no data of its own, but its code is above 0x7F, so the record still carries a length,
    // which is 0.
    kActionCall = 0x9E,
    kActionToggleQuality = 0x08,
    kActionStopSounds = 0x09,
    kActionSetTarget2 = 0x20,
    kActionCloneSprite = 0x24,
    kActionRemoveSprite = 0x25,
    kActionTrace = 0x26,
    kActionStartDrag = 0x27,
    kActionEndDrag = 0x28,
    kActionFSCommand2 = 0x2D,
    kActionDelete = 0x3A,
    kActionDelete2 = 0x3B,
    kActionCallFunction = 0x3D,
    kActionNewObject = 0x40,
    kActionCallMethod = 0x52,
    kActionNewMethod = 0x53,
    kActionGetURL = 0x83,
    kActionWaitForFrame = 0x8A,
    kActionSetTarget = 0x8B,
    kActionWaitForFrame2 = 0x8D,
    kActionGetURL2 = 0x9A,
    kActionStrictMode = 0x89,
    kActionImplementsOp = 0x2C,
    kActionExtends = 0x69,
};

// Holds a node made for the purpose for as long as the holder lives.
class Held {
public:
    // Null is accepted and makes both the constructor and the destructor do nothing.
    explicit Held(AsNode* node) : m_node(node)
    {
        if (m_node)
            m_node->AddRef();
    }
    // A copied holder would release the same node a second time without having taken a reference
    // for it, so copying is ruled out.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (m_node)
            m_node->Release();
    }
    // Lends the pointer without adding a reference; code that needs the node beyond the holder's
    // life takes its own.
    AsNode* get() const { return m_node; }

private:
    AsNode* m_node;
};

}  // namespace ascodegen
