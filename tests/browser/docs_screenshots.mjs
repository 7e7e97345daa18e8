// The README's two pictures, taken from a running demo (./run.sh) in headless Chromium, signed in
// through the sign-in page or the browser's login box, whichever the server asks for: the
// administrator's status page at a desk's size, and a mailbox owner's reader at a desk's size and
// a phone's, side by side in one picture (ImageMagick's convert puts them together).
//
// Usage: node tests/browser/docs_screenshots.mjs --url http://127.0.0.1:8080/ --admin PASSWORD
//        --owner NAME:PASSWORD [--out docs] [--browser /usr/bin/chromium]
// The logins are those ./run.sh printed. Needs playwright-core (npm ci --prefix tests/browser).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';

const { values: options } = parseArgs({
    options: {
        url: { type: 'string', default: 'http://127.0.0.1:8080/' },
        admin: { type: 'string' },
        owner: { type: 'string' },
        out: { type: 'string', default: 'docs' },
        browser: { type: 'string', default: '/usr/bin/chromium' },
    },
});
if (!options.admin || !options.owner?.includes(':')) {
    console.error('usage: node docs_screenshots.mjs --url URL --admin PASSWORD --owner NAME:PASSWORD [--out DIR]');
    process.exit(2);
}
const { chromium } = await import('playwright-core');

const DESK = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844 };

function convert(...args) {
    const run = spawnSync('convert', args, { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`convert ${args.join(' ')}: ${run.stderr || run.error}`);
}

// A page as the user sees it on arrival: the viewport, not the whole length.
async function shoot(browser, user, password, target, viewport, file) {
    const context = await browser.newContext({
        viewport, deviceScaleFactor: 1, httpCredentials: { username: user, password },
        ignoreHTTPSErrors: true, isMobile: viewport === PHONE, hasTouch: viewport === PHONE,
    });
    const page = await context.newPage();
    const address = new URL(target, options.url).href;
    let answer = await page.goto(address, { waitUntil: 'networkidle' });
    // With SignIn=page the server asks through its sign-in page, which leads on to the page asked for.
    const name = page.getByLabel('Mailbox name');
    if (await name.count() > 0) {
        await name.fill(user);
        await page.getByLabel('Password').fill(password);
        await Promise.all([page.waitForNavigation(),
            page.getByRole('button', { name: 'Sign in', exact: true }).click()]);
        answer = await page.goto(address, { waitUntil: 'networkidle' });
    }
    if (!answer.ok()) throw new Error(`${target} as ${user}: ${answer.status()}`);
    await page.screenshot({ path: file });
    await context.close();
}

const browser = await chromium.launch({ executablePath: options.browser });
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'docs-screenshots-'));
try {
    const [owner, ownerPassword] = [options.owner.slice(0, options.owner.indexOf(':')),
        options.owner.slice(options.owner.indexOf(':') + 1)];
    const status = path.join(work, 'status.png');
    const desk = path.join(work, 'reader-desk.png');
    const phone = path.join(work, 'reader-phone.png');
    await shoot(browser, 'Admin', options.admin, '/', DESK, status);
    await shoot(browser, owner, ownerPassword, '/?action=mailbox&service=readmail', DESK, desk);
    await shoot(browser, owner, ownerPassword, '/?action=mailbox&service=readmail', PHONE, phone);
    fs.mkdirSync(options.out, { recursive: true });
    // Small files: at most 960 pixels wide, few colours without dithering, no metadata.
    const small = ['-strip', '+dither', '-colors', '48'];
    convert(status, '-resize', '960x', ...small, `PNG8:${path.join(options.out, 'readme-status.png')}`);
    // The two at one height, a white gap between them.
    convert('(', desk, '-resize', 'x600', ')', '(', phone, '-resize', 'x600', '-background', 'white',
        '-gravity', 'west', '-splice', '16x0', ')', '+append', '-resize', '960x>', ...small,
        `PNG8:${path.join(options.out, 'readme-reader.png')}`);
    console.log(`wrote ${path.join(options.out, 'readme-status.png')} and ${path.join(options.out, 'readme-reader.png')}`);
} finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
}
