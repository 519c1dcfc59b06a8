package corvane.asc.authoring;

import java.io.File;
import java.util.HashMap;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import org.apache.royale.compiler.internal.workspaces.Workspace;
import org.apache.royale.swc.ISWC;
import org.apache.royale.swc.ISWCLibrary;
import org.apache.royale.swc.ISWCScript;

/**
 * The player's package names. The program writes the player's packages
 * under the root "kesto" (kesto.display.MovieClip); the player class
 * library names them under the runtime's own root, which is read from the
 * library (the package of its MovieClip class). A class file the program
 * hands over reads its references to the player's packages in the
 * program's spelling as the runtime's.
 */
public final class PlayerNames {
    public static final String OWN_ROOT = "kesto";
    private static final String PACKAGES = "(accessibility|display|errors|events|external|filters|geom|media|net"
        + "|printing|profiler|sampler|system|text|ui|utils|xml)";
    private static final Pattern OWN_PACKAGES = Pattern.compile("\\b" + OWN_ROOT + "\\." + PACKAGES + "\\b");
    private static final String MOVIE_CLIP = ".display.MovieClip";
    private static final Map<String, String> roots = new HashMap<>();

    private PlayerNames() {}

    /** The root of the library's MovieClip class, or null when it has none. */
    public static synchronized String runtimeRoot(Workspace workspace, String libraryPath) {
        if (libraryPath == null || libraryPath.isEmpty())
            return null;
        File file = new File(libraryPath);
        String key = file.getAbsolutePath() + "\u0000" + file.length() + "\u0000" + file.lastModified();
        if (roots.containsKey(key))
            return roots.get(key);
        String root = null;
        if (file.isFile()) {
            ISWC swc = workspace.getSWCManager().get(file);
            search:
            for (ISWCLibrary library : swc.getLibraries())
                for (ISWCScript script : library.getScripts())
                    for (String definition : script.getDefinitions()) {
                        // "root.display:MovieClip" in the catalog's form.
                        String name = definition.replace(':', '.');
                        if (name.endsWith(MOVIE_CLIP) && name.length() > MOVIE_CLIP.length()) {
                            root = name.substring(0, name.length() - MOVIE_CLIP.length());
                            break search;
                        }
                    }
        }
        roots.put(key, root);
        return root;
    }

    /** The text with the player's packages in the program's spelling under the runtime's root. */
    public static String toRuntime(String text, String runtimeRoot) {
        if (text == null || runtimeRoot == null || runtimeRoot.equals(OWN_ROOT) || text.indexOf(OWN_ROOT + ".") < 0)
            return text;
        Matcher matcher = OWN_PACKAGES.matcher(text);
        return matcher.replaceAll(Matcher.quoteReplacement(runtimeRoot) + ".$1");
    }

    /** The text with the player's packages under the runtime's root in the program's spelling. */
    public static String toOwn(String text, String runtimeRoot) {
        if (text == null || runtimeRoot == null || runtimeRoot.equals(OWN_ROOT) || text.indexOf(runtimeRoot + ".") < 0)
            return text;
        Matcher matcher = Pattern.compile("\\b" + Pattern.quote(runtimeRoot) + "\\." + PACKAGES + "\\b").matcher(text);
        return matcher.replaceAll(OWN_ROOT + ".$1");
    }
}
