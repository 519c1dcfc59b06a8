package com.corvane.kesto.codemodel.host;

import java.nio.charset.StandardCharsets;
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.locks.ReentrantLock;
import java.util.function.Supplier;

import org.apache.royale.compiler.internal.workspaces.Workspace;

/**
 * The code-model service of the script editor. The program calls it on its
 * main thread, one synchronous call at a time: projects (one per drawing
 * document, with its class path), the files open in them, and look-ups at
 * a caret, answered as UTF-8 bytes in the forms the program's code hints
 * read: "k[display]#n|" list entries, "name(a:T) : R|" definitions,
 * "offset|text" for an import to add, a qualified name for help. A look-up
 * that finds nothing answers an empty array, so that no earlier answer is
 * taken for it. A project reads the player's and its libraries' classes in
 * the background once loaded; until then a look-up in it answers the
 * warning "*codehint_1" (the cache is being built) at once. A project whose
 * class path holds more files than the cap reads none and answers
 * "*codehint_2" (the cache cannot be built).
 */
public class CMApplication {
    private final Workspace workspace = new Workspace();
    private final Map<String, CodeModelProject> projects = new HashMap<>();
    /** The project of each open file. */
    private final Map<String, String> fileProjects = new HashMap<>();
    /** The files that stand for a document's frame scripts. */
    private final Set<String> frameFiles = new HashSet<>();
    private String lastProject;
    private int fileCap = 800;
    /** The entries of the last list answer, by index. */
    private List<Proposal> lastProposals = Collections.emptyList();

    private static final byte[] NOTHING = new byte[0];
    static final String BUILDING = "*codehint_1";
    static final String TOO_MANY_FILES = "*codehint_2";

    /** Held by whoever works on the workspace: a call, or a project being read in the background. */
    final ReentrantLock busy = new ReentrantLock();
    /** The projects being read in the background. */
    private final Set<CodeModelProject> building = ConcurrentHashMap.newKeySet();
    private final ExecutorService builder = Executors.newSingleThreadExecutor(task -> {
        Thread thread = new Thread(task, "code model cache");
        thread.setDaemon(true);
        return thread;
    });

    public CMApplication() {}

    public boolean start(String cache, String appFolder, String bundleCache, int cap) {
        fileCap = cap;
        return true;
    }

    public boolean stop() {
        busy.lock();
        try {
            for (CodeModelProject project : projects.values())
                project.delete();
            projects.clear();
            fileProjects.clear();
            frameFiles.clear();
            lastProposals = Collections.emptyList();
            return true;
        } finally {
            busy.unlock();
        }
    }

    public boolean loadProject(String name, String classPath) {
        if (name == null)
            return false;
        busy.lock();
        try {
            CodeModelProject project = projects.get(name);
            if (project == null) {
                project = new CodeModelProject(workspace, classPath, fileCap);
                projects.put(name, project);
            } else {
                project.setClassPath(classPath);
            }
            lastProject = name;
            build(project);
            return true;
        } finally {
            busy.unlock();
        }
    }

    /**
     * Reads the classes a project's look-ups need (the player's, its
     * libraries') in the background: its first look-up would otherwise keep
     * the program waiting.
     */
    private void build(CodeModelProject project) {
        if (project.hasTooManyFiles() || !building.add(project))
            return;
        builder.execute(() -> {
            busy.lock();
            try {
                if (projects.containsValue(project)) {
                    new Lookup(workspace, project, "", "this.", 5, true).completions();
                    new Lookup(workspace, project, "", "new S", 5, true).completions();
                }
            } catch (RuntimeException e) {
                // The look-ups meet what went wrong again.
            } finally {
                building.remove(project);
                busy.unlock();
            }
        });
    }

    public boolean unloadProject(String name) {
        return dropProject(name);
    }

    public boolean deleteProject(String name) {
        return dropProject(name);
    }

    private boolean dropProject(String name) {
        busy.lock();
        try {
            return dropLockedProject(name);
        } finally {
            busy.unlock();
        }
    }

    private boolean dropLockedProject(String name) {
        CodeModelProject project = projects.remove(name);
        if (project == null)
            return false;
        project.delete();
        fileProjects.values().removeIf(name::equals);
        if (name.equals(lastProject))
            lastProject = null;
        return true;
    }

    public boolean projectChanged(String name, String classPath) {
        busy.lock();
        try {
            CodeModelProject project = projects.get(name);
            if (project == null)
                return loadProject(name, classPath);
            project.setClassPath(classPath);
            build(project);
            return true;
        } finally {
            busy.unlock();
        }
    }

    public boolean openFileInProject(String project, String file, boolean frameScript) {
        if (project == null || file == null || file.isEmpty())
            return false;
        fileProjects.put(file, project);
        if (frameScript)
            frameFiles.add(file);
        else
            frameFiles.remove(file);
        return true;
    }

    public boolean openFile(String file) {
        if (file == null || file.isEmpty())
            return false;
        fileProjects.putIfAbsent(file, null);
        return true;
    }

    public boolean closeFile(String file) {
        frameFiles.remove(file);
        return fileProjects.remove(file) != null;
    }

    public boolean diskFileChanged(String file) {
        if (file == null || file.isEmpty())
            return false;
        busy.lock();
        try {
            for (CodeModelProject project : projects.values())
                project.readTexts();
            return true;
        } finally {
            busy.unlock();
        }
    }

    public boolean openFileChanged(String file, String text) {
        return file != null && !file.isEmpty();
    }

    /**
     * The warning a look-up in the file answers in place of proposals: its
     * project is being read, or holds too many files; null for none.
     */
    private String warning(String file) {
        CodeModelProject project = projectOf(file);
        if (project == null)
            return null;
        if (project.hasTooManyFiles())
            return TOO_MANY_FILES;
        return building.contains(project) ? BUILDING : null;
    }

    /** The answer made while holding the workspace. */
    private byte[] locked(Supplier<byte[]> answer) {
        busy.lock();
        try {
            return answer.get();
        } finally {
            busy.unlock();
        }
    }

    public byte[] getCompletionProposals(String file, String text, int offset, boolean explicit) {
        String warning = warning(file);
        if (warning != null)
            return bytes(warning);
        return locked(() -> {
            Lookup lookup = lookup(file, text, offset);
            if (lookup == null)
                return NOTHING;
            List<Proposal> proposals = lookup.completions();
            lastProposals = proposals;
            return bytes(Proposal.list(proposals));
        });
    }

    public byte[] getContextInformation(String file, String text, int offset, boolean explicit) {
        String warning = warning(file);
        if (warning != null)
            return bytes(warning);
        return locked(() -> {
            Lookup lookup = lookup(file, text, offset);
            return lookup == null ? NOTHING : bytes(lookup.callDefinition());
        });
    }

    public byte[] proposalInserted(String file, String text, int offset, int number) {
        Proposal proposal = proposal(number);
        if (proposal == null)
            return NOTHING;
        return locked(() -> {
            CodeModelProject project = projectOf(file);
            return project == null ? NOTHING : bytes(proposal.definitionText(project));
        });
    }

    public byte[] getAutoImportProposal(String file, String text, int offset, int number) {
        Proposal proposal = proposal(number);
        if (proposal == null || text == null)
            return NOTHING;
        return locked(() -> bytes(Imports.proposal(text, proposal.importName(), frameFiles.contains(file))));
    }

    public byte[] getFullyQualifiedName(String file, String text, int offset, boolean flag) {
        // Help finds nothing while the classes are not read (a warning here
        // would stand for the completions).
        if (warning(file) != null)
            return NOTHING;
        return locked(() -> {
            Lookup lookup = lookup(file, text, offset);
            return lookup == null ? NOTHING : bytes(lookup.qualifiedName());
        });
    }

    public byte[] getHelpId(String file, String text, int offset, boolean flag) {
        return getFullyQualifiedName(file, text, offset, flag);
    }

    /** Whether every bracket of the text outside strings and comments is closed by its partner. */
    public boolean areBracesBalanced(String text) {
        return text != null && Scan.bracketsBalanced(text);
    }

    /**
     * The names of the classes and interfaces of a project's own source
     * folders, each followed by "|" (the words a project adds to the
     * script's own).
     */
    public byte[] getProjectKeywords(String project, String file) {
        return locked(() -> {
            CodeModelProject named = project == null ? null : projects.get(project);
            if (named == null)
                named = projectOf(file);
            if (named == null || named.hasTooManyFiles())
                return NOTHING;
            StringBuilder out = new StringBuilder();
            for (String name : named.ownTypeNames())
                out.append(name).append('|');
            return bytes(out.toString());
        });
    }

    /** The cap of later projects and, once their class path is sent again, of the loaded ones. */
    public void setFileCap(int cap) {
        busy.lock();
        try {
            fileCap = cap;
            for (CodeModelProject project : projects.values())
                project.setFileCap(cap);
        } finally {
            busy.unlock();
        }
    }

    int fileCap() {
        return fileCap;
    }

    private Proposal proposal(int number) {
        return number >= 0 && number < lastProposals.size() ? lastProposals.get(number) : null;
    }

    // The project of a file: the one it was opened in, else the one loaded last.
    private CodeModelProject projectOf(String file) {
        String name = file == null ? null : fileProjects.get(file);
        CodeModelProject project = name == null ? null : projects.get(name);
        if (project == null && lastProject != null)
            project = projects.get(lastProject);
        return project;
    }

    private Lookup lookup(String file, String text, int offset) {
        CodeModelProject project = projectOf(file);
        if (project == null || text == null || offset < 0)
            return null;
        return new Lookup(workspace, project, file, text, offset, frameFiles.contains(file));
    }

    private static byte[] bytes(String text) {
        return text == null || text.isEmpty() ? NOTHING : text.getBytes(StandardCharsets.UTF_8);
    }

    /** The import lines an inserted proposal needs. */
    static final class Imports {
        private Imports() {}

        /**
         * "offset|import name;" with the character offset where the line goes,
         * or null when the name needs no import or has one.
         */
        static String proposal(String text, String name, boolean frameScript) {
            if (name == null || name.indexOf('.') < 0)
                return null;
            String pkg = name.substring(0, name.lastIndexOf('.'));
            for (String imported : Scan.imports(text))
                if (imported.equals(name) || imported.equals(pkg + ".*"))
                    return null;
            int at;
            String line;
            int lastImport = Scan.lastImportEnd(text);
            if (lastImport >= 0) {
                at = lastImport;
                line = "\n" + Scan.indentOfLineAt(text, lastImport) + "import " + name + ";";
            } else if (frameScript) {
                at = 0;
                line = "import " + name + ";\n";
            } else {
                int brace = Scan.packageBraceEnd(text);
                if (brace < 0)
                    return null;
                at = brace;
                line = "\n\timport " + name + ";";
            }
            return text.codePointCount(0, at) + "|" + line;
        }
    }
}
