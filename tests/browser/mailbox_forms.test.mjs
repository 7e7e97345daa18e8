// The forms of the mailbox settings and account pages as their users meet them in a real browser
// (headless Chromium): the owner's autoreply, forwarding and password, the administrator's
// mailbox tools, new user and new alias, and a forged save from another site. Against the real
// server on a temporary copy of the demo installation, whose files each save is checked in.
//
// Usage: node mailbox_forms.test.mjs --server PATH/corvane-http --demo DIR [--web DIR] [--browser PATH]
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium, options, passwordFile, startInstallation, watchErrors } from './server_fixture.mjs';

const ALIAS_HEADER = 128;
const ALIAS_FIELD = 180;

const newPassword = () => crypto.randomBytes(8).toString('hex');

// The demo's corvane.ini names the alias file, so the server writes it while no Corvane runs,
// and a Maiser password, without which no user can be created.
function prepareCorvane(corvane, maiserPassword) {
    const ini = path.join(corvane, 'corvane.ini');
    const text = fs.readFileSync(ini, 'latin1');
    assert.ok(text.includes('[Corvane]\r\n'), 'the demo corvane.ini has a [Corvane] section');
    const maiserFile = path.join(corvane, 'maiser.pw');
    fs.writeFileSync(maiserFile, `${maiserPassword}\r\n`);
    fs.writeFileSync(ini, text.replace('[Corvane]\r\n',
        `[Corvane]\r\naliasfile : ${path.join(corvane, 'ALIAS.DAT')}\r\n`) +
        `\r\n[Maiser]\r\nAdmin_Passwords : ${maiserFile}\r\n`, 'latin1');
}

// The alias file's records as [alias, address] pairs.
function aliasRecords(bytes) {
    const field = (at) => {
        const raw = bytes.subarray(at, at + ALIAS_FIELD);
        const end = raw.indexOf(0);
        return raw.subarray(0, end < 0 ? ALIAS_FIELD : end).toString('latin1');
    };
    assert.equal((bytes.length - ALIAS_HEADER) % (2 * ALIAS_FIELD), 0, 'the alias file holds whole records');
    const records = [];
    for (let at = ALIAS_HEADER; at < bytes.length; at += 2 * ALIAS_FIELD) {
        records.push([field(at), field(at + ALIAS_FIELD)]);
    }
    return records;
}

// The bytes of an alias file with `header` and these records, each field zero-filled.
function aliasFileBytes(header, records) {
    const field = (text) => {
        const bytes = Buffer.alloc(ALIAS_FIELD);
        bytes.write(text, 'latin1');
        return bytes;
    };
    return Buffer.concat([header, ...records.flatMap(([alias, address]) => [field(alias), field(address)])]);
}

// Every file of a folder with its content, to show a refused save changed none.
const folderFiles = (folder) => Object.fromEntries(fs.readdirSync(folder).sort()
    .map((name) => [name, fs.readFileSync(path.join(folder, name), 'latin1')]));

// A page of another site: a form that saves a forwarding address on the server as soon as it
// loads, and a plain link to the server's forwarding page.
function startForeignSite(target) {
    // Each page names no icon, so the browser asks this site for none.
    const pages = {
        '/forged-save': `<!DOCTYPE html><html><head><link rel="icon" href="data:,"></head><body>
<form id="forged" method="POST" action="${target}/">
<input type="hidden" name="action" value="mailbox">
<input type="hidden" name="service" value="forward">
<input type="hidden" name="fwd" value="thief@evil.example">
<input type="hidden" name="save" value="Save">
</form>
<script>document.getElementById('forged').submit();</script>
</body></html>`,
        '/link': `<!DOCTYPE html><html><head><link rel="icon" href="data:,"></head><body>
<a href="${target}/?action=mailbox&amp;service=forward">Forwarding</a>
</body></html>`,
    };
    const site = http.createServer((request, response) => {
        const page = pages[request.url];
        response.writeHead(page ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
        response.end(page ?? '');
    });
    return new Promise((resolve, reject) => {
        site.on('error', reject);
        site.listen(0, '127.0.0.1', () => resolve(site));
    });
}

describe('the mailbox settings and account forms in a browser', () => {
    let port;
    let server;
    let browser;
    let corvane;
    let root;
    let original;
    const passwords = { Admin: newPassword(), alice: newPassword() };
    const maiserPassword = newPassword();
    const errors = { scriptErrors: [], consoleErrors: [] };

    const base = () => `http://127.0.0.1:${port}`;
    const mailFile = (...names) => path.join(corvane, 'MAIL', ...names);
    const readOrNull = (file) => (fs.existsSync(file) ? fs.readFileSync(file, 'latin1') : null);

    // Runs `work` with a page of a fresh browser context logged in as `user`. A page answered
    // with an error status on purpose logs that to the console, so it goes unwatched.
    async function as(user, work, { password = passwords[user], watch = true } = {}) {
        const context = await browser.newContext({ httpCredentials: { username: user, password } });
        try {
            const page = await context.newPage();
            if (watch) watchErrors(page, errors);
            return await work(page);
        } finally {
            await context.close();
        }
    }

    async function open(page, target, status = 200) {
        const response = await page.goto(`${base()}${target}`);
        assert.equal(response.status(), status, `${target} should answer ${status}`);
        return response;
    }

    // The owner's way to a setting: the menu link above the mailbox page.
    async function openSetting(page, link) {
        await open(page, '/?action=mailbox');
        const menuLink = page.locator('.menu').getByRole('link', { name: link, exact: true });
        await Promise.all([page.waitForNavigation(), menuLink.click()]);
    }

    async function press(page, button) {
        const [response] = await Promise.all([
            page.waitForNavigation(),
            page.getByRole('button', { name: button, exact: true }).click(),
        ]);
        assert.equal(response.status(), 200, `"${button}" should answer 200`);
    }

    const bodyText = (page) => page.locator('body').innerText();
    const refusal = (page) => page.locator('font[color="red"]').innerText();
    const fieldValues = (page, name) => page.locator(`input[name="${name}"]`)
        .evaluateAll((fields) => fields.map((field) => field.value));

    before(async () => {
        ({ port, corvane, server, root } = await startInstallation({
            passwords,
            prepare: (copy) => prepareCorvane(copy, maiserPassword),
        }));
        original = {
            aliases: fs.readFileSync(path.join(options.demo, 'ALIAS.DAT')),
            users: fs.readFileSync(path.join(options.demo, 'MAIL', 'CMAIL.USR'), 'latin1'),
        };
        browser = await chromium.launch({ executablePath: options.browser, args: ['--no-sandbox'] });
    });

    after(async () => {
        await browser?.close();
        await server?.stop();
    });

    describe('autoreply, as the owner', () => {
        const folder = () => mailFile('alice');

        // A date field takes 2027-01-11; anything else is typed as a browser without date fields
        // lets it be, into the text field it shows instead.
        async function fillDate(page, name, value) {
            const field = page.locator(`input[name="${name}"]`);
            assert.equal(await field.getAttribute('type'), 'date');
            if (value !== '' && !/^\d{4}-\d{2}-\d{2}$/.test(value)) await field.evaluate((input) => { input.type = 'text'; });
            await field.fill(value);
        }

        async function fillAutoreply(page, { text, start, end, active, exceptions }) {
            await page.locator('textarea[name="areply"]').fill(text);
            await fillDate(page, 'arStart', start);
            await fillDate(page, 'arEnd', end);
            await page.locator('input[name="active"]').setChecked(active);
            if (exceptions !== undefined) await page.locator('textarea[name="exceptions"]').fill(exceptions);
        }

        async function formShown(page) {
            return {
                text: await page.locator('textarea[name="areply"]').inputValue(),
                start: await page.locator('input[name="arStart"]').inputValue(),
                end: await page.locator('input[name="arEnd"]').inputValue(),
                active: await page.locator('input[name="active"]').isChecked(),
                exceptions: await page.locator('textarea[name="exceptions"]').inputValue(),
            };
        }

        // The rule line ends in ", 1" when the text's first "~" starts one of Corvane's tokens.
        const dated = [
            {
                why: 'markup, an ampersand and a Windows-1252 letter',
                text: 'Away until 15 January.\n<b>Caf\u00e9</b> & </textarea> are text',
                start: '2027-01-01', end: '2027-01-15', flag: false,
            },
            { why: 'a token first', text: 'Dear ~N,\nI am away.', start: '2027-02-01', end: '2027-02-28', flag: true },
            { why: 'a plain tilde first', text: 'About ~5 days, ~N', start: '2028-02-29', end: '2028-03-01', flag: false },
        ];
        for (const { why, text, start, end, flag } of dated) {
            it(`Save stores a dated autoreply (${why}) and the page reads it back`, async () => {
                const exceptions = 'newsletter@example.com\nlist@example.org';
                await as('alice', async (page) => {
                    await openSetting(page, 'Autoreply');
                    await fillAutoreply(page, { text, start, end, active: true, exceptions });
                    await press(page, 'Save');
                    assert.deepEqual(await formShown(page), { text, start, end, active: true, exceptions },
                        'the page after Save should show the stored autoreply');
                });
                const crlf = (lines) => lines.replaceAll('\n', '\r\n');
                // Corvane's file keeps its own YYYYMMDD.
                const stored = (date) => date.replaceAll('-', '');
                assert.equal(readOrNull(path.join(folder(), 'AREPLY.CFG')),
                    `4, ${stored(start)}, ${stored(end)}, 0000, 2400, AR.TXT${flag ? ', 1' : ''}\r\n`);
                assert.equal(readOrNull(path.join(folder(), 'AR.TXT')), crlf(text));
                assert.equal(readOrNull(path.join(folder(), 'AREPLY.KFS')), crlf(exceptions));
            });
        }

        const wrongDates = [
            { start: '20270230', end: '20270301', message: 'The start date is not a date of the calendar (write it as 2027-01-11).' },
            { start: '2027-01-01', end: '2027011', message: 'The end date is not a date of the calendar (write it as 2027-01-11).' },
            { start: '2027-01-01', end: '', message: 'Enter both a start date and an end date, or neither.' },
            { start: '2027-02-01', end: '2027-01-01', message: 'The end date is before the start date.' },
            { start: '20270201', end: '20270101', message: 'The end date is before the start date.' },
        ];
        it('refuses wrong dates in red and changes no file', async () => {
            for (const { start, end, message } of wrongDates) {
                const stored = folderFiles(folder());
                await as('alice', async (page) => {
                    await openSetting(page, 'Autoreply');
                    await fillAutoreply(page, { text: 'Not to be stored', start, end, active: true });
                    await press(page, 'Save');
                    assert.equal(await refusal(page), `Unable to save: ${message}`, `${start}-${end}`);
                });
                assert.deepEqual(folderFiles(folder()), stored, `${start}-${end} should change no file`);
            }
        });

        it('without dates it answers until cancelled; unticked it keeps the text in AREPLY', async () => {
            const text = 'Back soon.\nAlice';
            const stored = (name) => readOrNull(path.join(folder(), name));
            await as('alice', async (page) => {
                await openSetting(page, 'Autoreply');
                await fillAutoreply(page, { text, start: '', end: '', active: true });
                await press(page, 'Save');
                const shown = await formShown(page);
                assert.deepEqual([shown.text, shown.start, shown.end, shown.active], [text, '', '', true]);
                assert.equal(stored('AREPLY.CV'), 'Back soon.\r\nAlice');
                assert.equal(stored('AREPLY.CFG'), null, 'an autoreply until cancelled has no dated rule');

                await page.locator('input[name="active"]').uncheck();
                await press(page, 'Save');
                const kept = await formShown(page);
                assert.deepEqual([kept.text, kept.active], [text, false], 'the page keeps the text, unticked');
            });
            assert.equal(stored('AREPLY'), 'Back soon.\r\nAlice', 'the switched-off text is kept in AREPLY');
            for (const name of ['AREPLY.CFG', 'AREPLY.CV', 'AR.TXT']) {
                assert.equal(stored(name), null, `a switched-off autoreply leaves no ${name}`);
            }
        });
    });

    describe('forwarding, as the owner', () => {
        const forwardFile = () => mailFile('alice', 'FORWARD');

        it('shows the stored address and an empty field; Save adds one and deletes after forwarding', async () => {
            await as('alice', async (page) => {
                await openSetting(page, 'Forwarding');
                assert.deepEqual(await fieldValues(page, 'fwd'), ['alice.home@example.net', '']);
                assert.equal(await page.locator('input[name="deletemsg"]').isChecked(), false,
                    'the demo forward delivers a copy too');
                await page.locator('input[name="fwd"]').nth(1).fill('alice.phone@example.org');
                await page.locator('input[name="deletemsg"]').check();
                await press(page, 'Save');
                assert.deepEqual(await fieldValues(page, 'fwd'),
                    ['alice.home@example.net', 'alice.phone@example.org', '']);
                assert.equal(await page.locator('input[name="deletemsg"]').isChecked(), true);
            });
            assert.equal(readOrNull(forwardFile()), 'Forward-To : alice.home@example.net\r\n' +
                'Forward-To : alice.phone@example.org\r\nDeliver-Also : N\r\n');
        });

        it('clearing every field and saving removes FORWARD', async () => {
            await as('alice', async (page) => {
                await openSetting(page, 'Forwarding');
                for (const field of await page.locator('input[name="fwd"]').all()) await field.fill('');
                await press(page, 'Save');
                assert.deepEqual(await fieldValues(page, 'fwd'), [''], 'only the empty field is left');
            });
            assert.equal(readOrNull(forwardFile()), null);
        });
    });

    describe('requests from another site', () => {
        let site;
        let siteBase;

        before(async () => {
            site = await startForeignSite(base());
            siteBase = `http://127.0.0.1:${site.address().port}`;
        });

        after(() => new Promise((resolve) => site?.close(resolve)));

        it('a forged save is refused with 403 and stores nothing', async () => {
            const forwardFile = mailFile('alice', 'FORWARD');
            const stored = readOrNull(forwardFile);
            await as('alice', async (page) => {
                const answer = page.waitForResponse((response) => response.url().startsWith(base()) &&
                    response.request().method() === 'POST' && response.status() !== 401);
                await page.goto(`${siteBase}/forged-save`);
                const response = await answer;
                assert.equal(response.status(), 403);
                assert.match(await response.text(), /403\. Cross-site request refused/);
            }, { watch: false });
            assert.equal(readOrNull(forwardFile), stored, 'FORWARD should be as it was');
            assert.ok(!(readOrNull(forwardFile) ?? '').includes('thief'));
        });

        it('a link from another site that only reads is served', async () => {
            await as('alice', async (page) => {
                await page.goto(`${siteBase}/link`);
                const [response] = await Promise.all([
                    page.waitForNavigation(),
                    page.getByRole('link', { name: 'Forwarding' }).click(),
                ]);
                assert.equal(response.status(), 200);
                assert.match(await bodyText(page), /Mailbox alice \(Alice Example\)/);
            });
        });
    });

    describe('the password', () => {
        const passwordLines = (mailbox) => readOrNull(mailFile(mailbox, 'PASSWD.CV')).split('\r\n');

        it('refuses a blank password, and the postmaster\'s, whose form is not offered; no file changes', async () => {
            const owner = readOrNull(mailFile('alice', 'PASSWD.CV'));
            await as('alice', async (page) => {
                await open(page, '/?action=mailbox&service=modpasswd');
                await page.locator('input[name="accountpasswd"]').fill('');
                await press(page, 'Save');
                assert.equal(await refusal(page), 'Unable to save: Password must not be blank.');
            });
            assert.equal(readOrNull(mailFile('alice', 'PASSWD.CV')), owner, 'alice\'s PASSWD.CV should stay');

            const postmaster = readOrNull(mailFile('Admin', 'PASSWD.CV'));
            await as('Admin', async (page) => {
                await open(page, '/?action=mailbox&account=Admin&service=modpasswd');
                assert.equal(await page.locator('input[name="accountpasswd"]').count(), 0,
                    'the postmaster\'s password form is not offered');
                // Sent anyway (by a script, which names itself), the change is still refused.
                const answer = await page.request.post(`${base()}/`, {
                    headers: { 'X-Requested-With': 'test' },
                    form: {
                        action: 'mailbox', account: 'Admin', service: 'modpasswd', save: 'Save', accountpasswd: 'x',
                    },
                });
                assert.match(await answer.text(), /Unable to save: Not allowed to change Postmaster password\./);
            });
            assert.equal(readOrNull(mailFile('Admin', 'PASSWD.CV')), postmaster, 'Admin\'s PASSWD.CV should stay');
        });

        it('is an empty password field; Save changes it, and the new one logs in', async () => {
            const changed = newPassword();
            await as('alice', async (page) => {
                const [response] = await Promise.all([
                    page.waitForResponse((answer) => answer.url().includes('service=modpasswd')),
                    openSetting(page, 'Password'),
                ]);
                assert.ok(!(await response.text()).includes(passwords.alice),
                    'the page source should not hold the current password');
                const field = page.locator('input[name="accountpasswd"]');
                assert.equal(await field.getAttribute('type'), 'password');
                assert.equal(await field.inputValue(), '');
                await field.fill(changed);
                await page.locator('input[name="accountpasswd2"]').fill(changed);
                await press(page, 'Save');
                assert.match(await bodyText(page), /Password has been changed\./);
            // The page after the change asks for its style and logo with the old login, which is
            // refused: that is what prompts the owner for the new password, as the page says.
            }, { watch: false });
            const [comment, access, ...rest] = passwordLines('alice');
            assert.equal(access.slice(0, 13).toUpperCase(), 'POP3_ACCESS: ');
            assert.equal(access.slice(13), changed);
            assert.deepEqual([comment, ...rest], ['# Corvane User Information File', 'APOP_secret: ', '']);

            await as('alice', (page) => open(page, '/?action=mailbox', 401), { watch: false });
            passwords.alice = changed;
            await as('alice', (page) => open(page, '/?action=mailbox'));
        });
    });

    describe('the administrator\'s tools', () => {
        // The Mailboxes form, for `mailbox` with the setting chosen by its label.
        async function mailboxSettings(page, mailbox, setting) {
            await open(page, '/?model=mailbox');
            await page.locator('input[name="account"]').fill(mailbox);
            await page.locator('select[name="service"]').selectOption({ label: setting });
            await press(page, 'Mailbox settings');
        }

        it('"Mailbox settings" opens each setting of the chosen mailbox', async () => {
            const forms = {
                'Messages and size': null,
                Autoreply: 'textarea[name="areply"]',
                Forwarding: 'input[name="fwd"]',
                Password: 'input[name="accountpasswd"][type="password"]',
            };
            await as('Admin', async (page) => {
                for (const [setting, form] of Object.entries(forms)) {
                    await mailboxSettings(page, 'bob', setting);
                    assert.match(await bodyText(page), /Mailbox bob \(Bob Example\)\s+Messages in inbox: 3/,
                        setting);
                    for (const shown of Object.values(forms).filter(Boolean)) {
                        assert.equal(await page.locator(shown).count() > 0, shown === form,
                            `${setting} should ${shown === form ? '' : 'not '}show ${shown}`);
                    }
                }
            });
        });

        it('"IMAP lock" explains bob\'s left-over lock, removes it only with its button, then finds none', async () => {
            const lock = mailFile('bob', 'mailboxp.lck');
            assert.ok(fs.existsSync(lock), 'the demo gives bob an IMAP lock');
            await as('Admin', async (page) => {
                await mailboxSettings(page, 'bob', 'IMAP lock');
                assert.match(await bodyText(page), /This mailbox is locked\./);
                assert.ok(fs.existsSync(lock), 'opening the page leaves the lock');
                // The button asks first; only a yes removes it.
                page.once('dialog', (dialog) => dialog.dismiss());
                await page.getByRole('button', { name: 'Remove the IMAP lock' }).click();
                assert.ok(fs.existsSync(lock), 'a no leaves the lock');
                page.once('dialog', (dialog) => dialog.accept());
                await press(page, 'Remove the IMAP lock');
                assert.match(await bodyText(page), /IMAP lock removed\./);
                assert.ok(!fs.existsSync(lock), 'the lock file should be gone');
                await mailboxSettings(page, 'bob', 'IMAP lock');
                assert.match(await bodyText(page), /No IMAP lock present\./);
            });
        });

        async function newUser(page, { account, fullName, password, again }) {
            await open(page, '/?model=newuser');
            await page.locator('input[name="accountname"]').fill(account);
            await page.locator('input[name="fullname"]').fill(fullName);
            await page.locator('input[name="accountpasswd"]').fill(password);
            await page.locator('input[name="accountpasswd2"]').fill(again ?? password);
            await press(page, 'Create');
        }

        it('"New user" creates the mailbox, registers it and asks Maiser to reload', async () => {
            const password = newPassword();
            await as('Admin', async (page) => {
                await newUser(page, { account: 'carol', fullName: 'Carol Example', password });
                assert.match(await bodyText(page), /New user carol created\./);
            });
            assert.equal(readOrNull(mailFile('CMAIL.USR')), `${original.users}U;carol;Carol Example\r\n`);
            assert.equal(readOrNull(mailFile('carol', 'PASSWD.CV')), passwordFile(password));
            const reload = readOrNull(path.join(corvane, 'QUEUE', 'reload.101'));
            assert.ok(reload, 'QUEUE/reload.101 should exist');
            assert.match(reload, new RegExp(`^PASSWORD ${maiserPassword}\r\nRELOAD USERS\r\n$`, 'm'));
            await as('carol', async (page) => {
                await open(page, '/?action=mailbox');
                assert.match(await bodyText(page), /Mailbox carol \(Carol Example\)/);
            }, { password });
        });

        it('"New user" refuses a taken name or a missing field, changing no file', async () => {
            const refusals = [
                { account: 'bob', fullName: 'Bob Again', password: 'x', message: 'A user named bob already exists.' },
                {
                    account: 'dave smith', fullName: 'Dave Smith', password: 'x',
                    message: 'A mailbox name holds only letters, digits, ".", "-" and "_", and "dave smith" holds others.',
                },
                {
                    account: 'dave', fullName: 'Dave', password: 'x', again: 'y',
                    message: 'The two passwords are not the same: type the new one twice.',
                },
                { account: 'dave', fullName: '', password: 'x', message: 'Enter both the mailbox name and the full name.' },
                { account: 'dave', fullName: 'Dave', password: '', message: 'Password must not be blank.' },
            ];
            const users = readOrNull(mailFile('CMAIL.USR'));
            const bob = folderFiles(mailFile('bob'));
            await as('Admin', async (page) => {
                for (const { message, ...form } of refusals) {
                    await newUser(page, form);
                    assert.equal(await refusal(page), `Unable to save: ${message}`, JSON.stringify(form));
                }
            });
            assert.equal(readOrNull(mailFile('CMAIL.USR')), users);
            assert.deepEqual(folderFiles(mailFile('bob')), bob);
            assert.ok(!fs.existsSync(mailFile('dave')), 'no folder for a refused user');
        });

        async function newAlias(page, alias, address) {
            await open(page, '/?model=newalias');
            await page.locator('input[name="alias"]').fill(alias);
            await page.locator('input[name="realaddress"]').fill(address);
            await press(page, 'Create');
        }

        it('"New alias" adds the alias in its sorted place and keeps the old file as alias.bak', async () => {
            await as('Admin', async (page) => {
                await newAlias(page, 'Press', 'alice@demo.corvane.test');
                assert.match(await bodyText(page), /New alias Press created\./);
            });
            const demo = aliasRecords(original.aliases);
            assert.deepEqual(demo.map(([alias]) => alias), ['info', 'sales', 'webmaster']);
            // Sorted without regard to case: "Press" between "info" and "sales".
            const expected = [demo[0], ['Press', 'alice@demo.corvane.test'], ...demo.slice(1)];
            const written = fs.readFileSync(path.join(corvane, 'ALIAS.DAT'));
            assert.deepEqual(aliasRecords(written), expected);
            assert.ok(written.equals(aliasFileBytes(original.aliases.subarray(0, ALIAS_HEADER), expected)),
                'the alias file should keep its header and zero-fill every field');
            assert.ok(fs.readFileSync(path.join(corvane, 'alias.bak')).equals(original.aliases),
                'alias.bak should be the demo\'s alias file');
        });

        it('"New alias" refuses a taken alias or a missing address, changing no file', async () => {
            const refusals = [
                { alias: 'SALES', address: 'bob@demo.corvane.test', message: 'An alias named SALES already exists.' },
                {
                    alias: 'carol', address: 'carol at demo',
                    message: 'carol at demo is neither an address (name@domain) nor a mailbox of this server.',
                },
                { alias: 'support', address: '', message: 'Enter both the alias and its real address.' },
            ];
            const aliases = fs.readFileSync(path.join(corvane, 'ALIAS.DAT'));
            await as('Admin', async (page) => {
                for (const { alias, address, message } of refusals) {
                    await newAlias(page, alias, address);
                    assert.equal(await refusal(page), `Unable to save: ${message}`, alias);
                }
            });
            assert.ok(fs.readFileSync(path.join(corvane, 'ALIAS.DAT')).equals(aliases));
            assert.ok(fs.readFileSync(path.join(corvane, 'alias.bak')).equals(original.aliases));
        });
    });

    describe('aliases in their list, and forms left unsaved', () => {
        const aliasFile = () => path.join(corvane, 'ALIAS.DAT');

        it('an alias is edited from the list, refused with a reason when its target is no address', async () => {
            await as('Admin', async (page) => {
                await open(page, '/?action=aliases');
                const row = page.locator('table.alias-list tbody tr').filter({ hasText: 'webmaster' });
                await Promise.all([page.waitForNavigation(), row.getByRole('link', { name: /^Edit/ }).click()]);
                assert.equal(await page.title(), 'Alias webmaster \u2014 Corvane web tools');
                await page.locator('input[name="realaddress"]').fill('carol at demo');
                await press(page, 'Save');
                assert.equal(await refusal(page),
                    'Unable to save: carol at demo is neither an address (name@domain) nor a mailbox of this server.');
                assert.equal(await page.locator('input[name="realaddress"]').inputValue(), 'carol at demo');
                const before = fs.readFileSync(aliasFile());
                await page.locator('input[name="realaddress"]').fill('bob');
                await press(page, 'Save');
                assert.match(await bodyText(page), /Alias webmaster changed\./);
                assert.ok(aliasRecords(fs.readFileSync(aliasFile())).some(([alias, to]) => alias === 'webmaster' && to === 'bob'));
                assert.ok(fs.readFileSync(path.join(corvane, 'alias.bak')).equals(before), 'the old file kept as alias.bak');
            });
        });

        it('an alias is removed from the list only once its removal is confirmed', async () => {
            await as('Admin', async (page) => {
                await open(page, '/?action=aliases');
                const remove = page.locator('table.alias-list tbody tr').filter({ hasText: 'webmaster' })
                    .getByRole('button', { name: /^Remove/ });
                page.once('dialog', (dialog) => dialog.dismiss());
                await remove.click();
                assert.ok(aliasRecords(fs.readFileSync(aliasFile())).some(([alias]) => alias === 'webmaster'),
                    'a no keeps the alias');
                page.once('dialog', (dialog) => {
                    assert.match(dialog.message(), /^Remove the alias webmaster\?/);
                    dialog.accept();
                });
                await Promise.all([page.waitForNavigation(), remove.click()]);
                assert.match(await bodyText(page), /Alias webmaster removed\./);
                assert.ok(!aliasRecords(fs.readFileSync(aliasFile())).some(([alias]) => alias === 'webmaster'));
                assert.equal(await page.locator('table.alias-list tbody tr').filter({ hasText: 'webmaster' }).count(), 0);
                // The audit trail has both changes.
                await open(page, '/');
                const trail = await bodyText(page);
                assert.match(trail, /alias removed: webmaster for bob/);
                assert.match(trail, /alias changed: webmaster for bob \(was webmaster for /);
            });
        });

        it('leaving a changed form asks first; an unchanged one or its own Save never asks', async () => {
            await as('alice', async (page) => {
                await openSetting(page, 'Forwarding');
                let asked = 0;
                page.on('dialog', (dialog) => { asked += 1; dialog.dismiss(); });
                // Unchanged: the menu leads on without a question.
                await Promise.all([page.waitForNavigation(), page.locator('.menu').getByRole('link', { name: 'Autoreply', exact: true }).click()]);
                assert.equal(asked, 0);
                await page.locator('textarea[name="areply"]').fill('Typed and not saved');
                await page.locator('.menu').getByRole('link', { name: 'Forwarding', exact: true }).click();
                await page.waitForTimeout(300);
                assert.equal(asked, 1, 'the question comes');
                assert.match(page.url(), /service=autoreply/, 'a no keeps the page and what was typed');
                assert.equal(await page.locator('textarea[name="areply"]').inputValue(), 'Typed and not saved');
                await page.locator('input[name="active"]').setChecked(false);
                await press(page, 'Save');
                assert.equal(asked, 1, 'its own Save does not ask');
            });
        });
    });

    describe('the audit trail', () => {
        // The rows of the section under its heading, each as its cells' texts.
        const trailRows = (page, heading) => page.locator('td', { has: page.getByRole('heading', { name: heading }) })
            .locator('table.audit-trail tbody tr')
            .evaluateAll((rows) => rows.map((row) => [...row.cells].map((cell) => cell.innerText)));

        it('shows the owner the administrator\'s reads, and the administrator every change', async () => {
            await as('Admin', (page) => open(page, '/?action=mailbox&account=alice&service=readmail'));
            await as('alice', async (page) => {
                await open(page, '/?action=mailbox');
                const rows = await trailRows(page, 'Changes and reads of this mailbox (latest entries)');
                assert.deepEqual(rows[0].slice(1, 3), ['127.0.0.1', 'Admin']);
                assert.match(rows[0][3], /^messages read: 1 to \d+$/);
                assert.match(rows[0][0], /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4}$/);
                assert.ok(rows.some((row) => row[3] === 'password changed'), JSON.stringify(rows));
                assert.ok(rows.every((row) => row.length === 4), 'an owner\'s rows name no mailbox');
            });
            await as('Admin', async (page) => {
                await open(page, '/');
                const rows = await trailRows(page, 'Audit trail (latest entries)');
                assert.deepEqual(rows[0].slice(1, 4), ['127.0.0.1', 'Admin', 'alice']);
                assert.match(rows[0][4], /^messages read: 1 to \d+$/);
                assert.ok(rows.some((row) => row[2] === 'Admin' && row[3] === 'carol'
                    && row[4] === 'user created: Carol Example'), JSON.stringify(rows));
            });
            const trail = fs.readFileSync(path.join(root, 'audit.log'), 'latin1');
            for (const password of Object.values(passwords)) {
                assert.ok(!trail.includes(password), 'the trail holds no password');
            }
        });
    });

    it('raises no script or console errors in the pages', () => {
        assert.deepEqual(errors.scriptErrors, [], 'the pages raised script errors');
        assert.deepEqual(errors.consoleErrors, [], 'the pages logged errors to the console');
    });

    it('stops cleanly on Ctrl-C', async () => {
        await browser.close();
        assert.equal(await server.stop(), 0, `the server should exit with 0; its log:\n${server.log()}`);
    });
});
