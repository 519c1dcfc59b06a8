package corvane.asc.authoring;

import java.io.File;
import java.io.IOException;
import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collection;
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import org.apache.royale.abc.ABCConstants;
import org.apache.royale.abc.ABCLinker;
import org.apache.royale.compiler.clients.problems.CompilerProblemCategorizer;
import org.apache.royale.compiler.clients.problems.ProblemFormatter;
import org.apache.royale.compiler.definitions.IClassDefinition;
import org.apache.royale.compiler.definitions.IDefinition;
import org.apache.royale.compiler.common.IMetaInfo;
import org.apache.royale.compiler.tree.as.IDefinitionNode;
import org.apache.royale.compiler.tree.metadata.IMetaTagsNode;
import org.apache.royale.compiler.internal.filespecs.StringFileSpecification;
import org.apache.royale.compiler.internal.projects.DefinitionPriority;
import org.apache.royale.compiler.internal.projects.RoyaleProject;
import org.apache.royale.compiler.internal.projects.RoyaleProjectConfigurator;
import org.apache.royale.compiler.internal.units.ASCompilationUnit;
import org.apache.royale.compiler.internal.workspaces.Workspace;
import org.apache.royale.compiler.problems.CompilerProblemSeverity;
import org.apache.royale.compiler.problems.ICompilerProblem;
import org.apache.royale.compiler.units.ICompilationUnit;
import org.apache.royale.utils.FilenameNormalization;

/**
 * One compile of a movie's classes: a project of the shared workspace with
 * the document's class paths, the player class library and the libraries
 * of the document, the generated classes as sources of their own and the
 * class files with their timelines merged in. It reports every problem
 * against its frame script or file and hands the bytecode of each class
 * the movie needs to a sink, one block per class, in the order the classes
 * depend on each other.
 */
final class Compilation {
    /** Where a compile's results go; the program's callbacks in the product. */
    interface Sink {
        void problem(String handlerKey, String file, boolean keepLocation, int line, int column, String message,
                     int code, boolean warning);
        void bytes(String className, String unitName, byte[] bytes, boolean firstFrame);
        /** Asks for a class the compile needs; the answer comes through `add`. */
        void findDefinition(String className);
        /**
         * The SWF metadata of the document class: sizes in pixels (0 when not
         * given), the frame rate, the background colour (-1 when not given),
         * the script limits, the sizes given in percent and the page title.
         */
        default void swfMetadata(int width, int height, int frameRate, int backgroundColor, int recursionLimit,
                                 int timeLimit, String widthPercent, String heightPercent, String pageTitle) {}
    }

    static final String VIRTUAL_ROOT =
        FilenameNormalization.normalize(new File(System.getProperty("java.io.tmpdir"), "kesto-generated-classes"))
            .getPath();
    private static final Pattern IMPORT = Pattern.compile("\\bimport\\s+([A-Za-z_$][\\w$]*(?:\\.[\\w$*]+)*)\\s*;");
    private static final int MAX_ROUNDS = 8;
    private static final String IMPLICIT_IMPORTS = "implicitImports";

    private final Workspace workspace;
    private final MainCompilerPlug main;
    private final List<AuthCompilerPlug> units = new ArrayList<>();
    private final List<AuthCompilerPlug> added = new ArrayList<>();
    private final Map<String, List<String>> baseClassInstances;
    private final Set<String> asked = new HashSet<>();
    private final CompilerProblemCategorizer categorizer = new CompilerProblemCategorizer();

    Compilation(Workspace workspace, MainCompilerPlug main, Collection<AuthCompilerPlug> units,
                Map<String, List<String>> baseClassInstances) {
        this.workspace = workspace;
        this.main = main;
        for (AuthCompilerPlug unit : units)
            if (unit != null)
                this.units.add(unit);
        this.baseClassInstances = baseClassInstances;
    }

    /** A unit the program hands over while the compile runs. */
    void add(AuthCompilerPlug unit) {
        if (unit != null)
            added.add(unit);
    }

    static List<String> entries(String pathText) {
        List<String> list = new ArrayList<>();
        if (pathText != null)
            for (String entry : pathText.split(";"))
                if (!entry.isEmpty())
                    list.add(entry);
        return list;
    }

    // The program gives the main unit one more implicit-imports function for
    // every compile of its driver's life: the last is this compile's.
    private String implicitImports() {
        String text = "";
        for (AuthIncludeInfo include : main.functions())
            if (IMPLICIT_IMPORTS.equals(include.name))
                text = include.body();
        return text;
    }

    // "CONFIG::A=\"true\";CONFIG::B=2" as the project's definitions; a value
    // quoted as a whole stands for what it quotes.
    static Map<String, String> configConstants(String text) {
        Map<String, String> defines = new LinkedHashMap<>();
        for (String entry : entries(text)) {
            int equals = entry.indexOf('=');
            if (equals <= 0 || !entry.substring(0, equals).contains("::"))
                continue;
            String value = entry.substring(equals + 1).trim();
            if (value.length() >= 2 && value.startsWith("\"") && value.endsWith("\"")) {
                String inner = value.substring(1, value.length() - 1);
                if (inner.equals("true") || inner.equals("false") || inner.matches("-?\\d+(\\.\\d+)?"))
                    value = inner;
            }
            defines.put(entry.substring(0, equals).trim(), value);
        }
        return defines;
    }

    /** The project that records every name the compile could not find. */
    private static final class Project extends RoyaleProject {
        final Set<String> unfound = new LinkedHashSet<>();

        Project(Workspace workspace) {
            super(workspace);
        }

        @Override
        public void addUnfoundDefinitionDependency(String name, ICompilationUnit unit) {
            synchronized (unfound) {
                unfound.add(name);
            }
            super.addUnfoundDefinitionDependency(name, unit);
        }
    }

    /**
     * A project kept from one compile to the next, with the definitions of
     * its libraries: making a project and filling it with the player class
     * library's thousands of definitions costs more than compiling a
     * timeline. It serves a compile whose project would be the same: the
     * same workspace, definitions and libraries (each file as it was), no
     * source path and no class file among the sources, so that no file on
     * disk can have changed under it. A round takes its sources out again
     * when it ends.
     */
    private static final class KeptProject {
        final Workspace workspace;
        final List<String> key;
        final Project project;

        KeptProject(Workspace workspace, List<String> key) {
            this.workspace = workspace;
            this.key = key;
            this.project = new Project(workspace);
        }
    }

    private static KeptProject kept;

    /** Forgets the kept project (the program's movie is done, or the next compile needs another). */
    static void dropKeptProject() {
        normalizedPaths.clear();
        normalizedFiles.clear();
        if (kept != null) {
            kept.project.delete();
            kept = null;
        }
    }

    // Normalizing a path is pure text work, but a compile asks it of the
    // same few library files for each of the thousands of units they hold,
    // and of the same library entries every compile: the answers are kept
    // while the kept project lives, or for the round of a project of its
    // own (at most MAX_NORMALIZED of each).
    private static final int MAX_NORMALIZED = 4096;
    private static final Map<String, String> normalizedPaths = new ConcurrentHashMap<>();
    private static final Map<String, File> normalizedFiles = new ConcurrentHashMap<>();

    static String normalized(String path) {
        if (path == null)
            return null;
        if (normalizedPaths.size() >= MAX_NORMALIZED)
            normalizedPaths.clear();
        return normalizedPaths.computeIfAbsent(path, FilenameNormalization::normalize);
    }

    static File normalized(File file) {
        if (normalizedFiles.size() >= MAX_NORMALIZED)
            normalizedFiles.clear();
        return normalizedFiles.computeIfAbsent(file.getPath(), path -> FilenameNormalization.normalize(file));
    }

    // What makes a project the same: its definitions, then every library
    // in order with its size and time.
    private static List<String> projectKey(Map<String, String> defines, List<File> libraries) {
        List<String> key = new ArrayList<>();
        for (Map.Entry<String, String> define : defines.entrySet())
            key.add("D" + define.getKey() + "=" + define.getValue());
        for (File library : libraries)
            key.add("L" + library.getPath() + "\u0000" + library.length() + "\u0000" + library.lastModified());
        return key;
    }

    /** What one round of the compile made. */
    private final class Round {
        Project project;
        boolean keptProject;
        final Map<String, ClassSource> sources = new LinkedHashMap<>();
        final List<StringFileSpecification> specifications = new ArrayList<>();
        final List<ICompilationUnit> explicit = new ArrayList<>();
        final List<ICompilationUnit> roots = new ArrayList<>();
        final Set<String> external = new HashSet<>();
        final List<ICompilerProblem> problems = new ArrayList<>();
        /** The round's libraries (normalized), and whether every one is outside the movie. */
        final Set<String> libraryPaths = new HashSet<>();
        boolean librariesOutside;

        void close() {
            if (keptProject) {
                // A failure here leaves the kept project in a state no
                // later compile should meet.
                try {
                    project.removeCompilationUnits(explicit);
                    for (StringFileSpecification specification : specifications)
                        workspace.fileRemoved(specification);
                    synchronized (project.unfound) {
                        project.unfound.clear();
                    }
                } catch (RuntimeException e) {
                    dropKeptProject();
                    throw e;
                }
                return;
            }
            // The project goes before its texts: a text removed while a unit
            // still reads it makes the workspace invalidate that unit and
            // every unit depending on it, for a project about to go anyway.
            try {
                project.delete();
            } finally {
                for (StringFileSpecification specification : specifications)
                    workspace.fileRemoved(specification);
            }
        }
    }

    private List<AuthCompilerPlug> allUnits() {
        List<AuthCompilerPlug> all = new ArrayList<>(units);
        all.addAll(added);
        return all;
    }

    private Round prepare() throws InterruptedException, IOException {
        Round round = new Round();
        Map<String, String> defines = configConstants(main.configConstStr);
        List<File> sourcePath = new ArrayList<>();
        for (String entry : entries(main.sourcePathStr)) {
            File folder = resolve(entry);
            if (folder.isDirectory())
                sourcePath.add(FilenameNormalization.normalize(folder));
        }
        List<File> libraries = new ArrayList<>();
        for (String entry : entries(main.extLibPathStr))
            addLibrary(libraries, round.external, entry, true);
        if (main.playerGlobalSwcPath != null && !main.playerGlobalSwcPath.isEmpty())
            addLibrary(libraries, round.external, main.playerGlobalSwcPath, true);
        for (String entry : entries(main.libPathStr))
            addLibrary(libraries, round.external, entry, false);
        // The packages of the compiled clips: their code reaches the movie
        // with their tags.
        for (String file : CompiledClips.libraryFiles(main.swcHashKeys))
            if (!libraries.contains(new File(file)))
                addLibrary(libraries, round.external, file, true);
        // The runtime shared libraries the program knows of that the
        // document's paths leave out: outside the movie, so that a class of
        // one compiles and the library can be reported missing.
        unlisted.clear();
        for (RSLPreloader.Library library : RSLPreloader.parse(main.rslPathsStr)) {
            File file = normalized(resolve(library.swcPath));
            if (!libraries.contains(file) && file.isFile()) {
                addLibrary(libraries, round.external, library.swcPath, true);
                unlisted.add(file.getPath());
            }
        }

        for (File library : libraries)
            round.libraryPaths.add(library.getPath());
        round.librariesOutside = round.external.containsAll(round.libraryPaths);

        // The sources of the classes: class files with their timelines merged
        // in replace the files' own text for this compile.
        final String imports = implicitImports();
        final boolean declareInstances = (main.flags & 0x1000) != 0;
        List<ClassSource> generated = new ArrayList<>();
        boolean classFiles = false;
        for (AuthCompilerPlug unit : allUnits())
            if (!CompilerPlug.text(unit.classname).isEmpty() && !unit.isSwcPlug && unit.class_provided)
                classFiles = true;
        round.project = projectFor(round, defines, sourcePath, libraries, classFiles);
        final String playerRoot = PlayerNames.runtimeRoot(workspace, playerLibrary());
        Project project = round.project;
        for (AuthCompilerPlug unit : allUnits()) {
            String className = CompilerPlug.text(unit.classname);
            if (className.isEmpty() || round.sources.containsKey(className) || unit.isSwcPlug)
                continue;
            ClassSource source = null;
            if (unit.class_provided) {
                File file = classFile(unit);
                if (file == null)
                    continue;
                String path = FilenameNormalization.normalize(file).getPath();
                String own = new String(Files.readAllBytes(file.toPath()), StandardCharsets.UTF_8);
                String text = PlayerNames.toRuntime(SourcePathTexts.withoutMark(own), playerRoot);
                if (!unit.functions().isEmpty() || declareInstances && unit.instanceNameNames != null) {
                    ClassFile.Layout layout = ClassFile.find(text, ClassSource.shortNameOf(className));
                    source = ClassSource.merge(unit, path, text, layout, declareInstances, imports);
                }
                if (source == null)
                    source = text.equals(own) ? ClassSource.plain(unit, path) : ClassSource.text(unit, path, text);
            } else if (unit.make_movieclip || !unit.functions().isEmpty()) {
                source = ClassSource.of(unit, imports, VIRTUAL_ROOT, baseClassInstances(className));
                generated.add(source);
            } else {
                continue;
            }
            round.sources.put(className, source);
            if (source.source != null) {
                StringFileSpecification specification =
                    new StringFileSpecification(source.path, source.source.text(), System.currentTimeMillis());
                round.specifications.add(specification);
                workspace.fileAdded(specification);
            }
        }
        if (!sourcePath.isEmpty()) {
            Set<String> handed = new HashSet<>();
            for (ClassSource source : round.sources.values())
                handed.add(source.path);
            for (StringFileSpecification specification :
                 SourcePathTexts.specifications(sourcePath, playerRoot, handed)) {
                round.specifications.add(specification);
                workspace.fileAdded(specification);
            }
        }
        if (!round.keptProject) {
            project.setSourcePath(sourcePath);
            project.setLibraries(libraries);
        }
        List<ICompilationUnit> explicit = round.explicit;
        for (ClassSource source : round.sources.values()) {
            ICompilationUnit unit = generated.contains(source) ? null : project.resolveQNameToCompilationUnit(source.className);
            if (unit == null || !normalized(unit.getAbsoluteFilename()).equals(source.path)) {
                unit = new ASCompilationUnit(project, source.path, DefinitionPriority.BasePriority.SOURCE_LIST);
                explicit.add(unit);
            }
            round.roots.add(unit);
        }
        // A class that a library of the movie defines for a unit (the
        // component movie's parent class) is compiled into the movie.
        for (AuthCompilerPlug unit : allUnits()) {
            String className = CompilerPlug.text(unit.classname);
            if (!unit.isSwcPlug || className.isEmpty())
                continue;
            ICompilationUnit library = project.resolveQNameToCompilationUnit(className);
            if (library != null && !round.roots.contains(library))
                round.roots.add(library);
        }
        project.addCompilationUnitsAndUpdateDefinitions(explicit);
        return round;
    }

    // The kept project when this round's would be the same, else a new one
    // (kept for the next compile when it can serve one). A project of a
    // round alone drops the kept one first: the workspace finds a library's
    // units by the library's file, so while the kept project holds the same
    // libraries, taking the round's project down again costs time in the
    // square of their number of units.
    private Project projectFor(Round round, Map<String, String> defines, List<File> sourcePath, List<File> libraries,
                               boolean classFiles) {
        if (!sourcePath.isEmpty() || classFiles) {
            dropKeptProject();
            Project project = new Project(workspace);
            configure(project, defines);
            return project;
        }
        List<String> key = projectKey(defines, libraries);
        if (kept == null || kept.workspace != workspace || !kept.key.equals(key)) {
            dropKeptProject();
            KeptProject made = new KeptProject(workspace, key);
            configure(made.project, defines);
            made.project.setSourcePath(sourcePath);
            made.project.setLibraries(libraries);
            kept = made;
        }
        round.keptProject = true;
        return kept.project;
    }

    private static void configure(Project project, Map<String, String> defines) {
        RoyaleProjectConfigurator.configure(project);
        if (!defines.isEmpty())
            project.setDefineDirectives(defines);
    }

    private List<String> baseClassInstancesFor(String className) {
        return baseClassInstances == null ? null : baseClassInstances.get(className);
    }

    private Map<String, String> baseClassInstances(String className) {
        List<String> pairs = baseClassInstancesFor(className);
        if (pairs == null)
            return null;
        Map<String, String> map = new LinkedHashMap<>();
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            map.put(pairs.get(i), pairs.get(i + 1));
        return map;
    }

    private static File classFile(AuthCompilerPlug unit) {
        for (String candidate : new String[] {unit.filename, unit.pathspec}) {
            if (candidate == null || candidate.isEmpty())
                continue;
            File file = new File(candidate);
            if (file.isFile())
                return file;
        }
        return null;
    }

    // A relative entry of a path list names a place in the document's folder.
    private File resolve(String entry) {
        File file = new File(entry);
        if (!file.isAbsolute() && main.pathspec != null && !main.pathspec.isEmpty())
            file = new File(main.pathspec, entry);
        return file;
    }

    private void addLibrary(List<File> libraries, Set<String> external, String entry, boolean isExternal) {
        File file = normalized(resolve(entry));
        if (!file.exists())
            return;
        libraries.add(file);
        if (isExternal)
            external.add(file.getPath());
    }

    private boolean isExternal(Round round, String path) {
        String normalized = normalized(path);
        for (String entry : round.external)
            if (normalized.equals(entry) || normalized.startsWith(entry + File.separator))
                return true;
        return false;
    }

    private void collect(Round round, boolean parseOnly) throws InterruptedException {
        for (ICompilationUnit unit : round.roots) {
            round.problems.addAll(Arrays.asList(unit.getSyntaxTreeRequest().get().getProblems()));
            if (parseOnly)
                continue;
            build(round, unit);
        }
        if (parseOnly)
            return;
        // A unit's dependencies enter the project's graph only once they are
        // asked for, and the movie takes the units the graph reaches from
        // the roots: every unit reached is asked in turn, however far from
        // the movie's own code. The units of a library outside the movie
        // (the player library's thousands among them) are not linked, so
        // what they need is not followed.
        Set<ICompilationUnit> seen = new HashSet<>(round.roots);
        ArrayDeque<ICompilationUnit> waiting = new ArrayDeque<>(round.roots);
        while (!waiting.isEmpty()) {
            for (ICompilationUnit dependency : round.project.getDirectDependencies(waiting.poll())) {
                String file = dependency.getAbsoluteFilename();
                if (!seen.add(dependency) || file != null && isExternal(round, file))
                    continue;
                if (dependency.getCompilationUnitType() == ICompilationUnit.UnitType.AS_UNIT)
                    round.problems.addAll(Arrays.asList(dependency.getSyntaxTreeRequest().get().getProblems()));
                build(round, dependency);
                waiting.add(dependency);
            }
        }
    }

    // Builds the unit as far as its bytecode, its dependencies in the
    // project's graph; the problems of each step go with the round's.
    private static void build(Round round, ICompilationUnit unit) throws InterruptedException {
        round.problems.addAll(Arrays.asList(unit.getFileScopeRequest().get().getProblems()));
        round.problems.addAll(Arrays.asList(unit.getOutgoingDependenciesRequest().get().getProblems()));
        round.problems.addAll(Arrays.asList(unit.getABCBytesRequest().get().getProblems()));
    }

    // Asks the program for the classes the compile could not find: each
    // unfound name as it stands and in every package the sources import.
    private boolean askForDefinitions(Round round, Sink sink) {
        Set<String> names;
        synchronized (round.project.unfound) {
            names = new LinkedHashSet<>(round.project.unfound);
        }
        if (names.isEmpty())
            return false;
        Set<String> packages = new LinkedHashSet<>();
        for (ClassSource source : round.sources.values()) {
            packages.add(ClassSource.packageOf(source.className));
            String text = source.source != null ? source.source.text() : "";
            Matcher matcher = IMPORT.matcher(text);
            while (matcher.find()) {
                String imported = matcher.group(1);
                int dot = imported.lastIndexOf('.');
                if (dot > 0)
                    packages.add(imported.substring(0, dot));
            }
        }
        final int before = added.size();
        for (String name : names) {
            List<String> candidates = new ArrayList<>();
            if (name.indexOf('.') >= 0) {
                candidates.add(name);
            } else {
                for (String pkg : packages)
                    candidates.add(pkg.isEmpty() ? name : pkg + "." + name);
            }
            for (String candidate : candidates)
                if (asked.add(candidate) && !candidate.endsWith(".*"))
                    sink.findDefinition(candidate);
        }
        return added.size() > before;
    }

    private static int problemCode(ICompilerProblem problem) {
        for (String name : new String[] {"errorCode", "warningCode"}) {
            try {
                Field field = problem.getClass().getField(name);
                if (Modifier.isStatic(field.getModifiers()) && field.getType() == int.class)
                    return field.getInt(null);
            } catch (ReflectiveOperationException e) {
                // no code of this kind
            }
        }
        return 0;
    }

    private boolean report(Round round, Sink sink) {
        boolean errors = false;
        Set<String> seen = new HashSet<>();
        for (ICompilerProblem problem : round.problems) {
            CompilerProblemSeverity severity = categorizer.getProblemSeverity(problem);
            if (severity == CompilerProblemSeverity.IGNORE)
                continue;
            final boolean warning = severity == CompilerProblemSeverity.WARNING;
            final String message = ProblemTexts.readable(ProblemFormatter.DEFAULT_FORMATTER.format(problem));
            final String path = problem.getSourcePath() == null ? "" : problem.getSourcePath();
            if (!seen.add(path + "\u0000" + problem.getLine() + "\u0000" + problem.getColumn() + "\u0000" + message))
                continue;
            ClassSource source = null;
            for (ClassSource candidate : round.sources.values())
                if (candidate.path.equals(path))
                    source = candidate;
            String key = main.getHandlerKey();
            SourceText.Origin origin;
            if (source != null && source.source != null) {
                key = source.unit.getHandlerKey();
                origin = source.source.locate(problem.getLine(), problem.getColumn(), source.framePath);
                // The end of the text came inside a script: where that
                // script ends, not the end of the class built around it.
                char[] pair = ProblemTexts.unclosedPair(problem);
                SourceText.Origin open = pair == null ? null : source.source.unclosed(pair[0], pair[1], source.path);
                if (open != null)
                    origin = open;
            } else if (source != null) {
                key = source.unit.getHandlerKey();
                origin = new SourceText.Origin(path, line(problem), column(problem), true);
            } else if (!path.isEmpty() && isExternal(round, path)) {
                continue;  // a library's own problem is not the document's
            } else {
                origin = new SourceText.Origin(path, line(problem), column(problem), true);
            }
            if (!warning)
                errors = true;
            sink.problem(key, origin.file, origin.keepLocation, origin.line, origin.column, message,
                         problemCode(problem), warning);
        }
        return errors;
    }

    private static int line(ICompilerProblem problem) {
        return problem.getLine() < 0 ? -1 : problem.getLine() + 1;
    }

    private static int column(ICompilerProblem problem) {
        return problem.getColumn() < 0 ? -1 : problem.getColumn() + 1;
    }

    private void emit(Round round, Sink sink) throws InterruptedException {
        // The player library's thousands of units name a few files: each
        // is normalized once.
        Set<String> libraryFiles = new HashSet<>();
        try {
            emitUnits(round, sink, libraryFiles);
        } finally {
            for (String file : libraryFiles)
                linkedLibraries.add(normalized(file));
        }
    }

    private void emitUnits(Round round, Sink sink, Set<String> libraryFiles) throws InterruptedException {
        Map<ICompilationUnit, ClassSource> own = new HashMap<>();
        for (ClassSource source : round.sources.values())
            for (ICompilationUnit unit : round.roots)
                if (normalized(unit.getAbsoluteFilename()).equals(source.path))
                    own.put(unit, source);
        List<ICompilationUnit> ordered = ownOrder(round, libraryFiles);
        if (ordered == null)
            ordered = round.project.getReachableCompilationUnitsInSWFOrder(round.roots);
        for (ICompilationUnit unit : ordered) {
            if (isExternal(round, unit.getAbsoluteFilename())) {
                if (isLibraryUnit(unit) && unit.getAbsoluteFilename() != null)
                    libraryFiles.add(unit.getAbsoluteFilename());
                continue;
            }
            ICompilationUnit.UnitType type = unit.getCompilationUnitType();
            if (type != ICompilationUnit.UnitType.AS_UNIT && type != ICompilationUnit.UnitType.SWC_UNIT
                && type != ICompilationUnit.UnitType.ABC_UNIT)
                continue;
            final boolean debug = (main.flags & MainCompilerPlug.FLAG_DEBUG) != 0;
            byte[] bytes = finish(unit.getABCBytesRequest().get().getABCBytes(), debug);
            if (bytes == null)
                continue;
            if ((main.flags & MainCompilerPlug.FLAG_OMIT_TRACE) != 0)
                bytes = TraceOmission.apply(bytes);
            ClassSource source = own.get(unit);
            if (debug)
                bytes = FrameScriptLines.apply(bytes, source);
            List<String> names = unit.getQualifiedNames();
            String className = source != null ? source.className : names.isEmpty() ? unit.getName() : names.get(0);
            boolean firstFrame = source == null || source.unit.exportInFirstFrame;
            sink.bytes(className, className, bytes, firstFrame);
        }
    }

    // The movie's own classes in the graph's order, found without walking
    // the libraries (SwfOrder), when every library is outside the movie and
    // the libraries the classes depend on directly are all the round's (so
    // that those the graph's walk would reach are the same); the library
    // files go to `libraryFiles`. Null when the graph's walk must tell.
    private List<ICompilationUnit> ownOrder(Round round, Set<String> libraryFiles) {
        if (!round.librariesOutside)
            return null;
        SwfOrder.Answer answer =
            SwfOrder.of(round.project.getDependencyGraph(), round.roots, round.explicit,
                        unit -> isLibraryUnit(unit) && unit.getAbsoluteFilename() != null
                                && isExternal(round, unit.getAbsoluteFilename()));
        if (answer == null)
            return null;
        Set<String> reached = new HashSet<>();
        for (String file : answer.libraryFiles)
            reached.add(normalized(file));
        if (!reached.equals(round.libraryPaths))
            return null;
        libraryFiles.addAll(answer.libraryFiles);
        return answer.order;
    }

    // The relink is work on the bytes alone, and a compile of a movie hands
    // the same bytes of its unchanged classes again: the last results are
    // kept by their input (at most 1,024 of them, 16 MiB in and out in
    // all). A failed relink is not kept.
    private static final class LinkInput {
        final byte[] bytes;
        final boolean debug;
        final int hash;

        LinkInput(byte[] bytes, boolean debug) {
            this.bytes = bytes;
            this.debug = debug;
            this.hash = Arrays.hashCode(bytes) * 2 + (debug ? 1 : 0);
        }

        @Override
        public int hashCode() {
            return hash;
        }

        @Override
        public boolean equals(Object other) {
            if (!(other instanceof LinkInput))
                return false;
            LinkInput input = (LinkInput) other;
            return hash == input.hash && debug == input.debug && Arrays.equals(bytes, input.bytes);
        }
    }

    static final KeptAnswers<LinkInput, byte[]> keptLinks =
        new KeptAnswers<>(1024, 16L << 20, (input, output) -> input.bytes.length + output.length);

    /** The bytecode as the movie takes it (see `link`), the kept result when the same bytes were relinked before. */
    static byte[] finish(byte[] bytes, boolean debug) {
        if (bytes == null)
            return null;
        byte[] known = keptLinks.get(new LinkInput(bytes, debug));
        if (known != null)
            return known.clone();
        byte[] made = link(bytes, debug);
        if (made != bytes)
            keptLinks.put(new LinkInput(bytes.clone(), debug), made.clone());
        return made;
    }

    // The bytecode as the movie takes it: without the compiler's editor
    // hints, and without line records unless the movie is debugged. The
    // bytes as they came when they cannot be relinked.
    static byte[] link(byte[] bytes, boolean debug) {
        if (bytes == null)
            return null;
        ABCLinker.ABCLinkerSettings settings = new ABCLinker.ABCLinkerSettings();
        settings.setStripGotoDefinitionHelp(true);
        settings.setStripDebugOpcodes(!debug);
        settings.setKeepMetadata(null);
        try {
            return ABCLinker.linkABC(Collections.singletonList(bytes), ABCConstants.VERSION_ABC_MAJOR_FP10,
                                     ABCConstants.VERSION_ABC_MINOR_FP10, settings);
        } catch (Exception e) {
            AuthBatchCompiler.log.println("ActionScript 3 bytecode kept as compiled: " + e);
            return bytes;
        }
    }

    /**
     * Whether a library of the compile's project (not a source) defines the
     * class: what the program may ask while the compile runs, when it
     * cannot start another.
     */
    boolean libraryDefines(String className) {
        Round round = current;
        if (round == null || className == null || className.isEmpty())
            return false;
        ICompilationUnit unit = round.project.resolveQNameToCompilationUnit(className);
        return unit != null && isLibraryUnit(unit);
    }

    private static boolean isLibraryUnit(ICompilationUnit unit) {
        ICompilationUnit.UnitType type = unit.getCompilationUnitType();
        return type == ICompilationUnit.UnitType.SWC_UNIT || type == ICompilationUnit.UnitType.ABC_UNIT;
    }

    /**
     * The program's description of a class on the main unit's class paths
     * and libraries, or an empty text when none defines it. The program
     * reads three values by their distance from the start, with n the
     * length of the class name: the location from n + 52 to the next
     * quotation mark, the kind 8 after that mark, whether a library defines
     * it 17 after the kind's closing mark. The kind is "object" or the
     * nearest player class the class derives from.
     */
    String describe(String className) throws InterruptedException, IOException {
        if (className == null || className.isEmpty())
            return "";
        Round round = prepare();
        try {
            ICompilationUnit unit = round.project.resolveQNameToCompilationUnit(className);
            IDefinition definition = round.project.resolveQNameToDefinition(className);
            if (unit == null || definition == null)
                return "";
            boolean library = isLibraryUnit(unit);
            String location = unit.getAbsoluteFilename();
            if (location == null || location.indexOf('"') >= 0)
                location = "";  // a value ends at a quotation mark: no location rather than half of one
            String kind = "object";
            if (definition instanceof IClassDefinition) {
                String player = playerLibrary();
                IClassDefinition type = (IClassDefinition) definition;
                for (int depth = 0; depth < 256; ++depth) {
                    IClassDefinition base = type.resolveBaseClass(round.project);
                    if (base == null || base == type)
                        break;
                    ICompilationUnit baseUnit = round.project.resolveQNameToCompilationUnit(base.getQualifiedName());
                    if (player != null && baseUnit != null && player.equals(normalized(baseUnit.getAbsoluteFilename()))) {
                        if (!"Object".equals(base.getQualifiedName()))
                            kind = base.getQualifiedName();
                        break;
                    }
                    type = base;
                }
            }
            return INFO_BEFORE_NAME + className + INFO_BEFORE_LOCATION + location + INFO_BEFORE_KIND + kind
                + INFO_BEFORE_LIBRARY + library + "\"/>";
        } finally {
            round.close();
        }
    }

    /**
     * The class's component-parameter description (ClassXml), or an empty
     * text when the class paths and libraries define no such class.
     */
    String classXml(String className) throws InterruptedException, IOException {
        if (className == null || className.isEmpty())
            return "";
        Round round = prepare();
        try {
            IDefinition definition = round.project.resolveQNameToDefinition(className);
            if (!(definition instanceof IClassDefinition))
                return "";
            final String player = playerLibrary();
            return ClassXml.describe((IClassDefinition) definition, round.project, type -> {
                ICompilationUnit unit = round.project.resolveQNameToCompilationUnit(type.getQualifiedName());
                return player != null && unit != null && player.equals(normalized(unit.getAbsoluteFilename()));
            });
        } finally {
            round.close();
        }
    }

    // The texts around the values of a description: 52 code units around
    // the name, 8 from the location's end to the kind, 17 from the kind's
    // end to the library value.
    static final String INFO_BEFORE_NAME = "<classInfo name=\"";
    static final String INFO_BEFORE_LOCATION = "\" definitionType=\"class\" location=\"";
    static final String INFO_BEFORE_KIND = "\" kind=\"";
    static final String INFO_BEFORE_LIBRARY = "\" isFromLibrary=\"";

    String playerLibrary() {
        if (main.playerGlobalSwcPath == null || main.playerGlobalSwcPath.isEmpty())
            return null;
        return normalized(resolve(main.playerGlobalSwcPath)).getPath();
    }

    private Round current;

    /** The libraries outside the movie (external, player library included) whose classes the movie uses. */
    final Set<String> linkedLibraries = new LinkedHashSet<>();
    /** The runtime shared libraries of the compile that are not on the document's paths (normalized). */
    final Set<String> unlisted = new LinkedHashSet<>();
    /** The names the last round of the compile could not find. */
    final Set<String> unfound = new LinkedHashSet<>();

    // The document class's [SWF] metadata, told before its bytecode.
    private void reportSwfMetadata(Round round, Sink sink) {
        String className = main.docClassPlug == null ? "" : CompilerPlug.text(main.docClassPlug.classname);
        if (className.isEmpty())
            return;
        IDefinition definition = round.project.resolveQNameToDefinition(className);
        if (!(definition instanceof IClassDefinition))
            return;
        // The definition of a source of this compile may carry no metadata:
        // then its syntax tree's tags are read.
        IMetaInfo tag = ((IClassDefinition) definition).getMetaTagByName("SWF");
        IDefinitionNode node = tag == null ? definition.getNode() : null;
        IMetaTagsNode tags = node == null ? null : node.getMetaTags();
        if (tag == null && tags != null)
            tag = tags.getTagByName("SWF");
        if (tag == null)
            return;
        String width = tag.getAttributeValue("width");
        String height = tag.getAttributeValue("height");
        String widthPercent = width != null && width.trim().endsWith("%") ? width.trim() : "";
        String heightPercent = height != null && height.trim().endsWith("%") ? height.trim() : "";
        String title = tag.getAttributeValue("pageTitle");
        sink.swfMetadata(widthPercent.isEmpty() ? number(width, 0) : 0, heightPercent.isEmpty() ? number(height, 0) : 0,
                         number(tag.getAttributeValue("frameRate"), 0), colour(tag.getAttributeValue("backgroundColor")),
                         number(tag.getAttributeValue("scriptRecursionLimit"), 0),
                         number(tag.getAttributeValue("scriptTimeLimit"), 0), widthPercent, heightPercent,
                         title == null ? "" : title);
    }

    // A metadata value as a whole number (a fraction is cut off); `otherwise`
    // when it is none or out of range.
    static int number(String value, int otherwise) {
        if (value == null)
            return otherwise;
        try {
            double parsed = Double.parseDouble(value.trim());
            if (!(parsed > Integer.MIN_VALUE && parsed < Integer.MAX_VALUE))
                return otherwise;
            return (int) parsed;
        } catch (NumberFormatException e) {
            return otherwise;
        }
    }

    // "#RRGGBB", "0xRRGGBB" or a decimal number; -1 when none.
    static int colour(String value) {
        if (value == null)
            return -1;
        String text = value.trim();
        int radix = 10;
        if (text.startsWith("#")) {
            text = text.substring(1);
            radix = 16;
        } else if (text.startsWith("0x") || text.startsWith("0X")) {
            text = text.substring(2);
            radix = 16;
        }
        try {
            long parsed = Long.parseLong(text, radix);
            return parsed < 0 || parsed > 0xFFFFFF ? -1 : (int) parsed;
        } catch (NumberFormatException e) {
            return -1;
        }
    }

    Workspace workspace() {
        return workspace;
    }

    /** Compiles (or parses only) the units; true when the compile found no error. */
    boolean run(Sink sink, boolean parseOnly) throws InterruptedException, IOException {
        for (int roundNumber = 0;; ++roundNumber) {
            Round round = prepare();
            current = round;
            try {
                collect(round, parseOnly);
                if (!parseOnly && roundNumber + 1 < MAX_ROUNDS && askForDefinitions(round, sink))
                    continue;  // compile again with the classes the program gave
                if (!parseOnly)
                    warnOfIgnoredFrameScripts();
                synchronized (round.project.unfound) {
                    unfound.clear();
                    unfound.addAll(round.project.unfound);
                }
                boolean errors = report(round, sink);
                if (!errors && !parseOnly) {
                    reportSwfMetadata(round, sink);
                    emit(round, sink);
                }
                return !errors;
            } finally {
                current = null;
                round.close();
            }
        }
    }

    // A timeline whose class a library (a compiled clip) defines takes the
    // class as it was compiled: its frame scripts have no class to go into,
    // and the author is told so, once a compile.
    private void warnOfIgnoredFrameScripts() {
        for (AuthCompilerPlug unit : allUnits()) {
            String className = CompilerPlug.text(unit.classname);
            if (unit.isSwcPlug && !className.isEmpty() && hasFrameScripts(unit))
                AuthCompilerHandler.nativeAuthError(unit.getHandlerKey(), 5002,
                                                    CompilerPlug.text(unit.swcPlugSymbolName), className);
        }
    }

    // Frame functions ("frame" and the frame's number) with a body.
    static boolean hasFrameScripts(AuthCompilerPlug unit) {
        for (AuthIncludeInfo function : unit.functions()) {
            String name = CompilerPlug.text(function.name);
            if (name.matches("frame[0-9]+") && !function.body().trim().isEmpty())
                return true;
        }
        return false;
    }

    static List<String> pairs(List<String> names, List<String> types) {
        List<String> list = new ArrayList<>();
        for (int i = 0; i < names.size(); ++i) {
            list.add(names.get(i));
            list.add(i < types.size() ? types.get(i) : "");
        }
        return Collections.unmodifiableList(list);
    }
}
