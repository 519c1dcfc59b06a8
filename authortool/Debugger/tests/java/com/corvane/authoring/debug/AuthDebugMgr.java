package com.corvane.authoring.debug;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The debugger service of the tests: notes every call it gets, one line per
 * call, and answers a variables request through the native callback from a
 * thread of its own.
 */
public class AuthDebugMgr {
    private static final List<String> CALLS = new ArrayList<>();

    private native void nativeNotify(byte[] bytes, int id);

    private native void nativeError(byte[] bytes, int code);

    /** The calls noted since the last time, one per line. */
    public static synchronized String takeCalls() {
        String text = String.join("\n", CALLS);
        CALLS.clear();
        return text;
    }

    private static synchronized void note(String call) {
        CALLS.add(call);
    }

    public AuthDebugMgr() {
        note("new");
    }

    /** A launch address "refuse" is refused. */
    public boolean doSetLaunchInfo(String url, String breakpoints, int flags, boolean debug) {
        note("doSetLaunchInfo(" + url + ", " + breakpoints + ", " + flags + ", " + debug + ")");
        return !url.equals("refuse");
    }

    public boolean doSetLaunchPlayerInfo(String player) {
        note("doSetLaunchPlayerInfo(" + player + ")");
        return true;
    }

    public boolean doSetVayloLaunchInfo(String t1, String t2, String t3, String t4, String t5, String t6, String t7,
            int number, String t8, String t9, String t10, String t11) {
        note("doSetVayloLaunchInfo(" + String.join(",", t1, t2, t3, t4, t5, t6, t7) + "," + number + ","
                + String.join(",", t8, t9, t10, t11) + ")");
        return true;
    }

    public boolean doSetMobileLaunchInfo(String runtime, String settings) {
        note("doSetMobileLaunchInfo(" + runtime + ", " + settings + ")");
        return true;
    }

    public boolean doRun(boolean launch) {
        note("doRun(" + launch + ")");
        return true;
    }

    public boolean doConnect(int port) {
        note("doConnect(" + port + ")");
        return true;
    }

    public void doResume() {
        note("doResume");
    }

    public void doPause() {
        note("doPause");
    }

    public void doDisconnect() {
        note("doDisconnect");
    }

    public void doStepInto() {
        note("doStepInto");
    }

    public void doStepOver() {
        note("doStepOver");
    }

    public void doStepOut() {
        note("doStepOut");
    }

    /** Reports the variables of the frame from another thread (id 6), and an error (code 3) for frame 99. */
    public void doRequestVars(int frame) throws InterruptedException {
        note("doRequestVars(" + frame + ")");
        Thread reporter = new Thread(() -> {
            byte[] text = ("<vars f=\"" + frame + "\"/>").getBytes(StandardCharsets.UTF_8);
            if (frame == 99) {
                nativeError(text, 3);
            } else {
                nativeNotify(text, 6);
            }
        });
        reporter.start();
        reporter.join();
    }

    public void doRequestTopLevelMembers(int frame, long id) {
        note("doRequestTopLevelMembers(" + frame + ", " + id + ")");
    }

    public void doRequestMembers(int frame, long[] ids) {
        note("doRequestMembers(" + frame + ", " + Arrays.toString(ids) + ")");
    }

    public void doRequestExpandedMembers(int frame, int[] indexes, long[] ids) {
        note("doRequestExpandedMembers(" + frame + ", " + Arrays.toString(indexes) + ", " + Arrays.toString(ids) + ")");
    }

    public void doSetVariableFlag(int flag, boolean value, int frame) {
        note("doSetVariableFlag(" + flag + ", " + value + ", " + frame + ")");
    }

    public void doSetTopLevelVariable(String name, String value) {
        note("doSetTopLevelVariable(" + name + ", " + value + ")");
    }

    public void doSetVariable(long[] ids, String name, String value) {
        note("doSetVariable(" + Arrays.toString(ids) + ", " + name + ", " + value + ")");
    }

    public void doSetSingleBreak(String location, int line) {
        note("doSetSingleBreak(" + location + ", " + line + ")");
    }

    public void doRemoveSingleBreak(String location, int line) {
        note("doRemoveSingleBreak(" + location + ", " + line + ")");
    }

    public void doSetMultipleBreaks(String location, int[] lines) {
        note("doSetMultipleBreaks(" + location + ", " + Arrays.toString(lines) + ")");
    }

    public void doRemoveMultipleBreaks(String location, int[] lines) {
        note("doRemoveMultipleBreaks(" + location + ", " + Arrays.toString(lines) + ")");
    }
}
