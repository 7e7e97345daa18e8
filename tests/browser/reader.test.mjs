// The mailbox reader as a user meets it in a real browser (headless Chromium): the header switch,
// paging, deleting marked messages and the "save to file" downloads, against the real server on a
// temporary copy of the demo installation and the repository's web root.
//
// Usage: node reader.test.mjs --server PATH/corvane-http --demo DIR [--web DIR] [--browser PATH]
// Needs playwright-core (npm ci --prefix tests/browser) and Chromium (/usr/bin/chromium).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { chromium, options, startInstallation, watchErrors } from './server_fixture.mjs';

const PAGE_SIZE = 20;

// The bytes of the attachment called `name` (the last component of its file name) in a stored
// multipart message, decoded from base64.
function attachmentBytes(message, name) {
    const boundary = /boundary="?([^";\r\n]+)"?/i.exec(message)?.[1];
    assert.ok(boundary, 'the demo message with the attachment is a multipart message');
    for (const part of message.split(`--${boundary}`)) {
        const [head, ...body] = part.split('\r\n\r\n');
        const filename = /filename="([^"]*)"/i.exec(head)?.[1];
        if (filename !== undefined && filename.split(/[\\:]/).pop() === name) {
            assert.match(head, /Content-Transfer-Encoding: base64/i);
            return Buffer.from(body.join('\r\n\r\n'), 'base64');
        }
    }
    assert.fail(`the demo message holds no attachment named ${name}`);
}

const storedMessages = (folder) => fs.readdirSync(folder).filter((name) => name.endsWith('.CNM')).sort();

describe('the mailbox reader in a browser', () => {
    let port;
    let server;
    let browser;
    let page;
    let corvane;
    const errors = { scriptErrors: [], consoleErrors: [] };

    const readerUrl = (mailbox) => `http://127.0.0.1:${port}/?action=readmail&account=${mailbox}`;

    async function open(mailbox) {
        const response = await page.goto(readerUrl(mailbox));
        assert.equal(response.status(), 200, `the reader of ${mailbox} should answer 200`);
    }

    // Submits the reader's form with one of its buttons and waits for the page it answers with.
    async function submitWith(button) {
        await Promise.all([
            page.waitForNavigation(),
            page.getByRole('button', { name: button, exact: true }).click(),
        ]);
    }

    const bodyText = () => page.locator('body').innerText();
    const listedNames = () => page.locator('input[type="checkbox"][name="selected"]')
        .evaluateAll((boxes) => boxes.map((box) => box.value));
    const messageBlocks = (text) => text.split('Message file:').length - 1;

    // Every "save to file" link with the text of the line it ends.
    const saveLinks = () => page.getByRole('link', { name: 'save to file' }).evaluateAll((links) =>
        links.map((link) => ({
            href: link.getAttribute('href'),
            line: (link.previousSibling?.textContent ?? '').trim(),
        })));

    async function download(href) {
        const [saved] = await Promise.all([
            page.waitForEvent('download'),
            page.locator(`a[href="${href}"]`).click(),
        ]);
        assert.equal(await saved.failure(), null, `the download of ${href} should complete`);
        return { name: saved.suggestedFilename(), bytes: fs.readFileSync(await saved.path()) };
    }

    before(async () => {
        const password = crypto.randomBytes(8).toString('hex');
        ({ port, corvane, server } = await startInstallation({ passwords: { Admin: password } }));
        browser = await chromium.launch({ executablePath: options.browser, args: ['--no-sandbox'] });
        const context = await browser.newContext({ httpCredentials: { username: 'Admin', password } });
        page = await context.newPage();
        watchErrors(page, errors);
    });

    after(async () => {
        await browser?.close();
        await server?.stop();
    });

    it('lists 20 messages and switches message 1 between its short and its raw headers', async () => {
        await open('Admin');
        const text = await bodyText();
        assert.equal(messageBlocks(text), PAGE_SIZE, 'page 1 should hold 20 message blocks');
        assert.match(text, /Messages 1 to 20 of 25/, 'page 1 should say which messages it shows');
        const short = page.locator('#shdrs1');
        const raw = page.locator('#fhdrs1');
        assert.ok(await short.isVisible(), 'the short headers of message 1 are shown at first');
        assert.ok(await raw.isHidden(), 'the raw headers of message 1 are hidden at first');

        await page.locator('a[href="#hdrs1"]', { hasText: /^show$/ }).click();
        assert.ok(await raw.isVisible(), '"show" should reveal the raw headers of message 1');
        assert.match(await raw.innerText(), /^Received: from .*\nMessage-ID: /ms,
            'the raw block should hold the stored header lines');
        assert.ok(await short.isHidden(), '"show" should hide the short headers of message 1');
        assert.ok(await page.locator('#fhdrs2').isHidden(), '"show" of message 1 leaves message 2 alone');

        await page.locator('a[href="#hdrs1"]', { hasText: /^hide$/ }).click();
        assert.ok(await raw.isHidden(), '"hide" should hide the raw headers again');
        assert.ok(await short.isVisible(), '"hide" should bring the short headers back');
    });

    it('"Show more" pages on to messages 21 to 25, the rest of the folder', async () => {
        await open('Admin');
        const first = await listedNames();
        await submitWith('Show more');
        const text = await bodyText();
        assert.match(text, /Messages 21 to 25 of 25/, 'page 2 should show messages 21 to 25');
        assert.equal(messageBlocks(text), 5, 'page 2 should hold 5 message blocks');
        assert.equal(await page.getByRole('button', { name: 'Show more' }).count(), 0,
            'the last page offers no "Show more"');
        assert.deepEqual([...first, ...await listedNames()].sort(),
            storedMessages(path.join(corvane, 'MAIL', 'Admin')),
            'the two pages together should list every stored message once');
    });

    it('"Delete" removes the marked messages, from the listing and from the folder', async () => {
        const folder = path.join(corvane, 'MAIL', 'Admin');
        const stored = storedMessages(folder);
        await open('Admin');
        const names = await listedNames();
        const next = await page.locator('input[type="hidden"][name="previous"]').inputValue();
        const marked = [names[1], names[4]];
        for (const name of marked) await page.locator(`input[name="selected"][value="${name}"]`).check();
        page.once('dialog', (dialog) => dialog.accept());  // the question before deleting
        await submitWith('Delete');
        // The form sends "previous" with Delete too, so the answer is the page after the first.
        assert.match(await bodyText(), /Message count: 23\b/,
            'the page after "Delete" should count the messages left');
        assert.equal((await listedNames())[0], next,
            'the page after "Delete" should start where "Show more" would');

        assert.deepEqual(storedMessages(folder), stored.filter((name) => !marked.includes(name)),
            'the marked messages, and only those, should be gone from the folder');
        await open('Admin');
        const text = await bodyText();
        for (const name of marked) {
            assert.ok(!text.includes(`Message file: ${name}`), `${name} should be gone from the listing`);
        }
        assert.equal(messageBlocks(text), PAGE_SIZE, 'page 1 should still hold 20 message blocks');
    });

    it('"save to file" downloads an attachment and a whole message', async () => {
        const folder = path.join(corvane, 'MAIL', 'alice');
        await open('alice');
        const links = await saveLinks();
        // "Attachment: report.pdf (PDF document, 603 bytes)", its type in words and its size.
        const pdf = links.find((link) => /^Attachment: \S+ \(PDF document, \d+ bytes\)$/.test(link.line));
        assert.ok(pdf, `alice's listing should offer a PDF attachment; its links: ${JSON.stringify(links)}`);
        const msgid = new URLSearchParams(pdf.href.split('?')[1]).get('msgid');
        const name = pdf.line.split(' ')[1];
        const stored = fs.readFileSync(path.join(folder, msgid));

        const part = await download(pdf.href);
        assert.equal(part.name, name, 'the attachment is saved under its own file name');
        assert.equal(part.bytes.subarray(0, 5).toString('latin1'), '%PDF-',
            'the attachment is the PDF itself');
        assert.ok(part.bytes.equals(attachmentBytes(stored.toString('latin1'), name)),
            `the attachment's ${part.bytes.length} bytes should be the decoded part`);

        const whole = links.find((link) => link.line.startsWith(`Message file: ${msgid} `));
        assert.ok(whole, `the block of ${msgid} should have a "save to file" link for the message`);
        assert.equal(Number(/(\d+) bytes\)$/.exec(pdf.line)[1]), part.bytes.length, 'the size said is the size saved');
        const message = await download(whole.href);
        const subject = /^Subject: (.*?)\r?$/m.exec(stored.toString('latin1'))[1];
        assert.equal(message.name, `${subject}.eml`, 'the whole message is saved as a message file named by its subject');
        assert.ok(message.bytes.equals(stored), 'the whole message is saved byte for byte');
    });

    // What older mail programs send: a multipart without its boundary, and a file uuencoded in the
    // text; and a subject no file system takes as a name.
    it('shows an unsplit multipart\'s text, lists uuencoded files and names downloads safely', async () => {
        const folder = path.join(corvane, 'MAIL', 'bob');
        const uuencoded = 'begin 644 notes.txt\r\n42&5L;&\\L(&]L9"!G871E=V%Y(0H \r\n`\r\nend\r\n';
        const messages = {
            'C0000001.CNM': 'Subject: No boundary\r\nContent-Type: multipart/mixed\r\n\r\nHello Bob, in plain words.\r\n',
            'C0000002.CNM': `Subject: ../Notes: "old" =?UTF-8?Q?=C3=A9?=\r\n\r\nThe notes:\r\n${uuencoded}Bye\r\n`,
        };
        for (const [name, text] of Object.entries(messages)) fs.writeFileSync(path.join(folder, name), text, 'latin1');
        try {
            await page.goto(`${readerUrl('bob')}&msgid=C0000001.CNM`);
            assert.equal(await page.locator('textarea:visible').inputValue(), 'Hello Bob, in plain words.\r\n\r\n'.replace(/\r/g, ''));
            await page.goto(`${readerUrl('bob')}&msgid=C0000002.CNM`);
            assert.match(await page.locator('textarea:visible').inputValue(), /^The notes:\n\[Attachment: notes.txt\]\nBye/);
            const links = await saveLinks();
            const notes = links.find((link) => link.line === 'Attachment: notes.txt (File, 20 bytes)');
            assert.ok(notes, `the uuencoded file is listed; the links: ${JSON.stringify(links)}`);
            const file = await download(notes.href);
            assert.equal(file.name, 'notes.txt');
            assert.equal(file.bytes.toString('latin1'), 'Hello, old gateway!\n');
            const whole = links.find((link) => link.line.startsWith('Message file: C0000002.CNM '));
            const message = await download(whole.href);
            assert.equal(message.name, 'Notes old \u00e9.eml', 'no folder, colon or quote in the name, and UTF-8 kept');
        } finally {
            for (const name of Object.keys(messages)) fs.rmSync(path.join(folder, name));
        }
    });

    it('an opened message shows its text once, its source behind "Show source", and pages both ways', async () => {
        await open('alice');
        const names = await listedNames();  // in the reader's order
        assert.equal(names.length, storedMessages(path.join(corvane, 'MAIL', 'alice')).length);
        // A single-part message, whose stored body is its source.
        let at = -1;
        for (let i = 1; i < names.length - 1 && at < 0; i++) {
            const response = await page.goto(`${readerUrl('alice')}&msgid=${names[i]}`);
            assert.equal(response.status(), 200);
            if (await page.locator('details.source').count() === 1) at = i;
        }
        assert.ok(at > 0, 'the demo has a single-part message');
        assert.match(await bodyText(), new RegExp(`Message ${at + 1} of ${names.length}`));
        const source = page.locator('details.source');
        assert.equal(await source.evaluate((details) => details.open), false, 'the source starts hidden');
        assert.equal(await page.locator('textarea:visible').count(), 1, 'the text is shown once');
        await source.locator('summary').click();
        assert.equal(await page.locator('textarea:visible').count(), 2, '"Show source" shows the stored bytes');

        const paging = (name) => page.locator('p.paging').getByRole('link', { name, exact: true });
        for (const [link, to] of [['Next', at + 1], ['Previous', at], ['Last', names.length - 1], ['First', 0]]) {
            await Promise.all([page.waitForNavigation(), paging(link).click()]);
            assert.match(await bodyText(), new RegExp(`Message ${to + 1} of ${names.length}`), link);
            assert.equal((await listedNames())[0], names[to], link);
        }
        assert.equal(await paging('Previous').count(), 0, 'the first message has no previous one');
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
