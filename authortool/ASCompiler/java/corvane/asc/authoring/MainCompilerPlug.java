package corvane.asc.authoring;

/** The main unit of a compile: the settings every class of it shares. */
public class MainCompilerPlug extends CompilerPlug {
    public String language;
    public String enabled_file;
    public int flags;
    public String kestoVersion;
    public String kestoBuild;
    public String kestoPlatform;
    public String swcFileName;
    /** Keys of the SWC files of the document, each followed by a comma. */
    public String swcHashKeys;
    public String playerGlobalSwcPath;
    public String sourcePathStr;
    public String libPathStr;
    public String extLibPathStr;
    public String rslPathsStr;
    public String configConstStr;
    public int swfVersion;
    public String plyxInfoXMLPath;
    public AuthCompilerPlug docClassPlug;

    public static final int FLAG_DEBUG = 0x1;
    public static final int FLAG_STRICT = 0x2;
    public static final int FLAG_PARSE_ONLY = 0x8 | 0x10;
    public static final int FLAG_USE_AS3_NAMESPACE = 0x40;
    public static final int FLAG_OMIT_TRACE = 0x200;
}
