// Action records: one line per action of an ActionScript 1 and 2 list.
#include "selftest/swfdumplib/CInputScript.h"

#include "selftest/swfdumplib/SwfDump.h"
#include "selftest/swfdumplib/XmlEscape.h"

#include <cstring>
#include <string>

namespace swfdumplib {

namespace {

// Texts of the actions whose operands are not decoded, by code.
const char* SimpleActionText(unsigned code)
{
    // Each text carries its own line end, so the caller prints it as it stands. The listed codes
    // from 0x80 up (0x89, 0x8f, 0x94, 0x9e, 0xaa) do have operands; ParseDoAction steps over those
    // by the record's length. A code without an entry, such as 0x16, gets the default text and
    // does not stop the dump.
    switch (code) {
    case 0x04: return "gotoNextFrame\n";
    case 0x05: return "gotoPrevFrame\n";
    case 0x06: return "play\n";
    case 0x07: return "stop\n";
    case 0x08: return "toggleQuality\n";
    case 0x09: return "stopSounds\n";
    case 0x0a: return "add\n";
    case 0x0b: return "subtract\n";
    case 0x0c: return "multiply\n";
    case 0x0d: return "divide\n";
    case 0x0e: return "equal\n";
    case 0x0f: return "lessThan\n";
    case 0x10: return "logicalAnd\n";
    case 0x11: return "logicalOr\n";
    case 0x12: return "logicalNot\n";
    case 0x13: return "stringEqual\n";
    case 0x14: return "stringLength\n";
    case 0x15: return "subString\n";
    case 0x17: return "pop\n";
    case 0x18: return "int\n";
    case 0x1c: return "getVariable\n";
    case 0x1d: return "setVariable\n";
    case 0x20: return "setTargetExpression\n";
    case 0x21: return "stringConcat\n";
    case 0x22: return "getProperty\n";
    case 0x23: return "setProperty\n";
    case 0x24: return "duplicateClip\n";
    case 0x25: return "removeClip\n";
    case 0x26: return "trace\n";
    case 0x27: return "startDragMovie\n";
    case 0x28: return "endDragMovie\n";
    case 0x29: return "stringLessThan\n";
    case 0x2a: return "Kesto 7: Throw\n";
    case 0x2b: return "Kesto 7: Cast\n";
    case 0x2c: return "Kesto 7: Implements\n";
    case 0x30: return "random\n";
    case 0x31: return "mbLength\n";
    case 0x32: return "CharToAscii\n";
    case 0x33: return "AsciiToChar\n";
    case 0x34: return "getTimer\n";
    case 0x35: return "mbStringExtract\n";
    case 0x36: return "mbCharToAscii\n";
    case 0x37: return "mbAsciiToChar\n";
    case 0x3a: return "Kesto 5: Delete\n";
    case 0x3b: return "Kesto 5: Delete2\n";
    case 0x3c: return "Kesto 5: DefineLocal\n";
    case 0x3d: return "Kesto 5: CallFunction\n";
    case 0x3e: return "Kesto 5: Return\n";
    case 0x3f: return "Kesto 5: Modulo\n";
    case 0x40: return "Kesto 5: NewObject\n";
    case 0x41: return "Kesto 5: DefineLocal2\n";
    case 0x42: return "Kesto 5: InitArray\n";
    case 0x43: return "Kesto 5: InitObject\n";
    case 0x44: return "Kesto 5: TypeOf\n";
    case 0x45: return "Kesto 5: TargetPath\n";
    case 0x46: return "Kesto 5: Enumerate\n";
    case 0x47: return "Kesto 5: Add2\n";
    case 0x48: return "Kesto 5: Less2\n";
    case 0x49: return "Kesto 5: Equals2\n";
    case 0x4a: return "Kesto 5: ToNumber\n";
    case 0x4b: return "Kesto 5: ToString\n";
    case 0x4c: return "Kesto 5: PushDuplicate\n";
    case 0x4d: return "Kesto 5: StackSwap\n";
    case 0x4e: return "Kesto 5: GetMember\n";
    case 0x4f: return "Kesto 5: SetMember\n";
    case 0x50: return "Kesto 5: Increment\n";
    case 0x51: return "Kesto 5: Decrement\n";
    case 0x52: return "Kesto 5: CallMethod\n";
    case 0x53: return "Kesto 5: NewMethod\n";
    case 0x54: return "Kesto 6: InstanceOf\n";
    case 0x55: return "Kesto 6: Enumerate2\n";
    case 0x60: return "Kesto 5: BitAnd\n";
    case 0x61: return "Kesto 5: BitOr\n";
    case 0x62: return "Kesto 5: BitXor\n";
    case 0x63: return "Kesto 5: BitLShift\n";
    case 0x64: return "Kesto 5: BitRShift\n";
    case 0x65: return "Kesto 5: BitURShift\n";
    case 0x66: return "Kesto 6: Strict Equality\n";
    case 0x67: return "Kesto 6: Greater\n";
    case 0x68: return "Kesto 6: String Greater\n";
    case 0x89: return "Kesto 5: StrictMode\n";
    case 0x8f: return "Kesto 7: Try\n";
    case 0x94: return "Kesto 5: With\n";
    case 0x9e: return "callFrame\n";
    case 0xaa: return "Kesto 5: QuickTime (deprecated)\n";
    default: return "UNKNOWN?\n";
    }
}

float FloatFromBits(uint32_t bits)
{
    // The bits are copied with memcpy because reading them through a cast pointer would break the
    // aliasing rules. 0x3f800000 gives 1.0.
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double DoubleFromBits(uint64_t bits)
{
    // Expects the high word already in the upper half: 0x3ff0000000000000 gives 1.0.
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace

// Prints actions from the read position until an action code of zero. A read past the end of the
// data also gives zero, so a list without an end mark still stops. The list is not held to the
// tag's end; ParseTags and ParseDefineButton2 set the position again afterwards.
void CInputScript::ParseDoAction(char* indent, signed char isTag, signed char isInit)
{
    // The init form gets its element from ParseTags and the button forms pass isTag as 0, so just
    // the plain action tag is wrapped here.
    const bool wrapped = isTag && !isInit;
    // The parameter list of a function definition (each name after its
    // register number where the form has them) and, with offsets, where the
    // function's body ends.
    auto writeParameters = [&](unsigned params, bool withRegisters) {
        if (!params) {
            dumpstr(output, "  no parameters\n");
            return;
        }
        dumpstr(output, "  parameters: ");
        for (unsigned i = 0; i < params; ++i) {
            // The register byte stands before the name in the data, so it has to be read first.
            const unsigned reg = withRegisters ? ReadU8() : 0;
            const std::string p = XmlSafe(ReadCString(), XmlPlace::CData);
            if (withRegisters)
                dumpstr(output, "%s (reg #%u)%s", p.c_str(), reg, i + 1 < params ? ", " : "");
            else
                dumpstr(output, "%s%s", p.c_str(), i + 1 < params ? ", " : "");
            // A parameter count larger than the data can hold ends here instead of printing up to
            // 65,535 empty names.
            if (position >= data.size()) break;
        }
        dumpstr(output, "\n");
    };
    auto writeBodyLength = [&] {
        // Without offsets the two length bytes stay unread; the main loop skips them when it moves
        // to the end of the record.
        if (!optOffsets)
            return;
        const unsigned body = ReadU16();
        // The body starts right after its length field. With the position at 100 and a length of
        // 10, the last byte is at 109.
        const unsigned long last = static_cast<unsigned long>(position + body - 1);
        dumpstr(output, "      ");
        dumpstr(output, "  body length %u (0x%x), last body byte at offset %lu (0x%lx)\n", body, body, last, last);
    };
    if (wrapped) dumpstr(output, "<tagDoAction>\n");
    dumpstr(output, "<![CDATA[\n");
    for (;;) {
        // Taken before the code is read, so that the printed offset is that of the action itself.
        const uint64_t codeAt = position;
        const unsigned code = ReadU8();
        dumpstr(output, "      ");
        dumpstr(output, "%saction code 0x%02x ", indent, code);
        if (optOffsets)
            dumpstr(output, "offset 0x%lx (%lu) ", static_cast<unsigned long>(codeAt),
                    static_cast<unsigned long>(codeAt));
        // The line of the closing zero action has been printed by now, but without a line end; the
        // newline in front of the CDATA end supplies it.
        if (code == 0) break;
        uint64_t next = position;
        // Codes with the high bit set are followed by a 16-bit operand length; the others are a
        // single byte. Code 0x81 at offset 100 with length 2 has its operand at 103 and the next
        // action at 105.
        if (code >= 0x80) {
            const unsigned length = ReadU16();
            dumpstr(output, "has length %u ", length);
            next = position + length;
        }
        switch (code) {
        case 0x81: dumpstr(output, "gotoFrame %5u\n", unsigned(ReadU16())); break;
        case 0x83: {
            // The text is held in a std::string before the next read, because ReadCString may
            // return a view of a buffer that its next call overwrites.
            const std::string url = XmlSafe(ReadCString(), XmlPlace::CData);
            const std::string target = XmlSafe(ReadCString(), XmlPlace::CData);
            dumpstr(output, "getUrl %s target %s\n", url.c_str(), target.c_str());
            break;
        }
        case 0x87: dumpstr(output, "Kesto 5: StoreRegister, regNo=%u\n", unsigned(ReadU8())); break;
        case 0x88: {
            const unsigned count = ReadU16();
            dumpstr(output, "Kesto 5: ConstantPool\n");
            // The declared count is not enough to go by: the loop also stops at the end of the
            // record and at the end of the data, so a count of 500 in a short record cannot run
            // into the following actions.
            for (unsigned i = 0; i < count && position < next && position < data.size(); ++i) {
                const std::string s = XmlSafe(ReadCString(), XmlPlace::CData);
                dumpstr(output, "      ");
                dumpstr(output, "%s  %3u \"%s\"\n", indent, i, s.c_str());
            }
            break;
        }
        case 0x8a: {
            const unsigned frame = ReadU16();
            const unsigned skip = ReadU8();
            dumpstr(output, "waitForFrame %u skipCount %u\n", frame, skip);
            break;
        }
        case 0x8b:
            // The raw read neither replaces escape characters by a marker nor cuts the text at
            // 1,023 characters, unlike ReadCString.
            dumpstr(output, "setTarget %s\n", XmlSafe(ReadCStringRaw(), XmlPlace::CData).c_str());
            break;
        case 0x8c:
            dumpstr(output, "gotoLabel %s\n", XmlSafe(ReadCStringRaw(), XmlPlace::CData).c_str());
            break;
        case 0x8d: dumpstr(output, "waitForFrameExpression skipCount %u\n", unsigned(ReadU8())); break;
        case 0x8e: {
            const std::string name = XmlSafe(ReadCString(), XmlPlace::CData);
            dumpstr(output, "Kesto 6r46: DefineFunction2 \"%s\"\n", name.c_str());
            const unsigned params = ReadU16();
            const unsigned registers = ReadU8();
            const unsigned flags = ReadU16();
            dumpstr(output, "      ");
            dumpstr(output, "  %u registers, preload/suppress flags 0x%08x\n", registers, flags);
            dumpstr(output, "      ");
            writeParameters(params, true);
            // The function's actions lie behind this record and outside its length, so the main
            // loop prints them as the next actions of the same list.
            writeBodyLength();
            break;
        }
        case 0x96: {
            dumpstr(output, "pushData\n");
            // The values are packed without a count, so the record's length is what ends them.
            // Each round takes at least the type byte, which guarantees that the loop moves on.
            while (position < next && position < data.size()) {
                dumpstr(output, "      ");
                dumpstr(output, "%s  ", indent);
                const unsigned type = ReadU8();
                switch (type) {
                case 0: {
                    const std::string_view text = ReadCString();
                    // The view may point into the shared escape buffer; it is used twice here with
                    // no other string read in between.
                    const std::string hex = UpperHexList(text);
                    dumpstr(output, "pushData (string): %s\n", XmlSafe(text, XmlPlace::CData).c_str());
                    dumpstr(output, "      ");
                    dumpstr(output, "%s", hex.c_str());
                    break;
                }
                case 1: {
                    const uint32_t bits = ReadU32();
                    dumpstr(output, "pushData (float): 0x%08x %.1f\n", bits, double(FloatFromBits(bits)));
                    break;
                }
                // Types 2 and 3 are complete with their type byte; reading an operand would
                // swallow the next value's type.
                case 2: dumpstr(output, "pushData (null): NULL\n"); break;
                case 3: dumpstr(output, "pushData (undefined): ???\n"); break;
                case 4: dumpstr(output, "pushData (register): index is %d\n", int(ReadU8())); break;
                case 5:
                    dumpstr(output, ReadU8() ? "pushData (boolean): TRUE\n" : "pushData (boolean): FALSE\n");
                    break;
                case 6: {
                    // The two halves are each little-endian, but the high half comes first. The
                    // bytes 00 00 f0 3f 00 00 00 00 give high 0x3ff00000 and low 0, which is 1.0.
                    const uint64_t high = ReadU32();
                    const uint64_t low = ReadU32();
                    dumpstr(output, "pushData (double): %.1f\n", DoubleFromBits(high << 32 | low));
                    break;
                }
                case 7: dumpstr(output, "pushData (integer): %i\n", static_cast<int32_t>(ReadU32())); break;
                case 8: dumpstr(output, "pushData (8-bit constant): index is %d\n", int(ReadU8())); break;
                case 9: dumpstr(output, "pushData (16-bit constant): index is %d\n", int(ReadU16())); break;
                // Nothing is known of the operand's size here, so just the type byte is consumed
                // and the following byte is taken as a type.
                default: dumpstr(output, "pushData (unknown): UNKNOWN?\n"); break;
                }
            }
            break;
        }
        case 0x99:
        case 0x9d: {
            // The offset is signed and counts from the end of the branch record. A branch at 32
            // has its operand at 35 and 36, so the position is then 37; the stored 0xfffb is -5
            // and leads back to 32.
            const int16_t offset = static_cast<int16_t>(ReadU16());
            dumpstr(output, code == 0x99 ? "branchAlways offset: %d" : "branchIfTrue offset: %d", int(offset));
            if (optOffsets) dumpstr(output, " (dest = %d)", static_cast<int>(int64_t(position) + offset));
            dumpstr(output, "\n");
            break;
        }
        case 0x9a: {
            const unsigned flags = ReadU8();
            if (flags == 0) {
                dumpstr(output, "getUrl2 sendvars= (0x%02x) Don't send\n", 0u);
                // This leaves the switch, not the action loop, so the step to the next record
                // below still happens.
                break;
            }
            dumpstr(output, "getUrl2 sendvars= (0x%02x) ", flags);
            static const struct {
                unsigned bit;
                const char* name;
            } kNames[] = {{0x01, "GET"}, {0x02, "POST"}, {0x20, "loadPolicyFile"}, {0x40, "loadTarget"},
                          {0x80, "loadVariables"}};
            bool first = true;
            // The bits are tested one by one since several may be set: 0x41 prints "GET,
            // loadTarget".
            for (const auto& n : kNames) {
                if (!(flags & n.bit)) continue;
                dumpstr(output, "%s%s", first ? "" : ", ", n.name);
                first = false;
            }
            dumpstr(output, "\n");
            break;
        }
        case 0x9b: {
            const std::string name = XmlSafe(ReadCString(), XmlPlace::CData);
            dumpstr(output, "Kesto 5: DefineFunction \"%s\"\n", name.c_str());
            const unsigned params = ReadU16();
            dumpstr(output, "      ");
            writeParameters(params, false);
            writeBodyLength();
            break;
        }
        case 0x9f: {
            // Bit 0 chooses play or stop; bit 1 says that a 16-bit scene bias follows. Flags of 3
            // therefore print "Play" and then read the bias.
            const unsigned flags = ReadU8();
            dumpstr(output, (flags & 1) ? "gotoExpression and Play" : "gotoExpression and Stop");
            if (flags & 2)
                dumpstr(output, "; scene bias: %u\n", unsigned(ReadU16()));
            else
                dumpstr(output, "\n");
            break;
        }
        default: dumpstr(output, "%s", SimpleActionText(code)); break;
        }
        // A length that points past the data is reported once; the next code read then gives zero
        // and ends the list.
        if (next > data.size()) dumpstr(output, "WARNING: Last tag's length is greater than file length\n");
        // The record's length decides where the next action starts, however much of the operands a
        // case has read.
        position = next;
    }
    dumpstr(output, "\n]]>\n");
    if (wrapped) dumpstr(output, "</tagDoAction>\n");
}

} // namespace swfdumplib
