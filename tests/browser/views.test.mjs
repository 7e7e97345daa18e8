// Every page reached from the menus in a real browser (headless Chromium), as the administrator and
// as an owner: the status page from the start page, the logs the installation has, the mailbox and
// alias lists with their search, a mailbox's pages through their links, the message list paged
// both ways, and a hostile HTML part viewed under its policy, against the real server on a
// temporary copy of the demo installation and the repository's web root.
//
// Usage: node views.test.mjs --server PATH/corvane-http --demo DIR [--web DIR] [--browser PATH]
// Needs playwright-core (npm ci --prefix tests/browser) and Chromium (/usr/bin/chromium).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, options, startInstallation, watchErrors } from './server_fixture.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const HOSTILE = '7FFFFFFF.CNM';

// A message whose HTML part tries everything a mail's page could do: scripts inline, by handler and
// by file, and fetches of an image, a style sheet, a frame and a form to a listener of the test.
function hostileMessage(listener) {
    const html = [
        '<html><head>',
        `<link rel="stylesheet" href="${listener}/style.css">`,
        `<script src="${listener}/script.js"></script>`,
        `<script>console.log("script ran"); fetch("${listener}/fetch"); document.title = "ran";</script>`,
        '</head><body onload="console.log(\'handler ran\')">',
        '<h1 id="hostile">Hostile newsletter</h1>',
        `<img src="${listener}/pixel.gif" onerror="console.log('onerror ran')">`,
        '<img id="inline" alt="inline" src="data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=">',
        `<iframe src="${listener}/frame"></iframe>`,
        `<form action="${listener}/form" method="GET"><input name="q"></form>`,
        '</body></html>',
    ].join('\r\n');
    return [
        'From: "Prize <Team>" <prize@example.test>',
        'To: alice@demo.corvane.test',
        'Subject: You have won',
        'Date: Mon, 4 Mar 2024 09:30:00 +0000',
        'MIME-Version: 1.0',
        'Content-Type: multipart/alternative; boundary="HOSTILE"',
        '',
        '--HOSTILE',
        'Content-Type: text/plain',
        '',
        'You have won.',
        '--HOSTILE',
        'Content-Type: text/html',
        '',
        html,
        '--HOSTILE--',
        '',
    ].join('\r\n');
}

describe('every page reached from the menus', () => {
    let port;
    let server;
    let corvane;
    let browser;
    let listener;
    const hits = [];
    const passwords = {
        Admin: crypto.randomBytes(8).toString('hex'),
        alice: crypto.randomBytes(8).toString('hex'),
    };
    const base = () => `http://127.0.0.1:${port}`;
    const logFiles = () => fs.readdirSync(path.join(corvane, 'LOGS'));

    before(async () => {
        // Anything that reaches this listener was fetched by a page that should fetch nothing.
        listener = http.createServer((request, response) => {
            hits.push(request.url);
            response.end();
        });
        await new Promise((resolve) => listener.listen(0, '127.0.0.1', resolve));
        const listenerBase = `http://127.0.0.1:${listener.address().port}`;
        ({ port, corvane, server } = await startInstallation({
            passwords,
            prepare: (copy) => {
                execFileSync(path.resolve(here, '../../tools/prepare-demo-logs.sh'), [copy]);
                const ini = path.join(copy, 'corvane.ini');
                fs.writeFileSync(ini, fs.readFileSync(ini, 'latin1').replace('[Corvane]\r\n',
                    `[Corvane]\r\naliasfile : ${path.join(copy, 'ALIAS.DAT')}\r\n`), 'latin1');
                fs.writeFileSync(path.join(copy, 'MAIL', 'alice', HOSTILE), hostileMessage(listenerBase));
            },
        }));
        browser = await chromium.launch({ executablePath: options.browser, args: ['--no-sandbox'] });
    });

    after(async () => {
        await browser?.close();
        await server?.stop();
        listener?.close();
    });

    const DESKTOP = { width: 1280, height: 800 };
    const PHONE = { width: 390, height: 844 };

    // A fresh browser context logged in as the user, with its errors watched but for those
    // `expected` takes for the ones the test is after.
    async function as(user, work, viewport = DESKTOP, expected = () => false) {
        const context = await browser.newContext({
            httpCredentials: { username: user, password: passwords[user] },
            viewport,
        });
        const errors = { scriptErrors: [], consoleErrors: [] };
        try {
            const page = await context.newPage();
            watchErrors(page, errors);
            await work(page, context);
            errors.consoleErrors = errors.consoleErrors.filter((line) => !expected(line));
            assert.deepEqual(errors, { scriptErrors: [], consoleErrors: [] }, `the pages of ${user} had errors`);
        } finally {
            await context.close();
        }
    }

    async function open(page, target) {
        const response = await page.goto(`${base()}${target}`);
        assert.equal(response.status(), 200, `${target} should answer 200`);
    }

    async function follow(page, locator) {
        const [response] = await Promise.all([page.waitForNavigation(), locator.click()]);
        assert.equal(response.status(), 200, `${page.url()} should answer 200`);
        const text = await page.locator('body').innerText();
        assert.doesNotMatch(text, /Unknown request|log not found|No such log|Mailbox \S* not found|Access denied/,
            `${page.url()} should lead somewhere`);
        return text;
    }

    const menu = (page, name) => page.locator('.menu').getByRole('link', { name, exact: true });
    const linkIn = (page, area, name) => page.locator(area).getByRole('link', { name, exact: true });
    const rowOf = (page, table, first) => page.locator(`table.${table} tbody tr`)
        .filter({ has: page.locator(':is(th, td)').first().getByText(first, { exact: true }) });
    const firstColumn = (page, table) =>
        page.locator(`table.${table} tbody tr:visible > :is(th, td):first-child`).allInnerTexts();

    describe('as the administrator', () => {
        for (const [size, viewport] of [['desktop', DESKTOP], ['phone', PHONE]]) {
            it(`the start page opens the status page, and every menu entry opens its page (${size})`, async () => {
                await as('Admin', async (page) => {
                    await open(page, '/index.html');
                    const status = await follow(page, page.getByRole('link', { name: 'Server status and tools' }));
                    assert.match(status, /Corvane status:/);
                    assert.match(status, /Mail queue status/);
                    assert.match(status, /Disk capacity/);

                    // Each menu entry by the first heading of the page it opens, its title where it has one.
                    const pages = {
                        'Status': /^Status$/,
                        'Server control': /^Server control$/,
                        'Logs': /^Logs$/,
                        'Mailboxes': /^Mailboxes$/,
                        'Aliases': /^Aliases$/,
                        'Open a mailbox': /^Open a mailbox$/,
                        'New user': /^New user$/,
                        'New alias': /^New alias$/,
                    };
                    for (const [name, heading] of Object.entries(pages)) {
                        await follow(page, menu(page, name));
                        const first = (await page.locator('h1, h2').first().innerText()).trim();
                        assert.match(first, heading, `the menu's ${name}`);
                        assert.equal(await page.locator('.menu [aria-current="page"]').innerText(), name,
                            `the menu marks ${name} as the current page`);
                    }
                }, viewport);
            });
        }

        it('the server control offers the poll, and the poll is carried out', async () => {
            await as('Admin', async (page) => {
                await open(page, '/?model=control');
                await page.getByLabel('Module').selectOption('pop3');
                const text = await follow(page, page.getByRole('button', { name: 'Poll', exact: true }));
                assert.match(text, /Polling/);
                // No Corvane window on this machine: the poll says so rather than leading nowhere.
                assert.match(text, /POP3 client could not be polled: its window was not found\./);
            });
        });

        it('offers only the logs there are, by name, on the logs page and on every log page', async () => {
            const files = logFiles();
            const expected = ['Core', 'SMTP server', 'SMTP end-to-end client', 'SMTP relay client', 'POP3 server',
                'IMAP4 server', 'Maiser', 'Holdgate'];
            assert.ok(files.some((name) => /^CORV\d{4}\.LOG$/i.test(name)), 'the demo has a core log');
            await as('Admin', async (page) => {
                await open(page, '/');
                await follow(page, menu(page, 'Logs'));
                const offered = await page.locator('p.log-links a').allInnerTexts();
                assert.deepEqual(offered, expected, 'the logs page offers the logs whose files exist');
                for (const name of expected) {
                    await open(page, '/?action=logs');
                    const text = await follow(page, linkIn(page, 'p.log-links', name));
                    assert.match(text, new RegExp(`${name} log, latest entries`), `the ${name} log is shown, by its name`);
                    assert.equal(await page.locator('p.log-links strong').innerText(), name,
                        `the ${name} log page names itself in its list`);
                    assert.deepEqual((await page.locator('p.log-links').innerText()).split(' | '), expected,
                        `the ${name} log page lists every log`);
                    // The filter works on every log, not only the SMTP ones.
                    const log = page.locator('textarea[name="logtext"]');
                    const whole = await log.inputValue();
                    const word = whole.split(/\s+/).find((w) => w.length > 3);
                    await page.locator('input[name="filter"]').fill(word);
                    await page.getByRole('button', { name: 'Filter log' }).click();
                    const kept = (await log.inputValue()).split('\r\n');
                    assert.ok(kept.length > 0 && kept.every((line) => line.includes(word)),
                        `the ${name} log's filter keeps only the lines with "${word}"`);
                    // Enter filters too (the same text again brings the whole log back), on the same page.
                    const shown = page.url();
                    await page.locator('input[name="filter"]').press('Enter');
                    assert.equal(await log.inputValue(), whole, `Enter in the ${name} log's filter filters`);
                    assert.equal(page.url(), shown, `Enter in the ${name} log's filter stays on the log`);
                }
            });
        });

        it('the mailbox list shows every user and leads to each mailbox\'s pages', async () => {
            await as('Admin', async (page) => {
                await open(page, '/?action=users');
                assert.deepEqual(await firstColumn(page, 'mailbox-list'), ['Admin', 'alice', 'bob']);
                const alice = rowOf(page, 'mailbox-list', 'alice');
                // The mailbox names its row; the cells follow it.
                const cells = await alice.locator('td').allInnerTexts();
                assert.equal(cells[0], 'Alice Example');
                assert.equal(cells[1], String(fs.readdirSync(path.join(corvane, 'MAIL', 'alice'))
                    .filter((name) => name.endsWith('.CNM')).length), 'alice\'s message count');
                assert.match(cells[3], /^from \d{4}-\d{2}-\d{2} to \d{4}-\d{2}-\d{2}$/, 'alice has a dated autoreply');
                assert.match(cells[4], /^to alice\.home@example\.net/, 'alice forwards her mail');
                assert.equal((await rowOf(page, 'mailbox-list', 'bob').locator('td').allInnerTexts())[3], 'off');

                await follow(page, alice.getByRole('link', { name: 'Settings' }));
                assert.match(await page.locator('body').innerText(), /Mailbox alice \(Alice Example\)/);
                // Every page of the mailbox links to the others, and each opens for alice.
                const siblings = await page.locator('nav.mailbox-links a').allInnerTexts();
                assert.deepEqual(siblings,
                    ['Mailbox', 'Messages', 'Read mail', 'Autoreply', 'Forwarding', 'Password', 'IMAP lock']);
                for (const name of siblings) {
                    const text = await follow(page, linkIn(page, 'nav.mailbox-links', name));
                    assert.ok(text.includes('alice'), `${name} is alice's page`);
                    assert.deepEqual(await page.locator('nav.mailbox-links a').allInnerTexts(), siblings,
                        `${name} links to the same pages`);
                }
            });
        });

        it('the postmaster\'s own mailbox offers no password form', async () => {
            await as('Admin', async (page) => {
                await open(page, '/?action=mailbox&account=Admin');
                assert.ok(!(await page.locator('nav.mailbox-links a').allInnerTexts()).includes('Password'));
                await open(page, '/?action=mailbox&account=Admin&service=modpasswd');
                assert.equal(await page.locator('input[name="accountpasswd"]').count(), 0);
                assert.equal(await page.getByRole('button', { name: 'Save' }).count(), 0);
                assert.match(await page.locator('body').innerText(), /password is not changed here/);
            });
        });

        it('the mailbox and alias lists filter as one types, and by the server without scripts', async () => {
            await as('Admin', async (page) => {
                await open(page, '/?action=users');
                await page.getByLabel('Search').fill('EXAMPLE');
                assert.deepEqual(await firstColumn(page, 'mailbox-list'), ['alice', 'bob'], 'typed, by full name');
                await open(page, '/?action=aliases');
                const sorted = await firstColumn(page, 'alias-list');
                assert.deepEqual(sorted, [...sorted].sort((a, b) => a.localeCompare(b)), 'aliases are sorted');
                assert.ok(sorted.length >= 3, 'the demo has aliases');
                await page.getByLabel('Search').fill('bob@');
                assert.deepEqual(await firstColumn(page, 'alias-list'), ['sales'], 'typed, by address');
            });
            const context = await browser.newContext({
                httpCredentials: { username: 'Admin', password: passwords.Admin }, javaScriptEnabled: false,
            });
            try {
                const page = await context.newPage();
                await open(page, '/?action=users');
                await page.getByLabel('Search').fill('bob');
                await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Search' }).click()]);
                assert.deepEqual(await firstColumn(page, 'mailbox-list'), ['bob'], 'sent, without scripts');
                assert.equal(await page.getByLabel('Search').inputValue(), 'bob');
            } finally {
                await context.close();
            }
        });

        it('pages through a mailbox\'s message list both ways and opens a message', async () => {
            const stored = fs.readdirSync(path.join(corvane, 'MAIL', 'Admin'))
                .filter((name) => name.endsWith('.CNM')).sort().reverse();
            assert.equal(stored.length, 25, 'the demo postmaster has 25 messages');
            await as('Admin', async (page) => {
                await open(page, '/?action=users');
                await follow(page, rowOf(page, 'mailbox-list', 'Admin').getByRole('link', { name: 'Messages' }));
                const opened = async () => page.locator('table.message-list tbody tr td:nth-child(2) a')
                    .evaluateAll((links) => links.map((link) => new URL(link.href).searchParams.get('msgid')));
                const paging = (name) => page.locator('p.paging').first().getByRole('link', { name, exact: true });
                assert.deepEqual(await opened(), stored.slice(0, 20), 'page 1: the 20 newest');
                assert.match(await page.locator('body').innerText(), /Messages 1 to 20 of 25/);
                assert.equal(await paging('Previous').count(), 0, 'page 1 has no previous page');
                await follow(page, paging('Next'));
                assert.deepEqual(await opened(), stored.slice(20), 'page 2: the 5 oldest');
                assert.equal(await paging('Next').count(), 0, 'the last page has no next page');
                await follow(page, paging('Previous'));
                assert.deepEqual(await opened(), stored.slice(0, 20), 'Previous goes back to page 1');
                await follow(page, paging('Last'));
                await follow(page, paging('First'));
                assert.deepEqual(await opened(), stored.slice(0, 20), 'First is page 1');

                const row = page.locator('table.message-list tbody tr').nth(3);
                const [from, subject] = await row.locator('td').allInnerTexts();
                await follow(page, row.getByRole('link'));
                const text = await page.locator('body').innerText();
                assert.equal(text.split('Message file:').length - 1, 1, 'the message opens alone');
                assert.ok(text.includes(`Message file: ${stored[3]}`), 'the message of the row opens');
                assert.ok(text.includes(`From: ${from}`) && text.includes(`Subject: ${subject}`));
            });
        });
        it('sorts the message list by its headings and searches its senders and subjects', async () => {
            await as('Admin', async (page) => {
                await open(page, '/?action=mailbox&account=Admin&service=messages');
                const column = (n) => page.locator(`table.message-list tbody tr > td:nth-child(${n})`).allInnerTexts();
                const heading = (name) => page.locator('table.message-list thead').getByRole('link', { name });
                await follow(page, heading('Size'));
                const sizes = (await column(4)).map(Number);
                assert.deepEqual(sizes, [...sizes].sort((a, b) => b - a), 'by size, the largest first');
                assert.equal(sizes[0], 1000, 'the largest of the 25 comes first');
                await follow(page, heading('From'));
                const senders = (await column(1)).map((from) => from.toUpperCase());
                assert.deepEqual(senders, [...senders].sort(), 'by sender, A first');
                assert.match(senders[0], /^ALICE/);
                assert.equal(await page.locator('th[aria-sort="ascending"]').innerText(), 'From \u25B2');

                await page.getByLabel('Search').fill('statistics');
                await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Search' }).click()]);
                assert.equal(await page.locator('#message-list-count').innerText(),
                    '4 of 25 messages hold "statistics"');
                assert.deepEqual(await column(2), ['Weekly statistics, week 5', 'Weekly statistics, week 4',
                    'Weekly statistics, week 3', 'Weekly statistics, week 2']);
                await page.getByLabel('Search').fill('monitor');
                await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Search' }).click()]);
                assert.equal(await page.locator('#message-list-count').innerText(), '6 of 25 messages hold "monitor"');

                // The log pages show the stamps as dates; the files keep Corvane's own.
                await open(page, '/?action=tools&service=log&log=smtps');
                const lines = (await page.locator('textarea[name="logtext"]').inputValue()).split('\r\n');
                assert.ok(lines.some((line) => /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d /.test(line)), lines.join('\n'));
                assert.ok(!lines.some((line) => /^\d{8} \d{6}/.test(line)), 'no raw stamp is left');
            });
        });
    });

    describe('as an owner', () => {
        for (const [size, viewport] of [['desktop', DESKTOP], ['phone', PHONE]]) {
            it(`every menu entry and every mailbox link opens alice's own page (${size})`, async () => {
                await as('alice', async (page) => {
                    await open(page, '/');
                    const entries = await page.locator('.menu a').allInnerTexts();
                    assert.ok(entries.includes('Messages'), 'the owner\'s menu has the message list');
                    for (const name of entries) {
                        const text = await follow(page, menu(page, name));
                        assert.ok(text.includes('alice'), `${name} is alice's page`);
                    }
                    await open(page, '/?action=mailbox');
                    for (const name of await page.locator('nav.mailbox-links a').allInnerTexts()) {
                        await follow(page, linkIn(page, 'nav.mailbox-links', name));
                    }
                }, viewport);
            });
        }

        it('sees none of the administrator\'s lists and no other mailbox', async () => {
            await as('alice', async (page) => {
                for (const target of ['/?action=users', '/?action=aliases', '/?action=logs']) {
                    await open(page, target);
                    assert.equal(await page.locator('table.mailbox-list, table.alias-list, p.log-links').count(), 0,
                        `${target} shows alice nothing of the administrator's`);
                }
                for (const target of ['/?action=mailbox&account=bob&service=messages',
                    '/?action=mailbox&account=bob']) {
                    await open(page, target);
                    assert.match(await page.locator('body').innerText(), /Access denied/, target);
                }
            });
        });

        it('views a hostile HTML part: nothing runs and nothing is fetched', async () => {
            await as('alice', async (page, context) => {
                await open(page, '/?action=mailbox&service=messages');
                const row = page.locator('table.message-list tbody tr').filter({ hasText: 'You have won' });
                assert.match((await row.locator('td').allInnerTexts())[0], /Prize <Team>/,
                    'the sender\'s name is shown as text');
                await follow(page, row.getByRole('link'));
                // Chromium reports the requests its policy then blocks; none may complete.
                const requests = [];
                context.on('requestfinished', (request) => requests.push(request.url()));
                const viewed = new Promise((resolve) => context.on('response', (r) => {
                    if (r.url().includes('viewpart=')) resolve(r);
                }));
                const messages = [];
                context.on('console', (message) => messages.push(message.text()));
                // The part opens in a page of ours, in a sandboxed frame below a bar back to the message.
                const shown = new URL(page.url()).searchParams.get('msgid');
                await follow(page, page.getByRole('link', { name: 'view', exact: true }));
                assert.equal(await page.locator('h1').innerText(), 'HTML text of the message');
                assert.equal(await page.locator('iframe.html-part').getAttribute('sandbox'), '');
                const view = page.frameLocator('iframe.html-part');
                await view.locator('#hostile').waitFor();
                const headers = (await viewed).headers();
                assert.equal(headers['content-security-policy'],
                    "sandbox; default-src 'none'; img-src data:; frame-ancestors 'self'");
                assert.equal(headers['x-frame-options'], 'SAMEORIGIN');
                assert.equal(headers['x-content-type-options'], 'nosniff');
                assert.match(headers['content-disposition'], /^inline/);
                assert.equal(await view.locator('#hostile').innerText(), 'Hostile newsletter', 'the part is shown');
                assert.ok(await view.locator('#inline').evaluate((img) => img.complete && img.naturalWidth === 1),
                    'an inline image still shows');
                // Give a stray fetch time to arrive before looking.
                await new Promise((resolve) => setTimeout(resolve, 500));
                const frame = page.frames().find((candidate) => candidate.url().includes('viewpart='));
                assert.notEqual(await frame.title(), 'ran', 'no script ran');
                assert.deepEqual(messages.filter((text) => / ran$/.test(text)), [], 'no script or handler ran');
                assert.deepEqual(hits, [], 'nothing reached the listener');
                assert.deepEqual(requests.filter((url) => !url.startsWith(base())), [],
                    'the browser fetched nothing from any other address');
                await follow(page, page.getByRole('link', { name: 'Back to the message', exact: true }));
                assert.equal(new URL(page.url()).searchParams.get('msgid'), shown, 'the bar leads back to the message');
            }, DESKTOP, (line) => {
                // The browser reports what the part's sandbox and policy blocked: the part's own
                // requests, and the scripts it was not let run.
                const listenerBase = `http://127.0.0.1:${listener.address().port}`;
                return line.includes('viewpart=') || line.includes(listenerBase);
            });
        });
    });
});
