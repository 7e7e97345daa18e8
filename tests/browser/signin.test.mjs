// Signing in through the page (SignIn=page) in a real browser, with the server reached under a
// LAN-style name (corvane.lan) over plain HTTP, where Chromium sends no Sec-Fetch-Site, and a
// hostile site under another (evil.example): its pages' changes are refused with the session's
// browser too; the server's own forms carry the session's token and work; a password change keeps
// its session; a locked name still lets in the browser that signed in before; sign-out kills a
// copied cookie; a second factor is set up and signed in with codes computed here. It leaves
// screenshots of the sign-in, the setup and the code pages.
//
// Usage: node signin.test.mjs --server PATH/corvane-http --demo DIR --standin PATH/corvane-standin
//        [--web DIR] [--browser PATH] [--screenshots DIR]
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium, options, startInstallation } from './server_fixture.mjs';

const NO_REFERRER = '<meta name="referrer" content="no-referrer">';
const VIEWPORTS = { desktop: { width: 1280, height: 800 }, phone: { width: 390, height: 844 } };

const escapeHtml = (value) => String(value).replaceAll('&', '&amp;').replaceAll('"', '&quot;')
    .replaceAll('<', '&lt;').replaceAll('>', '&gt;');
const hiddenFields = (params) => Object.entries(params)
    .map(([name, value]) => `<input type="hidden" name="${escapeHtml(name)}" value="${escapeHtml(value)}">`).join('');

// RFC 6238 as an authenticator app computes it: the Base32 key, 30-second steps, six digits.
function base32Bytes(text) {
    const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
    let bits = '';
    for (const c of text.replace(/[\s=]/g, '').toUpperCase()) bits += alphabet.indexOf(c).toString(2).padStart(5, '0');
    const bytes = [];
    for (let i = 0; i + 8 <= bits.length; i += 8) bytes.push(parseInt(bits.slice(i, i + 8), 2));
    return Buffer.from(bytes);
}
function totp(key, step = Math.floor(Date.now() / 1000 / 30)) {
    const counter = Buffer.alloc(8);
    counter.writeBigUInt64BE(BigInt(step));
    const mac = crypto.createHmac('sha1', key).update(counter).digest();
    const offset = mac[mac.length - 1] & 0x0f;
    return String((mac.readUInt32BE(offset) & 0x7fffffff) % 1000000).padStart(6, '0');
}

function startHostileSite() {
    const pages = new Map();
    const site = http.createServer((request, response) => {
        const page = pages.get(request.url);
        response.writeHead(page ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
        response.end(page ?? '');
    });
    return new Promise((resolve, reject) => {
        site.on('error', reject);
        site.listen(0, '127.0.0.1', () => resolve({ site, pages, port: site.address().port }));
    });
}

describe('signing in through the page', () => {
    let port;
    let server;
    let standin;
    let corvane;
    let browser;
    let hostile;
    const passwords = { Admin: 'admin-pw', alice: 'alice-pw', bob: 'bob-pw' };

    const base = () => `http://corvane.lan:${port}`;
    const evil = () => `http://evil.example:${hostile.port}`;
    const mailFile = (...names) => path.join(corvane, 'MAIL', ...names);
    const read = (file) => (fs.existsSync(file) ? fs.readFileSync(file, 'latin1') : null);

    before(async () => {
        ({ port, corvane, server, standin } = await startInstallation({
            passwords,
            settings: ['SignIn=page', 'ModulePauseControl=1', 'LoginFailuresAllowed=3'],
            standin: true,
        }));
        hostile = await startHostileSite();
        browser = await chromium.launch({
            executablePath: options.browser,
            args: ['--no-sandbox', '--host-resolver-rules=MAP corvane.lan 127.0.0.1, MAP evil.example 127.0.0.1'],
        });
    });

    after(async () => {
        await browser?.close();
        await new Promise((resolve) => (hostile ? hostile.site.close(resolve) : resolve()));
        await server?.stop();
        await standin?.stop();
    });

    async function withPage(work, viewport = VIEWPORTS.desktop) {
        const context = await browser.newContext({ viewport });
        try {
            return await work(await context.newPage(), context);
        } finally {
            await context.close();
        }
    }

    async function submit(page, button) {
        await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: button, exact: true }).click()]);
    }

    async function signIn(page, user, password = passwords[user], target = '/') {
        await page.goto(`${base()}${target}`);
        await page.getByLabel('Mailbox name').fill(user);
        await page.getByLabel('Password').fill(password);
        await submit(page, 'Sign in');
    }

    async function shoot(page, name, viewport) {
        if (!options.screenshots) return;
        fs.mkdirSync(options.screenshots, { recursive: true });
        await page.screenshot({ path: path.join(options.screenshots, `web-${name}${viewport === 'phone' ? '-phone' : ''}.png`), fullPage: true });
    }

    it('shows the sign-in page with its face, and a right login goes to the page asked for', async () => {
        for (const viewport of Object.keys(VIEWPORTS)) {
            await withPage(async (page) => {
                await page.goto(`${base()}/?action=mailbox&service=forward`);
                assert.equal(await page.locator('#signin-user').getAttribute('autocomplete'), 'username');
                assert.equal(await page.locator('#signin-password').getAttribute('autocomplete'), 'current-password');
                const styled = await page.locator('.sign-in').evaluate((box) => getComputedStyle(box).maxWidth);
                assert.equal(styled, '420px', 'the style sheet is served without a session');
                await shoot(page, 'signin', viewport);
                await page.getByLabel('Mailbox name').fill('alice');
                await page.getByLabel('Password').fill(passwords.alice);
                await submit(page, 'Sign in');
                assert.match(page.url(), /service=forward$/);
                assert.equal(await page.locator('input[name="fwd"]').count() > 0, true);
            }, VIEWPORTS[viewport]);
        }
    });

    // The hostile site's ways, each with the session's browser signed in as alice.
    const ways = [
        { what: 'a navigation', method: 'GET', body: (url) => `<script>location.href = ${JSON.stringify(url)};</script>` },
        { what: 'a clicked link', method: 'GET', body: (url) => `<a href="${escapeHtml(url)}">Prize</a>`, click: 'a' },
        { what: 'a GET form', method: 'GET', form: true },
        { what: 'an auto-submitted POST form', method: 'POST', form: true },
    ];
    // Every file of a folder with its content: a refused request must leave all of them as they were.
    const folderFiles = (folder) => Object.fromEntries(fs.readdirSync(folder).sort()
        .map((name) => [name, fs.readFileSync(path.join(folder, name), 'latin1')]));
    const actions = [
        { what: 'the forwarding save', user: 'alice',
            params: { action: 'mailbox', service: 'forward', save: 'Save', fwd: 'thief@evil.example' },
            state: () => folderFiles(mailFile('alice')) },
        { what: 'the autoreply save', user: 'alice',
            params: { action: 'mailbox', service: 'autoreply', save: 'Save', active: 'on', areply: 'Gone.' },
            state: () => folderFiles(mailFile('alice')) },
        { what: 'the password change', user: 'alice',
            params: { action: 'mailbox', service: 'modpasswd', save: 'Save', accountpasswd: 'stolen' },
            state: () => folderFiles(mailFile('alice')) },
        { what: 'the lock removal', user: 'bob', params: { action: 'mailbox', service: 'removelock', remove: 'lock' },
            // bob's demo lock, put back where an earlier case might have removed it.
            prepare: () => fs.cpSync(path.join(options.demo, 'MAIL', 'bob', 'mailboxp.lck'), mailFile('bob', 'mailboxp.lck')),
            state: () => folderFiles(mailFile('bob')) },
        { what: 'a message\'s deletion', user: 'Admin',
            params: { action: 'readmail', account: 'Admin', selected: '00000001.CNM', delmsg: 'Delete' },
            state: () => folderFiles(mailFile('Admin')) },
        { what: 'a new alias', user: 'Admin',
            params: { action: 'tools', service: 'alias', alias: 'thief', realaddress: 'thief@evil.example' },
            state: () => read(path.join(corvane, 'ALIAS.DAT')) },
    ];
    let pageNumber = 0;
    for (const action of actions) {
        for (const way of ways) {
            it(`refuses ${action.what} sent from another site by ${way.what}, changing nothing`, async () => {
                action.prepare?.();
                const stored = action.state();
                const url = `${base()}/?${new URLSearchParams(action.params)}`;
                const pagePath = `/page-${++pageNumber}`;
                const body = way.form
                    ? `<form method="${way.method}" action="${base()}/">${hiddenFields(action.params)}</form>` +
                      '<script>document.forms[0].submit();</script>'
                    : way.body(url);
                hostile.pages.set(pagePath, `<!DOCTYPE html><html><head>${NO_REFERRER}</head><body>${body}</body></html>`);
                await withPage(async (page) => {
                    await signIn(page, action.user);
                    const answer = page.waitForResponse((response) => response.url().startsWith(`${base()}/?`) ||
                        (response.url() === `${base()}/` && response.request().method() === way.method));
                    await page.goto(`${evil()}${pagePath}`);
                    if (way.click) await page.locator(way.click).click();
                    const response = await answer;
                    // The session's cookie is SameSite=Strict: the browser does not send it, and
                    // the request gets the sign-in page; nothing is served.
                    assert.notEqual(response.status(), 500);
                    assert.doesNotMatch(await response.text(), /Unable to save|saved|removed|deleted|created/i);
                });
                assert.deepEqual(action.state(), stored, 'nothing should change');
            });
        }
    }

    it('serves the same changes from the server\'s own forms, which carry the token, and refuses a POST without it', async () => {
        await withPage(async (page) => {
            await signIn(page, 'alice');
            await page.goto(`${base()}/?action=mailbox&service=forward`);
            assert.equal(await page.locator('form input[name="formtoken"]').count() > 0, true);
            await page.locator('input[name="fwd"]').first().fill('own@example.test');
            await submit(page, 'Save');
            assert.match(read(mailFile('alice', 'FORWARD')), /Forward-To : own@example\.test/);
            // A request with the session's cookie but without the token, Origin or Referer: refused.
            const cookie = (await page.context().cookies()).map((c) => `${c.name}=${c.value}`).join('; ');
            const form = new URLSearchParams({ action: 'mailbox', service: 'forward', save: 'Save', fwd: 'thief@evil.example' }).toString();
            const status = await new Promise((resolve, reject) => {
                const request = http.request({ host: '127.0.0.1', port, method: 'POST', path: '/', headers: {
                    Host: `corvane.lan:${port}`, Cookie: cookie, 'Content-Type': 'application/x-www-form-urlencoded',
                    'Content-Length': Buffer.byteLength(form) } }, (response) => { response.resume(); resolve(response.statusCode); });
                request.on('error', reject);
                request.end(form);
            });
            assert.equal(status, 403);
            assert.match(read(mailFile('alice', 'FORWARD')), /own@example\.test/);
        });
    });

    it('keeps the session that changed the password, and ends the others', async () => {
        await withPage(async (other) => {
            await signIn(other, 'bob');
            await withPage(async (page) => {
                await signIn(page, 'bob');
                await page.goto(`${base()}/?action=mailbox&service=modpasswd`);
                await page.locator('input[name="accountpasswd"]').fill('bob-new');
                await submit(page, 'Save');
                assert.match(read(mailFile('bob', 'PASSWD.CV')), /POP3_access: bob-new/);
                await page.goto(`${base()}/?action=mailbox&service=forward`);
                assert.equal(await page.locator('input[name="fwd"]').count() > 0, true, 'still signed in');
            });
            await other.goto(`${base()}/?action=mailbox&service=forward`);
            assert.equal(await other.locator('#signin-user').count(), 1, 'the other session has ended');
        });
        passwords.bob = 'bob-new';
    });

    it('lets in the browser that signed in before while the name is locked for everyone else', async () => {
        await withPage(async (known) => {
            await signIn(known, 'bob');
            await known.goto(`${base()}/logout`);
            await withPage(async (attacker) => {
                for (let i = 0; i < 4; ++i) await signIn(attacker, 'bob', 'guess');
                await signIn(attacker, 'bob');
                assert.equal(await attacker.locator('#signin-user').count(), 1, 'the right password is refused unchecked');
            });
            await signIn(known, 'bob');
            assert.equal(await known.locator('#signin-user').count(), 0, 'the known browser still signs in');
        });
    });

    it('ends the session at sign-out, so a copied cookie no longer works', async () => {
        await withPage(async (page, context) => {
            await signIn(page, 'alice');
            const cookies = await context.cookies();
            const session = cookies.find((cookie) => cookie.name === 'corvane_session');
            assert.ok(session?.httpOnly && session.sameSite === 'Strict');
            await page.goto(`${base()}/logout`);
            await withPage(async (thief, stolen) => {
                await stolen.addCookies([session]);
                await thief.goto(`${base()}/?action=mailbox&service=forward`);
                assert.equal(await thief.locator('#signin-user').count(), 1);
            });
        });
    });

    it('sets up a second factor, and the sign-in then asks for its code', async () => {
        let key;
        let recovery;
        for (const viewport of Object.keys(VIEWPORTS)) {
            await withPage(async (page) => {
                await signIn(page, 'alice');
                await page.goto(`${base()}/?action=mailbox&service=secondfactor`);
                if (key === undefined) {
                    await page.locator('.qr svg').waitFor();
                    assert.match(await page.locator('a[href^="otpauth://totp/"]').getAttribute('href'), /secret=[A-Z2-7]+&issuer=Corvane/);
                    assert.equal(await page.locator('#enrol-code').getAttribute('autocomplete'), 'one-time-code');
                    await shoot(page, 'enrolment', viewport);
                    if (viewport !== 'phone') return;
                    key = base32Bytes(await page.locator('.secret').textContent());
                    await page.locator('#enrol-code').fill(totp(key));
                    await submit(page, 'Turn on');
                    assert.equal(await page.locator('.recovery-codes li').count(), 10);
                    recovery = await page.locator('.recovery-codes li').first().textContent();
                }
            }, VIEWPORTS[viewport]);
        }
        assert.match(read(path.join(path.dirname(corvane), 'auth-secrets.ini')), /\[User ALICE\]/);
        for (const viewport of Object.keys(VIEWPORTS)) {
            await withPage(async (page) => {
                await signIn(page, 'alice');
                assert.equal(await page.locator('#signin-code').getAttribute('autocomplete'), 'one-time-code');
                await shoot(page, 'code', viewport);
                // The step after the one that confirmed the key, then a recovery code.
                await page.locator('#signin-code').fill(viewport === 'phone' ? recovery : totp(key, Math.floor(Date.now() / 30000) + 1));
                await submit(page, 'Sign in');
                assert.equal(await page.locator('#signin-code').count(), 0, 'signed in with the code');
            }, VIEWPORTS[viewport]);
        }
    });

    it('stops cleanly on Ctrl-C', async () => {
        await browser.close();
        assert.equal(await server.stop(), 0, `the server should exit with 0; its log:\n${server.log()}`);
    });
});
