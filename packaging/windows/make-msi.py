#!/usr/bin/env python3
"""Builds the Windows Installer package from a staged folder: wixl makes it from corvane-http.wxs,
with the web root's files listed for it here, and msibuild then runs package-tables.sql on it.

  make-msi.py --stage DIR --version X.Y.Z --output FILE.msi

DIR holds corvane-http.exe, README-Windows.txt, http.ini, corvane-http.ico and web/. Every GUID
but the product code's stays the same from version to version, as Windows Installer needs for
upgrades; the product code is made from the version, so the same sources give the same package."""

import argparse
import os
import re
import subprocess
import sys
import uuid
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
# The names of this package's GUIDs; the upgrade code stands in corvane-http.wxs.
NAMESPACE = uuid.UUID('3356bfab-63b3-4760-85d4-a3c192fb2089')


def guid(name):
    return str(uuid.uuid5(NAMESPACE, name)).upper()


def identifier(prefix, relative):
    return prefix + re.sub(r'[^A-Za-z0-9_]', '_', relative)


def web_includes(stage):
    """The components of web/ (one file each, folders as they are) and their references."""
    files, refs = [], []

    def walk(folder, relative, depth):
        entries = sorted(os.listdir(folder))
        for name in entries:
            path = os.path.join(folder, name)
            rel = f'{relative}/{name}' if relative else name
            pad = '  ' * depth
            if os.path.isdir(path):
                files.append(f'{pad}<Directory Id="{identifier("WebDir_", rel)}" Name={quoteattr(name)}>')
                walk(path, rel, depth + 1)
                files.append(f'{pad}</Directory>')
                continue
            component = identifier('Web_', rel)
            files.append(f'{pad}<Component Id="{component}" Guid="{guid("web/" + rel.lower())}" Win64="yes">')
            files.append(f'{pad}  <File Id="{identifier("WebFile_", rel)}" Name={quoteattr(name)} '
                         f'Source={quoteattr("web/" + rel)} KeyPath="yes"/>')
            files.append(f'{pad}</Component>')
            refs.append(f'<ComponentRef Id="{component}"/>')

    walk(os.path.join(stage, 'web'), '', 1)

    def include(lines):
        return ('<?xml version="1.0" encoding="utf-8"?>\n'
                '<Include xmlns="http://schemas.microsoft.com/wix/2006/wi">\n' + '\n'.join(lines) + '\n</Include>\n')

    return include(files), include(refs)


def statements(path):
    """The SQL statements of the file: paragraphs without their comment lines."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    for paragraph in re.split(r'\n\s*\n', text):
        lines = [line for line in paragraph.splitlines() if line.strip() and not line.lstrip().startswith('--')]
        if lines:
            yield ' '.join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--stage', required=True)
    parser.add_argument('--version', required=True)
    parser.add_argument('--output', required=True)
    args = parser.parse_args()
    if not re.fullmatch(r'\d{1,3}\.\d{1,3}\.\d{1,5}', args.version):
        sys.exit(f'make-msi.py: {args.version} is no version Windows Installer takes (major.minor.build)')

    stage = os.path.abspath(args.stage)
    files, refs = web_includes(stage)
    with open(os.path.join(stage, 'web-files.wxi'), 'w', encoding='utf-8') as f:
        f.write(files)
    with open(os.path.join(stage, 'web-refs.wxi'), 'w', encoding='utf-8') as f:
        f.write(refs)

    output = os.path.abspath(args.output)
    partial = output + '.partial'
    if os.path.exists(partial):
        os.remove(partial)
    defines = {
        'Version': args.version,
        'ProductCode': guid('product ' + args.version),
        'ProgramGuid': guid('component program'),
        'ReadMeGuid': guid('component readme'),
        'SettingsGuid': guid('component settings'),
        'PortSettingGuid': guid('component port setting'),
        'StartMenuGuid': guid('component start menu'),
    }
    command = ['wixl', '-a', 'x64', '-I', stage, '-o', partial]
    for name, value in defines.items():
        command += ['-D', f'{name}={value}']
    # wixl finds the sources relative to the folder it runs in.
    subprocess.run(command + [os.path.join(HERE, 'corvane-http.wxs')], cwd=stage, check=True)
    for statement in statements(os.path.join(HERE, 'package-tables.sql')):
        subprocess.run(['msibuild', partial, '-q', statement], check=True)
    os.replace(partial, output)
    print(output)


if __name__ == '__main__':
    main()
