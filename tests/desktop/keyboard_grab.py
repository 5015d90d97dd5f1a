#!/usr/bin/python3
"""Holds the X keyboard, as a program in the middle of a grab does, until
killed; prints "grabbed" once it holds it. Speaks to libX11 itself, so that
it needs no binding beyond Python's own ctypes.

  keyboard_grab.py
"""
import ctypes
import ctypes.util
import signal
import sys

GRAB_MODE_ASYNC = 1
GRAB_SUCCESS = 0


def main():
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    root = x11.XDefaultRootWindow(display)
    status = x11.XGrabKeyboard(display, root, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0)
    if status != GRAB_SUCCESS:
        sys.exit(f"the keyboard is not to be had (status {status})")
    x11.XFlush(display)
    print("grabbed", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    signal.pause()


if __name__ == "__main__":
    main()
