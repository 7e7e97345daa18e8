#!/usr/bin/python3
"""Compares this system's MIME parse of every message in a corpus with Python's email package.

For each message the parts are compared one by one in pre-order (Python's walk() order, which like
this system descends into message/rfc822 with the encapsulated message as one child):
  - the part tree as mime-dump prints it: count, depth, kind, media type, text charset, transfer
    encoding, disposition, file name and child count;
  - the downloads of the real server: every part ("streampart"), one number past the last part,
    and the whole message ("streammsg"), with their Content-type and file name headers, and the
    bytes of binary parts and of text parts whose conversion to the system charset is clear.

Python reads the messages with policy compat32: header values come back raw (the script decodes
encoded-word file names itself), no header is refolded or re-parsed on access, and
get_payload(decode=True) only undoes the transfer encoding. The structure parser is the same one
the default policy uses.

Where this system parses differently from Python on purpose, the message is listed in RULES with
the rule's name and this system's expected parts, and it is checked against that table instead.
Two rules also apply to every comparison: a file name is reduced to the text after its last
backslash or colon, and a text part without a declared charset is in the system charset.

Usage: mime_oracle.py --server corvane-http --dump mime-dump --messages DIR --demo DIR
       mime_oracle.py --self-test --messages DIR    (the corpus and the table only)
Exit status 0 when everything matches, 1 otherwise.
"""

import argparse
import base64
import email
import email.header
import email.policy
import json
import os
import queue
import re
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

SYSTEM_CHARSET = 'WINDOWS-1252'  # the system charset when the code page is 1252
SYSTEM_CODEC = 'cp1252'
ENV = {'CORVANE_ACP': '1252'}
ACCOUNT = 'oracle'
CRLF = b'\r\n'
PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'


def kind_of(media):
    primary = media.split('/')[0].lower()
    return primary if primary in ('text', 'multipart', 'message') else 'binary'


def P(depth, media, children=0, charset=SYSTEM_CHARSET, encoding='8BIT', disposition='',
      filename='', body=None):
    """One expected part of this system's parse; media is TYPE/SUBTYPE as this system stores it."""
    primary, _, sub = media.partition('/')
    part = {'depth': depth, 'kind': kind_of(media), 'type': primary, 'subtype': sub,
            'encoding': encoding, 'disposition': disposition, 'filename': filename,
            'children': children, 'body': body}
    if part['kind'] == 'text':
        part['charset'] = charset
    return part


# Messages where this system's rules differ from Python's: file -> (rule, expected parts).
RULES = {
    'rule-delimiter-prefix.eml': (
        'a delimiter line is recognised by its prefix: "--XYZextra" ends a part', [
            P(0, 'MULTIPART/MIXED', 2),
            P(1, 'TEXT/PLAIN', charset='US-ASCII', body=b'First part.\r\n'),
            P(1, 'IMAGE/PNG', encoding='BASE64', filename='after.png', body=PNG_SIGNATURE)]),
    'rule-delimiter-prefix-nested.eml': (
        'a delimiter line is recognised by its prefix: the inner boundary "outer-alt" '
        'splits the outer multipart, and the inner one, never delimited, stays whole', [
            P(0, 'MULTIPART/MIXED', 5),
            P(1, 'MULTIPART/ALTERNATIVE', 0),
            P(1, 'TEXT/PLAIN', charset='US-ASCII', body=b'plain\r\n'),
            P(1, 'TEXT/HTML', charset='US-ASCII', body=b'<p>html</p>\r\n'),
            P(1, 'text/plain', body=b''),
            P(1, 'APPLICATION/OCTET-STREAM', encoding='BASE64', filename='x.bin',
              body=b'\x00\x01\x02')]),
    'rule-closing-delimiter-blanks.eml': (
        'the closing delimiter counts only when it stands exactly: "--b1--   " does not close, '
        'the lines after it are another part', [
            P(0, 'MULTIPART/MIXED', 2),
            P(1, 'TEXT/PLAIN', charset='US-ASCII', body=b'Body text.\r\n'),
            P(1, 'APPLICATION/OCTET-STREAM', encoding='BASE64', filename='late.bin',
              body=b'\x01\x02\x03')]),
    'rule-continuation-quote-colon-equals.eml': (
        'a header line that starts with a double quote, colon or equals sign continues the '
        'field above', [
            P(0, 'MULTIPART/MIXED', 3),
            P(1, 'TEXT/PLAIN', charset='ISO-8859-2', body='Šimon Žák\r\n'.encode(SYSTEM_CODEC)),
            P(1, 'APPLICATION/OCTET-STREAM', encoding='BASE64', disposition='ATTACHMENT',
              filename='figures.bin', body=bytes(range(16))),
            P(1, 'IMAGE/PNG', encoding='BASE64', disposition='INLINE', filename='chart.png',
              body=PNG_SIGNATURE)]),
    'rule-filename-last-component.eml': (
        'a file name is reduced to the text after its last backslash or colon', [
            P(0, 'MULTIPART/MIXED', 5),
            P(1, 'APPLICATION/PDF', encoding='BASE64', disposition='ATTACHMENT',
              filename='report.pdf'),
            P(1, 'TEXT/PLAIN', charset='US-ASCII', filename='notes.txt',
              body=b'Drive-relative name.\r\n'),
            P(1, 'APPLICATION/MSWORD', encoding='BASE64', disposition='ATTACHMENT',
              filename='plan.doc'),
            P(1, 'TEXT/CSV', filename='exports/2025/q1.csv', body=b'a,b\r\n'),
            P(1, 'APPLICATION/OCTET-STREAM', encoding='BASE64', disposition='ATTACHMENT',
              filename='résumé.txt', body=b'cv\r\n')]),
    'rule-undeclared-charset.eml': (
        'a text part without a declared charset is in the system charset (no conversion)', [
            P(0, 'MULTIPART/MIXED', 2),
            P(1, 'TEXT/PLAIN', body='Price: 5 €, “quoted”, café.\r\n'.encode(SYSTEM_CODEC)),
            P(1, 'text/plain', body='No header: naïve – résumé.\r\n'.encode(SYSTEM_CODEC))]),
    'rule-rfc822-leading-blank-lines.eml': (
        'blank lines at the start of an encapsulated message are skipped', [
            P(0, 'MULTIPART/MIXED', 2),
            P(1, 'TEXT/PLAIN', charset='US-ASCII', body=b'See the message below.\r\n'),
            P(1, 'MESSAGE/RFC822', 1),
            P(2, 'MULTIPART/ALTERNATIVE', 2),
            P(3, 'TEXT/PLAIN', charset='US-ASCII', body=b'Order text\r\n'),
            P(3, 'TEXT/HTML', charset='US-ASCII', body=b'<p>Order</p>\r\n')]),
    'rule-rfc2231-filename.eml': (
        'extended (filename*=) parameters are not decoded: they are skipped', [
            P(0, 'MULTIPART/MIXED', 3),
            P(1, 'APPLICATION/PDF', encoding='BASE64', disposition='ATTACHMENT',
              filename='fallback.pdf'),
            P(1, 'APPLICATION/OCTET-STREAM', encoding='BASE64', disposition='ATTACHMENT'),
            P(1, 'APPLICATION/OCTET-STREAM', encoding='BASE64', disposition='ATTACHMENT',
              filename='plain.bin')]),
    'rule-digest-default-type.eml': (
        'a part without Content-Type is text/plain in a multipart/digest too', [
            P(0, 'MULTIPART/DIGEST', 3),
            P(1, 'text/plain', body=b'From: Ben <ben@lists.example>\r\nSubject: First post\r\n'
                                    b'\r\nFirst post body.\r\n'),
            P(1, 'text/plain', body=b'From: Ada <ada@lists.example>\r\nSubject: Second post\r\n'
                                    b'\r\nSecond post body.\r\n'),
            P(1, 'TEXT/PLAIN', charset='US-ASCII', body=b'List footer.\r\n')]),
    'rule-delivery-status.eml': (
        'a message/delivery-status part holds one encapsulated message, not one part per block', [
            P(0, 'MULTIPART/REPORT', 3),
            P(1, 'TEXT/PLAIN', charset='US-ASCII'),
            P(1, 'MESSAGE/DELIVERY-STATUS', 1),
            P(2, 'text/plain', body=b'Final-Recipient: rfc822; nobody@unknown.example\r\n'
                                    b'Action: failed\r\nStatus: 5.1.1\r\n'),
            P(1, 'TEXT/RFC822-HEADERS')]),
    'rule-last-content-type-wins.eml': (
        'of several Content-Type lines the last one counts', [
            P(0, 'TEXT/HTML', charset='ISO-8859-1', body=b'<p>Which type am I?</p>\r\n')]),
    'rule-header-line-without-colon.eml': (
        'a header line without a colon does not end the header', [
            P(0, 'MULTIPART/MIXED', 1),
            P(1, 'IMAGE/GIF', encoding='BASE64', disposition='ATTACHMENT', filename='dot.gif',
              body=b'GIF89a')]),
    'rule-two-delimiters-in-a-row.eml': (
        'two delimiter lines in a row enclose an empty part', [
            P(0, 'MULTIPART/MIXED', 3),
            P(1, 'TEXT/PLAIN', charset='US-ASCII', body=b'First.\r\n'),
            P(1, 'text/plain', body=b''),
            P(1, 'TEXT/PLAIN', charset='US-ASCII', body=b'Second.\r\n')]),
    'rule-container-name-parameter.eml': (
        'multipart and message parts take no file name from their Content-Type', [
            P(0, 'MULTIPART/MIXED', 2),
            P(1, 'TEXT/PLAIN', charset='US-ASCII'),
            P(1, 'MESSAGE/RFC822', 1),
            P(2, 'text/plain', body=b'Original body.\r\n')]),
    'rule-content-type-without-slash.eml': (
        'a media type without "/" keeps its primary type and has an empty subtype', [
            P(0, 'MULTIPART/MIXED', 2),
            P(1, 'TEXT/', body=b'Text without a subtype.\r\n'),
            P(1, 'APPLICATION/', encoding='BASE64', filename='blob.bin',
              body=bytes([0, 255, 1, 254, 2, 253]))]),
}

DUMP_FIELDS = ('depth', 'kind', 'type', 'subtype', 'charset', 'encoding', 'disposition',
               'filename', 'children')


# ------------------------------------------------------------------------------- Python's view

def decode_words(value):
    """Decodes RFC 2047 encoded words the way a mail reader shows them."""
    out = []
    for chunk, charset in email.header.decode_header(value):
        if isinstance(chunk, bytes):
            chunk = chunk.decode(charset or 'latin-1', 'replace')
        out.append(chunk)
    return ''.join(out)


def last_component(name):
    return re.split(r'[\\:]', name)[-1]


def has_meta_charset(body):
    """An HTML text that declares its charset in a meta http-equiv tag is sent unconverted."""
    flat = body.upper().replace(b'"', b'').replace(b' ', b'')
    return b'HTTP-EQUIV=CONTENT-TYPE' in flat


def python_parts(data):
    """The parts of a message in pre-order as Python sees them, fields raw."""
    parts = []

    def visit(part, depth):
        payload = part.get_payload()
        children = payload if isinstance(payload, list) else []
        media = part.get_content_type()
        entry = {'depth': depth, 'kind': kind_of(media), 'media': media,
                 'has_type': 'content-type' in part, 'charset': part.get_content_charset(),
                 'encoding': part.get('content-transfer-encoding'),
                 'disposition': part.get_content_disposition(), 'filename': part.get_filename(),
                 'children': len(children), 'part': part}
        parts.append(entry)
        for child in children:
            visit(child, depth + 1)

    visit(email.message_from_bytes(data, policy=email.policy.compat32), 0)
    return parts


def expected_text(entry):
    """The bytes a text part downloads as, or None when Python's view gives no clear answer."""
    part = entry['part']
    raw = part.get_payload(decode=True) or b''
    if entry['media'] == 'text/html' and has_meta_charset(raw):
        return raw
    try:
        return raw.decode(entry['charset'] or SYSTEM_CODEC).encode(SYSTEM_CODEC)
    except (LookupError, UnicodeError):
        return None


def line_encoded(entry):
    """True when the body is taken line by line, so this system ends it with CR LF."""
    encoding = (entry['encoding'] or '').strip().lower()
    return encoding not in ('base64', 'x-uuencode', 'x-uue', 'uuencode', 'uue')


def as_system(text):
    """A dump or header string (one code point per byte) as text of the system charset."""
    return text.encode('latin-1').decode(SYSTEM_CODEC, 'replace')


# ------------------------------------------------------------------------------- comparisons

class Report:
    def __init__(self):
        self.differences = []
        self.compared = 0

    def add(self, message, part, field, ours, expected, rule=None, described=False):
        where = '%s part %s' % (message, part) if part is not None else message
        shown = (ours, expected) if described else (repr(ours), repr(expected))
        text = '%s %s: got %s, expected %s' % ((where, field) + shown)
        if rule:
            text += ' [rule: %s]' % rule
        self.differences.append(text)

    def check(self, message, part, field, ours, expected, rule=None):
        self.compared += 1
        if ours != expected:
            self.add(message, part, field, ours, expected, rule)


def compare_with_python(report, name, ours, py):
    """ours: the dump's records; py: python_parts(). Returns the expected body of each part."""
    report.check(name, None, 'part count', len(ours), len(py))
    bodies = []
    for n, (o, p) in enumerate(zip(ours, py)):
        def check(field, got, want):
            report.check(name, n, field, got, want)

        check('depth', o['depth'], p['depth'])
        check('kind', o['kind'], p['kind'])
        check('children', o['children'], p['children'])
        check('media type', ('%s/%s' % (o['type'], o['subtype'])).lower(), p['media'])
        if p['has_type']:
            check('media type case', (o['type'], o['subtype']),
                  (o['type'].upper(), o['subtype'].upper()))
        else:
            check('default media type', (o['type'], o['subtype']), ('text', 'plain'))
        if p['kind'] == 'text':
            check('charset', o['charset'], (p['charset'] or SYSTEM_CHARSET).upper())
        encoding = ' '.join((p['encoding'] or '8bit').split()).upper()
        check('encoding', o['encoding'], encoding)
        check('disposition', o['disposition'], (p['disposition'] or '').upper())
        filename = last_component(decode_words(p['filename'])) if p['filename'] else ''
        check('filename', as_system(o['filename']), filename)
        body = None
        if p['kind'] == 'binary':
            body = ('exact', p['part'].get_payload(decode=True) or b'')
        elif p['kind'] == 'text':
            text = expected_text(p)
            if text is not None:
                if line_encoded(p):
                    text = re.sub(rb'\r?\n|\r', CRLF, text)
                    body = ('line', text)
                else:
                    body = ('exact', text)
        bodies.append(body)
    return bodies


def compare_with_rule(report, name, ours, rule, expected):
    report.check(name, None, 'part count', len(ours), len(expected), rule)
    bodies = []
    for n, (o, e) in enumerate(zip(ours, expected)):
        for field in DUMP_FIELDS:
            if field not in e:
                continue
            got = as_system(o[field]) if field == 'filename' else o.get(field)
            report.check(name, n, field, got, e[field], rule)
        bodies.append(None if e['body'] is None else ('exact', e['body']))
    return bodies


def body_difference(got, want):
    """The stretch around the first differing byte of two bodies, and their sizes."""
    at = next((k for k, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
    start = max(0, at - 16)
    return (('%d bytes, from byte %d: %r' % (len(got), start, got[start:at + 32])),
            ('%d bytes, from byte %d: %r' % (len(want), start, want[start:at + 32])))


def body_matches(got, body):
    how, want = body
    # Inside a multipart the line end before a delimiter belongs to the delimiter in Python's
    # view, while this system ends every line it joins with CR LF.
    return got == want or (how == 'line' and got == want + CRLF)


def python_disagrees(expected, py):
    """True when Python's raw view differs from the expectation in some compared field."""
    if len(expected) != len(py):
        return True
    for e, p in zip(expected, py):
        if (e['kind'], e['children'], e['depth']) != (p['kind'], p['children'], p['depth']):
            return True
        if ('%s/%s' % (e['type'], e['subtype'])).lower() != p['media']:
            return True
        if e['filename'] != (p['filename'] or ''):
            return True
        if e['disposition'] != (p['disposition'] or '').upper():
            return True
        if e['encoding'] != (p['encoding'] or '8bit').upper():
            return True
        if e['kind'] == 'text' and e['charset'] != (p['charset'] or '').upper():
            return True
        if e['body'] is not None and e['body'] != (p['part'].get_payload(decode=True) or b''):
            if not (e['kind'] == 'text' and e['body'] == (
                    p['part'].get_payload(decode=True) or b'') + CRLF):
                return True
    return False


# ------------------------------------------------------------------------------- the system

def run_dump(dump, path):
    env = dict(os.environ, **ENV)
    result = subprocess.run([dump, path], capture_output=True, env=env, timeout=60)
    if result.returncode != 0:
        raise RuntimeError('exit status %d: %s' % (result.returncode,
                                                    result.stderr.decode('latin-1').strip()))
    records = [json.loads(line) for line in result.stdout.decode('ascii').splitlines() if line]
    for n, record in enumerate(records):
        missing = [f for f in ('part',) + DUMP_FIELDS if f not in record]
        if missing or record['part'] != n:
            raise RuntimeError('record %d is malformed: %r' % (n, record))
    return records


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Server:
    """The real server on a temporary Corvane installation holding the corpus as a mailbox."""

    def __init__(self, binary, demo, messages, workdir):
        self.password = secrets.token_hex(8)
        self.port = free_port()
        corvane = os.path.join(workdir, 'corvane')
        shutil.copytree(demo, corvane)
        mailbox = os.path.join(corvane, 'MAIL', ACCOUNT)
        os.makedirs(mailbox)
        with open(os.path.join(mailbox, 'PASSWD.CV'), 'wb') as f:
            f.write(b'POP3_access: oraclepw\r\n')
        with open(os.path.join(corvane, 'MAIL', 'Admin', 'PASSWD.CV'), 'wb') as f:
            f.write(b'# Corvane User Information File\r\nPOP3_access: %s\r\nAPOP_secret: \r\n'
                    % self.password.encode())
        self.files = {}
        for n, name in enumerate(messages, 1):
            stored = '%08X.CNM' % n
            shutil.copyfile(name, os.path.join(mailbox, stored))
            self.files[os.path.basename(name)] = stored
        web = os.path.join(workdir, 'web')
        pipes = os.path.join(workdir, 'pipes')
        os.makedirs(web)
        os.makedirs(pipes, mode=0o700)
        ini = os.path.join(workdir, 'http.ini')
        with open(ini, 'wb') as f:
            f.write(('[Defaults]\r\nBindPort=%d\r\nBindIP=127.0.0.1\r\nAutostart=1\r\nWebRoot=%s\r\n'
                     'CorvDir=%s\r\n' % (self.port, web, corvane)).encode())
        env = dict(os.environ, CORVANE_PIPE_DIR=pipes, **ENV)
        self.process = subprocess.Popen([binary, '--config', ini], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        self.lines = queue.Queue()
        self.output = []
        threading.Thread(target=self._read, daemon=True).start()
        deadline = time.monotonic() + 20
        while True:
            try:
                line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                line = None
            if line is None:
                self.stop()
                raise RuntimeError('the server did not start listening:\n' +
                                   ''.join(self.output[-20:]))
            if line.startswith('[request] Listening for HTTP connections on'):
                break

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode('latin-1')
            self.output.append(line)
            self.lines.put(line)
        self.lines.put(None)

    def get(self, query):
        """One HTTP/1.0 request; returns (status, headers as a dict of lower-case names, body)."""
        auth = base64.b64encode(('Admin:%s' % self.password).encode()).decode()
        request = ('GET /?%s HTTP/1.0\r\nHost: 127.0.0.1:%d\r\nAuthorization: Basic %s\r\n\r\n'
                   % (query, self.port, auth)).encode()
        with socket.create_connection(('127.0.0.1', self.port), timeout=30) as s:
            s.sendall(request)
            chunks = []
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                chunks.append(chunk)
        response = b''.join(chunks)
        head, sep, body = response.partition(b'\r\n\r\n')
        if not sep:
            raise RuntimeError('no complete response to %s: %r' % (query, response[:200]))
        lines = head.decode('latin-1').split('\r\n')
        status = int(lines[0].split()[1])
        headers = {}
        for line in lines[1:]:
            key, _, value = line.partition(':')
            headers.setdefault(key.strip().lower(), value.strip())
        return status, headers, body

    def part(self, name, number):
        return self.get('action=exec&account=%s&msgid=%s&streampart=%d'
                        % (ACCOUNT, self.files[name], number))

    def whole(self, name):
        return self.get('action=exec&account=%s&msgid=%s&streammsg=1' % (ACCOUNT, self.files[name]))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process.stdin:
            self.process.stdin.close()


def filename_of(headers):
    match = re.match(r'attachment; filename="([^"]*)"(; filename\*=UTF-8\'\'[^\s;]*)?$',
                     headers.get('content-disposition', ''))
    return match.group(1) if match else None


def check_downloads(report, server, name, ours, bodies, data, rule):
    for n, record in enumerate(ours):
        status, headers, body = server.part(name, n)
        report.check(name, n, 'download status', status, 200, rule)
        report.check(name, n, 'download Content-type', headers.get('content-type'),
                     '%s/%s' % (record['type'], record['subtype']), rule)
        report.check(name, n, 'download file name', filename_of(headers),
                     record['filename'] or 'mimepart.txt', rule)
        if n < len(bodies) and bodies[n] is not None:
            report.compared += 1
            if not body_matches(body, bodies[n]):
                report.add(name, n, 'download body', *body_difference(body, bodies[n][1]), rule,
                           described=True)
    # One past the last part is a part the message does not have: the server's 404 page.
    status, headers, body = server.part(name, len(ours))
    report.check(name, len(ours), 'download past the last part',
                 (status, headers.get('content-type'), b'has no part %d.' % len(ours) in body),
                 (404, 'text/html', True), rule)
    status, headers, body = server.whole(name)
    # A message file named after its subject: a name and no more.
    file_name = filename_of(headers) or ''
    report.check(name, None, 'whole message headers',
                 (status, headers.get('content-type'), file_name.endswith('.eml'),
                  re.search(r'[\\/:*?"<>|\x00-\x1f]', file_name) is None),
                 (200, 'message/rfc822', True, True))
    report.compared += 1
    if body != data:
        report.add(name, None, 'whole message body', *body_difference(body, data),
                   described=True)


# ------------------------------------------------------------------------------- main

def corpus(directory):
    names = sorted(f for f in os.listdir(directory) if f.endswith('.eml'))
    return [os.path.join(directory, f) for f in names]


def self_test(messages):
    """Checks the corpus and the table without the system: what can be known before it exists."""
    report = Report()
    files = corpus(messages)
    present = {os.path.basename(f) for f in files}
    for name in sorted(set(RULES) - present):
        report.add(name, None, 'file', 'missing', 'present')
    for path in files:
        name = os.path.basename(path)
        with open(path, 'rb') as f:
            data = f.read()
        report.check(name, None, 'line ends are CR LF',
                     re.search(rb'\r(?!\n)|(?<!\r)\n', data) is None and data.endswith(CRLF), True)
        report.check(name, None, 'listed with its rule', name.startswith('rule-'), name in RULES)
        try:
            py = python_parts(data)
            for entry in py:
                entry['part'].get_payload(decode=True)
        except Exception as error:  # the corpus must be readable by the reference
            report.add(name, None, 'Python parse', repr(error), 'no error')
            continue
        if name in RULES:
            rule, expected = RULES[name]
            report.check(name, None, 'differs from Python', python_disagrees(expected, py), True,
                         rule)
        else:
            # The comparison applied to Python's own view, turned into this system's form, finds
            # nothing to report.
            ours = [{'depth': p['depth'], 'kind': p['kind'],
                     'type': p['media'].split('/')[0].upper() if p['has_type'] else 'text',
                     'subtype': p['media'].split('/')[1].upper() if p['has_type'] else 'plain',
                     'charset': (p['charset'] or SYSTEM_CHARSET).upper(),
                     'encoding': ' '.join((p['encoding'] or '8bit').split()).upper(),
                     'disposition': (p['disposition'] or '').upper(),
                     'filename': last_component(decode_words(p['filename'] or '')).encode(
                         SYSTEM_CODEC).decode('latin-1'),
                     'children': p['children']} for p in py]
            inner = Report()
            compare_with_python(inner, name, ours, py)
            report.differences += inner.differences
            report.compared += inner.compared
    return report


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--server', help='the corvane-http binary')
    parser.add_argument('--dump', help='the mime-dump binary')
    parser.add_argument('--messages', required=True, help='folder of the corpus (*.eml)')
    parser.add_argument('--demo', help="the repository's demo Corvane installation")
    parser.add_argument('--self-test', action='store_true',
                        help='check the corpus and the rule table only')
    args = parser.parse_args()

    if args.self_test:
        report = self_test(args.messages)
    else:
        if not (args.server and args.dump and args.demo):
            parser.error('--server, --dump and --demo are needed unless --self-test is given')
        report = Report()
        files = corpus(args.messages)
        with tempfile.TemporaryDirectory(prefix='mime-oracle-') as workdir:
            try:
                server = Server(args.server, args.demo, files, workdir)
            except (OSError, RuntimeError) as error:
                print('cannot start %s: %s' % (args.server, error))
                return 1
            try:
                for path in files:
                    name = os.path.basename(path)
                    with open(path, 'rb') as f:
                        data = f.read()
                    try:
                        ours = run_dump(args.dump, path)
                    except (RuntimeError, ValueError, subprocess.TimeoutExpired) as error:
                        report.add(name, None, 'mime-dump', str(error), 'a dump')
                        continue
                    rule = None
                    if name in RULES:
                        rule, expected = RULES[name]
                        bodies = compare_with_rule(report, name, ours, rule, expected)
                    else:
                        bodies = compare_with_python(report, name, ours, python_parts(data))
                    try:
                        check_downloads(report, server, name, ours, bodies, data, rule)
                    except (OSError, RuntimeError, ValueError) as error:
                        report.add(name, None, 'downloads', str(error), 'answers')
            finally:
                server.stop()

    for line in report.differences:
        print(line)
    print('%d checks, %d differences' % (report.compared, len(report.differences)))
    return 1 if report.differences else 0


if __name__ == '__main__':
    sys.exit(main())
