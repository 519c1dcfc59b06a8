package com.corvane.authoring.debug;

import java.io.File;
import java.io.IOException;
import java.lang.reflect.Field;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The program's debugger service: one object per launch or port connection.
 * It runs one session with a debug player through the installed debugger
 * archive's session API and reports everything back through the two native
 * methods the program registers (ids and payloads as the program's debug
 * manager reads them). The program's calls only queue work: the session
 * runs on a thread of its own, which also drains the player's events.
 *
 * <p>A launch with a runtime launch record starts the runtime itself instead
 * of having the program open the movie in the debug player: the launcher
 * of the record with the runtime's path, the launch folder and the launch
 * target as its arguments; a device launch ("localLaunch") starts the
 * record's runtime with the mobile settings and the movie. A debugged run
 * then waits for its player as a local launch does; a run without
 * debugging ends when the launched program ends.
 */
public class AuthDebugMgr {
    // Notification ids.
    static final int TRACE = 0, WAITING_FOR_PLAYER = 2, SWF_LOADED = 3, END_WITH_MESSAGE = 4, CALL_STACK = 5,
        VARIABLES = 6, MEMBERS = 7, EXPANDED_MEMBERS = 8, END_SESSION = 9, CONTROL_STATE = 10, LAUNCHING = 11,
        BREAKPOINT_NOT_SET = 12;
    // Error codes.
    static final int LAUNCH_FAILED = 0, SOCKET_IN_USE = 1, CONNECT_FAILED = 3, JAVA_EXCEPTION = 6,
        DAMAGED_MESSAGE = 7;
    // Variable display flags (the program's bits).
    static final int SHOW_HEX = 1, SHOW_QUALIFIED = 2, SHOW_CONSTANTS = 4, SHOW_STATICS = 8, SHOW_INACCESSIBLE = 16;

    /** The port a debug player connects to when nothing names another. */
    static final int DEFAULT_PLAYER_PORT = 7935;
    /** The option of the virtual machine that names another port (-D...=N). */
    static final String PLAYER_PORT_PROPERTY = "com.corvane.authoring.debug.playerPort";
    /**
     * The port a debug player connects to: the default, or the one the
     * virtual machine's option names (a test run gives its sessions a free
     * port so, and tells its player of it; a test process may also set it).
     */
    static volatile int playerPort = configuredPlayerPort();
    private static final int ACCEPT_TIMEOUT_MS = 120_000;
    private static final int CONNECT_TIMEOUT_MS = 2_000, CONNECT_WAIT_MS = 250, CONNECT_ATTEMPTS = 8;
    private static final long SOURCES_TIMEOUT_MS = 5_000, PREVIOUS_END_MS = 10_000;

    /** The port the option names when it is a port number, else the default. */
    static int configuredPlayerPort() {
        String given = System.getProperty(PLAYER_PORT_PROPERTY);
        if (given != null) {
            try {
                int port = Integer.parseInt(given.strip());
                if (port > 0 && port <= 65535)
                    return port;
            } catch (NumberFormatException e) {
                // Not a number: the default.
            }
        }
        return DEFAULT_PLAYER_PORT;
    }

    private native void nativeNotify(byte[] bytes, int id);

    private native void nativeError(byte[] bytes, int code);

    private String launchUrl = "";
    private boolean debug = true;
    private int displayFlags;
    private String playerPath = "";
    // The program a launch starts itself (empty: the program opens the movie).
    private final List<String> launchCommand = new ArrayList<>();
    private volatile Process launched;
    private final Map<String, TreeSet<Integer>> breakpoints = new TreeMap<>();

    private final LinkedBlockingQueue<Runnable> commands = new LinkedBlockingQueue<>();
    private volatile boolean ending;
    private Thread thread;
    // Set by the session thread.
    private volatile Object session;
    // The session's end went to the program (once: at the program's own end
    // of the session, before it can start the next, or when the player went).
    private final AtomicBoolean endReported = new AtomicBoolean();
    // Set by the session thread; the program's thread ends its waits. The
    // session manager is the archive's one for the process: this object
    // closes only the player port it opened.
    private volatile Object manager;
    private volatile ServerSocket listener;
    // Held while the port is opened and while an end closes it.
    private final Object portTurn = new Object();
    // The connection being made to a player that waits (closed to end the attempt).
    private volatile Socket connecting;
    // The player sent a message longer than a message can be: the session ends.
    private volatile boolean damaged;
    // The session's first breakpoints went to the player: changes go there at once.
    private boolean breakpointsSet;
    private final List<Object> sources = new ArrayList<>();
    private final Map<Long, Object> valuesById = new HashMap<>();

    // The program makes one object per session: the newest is the session
    // it runs. What an older one still reports (the end of a session the
    // program ended before it started the next) belongs to no session.
    private static volatile AuthDebugMgr newest;
    // The last object whose session thread was started.
    private static AuthDebugMgr lastStarted;

    public AuthDebugMgr() {
        newest = this;
    }

    // ---- Reports -----------------------------------------------------------

    /** One report to the program. */
    protected void report(int id, String text) {
        if (newest == this)
            nativeNotify(text.getBytes(StandardCharsets.UTF_8), id);
    }

    /** One error to the program. */
    protected void reportError(int code, String text) {
        if (newest == this)
            nativeError(text.getBytes(StandardCharsets.UTF_8), code);
    }

    // ---- The program's calls -------------------------------------------------

    public boolean doSetLaunchInfo(String url, String breakpointsXml, int flags, boolean forDebugging) {
        launchUrl = url == null ? "" : url;
        debug = forDebugging;
        displayFlags = flags;
        breakpoints.clear();
        breakpoints.putAll(parseBreakpoints(breakpointsXml == null ? "" : breakpointsXml));
        return true;
    }

    public boolean doSetLaunchPlayerInfo(String player) {
        playerPath = player == null ? "" : player;
        return true;
    }

    /** A runtime launch: the launcher (text 1) with the runtime (text 2), the launch folder (text 3) and the target. */
    public boolean doSetVayloLaunchInfo(String t1, String t2, String t3, String t4, String t5, String t6, String t7,
            int number, String t8, String t9, String t10, String t11) {
        launchCommand.clear();
        if (t1 == null || t1.isEmpty())
            return false;
        launchCommand.add(t1);
        launchCommand.add(t2 == null ? "" : t2);
        launchCommand.add(t3 == null ? "" : t3);
        return true;
    }

    /** A device launch: the runtime with the mobile settings and the movie. */
    public boolean doSetMobileLaunchInfo(String runtime, String settings) {
        launchCommand.clear();
        if (runtime == null || runtime.isEmpty())
            return false;
        launchCommand.add(runtime);
        launchCommand.add(settings == null ? "" : settings);
        return true;
    }

    /** Starts the session: a launch waits on the loopback address, a remote wait on every address. */
    public synchronized boolean doRun(boolean launch) {
        return start(launch ? Mode.LOCAL : Mode.REMOTE, 0);
    }

    /** Starts a session with a player that waits on the loopback port. */
    public synchronized boolean doConnect(int port) {
        return start(Mode.CONNECT, port);
    }

    // The session thread starts once the thread of the session started
    // before, when that one was ended, has finished: an ended session still
    // on its way to the player port would otherwise take it, or the player
    // that comes to it, from this one.
    private boolean start(Mode mode, int port) {
        if (thread != null)
            return false;
        AuthDebugMgr before;
        synchronized (AuthDebugMgr.class) {
            before = lastStarted;
            lastStarted = this;
        }
        thread = new Thread(() -> {
            if (before != null)
                before.awaitEnded();
            runSession(mode, port);
        }, "debug session");
        thread.setDaemon(true);
        thread.start();
        return true;
    }

    /** Waits (a while at most) for the session thread of an ended session to finish. */
    private void awaitEnded() {
        Thread running;
        synchronized (this) {
            running = thread;
        }
        if (!ending || running == null)
            return;
        try {
            running.join(PREVIOUS_END_MS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    public void doResume() {
        post(() -> resumeWith("resume"));
    }

    public void doStepInto() {
        post(() -> resumeWith("stepInto"));
    }

    public void doStepOver() {
        post(() -> resumeWith("stepOver"));
    }

    public void doStepOut() {
        post(() -> resumeWith("stepOut"));
    }

    /** Never called by the program. */
    public void doPause() {
        post(() -> {
            try {
                DebuggerApi.call("Session", session, "suspend");
            } catch (Exception e) {
                // Already stopped.
            }
        });
    }

    /** Ends the session; a wait for a player ends at once (the port is free again). */
    public void doDisconnect() {
        ending = true;
        // The session thread is done opening the port, or never will.
        synchronized (portTurn) {
            stopListening();
        }
        Process program = launched;
        if (program != null)
            program.destroy();
        if (session != null || program != null)
            reportEnd();
        Socket attempt = connecting;
        if (attempt != null) {
            try {
                attempt.close();
            } catch (IOException e) {
                // Closed already.
            }
        }
        post(() -> {});
    }

    public void doRequestVars(int frameIndex) {
        post(() -> report(VARIABLES, variablesXml(frameIndex)));
    }

    public void doRequestTopLevelMembers(int frameIndex, long id) {
        post(() -> report(MEMBERS, membersXml(frameIndex, new long[] {id})));
    }

    public void doRequestMembers(int frameIndex, long[] ids) {
        post(() -> report(MEMBERS, membersXml(frameIndex, ids)));
    }

    public void doRequestExpandedMembers(int frameIndex, int[] indexes, long[] ids) {
        post(() -> {
            StringBuilder xml = new StringBuilder("<exps>");
            for (int i = 0; i < indexes.length && i < ids.length; i++) {
                xml.append("<exp i=\"").append(indexes[i]).append("\">");
                xml.append(memberElements(frameIndex, new long[] {ids[i]}));
                xml.append("</exp>");
            }
            report(EXPANDED_MEMBERS, xml.append("</exps>").toString());
        });
    }

    public void doSetVariableFlag(int flag, boolean value, int frameIndex) {
        post(() -> {
            displayFlags = value ? displayFlags | flag : displayFlags & ~flag;
            if (isSuspended())
                report(VARIABLES, variablesXml(frameIndex));
        });
    }

    public void doSetTopLevelVariable(String name, String value) {
        post(() -> setVariable(null, name, value));
    }

    public void doSetVariable(long[] parentIds, String name, String value) {
        post(() -> setVariable(parentIds, name, value));
    }

    public void doSetSingleBreak(String location, int line) {
        post(() -> changeBreakpoints(false, location, new int[] {line}));
    }

    public void doRemoveSingleBreak(String location, int line) {
        post(() -> changeBreakpoints(true, location, new int[] {line}));
    }

    public void doSetMultipleBreaks(String location, int[] lines) {
        post(() -> changeBreakpoints(false, location, lines));
    }

    public void doRemoveMultipleBreaks(String location, int[] lines) {
        post(() -> changeBreakpoints(true, location, lines));
    }

    // ---- The session thread ----------------------------------------------------

    private enum Mode { LOCAL, REMOTE, CONNECT }

    private void post(Runnable command) {
        commands.add(command);
    }

    private void runSession(Mode mode, int port) {
        try {
            manager = DebuggerApi.call("Bootstrap", null, "sessionManager");
            if (mode == Mode.CONNECT) {
                session = connect(port);
            } else if (mode == Mode.LOCAL && !launchCommand.isEmpty()) {
                if (debug && !listen(true))
                    return;
                if (debug)
                    report(LAUNCHING, launchUrl);
                if (!launch())
                    return;
                if (!debug) {
                    waitForLaunched();
                    return;
                }
                session = accept();
            } else {
                if (!listen(mode == Mode.LOCAL))
                    return;
                if (mode == Mode.LOCAL && !launchUrl.isEmpty()) {
                    report(LAUNCHING, launchUrl);
                    report(WAITING_FOR_PLAYER, moviePath(launchUrl));
                }
                session = accept();
            }
            if (session == null || ending)
                return;
            DebuggerApi.call("Session", session, "bind");
            if (debug)
                startDebugging();
            else
                resumeIfStopped();
            eventLoop();
        } catch (Exception e) {
            if (!ending && !damaged)
                reportError(JAVA_EXCEPTION, String.valueOf(e));
        } finally {
            // A session that was made always ends with its end report (the
            // program's own end when it asked for it, else the player went),
            // and so does a run the service launched; a damaged message is
            // said first.
            boolean made = session != null || launched != null;
            close();
            if (damaged && !ending)
                reportError(DAMAGED_MESSAGE, "The debug player sent a damaged message");
            if (made)
                reportEnd();
        }
    }

    private void reportEnd() {
        if (endReported.compareAndSet(false, true))
            report(END_SESSION, "");
    }

    /** Starts the launch's program on the target; false (and the launch error) when it cannot start. */
    private boolean launch() {
        List<String> command = new ArrayList<>(launchCommand);
        command.add(moviePath(launchUrl));
        try {
            ProcessBuilder builder = new ProcessBuilder(command);
            builder.redirectErrorStream(true);
            builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
            launched = builder.start();
            return true;
        } catch (IOException | RuntimeException e) {
            stopListening();
            reportError(LAUNCH_FAILED, e.getMessage() == null ? String.valueOf(e) : e.getMessage());
            return false;
        }
    }

    /** A run without debugging: until the launched program ends or the program ends the run. */
    private void waitForLaunched() throws InterruptedException {
        Process program = launched;
        while (!ending && program.isAlive())
            program.waitFor(100, TimeUnit.MILLISECONDS);
    }

    /**
     * A session with a player that waits on the loopback port: the service
     * connects (a player that is not there yet gets a few seconds) and hands
     * the checked connection to the session manager as the player its port
     * accepts, so that the player's messages are checked as a launched
     * player's are.
     */
    private Object connect(int port) {
        IOException failure = null;
        PlayerWire.CheckedSocket socket = null;
        for (int attempt = 0; attempt < CONNECT_ATTEMPTS && socket == null && !ending; attempt++) {
            PlayerWire.CheckedSocket trying = new PlayerWire.CheckedSocket(this::damagedMessage);
            connecting = trying;
            try {
                if (ending)
                    break;
                trying.connect(new InetSocketAddress(InetAddress.getLoopbackAddress(), port), CONNECT_TIMEOUT_MS);
                socket = trying;
            } catch (IOException e) {
                failure = e;
                try {
                    trying.close();
                    if (!ending)
                        Thread.sleep(CONNECT_WAIT_MS);
                } catch (IOException | InterruptedException ignored) {
                    // Closed, or ended.
                }
            } finally {
                connecting = null;
            }
        }
        if (socket == null) {
            if (!ending)
                reportError(CONNECT_FAILED, failure == null || failure.getMessage() == null
                    ? String.valueOf(failure) : failure.getMessage());
            return null;
        }
        try {
            if (!handOver(socket))
                return null;
            return accept();
        } catch (Exception e) {
            if (!ending)
                reportError(CONNECT_FAILED, e.getMessage() == null ? String.valueOf(e) : e.getMessage());
            return null;
        } finally {
            stopListening();
        }
    }

    /** Gives the session manager the connection as its port's next player; false when the session ended. */
    private boolean handOver(PlayerWire.CheckedSocket socket) throws Exception {
        Field field = serverSocketField();
        if (field == null) {
            socket.close();
            reportError(JAVA_EXCEPTION, "The debugger's session manager has no player port");
            return false;
        }
        synchronized (portTurn) {
            if (ending) {
                socket.close();
                return false;
            }
            ServerSocket port = new PlayerWire.CheckedServerSocket(socket);
            synchronized (AuthDebugMgr.class) {
                field.set(manager, port);
            }
            listener = port;
            return true;
        }
    }

    /** The player's connection met a damaged message (called on the thread reading it). */
    private void damagedMessage() {
        damaged = true;
        post(() -> {});
    }

    /**
     * Opens the player port: a local session on the loopback address only,
     * a remote one on every address.
     */
    private boolean listen(boolean loopbackOnly) throws Exception {
        Field field = serverSocketField();
        if (field == null) {
            reportError(JAVA_EXCEPTION, "The debugger's session manager has no player port");
            return false;
        }
        String refused;
        // A session ended before it got here never opens the port: the one
        // started after it may already wait on it.
        synchronized (portTurn) {
            if (ending)
                return false;
            ServerSocket socket = new PlayerWire.CheckedServerSocket(this::damagedMessage);
            try {
                socket.setReuseAddress(true);
                final int port = playerPort;
                socket.bind(loopbackOnly ? new InetSocketAddress(InetAddress.getLoopbackAddress(), port)
                                         : new InetSocketAddress(port));
                synchronized (AuthDebugMgr.class) {
                    field.set(manager, socket);
                }
                listener = socket;
                return true;
            } catch (IOException e) {
                socket.close();
                refused = e.getMessage() == null ? String.valueOf(e) : e.getMessage();
            }
        }
        reportError(SOCKET_IN_USE, refused);
        return false;
    }

    /** Closes the player port this object opened, and takes it from the session manager when it still has it. */
    private void stopListening() {
        ServerSocket socket = listener;
        if (socket == null)
            return;
        listener = null;
        try {
            synchronized (AuthDebugMgr.class) {
                Object sessions = manager;
                Field field = sessions == null ? null : serverSocketField();
                if (field != null && field.get(sessions) == socket)
                    field.set(sessions, null);
            }
            socket.close();
        } catch (Exception e) {
            // Closed already.
        }
    }

    private Field serverSocketField() {
        for (Class<?> c = manager.getClass(); c != null; c = c.getSuperclass())
            for (Field field : c.getDeclaredFields())
                if (field.getType() == ServerSocket.class) {
                    field.setAccessible(true);
                    return field;
                }
        return null;
    }

    private void setPreference(String key, int value) throws Exception {
        DebuggerApi.call("SessionManager", manager, "setPreference", new Class<?>[] {String.class, int.class},
            DebuggerApi.constant("SessionManager", key), value);
    }

    private Object accept() throws Exception {
        setPreference("PREF_ACCEPT_TIMEOUT", ACCEPT_TIMEOUT_MS);
        try {
            return DebuggerApi.call("SessionManager", manager, "accept",
                new Class<?>[] {DebuggerApi.type("IProgress")}, (Object) null);
        } catch (IOException e) {
            if (!ending)
                reportError(LAUNCH_FAILED, e.getMessage() == null ? String.valueOf(e) : e.getMessage());
            return null;
        }
    }

    private static String moviePath(String url) {
        if (url.startsWith("file:")) {
            try {
                return new File(new URI(url)).getPath();
            } catch (Exception e) {
                return url.substring("file:".length());
            }
        }
        return url;
    }

    private void startDebugging() throws Exception {
        waitForSources();
        Object[] swfs = (Object[]) DebuggerApi.call("Session", session, "getSwfs");
        if (swfs.length > 0)
            report(SWF_LOADED, String.valueOf(DebuggerApi.call("SwfInfo", swfs[0], "getSwfSize")));
        // Changes made while the service waited for the player join the first breakpoints.
        for (Runnable command; (command = commands.poll()) != null;)
            command.run();
        breakpointsSet = true;
        for (Map.Entry<String, TreeSet<Integer>> entry : breakpoints.entrySet())
            for (int line : entry.getValue())
                setBreakpoint(entry.getKey(), line);
        resumeIfStopped();
    }

    /** Waits until every movie of the player has told its scripts (a while at most). */
    private void waitForSources() throws Exception {
        long end = System.currentTimeMillis() + SOURCES_TIMEOUT_MS;
        Class<?> sessionType = DebuggerApi.type("Session");
        while (!ending && !damaged) {
            sources.clear();
            boolean complete = true;
            Object[] swfs = (Object[]) DebuggerApi.call("Session", session, "getSwfs");
            for (Object swf : swfs) {
                try {
                    Object[] list = (Object[]) DebuggerApi.call("SwfInfo", swf, "getSourceList",
                        new Class<?>[] {sessionType}, session);
                    for (Object source : list)
                        sources.add(source);
                } catch (Exception e) {
                    if (!"InProgressException".equals(DebuggerApi.apiExceptionName(e)))
                        throw e;
                    complete = false;
                }
            }
            if ((complete && swfs.length > 0) || System.currentTimeMillis() > end)
                return;
            Thread.sleep(20);
        }
    }

    /** The player waits at the start until told to go on (the controls of the start stay as they are). */
    private void resumeIfStopped() throws Exception {
        if (isSuspended())
            DebuggerApi.call("Session", session, "resume");
    }

    private boolean isSuspended() {
        try {
            return session != null && (Boolean) DebuggerApi.call("Session", session, "isSuspended");
        } catch (Exception e) {
            return false;
        }
    }

    private boolean isConnected() {
        try {
            return session != null && (Boolean) DebuggerApi.call("Session", session, "isConnected");
        } catch (Exception e) {
            return false;
        }
    }

    private void eventLoop() throws Exception {
        while (!ending) {
            Runnable command = commands.poll(20, TimeUnit.MILLISECONDS);
            if (command != null)
                command.run();
            if (damaged)
                return;
            drainEvents();
            if (!isConnected()) {
                drainEvents();
                return;
            }
        }
    }

    private void drainEvents() throws Exception {
        while ((Integer) DebuggerApi.call("Session", session, "getEventCount") > 0) {
            Object event = DebuggerApi.call("Session", session, "nextEvent");
            if (DebuggerApi.is(event, "events.TraceEvent")) {
                report(TRACE, String.valueOf(event.getClass().getField("information").get(event)));
            } else if (DebuggerApi.is(event, "events.BreakEvent")) {
                stopped(event.getClass().getField("line").getInt(event));
            } else if (DebuggerApi.is(event, "events.FaultEvent")) {
                Object name = DebuggerApi.call("events.FaultEvent", event, "name");
                Object text = event.getClass().getField("information").get(event);
                report(TRACE, name + ": " + text);
            }
        }
    }

    /**
     * The player stopped: its call stack and the controls of a stopped
     * movie. The stack follows the stop's own message; it is waited for a
     * moment when it still shows the last stop.
     */
    private void stopped(int line) throws Exception {
        valuesById.clear();
        long end = System.currentTimeMillis() + 1000;
        while (System.currentTimeMillis() < end && !topFrameIsAt(line))
            Thread.sleep(5);
        // The frames arrive one by one: the stack is read once it holds still.
        int count = -1;
        while (System.currentTimeMillis() < end && frames().length != count) {
            count = frames().length;
            Thread.sleep(10);
        }
        // The controls first, so that the stop's panels find the movie stopped.
        report(CONTROL_STATE, STOPPED_STATE);
        report(CALL_STACK, stackXml());
        report(VARIABLES, variablesXml(0));
    }

    private void resumeWith(String method) {
        if (!isSuspended())
            return;
        try {
            // The program turned the controls off; the next stop turns them on.
            DebuggerApi.call("Session", session, method);
        } catch (Exception e) {
            reportError(JAVA_EXCEPTION, String.valueOf(e));
        }
    }

    /** The controls of a stopped movie: everything but suspending. */
    private static final String STOPPED_STATE = "<st rs=\"1\" sp=\"0\" tm=\"1\" si=\"1\" sv=\"1\" so=\"1\"/>";

    private void close() {
        if (session != null) {
            try {
                DebuggerApi.call("Session", session, "terminate");
            } catch (Exception e) {
                // Gone already.
            }
        }
        stopListening();
        session = null;
        Process program = launched;
        if (program != null && program.isAlive() && ending)
            program.destroy();
    }

    // ---- Breakpoints --------------------------------------------------------

    private void changeBreakpoints(boolean remove, String location, int[] lines) {
        TreeSet<Integer> set = breakpoints.computeIfAbsent(location, k -> new TreeSet<>());
        for (int line : lines) {
            if (remove) {
                set.remove(line);
                if (breakpointsSet)
                    clearBreakpoint(location, line);
            } else {
                set.add(line);
                if (breakpointsSet)
                    setBreakpoint(location, line);
            }
        }
    }

    private void setBreakpoint(String location, int line) {
        Object source = sourceFor(location);
        Object set = null;
        if (source != null) {
            try {
                int id = (Integer) DebuggerApi.call("SourceFile", source, "getId");
                set = DebuggerApi.call("Session", session, "setBreakpoint", new Class<?>[] {int.class, int.class},
                    id, line);
            } catch (Exception e) {
                set = null;
            }
        }
        if (set == null)
            report(BREAKPOINT_NOT_SET, location + ":" + line);
    }

    private void clearBreakpoint(String location, int line) {
        Object source = sourceFor(location);
        if (source == null)
            return;
        try {
            Object[] list = (Object[]) DebuggerApi.call("Session", session, "getBreakpointList");
            for (Object at : list) {
                if ((Integer) DebuggerApi.call("Location", at, "getLine") == line
                        && DebuggerApi.call("Location", at, "getFile") == source)
                    DebuggerApi.call("Session", session, "clearBreakpoint",
                        new Class<?>[] {DebuggerApi.type("Location")}, at);
            }
        } catch (Exception e) {
            // Left as it is.
        }
    }

    /** The script of a breakpoint key: a script file by its path, a frame script by its name. */
    private Object sourceFor(String key) {
        String wanted = canonical(key);
        for (Object source : sources) {
            try {
                String full = (String) DebuggerApi.call("SourceFile", source, "getFullPath");
                if (full != null && canonical(full).equals(wanted))
                    return source;
                if (key.equals(DebuggerApi.call("SourceFile", source, "getRawName"))
                        || key.equals(DebuggerApi.call("SourceFile", source, "getName")))
                    return source;
            } catch (Exception e) {
                // Look further.
            }
        }
        return null;
    }

    private static String canonical(String path) {
        String normal = path.replace('\\', '/');
        try {
            return new File(normal).getCanonicalPath();
        } catch (IOException e) {
            return normal;
        }
    }

    private static final Pattern FILE = Pattern.compile("<fl\\s+n=\"([^\"]*)\"\\s*>(.*?)</fl>", Pattern.DOTALL);
    private static final Pattern LINE = Pattern.compile("<bp\\s+l=\"(-?\\d+)\"\\s*/>");

    /** The breakpoints of the program's breakpoints document: key to lines. */
    static Map<String, TreeSet<Integer>> parseBreakpoints(String xml) {
        Map<String, TreeSet<Integer>> result = new TreeMap<>();
        Matcher file = FILE.matcher(xml);
        while (file.find()) {
            TreeSet<Integer> lines = result.computeIfAbsent(unescape(file.group(1)), k -> new TreeSet<>());
            Matcher line = LINE.matcher(file.group(2));
            while (line.find()) {
                try {
                    lines.add(Integer.parseInt(line.group(1)));
                } catch (NumberFormatException e) {
                    // Not a line.
                }
            }
        }
        return result;
    }

    static String unescape(String text) {
        return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'")
            .replace("&amp;", "&");
    }

    static String escape(String text) {
        return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;");
    }

    // ---- The call stack and variables -------------------------------------

    private Object[] frames() {
        try {
            return (Object[]) DebuggerApi.call("Session", session, "getFrames");
        } catch (Exception e) {
            return new Object[0];
        }
    }

    private boolean topFrameIsAt(int line) throws Exception {
        Object[] frames = frames();
        if (frames.length == 0)
            return false;
        Object location = DebuggerApi.call("Frame", frames[0], "getLocation");
        return location != null && (Integer) DebuggerApi.call("Location", location, "getLine") == line;
    }

    private String stackXml() throws Exception {
        StringBuilder xml = new StringBuilder("<stack>");
        for (Object frame : frames()) {
            Object location = DebuggerApi.call("Frame", frame, "getLocation");
            Object file = location == null ? null : DebuggerApi.call("Location", location, "getFile");
            int line = location == null ? 0 : (Integer) DebuggerApi.call("Location", location, "getLine");
            String signature = String.valueOf(DebuggerApi.call("Frame", frame, "getCallSignature"));
            String path = file == null ? "" : String.valueOf(DebuggerApi.call("SourceFile", file, "getFullPath"));
            String name = file == null ? "" : String.valueOf(DebuggerApi.call("SourceFile", file, "getName"));
            boolean external = name.endsWith(".as") && new File(path).isFile();
            xml.append("<fm l=\"").append(escape(signature + " [" + name + ":" + line + "]")).append('"');
            xml.append(" f=\"").append(external ? 1 : 0).append('"');
            xml.append(" p=\"").append(escape(external ? canonical(path) : path)).append('"');
            if (!external) {
                // A frame script is recorded as "pkg.Class::frame3": its class
                // (the compiler's handler key) and its frame function.
                int split = name.indexOf("::");
                if (split > 0) {
                    xml.append(" h=\"").append(escape(name.substring(0, split))).append('"');
                    xml.append(" m=\"").append(escape(name.substring(name.lastIndexOf(':') + 1))).append('"');
                } else {
                    xml.append(" m=\"").append(escape(name)).append('"');
                }
            }
            xml.append(" n=\"").append(line).append("\"/>");
        }
        return xml.append("</stack>").toString();
    }

    private String variablesXml(int frameIndex) {
        StringBuilder xml = new StringBuilder("<vars>");
        Object[] frames = frames();
        if (frameIndex >= 0 && frameIndex < frames.length) {
            try {
                Class<?> sessionType = DebuggerApi.type("Session");
                Object self = DebuggerApi.call("Frame", frames[frameIndex], "getThis", new Class<?>[] {sessionType},
                    session);
                if (self != null)
                    appendVariable(xml, self, "this");
                for (String group : new String[] {"getArguments", "getLocals"}) {
                    Object[] list = (Object[]) DebuggerApi.call("Frame", frames[frameIndex], group,
                        new Class<?>[] {sessionType}, session);
                    if (list != null)
                        for (Object variable : list)
                            appendVariable(xml, variable, null);
                }
            } catch (Exception e) {
                // A frame the player could not give.
            }
        }
        return xml.append("</vars>").toString();
    }

    private String membersXml(int frameIndex, long[] ids) {
        return "<vars>" + memberElements(frameIndex, ids) + "</vars>";
    }

    private String memberElements(int frameIndex, long[] ids) {
        StringBuilder xml = new StringBuilder();
        if (ids.length == 0)
            return "";
        Object value = valueOf(ids[ids.length - 1]);
        if (value == null)
            return "";
        try {
            Object[] members = (Object[]) DebuggerApi.call("Value", value, "getMembers",
                new Class<?>[] {DebuggerApi.type("Session")}, session);
            for (Object member : members)
                if (shown(member))
                    appendVariable(xml, member, null);
        } catch (Exception e) {
            // No members.
        }
        return xml.toString();
    }

    /** Whether the display options show the member: constants, statics and inaccessible ones only when asked. */
    private boolean shown(Object member) throws Exception {
        Class<?>[] oneInt = {int.class};
        if ((displayFlags & SHOW_CONSTANTS) == 0
                && (Boolean) DebuggerApi.call("Variable", member, "isAttributeSet", oneInt, attribute("IS_CONST")))
            return false;
        if ((displayFlags & SHOW_STATICS) == 0
                && (Boolean) DebuggerApi.call("Variable", member, "isAttributeSet", oneInt, attribute("IS_STATIC")))
            return false;
        int scope = (Integer) DebuggerApi.call("Variable", member, "getScope");
        return (displayFlags & SHOW_INACCESSIBLE) != 0
            || (scope != attribute("PRIVATE_SCOPE") && scope != attribute("PROTECTED_SCOPE"));
    }

    private static int attribute(String name) throws Exception {
        return (Integer) DebuggerApi.constant("VariableAttribute", name);
    }

    private Object valueOf(long id) {
        Object value = valuesById.get(id);
        if (value != null)
            return value;
        try {
            return DebuggerApi.call("Session", session, "getValue", new Class<?>[] {long.class}, id);
        } catch (Exception e) {
            return null;
        }
    }

    private void appendVariable(StringBuilder xml, Object variable, String nameOverride) throws Exception {
        String name = nameOverride != null ? nameOverride
            : String.valueOf(DebuggerApi.call("Variable", variable,
                  (displayFlags & SHOW_QUALIFIED) != 0 ? "getQualifiedName" : "getName"));
        Object value = DebuggerApi.call("Variable", variable, "getValue");
        int type = value == null ? -1 : (Integer) DebuggerApi.call("Value", value, "getType");
        long id = value == null ? -1 : (Long) DebuggerApi.call("Value", value, "getId");
        int kind = kindOf(type);
        String text = value == null ? "undefined" : displayText(value, type);
        int members = 0;
        if (kind > 2 && value != null && id >= 0 && isObjectType(type)) {
            valuesById.put(id, value);
            members = 1;
        }
        xml.append("<var l=\"").append(escape(name)).append("\" t=\"").append(kind).append("\" i=\"")
            .append(members > 0 ? id : -1).append("\" v=\"").append(escape(text)).append("\" e=\"")
            .append(kind <= 2 ? 1 : 0).append("\" c=\"").append(members).append("\"/>");
    }

    private static int kindOf(int type) throws Exception {
        if (type == (Integer) DebuggerApi.constant("VariableType", "NUMBER"))
            return 0;
        if (type == (Integer) DebuggerApi.constant("VariableType", "BOOLEAN"))
            return 1;
        if (type == (Integer) DebuggerApi.constant("VariableType", "STRING"))
            return 2;
        return 3;
    }

    private static boolean isObjectType(int type) throws Exception {
        return type == (Integer) DebuggerApi.constant("VariableType", "OBJECT")
            || type == (Integer) DebuggerApi.constant("VariableType", "MOVIECLIP");
    }

    private String displayText(Object value, int type) throws Exception {
        String text = String.valueOf(DebuggerApi.call("Value", value, "getValueAsString"));
        int kind = kindOf(type);
        if (kind == 2)
            return "\"" + text + "\"";
        if (kind == 0 && (displayFlags & SHOW_HEX) != 0) {
            try {
                double number = Double.parseDouble(text);
                if (number == Math.rint(number) && Math.abs(number) < 1e15)
                    return text + " [0x" + Long.toHexString((long) number) + "]";
            } catch (NumberFormatException e) {
                return text;
            }
        }
        if (kind == 3 && isObjectType(type)) {
            Object className = DebuggerApi.call("Value", value, "getTypeName");
            return className == null ? text : String.valueOf(className);
        }
        return text;
    }

    private void setVariable(long[] parentIds, String name, String text) {
        try {
            Object[] candidates;
            Class<?> sessionType = DebuggerApi.type("Session");
            if (parentIds == null || parentIds.length == 0) {
                Object[] frames = frames();
                if (frames.length == 0)
                    return;
                List<Object> all = new ArrayList<>();
                for (String group : new String[] {"getArguments", "getLocals"})
                    for (Object v : (Object[]) DebuggerApi.call("Frame", frames[0], group,
                             new Class<?>[] {sessionType}, session))
                        all.add(v);
                candidates = all.toArray();
            } else {
                Object parent = valueOf(parentIds[parentIds.length - 1]);
                if (parent == null)
                    return;
                candidates = (Object[]) DebuggerApi.call("Value", parent, "getMembers", new Class<?>[] {sessionType},
                    session);
            }
            for (Object variable : candidates) {
                if (!name.equals(DebuggerApi.call("Variable", variable, "getName")))
                    continue;
                Object value = DebuggerApi.call("Variable", variable, "getValue");
                int type = (Integer) DebuggerApi.call("Value", value, "getType");
                String plain = kindOf(type) == 2 && text.length() >= 2 && text.startsWith("\"") && text.endsWith("\"")
                    ? text.substring(1, text.length() - 1) : text;
                DebuggerApi.call("Variable", variable, "setValue",
                    new Class<?>[] {sessionType, int.class, String.class}, session, type, plain);
                // The values read before hold the old members: they are read afresh.
                valuesById.clear();
                return;
            }
        } catch (Exception e) {
            // The player refused it; the panel shows the value it has.
        }
    }
}
