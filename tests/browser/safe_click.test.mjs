// Safe to click, in a real browser (headless Chromium): shutting Corvane down, restarting it,
// putting it offline and deleting messages ask first, and nothing happens when the question is
// dismissed; the server control chooses no command of its own and offers the installation's
// loader; after a command the page shows the status the command left; without scripts the forms
// are sent as they are. Against the real server and the stand-in for Corvane on a temporary copy
// of the demo installation, with the repository's web root.
//
// Usage: node safe_click.test.mjs --server PATH/corvane-http --demo DIR --standin PATH/corvane-standin
//        [--web DIR] [--browser PATH]
// Needs playwright-core (npm ci --prefix tests/browser) and Chromium (/usr/bin/chromium).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, options, startInstallation, watchErrors } from './server_fixture.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// The stand-in reports this frame window, so the server sees a running Corvane as "up".
const STANDIN_OPTIONS = ['--frame-window', '4242'];

describe('safe to click', () => {
    let port;
    let server;
    let corvane;
    let standin;
    let browser;
    const passwords = {
        Admin: crypto.randomBytes(8).toString('hex'),
        alice: crypto.randomBytes(8).toString('hex'),
    };
    const base = () => `http://127.0.0.1:${port}`;

    // Every line the stand-in wrote to its core log so far, and the commands among them.
    const coreLog = () => fs.readdirSync(path.join(corvane, 'LOGS'))
        .filter((name) => /^CORV.*\.LOG$/i.test(name))
        .map((name) => fs.readFileSync(path.join(corvane, 'LOGS', name), 'latin1'))
        .join('');
    const pipeCommands = () => coreLog().split(/\r?\n/)
        .filter((line) => / from pipe/.test(line) && !/\((status|frame window)\) from pipe/.test(line));
    // The server's own log lines of the administrator's commands since line `from`.
    const adminCommandsSince = (from) => server.output.slice(from).filter((line) =>
        /^\[session\] (Admin command |Unknown command|\S+ command sent to Corvane)/.test(line));

    before(async () => {
        ({ port, corvane, server, standin } = await startInstallation({
            passwords,
            standin: true,
            standinOptions: STANDIN_OPTIONS,
            // The installation's loader.exe starts the stand-in again, as Corvane's loader would.
            prepare: (copy) => execFileSync(path.resolve(here, '../../tools/corvane-standin/install-loader.sh'),
                [copy, path.resolve(options.standin), ...STANDIN_OPTIONS]),
        }));
        browser = await chromium.launch({ executablePath: options.browser, args: ['--no-sandbox'] });
    });

    after(async () => {
        await browser?.close();
        await server?.stop();
        await standin?.stop();
        // The stand-in that the loader started for this test, by the process id the loader wrote.
        const pidFile = corvane && path.join(corvane, 'standin.pid');
        if (pidFile && fs.existsSync(pidFile)) {
            const pid = Number(fs.readFileSync(pidFile, 'utf8').trim());
            const alive = () => {
                try {
                    process.kill(pid, 0);
                    return true;
                } catch {
                    return false;
                }
            };
            try {
                process.kill(pid, 'SIGTERM');
            } catch {
                // It has ended already.
            }
            // It still writes its files while it ends; the installation is removed only after.
            for (let waited = 0; alive() && waited < 10000; waited += 50)
                await new Promise((resolve) => setTimeout(resolve, 50));
        }
    });

    // A fresh browser context logged in as the user, its questions answered by `answer` and
    // recorded in `asked`, its errors watched.
    async function as(user, work, { answer = 'dismiss', javaScriptEnabled = true } = {}) {
        const context = await browser.newContext({
            httpCredentials: { username: user, password: passwords[user] },
            javaScriptEnabled,
        });
        const errors = { scriptErrors: [], consoleErrors: [] };
        const asked = [];
        try {
            const page = await context.newPage();
            watchErrors(page, errors);
            page.on('dialog', async (dialog) => {
                asked.push({ type: dialog.type(), message: dialog.message() });
                await (answer === 'accept' ? dialog.accept() : dialog.dismiss());
            });
            await work(page, asked);
            assert.deepEqual(errors, { scriptErrors: [], consoleErrors: [] }, `the pages of ${user} had errors`);
        } finally {
            await context.close();
        }
    }

    async function open(page, target) {
        const response = await page.goto(`${base()}${target}`);
        assert.equal(response.status(), 200, `${target} should answer 200`);
    }

    // Clicks the button that sends the page, and waits for the answer.
    async function press(page, name) {
        const [response] = await Promise.all([
            page.waitForNavigation(),
            page.getByRole('button', { name, exact: true }).click(),
        ]);
        return response;
    }

    // Clicks the button of a page that is not to be sent: the page stays as it is. The request
    // log shows what the browser sent all the same (requestsAfter).
    async function pressUnsent(page, name) {
        let navigated = false;
        const onNavigation = (frame) => { if (frame === page.mainFrame()) navigated = true; };
        page.on('framenavigated', onNavigation);
        await page.getByRole('button', { name, exact: true }).click();
        await page.waitForTimeout(1000);
        page.off('framenavigated', onNavigation);
        assert.equal(navigated, false, `"${name}" should leave the page as it is`);
    }

    // The pages the browser sent since line `from` of the server's log: a plain request of the
    // test marks the end, as the lines of a request are written before it is answered.
    async function requestsAfter(from, page) {
        const mark = `end-of-case=${crypto.randomBytes(4).toString('hex')}`;
        await page.request.get(`${base()}/?action=logs&${mark}`);
        const end = await server.lineIndex((line) => line.includes(mark), from);
        return server.output.slice(from, end).filter((line) => line.startsWith('[request] Command POST '));
    }

    const heading = (page) => page.locator('h3').filter({ hasText: 'Corvane status:' }).locator('img');

    it('the server control chooses no command, will not send none, and offers the loader', async () => {
        await as('Admin', async (page, asked) => {
            await open(page, '/?model=control');
            const command = page.getByLabel('Command', { exact: true });
            assert.equal(await command.inputValue(), '', 'no command is chosen at first');
            assert.equal(await page.getByLabel('Start through loader.exe').count(), 1,
                'the installation has a loader, and the form offers it');
            assert.equal(await heading(page).getAttribute('title'), 'Server is up');

            const from = server.output.length;
            await pressUnsent(page, 'Send');
            assert.ok(await command.evaluate((list) => list.validity.valueMissing), 'the list asks for a choice');
            assert.deepEqual(await requestsAfter(from, page), []);
            assert.deepEqual(asked, []);
        });
    });

    it('shutting down, restarting and putting offline ask first, and a dismissed question sends nothing', async () => {
        const questions = {
            exit: /^Shut Corvane down\?/,
            restart: /^Restart Corvane\?/,
            offline: /^Put Corvane offline\?/,
        };
        await as('Admin', async (page, asked) => {
            for (const [value, question] of Object.entries(questions)) {
                await open(page, '/?model=control');
                const from = server.output.length;
                const commandsBefore = pipeCommands().length;
                await page.getByLabel('Command', { exact: true }).selectOption(value);
                await pressUnsent(page, 'Send');
                assert.equal(asked.length, 1, `${value}: one question`);
                assert.equal(asked[0].type, 'confirm');
                assert.match(asked[0].message, question);
                asked.length = 0;
                assert.deepEqual(await requestsAfter(from, page), [], `${value}: nothing was sent`);
                assert.deepEqual(pipeCommands().slice(commandsBefore), [], `${value}: no command reached Corvane`);
                assert.deepEqual(adminCommandsSince(from), [], `${value}: the server carried out nothing`);
            }
        });
    });

    it('putting online asks nothing, and the page says what was sent and shows the status after it', async () => {
        await as('Admin', async (page, asked) => {
            await open(page, '/?model=control');
            await page.getByLabel('Command', { exact: true }).selectOption('online');
            const response = await press(page, 'Send');
            assert.equal(response.status(), 200);
            assert.deepEqual(asked, []);
            const text = await page.locator('main').innerText();
            // In the user's words, with what Corvane did, read back from it.
            assert.match(text, /Server command sent\s+Going online requested\. Corvane is online\./);
            assert.ok(text.indexOf('Going online requested.') < text.indexOf('Program version'),
                'the status follows the command');
            assert.match(text, /SMTP server - running/);
            assert.deepEqual(adminCommandsSince(0), ['[session] Admin command online received',
                '[session] online command sent to Corvane']);
        });
    });

    it('without scripts the control form is sent as it is', async () => {
        await as('Admin', async (page) => {
            await open(page, '/?model=control');
            const from = server.output.length;
            await page.getByLabel('Command', { exact: true }).selectOption('offline');
            const response = await press(page, 'Send');
            assert.equal(response.status(), 200);
            assert.match(await page.locator('main').innerText(), /Going offline requested\./);
            assert.deepEqual(adminCommandsSince(from), ['[session] Admin command offline received',
                '[session] offline command sent to Corvane']);
        }, { javaScriptEnabled: false });
    });

    it('an accepted shut down reaches Corvane, and the page shows it down; a start brings it back', async () => {
        await as('Admin', async (page, asked) => {
            await open(page, '/?model=control');
            await page.getByLabel('Command', { exact: true }).selectOption('exit');
            const response = await press(page, 'Send');
            assert.equal(response.status(), 200);
            assert.equal(asked.length, 1, 'the question was asked');
            assert.ok(pipeCommands().some((line) => /Command 101 \(shutdown\) from pipe/.test(line)),
                'the shutdown reached Corvane');
            assert.equal(await standin.exited, 0, 'the stand-in ended');
            const text = await page.locator('main').innerText();
            assert.match(text, /Shut down requested\. Corvane has shut down\./);
            // The status after the command, not the one from before it.
            assert.equal(await heading(page).getAttribute('title'), 'Server is down');
            assert.match(text, /Corvane status:[\s\S]*Core process - not running/);
            assert.doesNotMatch(text, /running as program|- running/i);

            // A start asks nothing; through the loader Corvane comes back, and the page waits for it.
            asked.length = 0;
            await open(page, '/?model=control');
            await page.getByLabel('Command', { exact: true }).selectOption('start');
            await page.getByLabel('Start through loader.exe').check();
            const started = await press(page, 'Send');
            assert.equal(started.status(), 200);
            assert.deepEqual(asked, []);
            const after = await page.locator('main').innerText();
            assert.match(after, /Start requested\. Corvane is running\./);
            assert.equal(await heading(page).getAttribute('title'), 'Server is up');
            assert.match(after, /Running as program[\s\S]*SMTP server - running/);
        }, { answer: 'accept' });
    });

    describe('deleting messages', () => {
        const folder = () => path.join(corvane, 'MAIL', 'alice');
        const stored = () => fs.readdirSync(folder()).filter((name) => /\.CNM$/i.test(name)).sort();

        for (const answer of ['dismiss', 'accept']) {
            it(`asks first, and a question ${answer === 'accept' ? 'accepted deletes' : 'dismissed keeps'} the marked message`,
                async () => {
                    await as('alice', async (page, asked) => {
                        await open(page, '/?action=mailbox&service=readmail');
                        const before = stored();
                        const marked = before[0];
                        await page.locator(`input[name="selected"][value="${marked}"]`).check();
                        if (answer === 'accept') {
                            assert.equal((await press(page, 'Delete')).status(), 200);
                            assert.deepEqual(stored(), before.filter((name) => name !== marked));
                        } else {
                            await pressUnsent(page, 'Delete');
                            assert.deepEqual(stored(), before);
                            assert.ok(await page.locator(`input[name="selected"][value="${marked}"]`).isChecked(),
                                'the marks stay as they were');
                        }
                        assert.equal(asked.length, 1, 'one question');
                        assert.match(asked[0].message, /^Delete the marked messages\?/);
                    }, { answer });
                });
        }

        it('without scripts the deletion goes through as it did', async () => {
            await as('alice', async (page) => {
                await open(page, '/?action=mailbox&service=readmail');
                const before = stored();
                await page.locator(`input[name="selected"][value="${before[0]}"]`).check();
                const response = await press(page, 'Delete');
                assert.equal(response.status(), 200);
                assert.deepEqual(stored(), before.slice(1));
            }, { javaScriptEnabled: false });
        });
    });
});
