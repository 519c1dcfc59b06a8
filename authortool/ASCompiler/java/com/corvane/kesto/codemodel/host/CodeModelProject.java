package com.corvane.kesto.codemodel.host;

import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.atomic.AtomicInteger;

import org.apache.royale.compiler.definitions.IDefinition;
import org.apache.royale.compiler.definitions.ITypeDefinition;
import org.apache.royale.compiler.internal.filespecs.StringFileSpecification;
import org.apache.royale.compiler.internal.projects.DefinitionPriority;
import org.apache.royale.compiler.internal.projects.RoyaleProject;
import org.apache.royale.compiler.internal.projects.RoyaleProjectConfigurator;
import org.apache.royale.compiler.internal.units.ASCompilationUnit;
import org.apache.royale.compiler.internal.workspaces.Workspace;
import org.apache.royale.compiler.units.ICompilationUnit;
import org.apache.royale.utils.FilenameNormalization;

import corvane.asc.authoring.PlayerNames;
import corvane.asc.authoring.SourcePathTexts;

/**
 * One project of the code model: a compiler project over the document's
 * source folders and libraries. The class path comes as
 * "src:folder/;lib:folder/;" entries; a "lib:" folder stands for every
 * class library (".swc") in it, a "lib:" file for itself. The class files
 * of the source folders go to the workspace as texts in the runtime's
 * spelling of the player's packages (read again when a file changes).
 */
final class CodeModelProject {
    final RoyaleProject project;
    private final Workspace workspace;
    private String classPath = "";
    private String runtimeRoot = PlayerNames.OWN_ROOT;
    /** The library the runtime's root was read from: the player class library. */
    private String playerLibrary;
    private List<File> sourcePath = Collections.emptyList();
    private List<StringFileSpecification> texts = Collections.emptyList();
    /** The unit of the declarations of the last frame script looked up in, and its text. */
    private ASCompilationUnit frameBase;
    private StringFileSpecification frameBaseText;
    private String frameBaseSource;
    private static final AtomicInteger frameBases = new AtomicInteger();

    /** The most files the class path may hold (0: no limit), and whether it holds more. */
    private int fileCap;
    private int appliedCap;
    private boolean tooManyFiles;

    CodeModelProject(Workspace workspace, String classPath) {
        this(workspace, classPath, 0);
    }

    CodeModelProject(Workspace workspace, String classPath, int fileCap) {
        this.workspace = workspace;
        this.fileCap = fileCap;
        project = new RoyaleProject(workspace);
        RoyaleProjectConfigurator.configure(project);
        setClassPath(classPath);
    }

    /**
     * Whether the class path holds more class files and libraries than the
     * cap: the project then reads none of them and answers no look-up.
     */
    boolean hasTooManyFiles() {
        return tooManyFiles;
    }

    /** A new cap, applied when the class path is set next. */
    void setFileCap(int cap) {
        fileCap = cap;
    }

    /** The runtime's root of the player's packages in this project's libraries. */
    String runtimeRoot() {
        return runtimeRoot;
    }

    /** Whether a path names the player class library. */
    boolean isPlayerLibrary(String path) {
        return path != null && playerLibrary != null && new File(path).getAbsolutePath().equals(playerLibrary);
    }

    List<File> sourcePath() {
        return sourcePath;
    }

    void setClassPath(String classPath) {
        String path = classPath == null ? "" : classPath;
        if (path.equals(this.classPath) && !path.isEmpty() && appliedCap == fileCap)
            return;
        this.classPath = path;
        appliedCap = fileCap;
        List<File> sources = new ArrayList<>();
        List<File> libraries = new ArrayList<>();
        for (String entry : path.split(";")) {
            if (entry.startsWith("src:")) {
                File folder = new File(entry.substring(4));
                if (folder.isDirectory() && !sources.contains(folder))
                    sources.add(folder);
            } else if (entry.startsWith("lib:")) {
                addLibraries(new File(entry.substring(4)), libraries);
            }
        }
        String root = null;
        playerLibrary = null;
        for (File library : libraries) {
            root = PlayerNames.runtimeRoot(workspace, library.getPath());
            if (root != null) {
                playerLibrary = library.getAbsolutePath();
                break;
            }
        }
        runtimeRoot = root == null ? PlayerNames.OWN_ROOT : root;
        tooManyFiles = fileCap > 0
            && libraries.size() + SourcePathTexts.countClassFiles(sources, fileCap - libraries.size()) > fileCap;
        if (tooManyFiles) {
            sources.clear();
            libraries.clear();
        }
        sourcePath = sources;
        forgetFrameScript();
        readTexts();
        project.setSourcePath(sources);
        project.setLibraries(libraries);
    }

    /**
     * How a frame script was split for a look-up: its text (imports
     * blanked), the head of its units, the statement at the caret and the
     * text of the declarations' class.
     */
    static final class FrameSplit {
        /** The most characters a text may gain or lose and still follow the last split. */
        private static final int MOST_TYPED = 200;
        final String body;
        final String header;
        final int start;
        final int end;
        final String base;

        FrameSplit(String body, String header, int start, int end, String base) {
            this.body = body;
            this.header = header;
            this.start = start;
            this.end = end;
            this.base = base;
        }

        /**
         * The split of a new text when it differs from this one only inside
         * the statement at the caret, which stays a whole statement (its
         * brackets, strings and comments closed) that holds the caret, and
         * by no more than what is typed between two look-ups: the same
         * declarations, the statement's end moved by the change. Null
         * otherwise.
         */
        FrameSplit follow(String text, String head, int at) {
            if (body == null || !head.equals(header) || Math.abs(text.length() - body.length()) > MOST_TYPED)
                return null;
            int moved = end + text.length() - body.length();
            if (moved < start || at > moved || at < start || (at == start && start != 0)
                || !text.regionMatches(0, body, 0, start)
                || !text.regionMatches(moved, body, end, body.length() - end)
                || !Scan.isClosed(text.substring(start, moved)))
                return null;
            return new FrameSplit(text, header, start, moved, base);
        }
    }

    private FrameSplit frameSplit = new FrameSplit(null, "", 0, 0, "");

    FrameSplit frameSplit() {
        return frameSplit;
    }

    void setFrameSplit(FrameSplit split) {
        frameSplit = split;
    }

    /**
     * Makes the unit of a frame script's declarations hold this text: the
     * unit the project has when its text is the same, else a new one in
     * its place (read when a look-up first needs it).
     */
    void frameBase(String name, String text) throws InterruptedException {
        if (frameBase != null && text.equals(frameBaseSource))
            return;
        dropFrameBase();
        File folder = new File(System.getProperty("java.io.tmpdir"), "kesto-codemodel-frame-" + frameBases.incrementAndGet());
        String path = FilenameNormalization.normalize(new File(folder, name).getAbsolutePath());
        frameBaseText = new StringFileSpecification(path, text, System.currentTimeMillis());
        frameBaseSource = text;
        workspace.fileAdded(frameBaseText);
        frameBase = new ASCompilationUnit(project, path, DefinitionPriority.BasePriority.SOURCE_LIST);
        project.addCompilationUnitsAndUpdateDefinitions(Collections.singletonList(frameBase));
    }

    /** Forgets the frame script's declarations: its unit and how it was split. */
    private void forgetFrameScript() {
        frameSplit = new FrameSplit(null, "", 0, 0, "");
        dropFrameBase();
    }

    private void dropFrameBase() {
        if (frameBase == null)
            return;
        List<ICompilationUnit> units = Collections.singletonList(frameBase);
        frameBase = null;
        project.removeCompilationUnits(units);
        workspace.fileRemoved(frameBaseText);
        frameBaseText = null;
        frameBaseSource = null;
    }

    /** The base names of the types the source folders' class files define, sorted. */
    List<String> ownTypeNames() {
        List<String> folders = new ArrayList<>();
        for (File folder : sourcePath)
            folders.add(FilenameNormalization.normalize(folder.getAbsoluteFile()).getPath() + File.separator);
        Set<String> names = new TreeSet<>();
        for (String name : project.getScope().getAllQualifiedNames()) {
            IDefinition definition = project.resolveQNameToDefinition(name);
            String path = definition instanceof ITypeDefinition ? definition.getContainingFilePath() : null;
            for (String folder : folders)
                if (path != null && path.startsWith(folder))
                    names.add(definition.getBaseName());
        }
        return new ArrayList<>(names);
    }

    /** Reads the source folders' class files again. */
    void readTexts() {
        forgetFrameScript();
        removeTexts();
        texts = SourcePathTexts.specifications(sourcePath, runtimeRoot, Collections.emptySet());
        for (StringFileSpecification text : texts)
            workspace.fileAdded(text);
    }

    private void removeTexts() {
        for (StringFileSpecification text : texts)
            workspace.fileRemoved(text);
        texts = Collections.emptyList();
    }

    private static void addLibraries(File place, List<File> libraries) {
        if (place.isFile()) {
            if (!libraries.contains(place))
                libraries.add(place);
            return;
        }
        File[] files = place.listFiles();
        if (files == null)
            return;
        Arrays.sort(files);
        for (File file : files)
            if (file.isFile() && file.getName().toLowerCase(Locale.ROOT).endsWith(".swc") && !libraries.contains(file))
                libraries.add(file);
    }

    void delete() {
        try {
            forgetFrameScript();
            project.delete();
        } finally {
            removeTexts();
        }
    }
}
