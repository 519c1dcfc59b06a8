package corvane.asc.authoring;

import verdallion.asc.util.ObjectList;

/** One class of a compile: a generated timeline class or a class file. */
public class AuthCompilerPlug extends CompilerPlug {
    public String script;
    public String scriptname;
    public String filename;
    public String classname;
    public String base_classname;
    public String expectedBaseClass;
    public ObjectList instanceNameNames;
    public ObjectList instanceNameTypes;
    public String initScriptString;
    public boolean make_movieclip;
    public boolean class_provided;
    public boolean isSwcPlug;
    public String swcPlugSymbolName;
    public boolean exportInFirstFrame;
    public boolean linkedToLibrarySymbol;
    public boolean compiledClipSymbol;
    public boolean onStageBeforeExportFrame;
}
