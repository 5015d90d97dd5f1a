"""Moves and presses the pointer of a VNC server (wayvnc) with RFB PointerEvent
messages (RFC 6143), no authentication.

usage: rfb_pointer.py PORT STEP...
  move X Y          the pointer to X, Y
  down BUTTON       presses 1 (left), 2 (middle) or 3 (right) where the pointer is
  up BUTTON         releases it
  glide X Y STEPS   moves to X, Y in STEPS even steps, the buttons held as they are
  wait SECONDS
"""
import socket
import struct
import sys
import time

MASKS = {1: 1, 2: 2, 3: 4}


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise SystemExit("rfb_pointer: the server closed the connection")
        data += chunk
    return data


def connect(port):
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    read_exactly(sock, 12)
    sock.sendall(b"RFB 003.008\n")
    types = read_exactly(sock, read_exactly(sock, 1)[0])
    if 1 not in types:
        raise SystemExit("rfb_pointer: the server wants authentication")
    sock.sendall(b"\x01")
    if struct.unpack(">I", read_exactly(sock, 4))[0] != 0:
        raise SystemExit("rfb_pointer: the server refused the connection")
    sock.sendall(b"\x01")  # shared
    width, height = struct.unpack(">HH", read_exactly(sock, 4))
    read_exactly(sock, 16)
    read_exactly(sock, struct.unpack(">I", read_exactly(sock, 4))[0])
    return sock, width, height


def main(argv):
    sock, width, height = connect(int(argv[1]))
    x = y = mask = 0
    steps = argv[2:]

    # A pointer told to go past the screen stops at its edge, as a mouse does.
    def send():
        on_x, on_y = min(max(x, 0), width - 1), min(max(y, 0), height - 1)
        sock.sendall(struct.pack(">BBHH", 5, mask, on_x, on_y))
        time.sleep(0.02)

    while steps:
        verb = steps.pop(0)
        if verb == "move":
            x, y = int(steps.pop(0)), int(steps.pop(0))
            send()
        elif verb == "down":
            mask |= MASKS[int(steps.pop(0))]
            send()
        elif verb == "up":
            mask &= ~MASKS[int(steps.pop(0))]
            send()
        elif verb == "glide":
            to_x, to_y, count = int(steps.pop(0)), int(steps.pop(0)), int(steps.pop(0))
            from_x, from_y = x, y
            for i in range(1, count + 1):
                x = from_x + (to_x - from_x) * i // count
                y = from_y + (to_y - from_y) * i // count
                send()
        elif verb == "wait":
            time.sleep(float(steps.pop(0)))
        else:
            raise SystemExit("rfb_pointer: unknown step " + verb)
    time.sleep(0.2)
    sock.close()


if __name__ == "__main__":
    main(sys.argv)
