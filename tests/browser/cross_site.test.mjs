// Changing requests made by a page of another origin that suppresses Origin and Referer, in a real
// browser (headless Chromium) logged in the way a cached Basic login is: each must be refused with
// 403 and change nothing, while the same actions from the server's own pages, and plain requests
// of a script, are still served. Against the real server, the stand-in for Corvane, and a second
// local HTTP server that plays the hostile site.
//
// Usage: node cross_site.test.mjs --server PATH/corvane-http --demo DIR --standin PATH/corvane-standin
//        [--web DIR] [--browser PATH]
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium, options, startInstallation } from './server_fixture.mjs';

const REFUSED = '[request]   Cross-site request refused';
const NO_REFERRER = '<meta name="referrer" content="no-referrer">';
// The stand-in's names of the modules the status page pauses.
const MODULES = { smtp: 'SMTP server', pop3: 'POP3 server', imap: 'IMAP4 server' };

const escapeHtml = (value) => String(value).replaceAll('&', '&amp;').replaceAll('"', '&quot;')
    .replaceAll('<', '&lt;').replaceAll('>', '&gt;');
const hiddenFields = (params) => Object.entries(params)
    .map(([name, value]) => `<input type="hidden" name="${escapeHtml(name)}" value="${escapeHtml(value)}">`).join('');
const withQuery = (base, params) => `${base}/?${new URLSearchParams(params)}`;

// Every file of a folder with its content: a refused request must leave all of them as they were.
const folderFiles = (folder) => Object.fromEntries(fs.readdirSync(folder).sort()
    .map((name) => [name, fs.readFileSync(path.join(folder, name), 'latin1')]));

// The ways a page of another origin sends the owner's browser to the server without Origin and
// Referer. A form's own referrerpolicy or rel="noreferrer" is ignored by the browser (a form's
// Referer stays), so the forms take the page's policy. A POST still carries "Origin: null".
const ways = [
    {
        what: 'a script navigation (location.href) from a no-referrer page',
        method: 'GET',
        origin: undefined,
        head: NO_REFERRER,
        body: (target, params) => `<script>location.href = ${JSON.stringify(withQuery(target, params))};</script>`,
    },
    {
        what: 'a clicked rel="noreferrer" link',
        method: 'GET',
        origin: undefined,
        head: '',
        body: (target, params) => `<a rel="noreferrer" href="${escapeHtml(withQuery(target, params))}">Prize</a>`,
        click: 'a',
    },
    {
        what: 'a GET form of a no-referrer page, submitted by its script',
        method: 'GET',
        origin: undefined,
        head: NO_REFERRER,
        body: (target, params) => `<form method="GET" action="${target}/">${hiddenFields(params)}</form>` +
            '<script>document.forms[0].submit();</script>',
    },
    {
        what: 'a POST form of a no-referrer page, clicked',
        method: 'POST',
        origin: 'null',
        head: NO_REFERRER,
        body: (target, params) => `<form method="POST" action="${target}/">${hiddenFields(params)}` +
            '<input type="submit" value="Continue"></form>',
        click: 'input[type="submit"]',
    },
];

// The hostile site: serves whatever page a case puts under its path.
function startHostileSite() {
    const pages = new Map();
    const site = http.createServer((request, response) => {
        const page = pages.get(request.url);
        response.writeHead(page ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
        response.end(page ?? '');
    });
    return new Promise((resolve, reject) => {
        site.on('error', reject);
        site.listen(0, '127.0.0.1', () => resolve({ site, pages, base: `http://127.0.0.1:${site.address().port}` }));
    });
}

describe('changing requests from a page of another origin', () => {
    let port;
    let server;
    let standin;
    let corvane;
    let browser;
    let hostile;
    const passwords = Object.fromEntries(['Admin', 'alice', 'bob']
        .map((user) => [user, crypto.randomBytes(8).toString('hex')]));

    const base = () => `http://127.0.0.1:${port}`;
    const mailFile = (...names) => path.join(corvane, 'MAIL', ...names);

    // A request of the test itself, as a script or curl sends it: no Origin, Referer or Sec-Fetch-*,
    // and the given further headers.
    function plainGet(user, target, headers = {}) {
        return new Promise((resolve, reject) => {
            http.get(`${base()}${target}`, { auth: `${user}:${passwords[user]}`, headers }, (response) => {
                let body = '';
                response.setEncoding('latin1');
                response.on('data', (chunk) => { body += chunk; });
                response.on('end', () => resolve({ status: response.statusCode, body }));
            }).on('error', reject);
        });
    }

    // The server's request log of what the browser did since line `from`: a request of the test
    // marks its end, as the lines of a request are written before it is answered.
    let marks = 0;
    async function requestLogSince(from) {
        const mark = `/end-of-case-${++marks}`;
        await plainGet('Admin', mark);
        const end = await server.lineIndex((line) => line.startsWith(`[request] Command GET ${mark} `), from);
        return server.output.slice(from, end).filter((line) => line.startsWith('[request]'));
    }

    async function as(user, work) {
        const context = await browser.newContext({ httpCredentials: { username: user, password: passwords[user] } });
        try {
            return await work(await context.newPage());
        } finally {
            await context.close();
        }
    }

    async function press(page, button) {
        const [response] = await Promise.all([
            page.waitForNavigation(),
            page.getByRole('button', { name: button, exact: true }).click(),
        ]);
        assert.equal(response.status(), 200, `"${button}" should answer 200`);
    }

    // Follows the link of the menu above the page.
    async function follow(page, link) {
        const [response] = await Promise.all([
            page.waitForNavigation(),
            page.locator('.menu').getByRole('link', { name: link, exact: true }).click(),
        ]);
        assert.equal(response.status(), 200, `"${link}" should answer 200`);
    }

    async function open(page, target) {
        const response = await page.goto(`${base()}${target}`);
        assert.equal(response.status(), 200, `${target} should answer 200`);
    }

    // What the stand-in was told to pause or unpause, from its log.
    function pauseCommands() {
        const logs = path.join(corvane, 'LOGS');
        if (!fs.existsSync(logs)) return [];
        return fs.readdirSync(logs, { recursive: true }).sort()
            .map((name) => path.join(logs, name)).filter((file) => fs.statSync(file).isFile())
            .flatMap((file) => fs.readFileSync(file, 'latin1').split('\r\n'))
            .filter((line) => / \((un)?pause\) from pipe/.test(line));
    }

    // Each changing request: who sends it, its parameters for a value, where its effect shows,
    // and how its user makes it on the server's own pages. The values of the hostile cases, the
    // own pages and the plain request differ, so that each shows its effect on its own.
    const actions = [
        {
            what: 'the forwarding save',
            user: 'alice',
            values: { hostile: 'attacker@example.net', own: 'alice.phone@example.org', plain: 'script@example.org' },
            params: (address) => ({ action: 'mailbox', service: 'forward', save: 'Save', fwd: address }),
            state: () => folderFiles(mailFile('alice')),
            applied: (files, address) => (files.FORWARD ?? '').includes(`Forward-To : ${address}\r\n`),
            async onOwnPages(page, address) {
                await open(page, '/?action=mailbox');
                await follow(page, 'Forwarding');
                await page.locator('input[name="fwd"]').last().fill(address);
                await press(page, 'Save');
            },
        },
        {
            what: 'the autoreply save',
            user: 'alice',
            values: { hostile: 'Phished', own: 'Away, set on the page', plain: 'Away, set by a script' },
            params: (text) => ({ action: 'mailbox', service: 'autoreply', areply: text, active: 'on', save: 'Save' }),
            state: () => folderFiles(mailFile('alice')),
            applied: (files, text) => files['AREPLY.CV'] === text,
            async onOwnPages(page, text) {
                await open(page, '/?action=mailbox');
                await follow(page, 'Autoreply');
                await page.locator('textarea[name="areply"]').fill(text);
                await page.locator('input[name="arStart"]').fill('');
                await page.locator('input[name="arEnd"]').fill('');
                await page.locator('input[name="active"]').check();
                await press(page, 'Save');
            },
        },
        {
            what: 'the IMAP lock removal',
            user: 'bob',
            values: {},
            params: () => ({ action: 'mailbox', service: 'removelock', remove: 'lock' }),
            // bob's demo lock, put back where an earlier case removed it.
            prepare: () => fs.cpSync(path.join(options.demo, 'MAIL', 'bob', 'mailboxp.lck'), mailFile('bob', 'mailboxp.lck')),
            state: () => folderFiles(mailFile('bob')),
            applied: (files) => !('mailboxp.lck' in files),
            async onOwnPages(page) {
                await open(page, '/?action=mailbox');
                // The menu link explains the lock; its button removes it, once it is confirmed.
                await follow(page, 'IMAP lock');
                assert.match(await page.locator('body').innerText(), /This mailbox is locked\./);
                page.once('dialog', (dialog) => dialog.accept());
                await press(page, 'Remove the IMAP lock');
                assert.match(await page.locator('body').innerText(), /IMAP lock removed\./);
            },
        },
        {
            what: 'a module pause',
            user: 'Admin',
            values: { hostile: 'imap', own: 'smtp', plain: 'pop3' },
            params: (module) => ({ action: 'tools', pause: module }),
            state: pauseCommands,
            applied: (commands, module) => commands.some((line) => line.endsWith(`: ${MODULES[module]} paused`)),
            async onOwnPages(page, module) {
                await open(page, '/?model=status');
                await page.locator(`input[name="pause"][value="${module}"]`).check();
                await press(page, 'Pause');
            },
        },
        {
            what: 'the deletion of a message',
            user: 'Admin',
            values: { hostile: '00000001.CNM', own: '00000002.CNM', plain: '00000003.CNM' },
            params: (name) => ({ action: 'readmail', account: 'Admin', selected: name, delmsg: 'Delete' }),
            state: () => folderFiles(mailFile('Admin')),
            applied: (files, name) => !(name in files),
            async onOwnPages(page, name) {
                await open(page, '/?action=readmail&account=Admin');
                await page.locator(`input[name="selected"][value="${name}"]`).check();
                page.once('dialog', (dialog) => dialog.accept());  // the question before deleting
                await press(page, 'Delete');
            },
        },
    ];

    before(async () => {
        ({ port, corvane, server, standin } = await startInstallation({
            passwords,
            settings: ['ModulePauseControl=1'],
            standin: true,
        }));
        hostile = await startHostileSite();
        browser = await chromium.launch({ executablePath: options.browser, args: ['--no-sandbox'] });
    });

    after(async () => {
        await browser?.close();
        await new Promise((resolve) => (hostile ? hostile.site.close(resolve) : resolve()));
        await server?.stop();
        await standin?.stop();
    });

    let pageNumber = 0;
    for (const action of actions) {
        for (const way of ways) {
            it(`${way.what}: ${action.what} is refused with 403 and changes nothing`, async () => {
                action.prepare?.();
                const stored = action.state();
                const pagePath = `/page-${++pageNumber}`;
                hostile.pages.set(pagePath, `<!DOCTYPE html><html><head>${way.head}</head><body>` +
                    `${way.body(base(), action.params(action.values.hostile))}</body></html>`);
                const from = server.output.length;
                const { status, body, sent } = await as(action.user, async (page) => {
                    // The browser sends the login only when answered 401, as on the first request
                    // of a cached login; the request it then repeats is the one answered here.
                    const answer = page.waitForResponse((response) => response.url().startsWith(`${base()}/`) &&
                        response.request().isNavigationRequest() && response.status() !== 401);
                    await page.goto(`${hostile.base}${pagePath}`);
                    if (way.click) await page.locator(way.click).click();
                    const response = await answer;
                    return {
                        status: response.status(),
                        body: await response.text(),
                        sent: await response.request().allHeaders(),
                    };
                });
                assert.deepEqual({ origin: sent.origin, referer: sent.referer },
                    { origin: way.origin, referer: undefined }, 'the page should suppress Origin and Referer');
                // Only a request whose login was accepted is logged by its command.
                const log = await requestLogSince(from);
                const shown = `the server's log:\n${log.join('\n')}`;
                const received = log.findIndex((line) =>
                    line.startsWith(`[request] Command ${way.method} / received from 127.0.0.1:`));
                assert.ok(received >= 0, `the request should reach the server logged in; ${shown}`);
                const source = ['origin', 'referer', 'sec-fetch-site']
                    .map((name) => `${name}: ${sent[name] ?? '(none)'}`).join(', ');
                assert.equal(status, 403, `a request with ${source} should be refused; ${shown}`);
                assert.match(body, /403\. Cross-site request refused/);
                assert.equal(log[received + 1], REFUSED, `the server should log the refusal; ${shown}`);
                assert.ok(!log.some((line) => line.startsWith('[request]   Parameters: ')),
                    `no request should be served; ${shown}`);
                assert.deepEqual(action.state(), stored, 'nothing should change');
            });
        }
    }

    for (const action of actions) {
        it(`serves ${action.what} from the server's own pages`, async () => {
            action.prepare?.();
            const { own } = action.values;
            assert.ok(!action.applied(action.state(), own), 'the case starts before the change');
            await as(action.user, (page) => action.onOwnPages(page, own));
            assert.ok(action.applied(action.state(), own), 'the change should be made');
        });
    }

    for (const action of actions) {
        it(`refuses ${action.what} to a script without X-Requested-With, and serves it with one`, async () => {
            action.prepare?.();
            const { plain } = action.values;
            const stored = action.state();
            assert.ok(!action.applied(stored, plain), 'the case starts before the change');
            const target = `/?${new URLSearchParams(action.params(plain))}`;
            const bare = await plainGet(action.user, target);
            assert.equal(bare.status, 403);
            assert.match(bare.body, /403\. Change refused/);
            assert.deepEqual(action.state(), stored, 'nothing should change without the header');
            const { status } = await plainGet(action.user, target, { 'X-Requested-With': 'script' });
            assert.equal(status, 200);
            assert.ok(action.applied(action.state(), plain), 'the change should be made');
        });
    }

    it('stops cleanly on Ctrl-C', async () => {
        await browser.close();
        assert.equal(await server.stop(), 0, `the server should exit with 0; its log:\n${server.log()}`);
    });
});
