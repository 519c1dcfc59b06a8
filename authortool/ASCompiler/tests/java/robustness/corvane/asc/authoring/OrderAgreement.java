package corvane.asc.authoring;

import java.lang.reflect.Proxy;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Random;
import java.util.Set;

import org.apache.royale.compiler.common.DependencyType;
import org.apache.royale.compiler.internal.projects.DependencyGraph;
import org.apache.royale.compiler.units.ICompilationUnit;

/**
 * The order of the movie's own classes found without the libraries
 * (SwfOrder) against the dependency graph's own order of everything its
 * roots reach, on random graphs: a few classes of the movie and many of up
 * to three libraries, edges of every kind among the movie's classes (now
 * and then a circle of inheritance), from them to the libraries and among
 * the libraries' classes; and graphs it may not answer for: a library class
 * depending on one of the movie's, a class outside both, a root in a
 * library, two classes of one name. Whenever SwfOrder answers, its order is
 * the graph's with the libraries' classes left out, and the library files
 * it names, when they are all the graph's, are those of every library class
 * the graph reaches. The libraries' own inheritance has no circles here:
 * the graph's order stops at the first circle it meets, and SwfOrder does
 * not walk the libraries. Usage: OrderAgreement [GRAPHS]; the exit status
 * is 1 on the first orders that differ or when SwfOrder answers too seldom.
 */
public final class OrderAgreement {
    private OrderAgreement() {}

    // A unit of the graph: its name, kind and file alone.
    static ICompilationUnit unit(String name, ICompilationUnit.UnitType type, String file) {
        return (ICompilationUnit) Proxy.newProxyInstance(
            ICompilationUnit.class.getClassLoader(), new Class<?>[] {ICompilationUnit.class}, (self, method, args) -> {
                switch (method.getName()) {
                case "getName": return name;
                case "getCompilationUnitType": return type;
                case "getAbsoluteFilename": return file;
                case "isInvisible": return false;
                case "hashCode": return System.identityHashCode(self);
                case "equals": return self == args[0];
                case "toString": return name;
                case "getQualifiedNames": return List.of(name);
                default: throw new UnsupportedOperationException(method.getName());
                }
            });
    }

    private static final DependencyType[] TYPES = DependencyType.values();

    static final class Case {
        final DependencyGraph graph = new DependencyGraph();
        final List<ICompilationUnit> own = new ArrayList<>();
        final List<ICompilationUnit> libraries = new ArrayList<>();
        final List<ICompilationUnit> roots = new ArrayList<>();
        final Set<String> files = new HashSet<>();
        boolean mayAnswer = true;
    }

    static Case randomCase(Random random) {
        Case c = new Case();
        int ownCount = 1 + random.nextInt(7);
        int libraryCount = random.nextInt(40);
        int fileCount = 1 + random.nextInt(3);
        for (int i = 0; i < ownCount; ++i) {
            String name = random.nextInt(30) == 0 && i > 0 ? c.own.get(0).getName() : "/generated/C" + random.nextInt(1000) + "_" + i + ".as";
            if (!c.own.isEmpty() && name.equals(c.own.get(0).getName()))
                c.mayAnswer = false;
            c.own.add(unit(name, ICompilationUnit.UnitType.AS_UNIT, name));
        }
        for (int i = 0; i < libraryCount; ++i) {
            String file = "/lib/library" + random.nextInt(fileCount) + ".swc";
            ICompilationUnit.UnitType type = random.nextInt(10) == 0 ? ICompilationUnit.UnitType.ABC_UNIT
                                                                   : ICompilationUnit.UnitType.SWC_UNIT;
            c.libraries.add(unit(file + "(L" + random.nextInt(1000) + "_" + i + ")", type, file));
            c.files.add(file);
        }
        List<ICompilationUnit> all = new ArrayList<>(c.own);
        all.addAll(c.libraries);
        for (ICompilationUnit unit : all)
            c.graph.addCompilationUnit(unit);
        boolean circles = random.nextInt(5) == 0;
        // Among the movie's classes: inheritance towards a lower index (or
        // any, when circles may come), the rest anywhere.
        for (int i = 0; i < ownCount; ++i) {
            int edges = random.nextInt(4);
            for (int e = 0; e < edges; ++e) {
                int to = random.nextInt(ownCount);
                DependencyType type = TYPES[random.nextInt(TYPES.length)];
                if (type == DependencyType.INHERITANCE && to >= i && !circles)
                    continue;
                c.graph.addDependency(c.own.get(i), c.own.get(to), type);
            }
            if (libraryCount > 0) {
                int outward = random.nextInt(5);
                for (int e = 0; e < outward; ++e)
                    c.graph.addDependency(c.own.get(i), c.libraries.get(random.nextInt(libraryCount)),
                                          TYPES[random.nextInt(TYPES.length)]);
            }
        }
        // Among the libraries' classes: inheritance towards a lower index.
        for (int i = 0; i < libraryCount; ++i) {
            int edges = random.nextInt(5);
            for (int e = 0; e < edges; ++e) {
                int to = random.nextInt(libraryCount);
                DependencyType type = TYPES[random.nextInt(TYPES.length)];
                if (type == DependencyType.INHERITANCE && to >= i)
                    type = DependencyType.EXPRESSION;
                c.graph.addDependency(c.libraries.get(i), c.libraries.get(to), type);
            }
        }
        // What SwfOrder may not answer for.
        switch (random.nextInt(12)) {
        case 0:
            if (libraryCount > 0) {
                c.graph.addDependency(c.libraries.get(random.nextInt(libraryCount)), c.own.get(random.nextInt(ownCount)),
                                      TYPES[random.nextInt(TYPES.length)]);
                c.mayAnswer = false;
            }
            break;
        case 1: {
            ICompilationUnit outside = unit("/assets/picture.png", ICompilationUnit.UnitType.EMBED_UNIT, "/assets/picture.png");
            c.graph.addCompilationUnit(outside);
            c.graph.addDependency(c.own.get(random.nextInt(ownCount)), outside, DependencyType.EXPRESSION);
            c.mayAnswer = false;
            break;
        }
        case 2:
            if (libraryCount > 0) {
                c.roots.add(c.libraries.get(random.nextInt(libraryCount)));
                c.mayAnswer = false;
            }
            break;
        default:
            break;
        }
        int rootCount = 1 + random.nextInt(ownCount);
        for (int i = 0; i < rootCount; ++i)
            c.roots.add(c.own.get(random.nextInt(ownCount)));
        return c;
    }

    public static void main(String[] args) {
        final int count = args.length > 0 ? Integer.parseInt(args[0]) : 20000;
        Random random = new Random(256);
        int differences = 0;
        int answered = 0;
        int mayAnswer = 0;
        for (int i = 0; i < count && differences < 10; ++i) {
            Case c = randomCase(random);
            List<ICompilationUnit> whole = c.graph.topologicalSort(c.roots);
            List<ICompilationUnit> expected = new ArrayList<>();
            Set<String> reachedFiles = new LinkedHashSet<>();
            for (ICompilationUnit unit : whole) {
                if (unit.getCompilationUnitType() == ICompilationUnit.UnitType.AS_UNIT)
                    expected.add(unit);
                else if (unit.getCompilationUnitType() != ICompilationUnit.UnitType.EMBED_UNIT)
                    reachedFiles.add(unit.getAbsoluteFilename());
            }
            boolean circle = c.graph.lastCircularDependencyException != null;
            SwfOrder.Answer answer = SwfOrder.of(c.graph, c.roots, c.own, unit ->
                unit.getCompilationUnitType() == ICompilationUnit.UnitType.SWC_UNIT
                || unit.getCompilationUnitType() == ICompilationUnit.UnitType.ABC_UNIT);
            if (c.mayAnswer && !circle)
                ++mayAnswer;
            if (answer == null)
                continue;
            ++answered;
            String why = null;
            if (!c.mayAnswer)
                why = "answered a graph it may not answer for";
            else if (!answer.order.equals(expected))
                why = "order " + answer.order + " against " + expected;
            else if (answer.libraryFiles.equals(c.files) && !reachedFiles.equals(c.files))
                why = "library files " + answer.libraryFiles + " against " + reachedFiles;
            else if (!reachedFiles.containsAll(answer.libraryFiles))
                why = "library files " + answer.libraryFiles + " beyond " + reachedFiles;
            if (why != null) {
                System.err.println("graph " + i + ": " + why + " (roots " + c.roots + ", circle " + circle + ")");
                ++differences;
            }
        }
        // Every graph without a circle it may answer for is answered.
        if (differences == 0 && answered < mayAnswer) {
            System.err.println("answered " + answered + " of " + mayAnswer + " graphs it may answer for");
            differences = 1;
        }
        if (differences != 0) {
            System.err.println(differences + " orders differ");
            System.exit(1);
        }
        System.out.println(count + " graphs ordered alike, " + answered + " answered without the libraries");
    }
}
