package com.corvane.authoring.debug;

import java.io.FilterInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.ServerSocket;
import java.net.Socket;
import java.net.SocketException;

/**
 * What the debug player sends, checked on its way to the debugger archive.
 * Every message of the player is a 32-bit little-endian length, a 32-bit
 * type and that many bytes; the archive takes memory for a message's bytes
 * as soon as it has read the length. No message of a player comes near
 * {@link #MAX_MESSAGE_BYTES} (the largest are a script's text and a movie's
 * line records), and the service's Java heap is a fraction of what a 32-bit
 * length can ask for: a longer message is damaged. The read that brings its
 * header fails before the archive sees the header, which ends the session's
 * connection, and the session is told.
 */
final class PlayerWire {
    /** The longest message a player may send. */
    static final long MAX_MESSAGE_BYTES = 16L << 20;

    private PlayerWire() {}

    /** The error of the read that met a damaged message. */
    static IOException damagedMessage(long length) {
        return new IOException("The debug player sent a damaged message (" + length + " bytes announced)");
    }

    /** A connection whose input is checked; `damaged` runs when it meets a damaged message. */
    static final class CheckedSocket extends Socket {
        private final Runnable damaged;
        private InputStream checked;

        CheckedSocket(Runnable damaged) {
            this.damaged = damaged;
        }

        @Override
        public synchronized InputStream getInputStream() throws IOException {
            if (checked == null)
                checked = new CheckedInput(super.getInputStream(), damaged);
            return checked;
        }
    }

    /**
     * The player port: the players it accepts come as checked connections.
     * Made with a connection already open (the service connected to a
     * player that waits), it hands that one to the first accept instead and
     * waits on no port.
     */
    static final class CheckedServerSocket extends ServerSocket {
        private final Runnable damaged;
        private Socket handOver;

        CheckedServerSocket(Runnable damaged) throws IOException {
            this.damaged = damaged;
        }

        CheckedServerSocket(CheckedSocket connected) throws IOException {
            this.damaged = null;
            this.handOver = connected;
        }

        @Override
        public Socket accept() throws IOException {
            if (isClosed())
                throw new SocketException("Socket is closed");
            synchronized (this) {
                if (handOver != null) {
                    Socket connected = handOver;
                    handOver = null;
                    return connected;
                }
            }
            if (damaged == null)
                throw new SocketException("Socket is closed");
            Socket socket = new CheckedSocket(damaged);
            implAccept(socket);
            return socket;
        }

        @Override
        public void close() throws IOException {
            Socket unused;
            synchronized (this) {
                unused = handOver;
                handOver = null;
            }
            if (unused != null)
                unused.close();
            super.close();
        }
    }

    /**
     * The player's bytes, passed on as they come while the message headers
     * among them are read: a chunk holding the length of a damaged message
     * is not passed on, and every read from then on fails.
     */
    static final class CheckedInput extends FilterInputStream {
        private final Runnable damaged;
        // Bytes of the current header seen (0 to 8); the length so far.
        private int headerAt;
        private long length;
        // Bytes of the current message's body still to come.
        private long bodyLeft;
        private IOException refused;

        CheckedInput(InputStream in, Runnable damaged) {
            super(in);
            this.damaged = damaged;
        }

        @Override
        public int read() throws IOException {
            byte[] one = new byte[1];
            int n = read(one, 0, 1);
            return n <= 0 ? -1 : one[0] & 0xFF;
        }

        @Override
        public int read(byte[] bytes, int offset, int count) throws IOException {
            if (refused != null)
                throw refused;
            int n = in.read(bytes, offset, count);
            if (n > 0)
                scan(bytes, offset, n);
            return n;
        }

        @Override
        public long skip(long count) throws IOException {
            byte[] buffer = new byte[(int) Math.min(Math.max(count, 0), 8192)];
            long skipped = 0;
            while (skipped < count) {
                int n = read(buffer, 0, (int) Math.min(buffer.length, count - skipped));
                if (n <= 0)
                    break;
                skipped += n;
            }
            return skipped;
        }

        @Override
        public boolean markSupported() {
            return false;
        }

        private void scan(byte[] bytes, int offset, int n) throws IOException {
            int at = offset;
            int end = offset + n;
            while (at < end) {
                if (bodyLeft > 0) {
                    int take = (int) Math.min(bodyLeft, end - at);
                    bodyLeft -= take;
                    at += take;
                    continue;
                }
                if (headerAt < 4)
                    length |= (long) (bytes[at] & 0xFF) << (8 * headerAt);
                ++headerAt;
                ++at;
                if (headerAt == 4 && length > MAX_MESSAGE_BYTES) {
                    refused = damagedMessage(length);
                    if (damaged != null)
                        damaged.run();
                    throw refused;
                }
                if (headerAt == 8) {
                    bodyLeft = length;
                    headerAt = 0;
                    length = 0;
                }
            }
        }
    }
}
