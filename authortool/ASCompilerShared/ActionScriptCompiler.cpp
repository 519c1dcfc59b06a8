/*
 * Turns ActionScript source into a framed block of action bytes. Compile decodes the source to
 * UTF-16 and hands it to CompileText, which opens the framing, lets the code generator parse and
 * record, and closes the framing into m_outputBytes. The code generator writes through
 * m_actionRecorder into m_writer, so all three work on the same buffer. Archive building feeds the
 * code generator directly and skips the framing.
 */
#include "ASCompilerShared/ActionScriptCompiler.h"

#include <cstring>
#include <string_view>

#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AscFile.h"
#include "ASCompilerShared/AsCodeGen.h"
#include "ASCompilerShared/AsMsgsInternal.h"
#include "ASCompilerShared/AsPackageManager.h"
#include "ASCompilerShared/AsParse.h"
#include "Utility/MultiByteText.h"
#include "revozodod/UTF.h"

ActionScriptCompiler::ActionScriptCompiler(int playerVersion, AsActionsContainerInfo* info, ACTIONTYPE type,
                                           unsigned long flags, int asVersion)
    : m_actionType(type), m_info(info), m_playerVersion(playerVersion), m_flags(flags)
{
    // Built in order of dependence: the action recorder needs the writer, and the code generator
    // takes both recorders as raw pointers. The debug recorder stays null unless info asks for
    // debugging, so its users have to test for it.
    m_writer = std::make_unique<AsRecorder>();
    m_actionRecorder = std::make_unique<ActionRecorder>(m_writer.get());
    if (info && info->debug)
        m_debugRecorder = std::make_unique<AscDebugRecorder>();
    m_codeGen = std::make_unique<AsCodeGen>(this, type, playerVersion, m_actionRecorder.get(), m_debugRecorder.get(),
                                            info, static_cast<unsigned>(flags), asVersion);
}

ActionScriptCompiler::~ActionScriptCompiler()
{
    m_outputBytes.reset();
    m_debugRecorder.reset();
    m_codeGen.reset();
    m_actionRecorder.reset();
    m_writer.reset();
}

bool ActionScriptCompiler::GetMathXML(CString& path)
{
    path.Empty();
    return false;
}

CString ActionScriptCompiler::ResolveErrorFilePath()
{
    // An empty path makes Compile leave the current error file path alone.
    return CString();
}

void ActionScriptCompiler::CleanCompiler()
{
    m_codeGen->CleanCompiler();
}

int ActionScriptCompiler::GetFeatureSupport(const char16_t*)
{
    return 2;
}

CString ActionScriptCompiler::ResolveInclude(const char16_t* path, const char16_t*)
{
    return CString(path ? path : u"");
}

int ActionScriptCompiler::ResolvePrevScene()
{
    return 0;
}

int ActionScriptCompiler::ResolveNextScene()
{
    return 0;
}

int ActionScriptCompiler::ResolveFrame(const char16_t*)
{
    return 0;
}

int ActionScriptCompiler::ResolveScene(const char16_t*)
{
    return 0;
}

bool ActionScriptCompiler::AllowEvalOnLeftSide()
{
    return m_playerVersion < 6;
}

void ActionScriptCompiler::ShowWarning(int) {}

void ActionScriptCompiler::ReportError(AsError*) {}

// What source means depends on the other arguments: a path if isFile is set, otherwise text whose
// real character type is given by encoding. An empty or unreadable file returns false before
// CompileText, so the output and m_errors of the previous compile remain.
bool ActionScriptCompiler::Compile(const char16_t* source, bool isFile, ASENCODING encoding, bool generate)
{
    const CString errorFile = ResolveErrorFilePath();
    if (!errorFile.IsEmpty())
        AsMsgsInternal::SetErrorFilePath(errorFile);
    m_codeGen->SetCurrentFileName(isFile && source ? CString(source) : CString());

    if (isFile) {
        const CString text = AscReadFile(source, static_cast<AscEncoding>(encoding));
        if (text.IsEmpty())
            return false;
        return CompileText(text, generate);
    }
    // For the byte encodings the pointer really refers to chars, passed through the char16_t
    // parameter by CompileScript, so it is cast back before any reading.
    const char* bytes = reinterpret_cast<const char*>(source);
    switch (encoding) {
    case kEncodingMultiByte: {
        if (!bytes)
            return CompileText(u"", generate);
        // The first call only measures and the second fills the buffer, so both need the same code
        // page. One unit more than measured is allocated for the terminator, which is placed by
        // the count actually made.
        const int units = CUTFConversion::MBCharToWideChar(bytes, 0, nullptr, 0, AscMultiByteCodePage());
        auto text = std::make_unique<char16_t[]>(static_cast<size_t>(units) + 1);
        const int made = CUTFConversion::MBCharToWideChar(bytes, 0, text.get(), units, AscMultiByteCodePage());
        text[static_cast<size_t>(made)] = 0;
        return CompileText(text.get(), generate);
    }
    case kEncodingUTF8: {
        // Null is replaced by an empty view because building a string_view from a null pointer is
        // undefined.
        const std::u16string text = revozodod::utility::UTF8to16(bytes ? std::string_view(bytes) : std::string_view());
        return CompileText(text.c_str(), generate);
    }
    default:
        return CompileText(source ? source : u"", generate);
    }
}

// Empties the recorders and writes the opening of the block, so calling it again discards whatever
// was recorded. For clip events it reserves the combined event flags, 4 bytes from player version
// 6 and 2 below that, and remembers their position for EndFraming.
void ActionScriptCompiler::BeginFraming()
{
    m_writer->Clear();
    if (m_debugRecorder)
        m_debugRecorder->Clear();
    const bool clip = m_actionType == kActionClipEvents;
    m_actionRecorder->BeginBlock(m_actionType == kActionButton, clip);
    if (clip) {
        m_writer->PutWord(0);
        m_clipFlagsPosition = m_writer->GetPos();
        if (m_playerVersion >= 6)
            m_writer->PutDWord(0);
        else
            m_writer->PutWord(0);
    }
    // The condition of a button's first record: release.
    m_actionRecorder->SetCondition(8);
}

// Closes the block and copies it out of the writer. The end marker of clip events must have the
// same width as the flags reserved in BeginFraming.
void ActionScriptCompiler::EndFraming()
{
    if (m_actionType == kActionClipEvents) {
        const bool wide = m_playerVersion >= 6;
        if (wide)
            m_writer->PutDWord(0);
        else
            m_writer->PutWord(0);
        // The combined flags are known only after parsing, so the writer goes back to fill the
        // reserved place and then returns to the end, where writing left off.
        const int end = m_writer->GetPos();
        m_writer->SetPos(m_clipFlagsPosition);
        const unsigned flags = m_codeGen->GetAllClipEvents();
        if (wide)
            m_writer->PutDWord(flags);
        else
            m_writer->PutWord(static_cast<unsigned short>(flags));
        m_writer->SetPos(end);
    } else {
        // Action code 0 marks the end of an action list.
        m_actionRecorder->BeginAction(0);
    }
    // The copy keeps the output independent of the writer, which the next BeginFraming clears.
    const int length = m_writer->GetLength();
    m_outputBytes = std::make_unique<unsigned char[]>(static_cast<size_t>(length));
    if (length > 0)
        std::memcpy(m_outputBytes.get(), m_writer->GetData(), static_cast<size_t>(length));
    m_outputLength = length;
}

// Errors are told through m_errors, while the return value is just the inverse of warningsOnly.
// After a field overflow, for instance, result is -1 and warningsOnly false, so m_errors is set
// and the function returns true.
bool ActionScriptCompiler::CompileText(const char16_t* text, bool generate)
{
    BeginFraming();
    m_outputBytes.reset();
    bool warningsOnly = false;
    int result = m_codeGen->ParseScript(text, warningsOnly, generate);
    // A field that could not hold its value drops the block.
    if (const int overflow = m_actionRecorder->GetOverflowError()) {
        // Checked before the parse result, since an overflow can occur in a script that parsed
        // without errors.
        m_codeGen->ReportError(nullptr, overflow, -1);
        result = -1;
        warningsOnly = false;
        BeginFraming();
    } else if (result == -1) {
        // A block with errors keeps its framing only.
        BeginFraming();
    }
    // With generate set, EndFraming replaces this by the length of the framed block, so -1 remains
    // as the length only when nothing is generated.
    m_outputLength = result;
    m_errors = result == -1;
    if (generate)
        EndFraming();
    return !warningsOnly;
}

bool ActionScriptCompiler::CompileScript(const char16_t* text, ASENCODING encoding, bool generate)
{
    return Compile(text, false, encoding, generate);
}

bool ActionScriptCompiler::CompileScript(const void* bytes, ASENCODING encoding, bool generate)
{
    return Compile(static_cast<const char16_t*>(bytes), false, encoding, generate);
}

// Registers the source text under its class name in the global file table, if there is one, and
// then parses it with the archive paths set. It returns true once the source has been read and is
// not empty; the parse result is not passed on, and m_errors and m_outputBytes are not updated.
bool ActionScriptCompiler::BuildASArchives(const char16_t* sourcePath, const char16_t* archivePath,
                                           const char16_t* classPathRoot, const char16_t* className,
                                           ASENCODING encoding)
{
    const CString text = AscReadFile(sourcePath, static_cast<AscEncoding>(encoding));
    if (text.IsEmpty())
        return false;
    const CString name(className ? className : u"");
    if (std::map<CString, CString>* files = AsCompiler::GetGlobalFileTable())
        (*files)[name] = text;
    // The paths must be in place before ParseScript runs, as the parse receives only the text.
    m_codeGen->SetupForArchives(CString(sourcePath), CString(archivePath ? archivePath : u""),
                                CString(classPathRoot ? classPathRoot : u""), name, false);
    m_codeGen->SetCurrentFileName(CString(sourcePath));
    bool warningsOnly = false;
    m_codeGen->ParseScript(text, warningsOnly, true);
    return true;
}

void ActionScriptCompiler::SetPackageManager(AsPackageManager* manager)
{
    m_codeGen->SetPackageManager(manager);
}

void ActionScriptCompiler::SetActionScriptVersion(int version)
{
    m_codeGen->SetActionScriptVersion(version);
}

// Touches no member of this object: the state shut down here is shared, so no other compiler
// should be in use at the time.
void ActionScriptCompiler::Shutdown()
{
    AsKeywords::Shutdown();
    AsProperties::Shutdown();
    AsKeyboard::Shutdown();
    AsParse::Shutdown();
    AsPackageManager::Shutdown();
    AsCodeGen::Shutdown();
}
