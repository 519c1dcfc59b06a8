package com.corvane.authoring.debug.tests;

/** A service class with every method of the real one but doPause, which the debugger requires. */
public class NoPause {
    private native void nativeNotify(byte[] bytes, int id);

    private native void nativeError(byte[] bytes, int code);

    public boolean doSetLaunchInfo(String url, String breakpoints, int flags, boolean debug) {
        return true;
    }

    public boolean doSetLaunchPlayerInfo(String player) {
        return true;
    }

    public boolean doSetVayloLaunchInfo(String t1, String t2, String t3, String t4, String t5, String t6, String t7,
            int number, String t8, String t9, String t10, String t11) {
        return true;
    }

    public boolean doSetMobileLaunchInfo(String runtime, String settings) {
        return true;
    }

    public boolean doRun(boolean launch) {
        return true;
    }

    public boolean doConnect(int port) {
        return true;
    }

    public void doResume() {}

    public void doDisconnect() {}

    public void doStepInto() {}

    public void doStepOver() {}

    public void doStepOut() {}

    public void doRequestVars(int frame) {}

    public void doRequestTopLevelMembers(int frame, long id) {}

    public void doRequestMembers(int frame, long[] ids) {}

    public void doRequestExpandedMembers(int frame, int[] indexes, long[] ids) {}

    public void doSetVariableFlag(int flag, boolean value, int frame) {}

    public void doSetTopLevelVariable(String name, String value) {}

    public void doSetVariable(long[] ids, String name, String value) {}

    public void doSetSingleBreak(String location, int line) {}

    public void doRemoveSingleBreak(String location, int line) {}

    public void doSetMultipleBreaks(String location, int[] lines) {}

    public void doRemoveMultipleBreaks(String location, int[] lines) {}
}
