package corvane.asc.authoring;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collection;
import java.util.Collections;
import java.util.Comparator;
import java.util.HashSet;
import java.util.IdentityHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;
import java.util.function.Predicate;

import org.apache.royale.compiler.common.DependencyType;
import org.apache.royale.compiler.common.DependencyTypeSet;
import org.apache.royale.compiler.internal.projects.DependencyGraph;
import org.apache.royale.compiler.units.ICompilationUnit;

/**
 * The movie's own classes in the order the compiler's dependency graph
 * gives all it reaches from them (`DependencyGraph.topologicalSort`, the
 * reference), found without walking the libraries: the graph's order walks
 * every library class the movie's classes reach, thousands of them for the
 * player library, on each compile, though the movie takes none of them.
 *
 * The walk is the graph's own, over the movie's classes alone: from the
 * roots in name order, a class after the classes it inherits from (in name
 * order, depth first), the classes it only refers to in a later pass (in
 * name order), each class once. It leaves out only what the libraries'
 * classes reach, which holds none of the movie's own classes when no
 * library class depends on one of them and every class they depend on
 * outside them is a library's. When that cannot be told, when two of them
 * share a name, or when their inheritance runs in a circle (the graph's
 * order then stops short), there is no answer and the caller takes the
 * graph's order.
 */
final class SwfOrder {
    private SwfOrder() {}

    private static final DependencyTypeSet ANY = DependencyTypeSet.allOf();
    private static final Comparator<ICompilationUnit> BY_NAME = Comparator.comparing(ICompilationUnit::getName);

    /** The movie's own classes in order, and the files of the library classes those depend on directly. */
    static final class Answer {
        final List<ICompilationUnit> order;
        final Set<String> libraryFiles;

        Answer(List<ICompilationUnit> order, Set<String> libraryFiles) {
            this.order = order;
            this.libraryFiles = libraryFiles;
        }
    }

    /**
     * The units of `own` the graph's order from `roots` reaches, in that
     * order; null when it cannot be told without the graph's own walk.
     * `library` tells a unit of a library outside the movie (one with a file).
     */
    static Answer of(DependencyGraph graph, Collection<ICompilationUnit> roots, Collection<ICompilationUnit> own,
                     Predicate<ICompilationUnit> library) {
        Set<ICompilationUnit> mine = Collections.newSetFromMap(new IdentityHashMap<>());
        mine.addAll(own);
        Set<String> names = new HashSet<>();
        for (ICompilationUnit unit : mine) {
            if (!names.add(unit.getName()))
                return null;
            for (ICompilationUnit from : graph.getDirectReverseDependencies(unit, ANY))
                if (!mine.contains(from))
                    return null;
            for (ICompilationUnit to : graph.getDirectDependencies(unit))
                if (!mine.contains(to) && !library.test(to))
                    return null;
        }
        for (ICompilationUnit root : roots)
            if (!mine.contains(root))
                return null;
        Walk walk = new Walk(graph, mine);
        Collection<ICompilationUnit> next = roots;
        while (!next.isEmpty()) {
            if (!walk.all(next))
                return null;
            next = walk.referred;
            walk.referred = new HashSet<>();
        }
        return new Answer(walk.order, walk.files);
    }

    private static final class Walk {
        final DependencyGraph graph;
        final Set<ICompilationUnit> mine;
        final List<ICompilationUnit> order = new ArrayList<>();
        final Set<ICompilationUnit> visited = new HashSet<>();
        final Set<ICompilationUnit> path = new LinkedHashSet<>();
        final Set<String> files = new LinkedHashSet<>();
        Set<ICompilationUnit> referred = new HashSet<>();

        Walk(DependencyGraph graph, Set<ICompilationUnit> mine) {
            this.graph = graph;
            this.mine = mine;
        }

        // False on a circle of inheritance.
        boolean all(Collection<ICompilationUnit> units) {
            ICompilationUnit[] sorted = units.toArray(new ICompilationUnit[0]);
            Arrays.sort(sorted, BY_NAME);
            for (ICompilationUnit unit : sorted) {
                path.add(unit);
                boolean done = one(unit);
                path.remove(unit);
                if (!done)
                    return false;
            }
            return true;
        }

        boolean one(ICompilationUnit unit) {
            if (!visited.add(unit))
                return true;
            List<ICompilationUnit> bases = new ArrayList<>();
            for (ICompilationUnit to : graph.getDirectDependencies(unit)) {
                if (!mine.contains(to)) {
                    files.add(to.getAbsoluteFilename());
                    continue;
                }
                DependencyTypeSet types = graph.getDependencyTypes(unit, to);
                if (types != null && types.contains(DependencyType.INHERITANCE)) {
                    if (path.contains(to))
                        return false;
                    bases.add(to);
                } else {
                    referred.add(to);
                }
            }
            if (!all(bases))
                return false;
            order.add(unit);
            referred.remove(unit);
            return true;
        }
    }
}
