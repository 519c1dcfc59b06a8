package com.corvane.authoring.debug.peer;

import java.io.BufferedInputStream;
import java.io.ByteArrayOutputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.TreeSet;

/**
 * The debug player of the tests: plays the player's side of the debugger's
 * wire protocol from a scenario instead of running a movie.
 *
 * <p>A scenario is text, one statement a line:
 * <pre>
 *   module ID NAME           a script of the movie (NAME as the compiler writes it: "base;package;File.as";
 *                            in a scenario file, a path from the file's folder)
 *   step ID LINE DEPTH NAME  the next line the movie runs, in script ID, at call depth DEPTH, in function NAME
 *   trace TEXT               the movie writes TEXT when it gets here
 *   script ID SUFFIX         a script of the movie, taken from the movie's own line records: the one
 *                            whose name ends with SUFFIX; its steps must stand on lines the movie records
 *   var NAME KIND VALUE      a local of the step: KIND number, boolean or string
 *   this CLASS               the class of "this" in every frame
 *   member NAME KIND VALUE   a member of "this" (KIND as for a local)
 *   announce LENGTH          after its version the player sends the header of a trace of LENGTH bytes
 *                            (an unsigned 32-bit number) and nothing more, until the debugger goes
 * </pre>
 * The movie runs the steps in order. A resume runs on to the next step with
 * a breakpoint, a step into to the next step, a step over to the next at the
 * same depth or above, a step out to the next above; past the last step the
 * movie ends and the player goes. The members of "this" are given when the
 * debugger asks for them, and a value the debugger sets (a local of the
 * stop or a member) is the value from then on.
 *
 * <p>Run as a program it connects to the debugger's port on the loopback
 * address (the port of "KESTO_DEBUG_PEER_PORT", else the debugger's own) with
 * the scenario of "KESTO_DEBUG_PEER_SCENARIO", else the file beside the movie
 * with the extension ".scenario" in place of the movie's. {@link #listen} plays it to a debugger that
 * connects to the player instead.
 */
public final class PlayerPeer implements Runnable {
    // Messages of the player.
    private static final int IN_TRACE = 5, IN_SCRIPT = 14, IN_ASK_BREAKPOINTS = 15, IN_BREAK_AT = 16,
        IN_CONTINUE = 17, IN_SET_BREAKPOINT = 19, IN_NUM_SCRIPT = 20, IN_REMOVE_BREAKPOINT = 22,
        IN_VERSION = 26, IN_BREAK_AT_EXT = 27, IN_SQUELCH = 29, IN_FRAME = 31, IN_OPTION = 32,
        IN_BREAK_REASON = 40, IN_SWF_INFO = 42, IN_EXIT = 2, IN_SET_VARIABLE_DONE = 28, IN_GET_VARIABLE = 30;
    // Messages of the debugger.
    private static final int OUT_SET_VARIABLE = 11, OUT_GET_VARIABLE = 25, OUT_GET_VARIABLE_WITH_GETTERS = 34,
        OUT_EXIT = 13, OUT_CONTINUE = 15, OUT_STOP_DEBUG = 16, OUT_SET_BREAKPOINTS = 17,
        OUT_REMOVE_BREAKPOINTS = 18, OUT_REMOVE_ALL_BREAKPOINTS = 19, OUT_STEP_OVER = 20, OUT_STEP_INTO = 21,
        OUT_STEP_OUT = 22, OUT_SET_SQUELCH = 24, OUT_GET_FRAME = 26, OUT_GET_OPTION = 27, OUT_SET_OPTION = 28,
        OUT_GET_BREAK_REASON = 35, OUT_SWF_INFO = 38;
    private static final int DEFAULT_PORT = 7935;

    private static final class Step {
        int module, line, depth;
        String function;
        final List<String> traces = new ArrayList<>();
        final List<String[]> locals = new ArrayList<>();
    }

    private final Map<Integer, String> modules = new TreeMap<>();
    private final List<Step> steps = new ArrayList<>();
    private final TreeSet<Long> breakpoints = new TreeSet<>();
    // The scripts taken from the movie: their lines.
    private final Map<Integer, TreeSet<Integer>> recordedLines = new TreeMap<>();
    private final List<String[]> members = new ArrayList<>();
    private String thisClass = "Object";
    // The length of the trace announced after the version, or -1.
    private long announced = -1;
    private final Socket socket;
    private final String moviePath;
    private InputStream in;
    private OutputStream out;
    private int current = -1;

    private PlayerPeer(Socket socket, String scenario, String moviePath) {
        this(socket, scenario, moviePath, null);
    }

    /** A module named by a relative path is the script at that path from `base`. */
    private PlayerPeer(Socket socket, String scenario, String moviePath, Path base) {
        this.socket = socket;
        this.moviePath = moviePath;
        Step last = null;
        Map<Integer, String> movieScripts = new TreeMap<>();
        for (String raw : scenario.split("\n")) {
            String line = raw.strip();
            if (line.isEmpty() || line.startsWith("#"))
                continue;
            String[] parts = line.split(" ", 2);
            String rest = parts.length > 1 ? parts[1] : "";
            switch (parts[0]) {
                case "module": {
                    String[] m = rest.split(" ", 2);
                    String name = m[1];
                    if (base != null && name.indexOf(';') < 0 && !Path.of(name).isAbsolute()) {
                        Path script = base.resolve(name).toAbsolutePath().normalize();
                        name = script.getParent() + ";;" + script.getFileName();
                    }
                    modules.put(Integer.parseInt(m[0]), name);
                    break;
                }
                case "script": {
                    String[] m = rest.split(" ", 2);
                    movieScripts.put(Integer.parseInt(m[0]), m.length > 1 ? m[1] : "");
                    break;
                }
                case "announce":
                    announced = Long.parseLong(rest.strip());
                    break;
                case "step": {
                    String[] s = rest.split(" ", 4);
                    last = new Step();
                    last.module = Integer.parseInt(s[0]);
                    last.line = Integer.parseInt(s[1]);
                    last.depth = Integer.parseInt(s[2]);
                    last.function = s.length > 3 ? s[3] : "";
                    steps.add(last);
                    break;
                }
                case "trace":
                    if (last != null)
                        last.traces.add(rest);
                    break;
                case "var":
                    if (last != null)
                        last.locals.add(rest.split(" ", 3));
                    break;
                case "this":
                    thisClass = rest;
                    break;
                case "member":
                    members.add(rest.split(" ", 3));
                    break;
                default:
                    throw new IllegalArgumentException("Unknown scenario statement: " + line);
            }
        }
        if (!movieScripts.isEmpty())
            takeScriptsFromMovie(movieScripts);
    }

    /** The scripts of the movie the scenario names by the ends of their names, and their recorded lines. */
    private void takeScriptsFromMovie(Map<Integer, String> wanted) {
        Map<String, TreeSet<Integer>> recorded;
        try {
            recorded = MovieLines.read(Path.of(moviePath));
        } catch (IOException e) {
            throw new IllegalArgumentException("The movie's line records cannot be read: " + e.getMessage(), e);
        }
        for (Map.Entry<Integer, String> script : wanted.entrySet()) {
            String found = null;
            for (String name : recorded.keySet()) {
                if (!name.endsWith(script.getValue()))
                    continue;
                if (found != null)
                    throw new IllegalArgumentException("Two scripts of the movie end with " + script.getValue());
                found = name;
            }
            if (found == null)
                throw new IllegalArgumentException("No script of the movie ends with " + script.getValue()
                    + "; it has " + recorded.keySet());
            modules.put(script.getKey(), found);
            recordedLines.put(script.getKey(), recorded.get(found));
        }
        for (Step step : steps) {
            TreeSet<Integer> lines = recordedLines.get(step.module);
            if (lines != null && !lines.contains(step.line))
                throw new IllegalArgumentException("The movie records no line " + step.line + " in "
                    + modules.get(step.module) + "; it records " + lines);
        }
    }

    /** Listens on a free loopback port, plays the scenario to the first debugger that connects; the port. */
    public static int listen(String scenario) throws IOException {
        ServerSocket server = new ServerSocket();
        server.bind(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0));
        Thread thread = new Thread(() -> {
            try (ServerSocket s = server; Socket socket = s.accept()) {
                new PlayerPeer(socket, scenario, "peer.swf").run();
            } catch (IOException e) {
                // The debugger never came.
            }
        }, "debug player peer");
        thread.setDaemon(true);
        thread.start();
        return server.getLocalPort();
    }

    /** Connects to the debugger's port on the loopback address (a few tries) and plays the scenario there. */
    public static void connect(int port, String scenario, String movie) {
        Thread thread = new Thread(() -> {
            try {
                play(port, scenario, movie, null);
            } catch (Exception e) {
                // No debugger came.
            }
        }, "debug player peer");
        thread.setDaemon(true);
        thread.start();
    }

    private static void play(int port, String scenario, String movie, Path base) throws Exception {
        IOException last = null;
        for (int attempt = 0; attempt < 100; attempt++) {
            try (Socket socket = new Socket(InetAddress.getLoopbackAddress(), port)) {
                new PlayerPeer(socket, scenario, movie, base).run();

                return;
            } catch (IOException e) {
                last = e;
                Thread.sleep(100);
            }
        }
        throw last;
    }

    public static void main(String[] args) throws Exception {
        String movie = args.length > 0 ? args[args.length - 1] : "";
        if (movie.startsWith("file://"))
            movie = movie.substring("file://".length());
        String scenarioPath = System.getenv("KESTO_DEBUG_PEER_SCENARIO");
        if (scenarioPath == null || scenarioPath.isEmpty()) {
            int dot = movie.lastIndexOf('.');
            scenarioPath = (dot > movie.lastIndexOf('/') ? movie.substring(0, dot) : movie) + ".scenario";
        }
        Path scenarioFile = Path.of(scenarioPath).toAbsolutePath();
        String scenario = Files.readString(scenarioFile, StandardCharsets.UTF_8);
        String portText = System.getenv("KESTO_DEBUG_PEER_PORT");
        int port = portText == null || portText.isEmpty() ? DEFAULT_PORT : Integer.parseInt(portText);
        play(port, scenario, movie, scenarioFile.getParent());
    }

    @Override
    public void run() {
        try {
            in = new BufferedInputStream(socket.getInputStream());
            out = socket.getOutputStream();
            send(IN_VERSION, new Message().dword(11).bytes(4));
            if (announced >= 0) {
                ByteArrayOutputStream header = new ByteArrayOutputStream();
                Message.putDWord(header, (int) announced);
                Message.putDWord(header, IN_TRACE);
                out.write(header.toByteArray());
                out.flush();
                while (in.read() >= 0) {
                    // Until the debugger goes.
                }
                return;
            }
            announceMovie();
            // Stopped at the start until the debugger has set its breakpoints.
            send(IN_ASK_BREAKPOINTS, new Message());
            while (true) {
                Message request = receive();
                if (request == null || !answer(request))
                    break;
            }
        } catch (IOException e) {
            // The debugger went.
        } finally {
            try {
                socket.close();
            } catch (IOException e) {
                // Closed already.
            }
        }
    }

    private void announceMovie() throws IOException {
        send(IN_NUM_SCRIPT, new Message().dword(modules.size()).dword(0));
        for (Map.Entry<Integer, String> module : modules.entrySet())
            send(IN_SCRIPT, new Message().dword(module.getKey()).dword(1).string(module.getValue()).string("").dword(0));
        send(IN_SWF_INFO, swfInfo());
    }

    private Message swfInfo() {
        Message m = new Message().word(1).dword(0).dword(1);
        m.bytes(0).bytes(2).word(0);
        m.dword(4096).dword(1).dword(modules.size()).dword(0).dword(0).dword(0);
        m.string(moviePath).string("file://" + moviePath).string("");
        m.dword(modules.size());
        int local = 0;
        for (int id : modules.keySet())
            m.dword(++local).dword(id);
        return m;
    }

    /** Answers one request; false when the debugger ends the session. */
    private boolean answer(Message request) throws IOException {
        switch (request.type) {
            case OUT_SET_OPTION: {
                String name = request.readString();
                String value = request.readString();
                send(IN_OPTION, new Message().string(name).string(value));
                return true;
            }
            case OUT_GET_OPTION: {
                String name = request.readString();
                send(IN_OPTION, new Message().string(name).string("false"));
                return true;
            }
            case OUT_SET_SQUELCH:
                send(IN_SQUELCH, new Message().dword((int) request.readDWord()));
                return true;
            case OUT_SWF_INFO:
                send(IN_SWF_INFO, swfInfo());
                return true;
            case OUT_SET_BREAKPOINTS: {
                long count = request.readDWord();
                List<Long> set = new ArrayList<>();
                for (long i = 0; i < count; i++) {
                    long encoded = request.readDWord();
                    if (isExecutable(encoded)) {
                        breakpoints.add(encoded);
                        set.add(encoded);
                    }
                }
                Message reply = new Message().dword(set.size());
                for (long encoded : set)
                    reply.dword((int) encoded);
                send(IN_SET_BREAKPOINT, reply);
                return true;
            }
            case OUT_REMOVE_BREAKPOINTS: {
                long count = request.readDWord();
                Message reply = new Message().dword((int) count);
                for (long i = 0; i < count; i++) {
                    long encoded = request.readDWord();
                    breakpoints.remove(encoded);
                    reply.dword((int) encoded);
                }
                send(IN_REMOVE_BREAKPOINT, reply);
                return true;
            }
            case OUT_REMOVE_ALL_BREAKPOINTS:
                breakpoints.clear();
                return true;
            case OUT_GET_FRAME:
                send(IN_FRAME, frame((int) request.readDWord()));
                return true;
            case OUT_GET_VARIABLE:
            case OUT_GET_VARIABLE_WITH_GETTERS: {
                long id = request.readDWord();
                send(IN_GET_VARIABLE, variable(id, request.readString()));
                return true;
            }
            case OUT_SET_VARIABLE: {
                long id = request.readDWord();
                String name = request.readString();
                request.readString();  // the value's type, as the debugger names it
                setValue(id, name, request.readString());
                send(IN_SET_VARIABLE_DONE, new Message());
                return true;
            }
            case OUT_GET_BREAK_REASON:
                send(IN_BREAK_REASON, new Message().word(current < 0 ? 0 : 1).word(0).dword(0).string(""));
                return true;
            case OUT_CONTINUE:
                return runTo(next -> breakpoints.contains(encode(steps.get(next))));
            case OUT_STEP_INTO:
                return runTo(next -> true);
            case OUT_STEP_OVER: {
                int depth = depthNow();
                return runTo(next -> steps.get(next).depth <= depth || breakpoints.contains(encode(steps.get(next))));
            }
            case OUT_STEP_OUT: {
                int depth = depthNow();
                return runTo(next -> steps.get(next).depth < depth || breakpoints.contains(encode(steps.get(next))));
            }
            case OUT_EXIT:
            case OUT_STOP_DEBUG:
                return false;
            default:
                // Commands a movie of steps has no use for.
                return true;
        }
    }

    private interface StopRule {
        boolean stopsAt(int step);
    }

    private int depthNow() {
        return current < 0 ? 0 : steps.get(current).depth;
    }

    private boolean runTo(StopRule rule) throws IOException {
        send(IN_CONTINUE, new Message());
        for (int next = current + 1; next < steps.size(); next++) {
            Step step = steps.get(next);
            for (String text : step.traces)
                send(IN_TRACE, new Message().string(text));
            if (rule.stopsAt(next)) {
                current = next;
                stopHere();
                return true;
            }
        }
        send(IN_EXIT, new Message());
        return false;
    }

    private void stopHere() throws IOException {
        Step top = steps.get(current);
        send(IN_BREAK_AT, new Message().dword((int) encode(top)).dword(current + 1).string(top.function));
        // The stack from the top: the last step at each depth up to the top's.
        List<Step> frames = new ArrayList<>();
        int depth = top.depth;
        for (int i = current; i >= 0 && depth >= 0; i--) {
            Step step = steps.get(i);
            if (step.depth == depth) {
                frames.add(step);
                depth--;
            }
        }
        Message ext = new Message().dword((int) encode(top)).dword(frames.size());
        int frameId = 1;
        for (Step frame : frames)
            ext.dword((int) encode(frame)).dword(frameId++).string(frame.function);
        send(IN_BREAK_AT_EXT, ext);
    }

    // Variable kinds of the wire.
    private static final int NUMBER = 0, BOOLEAN = 1, STRING = 2, OBJECT = 3, UNDEFINED = 6;

    /** The variables of a frame of the stop: "this", no arguments, the step's locals. */
    private Message frame(int depth) {
        Message m = new Message().dword(depth).dword(0);
        // The frame's own entry comes first; the player's variables follow it.
        m.dword(0).string("").word(UNDEFINED).dword(0);
        m.dword(0).string("this");
        thisValue(m, THIS_ID + depth);
        m.dword(0).string("$arguments").word(NUMBER).dword(0).string("0");
        Step step = depth == 0 && current >= 0 ? steps.get(current) : null;
        if (step != null) {
            for (String[] local : step.locals) {
                m.dword(0).string(local[0]);
                typedValue(m, local[1], local[2]);
            }
        }
        return m;
    }

    // The ids of "this" in the frames, from the top one's.
    private static final int THIS_ID = 1000, MAX_DEPTH = 1000;

    private boolean isThis(long id) {
        return id >= THIS_ID && id < THIS_ID + MAX_DEPTH;
    }

    private void thisValue(Message m, long id) {
        m.word(OBJECT).dword(0).dword((int) id).dword(0).word(0).word(0).string(thisClass);
    }

    private static void typedValue(Message m, String kind, String value) {
        switch (kind) {
            case "boolean":
                m.word(BOOLEAN).dword(0).bytes(value.equals("true") ? 1 : 0);
                break;
            case "string":
                m.word(STRING).dword(0).string(value);
                break;
            default:
                m.word(NUMBER).dword(0).string(value);
                break;
        }
    }

    /** The variable the debugger asks for, with its members: "this" has the scenario's, anything else none. */
    private Message variable(long id, String name) {
        Message m = new Message().dword((int) id).string(name);
        if (!isThis(id)) {
            m.word(UNDEFINED).dword(0);
            return m;
        }
        thisValue(m, id);
        for (String[] member : members) {
            m.dword((int) id).string(member[0]);
            typedValue(m, member[1], member.length > 2 ? member[2] : "");
        }
        return m;
    }

    /** A value the debugger sets: a member of "this", else a local of the stop. */
    private void setValue(long id, String name, String value) {
        List<String[]> owners = isThis(id) ? members : current >= 0 ? steps.get(current).locals : List.of();
        for (String[] variable : owners) {
            if (!variable[0].equals(name))
                continue;
            if (variable.length > 2)
                variable[2] = value;
            return;
        }
    }

    private boolean isExecutable(long encoded) {
        TreeSet<Integer> recorded = recordedLines.get((int) (encoded & 0xffff));
        if (recorded != null && !recorded.contains((int) (encoded >>> 16)))
            return false;
        for (Step step : steps)
            if (encode(step) == encoded)
                return true;
        return false;
    }

    private static long encode(Step step) {
        return ((long) step.line << 16) | step.module;
    }

    // ---- The wire: a little-endian length and type, then the body --------

    private void send(int type, Message message) throws IOException {
        byte[] body = message.bytes.toByteArray();
        ByteArrayOutputStream frame = new ByteArrayOutputStream();
        Message.putDWord(frame, body.length);
        Message.putDWord(frame, type);
        frame.write(body);
        out.write(frame.toByteArray());
        out.flush();
    }

    private Message receive() throws IOException {
        try {
            int length = (int) readDWord(in);
            int type = (int) readDWord(in);
            if (length < 0 || length > (1 << 24))
                throw new IOException("Bad message length " + length);
            byte[] body = in.readNBytes(length);
            if (body.length != length)
                return null;
            Message message = new Message();
            message.type = type;
            message.body = body;
            return message;
        } catch (EOFException e) {
            return null;
        }
    }

    private static long readDWord(InputStream in) throws IOException {
        long value = 0;
        for (int i = 0; i < 4; i++) {
            int b = in.read();
            if (b < 0)
                throw new EOFException();
            value |= (long) b << (8 * i);
        }
        return value;
    }

    private static final class Message {
        final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        int type;
        byte[] body = new byte[0];
        int position;

        static void putDWord(ByteArrayOutputStream to, int value) {
            for (int i = 0; i < 4; i++)
                to.write((value >>> (8 * i)) & 0xff);
        }

        Message dword(int value) {
            putDWord(bytes, value);
            return this;
        }

        Message word(int value) {
            bytes.write(value & 0xff);
            bytes.write((value >>> 8) & 0xff);
            return this;
        }

        Message bytes(int value) {
            bytes.write(value & 0xff);
            return this;
        }

        Message string(String text) {
            byte[] utf8 = text.getBytes(StandardCharsets.UTF_8);
            bytes.write(utf8, 0, utf8.length);
            bytes.write(0);
            return this;
        }

        long readDWord() {
            long value = 0;
            for (int i = 0; i < 4 && position < body.length; i++)
                value |= (long) (body[position++] & 0xff) << (8 * i);
            return value;
        }

        String readString() {
            int start = position;
            while (position < body.length && body[position] != 0)
                position++;
            String text = new String(body, start, position - start, StandardCharsets.UTF_8);
            if (position < body.length)
                position++;
            return text;
        }
    }
}
