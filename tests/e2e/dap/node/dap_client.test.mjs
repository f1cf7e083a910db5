// zandrel-dap through a DAP client library the project did not write, over TCP.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { DapSchemaCheck } from './dap_schema.mjs';

const require = createRequire(path.join(process.env.ZANDREL_DAP_NODE_DIR, 'package.json'));
const { DebugClient } = require('@vscode/debugadapter-testsupport');

const binDir = process.env.ZANDREL_BIN_DIR;
const exampleHex = path.join(process.env.ZANDREL_EXAMPLES_DIR, 'table_sum.hex');
const exampleMap = path.join(process.env.ZANDREL_EXAMPLES_BUILD_DIR, 'table_sum.map');
const virtualBoard = { board: 'virtual', controller: '8032', baud: 9600 };

// The value before a label in an SDCC map file ("C:   00008099  _main").
function mapAddress(label) {
    const line = fs.readFileSync(exampleMap, 'latin1').split('\n')
        .find((l) => l.trim().split(/\s+/)[2] === label);
    assert.ok(line, `${label} in ${exampleMap}`);
    return parseInt(line.trim().split(/\s+/)[1], 16);
}

function hexBytes(file) {
    const bytes = new Map();
    for (const line of fs.readFileSync(file, 'latin1').split('\n')) {
        if (!line.startsWith(':') || line.substring(7, 9) !== '00') continue;
        const count = parseInt(line.substring(1, 3), 16);
        const address = parseInt(line.substring(3, 7), 16);
        for (let i = 0; i < count; i++) {
            bytes.set(address + i, parseInt(line.substring(9 + 2 * i, 11 + 2 * i), 16));
        }
    }
    return bytes;
}

// Connects the client and checks every message both ways against the protocol's schema;
// the test fails at its end on any violation.
async function startChecked(t, dc, port) {
    const check = new DapSchemaCheck(process.env.ZANDREL_DAP_NODE_DIR);
    const dispatch = dc.dispatch.bind(dc);
    dc.dispatch = (body) => {
        check.message('adapter', JSON.parse(body));
        dispatch(body);
    };
    await dc.start(port);
    const write = dc.outputStream.write.bind(dc.outputStream);
    dc.outputStream.write = (data, ...rest) => {
        const text = data.toString();
        check.message('client', JSON.parse(text.slice(text.indexOf('\r\n\r\n') + 4)));
        return write(data, ...rest);
    };
    t.after(() => assert.deepEqual(check.errors, [], 'messages that break the schema'));
}

// Starts the adapter on a free port; resolves with the process and the port it names.
function startAdapter(tmpDir) {
    return new Promise((resolve, reject) => {
        const adapter = spawn(path.join(binDir, 'zandrel-dap'), ['--port', '0'], {
            env: { ...process.env, TMPDIR: tmpDir },
            stdio: ['ignore', 'ignore', 'pipe'],
        });
        let said = '';
        adapter.stderr.on('data', (data) => {
            said += data.toString();
            const found = said.match(/127\.0\.0\.1:(\d+)/);
            if (found) resolve({ adapter, port: Number(found[1]) });
        });
        adapter.on('exit', (code) => reject(new Error(`zandrel-dap ended (${code}): ${said}`)));
    });
}

// Resolves with the adapter's exit code once it ends by itself, or null after ms.
function exitWithin(adapter, ms) {
    return new Promise((resolve) => {
        if (adapter.exitCode !== null) return resolve(adapter.exitCode);
        const timer = setTimeout(() => resolve(null), ms);
        adapter.on('exit', (code) => { clearTimeout(timer); resolve(code); });
    });
}

function stopAdapter(adapter) {
    return new Promise((resolve) => {
        if (adapter.exitCode !== null) return resolve(adapter.exitCode);
        adapter.on('exit', (code) => resolve(code));
        adapter.kill('SIGTERM');
    });
}

test('a session on the virtual board through the client library', async (t) => {
    const tmpDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zandrel-dap-node-'));
    const { adapter, port } = await startAdapter(tmpDir);
    const dc = new DebugClient('zandrel-dap', '', 'zandrel');
    dc.defaultTimeout = 20000;
    t.after(async () => {
        await stopAdapter(adapter);
        fs.rmSync(tmpDir, { recursive: true, force: true });
    });
    await startChecked(t, dc, port);

    const main = mapAddress('_main');
    const image = hexBytes(exampleHex);
    const init = await dc.initializeRequest({ adapterID: 'zandrel', linesStartAt1: true });
    assert.equal(init.body.supportsConfigurationDoneRequest, true);

    await Promise.all([
        dc.waitForEvent('initialized'),
        dc.launchRequest({ ...virtualBoard, program: exampleHex, stopOnEntry: true }),
    ]);
    const [, entry] = await Promise.all([
        dc.configurationDoneRequest(),
        dc.assertStoppedLocation('entry', {}),
    ]);
    // Nothing has run: the entry's disassembly is the one frame, no note of callers in doubt.
    assert.equal(entry.body.stackFrames.length, 1);
    assert.equal(entry.body.stackFrames[0].source.sourceReference, 0x8001);
    const threads = await dc.threadsRequest();
    assert.equal(threads.body.threads.length, 1);

    const reference = '0x' + main.toString(16).toUpperCase().padStart(4, '0');
    const planted = await dc.customRequest('setInstructionBreakpoints', {
        breakpoints: [{ instructionReference: reference }],
    });
    assert.equal(planted.body.breakpoints[0].verified, true);
    const [, stopped] = await Promise.all([
        dc.continueRequest({ threadId: 1 }),
        dc.assertStoppedLocation('breakpoint', {}),
    ]);
    assert.equal(stopped.body.stackFrames[0].instructionPointerReference, reference);

    const code = await dc.customRequest('readMemory', {
        memoryReference: 'code', offset: main, count: 4,
    });
    const expected = Buffer.from([0, 1, 2, 3].map((i) => image.get(main + i)));
    assert.deepEqual(Buffer.from(code.body.data, 'base64'), expected);

    const scopes = await dc.scopesRequest({ frameId: 0 });
    const registers = await dc.variablesRequest({
        variablesReference: scopes.body.scopes
            .find((s) => s.presentationHint === 'registers').variablesReference,
    });
    assert.deepEqual(registers.body.variables.slice(0, 2).map((v) => v.name), ['PC', 'A']);
    assert.equal(registers.body.variables[0].value, reference);

    // An error is an error response the library hands back as a rejection.
    await assert.rejects(dc.customRequest('rewind'), /Unbekannter Befehl/);
    await assert.rejects(dc.evaluateRequest({ expression: 'no_such_name' }), /Unbekannter Name/);

    // A server on a port for one client ends with that client's session.
    await dc.disconnectRequest({});
    assert.equal(await exitWithin(adapter, 10000), 0);
});

test('a C line breakpoint through the library\'s own launch sequence', async (t) => {
    const tmpDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zandrel-dap-node-'));
    const { adapter, port } = await startAdapter(tmpDir);
    const dc = new DebugClient('zandrel-dap', '', 'zandrel');
    dc.defaultTimeout = 20000;
    t.after(async () => {
        await stopAdapter(adapter);
        fs.rmSync(tmpDir, { recursive: true, force: true });
    });
    await startChecked(t, dc, port);

    const source = path.join(process.env.ZANDREL_EXAMPLES_DIR, 'sensor_log.c');
    const line = fs.readFileSync(source, 'latin1').split('\n')
        .findIndex((l) => l.includes('passes++;')) + 1;
    assert.ok(line > 0);
    // The library plants the breakpoint after the initialized event, sends configurationDone
    // and checks the stop's reason, file and line against what it asked for.
    await dc.hitBreakpoint(
        { ...virtualBoard, program: path.join(process.env.ZANDREL_EXAMPLES_DIR, 'sensor_log.hex') },
        { path: source, line },
    );
    const [, stepped] = await Promise.all([
        dc.nextRequest({ threadId: 1 }),
        dc.assertStoppedLocation('step', { path: source, line: line + 1 }),
    ]);
    assert.equal(stepped.body.stackFrames[0].name, 'main');
    // Over "P1 = passes;": the port shows the count.
    await Promise.all([dc.nextRequest({ threadId: 1 }), dc.waitForEvent('stopped')]);
    const passes = await dc.evaluateRequest({ expression: 'passes', frameId: 0 });
    const p1 = await dc.evaluateRequest({ expression: 'P1', frameId: 0 });
    assert.equal(p1.body.result.split(' ')[0], passes.body.result.split(' ')[0], 'P1 = passes');

    await dc.disconnectRequest({});
    assert.equal(await stopAdapter(adapter), 0);
});
