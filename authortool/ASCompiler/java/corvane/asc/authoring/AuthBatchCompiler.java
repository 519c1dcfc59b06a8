package corvane.asc.authoring;

import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.util.ArrayList;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

import org.apache.royale.compiler.internal.workspaces.Workspace;

import verdallion.asc.util.ObjectList;

/**
 * The compiler as the program calls it: every method runs on the program's
 * main thread and answers through the callbacks of AuthCompilerHandler
 * before it returns. The workspace (with the libraries it has read) lives
 * as long as the virtual machine, so a second compile reuses the player
 * class library.
 */
public final class AuthBatchCompiler {
    private AuthBatchCompiler() {}

    private static Workspace workspace;
    private static Compilation running;
    /** The main unit and the units of the last compile, whose classes and paths a class description uses. */
    private static MainCompilerPlug lastMain;
    private static List<AuthCompilerPlug> lastUnits = Collections.emptyList();
    /** The instance names the timelines on a base class declare, by base class: name, type, name, type, ... */
    private static final Map<String, List<String>> baseClassInstances = new LinkedHashMap<>();
    /** Where our own failures are written: the standard error stream as the machine started. */
    static final PrintStream log = System.err;

    private static Workspace workspace() {
        if (workspace == null)
            workspace = new Workspace();
        return workspace;
    }

    /** Silences the compiler's own output; the program's messages come through the callbacks. */
    public static void redirectStdErrAndOutToDevNull() {
        PrintStream nothing = new PrintStream(OutputStream.nullOutputStream());
        System.setOut(nothing);
        System.setErr(nothing);
    }

    /** The program's callbacks as the sink of a compile. */
    static final class Callbacks implements Compilation.Sink {
        @Override
        public void problem(String handlerKey, String file, boolean keepLocation, int line, int column,
                            String message, int code, boolean warning) {
            AuthCompilerHandler.nativeError(handlerKey, file, keepLocation, line, column, message, "", code, warning);
        }

        @Override
        public void bytes(String className, String unitName, byte[] bytes, boolean firstFrame) {
            AuthCompilerHandler.nativeWriteBytes(className, unitName, bytes, firstFrame, false);
        }

        @Override
        public void findDefinition(String className) {
            AuthCompilerHandler.nativeFindDefinition(className);
        }

        @Override
        public void swfMetadata(int width, int height, int frameRate, int backgroundColor, int recursionLimit,
                                int timeLimit, String widthPercent, String heightPercent, String pageTitle) {
            AuthCompilerHandler.handleSwfMetadata(width, height, frameRate, backgroundColor, recursionLimit, timeLimit,
                                                  widthPercent, heightPercent, pageTitle);
        }
    }

    private static List<AuthCompilerPlug> unitsOf(ObjectList list) {
        List<AuthCompilerPlug> units = new ArrayList<>();
        if (list != null)
            for (Object element : list)
                if (element instanceof AuthCompilerPlug)
                    units.add((AuthCompilerPlug) element);
        return units;
    }

    private static boolean run(MainCompilerPlug main, ObjectList list, boolean parseOnly) {
        if (main == null)
            return false;
        Compilation compilation = new Compilation(workspace(), main, unitsOf(list), baseClassInstances);
        lastMain = main;
        lastUnits = unitsOf(list);
        if (!parseOnly) {
            SwcLibrary.compiled(main);
            CompiledClips.compiled(main);
        }
        Compilation outer = running;
        running = compilation;
        try {
            boolean compiled = compilation.run(new Callbacks(), parseOnly);
            if (parseOnly)
                return false;
            List<RSLPreloader.Library> libraries = RSLPreloader.parse(main.rslPathsStr);
            if (!compiled) {
                String groups = RSLPreloader.missingGroups(compilation.unfound, libraries);
                if (!groups.isEmpty())
                    AuthCompilerHandler.setMissingLibraries(groups);
                return false;
            }
            String unlisted = RSLPreloader.unlistedGroups(libraries, compilation.linkedLibraries, compilation.unlisted);
            if (!unlisted.isEmpty())
                AuthCompilerHandler.setMissingLibraries(unlisted);
            return preload(compilation, main, libraries);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            failed(main, e);
        } catch (Exception | StackOverflowError e) {
            failed(main, e);
        } finally {
            running = outer;
            if (outer == null)
                CompiledClips.forgetLibraryFiles();
        }
        return false;
    }

    /** The RSL-linking flag the program sets when the libraries are compiled into the movie instead. */
    static final int FLAG_RSL_LINKAGE_SUPPRESSED = 0x4000;

    // A movie whose classes use a runtime shared library is published inside
    // the preloader movie: its classes are compiled and handed over, the
    // program is told their names and the library files to copy next to the
    // movie, and the answer is that the movie needs the preloader.
    private static boolean preload(Compilation compilation, MainCompilerPlug main, List<RSLPreloader.Library> libraries)
        throws java.io.IOException, InterruptedException {
        if ((main.flags & FLAG_RSL_LINKAGE_SUPPRESSED) != 0)
            return false;
        List<RSLPreloader.Library> used = RSLPreloader.linked(libraries, compilation.linkedLibraries, compilation.unlisted);
        if (used.isEmpty())
            return false;
        java.io.File folder = RSLPreloader.configurationFolder();
        java.io.File template = folder == null ? null : new java.io.File(folder, RSLPreloader.TEMPLATE);
        String player = compilation.playerLibrary();
        java.io.File playerLibrary = player == null ? null : new java.io.File(player);
        List<String> errors = RSLPreloader.compile(
            compilation.workspace(), template, playerLibrary, PlayerNames.runtimeRoot(compilation.workspace(), player),
            used, (main.flags & MainCompilerPlug.FLAG_DEBUG) != 0,
            (className, bytes, firstFrame) ->
                AuthCompilerHandler.nativeWriteBytes(className, className, bytes, firstFrame, true));
        if (!errors.isEmpty()) {
            for (String error : errors)
                log.println("ActionScript 3 preloader: " + error);
            AuthCompilerHandler.nativeAuthError(main.getHandlerKey(), 5003, "", "");
            return false;
        }
        AuthCompilerHandler.setRSLPreloaderClassNames(RSLPreloader.ANIMATION_CLASS, RSLPreloader.CONTENT_CLASS,
                                                      RSLPreloader.WRAPPER_CLASS, RSLPreloader.files(used));
        return true;
    }

    // A failure of the compiler itself: the program is told with the code of
    // a failed generation, and the cause goes to our log.
    private static void failed(MainCompilerPlug main, Throwable e) {
        log.println("ActionScript 3 compile failed: " + e);
        e.printStackTrace(log);
        AuthCompilerHandler.nativeAuthError(main.getHandlerKey(), 5003, "", "");
    }

    /**
     * Compiles the main unit's classes; the answer is whether the movie needs
     * the runtime-shared-library preloader (its classes use a library linked
     * as one).
     */
    public static boolean doCompile(MainCompilerPlug main, ObjectList units) {
        return run(main, units, false);
    }

    public static void doParse(MainCompilerPlug main, ObjectList units) {
        run(main, units, true);
    }

    /** A unit the program adds while a compile runs (the answer to nativeFindDefinition). */
    public static void addCompilerPlug(AuthCompilerPlug unit) {
        if (running != null)
            running.add(unit);
    }

    /** Forgets what the compiles of the movie left: the base-class instances and the last units. */
    public static void cleanup() {
        baseClassInstances.clear();
        lastUnits = Collections.emptyList();
    }

    /**
     * The next free character id after the tags of the current frame: the
     * compiled clips' tags go with their classes, so a frame has none.
     */
    public static int exportTagsForFrame(int nextCharacterId, boolean firstFrameOnly) {
        return nextCharacterId;
    }

    /**
     * Writes the tags of a compiled clip class; the next free character id
     * after them. Throws, saying why, when the movie cannot hold the clip.
     */
    public static int exportTagsForClass(int nextCharacterId, String className) throws IOException {
        return CompiledClips.exportTagsForClass(nextCharacterId, className);
    }

    /** The instances the timelines on a base class declare, which its class declares when the compiler makes it. */
    public static void addBaseClassInstanceNames(String className, ObjectList names, ObjectList types) {
        if (className == null || names == null)
            return;
        List<String> pairs = new ArrayList<>(Compilation.pairs(names.strings(),
                                                                types == null ? Collections.emptyList() : types.strings()));
        List<String> held = baseClassInstances.get(className);
        if (held != null)
            pairs.addAll(0, held);
        baseClassInstances.put(className, pairs);
    }

    /** A component the next exportSwc packages (the compile's classes define it). */
    public static void addComponentForExport(String className, String symbolName, String catalogNamespace,
                                             String toolTip, String iconFile, String livePreviewFile,
                                             String customUiFile, int value) {
        SwcLibrary.add(new SwcLibrary.Component(className, symbolName, catalogNamespace, toolTip, iconFile,
                                                livePreviewFile, customUiFile, value));
    }

    /**
     * Writes the SWC the last compile produces (its main unit's swcFileName)
     * of the components added since, from the component movie the program
     * wrote at the path; throws, writing nothing, on any failure.
     */
    public static void exportSwc(String moviePath) throws IOException {
        SwcLibrary.export(moviePath);
    }

    /**
     * The description of a class the main unit's class paths and libraries
     * define (Compilation.describe), or an empty text.
     */
    public static String getInfoForClass(MainCompilerPlug main, String className) {
        if (main == null || running != null)
            return "";
        try {
            return new Compilation(workspace(), main, Collections.emptyList(), baseClassInstances).describe(className);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        } catch (Exception | StackOverflowError e) {
            log.println("ActionScript 3 class information failed: " + e);
            e.printStackTrace(log);
        } finally {
            CompiledClips.forgetLibraryFiles();
        }
        return "";
    }

    /**
     * The component-parameter description of a class of the last compile
     * (one of its units, or on its class paths and libraries), or an empty
     * text.
     */
    public static String classXml(String className) {
        if (lastMain == null || running != null)
            return "";
        try {
            return new Compilation(workspace(), lastMain, lastUnits, baseClassInstances).classXml(className);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        } catch (Exception | StackOverflowError e) {
            log.println("ActionScript 3 class description failed: " + e);
            e.printStackTrace(log);
        } finally {
            CompiledClips.forgetLibraryFiles();
        }
        return "";
    }

    /** Whether a library of the running compile defines the class; false outside a compile. */
    public static boolean searchForSwcDefinition(String className) {
        return running != null && running.libraryDefines(className);
    }

    /** Writes a dump of the SWF file's tags and of the bytecode they hold into the dump file. */
    public static void dumpSwf(String swfPath, String dumpPath) throws IOException {
        SwfDump.write(swfPath, dumpPath);
    }
}
