package corvane.asc.authoring;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.util.Collections;

import org.apache.royale.compiler.internal.filespecs.StringFileSpecification;
import org.apache.royale.compiler.internal.projects.DefinitionPriority;
import org.apache.royale.compiler.internal.projects.RoyaleProject;
import org.apache.royale.compiler.internal.projects.RoyaleProjectConfigurator;
import org.apache.royale.compiler.internal.units.ASCompilationUnit;
import org.apache.royale.compiler.internal.workspaces.Workspace;
import org.apache.royale.compiler.units.ICompilationUnit;
import org.apache.royale.utils.FilenameNormalization;

import verdallion.asc.util.ObjectList;

/**
 * The benchmark's measure of the compiler alone: the class source our
 * compiler assembles for a timeline, compiled straight on the Royale
 * compiler (a project with the player class library, the source, its
 * bytecode), with no program, no callbacks and no unit objects: in a
 * project of its own each time, or in one project kept for every compile.
 */
public final class DirectCompile {
    private DirectCompile() {}

    private static final Workspace workspace = new Workspace();

    // The unit of a timeline of one frame script: its frame function and the
    // constructor that registers it.
    private static AuthCompilerPlug timelineUnit(String className, String frameScript) {
        AuthCompilerPlug unit = new AuthCompilerPlug();
        unit.classname = className;
        unit.includes = new ObjectList();
        AuthIncludeInfo frame = new AuthIncludeInfo();
        frame.name = "frame1";
        frame.hoisting = true;
        frame.scriptBytes = frameScript.getBytes(StandardCharsets.UTF_8);
        unit.includes.push_back(frame);
        AuthIncludeInfo constructor = new AuthIncludeInfo();
        constructor.name = ClassSource.shortNameOf(className);
        constructor.hoisting = true;
        constructor.scriptBytes = "addFrameScript(0, frame1);\n".getBytes(StandardCharsets.UTF_8);
        unit.includes.push_back(constructor);
        return unit;
    }

    /** The source our compiler makes of a timeline of one frame script. */
    public static String assemble(String className, String baseClass, String frameScript, String implicitImports) {
        AuthCompilerPlug unit = timelineUnit(className, frameScript);
        unit.base_classname = baseClass;
        unit.make_movieclip = true;
        return ClassSource.generate(unit, implicitImports, Compilation.VIRTUAL_ROOT, null).source.text();
    }

    /**
     * The source our compiler makes of a document class file with the
     * timeline's frame script merged in, the player's packages read as the
     * runtime's (those of the library).
     */
    public static String assembleDocumentClass(String className, String filePath, String fileText, String frameScript,
                                               String implicitImports, String playerLibrary) {
        AuthCompilerPlug unit = timelineUnit(className, frameScript);
        unit.class_provided = true;
        String root = PlayerNames.runtimeRoot(workspace, FilenameNormalization.normalize(new File(playerLibrary)).getPath());
        String text = PlayerNames.toRuntime(fileText, root);
        ClassFile.Layout layout = ClassFile.find(text, ClassSource.shortNameOf(className));
        return ClassSource.merge(unit, filePath, text, layout, false, implicitImports).source.text();
    }

    /**
     * Compiles a class file's source at its path in a project of its own; the
     * length of its bytecode. The kept project goes first, as the program's
     * does: the workspace keeps the units of a library by its file, and a
     * second project holding them would make taking this one down dearer.
     */
    public static int compileAt(String playerLibrary, String path, String source) throws InterruptedException {
        if (keptProject != null) {
            keptProject.delete();
            keptProject = null;
        }
        RoyaleProject project = project(playerLibrary);
        try {
            return compileAtPath(project, FilenameNormalization.normalize(new File(path)).getPath(), source);
        } finally {
            project.delete();
        }
    }

    private static RoyaleProject keptProject;

    private static RoyaleProject project(String playerLibrary) {
        RoyaleProject project = new RoyaleProject(workspace);
        RoyaleProjectConfigurator.configure(project);
        project.setLibraries(Collections.singletonList(FilenameNormalization.normalize(new File(playerLibrary))));
        return project;
    }

    /** Compiles the source in a project of its own; the length of its bytecode (0 when it made none). */
    public static int compile(String playerLibrary, String className, String source) throws InterruptedException {
        RoyaleProject project = project(playerLibrary);
        try {
            return compileIn(project, className, source);
        } finally {
            project.delete();
        }
    }

    /** Compiles the source in one project kept for every call, with the player class library read once. */
    public static int compileInKeptProject(String playerLibrary, String className, String source)
        throws InterruptedException {
        if (keptProject == null)
            keptProject = project(playerLibrary);
        return compileIn(keptProject, className, source);
    }

    private static int compileIn(RoyaleProject project, String className, String source) throws InterruptedException {
        return compileAtPath(project, Compilation.VIRTUAL_ROOT + "/" + className.replace('.', '/') + ".as", source);
    }

    private static int compileAtPath(RoyaleProject project, String path, String source) throws InterruptedException {
        StringFileSpecification specification = new StringFileSpecification(path, source, System.currentTimeMillis());
        workspace.fileAdded(specification);
        ICompilationUnit unit = new ASCompilationUnit(project, path, DefinitionPriority.BasePriority.SOURCE_LIST);
        try {
            project.addCompilationUnitsAndUpdateDefinitions(Collections.singletonList(unit));
            unit.getSyntaxTreeRequest().get();
            unit.getFileScopeRequest().get();
            unit.getOutgoingDependenciesRequest().get();
            byte[] bytes = unit.getABCBytesRequest().get().getABCBytes();
            return bytes == null ? 0 : bytes.length;
        } finally {
            project.removeCompilationUnits(Collections.singletonList(unit));
            workspace.fileRemoved(specification);
        }
    }
}
