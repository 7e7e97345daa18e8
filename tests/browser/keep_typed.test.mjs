// A refused save keeps what was typed, in a real browser (headless Chromium): each form of the
// mailbox settings and account pages is filled in, refused, found still filled in with the red
// reason just before the field it is about, and then saved. Pages are in UTF-8 on an installation
// in Windows-1252, so text the files cannot hold is refused and must still show as it was typed.
//
// Usage: node keep_typed.test.mjs --server PATH/corvane-http --demo DIR [--web DIR] [--browser PATH]
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { chromium, options, startInstallation, watchErrors } from './server_fixture.mjs';

const newPassword = () => crypto.randomBytes(8).toString('hex');

// An alias file the server writes while no Corvane runs, and a Maiser password, without which no
// user can be created.
function prepareCorvane(corvane) {
    const ini = path.join(corvane, 'corvane.ini');
    const text = fs.readFileSync(ini, 'latin1');
    const maiserFile = path.join(corvane, 'maiser.pw');
    fs.writeFileSync(maiserFile, `${newPassword()}\r\n`);
    fs.writeFileSync(ini, text.replace('[Corvane]\r\n',
        `[Corvane]\r\naliasfile : ${path.join(corvane, 'ALIAS.DAT')}\r\n`) +
        `\r\n[Maiser]\r\nAdmin_Passwords : ${maiserFile}\r\n`, 'latin1');
}

describe('refused saves keep what was typed', () => {
    let port;
    let server;
    let browser;
    let corvane;
    const passwords = { Admin: newPassword(), alice: newPassword() };
    const errors = { scriptErrors: [], consoleErrors: [] };
    const base = () => `http://127.0.0.1:${port}`;

    async function as(user, work) {
        const context = await browser.newContext({ httpCredentials: { username: user, password: passwords[user] } });
        try {
            const page = await context.newPage();
            watchErrors(page, errors);
            return await work(page);
        } finally {
            await context.close();
        }
    }

    async function open(page, target) {
        const response = await page.goto(`${base()}${target}`);
        assert.equal(response.status(), 200, `${target} should answer 200`);
    }

    async function press(page, button) {
        const [response] = await Promise.all([
            page.waitForNavigation(),
            page.getByRole('button', { name: button, exact: true }).click(),
        ]);
        assert.equal(response.status(), 200, `"${button}" should answer 200`);
    }

    // The red reason standing just before the field (or before the label that holds it or names
    // it), with only line breaks between; null when there is none.
    const reasonBeside = (field) => field.evaluate((element) => {
        let node = (element.closest('label') ?? element).previousElementSibling;
        while (node && (node.tagName === 'BR' || (node.tagName === 'LABEL' && node.htmlFor === element.id))) {
            node = node.previousElementSibling;
        }
        return node && node.matches('font[color="red"]') ? node.innerText : null;
    });
    const reasons = (page) => page.locator('font[color="red"]').allInnerTexts();
    const values = (page, name) => page.locator(`[name="${name}"]`)
        .evaluateAll((fields) => fields.map((field) => (field.type === 'checkbox' ? field.checked : field.value)));

    before(async () => {
        ({ port, corvane, server } = await startInstallation({
            passwords, prepare: prepareCorvane, settings: ['PageCharset=UTF-8'], codePage: '1252',
        }));
        browser = await chromium.launch({ executablePath: options.browser, args: ['--no-sandbox'] });
    });

    after(async () => {
        await browser?.close();
        await server?.stop();
        assert.deepEqual(errors, { scriptErrors: [], consoleErrors: [] }, 'no page had an error');
    });

    it('the autoreply keeps its text, dates, switch and exceptions through each refusal', async () => {
        const folder = path.join(corvane, 'MAIL', 'alice');
        const stored = () => fs.readdirSync(folder).sort()
            .map((name) => [name, fs.readFileSync(path.join(folder, name), 'latin1')]);
        await as('alice', async (page) => {
            await open(page, '/?action=mailbox&service=autoreply');
            const before = stored();
            const fill = async (typed) => {
                await page.locator('textarea[name="areply"]').fill(typed.text);
                await page.locator('input[name="arStart"]').fill(typed.start);
                await page.locator('input[name="arEnd"]').fill(typed.end);
                await page.locator('input[name="active"]').setChecked(true);
                await page.locator('textarea[name="exceptions"]').fill(typed.exceptions);
            };
            const shown = async () => ({
                text: (await values(page, 'areply'))[0],
                start: (await values(page, 'arStart'))[0],
                end: (await values(page, 'arEnd'))[0],
                active: (await values(page, 'active'))[0],
                exceptions: (await values(page, 'exceptions'))[0],
            });
            const refusals = [
                {
                    typed: { text: 'Pawe\u0142 is away <b>&amp;</b>', start: '2027-01-01', end: '2027-01-15',
                        exceptions: 'list@example.org' },
                    field: 'textarea[name="areply"]',
                    reason: 'Unable to save: The autoreply text holds characters that Corvane\'s files '
                        + '(WINDOWS-1252) cannot store: \u0142 (U+0142).',
                },
                {
                    // A date field takes no impossible date; an end before the start it takes.
                    typed: { text: 'Away & back', start: '2027-03-01', end: '2027-02-28', exceptions: 'a@b.example' },
                    field: 'input[name="arEnd"]', reason: 'Unable to save: The end date is before the start date.',
                },
                {
                    typed: { text: 'Away', start: '2027-01-01', end: '', exceptions: '' },
                    field: 'input[name="arEnd"]',
                    reason: 'Unable to save: Enter both a start date and an end date, or neither.',
                },
            ];
            for (const { typed, field, reason } of refusals) {
                await fill(typed);
                await press(page, 'Save');
                assert.deepEqual(await shown(), { ...typed, active: true }, `${reason}: the form as typed`);
                assert.equal(await reasonBeside(page.locator(field)), reason);
                assert.deepEqual(await reasons(page), [reason], 'the reason stands once');
                assert.deepEqual(stored(), before, 'a refused save changes no file');
            }
            const saved = { text: 'Away until 15 January.', start: '2027-01-01', end: '2027-01-15', exceptions: '' };
            await fill(saved);
            await press(page, 'Save');
            assert.match(await page.locator('body').innerText(), /Saved\./);
            assert.deepEqual(await reasons(page), []);
            assert.deepEqual(await shown(), { ...saved, active: true }, 'the form read back from the files');
        });
    });

    it('forwarding refuses what is not an address beside its field and keeps every field', async () => {
        await as('alice', async (page) => {
            await open(page, '/?action=mailbox&service=forward');
            const fields = page.locator('input[name="fwd"]');
            const count = await fields.count();
            await fields.nth(count - 1).fill('alice at home');
            await page.locator('input[name="deletemsg"]').setChecked(true);
            const typed = await values(page, 'fwd');
            await press(page, 'Save');
            assert.deepEqual(await values(page, 'fwd'), typed);
            assert.deepEqual(await values(page, 'deletemsg'), [true]);
            assert.equal(await reasonBeside(page.locator('input[name="fwd"]').nth(count - 1)),
                'Unable to save: alice at home is not an e-mail address (name@domain).');

            await page.locator('input[name="fwd"]').nth(count - 1).fill('alice@work.example');
            await press(page, 'Save');
            assert.match(await page.locator('body').innerText(), /Saved\./);
            assert.deepEqual(await values(page, 'fwd'), [...typed.slice(0, -1), 'alice@work.example', '']);
        });
        assert.match(fs.readFileSync(path.join(corvane, 'MAIL', 'alice', 'FORWARD'), 'latin1'),
            /Forward-To : alice@work\.example\r\nDeliver-Also : N\r\n$/);
    });

    it('the password form shows its refusal beside the field and never the password', async () => {
        await as('Admin', async (page) => {
            await open(page, '/?action=mailbox&account=alice&service=modpasswd');
            // The field takes no more than 48 characters; two that differ are refused.
            const typed = 'p'.repeat(49);
            await page.locator('input[name="accountpasswd"]').fill(typed);
            assert.equal(await page.locator('input[name="accountpasswd"]').inputValue(), 'p'.repeat(48));
            await page.locator('input[name="accountpasswd2"]').fill('q'.repeat(48));
            await press(page, 'Save');
            assert.equal(await reasonBeside(page.locator('input[name="accountpasswd2"]')),
                'Unable to save: The two passwords are not the same: type the new one twice.');
            assert.deepEqual([...await values(page, 'accountpasswd'), ...await values(page, 'accountpasswd2')],
                ['', '']);
            const content = await page.content();
            assert.ok(!content.includes('pppp') && !content.includes('qqqq'), 'the typed passwords are not in the page');
            passwords.alice = newPassword();
            await page.locator('input[name="accountpasswd"]').fill(passwords.alice);
            await page.locator('input[name="accountpasswd2"]').fill(passwords.alice);
            await press(page, 'Save');
            assert.match(await page.locator('body').innerText(), /Password has been changed\./);
        });
    });

    it('"New user" keeps the name and the full name typed, not the password', async () => {
        await as('Admin', async (page) => {
            await open(page, '/?model=newuser');
            const fill = async (account, fullName, password) => {
                await page.locator('input[name="accountname"]').fill(account);
                await page.locator('input[name="fullname"]').fill(fullName);
                await page.locator('input[name="accountpasswd"]').fill(password);
                await page.locator('input[name="accountpasswd2"]').fill(password);
                await press(page, 'Create');
            };
            const refusals = [
                { typed: ['dave', '', 'secret-one'], field: 'fullname',
                    reason: 'Unable to save: Enter both the mailbox name and the full name.' },
                { typed: ['dave', 'Dawid Ko\u0142odziej', 'secret-one'], field: 'fullname',
                    reason: 'Unable to save: The full name holds characters that Corvane\'s files (WINDOWS-1252) '
                        + 'cannot store: \u0142 (U+0142).' },
                { typed: ['dave', 'Dave', ''], field: 'accountpasswd',
                    reason: 'Unable to save: Password must not be blank.' },
                { typed: ['bob', 'Bob "Again" <b>', 'secret-one'], field: 'accountname',
                    reason: 'Unable to save: A user named bob already exists.' },
                { typed: ['dave smith', 'Dave', 'secret-one'], field: 'accountname',
                    reason: 'Unable to save: A mailbox name holds only letters, digits, ".", "-" and "_", and '
                        + '"dave smith" holds others.' },
            ];
            for (const { typed, field, reason } of refusals) {
                await fill(...typed);
                assert.deepEqual([...await values(page, 'accountname'), ...await values(page, 'fullname')],
                    typed.slice(0, 2), reason);
                assert.deepEqual([...await values(page, 'accountpasswd'), ...await values(page, 'accountpasswd2')], ['', ''],
                    'the password is typed anew');
                assert.ok(!(await page.content()).includes('secret-one'), 'the typed password is not in the page');
                assert.deepEqual(await reasons(page), [reason]);
                if (field) assert.equal(await reasonBeside(page.locator(`input[name="${field}"]`)), reason);
            }
            await fill('dave', 'Dave Example', newPassword());
            assert.match(await page.locator('body').innerText(), /New user dave created\./);
            assert.deepEqual(await values(page, 'accountname'), [''], 'an empty form for the next one');
        });
        assert.ok(fs.existsSync(path.join(corvane, 'MAIL', 'dave', 'PASSWD.CV')));
    });

    it('"New alias" keeps what was typed through a missing field and an alias that exists', async () => {
        await as('Admin', async (page) => {
            await open(page, '/?model=newalias');
            const fill = async (alias, address) => {
                await page.locator('input[name="alias"]').fill(alias);
                await page.locator('input[name="realaddress"]').fill(address);
                await press(page, 'Create');
            };
            await fill('', 'alice@demo.corvane.test');
            assert.deepEqual([...await values(page, 'alias'), ...await values(page, 'realaddress')],
                ['', 'alice@demo.corvane.test']);
            assert.equal(await reasonBeside(page.locator('input[name="alias"]')),
                'Unable to save: Enter both the alias and its real address.');
            await fill('Press', 'alice@demo.corvane.test');
            assert.match(await page.locator('body').innerText(), /New alias Press created\./);
            await fill('Press', 'bob@demo.corvane.test');
            assert.deepEqual(await reasons(page), ['Unable to save: An alias named Press already exists.']);
            assert.equal(await reasonBeside(page.locator('input[name="alias"]')),
                'Unable to save: An alias named Press already exists.');
            assert.deepEqual([...await values(page, 'alias'), ...await values(page, 'realaddress')],
                ['Press', 'bob@demo.corvane.test']);
        });
    });
});
