package corvane.asc.authoring;

import java.io.File;
import java.util.Collections;

import org.apache.royale.compiler.internal.filespecs.StringFileSpecification;
import org.apache.royale.compiler.internal.projects.DefinitionPriority;
import org.apache.royale.compiler.internal.projects.RoyaleProject;
import org.apache.royale.compiler.internal.projects.RoyaleProjectConfigurator;
import org.apache.royale.compiler.internal.units.ASCompilationUnit;
import org.apache.royale.compiler.internal.workspaces.Workspace;
import org.apache.royale.compiler.units.ICompilationUnit;
import org.apache.royale.utils.FilenameNormalization;

/**
 * The steps around a compile in a kept project, each timed on its own inside
 * the whole sequence a warm compile runs: the source handed to the
 * workspace, its unit added to the project, the unit compiled to its
 * bytecode, the bytecode relinked as the movie takes it (afresh, and the
 * kept relink of the same bytes), the unit taken out of the project again
 * and the source out of the workspace; and the scan of
 * a frame script for its declarations, kept or fresh.
 */
public final class PreparationSteps {
    private PreparationSteps() {}

    public static final int ADD_FILE = 0;
    public static final int ADD_UNIT = 1;
    public static final int COMPILE = 2;
    public static final int RELINK = 3;
    public static final int REMOVE_UNIT = 4;
    public static final int REMOVE_FILE = 5;
    public static final int KEPT_RELINK = 6;
    public static final int STEPS = 7;

    private static final Workspace workspace = new Workspace();
    private static RoyaleProject project;

    /**
     * One compile of the source in the kept project; the nanoseconds of each
     * step in `nanos` (STEPS of them). False when it made no bytecode.
     */
    public static boolean compile(String playerLibrary, String className, String source, long[] nanos)
        throws InterruptedException {
        if (project == null) {
            project = new RoyaleProject(workspace);
            RoyaleProjectConfigurator.configure(project);
            project.setLibraries(Collections.singletonList(FilenameNormalization.normalize(new File(playerLibrary))));
        }
        final String path = Compilation.VIRTUAL_ROOT + "/" + className.replace('.', '/') + ".as";
        long at = System.nanoTime();
        StringFileSpecification specification = new StringFileSpecification(path, source, System.currentTimeMillis());
        workspace.fileAdded(specification);
        at = step(nanos, ADD_FILE, at);
        ICompilationUnit unit = new ASCompilationUnit(project, path, DefinitionPriority.BasePriority.SOURCE_LIST);
        project.addCompilationUnitsAndUpdateDefinitions(Collections.singletonList(unit));
        at = step(nanos, ADD_UNIT, at);
        byte[] bytes;
        try {
            unit.getSyntaxTreeRequest().get();
            unit.getFileScopeRequest().get();
            unit.getOutgoingDependenciesRequest().get();
            bytes = unit.getABCBytesRequest().get().getABCBytes();
            at = step(nanos, COMPILE, at);
            if (bytes == null)
                return false;
            byte[] relinked = Compilation.link(bytes, false);
            at = step(nanos, RELINK, at);
            bytes = Compilation.finish(bytes, false);
            step(nanos, KEPT_RELINK, at);
            bytes = relinked.length == bytes.length ? bytes : null;
        } finally {
            at = System.nanoTime();
            project.removeCompilationUnits(Collections.singletonList(unit));
            at = step(nanos, REMOVE_UNIT, at);
            workspace.fileRemoved(specification);
            step(nanos, REMOVE_FILE, at);
        }
        return bytes != null && bytes.length > 0;
    }

    private static long step(long[] nanos, int step, long since) {
        long now = System.nanoTime();
        nanos[step] = now - since;
        return now;
    }

    /** Scans a frame script for its declarations, the kept scan or a fresh one; what it found. */
    public static int hoist(String body, boolean kept) {
        Hoisting scan = kept ? Hoisting.of(body) : Hoisting.scan(body);
        return scan.members.size() + scan.imports.size() + scan.body.length();
    }
}
