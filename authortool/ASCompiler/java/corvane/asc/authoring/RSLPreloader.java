package corvane.asc.authoring;

import java.io.File;
import java.io.IOException;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Collection;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

import org.apache.royale.compiler.clients.problems.CompilerProblemCategorizer;
import org.apache.royale.compiler.clients.problems.ProblemFormatter;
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
 * The runtime shared libraries of a compile, as the program lists them in
 * the main unit ("||||" between libraries; in each, "|" between the SWC
 * path, the digest, the classes of the definition and then the addresses,
 * each but the last followed by its policy file address), and the classes
 * of the movie that loads them before the published movie plays: its main
 * class (from the shipped template, with the libraries' addresses written
 * in) and the two classes that bind its embedded loading animation and
 * content.
 */
final class RSLPreloader {
    static final String WRAPPER_CLASS = "KestoRSLPreloader";
    static final String ANIMATION_CLASS = "KestoRSLPreloader_LoadingAnimation";
    static final String CONTENT_CLASS = "KestoRSLPreloader_Content";
    /** The template's place in the program's "ActionScript 3.0" folder. */
    static final String TEMPLATE = "preloader/" + WRAPPER_CLASS + ".as";

    private RSLPreloader() {}

    /** One library of the list. */
    static final class Library {
        final String swcPath;
        final String classes;
        final List<String> urls = new ArrayList<>();

        Library(String swcPath, String classes) {
            this.swcPath = swcPath;
            this.classes = classes;
        }

        /** Whether the definition names the class as one the library defines ("2" before the name). */
        boolean defines(String className) {
            for (String entry : classes.split(";"))
                if (entry.length() > 1 && entry.charAt(0) == '2') {
                    String name = entry.substring(1).replace(':', '.');
                    if (name.equals(className) || ClassSource.shortNameOf(name).equals(className))
                        return true;
                }
            return false;
        }
    }

    static List<Library> parse(String text) {
        List<Library> libraries = new ArrayList<>();
        if (text == null || text.isEmpty())
            return libraries;
        for (String entry : text.split("\\|\\|\\|\\|", -1)) {
            String[] fields = entry.split("\\|", -1);
            if (fields.length < 1 || fields[0].isEmpty())
                continue;
            Library library = new Library(fields[0], fields.length > 2 ? fields[2] : "");
            // Addresses from the fourth field on, each followed by its policy file's.
            for (int i = 3; i < fields.length; i += 2)
                if (!fields[i].isEmpty())
                    library.urls.add(fields[i]);
            libraries.add(library);
        }
        return libraries;
    }

    /**
     * The libraries whose SWC file is among the paths given (normalized) and
     * not among those left out, in the list's order.
     */
    static List<Library> linked(List<Library> libraries, Collection<String> paths, Collection<String> leftOut) {
        List<Library> used = new ArrayList<>();
        for (Library library : libraries) {
            String path = FilenameNormalization.normalize(library.swcPath);
            if (!library.urls.isEmpty() && paths.contains(path) && !leftOut.contains(path))
                used.add(library);
        }
        return used;
    }

    /**
     * The libraries the document's paths leave out whose classes the movie
     * uses, one group each: its SWC path as the label and as the one
     * candidate, ";;" after the group.
     */
    static String unlistedGroups(List<Library> libraries, Collection<String> linked, Collection<String> unlisted) {
        StringBuilder text = new StringBuilder();
        for (Library library : libraries) {
            String path = FilenameNormalization.normalize(library.swcPath);
            if (linked.contains(path) && unlisted.contains(path))
                text.append(library.swcPath).append(';').append(library.swcPath).append(";;");
        }
        return text.toString();
    }

    /**
     * The files to copy next to the movie: for each library its SWC path
     * and the addresses that are plain file names, ";" between them and
     * ";;" after each library.
     */
    static String files(List<Library> used) {
        StringBuilder text = new StringBuilder();
        for (Library library : used) {
            text.append(library.swcPath);
            for (String url : library.urls)
                if (isFileName(url))
                    text.append(';').append(url);
            text.append(";;");
        }
        return text.toString();
    }

    static boolean isFileName(String url) {
        if (url.isEmpty() || url.equals(".") || url.equals("..") || url.indexOf(':') >= 0)
            return false;
        for (int i = 0; i < url.length(); ++i) {
            char c = url.charAt(i);
            if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
                return false;
        }
        return true;
    }

    /**
     * The libraries that would define the classes a compile could not find,
     * one group for each class some library defines: the class name, then
     * every such library's SWC path, ";" between them and ";;" after the
     * group. Libraries on the document's path are listed as well: the
     * program passes over a group one of whose libraries it has.
     */
    static String missingGroups(Collection<String> unfound, List<Library> libraries) {
        StringBuilder text = new StringBuilder();
        for (String name : unfound) {
            StringBuilder group = new StringBuilder();
            for (Library library : libraries)
                if (library.defines(name))
                    group.append(';').append(library.swcPath);
            if (group.length() > 0)
                text.append(name).append(group).append(";;");
        }
        return text.toString();
    }

    /** An ActionScript string literal of the text: nothing in it can end the literal or the line. */
    static String literal(String text) {
        StringBuilder out = new StringBuilder("\"");
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c == '"' || c == '\\')
                out.append('\\').append(c);
            else if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029)
                out.append(String.format("\\u%04x", (int) c));
            else
                out.append(c);
        }
        return out.append('"').toString();
    }

    /** The main class's text: the template with the libraries' addresses and the two class names. */
    static String wrapperSource(String template, List<Library> used) {
        StringBuilder libraries = new StringBuilder();
        for (Library library : used) {
            if (libraries.length() > 0)
                libraries.append(", ");
            libraries.append('[');
            for (int i = 0; i < library.urls.size(); ++i)
                libraries.append(i == 0 ? "" : ", ").append(literal(library.urls.get(i)));
            libraries.append(']');
        }
        return template.replace("/*LIBRARIES*/", libraries.toString())
            .replace("\"/*ANIMATION*/\"", literal(ANIMATION_CLASS))
            .replace("\"/*CONTENT*/\"", literal(CONTENT_CLASS));
    }

    static String byteArraySource(String className) {
        return "package {\n    import kesto.utils.ByteArray;\n\n    public class " + className
            + " extends ByteArray {\n        public function " + className + "() {\n            super();\n        }\n    }\n}\n";
    }

    /** The program's "ActionScript 3.0" folder: the one whose "bin" folder holds our archive. */
    static File configurationFolder() {
        try {
            File archive = new File(RSLPreloader.class.getProtectionDomain().getCodeSource().getLocation().toURI());
            File bin = archive.getParentFile();
            return bin == null ? null : bin.getParentFile();
        } catch (URISyntaxException | SecurityException | NullPointerException e) {
            return null;
        }
    }

    /** What the bytes of a preloader class are handed to. */
    interface Output {
        void bytes(String className, byte[] bytes, boolean firstFrame);
    }

    /**
     * Compiles the three classes against the player class library and hands
     * over their bytecode: the main class and the animation's in the first
     * frame, the content's in the second. The problems, formatted, when the
     * classes do not compile (none: handed over).
     */
    static List<String> compile(Workspace workspace, File template, File playerLibrary, String playerRoot,
                                List<Library> used, boolean debug, Output output)
        throws IOException, InterruptedException {
        List<String> errors = new ArrayList<>();
        if (template == null || !template.isFile()) {
            errors.add("the preloader class is missing: " + template);
            return errors;
        }
        String own = new String(Files.readAllBytes(template.toPath()), StandardCharsets.UTF_8);
        Map<String, String> texts = new LinkedHashMap<>();
        texts.put(WRAPPER_CLASS, wrapperSource(own, used));
        texts.put(ANIMATION_CLASS, byteArraySource(ANIMATION_CLASS));
        texts.put(CONTENT_CLASS, byteArraySource(CONTENT_CLASS));

        RoyaleProject project = new RoyaleProject(workspace);
        List<StringFileSpecification> specifications = new ArrayList<>();
        try {
            RoyaleProjectConfigurator.configure(project);
            if (playerLibrary != null && playerLibrary.isFile())
                project.setLibraries(Collections.singletonList(playerLibrary));
            File root = new File(Compilation.VIRTUAL_ROOT, "preloader");
            Map<String, ICompilationUnit> units = new LinkedHashMap<>();
            for (Map.Entry<String, String> entry : texts.entrySet()) {
                String path = FilenameNormalization.normalize(new File(root, entry.getKey() + ".as")).getPath();
                StringFileSpecification specification = new StringFileSpecification(
                    path, PlayerNames.toRuntime(entry.getValue(), playerRoot), System.currentTimeMillis());
                specifications.add(specification);
                workspace.fileAdded(specification);
                units.put(entry.getKey(), new ASCompilationUnit(project, path, DefinitionPriority.BasePriority.SOURCE_LIST));
            }
            project.addCompilationUnitsAndUpdateDefinitions(new ArrayList<>(units.values()));
            CompilerProblemCategorizer categorizer = new CompilerProblemCategorizer();
            Map<String, byte[]> compiled = new LinkedHashMap<>();
            for (Map.Entry<String, ICompilationUnit> entry : units.entrySet()) {
                ICompilationUnit unit = entry.getValue();
                List<ICompilerProblem> problems = new ArrayList<>();
                Collections.addAll(problems, unit.getSyntaxTreeRequest().get().getProblems());
                Collections.addAll(problems, unit.getFileScopeRequest().get().getProblems());
                Collections.addAll(problems, unit.getOutgoingDependenciesRequest().get().getProblems());
                byte[] bytes = unit.getABCBytesRequest().get().getABCBytes();
                Collections.addAll(problems, unit.getABCBytesRequest().get().getProblems());
                for (ICompilerProblem problem : problems)
                    if (categorizer.getProblemSeverity(problem) == CompilerProblemSeverity.ERROR)
                        errors.add(entry.getKey() + ":" + (problem.getLine() + 1) + ": "
                                   + ProblemFormatter.DEFAULT_FORMATTER.format(problem));
                compiled.put(entry.getKey(), bytes);
            }
            if (!errors.isEmpty())
                return errors;
            for (Map.Entry<String, byte[]> entry : compiled.entrySet()) {
                byte[] bytes = Compilation.finish(entry.getValue(), debug);
                if (bytes == null) {
                    errors.add(entry.getKey() + ": no bytecode");
                    return errors;
                }
                output.bytes(entry.getKey(), bytes, !entry.getKey().equals(CONTENT_CLASS));
            }
            return errors;
        } finally {
            for (StringFileSpecification specification : specifications)
                workspace.fileRemoved(specification);
            project.delete();
        }
    }
}
