package corvane.asc.authoring;

/**
 * The program's callbacks without setMissingLibraries, for the program's
 * tests: binding the compiler must fail.
 */
public final class AuthCompilerHandler {
    private AuthCompilerHandler() {}

    /** A message of the compiler about a line of a unit's function or file. */
    public static native void nativeError(String handlerKey, String file, boolean keepLocation, int line, int column,
                                          String message, String second, int code, boolean warning);
    /** A message of the program's own table (codes 5000 to 5012). */
    public static native void nativeAuthError(String handlerKey, int code, String first, String second);
    /** The bytecode of one class. */
    public static native void nativeWriteBytes(String className, String unitName, byte[] bytes, boolean firstFrame,
                                               boolean preloader);
    /** Asks for the unit of a class the compile needs and has not been given. */
    public static native void nativeFindDefinition(String className);
    public static native boolean nativeHasPackage(String packageName);
    public static native boolean nativeHasDefinition(String className);
    /** Tags of a class linked to a library symbol, already encoded. */
    public static native void writeTags(int characterId, String className, byte[] tags);
    public static native void addSizeReportEntry(int kind, String name, String dependency, int size);
    public static native void plyxSDKMetadataWarning(String metadataName);
    public static native void handleSwfMetadata(int width, int height, int frameRate, int backgroundColor,
                                                int recursionLimit, int timeLimit, String widthPercent,
                                                String heightPercent, String pageTitle);
    public static native void setRSLPreloaderClassNames(String first, String second, String third, String files);
}
