package corvane.asc.authoring;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

import org.apache.royale.compiler.clients.problems.CompilerProblemCategorizer;
import org.apache.royale.compiler.clients.problems.ProblemFormatter;
import org.apache.royale.compiler.internal.projects.RoyaleProject;
import org.apache.royale.compiler.internal.projects.RoyaleProjectConfigurator;
import org.apache.royale.compiler.internal.workspaces.Workspace;
import org.apache.royale.compiler.problems.CompilerProblemSeverity;
import org.apache.royale.compiler.problems.ICompilerProblem;
import org.apache.royale.compiler.targets.ISWCTarget;
import org.apache.royale.swc.ISWC;
import org.apache.royale.swc.io.SWCWriter;
import org.apache.royale.utils.FilenameNormalization;

/**
 * Builds a class library (a SWC) from folders of declaration sources with
 * the compiler's library target: the build makes the player class library
 * this way, and the tests' libraries, whose classes use the player's
 * (given as --external=LIBRARY.swc, left out of the library).
 * Sources written with the player's packages in the program's spelling
 * (kesto.display) are compiled as the runtime's names of the first
 * external library (rewritten copies in a folder beside the output).
 * Usage: PlayerLibraryBuilder OUTPUT.swc [--external=LIBRARY.swc] SOURCE_FOLDER...
 * The library is written beside the output and moved into place when it is
 * whole; the exit status is 1 when the sources have errors.
 */
public final class PlayerLibraryBuilder {
    private PlayerLibraryBuilder() {}

    private static void collect(File folder, List<File> out) {
        File[] entries = folder.listFiles();
        if (entries == null)
            return;
        Arrays.sort(entries);
        for (File entry : entries) {
            if (entry.isDirectory())
                collect(entry, out);
            else if (entry.getName().endsWith(".as"))
                out.add(FilenameNormalization.normalize(entry));
        }
    }

    /** Builds the library; the problems that are errors, formatted (none: written). */
    static List<String> build(File output, List<File> folders, int swfVersion) throws Exception {
        return build(output, folders, swfVersion, Collections.emptyList());
    }

    // Copies of the folders' sources with the player's packages under the
    // runtime's root, in `copies`.
    private static void rewrite(List<File> roots, List<File> sources, String runtimeRoot, File copies,
                                List<File> newRoots, List<File> newSources) throws Exception {
        for (int r = 0; r < roots.size(); ++r) {
            File root = roots.get(r);
            File copyRoot = new File(copies, Integer.toString(r));
            newRoots.add(FilenameNormalization.normalize(copyRoot));
            for (File source : sources) {
                String relative = root.toPath().relativize(source.toPath()).toString();
                if (relative.startsWith(".."))
                    continue;
                File copy = new File(copyRoot, relative);
                Files.createDirectories(copy.getParentFile().toPath());
                String text = new String(Files.readAllBytes(source.toPath()), java.nio.charset.StandardCharsets.UTF_8);
                Files.write(copy.toPath(), PlayerNames.toRuntime(text, runtimeRoot)
                                               .getBytes(java.nio.charset.StandardCharsets.UTF_8));
                newSources.add(FilenameNormalization.normalize(copy));
            }
        }
    }

    private static void deleteTree(File file) {
        File[] entries = file.listFiles();
        if (entries != null)
            for (File entry : entries)
                deleteTree(entry);
        file.delete();
    }

    static List<String> build(File output, List<File> folders, int swfVersion, List<File> externals) throws Exception {
        Workspace workspace = new Workspace();
        File copies = null;
        try {
            RoyaleProject project = new RoyaleProject(workspace);
            RoyaleProjectConfigurator.configure(project);
            List<File> roots = new ArrayList<>();
            List<File> sources = new ArrayList<>();
            for (File folder : folders) {
                File root = FilenameNormalization.normalize(folder);
                roots.add(root);
                collect(root, sources);
            }
            String runtimeRoot = externals.isEmpty() ? null : PlayerNames.runtimeRoot(workspace, externals.get(0).getPath());
            if (runtimeRoot != null) {
                copies = new File(output.getPath() + ".sources");
                deleteTree(copies);
                List<File> newRoots = new ArrayList<>();
                List<File> newSources = new ArrayList<>();
                rewrite(roots, sources, runtimeRoot, copies, newRoots, newSources);
                roots = newRoots;
                sources = newSources;
            }
            Map<String, String> defines = new HashMap<>();
            defines.put("COMPILE::SWF", "true");
            defines.put("COMPILE::JS", "false");
            project.setDefineDirectives(defines);
            project.setSourcePath(roots);
            if (!externals.isEmpty())
                project.setLibraries(externals);
            project.setIncludeSources(sources.toArray(new File[0]));
            File partial = new File(output.getPath() + ".partial");
            LibrarySettings settings = new LibrarySettings(partial, sources, swfVersion, externals);
            ISWCTarget target = project.createSWCTarget(settings, null);
            List<ICompilerProblem> problems = new ArrayList<>();
            ISWC swc = target.build(problems);
            CompilerProblemCategorizer categorizer = new CompilerProblemCategorizer();
            List<String> errors = new ArrayList<>();
            for (ICompilerProblem problem : problems)
                if (categorizer.getProblemSeverity(problem) == CompilerProblemSeverity.ERROR)
                    errors.add(problem.getSourcePath() + ":" + (problem.getLine() + 1) + ": "
                               + ProblemFormatter.DEFAULT_FORMATTER.format(problem));
            if (swc == null && errors.isEmpty())
                errors.add("the library target made no library");
            if (!errors.isEmpty())
                return errors;
            new SWCWriter(partial.getPath(), null, null).write(swc);
            Files.move(partial.toPath(), output.toPath(), StandardCopyOption.REPLACE_EXISTING,
                       StandardCopyOption.ATOMIC_MOVE);
            return Collections.emptyList();
        } finally {
            workspace.close();
            if (copies != null)
                deleteTree(copies);
        }
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: PlayerLibraryBuilder OUTPUT.swc [--external=LIBRARY.swc] SOURCE_FOLDER...");
            System.exit(2);
        }
        List<File> folders = new ArrayList<>();
        List<File> externals = new ArrayList<>();
        for (int i = 1; i < args.length; ++i) {
            if (args[i].startsWith("--external="))
                externals.add(FilenameNormalization.normalize(new File(args[i].substring("--external=".length()))));
            else
                folders.add(new File(args[i]));
        }
        File output = new File(args[0]).getAbsoluteFile();
        Files.createDirectories(output.getParentFile().toPath());
        List<String> errors = build(output, folders, 10, externals);
        for (String error : errors)
            System.err.println(error);
        // The compiler's worker threads would keep the machine alive.
        System.exit(errors.isEmpty() ? 0 : 1);
    }
}
