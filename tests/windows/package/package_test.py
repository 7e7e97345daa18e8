#!/usr/bin/env python3
"""The Windows packages as a user meets them, made by make-test-packages.sh: the zip holds the
program's folder without a folder around it; the program in it and the installer carry signatures
that osslsigncode verifies against the certificate they were made with; and the zip, unpacked into
a folder of its own, runs under Wine with the http.ini and web root it ships (Autostart switched
on), serving a page and a static file on a free loopback port until it is told to quit."""

import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import zipfile


def free_loopback_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def get(port, target):
    """One HTTP/1.0 request; the status, the headers by lower-cased name, and the body."""
    with socket.create_connection(('127.0.0.1', port), timeout=30) as s:
        s.sendall(f'GET {target} HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\n\r\n'.encode())
        reply = b''
        while chunk := s.recv(65536):
            reply += chunk
    head, _, body = reply.partition(b'\r\n\r\n')
    lines = head.decode('latin-1').split('\r\n')
    status = int(lines[0].split()[1]) if lines and len(lines[0].split()) > 1 else -1
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(':')
        headers.setdefault(name.strip().lower(), value.strip())
    return status, headers, body


class Server:
    """The unpacked program under Wine, its output lines collected as they come."""

    def __init__(self, command, folder):
        self.lines = []
        self.changed = threading.Condition()
        self.process = subprocess.Popen(command, cwd=folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.process.stdout:
            with self.changed:
                # Wine's console writes CR LF.
                self.lines.append(raw.decode('latin-1').rstrip('\r\n'))
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def wait_for(self, predicate, timeout):
        """The first line that satisfies the predicate, or None once the time is up or the
        program has ended."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                for line in self.lines:
                    if predicate(line):
                        return line
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    return None
                self.changed.wait(min(left, 0.5))

    def quit(self, timeout):
        """The exit status after "quit" on standard input, or None when it did not end."""
        try:
            self.process.stdin.write(b'quit\n')
            self.process.stdin.flush()
        except OSError:
            pass
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def dump(self):
        with self.changed:
            return '\n'.join('  | ' + line for line in self.lines)


def start(wine_run, folder, port, listening):
    """The program, once it listens; None when it does not."""
    exe = os.path.join(folder, 'corvane-http.exe')
    options = ['--port', str(port), '--no-auth']
    server = Server([wine_run, exe, '--console'] + options, folder)
    said = server.wait_for(lambda line: line == listening, 90)
    return server, said is not None


def verified(path, certificate):
    """osslsigncode's verdict on the file's Authenticode signature, and what it said."""
    run = subprocess.run(['osslsigncode', 'verify', '-CAfile', certificate, '-in', path], capture_output=True, text=True)
    return run.returncode == 0, run.stdout + run.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--packages', required=True, help='the folder make-test-packages.sh filled')
    parser.add_argument('--build', required=True, help='the mingw build folder')
    parser.add_argument('--wine-run', required=True, help='tests/support/wine-run.sh')
    args = parser.parse_args()
    # The build's own prefix, not a fresh one in the unpacked folder.
    os.environ.setdefault('CORVANE_WINEPREFIX', os.path.join(args.build, 'wineprefix'))

    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
        return condition

    work = tempfile.mkdtemp(prefix='corvane-package-')
    server = None
    try:
        names = sorted(os.listdir(args.packages))
        zips = [name for name in names if re.fullmatch(r'corvane-http-[0-9.]+-windows\.zip', name)]
        msis = [name for name in names if re.fullmatch(r'corvane-http-[0-9.]+-x64\.msi', name)]
        if not check(len(zips) == 1 and len(msis) == 1, f'one zip and one installer among {names}'):
            return report(failures)
        zip_path = os.path.join(args.packages, zips[0])
        certificate = os.path.join(args.packages, 'cert.pem')

        unpacked = os.path.join(work, 'unpacked')
        with zipfile.ZipFile(zip_path) as archive:
            entries = archive.namelist()
            check('corvane-http.exe' in entries, f'corvane-http.exe at the top of the zip, not in a folder: {entries[:3]}')
            check(all(not name.startswith('corvane-http-') for name in entries), 'no folder around the files')
            archive.extractall(unpacked)
        folder = unpacked
        for name in ('corvane-http.exe', 'http.ini', 'README-Windows.txt', 'web/index.html',
                     'web/template.html', 'web/usermbox.html', 'web/up.gif'):
            check(os.path.isfile(os.path.join(folder, name)), f'the package holds {name}')
        for name in ('http.ini', 'README-Windows.txt'):
            with open(os.path.join(folder, name), 'rb') as f:
                text = f.read()
            check(text.endswith(b'\r\n') and b'\n' not in text.replace(b'\r\n', b''),
                  f'every line of {name} ends in CR LF')
        for path in (os.path.join(folder, 'corvane-http.exe'), os.path.join(args.packages, msis[0])):
            good, said = verified(path, certificate)
            check(good, f'the signature of {os.path.basename(path)} verifies:\n{said}')
        # A changed byte breaks the signature.
        with open(os.path.join(folder, 'corvane-http.exe'), 'rb') as f:
            program = bytearray(f.read())
        program[len(program) // 2] ^= 0xFF
        tampered = os.path.join(work, 'tampered.exe')
        with open(tampered, 'wb') as f:
            f.write(program)
        check(not verified(tampered, certificate)[0], 'a changed program fails the check')
        if failures:
            return report(failures)

        ini_path = os.path.join(folder, 'http.ini')
        with open(ini_path, 'rb') as f:
            ini = f.read()
        if not check(b'\r\nAutostart=0\r\n' in ini, 'http.ini has Autostart=0'):
            return report(failures)
        with open(ini_path, 'wb') as f:
            f.write(ini.replace(b'\r\nAutostart=0\r\n', b'\r\nAutostart=1\r\n'))

        port = free_loopback_port()
        listening = f'[request] Listening for HTTP connections on 127.0.0.1:{port}'
        server, started = start(args.wine_run, folder, port, listening)
        if not check(started, f'"{listening}"'):
            print(server.dump())
            return report(failures)

        def packaged(name):
            with open(os.path.join(folder, 'web', name), 'rb') as f:
                return f.read()

        status, headers, body = get(port, '/')
        check(status == 200, f'/ answers 200, not {status}')
        check(headers.get('content-type') == 'text/html', f'/ is text/html, not {headers.get("content-type")}')
        check(body == packaged('index.html'), '/ is the packaged index.html')

        status, headers, body = get(port, '/up.gif')
        check(status == 200, f'/up.gif answers 200, not {status}')
        check(headers.get('content-type') == 'image/GIF', f'/up.gif is image/GIF, not {headers.get("content-type")}')
        check(body == packaged('up.gif'), '/up.gif is the packaged up.gif')

        # A mailbox owner's page: the packaged template's head (its whole lines, which the server
        # sends each ended by CR LF) before the page the server made; the shipped http.ini asks for
        # pages in UTF-8, which the head's charset declaration then names.
        status, headers, body = get(port, '/?action=mailbox')
        head = packaged('usermbox.html').partition(b'<!--##')[0].replace(b'\r\n', b'\n')
        head_lines = head.replace(b'charset="windows-1252"', b'charset="UTF-8"').split(b'\n')[:-1]
        check(status == 200, f'the mailbox page answers 200, not {status}')
        check(headers.get('content-type') == 'text/html; charset=UTF-8',
              f'the mailbox page is text/html in UTF-8, not {headers.get("content-type")}')
        # The page's own title stands before the template's, and the menu marks the page's link.
        untitled = lambda lines: [line.replace(b' aria-current="page"', b'') for line in lines
                                  if not line.startswith(b'<title>')]
        check(len(head_lines) > 0 and untitled(body.split(b'\r\n')[:len(head_lines)]) == untitled(head_lines),
              'the mailbox page starts with the packaged usermbox.html')
        check(b'<title>Mailbox name not given &#8212; Corvane web tools</title>' in body,
              'the mailbox page has its own title before the template\'s')
        check(b'<P><STRONG>Mailbox name not given.</STRONG></P>' in body, 'the mailbox page says no mailbox was named')

        status = server.quit(60)
        check(status == 0, f'"quit" ends the program with status 0, not {status}')
        if failures:
            print(server.dump())
        return report(failures)
    finally:
        if server is not None:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


def report(failures):
    for failure in failures:
        print('FAIL:', failure)
    if not failures:
        print('the signed packages verified, and the unpacked zip served its page and its file under Wine')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
