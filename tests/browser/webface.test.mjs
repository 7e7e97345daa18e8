// The face of the web tools as their users meet it in a real browser (headless Chromium), at a
// desk's size and a phone's, as the administrator and as a mailbox owner: every page loads its
// style and icons without an error, fits a phone's width, passes axe-core's accessibility rules
// with nothing serious, labels each control with a text of its own and shows where the keyboard
// is; the web root's files have their types, generated pages are not stored; "Log out" makes the
// browser forget the login. It leaves screenshots of the main pages for the README.
//
// Usage: node webface.test.mjs --server PATH/corvane-http --demo DIR --standin PATH/corvane-standin
//        [--web DIR] [--browser PATH] [--screenshots DIR]
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, options, startInstallation, watchErrors } from './server_fixture.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const VIEWPORTS = {
    desk: { width: 1280, height: 800 },
    phone: { width: 390, height: 844 },
};

// The pages of each role, reached as their menus reach them; `shot` names a screenshot.
const PAGES = {
    Admin: [
        { what: 'status', target: '/', shot: 'status' },
        { what: 'server control', target: '/?model=control' },
        { what: 'the status page', target: '/?model=status' },
        { what: 'logs', target: '/?action=logs' },
        { what: 'a log search', target: '/?action=logs&find=demo.corvane.test&days=31' },
        { what: 'a message trace', target: '/?action=logs&trace=alice%40demo.corvane.test&days=7' },
        { what: 'the mailbox list', target: '/?action=users' },
        { what: 'the alias list', target: '/?action=aliases' },
        { what: 'an alias\'s form', target: '/?action=aliases&change=info%3Dalice%40demo.corvane.test' },
        { what: 'the mailbox list by size', target: '/?action=users&sort=size&order=desc' },
        { what: 'a message list', target: '/?action=mailbox&account=admin&service=messages' },
        { what: 'a message list by sender, searched', target: '/?action=mailbox&account=admin&service=messages&sort=from&search=demo' },
        { what: 'a log with its filter', target: '/?action=tools&service=log&log=smtps' },
        { what: 'mailboxes', target: '/?model=mailbox' },
        { what: 'new user', target: '/?model=newuser' },
        { what: 'new alias', target: '/?model=newalias' },
        { what: 'a mailbox reader', target: '/?action=readmail&account=alice', shot: 'reader' },
        { what: 'an opened message with an attachment', target: '/?action=readmail&account=alice&msgid=00000003.CNM' },
        { what: 'a mailbox\'s autoreply', target: '/?action=mailbox&account=bob&service=autoreply' },
    ],
    alice: [
        { what: 'mailbox', target: '/' },
        { what: 'reader', target: '/?action=mailbox&service=readmail' },
        { what: 'message list', target: '/?action=mailbox&service=messages' },
        { what: 'autoreply', target: '/?action=mailbox&service=autoreply', shot: 'autoreply' },
        { what: 'forwarding', target: '/?action=mailbox&service=forward' },
        { what: 'password', target: '/?action=mailbox&service=modpasswd' },
        { what: 'IMAP lock', target: '/?action=mailbox&service=removelock' },
        { what: 'a viewed HTML part', target: '/?action=exec&msgid=0000000D.CNM&showpart=2', shot: 'html-part' },
    ],
};

const ACCENT = 'rgb(29, 79, 145)';  // the top bar's colour in corvane.css

// Keeps a screenshot small: at most 960 pixels wide, a palette of few colours without dithering,
// no metadata. Without ImageMagick the browser's own PNG stays.
function writeScreenshot(bytes, file) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, bytes);
    const optimised = spawnSync('convert',
        [file, '-resize', '960x>', '-strip', '+dither', '-colors', '32', `PNG8:${file}`]);
    if (optimised.status !== 0 && optimised.error?.code !== 'ENOENT') {
        assert.fail(`convert could not optimise ${file}: ${optimised.stderr}`);
    }
}

// What the page shows of its controls: each control that takes input, with its labels' texts,
// and how large it is.
const controlsOf = (page) => page.evaluate(() => {
    const skipped = new Set(['hidden', 'submit', 'button', 'reset', 'image']);
    return [...document.querySelectorAll('input, select, textarea')]
        .filter((control) => !skipped.has(control.type))
        .map((control) => ({
            control: `${control.tagName.toLowerCase()}[name="${control.name}"]`,
            labels: [...control.labels].map((label) => label.textContent.replace(/\s+/g, ' ').trim()),
        }));
});

// Controls a finger must hit on a phone that are smaller than WCAG's 44 px (24 px for a radio
// button or a check box).
const smallTargetsOf = (page) => page.evaluate(() => {
    const targets = [...document.querySelectorAll('input, select, textarea, button, .menu a, .top a')];
    return targets.flatMap((target) => {
        if (target.type === 'hidden') return [];
        const box = target.getBoundingClientRect();
        const least = target.type === 'radio' || target.type === 'checkbox' ? 24 : 44;
        const name = `${target.tagName.toLowerCase()} ${target.name || target.textContent.trim() || target.type}`;
        return box.height < least ? [`${name}: ${Math.round(box.height)} px high`] : [];
    });
});

// The width rule the page's content follows: the maximum it names, the width it takes, and whether
// a generated frame in it fills it (a frame wider than its content would be a rule of its own).
const contentWidthOf = (page) => page.evaluate(() => {
    const main = document.querySelector('main');
    const style = getComputedStyle(main);
    const inner = main.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const frame = main.querySelector(':scope > table');
    return {
        maxWidth: style.maxWidth,
        width: main.getBoundingClientRect().width,
        screen: document.documentElement.clientWidth,
        frameFills: !frame || Math.abs(frame.getBoundingClientRect().width - inner) < 1,
    };
});

async function seriousViolations(page) {
    await page.addScriptTag({ content: axeSource });
    const violations = await page.evaluate(async () => (await window.axe.run(document)).violations);
    return violations.filter((violation) => ['serious', 'critical'].includes(violation.impact))
        .map((violation) => `${violation.id} (${violation.impact}): ` +
            violation.nodes.slice(0, 3).map((node) => node.target.join(' ')).join('; '));
}

describe('the face of the web tools in a browser', () => {
    let port;
    let server;
    let standin;
    let browser;
    const passwords = { Admin: crypto.randomBytes(8).toString('hex'), alice: crypto.randomBytes(8).toString('hex') };
    const base = () => `http://127.0.0.1:${port}`;

    // A fresh context logged in as `user` (or none) at `viewport`.
    async function as(user, viewport, work) {
        const context = await browser.newContext({
            viewport: VIEWPORTS[viewport],
            ...(user ? { httpCredentials: { username: user, password: passwords[user] } } : {}),
        });
        try {
            return await work(await context.newPage(), context);
        } finally {
            await context.close();
        }
    }

    before(async () => {
        ({ port, server, standin } = await startInstallation({
            passwords,
            standin: true,
            // As run.sh starts it: the frame window it names shows the server up, as a user sees it.
            standinOptions: ['--frame-window', '4242'],
            settings: ['ModulePauseControl=1'],
            prepare: (corvane) => execFileSync(path.resolve(here, '../../tools/prepare-demo-logs.sh'), [corvane]),
        }));
        browser = await chromium.launch({ executablePath: options.browser, args: ['--no-sandbox'] });
    });

    after(async () => {
        await browser?.close();
        await server?.stop();
        await standin?.stop();
    });

    for (const viewport of Object.keys(VIEWPORTS)) {
        for (const [user, pages] of Object.entries(PAGES)) {
            const role = user === 'Admin' ? 'the administrator' : 'an owner';
            it(`${role} at ${VIEWPORTS[viewport].width}x${VIEWPORTS[viewport].height}: each page is styled, ` +
                'error-free, fits the screen, labels its controls and passes the accessibility check', async () => {
                await as(user, viewport, async (page) => {
                    const errors = { scriptErrors: [], consoleErrors: [] };
                    watchErrors(page, errors);
                    for (const { what, target, shot } of pages) {
                        const response = await page.goto(`${base()}${target}`);
                        assert.equal(response.status(), 200, what);
                        // The icons the page names are asked for too: wait until every request is done.
                        await page.waitForLoadState('networkidle');
                        assert.equal(await page.locator('header.top').evaluate(
                            (bar) => getComputedStyle(bar).backgroundColor), ACCENT, `${what}: the stylesheet applies`);
                        assert.ok(await page.getByRole('link', { name: 'Log out', exact: true }).isVisible(),
                            `${what}: Log out`);

                        // Its own title before the site's, one h1, and a skip link to the content.
                        assert.match(await page.title(), /^\S.* \u2014 Corvane web tools$/, `${what}: the title`);
                        assert.equal(await page.locator('h1').count(), 1, `${what}: one h1`);
                        assert.equal(await page.locator('a.skip').getAttribute('href'), '#content', what);
                        assert.equal(await page.locator('#content').count(), 1, `${what}: the skip link's target`);

                        const controls = await controlsOf(page);
                        const unlabelled = controls.filter((control) => control.labels.length === 0);
                        assert.deepEqual(unlabelled, [], `${what}: controls without a label`);
                        const texts = controls.map((control) => control.labels.join(' '));
                        const shared = texts.filter((text, at) => texts.indexOf(text) !== at);
                        assert.deepEqual(shared, [], `${what}: label texts that two controls share`);

                        assert.deepEqual(await seriousViolations(page), [], `${what}: axe-core`);
                        // Every page, New user and Server control included, as wide as the screen up
                        // to one maximum.
                        const content = await contentWidthOf(page);
                        assert.equal(content.maxWidth, '1120px', `${what}: the content's maximum width`);
                        assert.equal(content.width, Math.min(content.screen, 1120), `${what}: the content's width`);
                        assert.ok(content.frameFills, `${what}: the frame fills the content`);
                        if (viewport === 'phone') {
                            const [scrollWidth, width] = await page.evaluate(
                                () => [document.documentElement.scrollWidth, window.innerWidth]);
                            assert.ok(scrollWidth <= width, `${what}: ${scrollWidth} px wide on a ${width} px screen`);
                            assert.deepEqual(await smallTargetsOf(page), [], `${what}: controls too small to tap`);
                        }
                        if (shot && options.screenshots) {
                            writeScreenshot(await page.screenshot(),
                                path.join(options.screenshots, `web-${shot}${viewport === 'phone' ? '-phone' : ''}.png`));
                        }
                    }
                    assert.deepEqual(errors.scriptErrors, [], 'script errors');
                    assert.deepEqual(errors.consoleErrors, [], 'console errors (the icons included)');
                });
            });
        }
    }

    // Dark when the system is: every page at both sizes keeps axe-core's 4.5:1 and its other rules.
    it('dark mode follows the system and keeps the contrast on every page, at both sizes', async () => {
        for (const viewport of Object.keys(VIEWPORTS)) {
            for (const [user, pages] of Object.entries(PAGES)) {
                await as(user, viewport, async (page) => {
                    await page.emulateMedia({ colorScheme: 'dark' });
                    for (const { what, target } of pages) {
                        await page.goto(`${base()}${target}`);
                        const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
                        const [r, g, b] = background.match(/\d+/g).map(Number);
                        assert.ok(r + g + b < 120, `${what} at ${viewport}: a dark page (${background})`);
                        assert.deepEqual(await seriousViolations(page), [], `${what} at ${viewport}, dark: axe-core`);
                    }
                });
            }
        }
    });

    it('the first Tab stop skips to the content', async () => {
        await as('Admin', 'desk', async (page) => {
            await page.goto(`${base()}/?action=users`);
            await page.keyboard.press('Tab');
            assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Skip to the content');
            assert.ok(await page.locator('a.skip').isVisible(), 'the skip link shows once it has the focus');
            await page.keyboard.press('Enter');
            assert.ok(page.url().endsWith('#content'));
        });
    });

    it('clicking a radio button\'s text chooses it, and the keyboard\'s place is always visible', async () => {
        await as('Admin', 'desk', async (page) => {
            await page.goto(base());
            const relay = page.getByRole('radio', { name: 'Pause SMTP relay client', exact: true });
            await page.getByText('Pause SMTP relay client', { exact: true }).click();
            assert.equal(await relay.isChecked(), true);
            assert.equal(await page.getByRole('radio', { name: 'Pause SMTP end-to-end client', exact: true }).isChecked(), false);

            // Every stop of the Tab key from the top, links, radio buttons and buttons alike, shows
            // an outline.
            await page.goto(base());
            const stops = [];
            for (let i = 0; i < 12; i++) {
                await page.keyboard.press('Tab');
                stops.push(await page.evaluate(() => {
                    const focused = document.activeElement;
                    const style = getComputedStyle(focused);
                    return {
                        what: `${focused.tagName.toLowerCase()} ${focused.textContent.trim() || focused.value}`,
                        outline: `${style.outlineStyle} ${style.outlineWidth}`,
                    };
                }));
            }
            assert.ok(stops.some((stop) => stop.what.startsWith('input')), 'the Tab key reaches the forms');
            for (const stop of stops) assert.equal(stop.outline, 'solid 3px', stop.what);
        });
    });

    // Pause offers the running modules, Unpause the paused ones; each says what Corvane did, read
    // back from its status, and a press with none chosen asks for a module.
    it('the pause controls follow the modules\' state and say what Corvane did, at both sizes', async () => {
        for (const viewport of Object.keys(VIEWPORTS)) {
            await as('Admin', viewport, async (page) => {
                const pauseRadio = page.getByRole('radio', { name: 'Pause SMTP relay client', exact: true });
                const unpauseRadio = page.getByRole('radio', { name: 'Unpause SMTP relay client', exact: true });
                await page.goto(base());
                assert.equal(await unpauseRadio.count(), 0, `${viewport}: a running module is not offered to unpause`);
                await page.getByRole('button', { name: 'Pause', exact: true }).click();
                await page.waitForLoadState();
                assert.match(await page.locator('body').innerText(), /Choose a module\./, viewport);

                await page.goto(base());
                await pauseRadio.check();
                await page.getByRole('button', { name: 'Pause', exact: true }).click();
                await page.waitForLoadState();
                assert.match(await page.locator('.command-outcome').innerText(), /^SMTP relay client paused\.$/, viewport);
                assert.deepEqual(await seriousViolations(page), [], `${viewport}: axe-core after the pause`);

                await page.goto(base());
                assert.equal(await pauseRadio.count(), 0, `${viewport}: a paused module is not offered to pause`);
                assert.deepEqual(await seriousViolations(page), [], `${viewport}: axe-core with a paused module`);
                await unpauseRadio.check();
                await page.getByRole('button', { name: 'Unpause', exact: true }).click();
                await page.waitForLoadState();
                assert.match(await page.locator('.command-outcome').innerText(), /^SMTP relay client unpaused\.$/, viewport);
            });
        }
    });

    // The demo's Corvane shows only some states; the others are put in the same box to be judged
    // on the same background, as the status page would show them.
    it('every module state\'s colour reaches 4.5:1 in the status box, at both sizes', async () => {
        for (const viewport of Object.keys(VIEWPORTS)) {
            await as('Admin', viewport, async (page) => {
                await page.goto(base());
                await page.evaluate(() => {
                    const box = document.querySelector('td[bgcolor="#cccccc"] td');
                    for (const [colour, state] of [['green', 'running'], ['yellow', 'paused'],
                        ['white', 'not active'], ['red', 'not running'], ['magenta', 'Unknown error']]) {
                        const line = document.createElement('font');
                        line.setAttribute('color', colour);
                        line.className = 'state-sample';
                        line.textContent = state;
                        box.append(line, document.createElement('br'));
                    }
                });
                await page.addScriptTag({ content: axeSource });
                const result = await page.evaluate(() => window.axe.run('.state-sample',
                    { runOnly: ['color-contrast'], resultTypes: ['violations', 'passes'] }));
                assert.deepEqual(result.violations.flatMap((violation) => violation.nodes.map((node) =>
                    node.failureSummary)), [], viewport);
                assert.equal(result.passes.flatMap((pass) => pass.nodes).length, 5, `${viewport}: all five judged`);
            });
        }
    });

    it('serves the web root\'s files with their types to be cached, and no page or download to be stored', async () => {
        await as('Admin', 'desk', async (page) => {
            const files = {
                '/corvane.css': 'text/css',
                '/logfilter.js': 'text/javascript',
                '/logo.svg': 'image/svg+xml',
                '/favicon.ico': 'image/x-icon',
                '/index.html': 'text/html',
            };
            for (const [file, type] of Object.entries(files)) {
                const response = await page.request.get(`${base()}${file}`);
                assert.equal(response.status(), 200, file);
                assert.equal(response.headers()['content-type'], type, file);
                assert.equal(response.headers()['cache-control'], undefined, file);
            }
            for (const target of ['/', '/?action=readmail&account=alice',
                '/?action=exec&account=alice&msgid=00000001.CNM&streammsg=1']) {
                const response = await page.request.get(`${base()}${target}`);
                assert.equal(response.status(), 200, target);
                assert.equal(response.headers()['cache-control'], 'no-store', target);
            }
        });
    });

    // The browser's login box played through the DevTools protocol: `answer` is what its user
    // does when it comes up, and `prompts` the addresses for which it came up.
    async function loginBox(page, context) {
        const cdp = await context.newCDPSession(page);
        const box = { prompts: [], answer: null };
        cdp.on('Fetch.requestPaused', (event) =>
            cdp.send('Fetch.continueRequest', { requestId: event.requestId }).catch(() => {}));
        cdp.on('Fetch.authRequired', (event) => {
            box.prompts.push(new URL(event.request.url).pathname + new URL(event.request.url).search);
            cdp.send('Fetch.continueWithAuth', { requestId: event.requestId, authChallengeResponse: box.answer })
                .catch(() => {});
        });
        await cdp.send('Fetch.enable', { handleAuthRequests: true, patterns: [{ urlPattern: '*' }] });
        return box;
    }

    for (const [user, menuLink] of [['Admin', 'Mailboxes'], ['alice', 'Autoreply']]) {
        it(`Log out makes the browser forget ${user}'s login and says so`, async () => {
            await as(null, 'phone', async (page, context) => {
                const box = await loginBox(page, context);
                const errors = { scriptErrors: [], consoleErrors: [] };
                watchErrors(page, errors);
                const follow = (name, where = page) => Promise.all([
                    page.waitForNavigation(),
                    where.getByRole('link', { name, exact: true }).click(),
                ]);
                // A mailbox's page links its siblings too: the menu's link is the one above.
                const menu = page.locator('.menu');

                box.answer = { response: 'ProvideCredentials', username: user, password: passwords[user] };
                assert.equal((await page.goto(base())).status(), 200);
                const [inside] = await follow(menuLink, menu);
                assert.equal(inside.status(), 200);
                assert.deepEqual(box.prompts, ['/'], 'the login is asked for once, then kept');

                // Its user gives up at the login box that the refusal brings up.
                box.answer = { response: 'CancelAuth' };
                const [out] = await follow('Log out');
                assert.equal(out.status(), 401);
                assert.equal(out.headers()['content-type'], 'text/html');
                assert.match(await page.locator('body').innerText(), /^Logged out\s+Your browser no longer sends/);
                assert.deepEqual(await seriousViolations(page), [], 'the logged-out page: axe-core');

                // Forgotten: the next page asks again, and without a login it is refused.
                const [refused] = await follow('Log in again');
                assert.equal(refused.status(), 401);
                assert.match(await page.locator('body').innerText(), /^Authentication failed\s+Try again/);
                assert.deepEqual(box.prompts, ['/', '/logout', '/']);

                box.answer = { response: 'ProvideCredentials', username: user, password: passwords[user] };
                const [again] = await follow('Try again');
                assert.equal(again.status(), 200);
                assert.ok(await menu.getByRole('link', { name: menuLink, exact: true }).isVisible());

                // The browser reports the two refusals themselves, and nothing else: the small
                // pages ask for no style or icon that would need the login.
                assert.deepEqual(errors.consoleErrors.map((error) => error.replace(/^.*\((.*)\)$/, '$1')),
                    [`${base()}/logout`, `${base()}/`]);
                assert.deepEqual(errors.scriptErrors, []);
            });
        });
    }
});
