// Pages in any language (PageCharset=UTF-8) in a real browser (headless Chromium): a Polish and a
// Russian message in the reader of a Windows-1250 installation, their part download, non-Latin
// autoreplies stored in the code page of Corvane's files and read back, and the refusal of text
// those files cannot hold, in UTF-8 pages and in pages of the system's code page.
//
// Usage: node charset.test.mjs --server PATH/corvane-http --demo DIR [--web DIR] [--browser PATH]
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { chromium, options, startInstallation, watchErrors } from './server_fixture.mjs';

const newPassword = () => crypto.randomBytes(8).toString('hex');
const crlf = (lines) => lines.join('\r\n') + '\r\n';

// A Polish message in ISO-8859-2 and a Russian one in KOI8-R and UTF-8, in bob's mailbox.
const POLISH = crlf([
    'From: =?ISO-8859-2?Q?Pawe=B3_Zieli=F1ski?= <pawel@example.pl>',
    'To: Bob Example <bob@demo.corvane.test>',
    'Subject: =?ISO-8859-2?Q?Spotkanie_w_=B6rod=EA?=',
    'Date: Wed, 19 Feb 2025 09:00:00 +0100',
    'MIME-Version: 1.0',
    'Content-Type: text/plain; charset=ISO-8859-2',
    'Content-Transfer-Encoding: quoted-printable',
    '',
    'Dzie=F1 dobry, zapraszam na spotkanie w =B6rod=EA.',
    'Pawe=B3 Zieli=F1ski',
]);
const RUSSIAN = crlf([
    `From: =?KOI8-R?B?${Buffer.from([0xE9, 0xD7, 0xC1, 0xCE, 0x20, 0xF0, 0xC5, 0xD4, 0xD2, 0xCF, 0xD7]).toString('base64')}?= <ivan@example.ru>`,
    'To: Bob Example <bob@demo.corvane.test>',
    `Subject: =?UTF-8?B?${Buffer.from('Отпуск до понедельника').toString('base64')}?=`,
    'Date: Thu, 20 Feb 2025 10:00:00 +0300',
    'MIME-Version: 1.0',
    'Content-Type: text/plain; charset=utf-8',
    'Content-Transfer-Encoding: base64',
    '',
    Buffer.from('Привет! Я в отпуске до понедельника.\r\nИван').toString('base64'),
]);
const RUSSIAN_BODY = 'Привет! Я в отпуске до понедельника.\r\nИван';

describe('pages in any language in a browser', () => {
    const passwords = { Admin: newPassword(), bob: newPassword() };
    const errors = { scriptErrors: [], consoleErrors: [] };
    const installations = {};
    let browser;

    // Runs `work` with a page logged in as bob on the installation, and its request context.
    async function asBob(installation, work) {
        const context = await browser.newContext({ httpCredentials: { username: 'bob', password: passwords.bob } });
        try {
            const page = await context.newPage();
            watchErrors(page, errors);
            return await work(page, context);
        } finally {
            await context.close();
        }
    }

    const base = (installation) => `http://127.0.0.1:${installation.port}`;
    const bobFile = (installation, name) => path.join(installation.corvane, 'MAIL', 'bob', name);
    const folderFiles = (folder) => Object.fromEntries(fs.readdirSync(folder).sort()
        .map((name) => [name, fs.readFileSync(path.join(folder, name), 'latin1')]));

    async function openAutoreply(page, installation) {
        const response = await page.goto(`${base(installation)}/?action=mailbox&service=autoreply`);
        assert.equal(response.status(), 200);
        return response;
    }

    // Saves an autoreply until cancelled and answers the page's text box and red line after it.
    async function saveAutoreply(page, installation, text) {
        await openAutoreply(page, installation);
        await page.locator('textarea[name="areply"]').fill(text);
        await page.locator('input[name="arStart"]').fill('');
        await page.locator('input[name="arEnd"]').fill('');
        await page.locator('input[name="active"]').setChecked(true);
        const [response] = await Promise.all([
            page.waitForNavigation(),
            page.getByRole('button', { name: 'Save', exact: true }).click(),
        ]);
        assert.equal(response.status(), 200);
        const red = page.locator('font[color="red"]');
        return {
            shown: await page.locator('textarea[name="areply"]').inputValue(),
            refusal: (await red.count()) > 0 ? await red.innerText() : null,
        };
    }

    before(async () => {
        const addMessages = (corvane) => {
            fs.writeFileSync(path.join(corvane, 'MAIL', 'bob', '00000004.CNM'), POLISH, 'latin1');
            fs.writeFileSync(path.join(corvane, 'MAIL', 'bob', '00000005.CNM'), RUSSIAN, 'latin1');
        };
        const utf8 = ['PageCharset=UTF-8'];
        [installations.polish, installations.russian, installations.western] = await Promise.all([
            startInstallation({ passwords, prepare: addMessages, settings: utf8, codePage: '1250' }),
            startInstallation({ passwords, settings: utf8, codePage: '1251' }),
            startInstallation({ passwords, codePage: '1252' }),
        ]);
        browser = await chromium.launch({ executablePath: options.browser, args: ['--no-sandbox'] });
    });

    after(async () => {
        await browser?.close();
        await Promise.all(Object.values(installations).map((installation) => installation.server.stop()));
        assert.deepEqual(errors, { scriptErrors: [], consoleErrors: [] }, 'no page had an error');
    });

    it('the reader shows a Polish and a Russian message on a Windows-1250 installation', async () => {
        const installation = installations.polish;
        await asBob(installation, async (page) => {
            const response = await page.goto(`${base(installation)}/?action=mailbox&service=readmail`);
            assert.equal(response.headers()['content-type'], 'text/html; charset=UTF-8');
            assert.equal(await page.evaluate(() => document.characterSet), 'UTF-8');
            assert.equal(await page.locator('meta[charset]').getAttribute('charset'), 'UTF-8',
                'the template declares the charset it is sent in');
            const text = await page.locator('body').innerText();
            for (const line of ['From: Paweł Zieliński <pawel@example.pl>', 'Subject: Spotkanie w środę',
                'From: Иван Петров <ivan@example.ru>', 'Subject: Отпуск до понедельника']) {
                assert.ok(text.includes(line), `the reader shows "${line}"`);
            }
            const boxes = await page.locator('textarea').evaluateAll((areas) => areas.map((area) => area.value));
            assert.ok(boxes.includes('Dzień dobry, zapraszam na spotkanie w środę.\nPaweł Zieliński\n'),
                `the Polish body is shown whole: ${JSON.stringify(boxes)}`);
            assert.ok(boxes.includes(`${RUSSIAN_BODY.replace('\r\n', '\n')}\n`), 'the Russian body is shown whole');
        });
    });

    it('a text part downloads in UTF-8 and says so', async () => {
        const installation = installations.polish;
        await asBob(installation, async (page, context) => {
            const response = await context.request.get(
                `${base(installation)}/?action=exec&msgid=00000005.CNM&account=bob&streampart=0`);
            assert.equal(response.status(), 200);
            assert.equal(response.headers()['content-type'], 'TEXT/PLAIN; charset=UTF-8');
            assert.equal((await response.body()).toString('utf8'), RUSSIAN_BODY);
        });
    });

    const autoreplies = [
        {
            installation: 'polish', language: 'Polish', codePage: 'Windows-1250', text: 'Paweł Zieliński jest na urlopie do środy.',
            bytes: Buffer.from('Pawe\xb3 Zieli\xf1ski jest na urlopie do \x9crody.', 'latin1'),
        },
        {
            installation: 'russian', language: 'Russian', codePage: 'Windows-1251', text: 'Я в отпуске до понедельника.',
            bytes: Buffer.from('\xdf \xe2 \xee\xf2\xef\xf3\xf1\xea\xe5 \xe4\xee \xef\xee\xed\xe5\xe4\xe5\xeb\xfc\xed'
                + '\xe8\xea\xe0.', 'latin1'),
        },
    ];
    for (const { installation: name, language, codePage, text, bytes } of autoreplies) {
        it(`a ${language} autoreply is stored in ${codePage} and read back`, async () => {
            const installation = installations[name];
            await asBob(installation, async (page) => {
                const { shown, refusal } = await saveAutoreply(page, installation, text);
                assert.equal(refusal, null);
                assert.equal(shown, text, 'the page after Save reads the text back from the file');
            });
            assert.deepEqual(fs.readFileSync(bobFile(installation, 'AREPLY.CV')), bytes,
                `AREPLY.CV holds the text in ${codePage}`);
        });
    }

    it('Russian text is refused on a Windows-1250 installation, its characters named', async () => {
        const installation = installations.polish;
        const folder = path.dirname(bobFile(installation, 'AREPLY.CV'));
        const stored = folderFiles(folder);
        await asBob(installation, async (page) => {
            const { refusal } = await saveAutoreply(page, installation, 'Я в отпуске');
            assert.equal(refusal, "Unable to save: The autoreply text holds characters that Corvane's files "
                + '(WINDOWS-1250) cannot store: Я (U+042F), в (U+0432), о (U+043E), т (U+0442), п (U+043F), '
                + 'у (U+0443), с (U+0441), к (U+043A), е (U+0435).');
        });
        assert.deepEqual(folderFiles(folder), stored, 'the refused save changed no file');
    });

    it("in the system's code page a browser's character reference is refused, never stored", async () => {
        const installation = installations.western;
        const folder = path.dirname(bobFile(installation, 'AREPLY.CV'));
        const stored = folderFiles(folder);
        await asBob(installation, async (page) => {
            const response = await openAutoreply(page, installation);
            assert.equal(response.headers()['content-type'], 'text/html', 'no charset of its own');
            assert.equal(await page.evaluate(() => document.characterSet), 'windows-1252');
            const { refusal } = await saveAutoreply(page, installation, 'Paweł był tu');
            assert.equal(refusal, "Unable to save: The autoreply text holds characters that Corvane's files "
                + '(WINDOWS-1252) cannot store: ł (U+0142).');
        });
        assert.deepEqual(folderFiles(folder), stored, 'the refused save changed no file');
    });
});
