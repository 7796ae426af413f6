"""Starting a program with the web bridge on a data folder, as the start-up benchmark and its check do:
zantel, or the empty program standing in for it (startup_floor), both given the same environment."""
import contextlib
import os
import socket
import subprocess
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
def started(program, folder):
    """The running program and the address it printed; it is stopped on leaving."""
    child = subprocess.Popen([program], env=bridge_env(folder), stdout=subprocess.PIPE,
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


# What Debian's chromium (156) sends with its navigation to the page, besides Host and Connection.
NAVIGATION_HEADERS = {
    "sec-ch-ua": '"Not:A-Brand";v="8", "Chromium";v="156"',
    "sec-ch-ua-mobile": "?0",
    "sec-ch-ua-platform": '"Linux"',
    "Upgrade-Insecure-Requests": "1",
    "User-Agent": "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                  "HeadlessChrome/156.0.0.0 Safari/537.36",
    "Accept": "text/html,application/xhtml+xml,application/xml;q=0.9,image/jxl,image/avif,image/webp,"
              "image/apng,*/*;q=0.8,application/signed-exchange;v=b3;q=0.7",
    "Sec-Fetch-Site": "none",
    "Sec-Fetch-Mode": "navigate",
    "Sec-Fetch-User": "?1",
    "Sec-Fetch-Dest": "document",
    "Accept-Encoding": "gzip, deflate, br, zstd",
    "Accept-Language": "en-US,en;q=0.9",
}


def first_answer(url):
    """The status, headers and body of the answer to the page's first request, asked as a browser asks."""
    request = urllib.request.Request(url, headers=NAVIGATION_HEADERS)
    with urllib.request.urlopen(request, timeout=30) as answer:
        return answer.status, answer.headers, answer.read()
