package com.corvane.kesto.codemodel.host;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The code-model service of the tests: every call is recorded as one line
 * ("name(arg,arg)"), a look-up answers the bytes given for its method (none:
 * null), and a method named to throw throws.
 */
public class CMApplication {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, byte[]> answers = new HashMap<>();
    private static final Set<String> throwing = new HashSet<>();

    public static void answer(String method, String utf8) {
        if (utf8 == null)
            answers.remove(method);
        else
            answers.put(method, utf8.getBytes(StandardCharsets.UTF_8));
    }

    public static void throwOn(String method) {
        throwing.add(method);
    }

    public static String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    private static boolean record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0)
                line.append(',');
            line.append(args[i]);
        }
        calls.add(line.append(')').toString());
        if (throwing.contains(method))
            throw new IllegalStateException(method);
        return true;
    }

    /** The editor text of the last look-up. */
    private static String lastText;

    public static String lastText() {
        return lastText;
    }

    private static byte[] look(String method, Object... args) {
        record(method, args);
        if (args.length > 1 && args[1] instanceof String)
            lastText = (String) args[1];
        return answers.get(method);
    }

    public CMApplication() {
        record("<init>");
    }

    public boolean start(String cache, String app, String bundles, int cap) { record("start", cache, app, bundles, cap); return false; }
    public boolean stop() { return record("stop"); }
    public boolean loadProject(String project, String classPath) { return record("loadProject", project, classPath); }
    public boolean unloadProject(String project) { return record("unloadProject", project); }
    public boolean deleteProject(String project) { return record("deleteProject", project); }
    public boolean projectChanged(String project, String classPath) { return record("projectChanged", project, classPath); }
    public boolean openFileInProject(String project, String file, boolean frame) { return record("openFileInProject", project, file, frame); }
    public boolean openFile(String file) { return record("openFile", file); }
    public boolean closeFile(String file) { return record("closeFile", file); }
    public boolean diskFileChanged(String file) { return record("diskFileChanged", file); }
    public boolean openFileChanged(String file, String text) { return record("openFileChanged", file, text); }
    public byte[] getCompletionProposals(String file, String text, int offset, boolean flag) { return look("getCompletionProposals", file, text, offset, flag); }
    public byte[] getContextInformation(String file, String text, int offset, boolean flag) { return look("getContextInformation", file, text, offset, flag); }
    public byte[] proposalInserted(String file, String text, int offset, int number) { return look("proposalInserted", file, text, offset, number); }
    public byte[] getAutoImportProposal(String file, String text, int offset, int number) { return look("getAutoImportProposal", file, text, offset, number); }
    public byte[] getFullyQualifiedName(String file, String text, int offset, boolean flag) { return look("getFullyQualifiedName", file, text, offset, flag); }
    public byte[] getHelpId(String file, String text, int offset, boolean flag) { return look("getHelpId", file, text, offset, flag); }
    public boolean areBracesBalanced(String text) { return record("areBracesBalanced", text); }
    public byte[] getProjectKeywords(String project, String file) { return look("getProjectKeywords", project, file); }
    public void setFileCap(int cap) { record("setFileCap", cap); }
}
