"""Starting a program with the web bridge on a data folder, as the start-up benchmark and its check do:
zantel, or the empty program standing in for it (startup_floor), both given the same environment, and
asking it the page's first database command."""
import contextlib
import os
import socket
import subprocess
import urllib.parse
import urllib.request

TOKEN = "0123456789abcdef0123456789abcdef"
ADDRESS_LINE = "zantel web bridge: "


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def bridge_env(folder):
    return {"PATH": os.environ.get("PATH", ""), "HOME": os.path.join(folder, "home"),
            "XDG_DATA_HOME": os.path.join(folder, "data"), "ZANTEL_WEB_BRIDGE": str(free_port()),
            "ZANTEL_WEB_BRIDGE_TOKEN": TOKEN, "ZANTEL_LOG": "error",
            "ZANTEL_UPDATE_MANIFEST_URL": "http://127.0.0.1:9/latest.json",
            "ZANTEL_RATE_SERVICE_URL": "http://127.0.0.1:9",
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(folder, "no-bus")}


@contextlib.contextmanager
def started(program, folder, args=()):
    """The running program and the address it printed; it is stopped on leaving."""
    child = subprocess.Popen([program, *args], env=bridge_env(folder), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
    try:
        for line in child.stdout:
            if line.startswith(ADDRESS_LINE):
                yield child, line[len(ADDRESS_LINE):].strip()
                return
        raise RuntimeError(program + " ended without its bridge address")
    finally:
        child.terminate()
        child.wait()


# A command that reads the database, as the page's first view does: its answer comes only once the app is
# built and its database opened (made, in a fresh folder).
FIRST_COMMAND = "get_institutions"


def first_command_answer(url, command=FIRST_COMMAND):
    """The status, headers and body of the answer to `command`, by default the page's first database
    command."""
    address = urllib.parse.urlsplit(url)
    request = urllib.request.Request("%s://%s/ipc/%s" % (address.scheme, address.netloc, command),
                                     data=b"{}", method="POST",
                                     headers={"Content-Type": "application/json", "X-Zantel-Token": TOKEN})
    with urllib.request.urlopen(request, timeout=30) as answer:
        return answer.status, answer.headers, answer.read()
