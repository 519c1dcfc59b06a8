// A script scope: one global window object, bound to a drawing document or
// to none, with an optional script file compiled into it when it opens.
// The base class keeps a scope without an engine; the engine's scope
// (SpiderMonkeyJsksDoc, JavaScript/Interp/JSInterp.h) opens and closes it
// through the script host. Whoever owns a scope closes it before deleting it.
#pragma once

#include <memory>

#include "mivrel/String.h"

class CSketchDoc;
class JSObject;

class JsksDoc {
public:
    // Deferred-close states.
    static constexpr int kNoDeferredClose = 0;
    static constexpr int kDeferredCloseWithPrompt = 1;
    static constexpr int kDeferredCloseWithoutPrompt = 2;

    explicit JsksDoc(CSketchDoc* doc = nullptr) : m_doc(doc) {}
    JsksDoc(const JsksDoc&) = delete;
    JsksDoc& operator=(const JsksDoc&) = delete;
    virtual ~JsksDoc() = default;

    // Opens the scope without a script (the path is emptied).
    virtual bool OpenJsksDoc();
    // Opens the scope and compiles the script file `path` into it.
    virtual bool OpenJsksDoc(const CString& path);
    virtual void CloseJsksDoc() {}
    virtual bool ScriptIsExecuting() const { return false; }

    JSObject* GetJavaScriptRoot() const { return m_root; }
    JSObject** GetJavaScriptRootPtr() { return &m_root; }
    CString* GetJavaScriptCompileErrors() { return &m_compileErrors; }
    const CString& GetScriptPath() const { return m_scriptPath; }
    CSketchDoc* GetDocument() const { return m_doc; }
    int GetDeferredClose() const { return m_deferredClose; }
    void SetDeferredClose(int state) { m_deferredClose = state; }

    // A new scope for `doc` (null: for no document) from the installed
    // factory, owned by the caller; null while none is installed.
    static JsksDoc* GetJsksDoc(CSketchDoc* doc);
    // Installs the factory (null: none); the previous one is deleted unless
    // it is the same object.
    static void SetJsksDocFactory(std::unique_ptr<class JsksDocFactory> factory);
    static JsksDocFactory* GetJsksDocFactory();

protected:
    JSObject* m_root = nullptr;
    CString m_compileErrors;
    CString m_scriptPath;
    CSketchDoc* m_doc = nullptr;
    int m_deferredClose = kNoDeferredClose;
};

class JsksDocFactory {
public:
    virtual ~JsksDocFactory() = default;
    // A plain scope without an engine.
    virtual JsksDoc* GetJsksDoc(CSketchDoc* doc) { return new JsksDoc(doc); }
};
