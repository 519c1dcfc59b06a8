// The values and the module access object shared by the application and
// importer plug-ins. Plug-ins are built apart from the application against
// these headers alone: the member order and widths of the records, and the
// order of the virtual operations of every class, never change. No type of
// a standard library crosses between the two; text is UTF-8 (`char`) or
// UTF-16 (`char16_t`), zero-terminated.
#pragma once

// Status codes answered by module operations.
enum ZNXStatus : int {
    kZNXOk = 0,
    kZNXNotFound = 1,       // module access: no module of that name and version
    kZNXNoPage = 3,         // the import has no target page
    kZNXFailed = 4,         // something the operation needs is missing, or it failed inside
    kZNXWrongKind = 5,      // an argument is not of the kind the operation takes (or not known)
    kZNXNotCreated = 6,     // an object or shape edge was not created
    kZNXBadIndex = 7,       // a scene index past the last scene
    kZNXNoItem = 8,         // no such item; no actions
    kZNXNullArgument = 9,   // a required argument is null (or an argument out of its range)
    kZNXBadLayerIndex = 10, // a layer index past the last layer
    kZNXNoFile = 11,        // the file does not exist
    kZNXBadFile = 12,       // the file does not read, or its format is not offered
    kZNXNoColorTable = 13,  // an indexed bitmap without its colour table
    kZNXScriptError = 14,   // a script that does not parse (its text is kept)
    kZNXRefused = 15,       // the preference store refused a value
};

// 16.16 fixed-point numbers and twips, in 64-bit members of which the
// application reads the low 32 bits.
struct ZNXMatrix {
    long a;  // x scale, 16.16
    long b;  // rotate-skew, 16.16
    long c;  // rotate-skew, 16.16
    long d;  // y scale, 16.16
    long tx; // twips
    long ty; // twips
};

struct ZNXRect {
    long left;
    long top;
    long right;
    long bottom;
};

struct ZNXPoint {
    long x;
    long y;
};

struct ZNXColor {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    unsigned char alpha; // 255 opaque
};

#pragma pack(push, 1)
struct ZNXGradientColorRamp15 {
    unsigned char count;      // entries in use, at most 15
    unsigned char ratios[16]; // positions 0..255; the sixteenth is not read
    ZNXColor colors[15];
};
#pragma pack(pop)
static_assert(sizeof(ZNXGradientColorRamp15) == 77, "the ramp is a 77-byte record");

class ZNXModuleList;

// What a plug-in receives to ask for modules by name and version (major
// number above the low 16 bits, minor number in them: 0x60000 is 6.0).
class ZNXMAC {
public:
    ZNXMAC();
    ~ZNXMAC();
    ZNXMAC(const ZNXMAC&) = delete;
    ZNXMAC& operator=(const ZNXMAC&) = delete;

    // 0 and the module in `*module`; 1 when no module of that exact name
    // has the major version and at least the minor one (`*module` untouched).
    virtual int ZNXAcquireModule(const char* name, long version, void** module);

private:
    ZNXModuleList* m_moduleList;
};

// The version of the modules of this interface.
constexpr long kZNXModuleVersion6 = 0x60000;
