// The JSON API against its own description: /api/v1/openapi.json must be a valid OpenAPI 3.1
// document, and every answer of the requests below (reads, changes and refusals, by the
// administrator, an owner and a token) must match the schema the document gives for its
// operation and status; every operation of the document is met at least once. Against the real
// server and the stand-in for Corvane; no browser is needed.
//
// Usage: node api.test.mjs --server PATH/corvane-http --demo DIR --standin PATH/corvane-standin [--web DIR]
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { Validator } from '@seriousme/openapi-schema-validator';
import Ajv2020 from 'ajv/dist/2020.js';
import { startInstallation } from './server_fixture.mjs';

const passwords = { Admin: 'adminpw', alice: 'alicepw' };
const basic = (user) => `Basic ${Buffer.from(`${user}:${passwords[user]}`).toString('base64')}`;

// The operation of the document that a request's path and method stand for.
function operationOf(document, method, path) {
    for (const [template, item] of Object.entries(document.paths)) {
        const pattern = new RegExp(`^${template.replace(/\{[^}]+\}/g, '[^/]+')}$`);
        if (pattern.test(path) && item[method.toLowerCase()]) return { template, operation: item[method.toLowerCase()] };
    }
    return null;
}

// The schema the document gives for an answer of that status, its references resolved.
function answerSchema(document, operation, status) {
    const responses = operation.responses;
    const answer = responses[String(status)] ?? responses[`${String(status)[0]}XX`];
    if (!answer) return null;
    const schema = answer.content['application/json'].schema;
    if (schema.$ref) return schema.$ref.split('/').slice(1).reduce((at, key) => at[key], document);
    return schema;
}

describe('the API and its description', () => {
    let installation;
    let base;
    let document;
    const met = new Set();
    const ajv = new Ajv2020({ strict: false, allErrors: true });

    before(async () => {
        installation = await startInstallation({ passwords, standin: true, settings: ['ModulePauseControl=1'] });
        base = `http://127.0.0.1:${installation.port}`;
    });
    after(async () => {
        assert.equal(await installation.server.stop(), 0, installation.server.log());
        await installation.standin.stop();
    });

    async function call(user, method, path, body, headers = {}) {
        const response = await fetch(base + path, {
            method,
            headers: {
                Authorization: user.startsWith('Bearer ') ? user : basic(user),
                'X-Requested-With': 'api test',
                ...(body === undefined ? {} : { 'Content-Type': 'application/json' }),
                ...headers,
            },
            body: body === undefined ? undefined : JSON.stringify(body),
        });
        const text = await response.text();
        return { status: response.status, type: response.headers.get('content-type'), text };
    }

    it('describes itself in a valid OpenAPI 3.1 document', async () => {
        const answer = await call('alice', 'GET', '/api/v1/openapi.json');
        assert.equal(answer.status, 200);
        document = JSON.parse(answer.text);
        assert.equal(document.openapi, '3.1.0');
        const validator = new Validator();
        const result = await validator.validate(document);
        assert.ok(result.valid, JSON.stringify(result.errors, null, 1));
    });

    // [who, method, path, body, status]
    const cases = [
        ['Admin', 'GET', '/api/v1/status', undefined, 200],
        ['Admin', 'GET', '/api/v1/queues', undefined, 200],
        ['Admin', 'GET', '/api/v1/mailboxes', undefined, 200],
        ['alice', 'GET', '/api/v1/mailboxes', undefined, 403],
        ['alice', 'GET', '/api/v1/mailboxes/alice', undefined, 200],
        ['alice', 'GET', '/api/v1/mailboxes/Admin', undefined, 403],
        ['Admin', 'GET', '/api/v1/mailboxes/nobody', undefined, 404],
        ['alice', 'GET', '/api/v1/mailboxes/alice/messages?page=1', undefined, 200],
        ['Admin', 'GET', '/api/v1/mailboxes/alice/messages?page=1000', undefined, 200],
        ['Admin', 'GET', '/api/v1/aliases', undefined, 200],
        ['Admin', 'GET', '/api/v1/logs/search?find=alice&days=31', undefined, 200],
        ['Admin', 'GET', '/api/v1/logs/search?find=', undefined, 400],
        ['Admin', 'GET', '/api/v1/trace?find=alice&days=7', undefined, 200],
        ['alice', 'POST', '/api/v1/mailboxes/alice/autoreply',
            { active: true, text: 'Back on Monday. Zurück am Montag.', start: '20270101', end: '20270131' }, 200],
        ['alice', 'POST', '/api/v1/mailboxes/alice/autoreply', { active: true, text: 'x', start: '20271301' }, 422],
        ['alice', 'POST', '/api/v1/mailboxes/alice/autoreply', { active: false }, 200],
        ['alice', 'POST', '/api/v1/mailboxes/alice/forwarding', { addresses: ['alice@example.test'] }, 200],
        ['alice', 'POST', '/api/v1/mailboxes/alice/forwarding', { addresses: 'alice@example.test' }, 400],
        ['Admin', 'POST', '/api/v1/mailboxes', { name: 'carol', full_name: 'Carol', password: 'carolpw1' }, 200],
        ['Admin', 'POST', '/api/v1/mailboxes', { name: 'carol', full_name: 'Carol', password: 'carolpw1' }, 422],
        ['Admin', 'POST', '/api/v1/aliases', { alias: 'help', address: 'alice' }, 200],
        ['Admin', 'POST', '/api/v1/modules/smtp/pause', undefined, 200],
        ['Admin', 'POST', '/api/v1/modules/smtp/unpause', undefined, 200],
        ['Admin', 'POST', '/api/v1/modules/nosuch/pause', undefined, 422],
        ['Admin', 'POST', '/api/v1/modules/core/poll', undefined, 422],
        ['Admin', 'POST', '/api/v1/commands/online', {}, 200],
        ['alice', 'POST', '/api/v1/modules/smtp/pause', undefined, 403],
    ];
    for (const [user, method, path, body, status] of cases) {
        it(`${user} ${method} ${path} ${body ? JSON.stringify(body) : ''} gets ${status} as described`, async () => {
            const answer = await call(user, method, path, body);
            assert.equal(answer.status, status, answer.text);
            assert.equal(answer.type, 'application/json; charset=utf-8');
            const found = operationOf(document, method, path.split('?')[0]);
            assert.ok(found, `${method} ${path} is not in the description`);
            met.add(`${method} ${found.template}`);
            const schema = answerSchema(document, found.operation, answer.status);
            assert.ok(schema, `the description has no answer ${answer.status} for ${method} ${found.template}`);
            const validate = ajv.compile(schema);
            assert.ok(validate(JSON.parse(answer.text)), `${answer.text}\n${ajv.errorsText(validate.errors)}`);
        });
    }

    it('keeps a text beyond ASCII as sent, stored in the code page of Corvane\'s files', async () => {
        const text = 'Zurück am Montag – 5 €.';
        assert.equal((await call('alice', 'POST', '/api/v1/mailboxes/alice/autoreply', { active: true, text })).status, 200);
        const read = JSON.parse((await call('alice', 'GET', '/api/v1/mailboxes/alice')).text);
        assert.equal(read.autoreply.text, text);
    });

    it('refuses a change without proof of intent, in the error form', async () => {
        const answer = await call('alice', 'POST', '/api/v1/mailboxes/alice/forwarding', { addresses: [] },
            { 'X-Requested-With': '' });
        assert.equal(answer.status, 403);
        const schema = answerSchema(document, operationOf(document, 'POST', '/api/v1/mailboxes/alice/forwarding').operation, 403);
        assert.ok(ajv.compile(schema)(JSON.parse(answer.text)), answer.text);
    });

    it('met every operation of the description', () => {
        const described = Object.entries(document.paths)
            .flatMap(([template, item]) => Object.keys(item).map((method) => `${method.toUpperCase()} ${template}`));
        met.add('GET /api/v1/openapi.json');
        assert.deepEqual(described.filter((operation) => !met.has(operation)), []);
    });
});
