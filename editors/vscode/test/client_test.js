'use strict';
// Drives `VARKONIX --lsp` with the extension's own connection, as VS Code would through it, and
// matches the grammar's keyword rules against words of the language.
// Usage: node client_test.js VARKONIX
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { LspConnection } = require('../client');

function grammarRule(name) {
  const grammar = JSON.parse(fs.readFileSync(path.join(__dirname, '../syntaxes/varkonix.tmLanguage.json'), 'utf8'));
  const rule = grammar.patterns.find((p) => p.name === name);
  // Oniguruma's (?i) is JavaScript's i flag.
  const source = rule.match.replace('(?i)', '');
  return new RegExp(source, rule.match.startsWith('(?i)') ? 'i' : '');
}

async function main() {
  const condition = grammarRule('keyword.operator.condition.varkonix');
  const action = grammarRule('keyword.other.action.varkonix');
  assert.strictEqual('IF scan<500 FIRE'.match(condition)[0], 'scan<');
  assert.strictEqual('IF ENEMY keepshift-on'.match(action)[0], 'keepshift-on');
  assert.strictEqual('FIREFLY'.match(action)[0], 'FIRE');

  const connection = new LspConnection(process.argv[2], ['--lsp']);
  const published = new Promise((resolve) => connection.onNotification('textDocument/publishDiagnostics', resolve));
  const init = await connection.request('initialize', { processId: process.pid, capabilities: {} });
  assert.strictEqual(init.capabilities.hoverProvider, true);
  connection.notify('initialized', {});
  const uri = 'file:///tmp/Client.VX';
  connection.notify('textDocument/didOpen', {
    textDocument: { uri, languageId: 'varkonix', version: 1, text: 'MOVE 50;\n' },
  });
  const diagnostics = await published;
  assert.strictEqual(diagnostics.uri, uri);
  assert.deepStrictEqual(
    diagnostics.diagnostics.map((d) => [d.range.start.character, d.severity, d.message]),
    [[5, 2, '"50;" is not a number and reads as 0: the game runs MOVE 0']]
  );
  const hover = await connection.request('textDocument/hover', { textDocument: { uri }, position: { line: 0, character: 1 } });
  assert.ok(hover.contents.value.startsWith('`MOVE n`'), hover.contents.value);
  assert.strictEqual(await connection.stop(), 0);
  console.log('ok');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
