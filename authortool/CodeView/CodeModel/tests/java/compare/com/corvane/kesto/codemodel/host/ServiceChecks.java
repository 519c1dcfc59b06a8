package com.corvane.kesto.codemodel.host;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;

/**
 * The service's own answers beyond a look-up's entries: the warning while a
 * project's classes are read in the background, the refusal of a class
 * path with more files than the cap until the cap is raised, the project's
 * own class names, the vector class in type lists, every definition of a
 * name in a call tip. Arguments: the player class library's folder, a
 * scratch folder. Prints each failed check and exits 1 when one failed.
 */
public final class ServiceChecks {
    private static final List<String> failures = new ArrayList<>();

    private ServiceChecks() {}

    private static void check(boolean condition, String what) {
        if (!condition)
            failures.add(what);
    }

    private static String text(byte[] answer) {
        return new String(answer, StandardCharsets.UTF_8);
    }

    private static void write(File file, String text) throws IOException {
        file.getParentFile().mkdirs();
        Files.write(file.toPath(), text.getBytes(StandardCharsets.UTF_8));
    }

    /** Waits until the project of the file is read (its look-ups no longer answer the warning). */
    private static void waitForCache(CMApplication app, String file) throws InterruptedException {
        for (int i = 0; i < 600 && text(app.getCompletionProposals(file, "this.", 5, true)).equals(CMApplication.BUILDING); i++)
            Thread.sleep(50);
    }

    public static void main(String[] args) throws Exception {
        String player = args[0];
        File scratch = new File(args[1]);
        File sources = new File(scratch, "src");
        for (String name : new String[] {"Ball", "Paddle", "Score"})
            write(new File(sources, "game/" + name + ".as"),
                  "package game {\n  public class " + name + " {\n    public function hit(speed:Number"
                      + (name.equals("Paddle") ? ", angle:int" : "") + "):void {}\n  }\n}\n");
        write(new File(sources, "game/IMovable.as"), "package game {\n  public interface IMovable {}\n}\n");
        String classPath = "src:" + sources.getPath() + "/;lib:" + player + "/;";
        String frame = "/w/d.ksa.as";

        CMApplication app = new CMApplication();
        app.start("/tmp/cm-cache", "/tmp/", "/tmp/bundle-cache", 800);

        // While the classes are read, a look-up answers the warning at once.
        app.busy.lock();
        try {
            app.loadProject("/w/d.ksa", classPath);
            app.openFileInProject("/w/d.ksa", frame, true);
            check(text(app.getCompletionProposals(frame, "this.", 5, true)).equals(CMApplication.BUILDING),
                  "a look-up while the cache is built answers its warning");
            check(text(app.getContextInformation(frame, "stop(", 5, true)).equals(CMApplication.BUILDING),
                  "so does a call tip's");
            check(app.getHelpId(frame, "stop();", 2, true).length == 0, "help finds nothing meanwhile");
        } finally {
            app.busy.unlock();
        }
        waitForCache(app, frame);
        check(text(app.getCompletionProposals(frame, "this.", 5, true)).contains("b[gotoAndStop("),
              "once read, a look-up lists the members");

        // The project's own classes.
        String keywords = text(app.getProjectKeywords("/w/d.ksa", frame));
        check(keywords.equals("Ball|IMovable|Paddle|Score|"), "the project's keywords are its classes: " + keywords);

        // The vector class is seen without an import.
        String types = text(app.getCompletionProposals(frame, "var v:Vec", 9, true));
        check(types.contains("c[Vector - $dp$]#3|"), "a type list names the vector class: " + types);

        // A method of the same name in several classes: each definition
        // (the same one once) when the receiver's type is not known.
        String tip = text(app.getContextInformation(frame, "var o:* = null; o.hit(", 22, true));
        check(tip.equals("hit(speed:Number) : void|hit(speed:Number, angle:int) : void|"),
              "every definition of the name: " + tip);
        tip = text(app.getContextInformation(frame, "import game.Ball;\nvar b:Ball = null; b.hit(", 43, true));
        check(tip.equals("hit(speed:Number) : void|"), "a known receiver's one: " + tip);

        // More files than the cap: nothing is read and the look-ups refuse.
        app.setFileCap(3);
        app.projectChanged("/w/d.ksa", classPath);
        check(text(app.getCompletionProposals(frame, "this.", 5, true)).equals(CMApplication.TOO_MANY_FILES),
              "a class path over the cap answers its warning");
        check(app.getHelpId(frame, "stop();", 2, true).length == 0, "and no help");
        check(app.getProjectKeywords("/w/d.ksa", frame).length == 0, "and no keywords");
        app.loadProject("/w/e.ksa", classPath);
        app.openFileInProject("/w/e.ksa", "/w/e.ksa.as", true);
        check(text(app.getCompletionProposals("/w/e.ksa.as", "this.", 5, true)).equals(CMApplication.TOO_MANY_FILES),
              "a project loaded after the cap fell is refused too");
        app.setFileCap(800);
        app.projectChanged("/w/d.ksa", classPath);
        waitForCache(app, frame);
        check(text(app.getCompletionProposals(frame, "this.", 5, true)).contains("b[gotoAndStop("),
              "a raised cap reads the class path again");
        app.stop();

        for (String failure : failures)
            System.out.println("failed: " + failure);
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}
