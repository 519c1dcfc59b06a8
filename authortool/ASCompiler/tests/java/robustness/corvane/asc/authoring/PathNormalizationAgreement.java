package corvane.asc.authoring;

import java.io.File;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.Random;
import java.util.function.Supplier;

import org.apache.royale.utils.FilenameNormalization;

/**
 * The compile's kept path normalizations against the compiler's own, on
 * random paths: absolute and relative, with "." and "..", doubled and
 * trailing separators, backslashes, spaces and letters outside ASCII, asked
 * again and again (the kept answers) and far more of them than are kept (the
 * maps emptied on the way), with the kept project dropped now and then.
 * Usage: PathNormalizationAgreement [PATHS]; the exit status is 1 on the
 * first answer that differs.
 */
public final class PathNormalizationAgreement {
    private PathNormalizationAgreement() {}

    private static final String[] SEGMENTS = {
        "a", "b", "lib", "playerglobal.swc", "..", ".", "", "QX9", "ActionScript 3.0", "x.as", "\u00e9t\u00e9",
        "\u6587\u4ef6", "a\\b", "..\\c", "~", "$HOME", "-", "a..b", "...", " "
    };

    static String randomPath(Random random) {
        StringBuilder path = new StringBuilder();
        int lead = random.nextInt(4);
        if (lead == 0)
            path.append('/');
        else if (lead == 1)
            path.append("//");
        int count = random.nextInt(7);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                path.append(random.nextInt(6) == 0 ? "//" : "/");
            path.append(SEGMENTS[random.nextInt(SEGMENTS.length)]);
        }
        if (random.nextInt(5) == 0)
            path.append('/');
        return path.toString();
    }

    // The answer or the kind of failure, so that both sides can be compared.
    static String outcome(Supplier<Object> answer) {
        try {
            Object result = answer.get();
            return result instanceof File ? "file:" + ((File) result).getPath() : "text:" + Objects.toString(result);
        } catch (RuntimeException e) {
            return "failed:" + e.getClass().getName();
        }
    }

    public static void main(String[] args) {
        final int count = args.length > 0 ? Integer.parseInt(args[0]) : 20000;
        Random random = new Random(256);
        // A pool smaller than the kept maps, asked over and over, and fresh
        // paths beyond them.
        List<String> pool = new ArrayList<>();
        for (int i = 0; i < 300; ++i)
            pool.add(randomPath(random));
        int differences = 0;
        for (int i = 0; i < count; ++i) {
            String path = random.nextBoolean() ? pool.get(random.nextInt(pool.size()))
                                               : randomPath(random) + "/" + i;
            if (random.nextInt(997) == 0)
                Compilation.dropKeptProject();
            String kept = outcome(() -> Compilation.normalized(path));
            String own = outcome(() -> FilenameNormalization.normalize(path));
            File file = new File(path);
            String keptFile = outcome(() -> Compilation.normalized(file));
            String ownFile = outcome(() -> FilenameNormalization.normalize(file));
            if (!kept.equals(own) || !keptFile.equals(ownFile)) {
                System.err.println("\"" + path + "\": kept " + kept + " / " + keptFile + ", the compiler's " + own
                                   + " / " + ownFile);
                if (++differences >= 10)
                    break;
            }
        }
        if (differences > 0) {
            System.err.println(differences + " paths normalized differently");
            System.exit(1);
        }
        System.out.println(count + " paths normalized alike");
    }
}
