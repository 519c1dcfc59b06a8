package com.corvane.kesto.codemodel.host;

import java.nio.charset.StandardCharsets;
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

import org.apache.royale.compiler.internal.workspaces.Workspace;

/**
 * The code-model service of the script editor. The program calls it on its
 * main thread, one synchronous call at a time: projects (one per drawing
 * document, with its class path), the files open in them, and look-ups at
 * a caret, answered as UTF-8 bytes in the forms the program's code hints
 * read: "k[display]#n|" list entries, "name(a:T) : R|" definitions,
 * "offset|text" for an import to add, a qualified name for help. A look-up
 * that finds nothing answers an empty array, so that no earlier answer is
 * taken for it.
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

    public CMApplication() {}

    public boolean start(String cache, String appFolder, String bundleCache, int cap) {
        fileCap = cap;
        return true;
    }

    public boolean stop() {
        for (CodeModelProject project : projects.values())
            project.delete();
        projects.clear();
        fileProjects.clear();
        frameFiles.clear();
        lastProposals = Collections.emptyList();
        return true;
    }

    public boolean loadProject(String name, String classPath) {
        if (name == null)
            return false;
        CodeModelProject project = projects.get(name);
        if (project == null)
            projects.put(name, new CodeModelProject(workspace, classPath));
        else
            project.setClassPath(classPath);
        lastProject = name;
        return true;
    }

    public boolean unloadProject(String name) {
        return dropProject(name);
    }

    public boolean deleteProject(String name) {
        return dropProject(name);
    }

    private boolean dropProject(String name) {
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
        CodeModelProject project = projects.get(name);
        if (project == null)
            return loadProject(name, classPath);
        project.setClassPath(classPath);
        return true;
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
        for (CodeModelProject project : projects.values())
            project.readTexts();
        return true;
    }

    public boolean openFileChanged(String file, String text) {
        return file != null && !file.isEmpty();
    }

    public byte[] getCompletionProposals(String file, String text, int offset, boolean explicit) {
        Lookup lookup = lookup(file, text, offset);
        if (lookup == null)
            return NOTHING;
        List<Proposal> proposals = lookup.completions();
        lastProposals = proposals;
        return bytes(Proposal.list(proposals));
    }

    public byte[] getContextInformation(String file, String text, int offset, boolean explicit) {
        Lookup lookup = lookup(file, text, offset);
        return lookup == null ? NOTHING : bytes(lookup.callDefinition());
    }

    public byte[] proposalInserted(String file, String text, int offset, int number) {
        Proposal proposal = proposal(number);
        if (proposal == null)
            return NOTHING;
        CodeModelProject project = projectOf(file);
        return project == null ? NOTHING : bytes(proposal.definitionText(project));
    }

    public byte[] getAutoImportProposal(String file, String text, int offset, int number) {
        Proposal proposal = proposal(number);
        if (proposal == null || text == null)
            return NOTHING;
        return bytes(Imports.proposal(text, proposal.importName(), frameFiles.contains(file)));
    }

    public byte[] getFullyQualifiedName(String file, String text, int offset, boolean flag) {
        Lookup lookup = lookup(file, text, offset);
        return lookup == null ? NOTHING : bytes(lookup.qualifiedName());
    }

    public byte[] getHelpId(String file, String text, int offset, boolean flag) {
        return getFullyQualifiedName(file, text, offset, flag);
    }

    /** Whether every bracket of the text outside strings and comments is closed by its partner. */
    public boolean areBracesBalanced(String text) {
        return text != null && Scan.bracketsBalanced(text);
    }

    public byte[] getProjectKeywords(String project, String file) {
        return NOTHING;
    }

    public void setFileCap(int cap) {
        fileCap = cap;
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
