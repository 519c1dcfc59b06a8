package corvane.asc.authoring;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;

import verdallion.asc.util.ObjectList;

/**
 * The kept sources of generated classes against a fresh `generate` of the
 * same unit, on random units (classes in and out of packages, bases, stage
 * instances with and without types, the base class's instances, init
 * scripts, constructors and frame functions with random scripts and
 * parameters, hoisting on and off), asked again as new unit objects of the
 * same content (the kept sources), then with one thing changed (which the
 * kept source may not answer), a unit changed by its caller after it was
 * asked, under the program's bounds and under small ones the sources reach.
 * Usage: SourceAgreement [UNITS]; the exit status is 1 on the first sources
 * that differ or when the kept sources outgrow their bounds.
 */
public final class SourceAgreement {
    private SourceAgreement() {}

    private static final String[] CLASSES = {"Main", "game.Clip", "game.levels.Boss", "HelloAS3_ksa.MainTimeline",
                                             "a.b", "\u00e9t\u00e9.Clip"};
    private static final String[] BASES = {"kesto.display.MovieClip", "kesto.display.Sprite", "", "game.Base"};
    private static final String[] TYPES = {"", "kesto.display.MovieClip", "Button", "kesto.text.TextField", "int"};
    private static final String[] IMPORTS = {"", "import kesto.display.*;\nimport kesto.events.*;\n",
                                             "import kesto.geom.*;"};

    // A unit of random content, the same for the same seed.
    static AuthCompilerPlug unit(long seed) {
        Random random = new Random(seed);
        AuthCompilerPlug unit = new AuthCompilerPlug();
        unit.classname = CLASSES[random.nextInt(CLASSES.length)];
        unit.pathspec = random.nextInt(5) == 0 ? null : "/doc/Scene " + random.nextInt(3);
        unit.base_classname = random.nextInt(4) == 0 ? null : BASES[random.nextInt(BASES.length)];
        unit.expectedBaseClass = random.nextBoolean() ? null : BASES[random.nextInt(BASES.length)];
        unit.initScriptString = random.nextInt(3) == 0 ? null : random.nextBoolean() ? "" : "    var made = 1;";
        if (random.nextInt(3) != 0) {
            unit.instanceNameNames = new ObjectList();
            unit.instanceNameTypes = random.nextInt(4) == 0 ? null : new ObjectList();
            int count = random.nextInt(5);
            for (int i = 0; i < count; ++i) {
                unit.instanceNameNames.push_back(random.nextInt(6) == 0 ? "" : "clip" + random.nextInt(3));
                if (unit.instanceNameTypes != null)
                    unit.instanceNameTypes.push_back(random.nextInt(8) == 0 ? Integer.valueOf(i)
                                                                            : TYPES[random.nextInt(TYPES.length)]);
            }
        }
        unit.includes = new ObjectList();
        int functions = random.nextInt(4);
        String shortName = ClassSource.shortNameOf(unit.classname);
        for (int i = 0; i < functions; ++i) {
            AuthIncludeInfo function = new AuthIncludeInfo();
            int kind = random.nextInt(6);
            function.name = kind == 0 ? shortName : kind == 1 ? null : "frame" + (1 + random.nextInt(3));
            function.hoisting = random.nextInt(4) != 0;
            function.scriptBytes = random.nextInt(8) == 0 ? null
                : HoistingAgreement.randomScript(random).getBytes(StandardCharsets.UTF_8);
            if (random.nextInt(3) == 0) {
                function.parameters = new ObjectList();
                int count = random.nextInt(3);
                for (int p = 0; p < count; ++p) {
                    ParameterInfo parameter = new ParameterInfo();
                    parameter.paramName = "p" + p;
                    parameter.type = random.nextInt(8);
                    parameter.customTypeName = random.nextBoolean() ? null : TYPES[random.nextInt(TYPES.length)];
                    parameter.defaultValue = random.nextInt(3);
                    parameter.customDefaultValue = random.nextBoolean() ? null : random.nextBoolean() ? "" : "7";
                    function.parameters.push_back(parameter);
                }
            }
            unit.includes.push_back(function);
            if (random.nextInt(6) == 0)
                unit.includes.push_back("not a function");
        }
        return unit;
    }

    static Map<String, String> baseInstances(long seed) {
        Random random = new Random(seed * 31 + 7);
        if (random.nextBoolean())
            return null;
        Map<String, String> map = new LinkedHashMap<>();
        int count = random.nextInt(3);
        for (int i = 0; i < count; ++i)
            map.put("clip" + random.nextInt(4), TYPES[random.nextInt(TYPES.length)]);
        return map;
    }

    // The unit with one thing of it changed.
    static void change(AuthCompilerPlug unit, Random random) {
        List<AuthIncludeInfo> functions = unit.functions();
        switch (random.nextInt(7)) {
        case 0: unit.base_classname = unit.base_classname == null ? "" : unit.base_classname + "2"; break;
        case 1: unit.pathspec = unit.pathspec == null ? "" : null; break;
        case 2:
            if (unit.instanceNameNames == null)
                unit.instanceNameNames = new ObjectList();
            unit.instanceNameNames.push_back("added");
            break;
        case 3:
            if (!functions.isEmpty() && functions.get(0).scriptBytes != null && functions.get(0).scriptBytes.length > 0)
                functions.get(0).scriptBytes[random.nextInt(functions.get(0).scriptBytes.length)] ^= 1;
            else
                unit.initScriptString = "changed();";
            break;
        case 4:
            if (unit.instanceNameTypes == null)
                unit.instanceNameTypes = new ObjectList();
            unit.instanceNameTypes.add(0, TYPES[1 + random.nextInt(TYPES.length - 1)]);
            break;
        case 5: {
            ParameterInfo parameter = new ParameterInfo();
            parameter.paramName = "q";
            parameter.defaultValue = ParameterInfo.DEFAULT_TEXT;
            parameter.customDefaultValue = "8";
            if (functions.isEmpty() || functions.get(0).parameters == null || functions.get(0).parameters.isEmpty())
                unit.classname = unit.classname + "Y";
            else if (((ParameterInfo) functions.get(0).parameters.get(0)).defaultValue == ParameterInfo.DEFAULT_TEXT)
                ((ParameterInfo) functions.get(0).parameters.get(0)).customDefaultValue += "9";
            else
                functions.get(0).parameters.add(parameter);
            break;
        }
        default:
            if (!functions.isEmpty())
                functions.get(0).hoisting = !functions.get(0).hoisting;
            else
                unit.classname = unit.classname + "X";
            break;
        }
    }

    static String describe(ClassSource source) {
        return source.className + "\u0000" + source.path + "\u0000" + source.framePath + "\u0000"
            + source.source.layout();
    }

    // The number of sources that differ (at most a few), or -1 when the
    // kept sources outgrew their bounds.
    static int pass(Random random, int count) {
        int differences = 0;
        for (int i = 0; i < count && differences < 10; ++i) {
            long seed = random.nextInt(3) == 0 ? random.nextInt(60) : random.nextLong();
            AuthCompilerPlug unit = unit(seed);
            final boolean changed = random.nextInt(4) == 0;
            if (changed)
                change(unit, random);
            String imports = IMPORTS[random.nextInt(IMPORTS.length)];
            String root = random.nextInt(8) == 0 ? "/other" : Compilation.VIRTUAL_ROOT;
            Map<String, String> instances = baseInstances(seed);
            ClassSource kept = ClassSource.of(unit, imports, root, instances);
            String fresh = describe(ClassSource.generate(unit, imports, root, instances));
            boolean same = kept.unit == unit && describe(kept).equals(fresh);
            // The caller changes its unit after asking: a later question with
            // the content as it was gets the source as it was.
            if (same && !changed && random.nextInt(10) == 0) {
                change(unit, random);
                ClassSource again = ClassSource.of(unit(seed), imports, root, instances);
                same = describe(again).equals(fresh);
            }
            if (!same) {
                System.err.println("unit " + seed + ": kept\n" + describe(kept) + "\nfresh\n" + fresh);
                ++differences;
            }
            long[] size = ClassSource.kept.size();
            if (size[0] > size[2] || size[1] > size[3]) {
                System.err.println("the kept sources outgrew their bounds: " + size[0] + " of weight " + size[1]);
                return -1;
            }
        }
        return differences;
    }

    public static void main(String[] args) {
        final int count = args.length > 0 ? Integer.parseInt(args[0]) : 5000;
        Random random = new Random(256);
        int differences = pass(random, count);
        if (differences == 0) {
            ClassSource.kept.keepAtMost(24, 16000);
            differences = pass(random, count);
        }
        if (differences != 0) {
            System.err.println(differences < 0 ? "the kept sources outgrew their bounds" : differences + " sources differ");
            System.exit(1);
        }
        System.out.println(2 * count + " units made alike, " + ClassSource.kept.size()[0] + " sources kept");
    }
}
