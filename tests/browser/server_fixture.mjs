// What the browser tests share: their command line, the real server on a free port over a
// temporary copy of the demo installation with known passwords (and the stand-in for Corvane
// when a test needs one), and a watch on the pages' errors.
//
// Usage of a test: node NAME.test.mjs --server PATH/corvane-http --demo DIR [--web DIR] [--browser PATH]
//                  [--standin PATH/corvane-standin] [--screenshots DIR]
// Needs playwright-core (npm ci --prefix tests/browser) and Chromium (/usr/bin/chromium).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const script = path.basename(process.argv[1] ?? 'test.mjs');

export const { values: options } = parseArgs({
    options: {
        server: { type: 'string' },
        demo: { type: 'string' },
        web: { type: 'string', default: path.resolve(here, '../../web') },
        browser: { type: 'string', default: '/usr/bin/chromium' },
        standin: { type: 'string' },
        screenshots: { type: 'string' },  // the folder for the screenshots of a test that takes them
    },
});
if (!options.server || !options.demo) {
    console.error(`usage: node ${script} --server PATH --demo DIR [--web DIR] [--browser PATH] [--standin PATH]`);
    process.exit(2);
}

export let chromium;
try {
    ({ chromium } = await import('playwright-core'));
} catch (error) {
    console.error(`playwright-core is not installed (npm ci --prefix ${here}): ${error.message}`);
    process.exit(1);
}

const LISTENING = '[request] Listening for HTTP connections on ';
const CONNECTED = '[session] demo.corvane.test: Connected.';

export function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.on('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

export const passwordFile = (password) =>
    `# Corvane User Information File\r\nPOP3_access: ${password}\r\nAPOP_secret: \r\n`;

// The demo as Corvane with the given mailboxes' passwords, the real templates, and an http.ini
// with the given extra lines.
function buildInstallation(root, port, passwords, settings) {
    const corvane = path.join(root, 'corvane');
    const web = path.join(root, 'web');
    fs.cpSync(options.demo, corvane, { recursive: true });
    for (const [mailbox, password] of Object.entries(passwords)) {
        fs.writeFileSync(path.join(corvane, 'MAIL', mailbox, 'PASSWD.CV'), passwordFile(password));
    }
    fs.cpSync(options.web, web, { recursive: true });
    fs.mkdirSync(path.join(root, 'pipes'), { mode: 0o700 });
    const ini = path.join(root, 'http.ini');
    // Every user of these tests logs in from 127.0.0.1, and some tests send an old login on purpose,
    // so the failures allowed from one address are many (a test's own line comes first and wins).
    // The browser's login box unless a test signs in through the page (SignIn=page).
    fs.writeFileSync(ini, `[Defaults]\r\nBindPort=${port}\r\nBindIP=127.0.0.1\r\nAutostart=1\r\n` +
        `WebRoot=${web}\r\nCorvDir=${corvane}\r\n${settings.map((line) => `${line}\r\n`).join('')}` +
        'LoginFailuresAllowed=1000\r\nLoginFailuresPerAddress=1000\r\nSignIn=basic\r\n');
    return { corvane, ini };
}

// The server or the stand-in, run in the installation's folder with the system code page
// `codePage`, ready once it wrote a line starting with `readyLine`; `output` holds every line it
// wrote.
export class Program {
    constructor(root, command, args, readyLine, codePage = '1252') {
        this.output = [];
        this.waiters = [];
        this.process = spawn(path.resolve(command), args, {
            cwd: root,
            env: { ...process.env, CORVANE_ACP: codePage, CORVANE_PIPE_DIR: path.join(root, 'pipes') },
            stdio: ['pipe', 'pipe', 'pipe'],
        });
        // The exit code, the signal that ended it, or why it could not start.
        this.exited = new Promise((resolve) => {
            this.process.on('exit', (code, signal) => resolve(code ?? signal));
            this.process.on('error', (error) => resolve(error.message));
        });
        this.ended = false;
        this.exited.then(() => { this.ended = true; });
        // A run cut short (Ctrl-C, a kill, an uncaught error) leaves no server behind.
        process.on('exit', () => { if (!this.ended) this.process.kill('SIGKILL'); });
        this.ready = new Promise((resolve, reject) => {
            const onLine = (line) => {
                this.output.push(line);
                if (line.startsWith(readyLine)) resolve();
                this.waiters = this.waiters.filter((waiter) => !waiter(line, this.output.length - 1));
            };
            for (const stream of [this.process.stdout, this.process.stderr]) {
                let rest = '';
                stream.setEncoding('latin1');
                stream.on('data', (chunk) => {
                    const lines = (rest + chunk).split(/\r?\n/);
                    rest = lines.pop();
                    lines.forEach(onLine);
                });
            }
            const fail = (why) => reject(new Error(`${path.basename(command)} ${why}:\n${this.log()}`));
            this.exited.then((how) => fail(`ended (${how}) before it was ready`));
            // Only a guard against a hang: either program is ready within a second or two.
            setTimeout(() => fail('did not get ready'), 30000).unref();
        });
    }

    // The index of the first line at `from` or later that passes `test`, once it is written.
    lineIndex(test, from = 0) {
        const found = this.output.findIndex((line, at) => at >= from && test(line));
        if (found >= 0) return Promise.resolve(found);
        return new Promise((resolve, reject) => {
            this.waiters.push((line, at) => {
                if (at < from || !test(line)) return false;
                resolve(at);
                return true;
            });
            this.exited.then((how) => reject(new Error(`ended (${how}) before the line awaited:\n${this.log()}`)));
            // Only a guard against a hang: the lines awaited are written at once.
            setTimeout(() => reject(new Error(`the line awaited did not come:\n${this.log()}`)), 30000).unref();
        });
    }

    // Ctrl-C, as the operator stops it.
    async stop() {
        if (!this.ended) {
            this.process.kill('SIGINT');
            const killer = setTimeout(() => this.process.kill('SIGKILL'), 15000);
            await this.exited;
            clearTimeout(killer);
        }
        return this.exited;
    }

    log() {
        return this.output.slice(-40).join('\n');
    }
}

// The server listening on a fresh copy of the demo, which `prepare` may adjust before it starts;
// `settings` are further lines of its http.ini, and `codePage` the system's ANSI code page it
// runs with. With `standin` the stand-in (--standin) serves the copy as Corvane, and the server
// is connected to it, started with the further options `standinOptions`. The copy is removed
// when the run ends.
export async function startInstallation({
    passwords, prepare = () => {}, settings = [], standin = false, standinOptions = [], codePage = '1252',
}) {
    if (standin && !options.standin) {
        console.error(`${script} needs the stand-in for Corvane: --standin PATH`);
        process.exit(2);
    }
    // A port found free may be taken by another program before the server listens on it, on a
    // machine that runs other tests too: then the whole installation is made again on another.
    for (let attempt = 1; ; ++attempt) {
        const root = fs.mkdtempSync(path.join(os.tmpdir(), 'corvane-browser-'));
        process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));
        const port = await freePort();
        const { corvane, ini } = buildInstallation(root, port, passwords, settings);
        prepare(corvane);
        const corvaneProcess = standin
            ? new Program(root, options.standin, [corvane, ...standinOptions], 'Listening on ', codePage) : null;
        await corvaneProcess?.ready;
        const server = new Program(root, options.server, ['--config', ini], LISTENING, codePage);
        try {
            await server.ready;
        } catch (error) {
            await corvaneProcess?.stop();
            if (attempt < 3 && /address already in use/.test(error.message)) continue;
            throw error;
        }
        if (corvaneProcess) await server.lineIndex((line) => line === CONNECTED);
        return { root, port, corvane, server, standin: corvaneProcess };
    }
}

// Collects the page's uncaught script errors and its console errors, each with the page's address.
export function watchErrors(page, { scriptErrors, consoleErrors }) {
    page.on('pageerror', (error) => scriptErrors.push(`${page.url()}: ${error.message}`));
    page.on('console', (message) => {
        if (message.type() === 'error') {
            consoleErrors.push(`${page.url()}: ${message.text()} (${message.location().url})`);
        }
    });
}
