"""A Wayland socket that answers only what a client's registry probe asks: the
globals it is given on the command line, then the sync's done. Enough to see
which window system the clock picks on a compositor without the layer shell.

usage: fake_wayland_registry.py SOCKET-PATH INTERFACE...
"""
import os
import socket
import struct
import sys


def message(object_id, opcode, payload):
    return struct.pack("=IHH", object_id, opcode, 8 + len(payload)) + payload


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def serve(client, interfaces):
    buffer = b""
    while True:
        chunk = client.recv(4096)
        if not chunk:
            return
        buffer += chunk
        while len(buffer) >= 8:
            object_id, opcode, size = struct.unpack("=IHH", buffer[:8])
            if len(buffer) < size:
                break
            body, buffer = buffer[8:size], buffer[size:]
            if object_id != 1:
                continue
            new_id = struct.unpack("=I", body[:4])[0]
            if opcode == 1:  # wl_display.get_registry
                for name, interface in enumerate(interfaces, 1):
                    client.sendall(message(new_id, 0, struct.pack("=I", name) + string(interface)
                                           + struct.pack("=I", 1)))
            elif opcode == 0:  # wl_display.sync
                client.sendall(message(new_id, 0, struct.pack("=I", 1)))
                client.sendall(message(1, 1, struct.pack("=I", new_id)))


def main(argv):
    path = argv[1]
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(4)
    while True:
        client, _ = server.accept()
        with client:
            try:
                serve(client, argv[2:])
            except OSError:
                pass  # the client has read what it wanted and gone


if __name__ == "__main__":
    main(sys.argv)
