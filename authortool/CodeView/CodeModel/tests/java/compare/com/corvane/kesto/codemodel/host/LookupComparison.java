package com.corvane.kesto.codemodel.host;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;

import org.apache.royale.compiler.internal.workspaces.Workspace;

/**
 * Look-ups on random frame scripts and class files, answered once the fast
 * way (the declarations of the other statements kept apart, the bodies of
 * the functions away from the caret left out; half of them after a look-up
 * in the script before the probe was typed, whose split serves again) and
 * once over the whole text: both must name the same entries, call
 * definitions and qualified names; and import lines blanked in random
 * texts by looking at line starts only and at every position alike. Arguments: the player class library's folder, the number of
 * scripts, the seed.
 */
public final class LookupComparison {
    private static final String[] STATEMENTS = {
        "var a%d:String = \"x;{\";",
        "var s%d:Sprite = new Sprite();",
        "var u%d = new Sprite();",
        "var h%d:Point = new Point(1, 2), w%d:String = \"a,b\";",
        "var n%d:Number = %d;",
        "const c%d:int = %d;",
        "var p%d:Point = new Point(1, 2)",
        "function f%d(a:int, b:String):void { var inner:int = a; trace(b); }",
        "function g%d():Sprite {\n  var local:Sprite = new Sprite();\n  if (local) { return local; }\n  return null;\n}",
        "trace(\"}\"); // ;{\n",
        "if (n%d > 1) { stop(); } else { play(); }",
        "/* a; } block */",
        "for (var i%d:int = 0; i%d < 3; i%d++) { trace(i%d); }",
        "addEventListener(\"enterFrame\", function(e:Event):void { var t:int = 1; });",
        "stop()",
    };
    private static final String[] PROBES = {
        "s%d.", "u%d.", "h%d.", "w%d.ch", "a%d.ch", "new Spr", "var q:Spr", "s%d.addChild(", "f%d(1, ", "gotoAnd", "p%d.", "Math.max(", "n%d.to",
    };

    private LookupComparison() {}

    private static final String[] IMPORT_PIECES = {
        "import a.B;", "import a.*;", "  import  c.d.E", "\timport x.Y ;", "import\n  m.N;", "importer.go();",
        "var s = \"import q.R;\";", "x; import z.W;", "import", " ", "\n", "\r\n", "\r", "\u2028", "\u0085",
        "// import k.L;", "import $a.b_c;", ";",
    };

    /** A random text of import lines, their look-alikes and line ends of every kind. */
    private static String importLines(Random random) {
        StringBuilder text = new StringBuilder();
        int count = random.nextInt(14);
        for (int i = 0; i < count; i++)
            text.append(IMPORT_PIECES[random.nextInt(IMPORT_PIECES.length)]);
        return text.toString();
    }

    private static String fill(String pattern, int n) {
        return pattern.replace("%d", Integer.toString(n));
    }

    private static String frameScript(Random random, List<Integer> probeAt) {
        StringBuilder text = new StringBuilder();
        if (random.nextBoolean())
            text.append("import kesto.geom.Point;\n");
        int count = 2 + random.nextInt(12);
        for (int i = 0; i < count; i++) {
            text.append(fill(STATEMENTS[random.nextInt(STATEMENTS.length)], random.nextInt(4)));
            boolean line = random.nextBoolean();
            text.append(line ? "\n" : " ");
            // A probe starts a line (never inside a line's comment).
            if (line && random.nextInt(3) == 0)
                probeAt.add(text.length());
        }
        return text.toString();
    }

    private static String classFile(Random random, List<Integer> probeAt) {
        StringBuilder text = new StringBuilder("package {\n    import kesto.display.*;\n    import kesto.geom.Point;\n"
                                               + "    public class Main extends MovieClip {\n");
        int count = 1 + random.nextInt(6);
        for (int i = 0; i < count; i++) {
            text.append("        private var s").append(i).append(":Sprite;\n        public function m").append(i)
                .append("(a:int):void {\n            var n").append(i).append(":Number = a; ");
            if (i == 0 || random.nextInt(2) == 0)
                probeAt.add(text.length());
            text.append("trace(\"{\" + a);\n        }\n");
        }
        text.append("    }\n}\n");
        return text.toString();
    }

    private static String sorted(String list) {
        if (list == null || list.isEmpty())
            return "";
        String[] entries = list.split("\\|");
        Arrays.sort(entries);
        return String.join("|", entries);
    }

    /** The entries of one answer that the other lacks. */
    private static String only(String one, String other) {
        List<String> theirs = Arrays.asList(other.split("\\|"));
        StringBuilder out = new StringBuilder();
        for (String entry : one.split("\\|"))
            if (!theirs.contains(entry))
                out.append(entry).append('|');
        return out.toString();
    }

    public static void main(String[] args) throws Exception {
        String player = args[0];
        int scripts = Integer.parseInt(args[1]);
        Random random = new Random(Long.parseLong(args[2]));
        Workspace workspace = new Workspace();
        CodeModelProject project = new CodeModelProject(workspace, "lib:" + player + "/;");
        int failures = 0;
        int compared = 0;
        for (int n = 0; n < scripts; n++) {
            boolean frame = random.nextInt(4) != 0;
            List<Integer> places = new ArrayList<>();
            String base = frame ? frameScript(random, places) : classFile(random, places);
            String file = frame ? "/w/d.ksa.as" : "/w/Main.as";
            String probe = fill(PROBES[random.nextInt(PROBES.length)], random.nextInt(4));
            // An unclosed call takes in whatever follows it: at the end of a
            // frame script only, where the whole text reads the same.
            int place = !frame || !probe.endsWith("(") && !probe.endsWith(", ") && !places.isEmpty()
                ? places.get(random.nextInt(places.size())) : base.length();
            if (frame && !probe.endsWith("(") && !probe.endsWith(", "))
                probe += "\n";
            String text = base.substring(0, place) + probe + base.substring(place);
            int caret = text.codePointCount(0, place + probe.length() - (probe.endsWith("\n") ? 1 : 0));
            // A look-up at the place before the probe was typed: the fast way
            // then reads the typed text from how it split the script there.
            if (random.nextBoolean())
                new Lookup(workspace, project, file, base, base.codePointCount(0, place), frame, false).completions();
            Lookup fast = new Lookup(workspace, project, file, text, caret, frame, false);
            Lookup whole = new Lookup(workspace, project, file, text, caret, frame, true);
            String[][] answers = {
                {"completions", sorted(Proposal.list(fast.completions())), sorted(Proposal.list(whole.completions()))},
                {"call", String.valueOf(fast.callDefinition()), String.valueOf(whole.callDefinition())},
            };
            // The qualified name of a word somewhere in the script before the
            // probe went in (an unfinished probe may run into the next line).
            int word = random.nextInt(base.length());
            Lookup fastName = new Lookup(workspace, project, file, base, base.codePointCount(0, word), frame, false);
            Lookup wholeName = new Lookup(workspace, project, file, base, base.codePointCount(0, word), frame, true);
            String[] names = {"name", String.valueOf(fastName.qualifiedName()), String.valueOf(wholeName.qualifiedName())};
            for (String[] answer : new String[][] {answers[0], answers[1], names}) {
                compared++;
                if (!answer[1].equals(answer[2])) {
                    failures++;
                    System.out.println("differ in " + answer[0] + " at " + caret + " (word " + word + ") of:\n" + text
                                       + "\n  only fast:  " + only(answer[1], answer[2])
                                       + "\n  only whole: " + only(answer[2], answer[1]));
                }
            }
        }
        project.delete();
        for (int n = 0; n < scripts * 5; n++) {
            String text = importLines(random);
            List<String> quick = new ArrayList<>();
            List<String> everywhere = new ArrayList<>();
            String blanked = Scan.blankImports(text, quick);
            String reference = Scan.blankImportsEverywhere(text, everywhere);
            compared++;
            if (!blanked.equals(reference) || !quick.equals(everywhere)) {
                failures++;
                System.out.println("import lines blanked differently in:\n" + text + "\n  quick: " + quick
                                   + "\n  everywhere: " + everywhere);
            }
        }
        System.out.println(compared + " answers compared, " + failures + " differ");
        System.exit(failures == 0 ? 0 : 1);
    }
}
