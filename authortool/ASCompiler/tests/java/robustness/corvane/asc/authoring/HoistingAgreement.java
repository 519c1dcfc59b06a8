package corvane.asc.authoring;

import java.util.ArrayList;
import java.util.List;
import java.util.Random;

/**
 * The kept scans of frame scripts against a fresh scan of the same text, on
 * random scripts of declarations, functions, imports, nested brackets,
 * comments, strings and broken pieces: texts asked again and again (the
 * kept scans), far more texts than are kept and long ones, under the
 * program's bounds and under small ones the scripts reach in number and in
 * characters. Usage: HoistingAgreement [SCRIPTS]; the exit status is 1 on
 * the first scans that differ or when the kept scans outgrow their bounds.
 */
public final class HoistingAgreement {
    private HoistingAgreement() {}

    private static final String[] PIECES = {
        "var n:int = 2;", "var a, b:String;", "const LIMIT:Number = 1.5, k = [1, 2];", "var f = function():void {};",
        "function go(x:int):void { trace(x); }", "function(){}", "import kesto.display.MovieClip;",
        "import kesto.events.*", "stop();", "trace(\"var inside\");", "if (n > 1) { var m = 3; }",
        "for (var i:int = 0; i < 3; ++i) {}", "// var commented = 1;", "/* function hidden() {} */",
        "x = { a: 1, b: [2, 3] };", "var v:Vector.<int> = new Vector.<int>();", "var", "function", "{", "}", "(",
        ")", "[", "]", "\"unfinished", "/* open", "var q =", "\t", " ", "\u00e9t\u00e9 = 1;", "gotoAndPlay(2)",
        "\u000b", "\u0085"
    };

    static String randomScript(Random random) {
        StringBuilder text = new StringBuilder();
        int count = random.nextInt(12);
        for (int i = 0; i < count; ++i) {
            text.append(PIECES[random.nextInt(PIECES.length)]);
            int gap = random.nextInt(4);
            text.append(gap == 0 ? "\n" : gap == 1 ? "\r\n" : gap == 2 ? " " : "");
        }
        return text.toString();
    }

    static String describe(Hoisting scan) {
        StringBuilder text = new StringBuilder(scan.body).append("\u0000");
        for (List<Hoisting.Member> list : List.of(scan.members, scan.imports)) {
            for (Hoisting.Member member : list)
                text.append(member.name).append('|').append(member.text).append('|').append(member.line).append('|')
                    .append(member.column).append('|').append(member.function).append('\n');
            text.append("\u0000");
        }
        return text.toString();
    }

    // One pass of `count` scripts under the bounds set; the number that
    // scanned differently, or -1 when the kept scans outgrew their bounds.
    static int pass(Random random, int count, int longEvery) {
        List<String> pool = new ArrayList<>();
        for (int i = 0; i < 100; ++i)
            pool.add(randomScript(random));
        int differences = 0;
        for (int i = 0; i < count && differences < 10; ++i) {
            String script = random.nextBoolean() ? pool.get(random.nextInt(pool.size())) : randomScript(random) + "//" + i;
            // Now and then a long one, beyond the characters kept or near
            // them.
            if (i % longEvery == longEvery - 1) {
                String piece = randomScript(random) + "\n";
                script = piece.repeat(1 + random.nextInt(4000) / piece.length()) + "//" + i;
            }
            String kept = describe(Hoisting.of(script));
            String fresh = describe(Hoisting.scan(script));
            if (!kept.equals(fresh) || !kept.equals(describe(Hoisting.of(script)))) {
                System.err.println("\"" + script + "\": kept\n" + kept + "\nfresh\n" + fresh);
                ++differences;
            }
            long[] size = Hoisting.kept.size();
            if (size[0] > size[2] || size[1] > size[3]) {
                System.err.println("the kept scans outgrew their bounds: " + size[0] + " scans of " + size[1]
                                   + " characters");
                return -1;
            }
        }
        return differences;
    }

    public static void main(String[] args) {
        final int count = args.length > 0 ? Integer.parseInt(args[0]) : 5000;
        Random random = new Random(256);
        // The bounds the program keeps, then small ones that the scripts
        // reach in number and in characters.
        int differences = pass(random, count, 1000);
        if (differences == 0) {
            Hoisting.kept.keepAtMost(40, 12000);
            differences = pass(random, count, 20);
        }
        if (differences != 0) {
            System.err.println(differences < 0 ? "the kept scans outgrew their bounds" : differences + " scans differ");
            System.exit(1);
        }
        System.out.println(2 * count + " scripts scanned alike, " + Hoisting.kept.size()[0] + " scans kept");
    }
}
