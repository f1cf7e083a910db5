// Every message of a conversation with zandrel-dap checked against the protocol's published
// JSON schema, and the order the protocol asks for: the adapter's seq counts up from 1, and
// each response answers one request of the client by its seq and command.
//
// As a module: new DapSchemaCheck(nodeDir).message(direction, message) with direction
// 'client', 'adapter' or 'raw' (a request the test sent as bytes, faulty on purpose: it is
// only paired with its answer), then .errors. From the command line:
// node dap_schema.mjs NODEDIR LOG, where NODEDIR holds the installed packages and LOG one JSON
// line per message, {"from": direction, "message": {...}}; prints every violation and ends
// with 1 if there is one.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const schemaPath = path.join(here, '..', 'schema', 'debugAdapterProtocol.json');

function capitalized(name) {
    return name.charAt(0).toUpperCase() + name.slice(1);
}

export class DapSchemaCheck {
    constructor(nodeDir) {
        const require = createRequire(path.join(nodeDir, 'package.json'));
        const Ajv = require('ajv-draft-04');
        const schema = JSON.parse(fs.readFileSync(schemaPath, 'utf8'));
        // The schema's own "_enum" hints are no keywords: strict mode would refuse them.
        this.ajv = new Ajv({ allErrors: true, strict: false });
        // The schema's integer formats, as ranges (JSON numbers beyond 2^53 are not exact).
        const ranges = {
            int32: [-(2 ** 31), 2 ** 31 - 1],
            uint32: [0, 2 ** 32 - 1],
            int64: [Number.MIN_SAFE_INTEGER, Number.MAX_SAFE_INTEGER],
            uint64: [0, Number.MAX_SAFE_INTEGER],
        };
        for (const [format, [low, high]] of Object.entries(ranges)) {
            this.ajv.addFormat(format, {
                type: 'number',
                validate: (n) => Number.isInteger(n) && n >= low && n <= high,
            });
        }
        this.ajv.addSchema(schema, 'dap');
        this.definitions = schema.definitions;
        this.validators = new Map();
        this.adapterSeq = 0;
        this.pending = new Map(); // seq of a client request without its response -> command
        this.errors = [];
    }

    // The definition a message must meet: the specific one where the schema has it.
    definitionOf(message) {
        const specific = (name, general) => (name in this.definitions ? name : general);
        switch (message.type) {
        case 'request':
            return specific(`${capitalized(String(message.command))}Request`, 'Request');
        case 'response':
            if (message.success === false) return 'ErrorResponse';
            return specific(`${capitalized(String(message.command))}Response`, 'Response');
        case 'event':
            return specific(`${capitalized(String(message.event))}Event`, 'Event');
        default:
            return 'ProtocolMessage';
        }
    }

    validator(name) {
        if (!this.validators.has(name)) {
            this.validators.set(name, this.ajv.getSchema(`dap#/definitions/${name}`));
        }
        return this.validators.get(name);
    }

    fail(direction, message, text) {
        this.errors.push(`${direction}: ${text}: ${JSON.stringify(message).slice(0, 400)}`);
    }

    message(direction, message) {
        // A raw request is the test's own, faulty on purpose: it only opens a request.
        if (direction === 'raw') {
            this.pending.set(message.seq, message.command);
            return;
        }
        const name = this.definitionOf(message);
        const validate = this.validator(name);
        if (!validate(message)) {
            const why = validate.errors.map((e) => `${e.instancePath || '/'} ${e.message}`);
            this.fail(direction, message, `not a valid ${name} (${why.join('; ')})`);
        }
        if (!['request', 'response', 'event'].includes(message.type)) {
            this.fail(direction, message, `type "${message.type}" is none of the protocol's`);
        }
        if (direction === 'client') {
            if (message.type === 'request') this.pending.set(message.seq, message.command);
            return;
        }
        this.adapterSeq += 1;
        if (message.seq !== this.adapterSeq) {
            this.fail(direction, message, `seq ${message.seq} where ${this.adapterSeq} was next`);
        }
        if (message.type === 'response') {
            if (this.pending.get(message.request_seq) !== message.command) {
                this.fail(direction, message,
                    `answers no open request ${message.command} with seq ${message.request_seq}`);
            }
            this.pending.delete(message.request_seq);
        }
    }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const [nodeDir, log] = process.argv.slice(2);
    const check = new DapSchemaCheck(nodeDir);
    let count = 0;
    for (const line of fs.readFileSync(log, 'utf8').split('\n')) {
        if (line.trim() === '') continue;
        const { from, message } = JSON.parse(line);
        check.message(from, message);
        count += 1;
    }
    for (const error of check.errors) console.log(error);
    console.log(`${count} messages, ${check.errors.length} violations`);
    process.exit(check.errors.length === 0 ? 0 : 1);
}
